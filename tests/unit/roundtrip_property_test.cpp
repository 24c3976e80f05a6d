// Random grids for every table, saved and loaded again: the rows that pass the validity rule
// come back in order, texts normalized, numbers and flags as shown, references as the keys
// of the records found; the others are gone; and saving the loaded grid is a fixed point.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "GridRows.h"
#include "WorkDir.h"
#include "platform/SysUtils.h"
#include "tables/categories.h"
#include "tables/fuels.h"
#include "tables/inspections.h"
#include "tables/models.h"
#include "tables/owners.h"
#include "tables/transports.h"

namespace {

using TextRow = std::vector<std::string>;

// One generated grid row: its cells, whether the validity rule should keep it, and the cells
// a load should show for it.
struct Generated {
    TextRow cells;
    bool valid = true;
    TextRow shown;
};

// A number cell and the number it stands for (nullopt: not a number).
struct NumberText {
    std::string text;
    std::optional<std::uint32_t> value;
};

struct FlagText {
    std::string text;
    bool value;
};

// Draws from fixed pools, so that equal keys, blanks and damaged texts come up often. Only the
// raw engine output is used, which the standard fixes, so every platform draws the same.
class Draw {
  public:
    explicit Draw(std::uint32_t seed) : engine_(seed) {}

    std::size_t below(std::size_t n) { return n == 0 ? 0 : engine_() % n; }
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
    template <class T>
    const T& pick(const std::vector<T>& pool) {
        return pool[below(pool.size())];
    }

    // A text cell. Messy texts have blanks, tabs and line breaks at the ends and in runs
    // inside; clean ones are words with single blanks.
    std::string text(bool messy, const std::vector<std::string>& words) {
        static const std::vector<std::string> kRuns = {"  ", "\t", " \r\n ", "   "};
        static const std::vector<std::string> kEnds = {"", " ", "  ", "\t", "\n"};
        if (chance(8)) return messy ? pick(kEnds) : "";
        std::string out = messy ? pick(kEnds) : "";
        const std::size_t count = 1 + below(3);
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0) out += messy && chance(50) ? pick(kRuns) : " ";
            out += pick(words);
        }
        if (messy) out += pick(kEnds);
        return out;
    }

    // Now and then a text that the file cannot hold: a word that begins with '<', also one
    // that only trimming brings to the front.
    std::string maybeDamaged(std::string text) {
        static const std::vector<std::string> kDamage = {" <b", "<", " <br/>", "\x01<x"};
        if (chance(6)) return chance(50) ? pick(kDamage) + " " + text : text + pick(kDamage);
        return text;
    }

    NumberText number() {
        static const std::vector<NumberText> kPool = {
            {"0", 0u},
            {"17", 17u},
            {"017", 17u},
            {" 17 ", 17u},
            {"+5", 5u},
            {"-1", 4294967295u},
            {"-5", 4294967291u},
            {"4294967295", 4294967295u},
            {"2147483648", 2147483648u},
            {"", std::nullopt},
            {"abc", std::nullopt},
            {"12a", std::nullopt},
            {"4294967296", std::nullopt},
        };
        if (chance(40)) {
            const std::uint32_t value = 1 + static_cast<std::uint32_t>(below(40));
            return {std::to_string(value), value};
        }
        return pick(kPool);
    }

    FlagText flag() {
        static const std::vector<FlagText> kPool = {{"1", true},   {" 1 ", true}, {"0", false},
                                                    {"01", false}, {"2", false},  {"", false},
                                                    {"yes", false}};
        return pick(kPool);
    }

  private:
    std::mt19937 engine_;
};

const std::vector<std::string> kWords = {"Bus", "A",  "city", "\xCA\xE0\xF2", "a<b",
                                         "c<",  "17", "x",    "\xC0\xC1",     "M1"};
const std::vector<std::string> kKeyWords = {"B", "C", "D", "\xC0\xC1"};

// What a save and a load make of a text: trimmed, inner whitespace runs one blank.
std::string normalized(const std::string& text) {
    const std::string trimmed = Trim(AnsiString(text)).str();
    std::string out;
    bool gap = false;
    for (const char c : trimmed) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte == ' ' || (byte >= 0x09 && byte <= 0x0D)) {
            gap = true;
            continue;
        }
        if (gap) out += ' ';
        gap = false;
        out += c;
    }
    return out;
}

// A text the saver may write: not blank where required, no word beginning with '<' once
// trimmed (trimming strips control bytes too).
bool textOk(const std::string& text, bool required) {
    const AnsiString trimmed = Trim(AnsiString(text));
    if (required && trimmed.IsEmpty()) return false;
    return !hasBreakWord(trimmed);
}

std::string shownNumber(std::uint32_t value) { return std::to_string(value); }

// The loaded rows of a referenced table, without the input row.
Rows recordsOf(const Rows& loaded) { return Rows(loaded.begin(), loaded.end() - 1); }

// The first loaded record whose column col equals key, or nullptr.
const TextRow* firstWith(const Rows& records, std::size_t col, const std::string& key) {
    for (const TextRow& record : records) {
        if (record[col] == key) return &record;
    }
    return nullptr;
}

// The tables in an order where each comes after those it refers to.
const std::vector<const TableInfo*> kTables = {
    tableInfoOf<CategoryTable>(), tableInfoOf<FuelTable>(),  tableInfoOf<InspectionTable>(),
    tableInfoOf<OwnerTable>(),    tableInfoOf<ModelTable>(), tableInfoOf<TransportTable>(),
};

// How a referring cell's text finds a record of a referenced table whose key is a text:
// trimmed first, or as typed. Stated here rather than taken from the tables, so that the
// expectations do not come from the code they check.
enum class TextKeyLookup { Trimmed, AsTyped };

TextKeyLookup textKeyLookupOf(const TableInfo& referenced) {
    if (&referenced == tableInfoOf<CategoryTable>()) return TextKeyLookup::Trimmed;
    EXPECT_TRUE(&referenced == tableInfoOf<FuelTable>() || &referenced == tableInfoOf<ModelTable>())
        << referenced.file << ": say how a reference to it is looked up";
    return TextKeyLookup::AsTyped;
}

// The records of each table saved and loaded so far, for the references of the next.
using Loaded = std::map<const TableInfo*, Rows>;

// A key cell for a reference: mostly a key that the referenced table holds, sometimes with
// blanks around it, sometimes a text that names nothing.
std::string keyCell(Draw& draw, const Rows& records, std::size_t col, bool messy) {
    if (records.empty() || draw.chance(20)) return draw.text(messy, kKeyWords);
    std::string key = draw.pick(records)[col];
    if (messy && draw.chance(30)) key = " " + key + "  ";
    return key;
}

// A number key cell: a number that the referenced table holds, written as a user might type
// it, or a text that names nothing.
NumberText numberKeyCell(Draw& draw, const Rows& records, std::size_t col) {
    if (records.empty() || draw.chance(20)) return draw.number();
    const std::string shown = draw.pick(records)[col];
    const std::uint32_t value = static_cast<std::uint32_t>(std::stoul(shown));
    if (value > 0x7FFFFFFFu && draw.chance(50)) {  // typed as the negative number it was
        return {"-" + std::to_string(0x100000000ull - value), value};
    }
    return {draw.chance(30) ? "0" + shown : shown, value};
}

// One row of table, each cell drawn for its column's kind; references drawn from the records
// loaded for the tables they refer to.
Generated generate(const TableInfo& table, Draw& draw, bool messy, const Loaded& loaded) {
    Generated row;
    for (int col = 0; col < table.columnCount(); ++col) {
        const ColumnSpec& column = table.columns[static_cast<std::size_t>(col)];
        switch (column.kind) {
            case ColumnKind::Text:
            case ColumnKind::KeyText: {
                const std::string text = draw.maybeDamaged(
                    draw.text(messy, column.kind == ColumnKind::KeyText ? kKeyWords : kWords));
                row.cells.push_back(text);
                row.valid = row.valid && textOk(text, column.isKey() || column.required);
                row.shown.push_back(normalized(text));
                break;
            }
            case ColumnKind::Number:
            case ColumnKind::KeyNumber: {
                const NumberText number = draw.number();
                row.cells.push_back(number.text);
                if (column.isKey()) row.valid = row.valid && number.value.value_or(0) != 0;
                row.shown.push_back(shownNumber(number.value.value_or(0)));
                break;
            }
            case ColumnKind::Flag: {
                const FlagText flag = draw.flag();
                row.cells.push_back(flag.text);
                row.shown.push_back(flag.value ? "1" : "0");
                break;
            }
            case ColumnKind::Reference: {
                const TableInfo& referenced = *table.referencedBy(col);
                const Rows& records = loaded.at(&referenced);
                const auto keyCol = static_cast<std::size_t>(referenced.keyColumn);
                const TextRow* found = nullptr;
                if (referenced.kindOf(referenced.keyColumn) == ColumnKind::KeyNumber) {
                    const NumberText key = numberKeyCell(draw, records, keyCol);
                    row.cells.push_back(key.text);
                    if (key.value) found = firstWith(records, keyCol, shownNumber(*key.value));
                } else {
                    const std::string key = keyCell(draw, records, keyCol, messy);
                    row.cells.push_back(key);
                    found = firstWith(records, keyCol,
                                      textKeyLookupOf(referenced) == TextKeyLookup::Trimmed
                                          ? Trim(AnsiString(key)).str()
                                          : key);
                }
                row.valid = row.valid && found != nullptr;
                row.shown.push_back(found ? (*found)[keyCol] : "");
                break;
            }
        }
    }
    return row;
}

class RoundTripTest : public WorkDirTest {
  protected:
    // Saves the generated rows (and an empty input row) through ops, loads them back and
    // checks the round trip; returns the loaded rows.
    Rows roundTrip(const TableInfo& ops, const std::vector<Generated>& rows, bool messy,
                   const std::string& where) {
        Rows cells;
        Rows expected;
        for (const Generated& row : rows) {
            cells.push_back(row.cells);
            if (row.valid) expected.push_back(row.shown);
        }
        const int columns = ops.columnCount();
        cells.push_back(TextRow(static_cast<std::size_t>(columns)));
        expected.push_back(TextRow(static_cast<std::size_t>(columns)));

        TStringGrid grid(columns, 1);
        fillGrid(grid, ops, cells);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(ops.checkRow(grid, static_cast<int>(i)).ok(), rows[i].valid)
                << where << ": validity of row " << i << " "
                << ::testing::PrintToString(rows[i].cells);
        }
        EXPECT_TRUE(ops.save(grid)) << where;
        const std::string firstSave = readFile(ops.file);

        TStringGrid loaded(columns, 1);
        ops.load(loaded);
        const Rows loadedRows = gridRows(loaded);
        EXPECT_EQ(loadedRows, expected) << where;

        // The loaded grid saved again: a fixed point from here on.
        EXPECT_TRUE(ops.save(loaded)) << where;
        const std::string secondSave = readFile(ops.file);
        if (!messy) {
            EXPECT_EQ(secondSave, firstSave) << where;
        }
        TStringGrid reloaded(columns, 1);
        ops.load(reloaded);
        EXPECT_EQ(gridRows(reloaded), loadedRows) << where;
        EXPECT_TRUE(ops.save(reloaded)) << where;
        EXPECT_EQ(readFile(ops.file), secondSave) << where;
        return loadedRows;
    }
};

TEST_F(RoundTripTest, RandomGridsOfEveryTableComeBackNormalizedAndSaveToAFixedPoint) {
    constexpr int kRounds = 40;
    Draw draw(20261222u);
    for (int round = 0; round < kRounds; ++round) {
        const bool messy = round % 2 == 1;  // clean rounds must save the very same bytes twice
        const std::string where = "round " + std::to_string(round);
        const auto rows = [&](auto generate) {
            std::vector<Generated> generated;
            const std::size_t count = 2 + draw.below(11);
            for (std::size_t i = 0; i < count; ++i) generated.push_back(generate());
            return generated;
        };

        Loaded loaded;
        for (const TableInfo* table : kTables) {
            loaded[table] = recordsOf(
                roundTrip(*table, rows([&] { return generate(*table, draw, messy, loaded); }),
                          messy, where + " " + table->file));
        }
        if (HasFailure()) break;  // one round's report is enough to work with
    }
}

TEST_F(RoundTripTest, TextThatTrimsToABreakWordIsLeftOutAndLaterRecordsStayInPlace) {
    // Trim strips control bytes, which the reader does not take for whitespace: written
    // trimmed, "\x01<b" would be a break word and shift every later field of the file.
    struct Case {
        const char* description;
    } cases[] = {{"\x01<b shifted"}, {"\x1f\x02<br/>"}, {"shifted <x\x01"}};
    for (const Case& c : cases) {
        TStringGrid grid = gridFor<CategoryTable>();
        fillGrid<CategoryTable>(grid, {{"K1", c.description}, {"K2", "two"}});
        ASSERT_TRUE(saveCategories(grid));
        EXPECT_EQ(readFile("categories.txt"), "K2\n<br/>\ntwo\n<br/>\n") << c.description;
        TStringGrid loaded = gridFor<CategoryTable>();
        loadCategories(loaded);
        EXPECT_EQ(gridRows(loaded), (Rows{{"K2", "two"}, {"", ""}})) << c.description;
    }
}

}  // namespace
