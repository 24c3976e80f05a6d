// The manual pages name the fields of each table file by the window's column titles, in
// column order, so that a column added, renamed or moved in a descriptor fails here until every
// page says so too.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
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

// A manual page and the heading of its FILES section, in the page's language.
struct ManualPage {
    const char* language;
    const char* path;
    const char* filesHeading;
};

// Names the page in a failure, not its bytes.
void PrintTo(const ManualPage& page, std::ostream* out) { *out << page.path; }

const ManualPage kPages[] = {
    {"English", REGISTRY_MANUAL_PAGE, ".SH FILES"},
    {"Russian", REGISTRY_MANUAL_PAGE_RU, ".SH ФАЙЛЫ"},
};

std::string readText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The entries of the page's FILES section, found by its heading, by the file each names: ".TP",
// ".I name", then its text, up to the next line that is a macro.
std::map<std::string, std::string> fileEntries(const std::string& page,
                                               const std::string& filesHeading) {
    std::vector<std::string> lines;
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::map<std::string, std::string> entries;
    const auto section = std::find(lines.begin(), lines.end(), filesHeading);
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

class ManualPageTest : public testing::TestWithParam<ManualPage> {
  protected:
    std::map<std::string, std::string> entries() const {
        return fileEntries(readText(GetParam().path), GetParam().filesHeading);
    }
};

TEST_P(ManualPageTest, FieldListsAreTheColumnTitlesInColumnOrder) {
    const std::map<std::string, std::string> entries = this->entries();
    ASSERT_FALSE(entries.empty()) << "no FILES section with entries in " << GetParam().path;
    for (const TableInfo* table : kTables) {
        const auto entry = entries.find(table->file);
        ASSERT_NE(entry, entries.end()) << "the manual page has no entry for " << table->file;
        EXPECT_EQ(boldTexts(entry->second), titlesOf(*table))
            << "the fields the manual page lists for " << table->file;
    }
}

TEST_P(ManualPageTest, ListsNoTableFileBesidesTheDescriptors) {
    for (const auto& entry : entries()) {
        const std::string& name = entry.first;
        if (!name.ends_with(".txt")) continue;
        // clang 14 cannot capture a structured binding.
        const auto& file = name;
        const bool known = std::any_of(std::begin(kTables), std::end(kTables),
                                       [&](const TableInfo* table) { return file == table->file; });
        EXPECT_TRUE(known) << "the manual page lists " << name << ", which no table has";
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, ManualPageTest, testing::ValuesIn(kPages),
                         [](const testing::TestParamInfo<ManualPage>& page) {
                             return std::string(page.param.language);
                         });

}  // namespace
