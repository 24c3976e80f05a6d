// Random grids for every table, saved and loaded again: the rows that pass the validity rule
// come back in order, texts normalized, numbers and flags as shown, references as the keys
// of the records found; the others are gone; and saving the loaded grid is a fixed point.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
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

using Row = std::vector<std::string>;

// One generated grid row: its cells, whether the validity rule should keep it, and the cells
// a load should show for it.
struct Generated {
    Row cells;
    bool valid = true;
    Row shown;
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
const Row* firstWith(const Rows& records, std::size_t col, const std::string& key) {
    for (const Row& record : records) {
        if (record[col] == key) return &record;
    }
    return nullptr;
}

const TableInfo& kCategories = *tableInfoOf<CategoryTable>();
const TableInfo& kFuels = *tableInfoOf<FuelTable>();
const TableInfo& kInspections = *tableInfoOf<InspectionTable>();
const TableInfo& kOwners = *tableInfoOf<OwnerTable>();
const TableInfo& kModels = *tableInfoOf<ModelTable>();
const TableInfo& kTransports = *tableInfoOf<TransportTable>();

Generated category(Draw& draw, bool messy) {
    Generated row;
    const std::string id = draw.maybeDamaged(draw.text(messy, kKeyWords));
    const std::string description = draw.maybeDamaged(draw.text(messy, kWords));
    row.cells = {id, description};
    row.valid = textOk(id, true) && textOk(description, false);
    row.shown = {normalized(id), normalized(description)};
    return row;
}

Generated fuel(Draw& draw, bool messy) {
    Generated row;
    const std::string name = draw.maybeDamaged(draw.text(messy, kKeyWords));
    const NumberText energy = draw.number();
    row.cells = {name, energy.text};
    row.valid = textOk(name, true);
    row.shown = {normalized(name), shownNumber(energy.value.value_or(0))};
    return row;
}

Generated inspection(Draw& draw, bool messy) {
    Generated row;
    const NumberText number = draw.number();
    const std::string date = draw.maybeDamaged(draw.text(messy, kWords));
    const FlagText admitted = draw.flag();
    row.cells = {number.text, date, admitted.text};
    row.valid = number.value.value_or(0) != 0 && textOk(date, true);
    row.shown = {shownNumber(number.value.value_or(0)), normalized(date),
                 admitted.value ? "1" : "0"};
    return row;
}

Generated owner(Draw& draw, bool messy) {
    Generated row;
    const NumberText number = draw.number();
    const std::string name = draw.maybeDamaged(draw.text(messy, kWords));
    const std::string address = draw.maybeDamaged(draw.text(messy, kWords));
    const std::string phone = draw.maybeDamaged(draw.text(messy, kWords));
    const FlagText person = draw.flag();
    row.cells = {number.text, name, address, phone, person.text};
    row.valid = number.value.value_or(0) != 0 && textOk(name, true) && textOk(address, false) &&
                textOk(phone, false);
    row.shown = {shownNumber(number.value.value_or(0)), normalized(name), normalized(address),
                 normalized(phone), person.value ? "1" : "0"};
    return row;
}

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
NumberText numberKeyCell(Draw& draw, const Rows& records) {
    if (records.empty() || draw.chance(20)) return draw.number();
    const std::string shown = draw.pick(records)[0];
    const std::uint32_t value = static_cast<std::uint32_t>(std::stoul(shown));
    if (value > 0x7FFFFFFFu && draw.chance(50)) {  // typed as the negative number it was
        return {"-" + std::to_string(0x100000000ull - value), value};
    }
    return {draw.chance(30) ? "0" + shown : shown, value};
}

Generated model(Draw& draw, bool messy, const Rows& categories, const Rows& fuels) {
    Generated row;
    const std::string name = draw.maybeDamaged(draw.text(messy, kWords));
    const std::string make = draw.maybeDamaged(draw.text(messy, kWords));
    const std::string firm = draw.maybeDamaged(draw.text(messy, kWords));
    const std::string categoryKey = keyCell(draw, categories, 0, messy);
    const std::string fuelKey = keyCell(draw, fuels, 0, messy);
    row.cells = {name, make, firm, categoryKey, fuelKey};
    // The category key is looked up trimmed, the fuel key as typed.
    const Row* category = firstWith(categories, 0, Trim(AnsiString(categoryKey)).str());
    const Row* fuel = firstWith(fuels, 0, fuelKey);
    row.valid = textOk(name, true) && textOk(make, true) && textOk(firm, true) &&
                category != nullptr && fuel != nullptr;
    row.shown = {normalized(name), normalized(make), normalized(firm),
                 category ? (*category)[0] : "", fuel ? (*fuel)[0] : ""};
    return row;
}

Generated transport(Draw& draw, bool messy, const Rows& models, const Rows& inspections,
                    const Rows& owners) {
    Generated row;
    const std::string plate = draw.maybeDamaged(draw.text(messy, kWords));
    const NumberText inspectionKey = numberKeyCell(draw, inspections);
    const std::string modelKey = keyCell(draw, models, 0, messy);
    const NumberText ownerKey = numberKeyCell(draw, owners);
    row.cells = {plate, inspectionKey.text, modelKey, ownerKey.text};
    const auto byNumber = [](const Rows& records, const NumberText& key) -> const Row* {
        return key.value ? firstWith(records, 0, shownNumber(*key.value)) : nullptr;
    };
    const Row* inspection = byNumber(inspections, inspectionKey);
    const Row* model = firstWith(models, 0, modelKey);
    const Row* owner = byNumber(owners, ownerKey);
    row.valid = textOk(plate, true) && inspection && model && owner;
    row.shown = {normalized(plate), inspection ? (*inspection)[0] : "", model ? (*model)[0] : "",
                 owner ? (*owner)[0] : ""};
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
        cells.push_back(Row(static_cast<std::size_t>(columns)));
        expected.push_back(Row(static_cast<std::size_t>(columns)));

        TStringGrid grid(columns, 1);
        fillGrid(grid, columns, cells);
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

        const Rows categories =
            recordsOf(roundTrip(kCategories, rows([&] { return category(draw, messy); }), messy,
                                where + " categories"));
        const Rows fuels = recordsOf(
            roundTrip(kFuels, rows([&] { return fuel(draw, messy); }), messy, where + " fuels"));
        const Rows inspections =
            recordsOf(roundTrip(kInspections, rows([&] { return inspection(draw, messy); }), messy,
                                where + " inspections"));
        const Rows owners = recordsOf(
            roundTrip(kOwners, rows([&] { return owner(draw, messy); }), messy, where + " owners"));
        const Rows models = recordsOf(
            roundTrip(kModels, rows([&] { return model(draw, messy, categories, fuels); }), messy,
                      where + " models"));
        roundTrip(kTransports,
                  rows([&] { return transport(draw, messy, models, inspections, owners); }), messy,
                  where + " vehicles");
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
        TStringGrid grid(2, 1);
        fillGrid(grid, 2, {{"K1", c.description}, {"K2", "two"}});
        ASSERT_TRUE(saveCategories(grid));
        EXPECT_EQ(readFile("categories.txt"), "K2\n<br/>\ntwo\n<br/>\n") << c.description;
        TStringGrid loaded(2, 1);
        loadCategories(loaded);
        EXPECT_EQ(gridRows(loaded), (Rows{{"K2", "two"}, {"", ""}})) << c.description;
    }
}

}  // namespace
