// Makes the seeds of the fuzz targets that come from the table descriptors: the files
// fuzz/corpus/<target>/generated-*. Each table's seeds are rows of Row<Table>, written as a save
// writes them, and what the record rules make of a well-formed file when it is damaged in ways
// that do not depend on the table (line ends, a cut, the last break, a break word); the seeds
// of fuzz_save_grid are the same rows as cell texts. The seeds named hand-* are made by hand
// and left alone.
//
//   make_fuzz_seeds --write CORPUS   writes the generated seeds, removing generated-* files it
//                                    no longer makes
//   make_fuzz_seeds --check CORPUS   exits 1, naming each file, when a generated seed in CORPUS
//                                    differs from what it makes now, is missing or is stale
//
// fuzz/make-seeds.sh builds and runs it; the test build runs --check as a test.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "GridTables.h"
#include "storage/RecordStream.h"
#include "storage/TableRow.h"
#include "tables/categories.h"
#include "tables/fuels.h"
#include "tables/inspections.h"
#include "tables/models.h"
#include "tables/owners.h"
#include "tables/transports.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "generated-";

struct Seed {
    std::string target;
    std::string name;  // without the prefix
    std::string bytes;
};

template <TableDescriptor Table>
using Rows = std::vector<Row<Table>>;

template <TableDescriptor Table>
struct NamedRows {
    const char* name;
    Rows<Table> rows;
};

std::string withCrLf(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The file without the break word and line feed that end its last field.
std::string withoutLastBreak(const std::string& text) {
    const std::string_view tail = std::string_view(kFieldBreak).substr(1);
    return text.ends_with(tail) ? text.substr(0, text.size() - tail.size()) : text;
}

// The first text field of the table's layout.
template <TableDescriptor Table>
constexpr int firstField() {
    for (const LayoutPiece& piece : Table::kLayout) {
        if (piece.kind == LayoutPiece::Kind::Field) return piece.column;
    }
    return -1;
}

// The cells as fuzz_save_grid's input gives them to it: each cell's text with its backslashes
// doubled and a backslash and a blank after it, and the table's place in kGridTables last.
template <TableDescriptor Table>
std::string gridInput(const Rows<Table>& rows) {
    std::string bytes;
    for (const Row<Table>& row : rows) {
        for (const AnsiString& cell : row.cells()) {
            for (const char c : cell.str())
                bytes += c == '\\' ? std::string("\\\\") : std::string(1, c);
            bytes += "\\ ";
        }
    }
    const auto at =
        std::find(fuzz::kGridTables.begin(), fuzz::kGridTables.end(), tableInfoOf<Table>());
    bytes += static_cast<char>(at - fuzz::kGridTables.begin());
    return bytes;
}

// The seeds of one table's reader target and its seed of fuzz_save_grid.
template <TableDescriptor Table>
void addTable(std::vector<Seed>& seeds, const std::string& target, const Rows<Table>& wellFormed,
              const std::vector<NamedRows<Table>>& others) {
    static_assert(firstField<Table>() >= 0, "a table without text fields has no break-word seed");
    const std::string text = fileText<Table>(wellFormed);
    Rows<Table> brokenWord = wellFormed;
    brokenWord.front()[firstField<Table>()] += " <b oops";

    seeds.push_back({target, "well-formed", text});
    seeds.push_back({target, "well-formed-crlf", withCrLf(text)});
    seeds.push_back({target, "well-formed-cut", text.substr(0, text.size() * 2 / 3)});
    seeds.push_back({target, "well-formed-no-last-break", withoutLastBreak(text)});
    seeds.push_back({target, "well-formed-break-word", fileText<Table>(brokenWord)});
    for (const NamedRows<Table>& other : others) {
        seeds.push_back({target, other.name, fileText<Table>(other.rows)});
    }
    std::string file = Table::kFile;
    seeds.push_back({"fuzz_save_grid", file.substr(0, file.find('.')), gridInput(wellFormed)});
}

// Keys of the reference files (FuzzSupport.h) appear in the rows, so that lookups find them.
std::vector<Seed> generatedSeeds() {
    std::vector<Seed> seeds;
    addTable<CategoryTable>(
        seeds, "fuzz_read_category", {{"B", "Passenger   cars"}, {"D", ""}},
        {
            // "В" and "Легковые авто" in Windows-1251.
            {"cyrillic", {{"\xC2", "\xCB\xE5\xE3\xEA\xEE\xE2\xFB\xE5 \xE0\xE2\xF2\xEE"}}},
            {"two-same-id", {{"B", "first"}, {"B", "second"}}},
        });
    addTable<FuelTable>(seeds, "fuzz_read_fuel",
                        {{"Diesel", "440"}, {"Petrol", "4294967295"}, {"Gas", "0"}}, {});
    addTable<InspectionTable>(seeds, "fuzz_read_inspection",
                              {{"1024", "15.03.2014", "1"}, {"7", "01.01.2020", "0"}},
                              {{"zero-number", {{"0", "15.03.2014", "1"}}}});
    addTable<ModelTable>(
        seeds, "fuzz_read_model",
        {{"M1", "Alpha", "Beta Motors", "B", "Diesel"}, {"M2", "Gamma", "Delta", "C", "Gas"}},
        {
            {"unresolved", {{"M3", "Alpha", "Beta", "X", "Coal"}}},
            {"fuel-with-blank", {{"M4", "A", "B", "  B  ", "Diesel "}}},
        });
    addTable<OwnerTable>(seeds, "fuzz_read_owner",
                         {{"17", "Test Owner", "12 Main Street", "555 0102", "1"},
                          {"4294967295", "Firm", "", "", "0"}},
                         {{"empty-phone", {{"18", "Name", "Addr", "", "0"}}}});
    addTable<TransportTable>(seeds, "fuzz_read_transport",
                             {{"A123BC 77", "1024", "M1", "17"}, {"X 1", "4294967295", "M2", "17"}},
                             {
                                 {"unresolved", {{"B1", "99", "M9", "18"}}},
                                 {"key-texts", {{"C1", "-1", "M1", "017"}}},
                             });
    return seeds;
}

fs::path pathOf(const fs::path& corpus, const Seed& seed) {
    return corpus / seed.target / (std::string(kPrefix) + seed.name);
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The generated-* files in corpus that seeds does not hold.
std::vector<fs::path> staleFiles(const fs::path& corpus, const std::vector<Seed>& seeds) {
    std::vector<fs::path> stale;
    for (const auto& dir : fs::directory_iterator(corpus)) {
        if (!dir.is_directory()) continue;
        for (const auto& file : fs::directory_iterator(dir.path())) {
            if (!file.path().filename().string().starts_with(kPrefix)) continue;
            const bool made = std::any_of(seeds.begin(), seeds.end(), [&](const Seed& seed) {
                return pathOf(corpus, seed) == file.path();
            });
            if (!made) stale.push_back(file.path());
        }
    }
    return stale;
}

int write(const fs::path& corpus, const std::vector<Seed>& seeds) {
    for (const fs::path& path : staleFiles(corpus, seeds)) fs::remove(path);
    for (const Seed& seed : seeds) {
        const fs::path path = pathOf(corpus, seed);
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << seed.bytes;
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("%zu generated seeds in %s\n", seeds.size(), corpus.c_str());
    return 0;
}

int check(const fs::path& corpus, const std::vector<Seed>& seeds) {
    int faults = 0;
    for (const Seed& seed : seeds) {
        const fs::path path = pathOf(corpus, seed);
        if (!fs::exists(path)) {
            std::fprintf(stderr, "missing: %s\n", path.c_str());
            ++faults;
        } else if (readBytes(path) != seed.bytes) {
            std::fprintf(stderr, "differs from what the descriptors make now: %s\n", path.c_str());
            ++faults;
        }
    }
    for (const fs::path& path : staleFiles(corpus, seeds)) {
        std::fprintf(stderr, "no longer generated: %s\n", path.c_str());
        ++faults;
    }
    if (faults > 0) {
        std::fprintf(stderr, "%d generated seeds are out of date: run bash fuzz/make-seeds.sh\n",
                     faults);
        return 1;
    }
    std::printf("the %zu generated seeds are what the descriptors make\n", seeds.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "--write" && mode != "--check") {
        std::fprintf(stderr, "usage: %s --write|--check CORPUS\n", argv[0]);
        return 2;
    }
    const fs::path corpus = argv[2];
    if (!fs::is_directory(corpus)) {
        std::fprintf(stderr, "not a folder: %s\n", corpus.c_str());
        return 2;
    }
    const std::vector<Seed> seeds = generatedSeeds();
    return mode == "--write" ? write(corpus, seeds) : check(corpus, seeds);
}
