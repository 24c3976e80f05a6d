#include "Floor.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <deque>
#include <optional>

#include "storage/AtomicFile.h"
#include "storage/RecordStream.h"
#include "tables/categories.h"
#include "tables/fuels.h"
#include "tables/inspections.h"
#include "tables/models.h"
#include "tables/owners.h"

namespace {

constexpr std::string_view kBreak = kFieldBreak;

// The floor splits the files by its own reading of the record rules, but the shape of each
// record comes from the descriptors: how many fields follow a number line, which field holds
// what. Where a layout changes so that the floor would read it otherwise, these fail and
// floorLoadVehicles and floorSaveVehicles below must be brought in line with the new layout.

// Whether the table's file holds its columns in column order, each as a text field.
template <class Table>
constexpr bool fieldsInColumnOrder() {
    if (Table::kLayout.size() != Table::kColumns.size()) return false;
    for (std::size_t i = 0; i < Table::kLayout.size(); ++i) {
        if (Table::kLayout[i].kind != LayoutPiece::Kind::Field ||
            Table::kLayout[i].column != static_cast<int>(i)) {
            return false;
        }
    }
    return true;
}

// The text fields of a record that opens with one number line and holds no other.
template <class Table>
constexpr int fieldsAfterNumberLine(bool withFlag) {
    const auto& layout = Table::kLayout;
    if (layout.empty() || layout[0].kind != LayoutPiece::Kind::NumberLine ||
        (layout[0].flagColumn >= 0) != withFlag) {
        return -1;
    }
    int fields = 0;
    for (std::size_t i = 1; i < layout.size(); ++i) {
        if (layout[i].kind == LayoutPiece::Kind::NumberLine) return -1;
        if (layout[i].kind == LayoutPiece::Kind::Field) ++fields;
    }
    return fields;
}

static_assert(fieldsInColumnOrder<TransportTable>() &&
                  TransportTable::kColumns[TransportTable::Plate].kind == ColumnKind::Text &&
                  TransportTable::kColumns[TransportTable::InspectionNumber].referenced ==
                      &tableInfoOf<InspectionTable> &&
                  TransportTable::kColumns[TransportTable::ModelName].referenced ==
                      &tableInfoOf<ModelTable> &&
                  TransportTable::kColumns[TransportTable::OwnerNumber].referenced ==
                      &tableInfoOf<OwnerTable>,
              "the floor reads and writes a vehicle as its plate and the keys of its inspection, "
              "model and owner, fields in that order: update bench/Floor.cpp to the vehicles "
              "layout");
static_assert(
    fieldsInColumnOrder<ModelTable>() && fieldsInColumnOrder<CategoryTable>() &&
        ModelTable::kColumns[ModelTable::CategoryId].referenced == &tableInfoOf<CategoryTable> &&
        ModelTable::kColumns[ModelTable::FuelName].referenced == &tableInfoOf<FuelTable> &&
        keyColumnOf(ModelTable::kColumns) == 0 && keyColumnOf(CategoryTable::kColumns) == 0,
    "the floor reads models and categories as fields in column order, the key first: "
    "update bench/Floor.cpp to their layouts");
static_assert(fieldsAfterNumberLine<FuelTable>(false) == 1 &&
                  FuelTable::kLayout[1].column == keyColumnOf(FuelTable::kColumns),
              "the floor reads a fuel as its energy and then its name: update bench/Floor.cpp to "
              "the fuels layout");
static_assert(fieldsAfterNumberLine<InspectionTable>(true) > 0 &&
                  fieldsAfterNumberLine<OwnerTable>(true) > 0 &&
                  InspectionTable::kLayout[0].column == keyColumnOf(InspectionTable::kColumns) &&
                  OwnerTable::kLayout[0].column == keyColumnOf(OwnerTable::kColumns),
              "the floor reads inspections and owners as a key number and flag, then fields: "
              "update bench/Floor.cpp to their layouts");

constexpr int kModelFields = columnCount<ModelTable>();
constexpr int kCategoryFields = columnCount<CategoryTable>();
constexpr int kInspectionFields = fieldsAfterNumberLine<InspectionTable>(true);
constexpr int kOwnerFields = fieldsAfterNumberLine<OwnerTable>(true);

std::string readWhole(const char* name) {
    std::string bytes;
    std::FILE* file = std::fopen(name, "rb");
    if (!file) return bytes;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    bytes.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return bytes;
}

bool isSpace(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// The fields of a record file by the record rules: a word is a run of non-whitespace bytes; a
// text field is the words up to the next word that begins with '<', joined by single blanks;
// a number is a word of decimal digits. A field is a view of the file's bytes when its words
// stand one blank apart there, as the savers write them, and is joined in a side store
// otherwise. A record cut off by the end of the file is not read.
class Splitter {
  public:
    explicit Splitter(std::string_view bytes) : bytes_(bytes) {}

    bool field(std::string_view& out) {
        std::string_view word;
        std::size_t begin = 0;
        std::size_t end = 0;
        bool plain = true;  // one blank between every two words
        int words = 0;
        for (;;) {
            const std::size_t before = pos_;
            if (!nextWord(word)) return false;
            if (word[0] == '<') break;
            const std::size_t at = static_cast<std::size_t>(word.data() - bytes_.data());
            if (words++ == 0) {
                begin = at;
            } else if (at != before + 1 || bytes_[before] != ' ') {
                plain = false;
            }
            end = at + word.size();
        }
        if (plain) {
            out = words == 0 ? std::string_view() : bytes_.substr(begin, end - begin);
            return true;
        }
        std::string& joined = joined_.emplace_back();
        for (std::size_t pos = begin; pos < end;) {
            while (isSpace(static_cast<unsigned char>(bytes_[pos]))) ++pos;
            const std::size_t start = pos;
            while (pos < end && !isSpace(static_cast<unsigned char>(bytes_[pos]))) ++pos;
            if (!joined.empty()) joined += ' ';
            joined.append(bytes_.substr(start, pos - start));
        }
        out = joined;
        return true;
    }

    bool number(std::uint32_t& value) {
        std::string_view word;
        if (!nextWord(word)) return false;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        return error == std::errc() && end == word.data() + word.size();
    }

    bool atEnd() {
        while (pos_ < bytes_.size() && isSpace(static_cast<unsigned char>(bytes_[pos_]))) ++pos_;
        return pos_ == bytes_.size();
    }

  private:
    bool nextWord(std::string_view& word) {
        std::size_t pos = pos_;
        while (pos < bytes_.size() && isSpace(static_cast<unsigned char>(bytes_[pos]))) ++pos;
        const std::size_t start = pos;
        while (pos < bytes_.size() && !isSpace(static_cast<unsigned char>(bytes_[pos]))) ++pos;
        pos_ = pos;
        if (pos == start) return false;
        word = bytes_.substr(start, pos - start);
        return true;
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
    std::deque<std::string> joined_;  // fields that are no view of the bytes; never moved
};

// A record count to reserve for: the file's bytes over the least a record of it takes.
std::size_t recordsAtMost(const std::string& bytes, std::size_t leastRecordBytes) {
    return bytes.size() / leastRecordBytes + 1;
}

// Without its bytes of code 32 or less at either end, as Trim does.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
    return text;
}

// A number as a key cell gives it: digits, with blanks around them; anything else names
// nothing. (The finder also takes a sign, which no file the benchmark makes holds.)
std::optional<std::uint32_t> keyNumber(std::string_view text) {
    text = trimmed(text);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
    return value;
}

// A word of the text begins with '<': the text cannot be stored as a field.
bool hasBreakWord(std::string_view text) {
    for (std::size_t at = text.find('<'); at != std::string_view::npos;
         at = text.find('<', at + 1)) {
        if (at == 0 || isSpace(static_cast<unsigned char>(text[at - 1]))) return true;
    }
    return false;
}

// The keys of a file whose records open with a number and a flag, followed by textFields.
// The table is reserved for the records there are, counted first: a larger one would take
// more of the cache at every lookup.
absl::flat_hash_set<std::uint32_t> numberKeys(const std::string& bytes, int textFields) {
    std::vector<std::uint32_t> numbers;
    numbers.reserve(recordsAtMost(bytes, 4 + 7 * static_cast<std::size_t>(textFields)));
    Splitter in(bytes);
    std::uint32_t number = 0;
    std::uint32_t flag = 0;
    std::string_view text;
    while (!in.atEnd()) {
        if (!in.number(number) || !in.number(flag)) break;
        bool whole = true;
        for (int i = 0; i < textFields && whole; ++i) whole = in.field(text);
        if (!whole) break;
        numbers.push_back(number);
    }
    absl::flat_hash_set<std::uint32_t> keys;
    keys.reserve(numbers.size());
    keys.insert(numbers.begin(), numbers.end());
    return keys;
}

// The keys of a file of text records whose first field is the key, each with what make gives
// for its first record; reserved as numberKeys is.
template <class Value, class Make>
absl::flat_hash_map<std::string_view, Value> textKeys(const std::string& bytes, int fields,
                                                      Splitter& in, Make make) {
    std::vector<std::pair<std::string_view, Value>> records;
    records.reserve(recordsAtMost(bytes, 7 * static_cast<std::size_t>(fields)));
    std::string_view field[std::max(kModelFields, kCategoryFields)];
    while (!in.atEnd()) {
        bool whole = true;
        for (int i = 0; i < fields && whole; ++i) whole = in.field(field[i]);
        if (!whole) break;
        records.emplace_back(field[0], make(field));
    }
    absl::flat_hash_map<std::string_view, Value> keys;
    keys.reserve(records.size());
    for (auto& [key, value] : records) keys.try_emplace(key, value);  // the first record counts
    return keys;
}

struct NoValue {};

std::string_view showNumber(std::uint32_t number, char (&buffer)[16]) {
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    return {buffer, static_cast<std::size_t>(end - buffer)};
}

// What a model resolves to: whether its category and fuel name records.
struct ModelEntry {
    bool category;
    bool fuel;
};

}  // namespace

FloorGrid floorLoadVehicles() {
    const std::string categoryBytes = readWhole(CategoryTable::kFile);
    const std::string fuelBytes = readWhole(FuelTable::kFile);
    const std::string modelBytes = readWhole(ModelTable::kFile);
    const std::string inspectionBytes = readWhole(InspectionTable::kFile);
    const std::string ownerBytes = readWhole(OwnerTable::kFile);
    const std::string vehicleBytes = readWhole(TransportTable::kFile);

    Splitter categoryFields(categoryBytes);
    const auto categories = textKeys<NoValue>(categoryBytes, kCategoryFields, categoryFields,
                                              [](const std::string_view*) { return NoValue{}; });
    absl::flat_hash_set<std::string_view> fuels;  // few: reserved by the file's size
    fuels.reserve(recordsAtMost(fuelBytes, 9));
    Splitter fuelFields(fuelBytes);
    for (std::uint32_t energy = 0; !fuelFields.atEnd();) {
        std::string_view name;
        if (!fuelFields.number(energy) || !fuelFields.field(name)) break;
        fuels.insert(name);
    }
    Splitter modelFields(modelBytes);
    const auto models = textKeys<ModelEntry>(
        modelBytes, kModelFields, modelFields, [&](const std::string_view* field) {
            return ModelEntry{categories.contains(trimmed(field[ModelTable::CategoryId])),
                              fuels.contains(field[ModelTable::FuelName])};
        });
    const auto inspections = numberKeys(inspectionBytes, kInspectionFields);
    const auto owners = numberKeys(ownerBytes, kOwnerFields);

    FloorGrid grid;
    const std::size_t records = recordsAtMost(vehicleBytes, FloorGrid::kColumns * kBreak.size());
    grid.reserve(vehicleBytes.size(), records * FloorGrid::kColumns);
    Splitter in(vehicleBytes);
    std::string_view plate, inspection, model, owner;
    char digits[16];
    while (!in.atEnd()) {
        if (!in.field(plate) || !in.field(inspection) || !in.field(model) || !in.field(owner)) {
            break;
        }
        grid.append(plate);
        const auto inspectionKey = keyNumber(inspection);
        grid.append(inspectionKey && inspections.contains(*inspectionKey)
                        ? showNumber(*inspectionKey, digits)
                        : std::string_view());
        grid.append(models.contains(model) ? model : std::string_view());
        const auto ownerKey = keyNumber(owner);
        grid.append(ownerKey && owners.contains(*ownerKey) ? showNumber(*ownerKey, digits)
                                                           : std::string_view());
    }
    return grid;
}

int floorSaveVehicles(const FloorGrid& grid, const std::string& path) {
    const std::string modelBytes = readWhole(ModelTable::kFile);
    Splitter modelFields(modelBytes);
    const auto models = textKeys<NoValue>(modelBytes, kModelFields, modelFields,
                                          [](const std::string_view*) { return NoValue{}; });
    const auto inspections = numberKeys(readWhole(InspectionTable::kFile), kInspectionFields);
    const auto owners = numberKeys(readWhole(OwnerTable::kFile), kOwnerFields);

    std::string text;
    int written = 0;
    char inspectionDigits[16];
    char ownerDigits[16];
    for (int row = 0; row < grid.rows(); ++row) {
        const std::string_view plate = trimmed(grid.cell(TransportTable::Plate, row));
        const auto inspection = keyNumber(grid.cell(TransportTable::InspectionNumber, row));
        const std::string_view model = grid.cell(TransportTable::ModelName, row);
        const auto owner = keyNumber(grid.cell(TransportTable::OwnerNumber, row));
        // The vehicles' rule: a plate that can be stored, every reference naming a record.
        if (plate.empty() || hasBreakWord(plate) || !inspection ||
            !inspections.contains(*inspection) || !models.contains(model) || !owner ||
            !owners.contains(*owner)) {
            continue;
        }
        std::array<std::string_view, FloorGrid::kColumns> cells;
        cells[TransportTable::Plate] = plate;
        cells[TransportTable::InspectionNumber] = showNumber(*inspection, inspectionDigits);
        cells[TransportTable::ModelName] = trimmed(model);
        cells[TransportTable::OwnerNumber] = showNumber(*owner, ownerDigits);
        for (const LayoutPiece& piece : TransportTable::kLayout) {
            text.append(cells[static_cast<std::size_t>(piece.column)]).append(kBreak);
        }
        ++written;
    }
    return replaceFileAtomically(path, text).ok() ? written : -1;
}
