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

#include "platform/AnsiString.h"
#include "platform/SysUtils.h"
#include "platform/TStringGrid.h"
#include "storage/AtomicFile.h"
#include "storage/CellRules.h"
#include "storage/Outcome.h"
#include "storage/RecordStream.h"
#include "storage/RowFault.h"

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

// One column: its name (for tools and messages, not shown to the user), its kind and, for a
// reference, the table it refers to.
struct ColumnSpec {
    const char* name;
    ColumnKind kind;
    const TableInfo* (*referenced)() = nullptr;  // Reference only: the referenced table

    constexpr bool isKey() const {
        return kind == ColumnKind::KeyText || kind == ColumnKind::KeyNumber;
    }
};

template <class Table>
const TableInfo* tableInfoOf();

// Column builders for a descriptor's kColumns.
constexpr ColumnSpec textColumn(const char* name) { return {name, ColumnKind::Text}; }
constexpr ColumnSpec keyTextColumn(const char* name) { return {name, ColumnKind::KeyText}; }
constexpr ColumnSpec numberColumn(const char* name) { return {name, ColumnKind::Number}; }
constexpr ColumnSpec keyNumberColumn(const char* name) { return {name, ColumnKind::KeyNumber}; }
constexpr ColumnSpec flagColumn(const char* name) { return {name, ColumnKind::Flag}; }
template <class Referenced>
constexpr ColumnSpec referenceColumn(const char* name) {
    return {name, ColumnKind::Reference, &tableInfoOf<Referenced>};
}

// How a text looked up in a table becomes its key: as it stands, or trimmed. (A number key
// is parsed by the cell number rule, parseNumber of CellRules.h.)
inline std::optional<AnsiString> exactTextKey(const AnsiString& text) { return text; }
inline std::optional<AnsiString> trimmedTextKey(const AnsiString& text) { return Trim(text); }

// A key as a referring cell takes it: a text as it stands, a number as the grid shows numbers.
inline AnsiString keyTextOf(const AnsiString& key) { return key; }
inline AnsiString keyTextOf(std::uint32_t key) { return showNumber(key); }

// The contract of a table descriptor:
//
//   struct CategoryTable {
//       using Record = Category;                    // constructible from (grid, row)
//       enum Column : int { Id, Description };      // the grid columns, by name
//       static constexpr const char* kFile = "categories.txt";
//       static constexpr std::array<ColumnSpec, 2> kColumns{...};   // in Column order
//       static std::unique_ptr<Record> read(RecordStream&);         // the table's reader
//       static AnsiString format(const Record&);                    // the table's formatter
//       static void show(const Record&, TStringGrid&, int row);     // one record into a row
//       static RowFault check(const Record&);                       // the validity rule
//       // Tables others refer to, besides a key column:
//       using Key = AnsiString;                                     // what the finder compares
//       static Key keyOf(const Record&);                            // the stored key
//       static std::optional<Key> prepareKey(const AnsiString&);    // the key as looked up
//       static AnsiString referredAs(const Key&);   // what a referring cell shows for a key found
//       static AnsiString detailOf(const Record&);  // a few words on the record, for key lists
//       // Optional, for large tables: the key and detail of the next record, read as read
//       // reads it (nullopt where read gives nullptr) without keeping the rest.
//       static std::optional<KeyAndDetail<Key>> readKeyAndDetail(RecordStream&);
//   };
template <class T>
concept TableDescriptor = std::constructible_from<typename T::Record, const TStringGrid&, int> &&
    requires(RecordStream& in, const typename T::Record& record, TStringGrid& grid, int row) {
    { T::kFile } -> std::convertible_to<const char*>;
    {std::span<const ColumnSpec>(T::kColumns)};
    { T::read(in) } -> std::same_as<std::unique_ptr<typename T::Record>>;
    { T::format(record) } -> std::same_as<AnsiString>;
    { T::check(record) } -> std::same_as<RowFault>;
    T::show(record, grid, row);
};

// A table that others can refer to: it has a key and a way to look one up.
template <class T>
concept KeyedTableDescriptor = TableDescriptor<T> &&
    requires(const typename T::Record& record, const AnsiString& text) {
    typename T::Key;
    { T::keyOf(record) } -> std::convertible_to<typename T::Key>;
    { T::prepareKey(text) } -> std::same_as<std::optional<typename T::Key>>;
    { T::referredAs(T::keyOf(record)) } -> std::same_as<AnsiString>;
    { T::detailOf(record) } -> std::same_as<AnsiString>;
};

template <class Key>
struct KeyAndDetail {
    Key key;
    AnsiString detail;
};

template <class T>
concept KeyDetailReadingTableDescriptor = KeyedTableDescriptor<T> && requires(RecordStream& in) {
    { T::readKeyAndDetail(in) } -> std::same_as<std::optional<KeyAndDetail<typename T::Key>>>;
};

// A row of a table that refers to others as its rules see it without building records: the
// text of every cell, where a reference cell holds what it shows when its key names a record
// (empty when the key names none), and for each reference column whether its key named one.
template <std::size_t N>
struct ResolvedRow {
    std::array<AnsiString, N> cells;
    std::array<bool, N> resolved{};  // reference columns only; false elsewhere
};

// A table that refers to others and whose loads and saves can resolve keys instead of records:
//
//   using Fields = std::array<AnsiString, N>;             // N: the number of columns
//   static std::optional<Fields> readFields(RecordStream&);
//       // the record's fields in column order, references as the key texts the file holds;
//       // nullopt exactly where read gives nullptr (read builds its record from these)
//   static RowFault checkResolved(const ResolvedRow<N>&);     // the validity rule
//   static void formatResolved(const ResolvedRow<N>&, std::string& out);  // appends the text
//
// A row shows its resolved cells as they stand, column by column.
template <class T>
concept ResolvingTableDescriptor = TableDescriptor<T> &&
    requires(RecordStream& in, const ResolvedRow<T::kColumns.size()>& row, std::string& out) {
    {
        T::readFields(in)
        } -> std::same_as<std::optional<std::array<AnsiString, T::kColumns.size()>>>;
    { T::checkResolved(row) } -> std::same_as<RowFault>;
    T::formatResolved(row, out);
};

// Column col of row as it shows a record of Referenced that its key found, or nothing found.
template <KeyedTableDescriptor Referenced, std::size_t N>
void resolveWith(ResolvedRow<N>& row, int col, const typename Referenced::Record* found) {
    if (found == nullptr) return;
    row.cells[static_cast<std::size_t>(col)] = Referenced::referredAs(Referenced::keyOf(*found));
    row.resolved[static_cast<std::size_t>(col)] = true;
}

// The text of a resolved row as Table formats it.
template <class Table, std::size_t N>
AnsiString formattedResolved(const ResolvedRow<N>& row) {
    std::string text;
    Table::formatResolved(row, text);
    return text;
}

// Shows a resolved row in row row of grid.
template <std::size_t N>
void showResolved(ResolvedRow<N> resolved, TStringGrid& grid, int row) {
    for (std::size_t col = 0; col < N; ++col) {
        grid.setCells(static_cast<int>(col), row, std::move(resolved.cells[col]));
    }
}

template <TableDescriptor T>
constexpr int columnCount() {
    return static_cast<int>(T::kColumns.size());
}

// The first key column of a descriptor's columns, or -1.
constexpr int keyColumnOf(std::span<const ColumnSpec> columns) {
    for (std::size_t col = 0; col < columns.size(); ++col) {
        if (columns[col].isKey()) return static_cast<int>(col);
    }
    return -1;
}

// A descriptor seen at run time, for code that picks a table by a value (the window, tools):
// its columns and its protocols as plain functions. One exists per descriptor type.
struct TableInfo {
    const char* file;
    std::span<const ColumnSpec> columns;
    int keyColumn;  // -1: nothing refers to this table
    void (*load)(TStringGrid& grid);
    LoadOutcome (*loadOutcome)(TStringGrid& grid);
    bool (*save)(const TStringGrid& grid);
    SaveOutcome (*saveOutcome)(const TStringGrid& grid, const ReplaceOptions& options);
    // The validity rule applied to one grid row through the row constructor, as a save does.
    RowFault (*checkRow)(const TStringGrid& grid, int row);
    // The same rule with references resolved through the kept key indexes (KeyIndex.h).
    RowFault (*judgeRow)(const TStringGrid& grid, int row);
    // Keyed tables (keyColumn >= 0): reads the file and its key index and key list. When kept
    // was read from the same file with the same bytes, returns nullptr and leaves kept as it
    // is; otherwise drops kept first and returns the new index. nullptr for other tables.
    std::unique_ptr<KeyIndex> (*readKeyIndex)(std::shared_ptr<const KeyIndex>& kept);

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
