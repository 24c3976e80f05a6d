#include "app/rows/ReferenceCount.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/SysUtils.h"
#include "storage/CellRules.h"
#include "storage/RegistryPlace.h"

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

// Calls visit(choice, columns, grid) for each table whose references point at table: the
// columns that do, and its file as its loader shows it (each reference through the record it
// names, a key that names nothing as it stands). Each file is read once.
template <class Visit>
void forEachReferringFile(const TableInfo& table, Visit&& visit) {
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
        (void)registryPlace().loadRows(*choice.table, scratch);
        visit(choice, columns, scratch);
    }
}

// The keys of table that row of grid names in columns, each once.
std::set<std::string> namedKeys(const TableInfo& table, const TStringGrid& grid, int row,
                                const std::vector<int>& columns) {
    std::set<std::string> named;
    for (const int col : columns) {
        if (std::optional<std::string> key = keyText(table, grid.Cells(col, row))) {
            named.insert(*key);
        }
    }
    return named;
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
    forEachReferringFile(table, [&](const TableChoice& choice, const std::vector<int>& columns,
                                    const TStringGrid& grid) {
        int count = 0;
        for (int row = 0; row < grid.RowCount(); ++row) {
            const std::set<std::string> named = namedKeys(table, grid, row, columns);
            if (std::any_of(named.begin(), named.end(),
                            [&](const std::string& key) { return wanted.count(key) > 0; })) {
                ++count;
            }
        }
        if (count > 0) found.push_back({&choice, count});
    });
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
    forEachReferringFile(table, [&](const TableChoice& choice, const std::vector<int>& columns,
                                    const TStringGrid& grid) {
        std::vector<int> counts(keys.size(), 0);
        for (int row = 0; row < grid.RowCount(); ++row) {
            for (const std::string& key : namedKeys(table, grid, row, columns)) {
                const auto hit = wanted.find(key);
                if (hit == wanted.end()) continue;
                for (const std::size_t i : hit->second) ++counts[i];
            }
        }
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (counts[i] > 0) found[i].push_back({&choice, counts[i]});
        }
    });
    return found;
}
