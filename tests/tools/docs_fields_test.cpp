// The manual page names the fields of each table file by the window's column titles, in
// column order, so that a column added, renamed or moved in a descriptor fails here until the
// page says so too.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "storage/TableProtocol.h"
#include "tables/categories.h"
#include "tables/fuels.h"
#include "tables/inspections.h"
#include "tables/models.h"
#include "tables/owners.h"
#include "tables/transports.h"

namespace {

const TableInfo* const kTables[] = {
    tableInfoOf<CategoryTable>(),   tableInfoOf<FuelTable>(),  tableInfoOf<ModelTable>(),
    tableInfoOf<InspectionTable>(), tableInfoOf<OwnerTable>(), tableInfoOf<TransportTable>(),
};

std::string readText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The entries of the page's FILES section by the file each names: ".TP", ".I name", then its
// text, up to the next line that is a macro.
std::map<std::string, std::string> fileEntries(const std::string& page) {
    std::vector<std::string> lines;
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::map<std::string, std::string> entries;
    const auto section = std::find(lines.begin(), lines.end(), ".SH FILES");
    for (auto line = section; line != lines.end() && line + 1 != lines.end(); ++line) {
        if (line != section && line->starts_with(".SH ")) break;
        if (*line != ".TP" || !(line + 1)->starts_with(".I ")) continue;
        std::string& text = entries[(line + 1)->substr(3)];
        for (auto body = line + 2; body != lines.end() && !body->starts_with("."); ++body) {
            text += *body + "\n";
        }
    }
    return entries;
}

// The bold texts of an entry, in order: the column titles it names.
std::vector<std::string> boldTexts(const std::string& text) {
    std::vector<std::string> bold;
    const std::regex inBold(R"(\\fB(.*?)\\fR)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), inBold);
         it != std::sregex_iterator(); ++it) {
        bold.push_back((*it)[1]);
    }
    return bold;
}

std::vector<std::string> titlesOf(const TableInfo& table) {
    std::vector<std::string> titles;
    for (const ColumnSpec& column : table.columns) titles.emplace_back(column.title);
    return titles;
}

TEST(ManualPage, FieldListsAreTheColumnTitlesInColumnOrder) {
    const std::map<std::string, std::string> entries = fileEntries(readText(REGISTRY_MANUAL_PAGE));
    ASSERT_FALSE(entries.empty()) << "no FILES section with entries in " << REGISTRY_MANUAL_PAGE;
    for (const TableInfo* table : kTables) {
        const auto entry = entries.find(table->file);
        ASSERT_NE(entry, entries.end()) << "the manual page has no entry for " << table->file;
        EXPECT_EQ(boldTexts(entry->second), titlesOf(*table))
            << "the fields the manual page lists for " << table->file;
    }
}

TEST(ManualPage, ListsNoTableFileBesidesTheDescriptors) {
    for (const auto& entry : fileEntries(readText(REGISTRY_MANUAL_PAGE))) {
        const std::string& name = entry.first;
        if (!name.ends_with(".txt")) continue;
        // clang 14 cannot capture a structured binding.
        const auto& file = name;
        const bool known = std::any_of(std::begin(kTables), std::end(kTables),
                                       [&](const TableInfo* table) { return file == table->file; });
        EXPECT_TRUE(known) << "the manual page lists " << name << ", which no table has";
    }
}

}  // namespace
