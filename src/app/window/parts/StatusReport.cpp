/*
 * Turns the outcomes of loads, saves, cell input and pastes into Russian text for the user. The
 * status decides first: a refusal or failure returns a finished sentence, while a completed read
 * or write goes on to a text built up from counts, left-out rows and notes. System errors pass
 * through one chain: doing() words the failed call, errnoText() the reason, and systemErrorText()
 * joins them into a fragment that other sentences embed. Nothing is kept between calls, but the
 * wording after a save also depends on registryPlace(), so that must still be the place the save
 * went to.
 */
#include "app/window/parts/StatusReport.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/TableTexts.h"
#include "app/rows/RowJudging.h"
#include "platform/widgets/TextCodec.h"
#include "storage/Backup.h"
#include "storage/RecordStream.h"
#include "storage/RegistryPlace.h"

namespace {

// Gives the free functions here a tr() with the context "StatusReport". QT_TRANSLATE_NOOP in
// errnoText() names the same context; if the two differed, the lookup would miss and the source
// text would be shown untranslated.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(StatusReport)
};

// A count in groups of three digits, as «1 234 567»: a long one reads at a glance. The blank
// between groups does not break, so the status line never cuts between them.
QString grouped(long long count) {
    QString digits = QString::number(count);
    // Goes from the right, so an inserted blank does not shift the places still to come: 1234567
    // gets one at 4, then at 1, and stops at -2. For a negative count the bound is 1, which keeps
    // a blank from following the sign: -123 stays whole, -1234 becomes "-1 234".
    for (qsizetype at = digits.size() - 3; at > (count < 0 ? 1 : 0); at -= 3) {
        digits.insert(at, QChar(0x00A0));
    }
    return digits;
}

// The count by which a translation chooses its plural form (past int's range, the last).
int countOf(long long count) { return static_cast<int>(std::min<long long>(count, 1000000000)); }

// Converts the path whole, folders included, and takes its bytes as UTF-8.
QString fileName(const std::string& path) { return QString::fromStdString(path); }

// What the failed call was doing, as the user would say it.
QString doing(const std::string& call) {
    struct Call {
        const char* call;
        const char* text;
    };
    // Each phrase must read on into the quoted path that systemErrorText() puts after it, so it
    // ends in a verb or a preposition: «создать временный файл в» «data».
    static constexpr Call kCalls[] = {
        {"open", "открыть"},
        {"read", "прочитать"},
        {"write", "записать"},
        {"fsync", "записать на диск"},
        {"fdatasync", "записать на диск"},
        {"rename", "заменить"},
        {"mkostemp", "создать временный файл в"},
        {"fchmod", "задать права"},
        {"fchown", "задать владельца"},
        {"link", "сделать резервную копию"},
        {"mkdir", "создать папку"},
        {"flock", "заблокировать"},
        {"access", "записать"},
        {"stat", "проверить"},
        {"fstat", "проверить"},
        {"lstat", "проверить"},
    };
    for (const Call& known : kCalls) {
        // Compares the characters, since call is a std::string; the phrase is translated here, at
        // the time of use, not when the table is built.
        if (call == known.call) return Text::tr(known.text);
    }
    // A call not in the table is named as it is. The closing «для» keeps the sentence whole:
    // "fallocate" on "a.txt" gives «не удалось выполнить fallocate для «a.txt»: …».
    return Text::tr("выполнить %1 для").arg(QString::fromStdString(call));
}

// Words one thing that went less well in a save that was still written. Each note is a full
// sentence with its own full stop, because saveReport() appends them one after another.
QString noteText(const ReplacementNote& note) {
    switch (note.kind) {
        case ReplacementNote::Kind::BackupNotMade:
            return Text::tr("Резервная копия прежней версии не сделана (%1).")
                .arg(systemErrorText(note.error));
        case ReplacementNote::Kind::OwnerNotKept:
            // Takes the bare reason, not systemErrorText(): the sentence already says what was not
            // done, and the call and path would say it twice.
            return Text::tr("Владелец и группа файла не сохранены: файл теперь ваш (%1).")
                .arg(errnoText(note.error.error));
        case ReplacementNote::Kind::LockNotTaken:
            return Text::tr(
                "Файловая система не поддерживает блокировку: одновременные сохранения "
                "из других программ не были исключены.");
        case ReplacementNote::Kind::BackupFolderNotOurs:
            return Text::tr(
                       "Резервная копия не сделана: «%1» — ссылка или папка другого "
                       "пользователя, она не используется.")
                .arg(fileName(note.error.path));
        case ReplacementNote::Kind::ClockBehind:
            return Text::tr(
                       "Часы, похоже, отстают: резервная копия «%1» помечена более поздним "
                       "временем, чем сейчас.")
                .arg(fileName(note.error.path));
    }
    // Reached only by a kind outside the cases above. With no default in the switch, a compiler
    // that checks enum switches can point out a newly added kind.
    return {};
}

}  // namespace

// Works on the value handed in, not on errno, which later calls may have changed before the
// message is built. The result is a fragment without a full stop, fit to stand in brackets or
// after a colon.
QString errnoText(int error) {
    struct Known {
        int error;
        const char* text;
    };
    // The errors a load, a save, a backup or a lock can meet; the words say what the user can
    // do something about.
    static constexpr Known kKnown[] = {
        {ENOSPC, QT_TRANSLATE_NOOP("StatusReport", "нет места на диске")},
        {EDQUOT, QT_TRANSLATE_NOOP("StatusReport", "превышена дисковая квота")},
        {EFBIG, QT_TRANSLATE_NOOP("StatusReport", "файл больше допустимого размера")},
        {EACCES, QT_TRANSLATE_NOOP("StatusReport", "нет прав доступа")},
        {EPERM, QT_TRANSLATE_NOOP("StatusReport", "операция не разрешена")},
        {EROFS, QT_TRANSLATE_NOOP("StatusReport", "файловая система только для чтения")},
        {ENOENT, QT_TRANSLATE_NOOP("StatusReport", "нет такого файла или папки")},
        {ENOTDIR, QT_TRANSLATE_NOOP("StatusReport", "часть пути — не папка")},
        {EISDIR, QT_TRANSLATE_NOOP("StatusReport", "это папка")},
        {EEXIST, QT_TRANSLATE_NOOP("StatusReport", "файл с таким именем уже есть")},
        {ENOTEMPTY, QT_TRANSLATE_NOOP("StatusReport", "папка не пуста")},
        {ELOOP, QT_TRANSLATE_NOOP(
                    "StatusReport",
                    "слишком много символьных ссылок подряд или ссылка, по которой не переходят")},
        {ENAMETOOLONG, QT_TRANSLATE_NOOP("StatusReport", "слишком длинное имя файла")},
        {EMLINK, QT_TRANSLATE_NOOP("StatusReport", "слишком много ссылок на файл")},
        {EXDEV, QT_TRANSLATE_NOOP("StatusReport", "файлы на разных файловых системах")},
        {EBUSY, QT_TRANSLATE_NOOP("StatusReport", "файл или устройство занято")},
        {ETXTBSY, QT_TRANSLATE_NOOP("StatusReport", "файл занят: он выполняется как программа")},
        {EIO, QT_TRANSLATE_NOOP("StatusReport", "ошибка ввода-вывода на диске")},
        {EAGAIN,
         QT_TRANSLATE_NOOP("StatusReport", "ресурс временно недоступен, попробуйте ещё раз")},
        {EINTR, QT_TRANSLATE_NOOP("StatusReport", "операция прервана")},
        {ENOLCK, QT_TRANSLATE_NOOP("StatusReport", "блокировки файлов недоступны")},
        {EMFILE, QT_TRANSLATE_NOOP("StatusReport", "открыто слишком много файлов")},
        {ENFILE, QT_TRANSLATE_NOOP("StatusReport", "в системе открыто слишком много файлов")},
        {ENOMEM, QT_TRANSLATE_NOOP("StatusReport", "не хватает памяти")},
        {EINVAL, QT_TRANSLATE_NOOP("StatusReport", "недопустимый аргумент")},
        {ENXIO, QT_TRANSLATE_NOOP("StatusReport",
                                  "нет такого устройства или у канала нет читающей стороны")},
        {ENODEV, QT_TRANSLATE_NOOP("StatusReport", "нет такого устройства")},
        {EPIPE, QT_TRANSLATE_NOOP("StatusReport", "читающая сторона канала закрыта")},
        {ESTALE, QT_TRANSLATE_NOOP("StatusReport", "файл на сетевом диске больше не доступен")},
        {ETIMEDOUT, QT_TRANSLATE_NOOP("StatusReport", "истекло время ожидания")},
        {EOPNOTSUPP, QT_TRANSLATE_NOOP("StatusReport", "операция не поддерживается")},
        {EBADF, QT_TRANSLATE_NOOP("StatusReport", "файл не открыт")},
    };
    // The first entry that matches wins. On Linux EAGAIN and EWOULDBLOCK are one number, as are
    // EOPNOTSUPP and ENOTSUP, so one entry serves both names.
    for (const Known& known : kKnown) {
        if (known.error == error) return Text::tr(known.text);
    }
    // strerror may reuse its buffer at the next call, so the text is copied into a QString at
    // once. Zero is not in the table either: it comes out as the system's text for "no error", not
    // as an empty string.
    return QString::fromLocal8Bit(std::strerror(error));
}

QString systemErrorText(const SystemError& error) {
    // All three strings go in by one arg() call, which replaces the markers in a single pass: a
    // path that itself holds "%3" stays as it is. Chained calls would put the reason into the
    // path.
    return Text::tr("не удалось %1 «%2»: %3")
        .arg(doing(error.call), fileName(error.path), errnoText(error.error));
}

QString loadReport(const TableChoice& choice, const LoadOutcome& outcome) {
    // Read before the status is looked at, so choice.table must not be null whatever the outcome.
    const QString file = QString::fromUtf8(choice.table->file);
    const QString table = itemText(choice);
    switch (outcome.status) {
        case LoadOutcome::Status::Missing:
            return Text::tr("Файла %1 нет: таблица «%2» пуста, сохранение создаст файл.")
                .arg(file, table);
        case LoadOutcome::Status::NotRegularFile:
            return Text::tr(
                       "%1 — не обычный файл (папка, канал или устройство): таблица «%2» не "
                       "прочитана, и сохранение его не заменит.")
                .arg(file, table);
        case LoadOutcome::Status::SystemFailure:
            // The error may be absent even for this status; a general phrase then stands in, so
            // the sentence still gives a reason.
            return Text::tr("Таблица «%1» не прочитана: %2.")
                .arg(table,
                     outcome.error ? systemErrorText(*outcome.error) : Text::tr("ошибка чтения"));
        case LoadOutcome::Status::ServerFailure:
            return Text::tr("Таблица «%1» не прочитана из базы данных: %2.")
                .arg(table, toQString(outcome.serverMessage));
        // The one listed status that leaves the switch: the records and the stop below are
        // reported for it alone.
        case LoadOutcome::Status::Read:
            break;
    }
    // The count is used twice: as a number it picks the plural form of the translation, as grouped
    // text it fills %2. Writing %n instead would print it without the blanks between groups.
    QString text = Text::tr("«%1»: прочитано записей: %2.", nullptr, countOf(outcome.records))
                       .arg(table, grouped(outcome.records));
    // Tests whether there is a stop at all, not its values: a stop with 0 bytes left is still
    // reported. The sentence begins with a blank, since it follows the count.
    if (const std::optional<ReadingStop>& stop = outcome.stop) {
        text += Text::tr(
                    " Чтение %1 остановилось на строке %2: запись там не читается, %3 байт "
                    "файла не прочитано. Следующее сохранение оставит весь прежний файл в "
                    "папке %4.")
                    .arg(file)
                    .arg(stop->line)
                    .arg(static_cast<qulonglong>(stop->bytesLeft))
                    .arg(QString::fromUtf8(kBackupFolder));
    }
    return text;
}

// The rows in outcome.leftOut are indices into grid, so grid must still hold the rows as they were
// when saved; after a row is inserted or removed the report would name the wrong one.
QString saveReport(const TableChoice& choice, const TStringGrid& grid, const SaveOutcome& outcome) {
    const QString file = QString::fromUtf8(choice.table->file);
    switch (outcome.status) {
        case SaveOutcome::Status::GridTooNarrow:
            return Text::tr("Не сохранено: в сетке меньше столбцов, чем в таблице.");
        case SaveOutcome::Status::ReferenceUnreadable:
            return Text::tr(
                       "Не сохранено: не читается файл %1, по которому проверяются ссылки; без "
                       "него ни одна строка не прошла бы проверку.")
                .arg(fileName(outcome.reference));
        case SaveOutcome::Status::NotRegularFile:
            return Text::tr(
                       "Не сохранено: %1 — не обычный файл (папка, канал или "
                       "устройство), он не заменяется.")
                .arg(file);
        case SaveOutcome::Status::ChangedOnDisk:
            // With the registry outside a folder, the text names the table instead of a file and
            // offers «Объединить» as a third way out; the folder text offers just rereading and
            // saving over.
            if (!registryPlace().isFolder()) {
                return Text::tr(
                           "Не сохранено: таблицу «%1» после загрузки сохранил другой клерк. "
                           "Файл › «Перечитать» загрузит её (ваши правки вернёт Ctrl+Z), "
                           "«Объединить» соединит его изменения с вашими, «Сохранить поверх» "
                           "запишет таблицу поверх них.")
                    .arg(itemText(choice));
            }
            return Text::tr(
                       "Не сохранено: %1 изменён другой программой после загрузки. Файл › "
                       "«Перечитать» загрузит его (ваши правки вернёт Ctrl+Z), «Сохранить "
                       "поверх» запишет таблицу поверх него.")
                .arg(file);
        case SaveOutcome::Status::Locked:
            return Text::tr(
                "Не сохранено: папку сейчас сохраняет другая программа. Попробуйте ещё раз.");
        case SaveOutcome::Status::LinkOfAnotherOwner:
            // Prefers the path the error carries, and falls back to the table's own file when
            // there is no error.
            return Text::tr(
                       "Не сохранено: «%1» — ссылка, которую сделал другой пользователь, на "
                       "файл, который ему не принадлежит; по ней ничего не записывается.")
                .arg(outcome.error ? fileName(outcome.error->path) : file);
        case SaveOutcome::Status::SystemFailure:
            return Text::tr("Не сохранено, файл %1 остался прежним: %2.")
                .arg(file, outcome.error ? systemErrorText(*outcome.error) : QString());
        case SaveOutcome::Status::NotPermitted:
            return Text::tr(
                       "Не сохранено: этой учётной записи базы данных разрешено только читать "
                       "реестр, не изменять его (%1).")
                .arg(toQString(outcome.serverMessage));
        case SaveOutcome::Status::ServerFailure:
            return Text::tr("Не сохранено, таблица в базе данных осталась прежней: %1.")
                .arg(toQString(outcome.serverMessage));
        case SaveOutcome::Status::Written:
            break;
    }
    int leftOut = 0;
    const LeftOutRow* first = nullptr;
    for (const LeftOutRow& row : outcome.leftOut) {
        // Empty rows are in outcome.leftOut too but are skipped for both the count and first. With
        // rows 3 (empty), 7 and 9 left out, leftOut is 2 and first is row 7, shown to the user as
        // 8. If all of them are empty, first stays null and nothing is said of them.
        if (isEmptyRow(grid, row.row)) continue;
        ++leftOut;
        if (!first) first = &row;
    }
    // «базе данных» is already in the case that «Сохранено в» calls for, so a reworded sentence
    // needs it reworded as well.
    QString text = Text::tr("Сохранено в %1 записей: %2.", nullptr, countOf(outcome.rowsWritten))
                       .arg(registryPlace().isFolder() ? file : Text::tr("базе данных"),
                            grouped(outcome.rowsWritten));
    if (first) {
        // Cells takes the column first: this is column 0 of the row. A name of blanks alone is
        // left out with its quotes, and the row number has to do; any other name is shown
        // untrimmed.
        const QString name = toQString(grid.Cells(0, first->row));
        text +=
            Text::tr(" Не сохранено строк: %1; первая — строка %2%3: %4.")
                .arg(leftOut)
                .arg(first->row + 1)
                .arg(name.trimmed().isEmpty() ? QString() : QString::fromUtf8(" («%1»)").arg(name))
                .arg(faultReason(choice, grid, first->row, first->fault));
    }
    for (const ReplacementNote& note : outcome.notes) text += ' ' + noteText(note);
    return text;
}

QString refusalReason(const QString& text) {
    // The encoding is checked first because the check for words needs the converted bytes. A text
    // with both faults therefore gets just this reason, and the other one once the characters are
    // gone.
    const std::optional<AnsiString> bytes = toAnsiString(text);
    if (!bytes) {
        return Text::tr("в кодировке Windows-1251 нет символов «%1»")
            .arg(charactersWithoutCode(text));
    }
    if (hasBreakWord(*bytes)) {
        return Text::tr("слово не может начинаться с «<»");
    }
    return {};
}

// Shortened and refused cells are counted apart, so one paste can give both sentences, one, or
// none.
QString pasteReport(const TStringGridView::PasteResult& result) {
    QStringList parts;
    if (result.shortened > 0) {
        parts.push_back(Text::tr("Вставлено без символов «%1», которых нет в кодировке "
                                 "Windows-1251 (ячеек: %2).")
                            .arg(result.dropped)
                            .arg(result.shortened));
    }
    // The number goes in first, then both strings in one arg() call, so a "%3" in the refused text
    // is not taken for a marker. The reason is worked out anew from that text by refusalReason().
    if (result.refused > 0) {
        parts.push_back(Text::tr("Не вставлено ячеек: %1 — первая «%2»: %3.")
                            .arg(result.refused)
                            .arg(result.firstRefused, refusalReason(result.firstRefused)));
    }
    // Joining puts the blank only between two sentences: a single one gets none at its end, and an
    // empty list gives an empty text.
    return parts.join(' ');
}
