#include "app/window/parts/StatusReport.h"

#include <cerrno>
#include <cstring>

#include "app/rows/RowJudging.h"
#include "platform/widgets/TextCodec.h"
#include "storage/Backup.h"
#include "storage/RecordStream.h"

namespace {

// A count in groups of three digits, as «1 234 567»: a long one reads at a glance. The blank
// between groups does not break, so the status line never cuts between them.
QString grouped(long long count) {
    QString digits = QString::number(count);
    for (qsizetype at = digits.size() - 3; at > (count < 0 ? 1 : 0); at -= 3) {
        digits.insert(at, QChar(0x00A0));
    }
    return digits;
}

QString fileName(const std::string& path) { return QString::fromStdString(path); }

// What the failed call was doing, as the user would say it.
QString doing(const std::string& call) {
    struct Call {
        const char* call;
        const char* text;
    };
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
        if (call == known.call) return QString::fromUtf8(known.text);
    }
    return QString::fromUtf8("выполнить %1 для").arg(QString::fromStdString(call));
}

bool isEmptyRow(const TStringGrid& grid, int row) {
    if (row < 0 || row >= grid.RowCount()) return true;
    for (int col = 0; col < grid.ColCount(); ++col) {
        if (!grid.CellView(col, row).empty()) return false;
    }
    return true;
}

QString noteText(const ReplacementNote& note) {
    switch (note.kind) {
        case ReplacementNote::Kind::BackupNotMade:
            return QString::fromUtf8("Резервная копия прежней версии не сделана (%1).")
                .arg(systemErrorText(note.error));
        case ReplacementNote::Kind::OwnerNotKept:
            return QString::fromUtf8("Владелец и группа файла не сохранены: файл теперь ваш (%1).")
                .arg(errnoText(note.error.error));
        case ReplacementNote::Kind::LockNotTaken:
            return QString::fromUtf8(
                "Файловая система не поддерживает блокировку: одновременные сохранения "
                "из других программ не были исключены.");
        case ReplacementNote::Kind::BackupFolderNotOurs:
            return QString::fromUtf8(
                       "Резервная копия не сделана: «%1» — ссылка или папка другого "
                       "пользователя, она не используется.")
                .arg(fileName(note.error.path));
        case ReplacementNote::Kind::ClockBehind:
            return QString::fromUtf8(
                       "Часы, похоже, отстают: резервная копия «%1» помечена более поздним "
                       "временем, чем сейчас.")
                .arg(fileName(note.error.path));
    }
    return {};
}

}  // namespace

QString errnoText(int error) {
    struct Known {
        int error;
        const char* text;
    };
    // The errors a load, a save, a backup or a lock can meet; the words say what the user can
    // do something about.
    static constexpr Known kKnown[] = {
        {ENOSPC, "нет места на диске"},
        {EDQUOT, "превышена дисковая квота"},
        {EFBIG, "файл больше допустимого размера"},
        {EACCES, "нет прав доступа"},
        {EPERM, "операция не разрешена"},
        {EROFS, "файловая система только для чтения"},
        {ENOENT, "нет такого файла или папки"},
        {ENOTDIR, "часть пути — не папка"},
        {EISDIR, "это папка"},
        {EEXIST, "файл с таким именем уже есть"},
        {ENOTEMPTY, "папка не пуста"},
        {ELOOP, "слишком много символьных ссылок подряд или ссылка, по которой не переходят"},
        {ENAMETOOLONG, "слишком длинное имя файла"},
        {EMLINK, "слишком много ссылок на файл"},
        {EXDEV, "файлы на разных файловых системах"},
        {EBUSY, "файл или устройство занято"},
        {ETXTBSY, "файл занят: он выполняется как программа"},
        {EIO, "ошибка ввода-вывода на диске"},
        {EAGAIN, "ресурс временно недоступен, попробуйте ещё раз"},
        {EINTR, "операция прервана"},
        {ENOLCK, "блокировки файлов недоступны"},
        {EMFILE, "открыто слишком много файлов"},
        {ENFILE, "в системе открыто слишком много файлов"},
        {ENOMEM, "не хватает памяти"},
        {EINVAL, "недопустимый аргумент"},
        {ENXIO, "нет такого устройства или у канала нет читающей стороны"},
        {ENODEV, "нет такого устройства"},
        {EPIPE, "читающая сторона канала закрыта"},
        {ESTALE, "файл на сетевом диске больше не доступен"},
        {ETIMEDOUT, "истекло время ожидания"},
        {EOPNOTSUPP, "операция не поддерживается"},
        {EBADF, "файл не открыт"},
    };
    for (const Known& known : kKnown) {
        if (known.error == error) return QString::fromUtf8(known.text);
    }
    return QString::fromLocal8Bit(std::strerror(error));
}

QString systemErrorText(const SystemError& error) {
    return QString::fromUtf8("не удалось %1 «%2»: %3")
        .arg(doing(error.call), fileName(error.path), errnoText(error.error));
}

QString loadReport(const TableChoice& choice, const LoadOutcome& outcome) {
    const QString file = QString::fromUtf8(choice.table->file);
    const QString table = QString::fromUtf8(choice.item);
    switch (outcome.status) {
        case LoadOutcome::Status::Missing:
            return QString::fromUtf8("Файла %1 нет: таблица «%2» пуста, сохранение создаст файл.")
                .arg(file, table);
        case LoadOutcome::Status::NotRegularFile:
            return QString::fromUtf8(
                       "%1 — не обычный файл (папка, канал или устройство): таблица «%2» не "
                       "прочитана, и сохранение его не заменит.")
                .arg(file, table);
        case LoadOutcome::Status::SystemFailure:
            return QString::fromUtf8("Таблица «%1» не прочитана: %2.")
                .arg(table, outcome.error ? systemErrorText(*outcome.error)
                                          : QString::fromUtf8("ошибка чтения"));
        case LoadOutcome::Status::ServerFailure:
            return QString::fromUtf8("Таблица «%1» не прочитана из базы данных: %2.")
                .arg(table, toQString(outcome.serverMessage));
        case LoadOutcome::Status::Read:
            break;
    }
    QString text =
        QString::fromUtf8("«%1»: прочитано записей: %2.").arg(table, grouped(outcome.records));
    if (const std::optional<ReadingStop>& stop = outcome.stop) {
        text += QString::fromUtf8(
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

QString saveReport(const TableChoice& choice, const TStringGrid& grid, const SaveOutcome& outcome) {
    const QString file = QString::fromUtf8(choice.table->file);
    switch (outcome.status) {
        case SaveOutcome::Status::GridTooNarrow:
            return QString::fromUtf8("Не сохранено: в сетке меньше столбцов, чем в таблице.");
        case SaveOutcome::Status::ReferenceUnreadable:
            return QString::fromUtf8(
                       "Не сохранено: не читается файл %1, по которому проверяются ссылки; без "
                       "него ни одна строка не прошла бы проверку.")
                .arg(fileName(outcome.reference));
        case SaveOutcome::Status::NotRegularFile:
            return QString::fromUtf8(
                       "Не сохранено: %1 — не обычный файл (папка, канал или "
                       "устройство), он не заменяется.")
                .arg(file);
        case SaveOutcome::Status::ChangedOnDisk:
            return QString::fromUtf8(
                       "Не сохранено: %1 изменён другой программой после загрузки. Файл › "
                       "«Перечитать» загрузит его (ваши правки вернёт Ctrl+Z), «Сохранить "
                       "поверх» запишет таблицу поверх него.")
                .arg(file);
        case SaveOutcome::Status::Locked:
            return QString::fromUtf8(
                "Не сохранено: папку сейчас сохраняет другая программа. Попробуйте ещё раз.");
        case SaveOutcome::Status::LinkOfAnotherOwner:
            return QString::fromUtf8(
                       "Не сохранено: «%1» — ссылка, которую сделал другой пользователь, на "
                       "файл, который ему не принадлежит; по ней ничего не записывается.")
                .arg(outcome.error ? fileName(outcome.error->path) : file);
        case SaveOutcome::Status::SystemFailure:
            return QString::fromUtf8("Не сохранено, файл %1 остался прежним: %2.")
                .arg(file, outcome.error ? systemErrorText(*outcome.error) : QString());
        case SaveOutcome::Status::NotPermitted:
            return QString::fromUtf8(
                       "Не сохранено: этой учётной записи базы данных разрешено только читать "
                       "реестр, не изменять его (%1).")
                .arg(toQString(outcome.serverMessage));
        case SaveOutcome::Status::ServerFailure:
            return QString::fromUtf8("Не сохранено, таблица в базе данных осталась прежней: %1.")
                .arg(toQString(outcome.serverMessage));
        case SaveOutcome::Status::Written:
            break;
    }
    int leftOut = 0;
    const LeftOutRow* first = nullptr;
    for (const LeftOutRow& row : outcome.leftOut) {
        if (isEmptyRow(grid, row.row)) continue;
        ++leftOut;
        if (!first) first = &row;
    }
    QString text =
        QString::fromUtf8("Сохранено в %1 записей: %2.").arg(file, grouped(outcome.rowsWritten));
    if (first) {
        const QString name = toQString(grid.Cells(0, first->row));
        text +=
            QString::fromUtf8(" Не сохранено строк: %1; первая — строка %2%3: %4.")
                .arg(leftOut)
                .arg(first->row + 1)
                .arg(name.trimmed().isEmpty() ? QString() : QString::fromUtf8(" («%1»)").arg(name))
                .arg(faultReason(choice, grid, first->row, first->fault));
    }
    for (const ReplacementNote& note : outcome.notes) text += ' ' + noteText(note);
    return text;
}

QString refusalReason(const QString& text) {
    const std::optional<AnsiString> bytes = toAnsiString(text);
    if (!bytes) {
        return QString::fromUtf8("в кодировке Windows-1251 нет символов «%1»")
            .arg(charactersWithoutCode(text));
    }
    if (hasBreakWord(*bytes)) {
        return QString::fromUtf8("слово не может начинаться с «<»");
    }
    return {};
}

QString pasteReport(const TStringGridView::PasteResult& result) {
    QStringList parts;
    if (result.shortened > 0) {
        parts.push_back(QString::fromUtf8("Вставлено без символов «%1», которых нет в кодировке "
                                          "Windows-1251 (ячеек: %2).")
                            .arg(result.dropped)
                            .arg(result.shortened));
    }
    if (result.refused > 0) {
        parts.push_back(QString::fromUtf8("Не вставлено ячеек: %1 — первая «%2»: %3.")
                            .arg(result.refused)
                            .arg(result.firstRefused, refusalReason(result.firstRefused)));
    }
    return parts.join(' ');
}
