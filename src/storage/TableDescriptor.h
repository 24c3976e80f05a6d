#pragma once

// What a table is, stated once: a descriptor type in the table's header names its file, its
// record type, reader, formatter, validity rule and key, and its columns with what each holds.
// The protocols of TableProtocol.h, the window, the tests and the tools all take what they
// need from it; the TableDescriptor concept below is the contract the compiler checks.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/AnsiString.h"
#include "platform/SysUtils.h"
#include "platform/TStringGrid.h"
#include "storage/AtomicFile.h"
#include "storage/CellRules.h"
#include "storage/Outcome.h"
#include "storage/RecordStream.h"
#include "storage/RowFault.h"

// Marks a text the window shows in the user's language: here it is the UTF-8 Russian text
// itself (the tables know no other); the window looks its translation up in context, and
// lupdate reads this mark as QT_TRANSLATE_NOOP (src/app/CMakeLists.txt).
#define WINDOW_TEXT(context, text) text

// What one column of a table holds.
enum class ColumnKind {
    Text,       // free text
    KeyText,    // the text other tables refer to a record by
    Number,     // a number by the cell number rule
    KeyNumber,  // a number other tables refer to a record by; 0 is not a valid key
    Flag,       // "1" or "0" by the cell flag rule
    Reference,  // the key of a record of another table
};

struct TableInfo;
class KeyIndex;
class KeyList;
struct KeyChange;
struct KeyCarry;

// One column: its name (for tools and messages such as --check's, not shown in the window),
// its kind, its title and width in the window, whether a text may be blank and, for a
// reference, the table it refers to and what it means when its key names nothing. Titles
// and those meanings are UTF-8, for the window and the tools; cells stay bytes.
struct ColumnSpec {
    const char* name;
    ColumnKind kind;
    const char* title;
    int width;
    bool required = false;  // Text: a blank text fails the rule (keys are always required)
    const TableInfo* (*referenced)() = nullptr;  // Reference only: the referenced table
    const char* missing = nullptr;               // Reference only

    constexpr bool isKey() const {
        return kind == ColumnKind::KeyText || kind == ColumnKind::KeyNumber;
    }
    // Held in the file as a text field (the others stand on a number line).
    constexpr bool isField() const {
        return kind == ColumnKind::Text || kind == ColumnKind::KeyText ||
               kind == ColumnKind::Reference;
    }
};

template <class Table>
const TableInfo* tableInfoOf();

// Column builders for a descriptor's kColumns.
constexpr ColumnSpec textColumn(const char* name, const char* title, int width) {
    return {name, ColumnKind::Text, title, width};
}
constexpr ColumnSpec requiredTextColumn(const char* name, const char* title, int width) {
    return {name, ColumnKind::Text, title, width, true};
}
constexpr ColumnSpec keyTextColumn(const char* name, const char* title, int width) {
    return {name, ColumnKind::KeyText, title, width, true};
}
constexpr ColumnSpec numberColumn(const char* name, const char* title, int width) {
    return {name, ColumnKind::Number, title, width};
}
constexpr ColumnSpec keyNumberColumn(const char* name, const char* title, int width) {
    return {name, ColumnKind::KeyNumber, title, width, true};
}
constexpr ColumnSpec flagColumn(const char* name, const char* title, int width) {
    return {name, ColumnKind::Flag, title, width};
}
template <class Referenced>
constexpr ColumnSpec referenceColumn(const char* name, const char* title, int width,
                                     const char* missing) {
    return {name, ColumnKind::Reference, title, width, false, &tableInfoOf<Referenced>, missing};
}

// One piece of a record as its file holds it, in file order:
//   a number line: the number of one column and, if the table has one there, the flag of
//       another, read by the number extraction and written "number flag" and a line feed;
//   a field: the text of one column, read by readField and written with the field break;
//   a blank line: written as a line feed, passed over by the reading of the next field.
// Reading a record stops with no record when the end test holds before any piece but the
// first that reads something, or between a number line's number and its flag.
struct LayoutPiece {
    enum class Kind { NumberLine, Field, BlankLine };
    Kind kind;
    int column = -1;      // NumberLine: its number; Field: its text
    int flagColumn = -1;  // NumberLine: its flag, or -1 for a number alone on its line
};

constexpr LayoutPiece numberLine(int number, int flag = -1) {
    return {LayoutPiece::Kind::NumberLine, number, flag};
}
constexpr LayoutPiece field(int column) { return {LayoutPiece::Kind::Field, column}; }
constexpr LayoutPiece blankLine() { return {LayoutPiece::Kind::BlankLine}; }

// How a text looked up in a table becomes its key: as it stands, or trimmed. (A number key
// is parsed by the cell number rule, parseNumber of CellRules.h.)
inline std::optional<AnsiString> exactTextKey(const AnsiString& text) { return text; }
inline std::optional<AnsiString> trimmedTextKey(const AnsiString& text) { return Trim(text); }

// A key as a referring cell takes it: a text as it stands, a number as the grid shows numbers.
inline AnsiString keyTextOf(const AnsiString& key) { return key; }
inline AnsiString keyTextOf(std::uint32_t key) { return showNumber(key); }

// The descriptor of the table whose records are of type Record; each table's header
// specialises it, so that a record's reference member names the table it is looked up in.
template <class Record>
struct TableOfRecord;

namespace descriptor_detail {
template <class T>
struct IsOwningPointer : std::false_type {};
template <class T>
struct IsOwningPointer<std::unique_ptr<T>> : std::true_type {};

template <class Member>
struct MemberType;
template <class Record, class Value>
struct MemberType<Value Record::*> {
    using type = Value;
};

// Whether a record member of type Value can hold a column of this kind.
template <class Value>
constexpr bool holds(ColumnKind kind) {
    switch (kind) {
        case ColumnKind::Text:
        case ColumnKind::KeyText:
            return std::is_same_v<Value, AnsiString>;
        case ColumnKind::Number:
        case ColumnKind::KeyNumber:
            return std::is_same_v<Value, std::uint32_t>;
        case ColumnKind::Flag:
            return std::is_same_v<Value, bool>;
        case ColumnKind::Reference:
            return IsOwningPointer<Value>::value;
    }
    return false;
}

// Every column stands in exactly one place of the layout, in a place that can hold its kind.
template <std::size_t N, std::size_t P>
constexpr bool layoutHoldsEachColumnOnce(const std::array<ColumnSpec, N>& columns,
                                         const std::array<LayoutPiece, P>& layout) {
    std::array<int, N> uses{};
    const auto use = [&](int col, bool fits) {
        if (col < 0 || static_cast<std::size_t>(col) >= N || !fits) return false;
        ++uses[static_cast<std::size_t>(col)];
        return true;
    };
    for (const LayoutPiece& piece : layout) {
        const auto kindAt = [&](int col) {
            return col >= 0 && static_cast<std::size_t>(col) < N
                       ? columns[static_cast<std::size_t>(col)].kind
                       : ColumnKind::Text;
        };
        switch (piece.kind) {
            case LayoutPiece::Kind::NumberLine: {
                const ColumnKind number = kindAt(piece.column);
                if (!use(piece.column,
                         number == ColumnKind::Number || number == ColumnKind::KeyNumber)) {
                    return false;
                }
                if (piece.flagColumn >= 0 &&
                    !use(piece.flagColumn, kindAt(piece.flagColumn) == ColumnKind::Flag)) {
                    return false;
                }
                break;
            }
            case LayoutPiece::Kind::Field: {
                const bool inRange =
                    piece.column >= 0 && static_cast<std::size_t>(piece.column) < N;
                if (!use(piece.column,
                         inRange && columns[static_cast<std::size_t>(piece.column)].isField())) {
                    return false;
                }
                break;
            }
            case LayoutPiece::Kind::BlankLine:
                break;
        }
    }
    for (const int n : uses) {
        if (n != 1) return false;
    }
    return true;
}

template <class Table, std::size_t... Col>
constexpr bool membersHoldTheirColumns(std::index_sequence<Col...>) {
    return (holds<typename MemberType<
                std::remove_cvref_t<decltype(std::get<Col>(Table::kMembers))>>::type>(
                Table::kColumns[Col].kind) &&
            ...);
}
}  // namespace descriptor_detail

// The contract of a table descriptor:
//
//   struct CategoryTable {
//       using Record = Category;                    // default-constructible
//       enum Column : int { Id, Description };      // the grid columns, by name
//       static constexpr const char* kFile = "categories.txt";
//       static constexpr std::array kColumns{...};  // ColumnSpec, in Column order
//       static constexpr std::array kLayout{...};   // LayoutPiece, in file order
//       static constexpr std::tuple kMembers{...};  // the record's member of each column
//       // Tables others refer to, besides a key column:
//       using Key = AnsiString;                     // what the finder compares
//       static std::optional<Key> prepareKey(const AnsiString&);    // the key as looked up
//       static AnsiString referredAs(const Key&);   // what a referring cell shows for a key found
//       static constexpr int kDetailColumn = Description;  // a few words on a record, for key
//       lists
//       static constexpr int kMoreDetailColumn = ...;  // optional: what tells namesakes apart
//   };
//
// From these alone come the table's reader, formatter, validity rule, row constructor and
// the way a record shows in a grid row (RecordLayout.h). Every column must stand once in the
// layout and have a member of its kind; the compiler checks both.
template <class T>
concept TableDescriptor = std::default_initializable<typename T::Record> && requires {
    { T::kFile } -> std::convertible_to<const char*>;
    {std::span<const ColumnSpec>(T::kColumns)};
    {std::span<const LayoutPiece>(T::kLayout)};
    requires std::tuple_size_v<std::remove_cvref_t<decltype(T::kMembers)>>
    == T::kColumns.size();
    requires descriptor_detail::layoutHoldsEachColumnOnce(T::kColumns, T::kLayout);
    requires descriptor_detail::membersHoldTheirColumns<T>(
        std::make_index_sequence<T::kColumns.size()>());
};

// The first key column of a descriptor's columns, or -1.
constexpr int keyColumnOf(std::span<const ColumnSpec> columns) {
    for (std::size_t col = 0; col < columns.size(); ++col) {
        if (columns[col].isKey()) return static_cast<int>(col);
    }
    return -1;
}

// A table that others can refer to: it has a key and a way to look one up.
template <class T>
concept KeyedTableDescriptor = TableDescriptor<T> && keyColumnOf(T::kColumns)
>= 0 && requires(const AnsiString& text) {
    typename T::Key;
    { T::prepareKey(text) } -> std::same_as<std::optional<typename T::Key>>;
    { T::referredAs(std::declval<const typename T::Key&>()) } -> std::same_as<AnsiString>;
    { T::kDetailColumn } -> std::convertible_to<int>;
};

template <class Key>
struct KeyAndDetail {
    Key key;
    AnsiString detail;
    AnsiString more;        // of kMoreDetailColumn, where the table has one
    std::size_t start = 0;  // where the record begins in its file, if read from one
};

// The column whose text tells apart records whose detail is the same (an owner's address),
// or -1: declared by a keyed table as kMoreDetailColumn.
template <class T>
constexpr int moreDetailColumnOf() {
    if constexpr (requires { T::kMoreDetailColumn; }) {
        return T::kMoreDetailColumn;
    } else {
        return -1;
    }
}

// A row as a table's rules see it: the text of every cell, where a reference cell holds what
// it shows when its key names a record, and else the key as the file or the cell gave it
// (empty for a record, which keeps no key that names nothing), and for each reference column
// whether its key named one.
template <std::size_t N>
struct ResolvedRow {
    std::array<AnsiString, N> cells;
    std::array<bool, N> resolved{};  // reference columns only; false elsewhere
};

template <TableDescriptor T>
constexpr int columnCount() {
    return static_cast<int>(T::kColumns.size());
}

// A descriptor seen at run time, for code that picks a table by a value (the window, tools):
// its columns and its protocols as plain functions. One exists per descriptor type.
struct TableInfo {
    const char* file;
    std::span<const ColumnSpec> columns;
    std::span<const LayoutPiece> layout;  // a record in the file, piece by piece
    int keyColumn;                        // -1: nothing refers to this table
    void (*load)(TStringGrid& grid);
    LoadOutcome (*loadOutcome)(TStringGrid& grid);
    // As loadOutcome, the outcome also holding the bytes read; and the same load from such
    // bytes, kept, in place of the file (loadTableKeeping and loadTableBytes, TableProtocol.h).
    LoadOutcome (*loadKeeping)(TStringGrid& grid);
    LoadOutcome (*loadBytes)(TStringGrid& grid, std::shared_ptr<const std::string> bytes);
    bool (*save)(const TStringGrid& grid);
    SaveOutcome (*saveOutcome)(const TStringGrid& grid, const ReplaceOptions& options);
    // The validity rule applied to one grid row as a save applies it.
    RowFault (*checkRow)(const TStringGrid& grid, int row);
    // The same rule with references resolved through the kept key indexes (KeyIndex.h).
    RowFault (*judgeRow)(const TStringGrid& grid, int row);
    // The rows of grid that rule fails (empty rows among them), in row order, with their
    // faults: judgeRow of every row at once, on several threads where they are many.
    std::vector<LeftOutRow> (*faultyRows)(const TStringGrid& grid);
    // After a save: makes a row it wrote show what the file now holds for it (the kept key
    // indexes resolve its references); returns whether a cell changed.
    bool (*showAsSaved)(TStringGrid& grid, int row);
    // Keyed tables (keyColumn >= 0): reads the file and its key index and key list. When kept
    // was read from the same file with the same bytes, returns nullptr and leaves kept as it
    // is; otherwise drops kept first and returns the new index. nullptr for other tables.
    std::unique_ptr<KeyIndex> (*readKeyIndex)(std::shared_ptr<const KeyIndex>& kept);
    // Keyed tables: the key of a text as the finder compares keys, as bytes, and what a
    // referring cell shows for it; nullopt when the text can be no key (or for other tables).
    std::optional<std::string> (*keyOf)(const AnsiString& text);
    std::optional<AnsiString> (*shownKey)(const AnsiString& text);
    // Changes, in this table's file, the references to referred that name a changed key
    // (KeyCarry.h).
    KeyCarry (*carryKeys)(const TableInfo& referred, std::span<const KeyChange> changes,
                          ReplaceOptions options);

    constexpr int columnCount() const { return static_cast<int>(columns.size()); }
    constexpr ColumnKind kindOf(int col) const {
        return columns[static_cast<std::size_t>(col)].kind;
    }
    // The table column col refers to, or nullptr when it is no reference.
    const TableInfo* referencedBy(int col) const {
        const ColumnSpec& column = columns[static_cast<std::size_t>(col)];
        return column.referenced ? column.referenced() : nullptr;
    }
};
