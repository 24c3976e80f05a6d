#pragma once

// The load, save and find protocols, written once for every table. A table hands them its
// descriptor (see TableDescriptor.h for what one must offer).

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/hash/hash.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/TStringGrid.h"
#include "storage/AtomicFile.h"
#include "storage/KeyCarry.h"
#include "storage/KeyIndex.h"
#include "storage/KeyShards.h"
#include "storage/Outcome.h"
#include "storage/PieceWriter.h"
#include "storage/Progress.h"
#include "storage/ReadingScope.h"
#include "storage/RecordLayout.h"
#include "storage/RecordStream.h"
#include "storage/RowChunks.h"
#include "storage/RowFault.h"
#include "storage/SplitReading.h"
#include "storage/TableDescriptor.h"

namespace protocol_detail {
inline void clearRow(TStringGrid& grid, int row, int columns) {
    for (int col = 0; col < columns; ++col) grid.setCells(col, row, AnsiString());
}

// Where reading stopped short of the end (SplitReading.h).
inline std::optional<ReadingStop> stopAt(const RecordStream& in, std::size_t start) {
    return readingStopAt(in, start);
}

// The text fields of a record of Table: the break words a record as the savers write it holds.
template <TableDescriptor Table>
constexpr std::size_t fieldsPerRecord() {
    std::size_t fields = 0;
    for (const LayoutPiece& piece : Table::kLayout) {
        if (piece.kind == LayoutPiece::Kind::Field) ++fields;
    }
    return fields;
}

}  // namespace protocol_detail

// The record loop of every reader of a table file: reads the records of in from where it
// stands until the end test holds, handing each to visit with the offset where it began;
// visit returns false to stop there. Returns where reading ended early: when the last read
// gave no record although more than whitespace was left from where that record began. What
// a record is, read alone decides: the table's reader, or one that reads the same records into
// another form (a unique_ptr or an optional, empty where the table's reader gives nullptr).
template <class Read, class Visit>
std::optional<ReadingStop> forEachRead(RecordStream& in, Read&& read, Visit&& visit) {
    std::size_t records = 0;
    std::optional<ReadingStop> stop;
    do {
        const std::size_t start = in.position();
        if (auto record = read(in)) {
            if (!visit(std::move(record), start)) return std::nullopt;
            if (++records % kProgressStep == 0) reportProgress(in.position(), in.size());
        } else if (atEnd(in)) {
            stop = protocol_detail::stopAt(in, start);
            break;
        }
    } while (!atEnd(in));
    reportProgress(in.size(), in.size());
    return stop;
}

template <TableDescriptor Table, class Visit>
std::optional<ReadingStop> forEachRecord(RecordStream& in, Visit&& visit) {
    return forEachRead(in, readRecord<Table>, std::forward<Visit>(visit));
}

namespace protocol_detail {
// The cells of one grid row, indexed by column, each as a text of its own.
struct GridRowCells {
    const TStringGrid& grid;
    int row;
    AnsiString operator[](std::size_t col) const {
        return grid.Cells(static_cast<int>(col), row);
    }
};

// The tables the columns of Table refer to, in column order.
template <TableDescriptor Table>
std::vector<const TableInfo*> referencedTables() {
    std::vector<const TableInfo*> tables;
    for (const ColumnSpec& column : Table::kColumns) {
        if (column.referenced) tables.push_back(column.referenced());
    }
    return tables;
}

// The key indexes of the tables the columns of Table refer to (nullptr elsewhere), read once
// in the scope in force.
template <TableDescriptor Table>
std::array<const KeyIndex*, Table::kColumns.size()> referencedIndexes(
    ReadingScope& scope, const std::function<void()>& whileWaiting = {}) {
    const std::vector<const TableInfo*> tables = referencedTables<Table>();
    scope.readKeyIndexes(tables, whileWaiting);  // the files at once, each on a thread of its own
    std::array<const KeyIndex*, Table::kColumns.size()> indexes{};
    for (std::size_t col = 0; col < indexes.size(); ++col) {
        if (const auto referenced = Table::kColumns[col].referenced) {
            indexes[col] = &scope.keyIndex(*referenced());
        }
    }
    return indexes;
}

// Rows resolved together: a lookup in a large key set waits on memory, so the keys of this
// many rows are fetched ahead at once, before the first of them is looked up.
inline constexpr std::size_t kResolvedTogether = 16;

template <std::size_t N>
std::array<AnsiString, N>& cellsOf(std::array<AnsiString, N>& row) {
    return row;
}

// Resolves the references of rows in place, as resolvedRow does, the keys of kResolvedTogether
// rows fetched together first. A row is the cells of a record, or holds them (cellsOf).
template <std::size_t N, class Row>
void resolveInPlace(const std::array<const KeyIndex*, N>& indexes, std::span<Row> rows) {
    for (std::size_t first = 0; first < rows.size(); first += kResolvedTogether) {
        const std::size_t end = std::min(rows.size(), first + kResolvedTogether);
        for (std::size_t row = first; row < end; ++row) {
            for (std::size_t col = 0; col < N; ++col) {
                if (indexes[col] != nullptr) indexes[col]->prefetch(cellsOf(rows[row])[col]);
            }
        }
        for (std::size_t row = first; row < end; ++row) {
            std::array<AnsiString, N>& cells = cellsOf(rows[row]);
            for (std::size_t col = 0; col < N; ++col) {
                if (indexes[col] == nullptr) continue;
                // A key that names nothing stays in sight, as it was given.
                if (std::optional<AnsiString> shown = indexes[col]->resolve(cells[col])) {
                    cells[col] = std::move(*shown);
                }
            }
        }
    }
}

template <std::size_t N, class Cells>
void prefetchRow(const std::array<const KeyIndex*, N>& indexes, const Cells& cells) {
    for (std::size_t col = 0; col < N; ++col) {
        if (indexes[col] != nullptr) indexes[col]->prefetch(cells[col]);
    }
}

// The cells given (moved from, when they are given as an rvalue), with each reference resolved
// through its column's index; a key that names nothing is kept as given, unresolved.
template <std::size_t N, class Cells>
ResolvedRow<N> resolvedRow(const std::array<const KeyIndex*, N>& indexes, Cells&& cells) {
    ResolvedRow<N> row;
    for (std::size_t col = 0; col < N; ++col) {
        if (indexes[col] == nullptr) {
            if constexpr (std::is_rvalue_reference_v<Cells&&>) {
                row.cells[col] = std::move(cells[col]);
            } else {
                row.cells[col] = cells[col];
            }
        } else if (std::optional<AnsiString> shown = indexes[col]->resolve(cells[col])) {
            row.cells[col] = std::move(*shown);
            row.resolved[col] = true;
        } else if constexpr (std::is_rvalue_reference_v<Cells&&>) {
            // A key that names nothing stays in sight, as it was given.
            row.cells[col] = std::move(cells[col]);
        } else {
            row.cells[col] = cells[col];
        }
    }
    return row;
}
// The cells given, with each reference resolved by looking its key up with the finder of the
// referenced table, as the row constructor does.
template <TableDescriptor Table, class Given>
ResolvedRow<Table::kColumns.size()> foundRow(Given&& cells) {
    ResolvedRow<Table::kColumns.size()> row;
    layout_detail::forEachColumn<Table>([&](auto column) {
        constexpr std::size_t col = column.value;
        if constexpr (Table::kColumns[col].kind == ColumnKind::Reference) {
            using Referenced = layout_detail::ReferencedTable<layout_detail::MemberOf<Table, col>>;
            if (const auto found = findRecord<Referenced>(cells[col])) {
                row.cells[col] = Referenced::referredAs(keyOfRecord<Referenced>(*found));
                row.resolved[col] = true;
            } else {
                row.cells[col] = cells[col];  // a key that names nothing stays in sight
            }
        } else if constexpr (std::is_rvalue_reference_v<Given&&>) {
            row.cells[col] = std::move(cells[col]);
        } else {
            row.cells[col] = cells[col];
        }
    });
    return row;
}

// Where text (of more bytes than a grid cell holds itself) stands in bytes within a record's
// reach from from on, as a view of them, the end of it noted in end (the largest so far); an
// empty view where it does not stand there as it is (words joined, a reference resolved).
inline std::string_view foundNear(std::string_view bytes, std::size_t from, std::string_view text,
                                  std::size_t& end) {
    constexpr std::size_t kInCell = 7;
    constexpr std::size_t kReach = 4096;
    if (text.size() <= kInCell || from >= bytes.size()) return {};
    const std::size_t at = bytes.substr(from, kReach + text.size()).find(text);
    if (at == std::string_view::npos) return {};
    end = std::max(end, from + at + text.size());
    return bytes.substr(from + at, text.size());
}

// The cells of a record read for the grid, and where in the file's bytes those whose texts
// stand there as they are do (foundNear): those are found on the reading threads, so that the
// thread filling the grid only puts each cell in place.
template <std::size_t N>
struct ReadRow {
    std::array<AnsiString, N> cells;
    // Per cell 0, or where its text stands from the record's start (the high 16 bits) and its
    // length (the low 16 bits); the cell's own text is then dropped.
    std::array<std::uint32_t, N> viewed{};
};

template <std::size_t N>
std::array<AnsiString, N>& cellsOf(ReadRow<N>& row) {
    return row.cells;
}

template <TableDescriptor Table>
std::optional<ReadRow<Table::kColumns.size()>> readRow(RecordStream& in) {
    std::optional<Cells<Table>> cells = readCells<Table>(in);
    if (!cells) return std::nullopt;
    return ReadRow<Table::kColumns.size()>{std::move(*cells), {}};
}

// Notes in rows, whose records begin at starts, where their cells' texts stand in bytes.
template <std::size_t N>
void findViewed(std::string_view bytes, std::span<ReadRow<N>> rows,
                std::span<const std::size_t> starts) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::size_t end = starts[i];
        for (std::size_t col = 0; col < N; ++col) {
            AnsiString& cell = rows[i].cells[col];
            const std::string_view viewed = foundNear(bytes, starts[i], cell.str(), end);
            if (viewed.empty()) continue;
            const auto at = static_cast<std::size_t>(viewed.data() - bytes.data()) - starts[i];
            if (at > 0xFFFF || viewed.size() > 0xFFFF) continue;  // a cell views no more
            rows[i].viewed[col] = static_cast<std::uint32_t>(at << 16 | viewed.size());
            cell = AnsiString();
        }
    }
}

// Whether any column of Table refers to another table.
template <TableDescriptor Table>
constexpr bool refersToOthers() {
    for (const ColumnSpec& column : Table::kColumns) {
        if (column.kind == ColumnKind::Reference) return true;
    }
    return false;
}

// The bytes at the head of a large table's file whose records are shown before the files
// they refer to are read: more than a screen of rows.
inline constexpr std::size_t kFirstRowsBytes = 64 * 1024;

// Whether a row's cells show the same whatever the files they refer to hold: each reference
// is a text that can be no key, or a key written as a cell shows it once resolved (as saves
// write them). A key that names nothing is shown as it stands, one that names a record as
// the key it names.
template <TableDescriptor Table>
bool shownAlike(const Cells<Table>& cells) {
    for (std::size_t col = 0; col < cells.size(); ++col) {
        if (const auto referenced = Table::kColumns[col].referenced) {
            const std::optional<AnsiString> shown = referenced()->shownKey(cells[col]);
            if (shown && *shown != cells[col]) return false;
        }
    }
    return true;
}

// The first records of head (the first bytes of a table's file) that shownAlike finds so,
// each read to its end well within head, in file order; at is left where the next one begins.
template <TableDescriptor Table>
std::vector<Cells<Table>> firstRowsOf(std::string head, std::size_t& at) {
    // A record is read as the whole file would read it when its reading never came near the
    // end of the bytes it had: the reading of a word looks one byte past it.
    constexpr std::size_t kMargin = 64;
    std::vector<Cells<Table>> rows;
    RecordStream in(std::move(head));
    at = in.position();
    for (;;) {
        std::optional<Cells<Table>> cells = readCells<Table>(in);
        if (!cells || !in.good() || in.position() + kMargin > in.size() ||
            !shownAlike<Table>(*cells)) {
            return rows;
        }
        rows.push_back(std::move(*cells));
        at = in.position();
    }
}
}  // namespace protocol_detail

// Fills grid from the table's file: its records in file order, then one empty input row.
// A file that cannot be opened gives the input row alone. A grid with fewer columns than the
// table gets the table's columns first. The outcome says whether the file was there and read,
// how many records it gave and where reading ended early.
//   loadTableKeeping: the same; the outcome also holds the bytes read.
//   loadTableBytes: the same from bytes kept of an earlier reading of the file (not null) in
//       place of the file, its references resolved against the files as they are now; the
//       outcome's identity is that of no file.
template <TableDescriptor Table>
LoadOutcome loadTableFrom(TStringGrid& grid, std::shared_ptr<const std::string> kept,
                          bool keepBytes) {
    constexpr int columns = columnCount<Table>();
    ReadingScope scope;
    if (grid.ColCount() < columns) grid.setColCount(columns);
    grid.setRowCount(1);
    protocol_detail::clearRow(grid, 0, columns);
    LoadOutcome outcome;
    OpenTableFile file;
    std::string firstBytes;   // of the file, whose records the grid shows already
    std::size_t firstEnd = 0;  // where the record after them begins
    if (ReadingScope* current = ReadingScope::current();
        !kept && current != nullptr && protocol_detail::refersToOthers<Table>() &&
        worthThreads(identityOf(Table::kFile).size) && file.open(Table::kFile)) {
        // A large table's first rows are shown at once, then its referenced files are read,
        // their key indexes at once, and then the rest of the table's own file, from the same
        // open file: the bytes of all of them are not held at the same time (at a million
        // vehicles, with the owners' and the inspections', 166 MB). The reading of its own
        // file below finds the indexes read in this scope.
        const std::size_t size = identityOf(Table::kFile).size;
        if (std::optional<std::string> head = file.head(protocol_detail::kFirstRowsBytes)) {
            firstBytes = *head;
            std::vector<Cells<Table>> rows =
                protocol_detail::firstRowsOf<Table>(std::move(*head), firstEnd);
            grid.setRowCount(1 + static_cast<int>(rows.size()));
            for (std::size_t row = 0; row < rows.size(); ++row) {
                for (std::size_t col = 0; col < rows[row].size(); ++col) {
                    grid.setCells(static_cast<int>(col), static_cast<int>(row),
                                  std::move(rows[row][col]));
                }
            }
            outcome.records = static_cast<int>(rows.size());
            firstBytes.resize(firstEnd);
        }
        const std::vector<const TableInfo*> referenced = protocol_detail::referencedTables<Table>();
        (void)protocol_detail::referencedIndexes<Table>(
            *current, [&] { reportWaiting(referenced, firstEnd, size); });
    }
    RecordStream in;
    if (kept) {
        in = RecordStream(std::move(kept));
    } else if (file.isOpen() ? !in.open(file) : !in.open(Table::kFile)) {
        // Rows shown from the file's head go with the rest.
        grid.setRowCount(1);
        protocol_detail::clearRow(grid, 0, columns);
        outcome.records = 0;
        const std::optional<SystemError>& error = in.openError();
        if (in.notRegularFile()) {
            outcome.status = LoadOutcome::Status::NotRegularFile;
        } else if (error && error->error == ENOENT) {
            outcome.status = LoadOutcome::Status::Missing;
        } else {
            outcome.status = LoadOutcome::Status::SystemFailure;
        }
        if (outcome.status != LoadOutcome::Status::Missing) outcome.error = error;
        return outcome;
    }
    if (outcome.records > 0) {
        if (in.bytes().starts_with(firstBytes)) {
            in.resumeAt(firstEnd);
        } else {
            // Written over in place since its head was read: the rows shown go, and the file
            // is read as it is now.
            grid.setRowCount(1);
            protocol_detail::clearRow(grid, 0, columns);
            outcome.records = 0;
        }
    }
    outcome.identity = in.identity();
    if (keepBytes) outcome.bytes = in.sharedBytes();
    // Row by row, each filling the input row and adding the next.
    const auto show = [&](auto&& showIn) {
        showIn(grid.RowCount() - 1);
        grid.setRowCount(grid.RowCount() + 1);
    };
    if (ReadingScope* current = ReadingScope::current();
        current != nullptr || !protocol_detail::refersToOthers<Table>()) {
        // Keys, not records: each referenced file read once into its key index, the keys of a
        // batch of records fetched together before they are resolved.
        std::array<const KeyIndex*, Table::kColumns.size()> indexes{};
        const std::vector<std::size_t> begins =
            splitPoints(in.bytes(), in.position(), protocol_detail::fieldsPerRecord<Table>());
        if (begins.size() > 1) {
            // Read on several threads while the referenced files are read here, resolved there
            // once they are, and put into the grid here in file order.
            std::promise<void> indexesRead;
            const std::shared_future<void> read = indexesRead.get_future().share();
            using Row = protocol_detail::ReadRow<Table::kColumns.size()>;
            const std::string_view bytes = in.bytes();
            const auto prepare = [&indexes, &read, bytes](std::span<Row> rows,
                                                          std::span<const std::size_t> starts) {
                read.get();
                protocol_detail::resolveInPlace(indexes, rows);
                protocol_detail::findViewed(bytes, rows, starts);
            };
            const auto readIndexes = [&] {
                try {
                    if (current != nullptr) {
                        indexes = protocol_detail::referencedIndexes<Table>(*current);
                    }
                    indexesRead.set_value();
                } catch (...) {
                    indexesRead.set_exception(std::current_exception());
                    throw;
                }
            };
            // The cells view the file's bytes where their texts stand there as they are.
            grid.viewBytes(in.sharedBytes());
            outcome.stop = forEachReadSplit<Row>(
                in, begins, protocol_detail::readRow<Table>, prepare,
                [&](std::span<Row> rows, std::span<const std::size_t> starts) {
                    int row = grid.RowCount() - 1;
                    grid.setRowCount(row + 1 + static_cast<int>(rows.size()));
                    for (std::size_t i = 0; i < rows.size(); ++i, ++row) {
                        for (std::size_t col = 0; col < columns; ++col) {
                            const std::uint32_t viewed = rows[i].viewed[col];
                            if (viewed == 0) {
                                grid.setCells(static_cast<int>(col), row,
                                              std::move(rows[i].cells[col]));
                            } else {
                                grid.setCellsViewing(
                                    static_cast<int>(col), row,
                                    bytes.substr(starts[i] + (viewed >> 16), viewed & 0xFFFF));
                            }
                        }
                    }
                    outcome.records += static_cast<int>(rows.size());
                },
                readIndexes);
            protocol_detail::clearRow(grid, grid.RowCount() - 1, columns);
            return outcome;
        }
        if (current != nullptr) indexes = protocol_detail::referencedIndexes<Table>(*current);
        std::vector<Cells<Table>> batch;
        batch.reserve(protocol_detail::kResolvedTogether);
        const auto showBatch = [&] {
            for (Cells<Table>& cells : batch) protocol_detail::prefetchRow(indexes, cells);
            for (Cells<Table>& cells : batch) {
                show([&](int row) {
                    showResolved(protocol_detail::resolvedRow(indexes, std::move(cells)), grid,
                                 row);
                });
            }
            batch.clear();
        };
        outcome.stop = forEachRead(in, readCells<Table>, [&](auto cells, std::size_t) {
            batch.push_back(std::move(*cells));
            ++outcome.records;
            if (batch.size() == protocol_detail::kResolvedTogether) showBatch();
            return true;
        });
        showBatch();
    } else {
        // Every lookup reads its file anew.
        outcome.stop = forEachRead(in, readCells<Table>, [&](auto cells, std::size_t) {
            show([&](int row) {
                showResolved(protocol_detail::foundRow<Table>(std::move(*cells)), grid, row);
            });
            ++outcome.records;
            return true;
        });
    }
    protocol_detail::clearRow(grid, grid.RowCount() - 1, columns);
    return outcome;
}

template <TableDescriptor Table>
LoadOutcome loadTableOutcome(TStringGrid& grid) {
    return loadTableFrom<Table>(grid, nullptr, false);
}

template <TableDescriptor Table>
LoadOutcome loadTableKeeping(TStringGrid& grid) {
    return loadTableFrom<Table>(grid, nullptr, true);
}

template <TableDescriptor Table>
LoadOutcome loadTableBytes(TStringGrid& grid, std::shared_ptr<const std::string> bytes) {
    return loadTableFrom<Table>(grid, std::move(bytes), false);
}

template <TableDescriptor Table>
void loadTable(TStringGrid& grid) {
    (void)loadTableOutcome<Table>(grid);
}

// Rewrites the table's file with the rows of grid that pass the table's validity rule, in
// grid order; the others are left out, each with its fault. The file is replaced whole or not
// at all. Nothing is done when the grid has fewer columns than the table, or when a file that
// the rows' references are looked up in cannot be read, since no row could then resolve and
// the table would lose all its records. The grid is not changed.
template <TableDescriptor Table>
SaveOutcome saveTableOutcome(const TStringGrid& grid, const ReplaceOptions& options = {}) {
    SaveOutcome outcome;
    if (grid.ColCount() < columnCount<Table>()) {
        outcome.status = SaveOutcome::Status::GridTooNarrow;
        return outcome;
    }
    for (const ColumnSpec& column : Table::kColumns) {
        if (column.referenced == nullptr) continue;
        const char* file = column.referenced()->file;
        if (!isReadableFile(file)) {
            outcome.status = SaveOutcome::Status::ReferenceUnreadable;
            outcome.reference = file;
            return outcome;
        }
    }
    std::string text;
    // About what the file held before: the text then grows once at most.
    text.reserve(identityOf(Table::kFile).size);
    ReadingScope scope;
    ReadingScope* current = ReadingScope::current();
    std::array<const KeyIndex*, Table::kColumns.size()> indexes{};
    if (current != nullptr) indexes = protocol_detail::referencedIndexes<Table>(*current);
    FileReplacement replacement;
    // The hash of the text, made while the file is synced.
    std::future<std::size_t> hashing;
    if (current != nullptr || !protocol_detail::refersToOthers<Table>()) {
        // Keys, not records: each referenced file read once into its key index. The rows
        // are formatted on several threads, a chunk each, and the texts written and joined in
        // order as they come, the later chunks formatted meanwhile.
        struct Part {
            std::string text;
            std::vector<LeftOutRow> leftOut;
            int written = 0;
        };
        const int rows = grid.RowCount();
        const std::size_t bytesPerRow = text.capacity() / std::max(rows, 1) + 1;
        const auto format = [&](int from, int to) {
            Part part;
            part.text.reserve(bytesPerRow * static_cast<std::size_t>(to - from));
            constexpr int kTogether = static_cast<int>(protocol_detail::kResolvedTogether);
            for (int first = from; first < to; first += kTogether) {
                const int end = std::min(to, first + kTogether);
                for (int row = first; row < end; ++row) {
                    protocol_detail::prefetchRow(indexes,
                                                 protocol_detail::GridRowCells{grid, row});
                }
                for (int row = first; row < end; ++row) {
                    const auto resolved = protocol_detail::resolvedRow(
                        indexes, protocol_detail::GridRowCells{grid, row});
                    if (const RowFault fault = checkResolved<Table>(resolved); fault.ok()) {
                        formatResolved<Table>(resolved, part.text);
                        ++part.written;
                    } else {
                        part.leftOut.push_back({row, fault});
                    }
                }
            }
            return part;
        };
        // write: null where nothing is written. Written on a thread of its own, so that the
        // writing overlaps both the joining here and the formatting.
        const auto formatAll = [&](const std::function<bool(std::string_view)>* write) {
            std::optional<PieceWriter> writer;
            if (write != nullptr) writer.emplace(*write);
            inRowChunksInOrder(rows, format, [&](Part&& part) {
                text += part.text;
                if (writer) writer->add(std::move(part.text));
                std::string().swap(part.text);
                outcome.rowsWritten += part.written;
                outcome.leftOut.insert(outcome.leftOut.end(), part.leftOut.begin(),
                                       part.leftOut.end());
            });
            if (writer) (void)writer->finish();
        };
        bool formatted = false;
        replacement = replaceFileWriting(
            Table::kFile,
            [&](const std::function<bool(std::string_view)>& write) {
                formatted = true;
                formatAll(&write);
                const auto hash = [&text] { return std::hash<std::string_view>{}(text); };
                try {
                    hashing = std::async(std::launch::async, hash);
                } catch (const std::system_error&) {
                    hashing = std::async(std::launch::deferred, hash);
                }
            },
            options);
        // A replacement that stopped before writing: the rows are told all the same.
        if (!formatted) formatAll(nullptr);
    } else {
        const int rows = grid.RowCount();
        for (int row = 0; row < rows; ++row) {
            if ((row + 1) % static_cast<int>(kProgressStep) == 0) {
                reportProgress(static_cast<std::size_t>(row + 1), static_cast<std::size_t>(rows));
            }
            const auto resolved =
                protocol_detail::foundRow<Table>(protocol_detail::GridRowCells{grid, row});
            if (const RowFault fault = checkResolved<Table>(resolved); fault.ok()) {
                formatResolved<Table>(resolved, text);
                ++outcome.rowsWritten;
            } else {
                outcome.leftOut.push_back({row, fault});
            }
        }
        replacement = replaceFileAtomically(Table::kFile, text, options);
    }
    outcome.status = saveStatusOf(replacement);
    outcome.error = std::move(replacement.error);
    if (outcome.ok()) {
        outcome.notes = std::move(replacement.notes);
        outcome.backup = std::move(replacement.backup);
        outcome.written = identityOf(Table::kFile);
        // As a load hashes what it read, so that the next save can compare.
        outcome.written.hash =
            hashing.valid() ? hashing.get() : std::hash<std::string_view>{}(text);
        outcome.bytes = std::make_shared<const std::string>(std::move(text));
    }
    return outcome;
}

// Returns true if the file was rewritten.
template <TableDescriptor Table>
bool saveTable(const TStringGrid& grid) {
    return saveTableOutcome<Table>(grid).ok();
}

// One reading of a table's file: where the first record of each key begins, and either that
// record as read (small files) or the file's bytes. A record that is not kept is read again
// from there when it is looked up, by the table's reader on a stream in the state the first
// pass left it in at that point, and so comes out as that pass read it. Keeping bytes rather
// than records keeps a large table's reading near the size of its file.
template <KeyedTableDescriptor Table>
class FirstRecordByKey : public ReadingScope::Reading {
  public:
    using Record = typename Table::Record;

    FirstRecordByKey() {
        if (!file_.open(Table::kFile)) return;
        const bool keep = ReadingScope::keepsRecords(file_.size());
        forEachRecord<Table>(file_, [&](std::unique_ptr<Record> record, std::size_t start) {
            typename Table::Key key = keyOfRecord<Table>(*record);
            if (!keep) record.reset();
            first_.try_emplace(std::move(key), First{start, std::move(record)});
            return true;
        });
        if (keep) file_ = RecordStream();
    }

    // The first record with this key, as a new record owned by the caller, or nullptr.
    std::unique_ptr<Record> find(const typename Table::Key& key) const {
        const auto found = first_.find(key);
        if (found == first_.end()) return nullptr;
        if (found->second.record) return std::make_unique<Record>(*found->second.record);
        RecordStream in = file_.resumedAt(found->second.start);
        return readRecord<Table>(in);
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
template <KeyedTableDescriptor Table>
std::unique_ptr<typename Table::Record> findRecord(const AnsiString& key) {
    using Record = typename Table::Record;
    const std::optional<typename Table::Key> wanted = Table::prepareKey(key);
    if (ReadingScope* scope = ReadingScope::current()) {
        if (!wanted) return nullptr;
        return scope->reading<FirstRecordByKey<Table>>().find(*wanted);
    }
    RecordStream in;
    if (!in.open(Table::kFile)) return nullptr;
    std::unique_ptr<Record> found;
    forEachRecord<Table>(in, [&](std::unique_ptr<Record> record, std::size_t) {
        if (wanted && keyOfRecord<Table>(*record) == *wanted) found = std::move(record);
        return found == nullptr;
    });
    return found;
}

// The rule on one grid row as a save applies it: in a scope, references resolved through the
// scope's key indexes; outside one, through records looked up in files read anew.
template <class Table>
RowFault checkGridRow(const TStringGrid& grid, int row) {
    if (ReadingScope* current = ReadingScope::current();
        current != nullptr || !protocol_detail::refersToOthers<Table>()) {
        std::array<const KeyIndex*, Table::kColumns.size()> indexes{};
        if (current != nullptr) indexes = protocol_detail::referencedIndexes<Table>(*current);
        return checkResolved<Table>(
            protocol_detail::resolvedRow(indexes, protocol_detail::GridRowCells{grid, row}));
    }
    return checkResolved<Table>(
        protocol_detail::foundRow<Table>(protocol_detail::GridRowCells{grid, row}));
}

// The rule on one grid row, references resolved through the kept key indexes.
template <class Table>
RowFault judgeGridRow(const TStringGrid& grid, int row) {
    std::array<const KeyIndex*, Table::kColumns.size()> indexes{};
    for (std::size_t col = 0; col < indexes.size(); ++col) {
        if (const auto referenced = Table::kColumns[col].referenced) {
            indexes[col] = &keyIndexOf(*referenced());
        }
    }
    return checkResolved<Table>(
        protocol_detail::resolvedRow(indexes, protocol_detail::GridRowCells{grid, row}));
}

template <class Table>
std::vector<LeftOutRow> faultyGridRows(const TStringGrid& grid) {
    std::array<const KeyIndex*, Table::kColumns.size()> indexes{};
    for (std::size_t col = 0; col < indexes.size(); ++col) {
        if (const auto referenced = Table::kColumns[col].referenced) {
            indexes[col] = &keyIndexOf(*referenced());
        }
    }
    // Only looked into on the threads: the indexes are found above, on this one.
    std::vector<std::vector<LeftOutRow>> parts = inRowChunks(grid.RowCount(), [&](int from, int to) {
        std::vector<LeftOutRow> faulty;
        constexpr int kTogether = static_cast<int>(protocol_detail::kResolvedTogether);
        for (int first = from; first < to; first += kTogether) {
            const int end = std::min(to, first + kTogether);
            for (int row = first; row < end; ++row) {
                protocol_detail::prefetchRow(indexes, protocol_detail::GridRowCells{grid, row});
            }
            for (int row = first; row < end; ++row) {
                const RowFault fault = checkResolved<Table>(protocol_detail::resolvedRow(
                    indexes, protocol_detail::GridRowCells{grid, row}));
                if (!fault.ok()) faulty.push_back({row, fault});
            }
        }
        return faulty;
    });
    std::vector<LeftOutRow> faulty = std::move(parts.front());
    for (std::size_t i = 1; i < parts.size(); ++i) {
        faulty.insert(faulty.end(), parts[i].begin(), parts[i].end());
    }
    return faulty;
}

// Makes row of grid show what the table's file holds for it once a save has written it (a
// number that is not one as 0, a flag as 1 or 0, a text as its words read back), references
// resolved through the kept key indexes. Returns whether a cell changed; a row the rule leaves
// out is not written and is left as it is.
template <class Table>
bool showAsSaved(TStringGrid& grid, int row) {
    std::array<const KeyIndex*, Table::kColumns.size()> indexes{};
    for (std::size_t col = 0; col < indexes.size(); ++col) {
        if (const auto referenced = Table::kColumns[col].referenced) {
            indexes[col] = &keyIndexOf(*referenced());
        }
    }
    const auto resolved =
        protocol_detail::resolvedRow(indexes, protocol_detail::GridRowCells{grid, row});
    if (!checkResolved<Table>(resolved).ok()) return false;
    // Read back from the very text the save writes, so that the cells cannot differ from it.
    std::string text;
    formatResolved<Table>(resolved, text);
    RecordStream in(std::move(text));
    const std::optional<Cells<Table>> cells = readCells<Table>(in);
    if (!cells) return false;
    bool changed = false;
    for (std::size_t col = 0; col < cells->size(); ++col) {
        if (grid.Cells(static_cast<int>(col), row) == (*cells)[col]) continue;
        grid.setCells(static_cast<int>(col), row, (*cells)[col]);
        changed = true;
    }
    return changed;
}

namespace protocol_detail {
// Records a table file of this many bytes can hold at most, from the field breaks in them:
// every text field of a record ends in one. Enough to reserve a hash table that never grows.
template <TableDescriptor Table>
std::size_t recordsAtMost(std::string_view bytes) {
    std::size_t textFields = 0;
    for (const ColumnSpec& column : Table::kColumns) {
        if (column.kind == ColumnKind::Text || column.kind == ColumnKind::KeyText ||
            column.kind == ColumnKind::Reference) {
            ++textFields;
        }
    }
    const std::size_t breaks = countByte(bytes, '<');
    // The last record may end at the end of the file without its last break.
    return breaks / std::max<std::size_t>(textFields, 1) + 1;
}

// A key list of a file this large is placed in it (KeyList): its texts are read from the file
// when asked for rather than kept.
inline constexpr std::size_t kPlacedListBytes = std::size_t{1} << 20;

template <class Key>
using KeySet = absl::flat_hash_set<Key>;
// Each key to its entry in the key list.
template <class Key>
using KeyEntries = absl::flat_hash_map<Key, std::uint32_t>;
}  // namespace protocol_detail

// The keys of a keyed table's file, read once: the key of every record the table's reader
// gives, up to where reading ends, and the key list of the same reading.
template <KeyedTableDescriptor Table>
class KeyIndexOf final : public KeyIndex {
  public:
    using Key = typename Table::Key;

    KeyIndexOf(RecordStream& in, std::size_t records, const FileIdentity& identity)
        : KeyIndex(identity) {
        if (in.size() >= protocol_detail::kPlacedListBytes) placeList();
        // A placed list reads its texts later, from the file: none is read here.
        const auto reader =
            list_.placed() ? readKeyAndDetail<Table, false> : readKeyAndDetail<Table>;
        const std::vector<std::size_t> begins =
            splitPoints(in.bytes(), in.position(), protocol_detail::fieldsPerRecord<Table>());
        list_.reserve(records);
        if (begins.size() > 1 && !worthKeyThreads(in.size() - in.position())) {
            // Read on several threads, inserted here in file order: the first record of a key
            // counts.
            keys_.shard(0).reserve(records);
            forEachReadSplit<KeyAndDetail<Key>>(
                in, begins, reader, [](std::span<KeyAndDetail<Key>>) {},
                [&](std::span<KeyAndDetail<Key>> reads) { addAll(reads); });
            return;
        }
        if (begins.size() > 1) {
            // Read on several threads and inserted on several more, with what inserting them
            // here in file order would give.
            if (list_.placed()) {
                readSharded<KeyAndStart<Key>>(
                    in, begins, records, [](RecordStream& from) -> std::optional<KeyAndStart<Key>> {
                        std::optional<KeyAndDetail<Key>> read =
                            readKeyAndDetail<Table, false>(from);
                        if (!read) return std::nullopt;
                        return KeyAndStart<Key>{std::move(read->key), read->start};
                    });
            } else {
                readSharded<KeyAndDetail<Key>>(in, begins, records, reader);
            }
            return;
        }
        keys_.shard(0).reserve(records);
        // Inserted a batch at a time, their places fetched together first, as resolving rows
        // does.
        std::vector<KeyAndDetail<Key>> batch;
        batch.reserve(protocol_detail::kResolvedTogether);
        forEachRead(in, reader, [&](auto read, std::size_t) {
            batch.push_back(std::move(*read));
            if (batch.size() == protocol_detail::kResolvedTogether) {
                addAll(batch);
                batch.clear();
            }
            return true;
        });
        addAll(batch);
    }

    // The keys of records given as their keys and details, in order (a table held elsewhere
    // than in a file, such as a database): what the constructor above gives for a file whose
    // reading gives these.
    KeyIndexOf(std::vector<KeyAndDetail<Key>> records, const FileIdentity& identity)
        : KeyIndex(identity) {
        keys_.shard(0).reserve(records.size());
        list_.reserve(records.size());
        addAll(records);
    }

    void prefetch(const AnsiString& text) const override {
        // A small set stays in the cache anyway.
        if (size_ < 4096) return;
        if (const std::optional<Key> key = Table::prepareKey(text)) {
            prefetchIn(keys_.of(*key), *key);
        }
    }
    std::optional<AnsiString> resolve(const AnsiString& text) const override {
        const std::optional<Key> key = Table::prepareKey(text);
        if (!key || !keys_.of(*key).contains(*key)) return std::nullopt;
        return Table::referredAs(*key);
    }
    std::optional<std::size_t> entryOf(const AnsiString& text) const override {
        const std::optional<Key> key = Table::prepareKey(text);
        if (!key) return std::nullopt;
        const typename KeyShards<Key>::Map& keys = keys_.of(*key);
        const auto found = keys.find(*key);
        if (found == keys.end()) return std::nullopt;
        return found->second;
    }
    std::size_t size() const override { return size_; }
    void forEachKey(const std::function<void(std::string_view)>& visit) const override {
        for (std::size_t i = 0; i < keys_.count(); ++i) {
            for (const auto& [key, entry] : keys_.shard(i)) visit(keyTextOf(key).str());
        }
    }

  private:
    // The keys of in's records from begins on (splitPoints), read on several threads as Read
    // (by reader) and inserted on several more.
    template <class Read, class Reader>
    void readSharded(RecordStream& in, const std::vector<std::size_t>& begins, std::size_t records,
                     const Reader& reader) {
        using Hashed = HashedRead<Key, Read>;
        ShardedKeyBuilder<Key, Read> building(
            ShardedKeyBuilder<Key, Read>::shardsFor(records, splitReadingWorkers()), records);
        const auto readHashed = [&building, &reader](RecordStream& from) -> std::optional<Hashed> {
            std::optional<Read> read = reader(from);
            if (!read) return std::nullopt;
            const std::uint32_t shard = building.shardOf(read->key);
            return Hashed{std::move(*read), shard, nullptr};
        };
        forEachReadSplit<Hashed>(
            in, begins, readHashed,
            [placed = list_.placed()](std::span<Hashed> reads) {
                listTexts<Key, Read>(reads, placed);
            },
            [&](std::vector<Hashed>& reads, std::size_t from) { building.take(reads, from); });
        keys_ = building.finish(list_);
        size_ = keys_.size();
    }

    // Places the key list in the table's file, each entry's texts read from its record there.
    void placeList() {
        list_.placeIn(Table::kFile,
                      [this](RecordStream& in, std::size_t entry) -> std::optional<KeyList::Texts> {
                          std::optional<KeyAndDetail<Key>> read = readKeyAndDetail<Table>(in);
                          if (!read) return std::nullopt;
                          const typename KeyShards<Key>::Map& keys = keys_.of(read->key);
                          const auto found = keys.find(read->key);
                          if (found == keys.end() || found->second != entry) return std::nullopt;
                          return KeyList::Texts{keyTextOf(found->first), std::move(read->detail),
                                                std::move(read->more)};
                      });
    }

    // Each of reads in order into the one shard, each place fetched a batch ahead of its
    // insertion.
    void addAll(std::span<KeyAndDetail<Key>> reads) {
        constexpr std::size_t kAhead = protocol_detail::kResolvedTogether;
        typename KeyShards<Key>::Map& keys = keys_.shard(0);
        for (std::size_t i = 0; i < std::min(kAhead, reads.size()); ++i) {
            prefetchIn(keys, reads[i].key);
        }
        for (std::size_t i = 0; i < reads.size(); ++i) {
            if (i + kAhead < reads.size()) prefetchIn(keys, reads[i + kAhead].key);
            add(keys, std::move(reads[i]));
        }
        size_ = keys.size();
    }
    // The first record of a key gives its entry of the key list; later ones are not listed.
    void add(typename KeyShards<Key>::Map& keys, KeyAndDetail<Key> read) {
        const auto entry = static_cast<std::uint32_t>(list_.size());
        const auto [at, first] = keys.try_emplace(std::move(read.key), entry);
        if (first) {
            list_.add(keyTextOf(at->first).str(), read.detail.str(), read.more.str(), read.start);
        }
    }

    KeyShards<Key> keys_;
    std::size_t size_ = 0;  // keys, in every shard
};

namespace protocol_detail {
// What in read, with a hash of its bytes that stays cheap on large files. Such a hash is only
// ever compared with another one made here, in the same process.
inline FileIdentity keyedIdentityOf(const RecordStream& in) {
    FileIdentity identity = in.identity();
    if (identity.exists) identity.hash = pieceHashOf(in.bytes());
    return identity;
}
}  // namespace protocol_detail

template <KeyedTableDescriptor Table>
std::unique_ptr<KeyIndex> readKeyIndex(std::shared_ptr<const KeyIndex>& kept) {
    // The same bytes give the same keys. A stat alone could not tell: two writes within one
    // tick of the clock leave the same size and modification time. The bytes of a file kept
    // are compared a piece at a time, so that a large file is held whole only when it changed.
    if (kept && kept->identity().exists) {
        const FileIdentity now = hashedIdentityOf(Table::kFile);
        if (kept->identity().sameAs(now) && kept->identity().hash == now.hash) return nullptr;
    }
    RecordStream in;
    const bool opened = in.open(Table::kFile, false);
    const FileIdentity now = protocol_detail::keyedIdentityOf(in);
    if (kept && kept->identity().sameAs(now) && kept->identity().hash == now.hash) return nullptr;
    kept.reset();  // not two readings of a large file at once
    if (!opened) return std::make_unique<KeyIndexOf<Table>>(in, 0, now);
    return std::make_unique<KeyIndexOf<Table>>(
        in, protocol_detail::recordsAtMost<Table>(in.bytes()), now);
}

// A keyed table's key of a text as its finder compares keys, as bytes (a number key as the grid
// shows numbers); nullopt when the text can be no key, or the table has none.
template <class Table>
std::optional<std::string> comparableKeyOf(const AnsiString& text) {
    if constexpr (KeyedTableDescriptor<Table>) {
        const std::optional<typename Table::Key> key = Table::prepareKey(text);
        if (!key) return std::nullopt;
        return keyTextOf(*key).str();
    } else {
        return std::nullopt;
    }
}

// What a referring cell shows for the key of a text, or nullopt as above.
template <class Table>
std::optional<AnsiString> shownKeyOf(const AnsiString& text) {
    if constexpr (KeyedTableDescriptor<Table>) {
        const std::optional<typename Table::Key> key = Table::prepareKey(text);
        if (!key) return std::nullopt;
        return Table::referredAs(*key);
    } else {
        return std::nullopt;
    }
}

template <class Table>
constexpr auto readKeyIndexFor() {
    if constexpr (KeyedTableDescriptor<Table>) {
        return &readKeyIndex<Table>;
    } else {
        return static_cast<std::unique_ptr<KeyIndex> (*)(std::shared_ptr<const KeyIndex>&)>(
            nullptr);
    }
}

// The run-time view of a descriptor; each table's module instantiates it for its own.
template <class Table>
const TableInfo* tableInfoOf() {
    static_assert(
        std::tuple_size_v<std::remove_cvref_t<decltype(Table::kMembers)>> == Table::kColumns.size(),
        "kMembers names the record's member of every column, in column order");
    static_assert(descriptor_detail::layoutHoldsEachColumnOnce(Table::kColumns, Table::kLayout),
                  "kLayout places every column once, in a piece that holds its kind");
    static_assert(TableDescriptor<Table>);
    static constexpr TableInfo kInfo{
        .file = Table::kFile,
        .columns = Table::kColumns,
        .layout = Table::kLayout,
        .keyColumn = keyColumnOf(Table::kColumns),
        .load = loadTable<Table>,
        .loadOutcome = loadTableOutcome<Table>,
        .loadKeeping = loadTableKeeping<Table>,
        .loadBytes = loadTableBytes<Table>,
        .save = saveTable<Table>,
        .saveOutcome = saveTableOutcome<Table>,
        .checkRow = checkGridRow<Table>,
        .judgeRow = judgeGridRow<Table>,
        .faultyRows = faultyGridRows<Table>,
        .showAsSaved = showAsSaved<Table>,
        .readKeyIndex = readKeyIndexFor<Table>(),
        .keyOf = comparableKeyOf<Table>,
        .shownKey = shownKeyOf<Table>,
        .carryKeys = carryKeyChanges<Table>,
    };
    return &kInfo;
}
