#include "app/rows/RowJudging.h"

#include <QCoreApplication>
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/TableTexts.h"
#include "app/rows/KeyChoices.h"
#include "app/rows/KeyChoicesModel.h"
#include "platform/SysUtils.h"
#include "platform/widgets/TextCodec.h"
#include "storage/CellRules.h"
#include "storage/KeyIndex.h"

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(RowJudging)
};

// What the reason adds when the text of a reference resembles a key of the referenced file
// up to look-alike letters (a Cyrillic «В» typed for a Latin «B»), or an empty text.
QString lookAlikeNote(const TableInfo& referenced, const AnsiString& text) {
    if (referenced.keyColumn < 0) return {};
    const std::shared_ptr<const KeyChoices> choices = keyChoicesOf(referenced);
    std::optional<std::string_view> key = choices->resembling(text.str());
    // Keys that are trimmed before they are looked up resemble a trimmed text.
    const AnsiString trimmed = Trim(text);
    if (!key && trimmed.str() != text.str()) key = choices->resembling(trimmed.str());
    if (!key) return {};
    const char* letters = nullptr;
    switch (
        differingLettersOf(*key, key->size() == text.str().size() ? text.str() : trimmed.str())) {
        case LetterScript::Latin:
            letters = QT_TRANSLATE_NOOP("RowJudging", "латинскими буквами там, где у вас русские");
            break;
        case LetterScript::Cyrillic:
            letters = QT_TRANSLATE_NOOP("RowJudging", "русскими буквами там, где у вас латинские");
            break;
        case LetterScript::Both:
            letters = QT_TRANSLATE_NOOP("RowJudging", "другими буквами, похожими на ваши");
            break;
    }
    return Text::tr("; похоже на «%1», но оно написано %2")
        .arg(toQString(AnsiString(*key)), Text::tr(letters));
}

}  // namespace

QString leftOutCause(const TableChoice& choice, RowFault fault, bool blankField) {
    const int col = fault.column;
    const QString field = col >= 0 && col < choice.columns
                              ? QString::fromUtf8("«%1»").arg(titleText(choice, col))
                              : QString();
    QString reason;
    switch (fault.fault) {
        case Fault::None:
            return {};
        case Fault::Empty:
            reason = Text::tr("не заполнено поле %1").arg(field);
            break;
        case Fault::BreakWord:
            reason = Text::tr(
                         "в поле %1 есть слово, начинающееся с «<», а файл не "
                         "может хранить такие слова")
                         .arg(field);
            break;
        case Fault::ZeroNumber:
            reason = Text::tr("в поле %1 нужен номер больше нуля").arg(field);
            break;
        case Fault::Unresolved: {
            const TableChoice::Reference* reference = choice.referenceAt(col);
            if (blankField) {
                reason = Text::tr("не заполнено поле %1").arg(field);
            } else if (reference) {
                reason = Text::tr("поле %1: %2").arg(field, missingText(*reference));
            } else {
                reason = Text::tr("поле %1 ссылается на несуществующую запись").arg(field);
            }
            break;
        }
    }
    return reason;
}

QString leftOutReason(const TableChoice& choice, RowFault fault, bool blankField) {
    if (fault.ok()) return {};
    return Text::tr("Строка не будет сохранена: %1.").arg(leftOutCause(choice, fault, blankField));
}

QString faultReason(const TableChoice& choice, const TStringGrid& grid, int row, RowFault fault) {
    const int col = fault.column;
    const bool blank = col >= 0 && col < grid.ColCount() && Trim(grid.Cells(col, row)).IsEmpty();
    QString cause = leftOutCause(choice, fault, blank);
    if (fault.fault == Fault::Unresolved && !blank) {
        if (const TableChoice::Reference* reference = choice.referenceAt(col)) {
            cause += lookAlikeNote(*reference->table, grid.Cells(col, row));
        }
    }
    return cause;
}

namespace {

QString fieldName(const TableChoice& choice, int col) {
    return QString::fromUtf8("«%1»").arg(titleText(choice, col));
}

// The key of row as the table's finder compares it: a number by the cell rule, else the text.
std::optional<AnsiString> keyOf(const TableInfo& table, const TStringGrid& grid, int row) {
    const AnsiString& text = grid.Cells(table.keyColumn, row);
    if (table.kindOf(table.keyColumn) != ColumnKind::KeyNumber) {
        if (Trim(text).IsEmpty()) return std::nullopt;
        return text;
    }
    const std::optional<std::uint32_t> number = parseNumber(text);
    if (!number || *number == 0) return std::nullopt;
    return AnsiString(*number);
}

bool isDigitByte(unsigned char b) { return b >= '0' && b <= '9'; }

// A real day written «ДД.ММ.ГГГГ» (day and month of one digit taken too).
bool isDate(const std::string& text) {
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '.') {
            if (++part > 2) return false;
        } else if (isDigitByte(b)) {
            parts[part] = parts[part] * 10 + (b - '0');
            ++digits[part];
        } else {
            return false;
        }
    }
    if (part != 2 || digits[0] < 1 || digits[0] > 2 || digits[1] < 1 || digits[1] > 2 ||
        digits[2] != 4) {
        return false;
    }
    const int day = parts[0];
    const int month = parts[1];
    const int year = parts[2];
    if (year < 1 || month < 1 || month > 12 || day < 1) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// A letter a Russian plate may hold: А В Е К М Н О Р С Т У Х in either case, or the Latin
// letters that look like them (typed on the other keyboard layout).
bool isPlateLetter(unsigned char b) {
    static constexpr std::string_view kLetters =
        "\xC0\xC2\xC5\xCA\xCC\xCD\xCE\xD0\xD1\xD2\xD3\xD5"
        "\xE0\xE2\xE5\xEA\xEC\xED\xEE\xF0\xF1\xF2\xF3\xF5"
        "ABEKMHOPCTYXabekmhopctyx";
    return kLetters.find(static_cast<char>(b)) != std::string_view::npos;
}

// A Russian plate: letter, three digits, two letters (or, as on a motorcycle or trailer, four
// digits and two letters), then the region of two or three digits; a blank before the letters
// of the second form and before the region, or none.
bool isPlate(const std::string& text) {
    std::size_t i = 0;
    const auto is = [&](bool (*kind)(unsigned char)) {
        if (i >= text.size() || !kind(static_cast<unsigned char>(text[i]))) return false;
        ++i;
        return true;
    };
    const auto blank = [&] {
        if (i < text.size() && text[i] == ' ') ++i;
        return true;
    };
    const auto region = [&] {
        blank();
        const std::size_t from = i;
        while (is(isDigitByte)) {
        }
        return i == text.size() && i - from >= 2 && i - from <= 3;
    };
    const auto digits = [&](int n) {
        for (int k = 0; k < n; ++k) {
            if (!is(isDigitByte)) return false;
        }
        return true;
    };
    if (is(isPlateLetter) && digits(3) && is(isPlateLetter) && is(isPlateLetter) && region()) {
        return true;
    }
    i = 0;
    return digits(4) && blank() && is(isPlateLetter) && is(isPlateLetter) && region();
}

// What a column holds beyond its kind, by the column's name in its table's descriptor.
enum class Looks { Any, Date, Plate };
Looks looksOf(const TableInfo& table, int col) {
    const std::string_view name = table.columns[static_cast<std::size_t>(col)].name;
    if (name == "passed on") return Looks::Date;
    if (name == "plate") return Looks::Plate;
    return Looks::Any;
}

// A hint for a text that is kept as typed but does not look like what its column holds.
std::optional<QString> lookHint(const TableChoice& choice, int col, const AnsiString& text) {
    const AnsiString trimmed = Trim(text);
    if (trimmed.IsEmpty()) return std::nullopt;
    switch (looksOf(*choice.table, col)) {
        case Looks::Date:
            if (isDate(trimmed.str())) return std::nullopt;
            return Text::tr(
                       "Внимание: «%1» в поле %2 — не дата вида ДД.ММ.ГГГГ "
                       "(например, 28.02.2024); сохранится как набрано.")
                .arg(toQString(text), fieldName(choice, col));
        case Looks::Plate:
            if (isPlate(trimmed.str())) return std::nullopt;
            return Text::tr(
                       "Внимание: «%1» в поле %2 не похоже на номер вида "
                       "А123ВС 77; сохранится как набрано.")
                .arg(toQString(text), fieldName(choice, col));
        case Looks::Any:
            break;
    }
    return std::nullopt;
}

}  // namespace

RowMark writtenOtherwise(const TableChoice& choice, const TStringGrid& grid, int row) {
    const TableInfo& table = *choice.table;
    for (int col = 0; col < table.columnCount(); ++col) {
        const ColumnKind kind = table.kindOf(col);
        if (kind != ColumnKind::Number && kind != ColumnKind::Flag) continue;
        const AnsiString& text = grid.Cells(col, row);
        if (kind == ColumnKind::Number && !Trim(text).IsEmpty() && !parseNumber(text)) {
            return {Text::tr("Внимание: «%1» в поле %2 не читается как число, будет "
                             "сохранено 0.")
                        .arg(toQString(text), fieldName(choice, col)),
                    col, true};
        }
        if (kind == ColumnKind::Flag) {
            // An empty flag shows as an unticked box, which is what is saved.
            const AnsiString flag = Trim(text);
            if (!flag.IsEmpty() && flag != "0" && flag != "1") {
                return {Text::tr("Внимание: в поле %1 «%2» вместо 1 или 0, будет "
                                 "сохранено 0 (нет).")
                            .arg(fieldName(choice, col), toQString(text)),
                        col, true};
            }
        }
    }
    return {};
}

namespace {

// What a save would write differently from what the row shows, for a row it keeps.
RowMark warningFor(const TableChoice& choice, const TStringGrid& grid, int row,
                   const KeyRows& keys) {
    const TableInfo& table = *choice.table;
    if (RowMark written = writtenOtherwise(choice, grid, row); !written.text.isEmpty()) {
        return written;
    }
    const auto hints = [&]() -> RowMark {
        for (int col = 0; col < table.columnCount(); ++col) {
            if (std::optional<QString> hint = lookHint(choice, col, grid.Cells(col, row))) {
                return {*hint, col, true};
            }
        }
        return {};
    };
    if (table.keyColumn < 0) return hints();
    const std::optional<AnsiString> key = keyOf(table, grid, row);
    if (!key) return hints();
    const auto same = keys.find(key->str());
    if (same == keys.end()) return {};
    for (const int earlier : same->second) {
        if (earlier >= row) break;
        // Only an earlier row that is saved takes the key.
        if (!judgeRow(table, grid, earlier).ok()) continue;
        return {Text::tr("Внимание: ключ «%1» уже есть в строке %2: на эту запись "
                         "нельзя будет сослаться.")
                    .arg(toQString(grid.Cells(table.keyColumn, row)))
                    .arg(earlier + 1),
                table.keyColumn, true};
    }
    return hints();
}

}  // namespace

const KeyRows& GridKeys::of(const TableInfo& table, const TStringGrid& grid) {
    if (rows_) {
        std::sort(changed_.begin(), changed_.end());
        changed_.erase(std::unique(changed_.begin(), changed_.end()), changed_.end());
        for (const int row : changed_) {
            if (row >= grid.RowCount()) continue;
            if (std::optional<AnsiString> key = keyOf(table, grid, row)) {
                // Each key's rows stay in grid order: the warning names the earliest.
                std::vector<int>& rows = (*rows_)[key->str()];
                rows.insert(std::lower_bound(rows.begin(), rows.end(), row), row);
            }
        }
        changed_.clear();
        return *rows_;
    }
    changed_.clear();
    rows_.emplace();
    if (table.keyColumn < 0) return *rows_;
    for (int row = 0; row < grid.RowCount(); ++row) {
        if (std::optional<AnsiString> key = keyOf(table, grid, row)) {
            (*rows_)[key->str()].push_back(row);
        }
    }
    return *rows_;
}

void GridKeys::keyChanging(const TableInfo& table, const TStringGrid& grid, int row) {
    if (!rows_ || table.keyColumn < 0) return;
    // A row changed twice before it is taken in again is out of rows_ already, and the key it
    // holds meanwhile finds no entry of it there.
    if (std::optional<AnsiString> key = keyOf(table, grid, row)) {
        const auto found = rows_->find(key->str());
        if (found != rows_->end()) {
            std::vector<int>& rows = found->second;
            const auto at = std::lower_bound(rows.begin(), rows.end(), row);
            if (at != rows.end() && *at == row) rows.erase(at);
            if (rows.empty()) rows_->erase(found);
        }
    }
    changed_.push_back(row);
}

bool GridKeys::repeated(const TableInfo& table, const TStringGrid& grid, int row) {
    if (table.keyColumn < 0) return false;
    const std::optional<AnsiString> key = keyOf(table, grid, row);
    if (!key) return false;
    const KeyRows& rows = of(table, grid);
    const auto found = rows.find(key->str());
    return found != rows.end() && found->second.size() > 1;
}

std::vector<RowMark> judgeRows(const TableChoice& choice, const TStringGrid& grid, int first,
                               int last, GridKeys& keyIndex) {
    std::vector<RowMark> reasons;
    // A grid being set up for another table has other columns; it is judged once loaded.
    if (grid.ColCount() != choice.columns) return reasons;
    // References are resolved through the kept key indexes: a file is read again only when
    // it has changed, and looked at once for all these rows.
    const KeyIndexPass pass;
    const KeyRows& keys = keyIndex.of(*choice.table, grid);
    for (int row = first; row <= last; ++row) {
        if (isEmptyRow(grid, row)) {
            reasons.emplace_back();
            continue;
        }
        const RowFault fault = judgeRow(*choice.table, grid, row);
        if (fault.ok()) {
            reasons.push_back(warningFor(choice, grid, row, keys));
        } else {
            reasons.push_back({Text::tr("Строка не будет сохранена: %1.")
                                   .arg(faultReason(choice, grid, row, fault)),
                               fault.column});
        }
    }
    return reasons;
}

std::unique_ptr<KeyListModel> referenceKeys(const TableChoice::Reference& reference) {
    if (reference.table->keyColumn < 0) return nullptr;
    return std::make_unique<KeyChoicesModel>(keyChoicesOf(*reference.table));
}
