#include "app/rows/ReferenceCount.h"

#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/SysUtils.h"
#include "storage/CellRules.h"

namespace {

// A key as the finder compares it: a number by the cell rule, or the text.
std::optional<std::string> keyText(const TableInfo& table, const AnsiString& text) {
    if (table.kindOf(table.keyColumn) == ColumnKind::KeyNumber) {
        const std::optional<std::uint32_t> number = parseNumber(text);
        if (!number || *number == 0) return std::nullopt;
        return std::to_string(*number);
    }
    if (Trim(text).IsEmpty()) return std::nullopt;
    return text.str();
}

}  // namespace

std::vector<Referrers> referrersOf(int referred, const std::vector<AnsiString>& keys) {
    const TableInfo& table = *tableChoice(referred).table;
    std::vector<Referrers> found;
    if (table.keyColumn < 0) return found;
    std::set<std::string> wanted;
    for (const AnsiString& key : keys) {
        if (std::optional<std::string> text = keyText(table, key)) wanted.insert(*text);
    }
    if (wanted.empty()) return found;
    for (int k = 0; k < kTableCount; ++k) {
        const TableChoice& choice = tableChoice(k);
        std::vector<int> columns;
        for (const TableChoice::Reference& reference : choice.references) {
            if (reference.column >= 0 && reference.table == &table) {
                columns.push_back(reference.column);
            }
        }
        if (columns.empty()) continue;
        // The loader shows each reference through the record it names, as the file resolves.
        TStringGrid scratch(choice.columns, 1);
        choice.load(scratch);
        int count = 0;
        for (int row = 0; row < scratch.RowCount(); ++row) {
            for (const int col : columns) {
                const std::optional<std::string> key = keyText(table, scratch.Cells(col, row));
                if (key && wanted.count(*key) > 0) {
                    ++count;
                    break;
                }
            }
        }
        if (count > 0) found.push_back({&choice, count});
    }
    return found;
}

std::vector<std::vector<Referrers>> referrersOfEach(int referred,
                                                    const std::vector<AnsiString>& keys) {
    const TableInfo& table = *tableChoice(referred).table;
    std::vector<std::vector<Referrers>> found(keys.size());
    if (table.keyColumn < 0) return found;
    // Texts that are one key ("3" and "03") share their counts.
    std::map<std::string, std::vector<std::size_t>> wanted;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (std::optional<std::string> text = keyText(table, keys[i])) wanted[*text].push_back(i);
    }
    if (wanted.empty()) return found;
    for (int k = 0; k < kTableCount; ++k) {
        const TableChoice& choice = tableChoice(k);
        std::vector<int> columns;
        for (const TableChoice::Reference& reference : choice.references) {
            if (reference.column >= 0 && reference.table == &table) {
                columns.push_back(reference.column);
            }
        }
        if (columns.empty()) continue;
        TStringGrid scratch(choice.columns, 1);
        choice.load(scratch);
        std::vector<int> counts(keys.size(), 0);
        for (int row = 0; row < scratch.RowCount(); ++row) {
            std::set<std::string> named;  // each key once per record
            for (const int col : columns) {
                if (std::optional<std::string> key = keyText(table, scratch.Cells(col, row))) {
                    named.insert(*key);
                }
            }
            for (const std::string& key : named) {
                const auto hit = wanted.find(key);
                if (hit == wanted.end()) continue;
                for (const std::size_t i : hit->second) ++counts[i];
            }
        }
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (counts[i] > 0) found[i].push_back({&choice, counts[i]});
        }
    }
    return found;
}
