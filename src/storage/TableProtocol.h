#pragma once

// The load, save and find protocols, written once for every table. A table hands them a
// rules type that names what is its own:
//
//   struct CategoryTable {
//       using Record = Category;                    // constructible from (grid, row)
//       using Key = AnsiString;                     // what the finder compares (tables with one)
//       static constexpr const char* kFile = "categories.txt";
//       static constexpr int kColumns = 2;
//       static constexpr std::array<const char*, 0> kReferences{};  // files lookups read
//       static std::unique_ptr<Record> read(RecordStream&);         // the table's reader
//       static AnsiString format(const Record&);                    // the table's formatter
//       static void show(const Record&, TStringGrid&, int row);     // one record into a row
//       static RowFault check(const Record&);                       // the validity rule
//       static Key keyOf(const Record&);                            // the stored key
//       static std::optional<Key> prepareKey(const AnsiString&);    // the key as looked up
//   };

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/TStringGrid.h"
#include "storage/AtomicFile.h"
#include "storage/ReadingScope.h"
#include "storage/RecordStream.h"
#include "storage/RowFault.h"

namespace protocol_detail {
inline void clearRow(TStringGrid& grid, int row, int columns) {
    for (int col = 0; col < columns; ++col) grid.setCells(col, row, AnsiString());
}
}  // namespace protocol_detail

// Fills grid from the table's file: its records in file order, then one empty input row.
// A file that cannot be opened gives the input row alone. A grid with fewer columns than the
// table gets the table's columns first.
template <class Table>
void loadTable(TStringGrid& grid) {
    ReadingScope scope;
    if (grid.ColCount() < Table::kColumns) grid.setColCount(Table::kColumns);
    grid.setRowCount(1);
    protocol_detail::clearRow(grid, 0, Table::kColumns);
    RecordStream in;
    if (!in.open(Table::kFile)) return;
    do {
        if (std::unique_ptr<typename Table::Record> record = Table::read(in)) {
            Table::show(*record, grid, grid.RowCount() - 1);
            grid.setRowCount(grid.RowCount() + 1);
        }
    } while (!atEnd(in));
    protocol_detail::clearRow(grid, grid.RowCount() - 1, Table::kColumns);
}

// Rewrites the table's file with the rows of grid that pass the table's validity rule, in
// grid order; the others are left out. The file is replaced whole or not at all. Nothing is
// done when a file that the rows' references are looked up in cannot be read, since no row
// could then resolve and the table would lose all its records. Returns true if the file was
// rewritten. The grid is not changed; a grid with fewer columns than the table is not saved.
template <class Table>
bool saveTable(const TStringGrid& grid) {
    if (grid.ColCount() < Table::kColumns) return false;
    for (const char* reference : Table::kReferences) {
        if (!isReadableFile(reference)) return false;
    }
    ReadingScope scope;
    std::string text;
    const int rows = grid.RowCount();
    for (int row = 0; row < rows; ++row) {
        const typename Table::Record record(grid, row);
        if (Table::check(record).ok()) text += Table::format(record).str();
    }
    return replaceFileAtomically(Table::kFile, text).ok();
}

// One reading of a table's file: where the first record of each key begins, and either that
// record as read (small files) or the file's bytes. A record that is not kept is read again
// from there when it is looked up, by the table's reader on a stream in the state the first
// pass left it in at that point, and so comes out as that pass read it. Keeping bytes rather
// than records keeps a large table's reading near the size of its file.
template <class Table>
class FirstRecordByKey : public ReadingScope::Reading {
  public:
    using Record = typename Table::Record;

    FirstRecordByKey() {
        if (!file_.open(Table::kFile)) return;
        const bool keep = ReadingScope::keepsRecords(file_.size());
        do {
            const std::size_t start = file_.position();
            if (std::unique_ptr<Record> record = Table::read(file_)) {
                typename Table::Key key = Table::keyOf(*record);
                if (!keep) record.reset();
                first_.try_emplace(std::move(key), First{start, std::move(record)});
            }
        } while (!atEnd(file_));
        if (keep) file_ = RecordStream();
    }

    // The first record with this key, as a new record owned by the caller, or nullptr.
    std::unique_ptr<Record> find(const typename Table::Key& key) const {
        const auto found = first_.find(key);
        if (found == first_.end()) return nullptr;
        if (found->second.record) return std::make_unique<Record>(*found->second.record);
        RecordStream in = file_.resumedAt(found->second.start);
        return Table::read(in);
    }

  private:
    struct First {
        std::size_t start;               // where the record begins in the file
        std::unique_ptr<Record> record;  // the record as read, if kept
    };
    RecordStream file_;
    std::unordered_map<typename Table::Key, First> first_;
};

// The first record of the table's file whose key matches key, as a new record owned by the
// caller, or nullptr. Inside a ReadingScope the file is read once for the whole scope;
// outside one it is read from its start at every call.
template <class Table>
std::unique_ptr<typename Table::Record> findRecord(const AnsiString& key) {
    using Record = typename Table::Record;
    const std::optional<typename Table::Key> wanted = Table::prepareKey(key);
    if (ReadingScope* scope = ReadingScope::current()) {
        if (!wanted) return nullptr;
        return scope->reading<FirstRecordByKey<Table>>().find(*wanted);
    }
    RecordStream in;
    if (!in.open(Table::kFile)) return nullptr;
    do {
        std::unique_ptr<Record> record = Table::read(in);
        if (record && wanted && Table::keyOf(*record) == *wanted) return record;
    } while (!atEnd(in));
    return nullptr;
}
