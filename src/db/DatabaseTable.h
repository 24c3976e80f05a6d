#pragma once

// The load and save protocols of one table whose rows live in a registry database (Schema.h),
// written once for every table as TableProtocol.h writes them for the files. The rows go
// through the very rules a folder's go through: a load resolves each reference through the
// key index of the referenced table's rows, as the loader does through its file's; a save
// writes exactly the rows a save of the folder would write, each as its file would hold it
// (read back from the text a file save writes), in the same order.
//
//   DatabaseLoad loadFromDatabase<Table>(db, grid)
//       Fills grid with the table's rows by position, then the empty input row, all from one
//       snapshot of the database, taken once the tables it reads are locked for reading; the
//       version says which save the rows are of.
//   DatabaseSave saveToDatabase<Table>(db, grid, expected)
//       In one transaction under the registry's advisory lock: refuses (ChangedOnDisk) when
//       expected is given and the table has been saved since that version; else keeps the
//       replaced table as a version of its own (the newest kKeptVersions, Schema.h), writes the
//       rows that pass the rule into a new one by COPY, counts the version up and announces
//       the save on kSavedChannel.
//       Written: outcome.bytes holds the rows as dumpRecords would now give them, formatted
//       from the cells the save stored.
//       A role that may only read gets NotPermitted with the server's words; nothing changes.
//   Loads and saves resolve references through the key indexes kept on db
//   (Connection::keptKeys) where a referenced table is still at the version its index was
//   read at, and keep there those they read.
//   ImportedTable importRecords<Table>(db, in)
//       Appends the records a file's reader gives from in, up to where reading ends, as rows
//       holding the cells the loader gives before references are resolved.
//   dumpRecords<Table>(db, text)
//       Appends every row to text as the table's file would hold the record.

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "db/Connection.h"
#include "db/CopyText.h"
#include "db/CopyTogether.h"
#include "db/KeptKeys.h"
#include "db/KeptRows.h"
#include "db/MadeAhead.h"
#include "db/Schema.h"
#include "platform/TStringGrid.h"
#include "storage/KeyIndex.h"
#include "storage/Outcome.h"
#include "storage/RecordLayout.h"
#include "storage/RecordStream.h"
#include "storage/TableDescriptor.h"
#include "storage/TableProtocol.h"

struct DatabaseLoad {
    LoadOutcome outcome;
    std::int64_t version = 0;  // the table's version the rows are of
};

struct DatabaseSave {
    SaveOutcome outcome;
    // Written: the table's new version; ChangedOnDisk: the version the table has now.
    std::int64_t version = 0;
};

struct ImportedTable {
    int records = 0;
    std::optional<ReadingStop> stop;  // reading of the file ended early
    std::optional<ServerError> error;
};

namespace database_detail {
// The table's version now; FOR UPDATE holds its row until the transaction ends.
std::optional<std::int64_t> tableVersion(Connection& db, const TableInfo& table, bool forUpdate,
                                         std::optional<ServerError>& error);
LoadOutcome loadFailure(const ServerError& error);
SaveOutcome saveFailure(const ServerError& error);
// Runs sql with its parameters: nothing, or the server's error.
std::optional<ServerError> run(Connection& db, const std::string& sql,
                               const std::vector<std::optional<std::string>>& params = {});

template <TableDescriptor Table>
std::string selectRows() {
    const TableInfo& info = *tableInfoOf<Table>();
    return "COPY (SELECT " + sqlColumnList(info) + " FROM " + sqlTable(info) +
           " ORDER BY position) TO STDOUT";
}

// Every row of the table, as its cells, to visit in position order.
template <TableDescriptor Table, class Visit>
std::optional<ServerError> forEachRow(Connection& db, Visit&& visit) {
    std::vector<std::string> fields;
    std::optional<ServerError> malformed;
    std::optional<ServerError> error = db.copyOut(selectRows<Table>(), [&](std::string_view line) {
        splitCopyLine(line, fields);
        if (fields.size() != Table::kColumns.size()) {
            if (!malformed) malformed = ServerError{"", "a row with too few or too many columns"};
            return;
        }
        Cells<Table> cells;
        for (std::size_t col = 0; col < cells.size(); ++col) cells[col] = std::move(fields[col]);
        visit(std::move(cells));
    });
    return error ? error : malformed;
}

std::optional<std::int64_t> copyPosition(std::string_view field);

// Lines of a COPY as they came, gathered a batch at a time on the thread that receives them.
inline constexpr std::size_t kLinesPerBatch = 2048;
struct CopyLines {
    std::string bytes;
    std::vector<std::size_t> ends;  // where each line ends in bytes
};

// The rows of a batch of lines, each line beginning with the row's position; a line with too
// few or too many fields is left out and said in malformed. inOrder says whether the
// positions rise from line to line.
template <TableDescriptor Table>
struct ParsedRows {
    std::vector<Cells<Table>> rows;
    std::vector<std::int64_t> positions;  // each row's
    std::vector<RowHash> hashes;          // each row's stored cells', for a later save to compare
    std::optional<ServerError> malformed;
    bool inOrder = true;
    std::int64_t first = 0;  // the first and last positions
    std::int64_t last = 0;
};

template <TableDescriptor Table>
ParsedRows<Table> parseRows(const CopyLines& lines) {
    ParsedRows<Table> parsed;
    parsed.rows.reserve(lines.ends.size());
    parsed.positions.reserve(lines.ends.size());
    parsed.hashes.reserve(lines.ends.size());
    std::vector<std::string> fields;
    std::size_t begin = 0;
    for (const std::size_t end : lines.ends) {
        const std::string_view line(lines.bytes.data() + begin, end - begin);
        begin = end;
        splitCopyLine(line, fields);
        std::optional<std::int64_t> position;
        if (fields.size() == Table::kColumns.size() + 1) position = copyPosition(fields[0]);
        if (!position) {
            if (!parsed.malformed) {
                parsed.malformed = ServerError{"", "a row with too few or too many columns"};
            }
            continue;
        }
        if (parsed.rows.empty()) {
            parsed.first = *position;
        } else if (*position <= parsed.last) {
            parsed.inOrder = false;
        }
        parsed.last = *position;
        Cells<Table>& cells = parsed.rows.emplace_back();
        for (std::size_t col = 0; col < cells.size(); ++col) {
            cells[col] = std::move(fields[col + 1]);
        }
        parsed.positions.push_back(*position);
        parsed.hashes.push_back(rowHashOf(cells));
    }
    return parsed;
}

// The rows of one part of a table's read (a range of its pages, or the whole table), its
// lines (as Connection::copyOut gives them) taken apart a batch at a time on the thread that
// receives them, each line beginning with the row's position.
// What fails there (memory) is kept in failure, for the caller's thread to throw.
template <TableDescriptor Table>
struct RowPart {
    CopyLines batch;
    std::vector<ParsedRows<Table>> parsed;
    std::exception_ptr failure;

    void add(std::string_view line) {
        if (failure) return;
        try {
            batch.bytes += line;
            batch.ends.push_back(batch.bytes.size());
        } catch (...) {
            failure = std::current_exception();
            return;
        }
        if (batch.ends.size() == kLinesPerBatch) flush();
    }
    // Takes apart the lines not yet taken apart.
    void flush() {
        if (failure || batch.ends.empty()) return;
        try {
            parsed.push_back(parseRows<Table>(batch));
        } catch (...) {
            failure = std::current_exception();
        }
        batch.bytes.clear();
        batch.ends.clear();
    }
};

// Whether the rows of parts, taken in their order, come in rising positions: as a save
// stores them, and as the pages of a table hold them unless rows were changed in place.
template <TableDescriptor Table>
bool inPositionOrder(std::span<const RowPart<Table>> parts) {
    bool any = false;
    std::int64_t last = 0;
    for (const RowPart<Table>& part : parts) {
        for (const ParsedRows<Table>& batch : part.parsed) {
            if (batch.rows.empty()) continue;
            if (!batch.inOrder || (any && batch.first <= last)) return false;
            any = true;
            last = batch.last;
        }
    }
    return true;
}

// Where each row of parts, in their order, goes among them all in position order (empty when
// they come in position order): rows a save added or changed in place are stored after the
// others, or where a vacuum freed room, so a few stand out of order among many in order
// (those are sorted and merged in); any other order is sorted whole.
template <TableDescriptor Table>
std::vector<std::uint32_t> positionRanks(std::span<const RowPart<Table>> parts) {
    if (inPositionOrder<Table>(parts)) return {};
    std::vector<std::int64_t> positions;
    for (const RowPart<Table>& part : parts) {
        for (const ParsedRows<Table>& batch : part.parsed) {
            positions.insert(positions.end(), batch.positions.begin(), batch.positions.end());
        }
    }
    const std::size_t count = positions.size();
    const auto byPosition = [&](std::uint32_t a, std::uint32_t b) {
        return positions[a] < positions[b];
    };
    // A row goes with those in order when it comes after them and before the row after it.
    std::vector<std::uint32_t> inOrder;
    std::vector<std::uint32_t> apart;
    inOrder.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const bool after = inOrder.empty() || positions[k] > positions[inOrder.back()];
        const bool before = k + 1 == count || positions[k + 1] > positions[k];
        (after && before ? inOrder : apart).push_back(static_cast<std::uint32_t>(k));
    }
    std::vector<std::uint32_t> order(count);
    if (apart.size() > count / 4) {
        for (std::size_t k = 0; k < count; ++k) order[k] = static_cast<std::uint32_t>(k);
        std::sort(order.begin(), order.end(), byPosition);
    } else {
        std::sort(apart.begin(), apart.end(), byPosition);
        std::merge(inOrder.begin(), inOrder.end(), apart.begin(), apart.end(), order.begin(),
                   byPosition);
    }
    std::vector<std::uint32_t> ranks(count);
    for (std::size_t rank = 0; rank < count; ++rank) ranks[order[rank]] = static_cast<std::uint32_t>(rank);
    return ranks;
}

// What the rows of parts leave kept for a save to compare (KeptRows.h), each at its rank
// (positionRanks; empty: in their order).
template <TableDescriptor Table>
std::shared_ptr<const KeptRowList> keptRowsOf(std::span<const RowPart<Table>> parts,
                                              std::span<const std::uint32_t> ranks) {
    auto kept = std::make_shared<KeptRowList>();
    std::size_t k = 0;
    for (const RowPart<Table>& part : parts) {
        for (const ParsedRows<Table>& batch : part.parsed) {
            for (std::size_t row = 0; row < batch.positions.size(); ++row, ++k) {
                if (ranks.empty()) {
                    kept->push_back({batch.positions[row], batch.hashes[row]});
                } else {
                    if (kept->empty()) kept->resize(ranks.size());
                    (*kept)[ranks[k]] = {batch.positions[row], batch.hashes[row]};
                }
            }
        }
    }
    return kept;
}

// The rows of parts appended to grid in their order (or each at its rank: positionRanks),
// from the empty input row on (which stays the last, empty), their references resolved
// through indexes (nullptr: none) on other threads while the rows before them go into the
// grid here; counted in records. The first malformed row is the error.
template <TableDescriptor Table>
std::optional<ServerError> putRowsIntoGrid(
    std::span<RowPart<Table>> parts,
    const std::array<const KeyIndex*, Table::kColumns.size()>& indexes, TStringGrid& grid,
    int& records, std::span<const std::uint32_t> ranks = {}) {
    std::vector<ParsedRows<Table>*> batches;
    std::size_t count = 0;
    for (RowPart<Table>& part : parts) {
        for (ParsedRows<Table>& batch : part.parsed) {
            batches.push_back(&batch);
            count += batch.rows.size();
        }
    }
    const bool resolving = std::any_of(indexes.begin(), indexes.end(),
                                       [](const KeyIndex* index) { return index != nullptr; });
    const std::size_t threads =
        !resolving || batches.size() < 2
            ? 0
            : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8) - 1;
    MadeAhead<ParsedRows<Table>*> ahead(
        batches.size(), threads, 4 * threads + 2, [&](std::size_t k, ParsedRows<Table>*& batch) {
            batch = batches[k];
            if (resolving) protocol_detail::resolveInPlace(indexes, std::span(batch->rows));
        });
    std::optional<ServerError> malformed;
    const int first = grid.RowCount() - 1;
    int row = first;
    std::size_t taken = 0;
    grid.setRowCount(row + 1 + static_cast<int>(count));
    for (std::size_t k = 0; k < batches.size(); ++k) {
        ParsedRows<Table>& batch = *ahead.take();
        if (!malformed) malformed = std::move(batch.malformed);
        for (Cells<Table>& cells : batch.rows) {
            const int at = ranks.empty() ? row : first + static_cast<int>(ranks[taken]);
            for (std::size_t col = 0; col < cells.size(); ++col) {
                grid.setCells(static_cast<int>(col), at, std::move(cells[col]));
            }
            ++row;
            ++taken;
        }
        records += static_cast<int>(batch.rows.size());
        batch.rows = std::vector<Cells<Table>>();
    }
    return malformed;
}

// The rows of a keyed table's key index as the server gives them, a part of the table at a
// time: each row's position, key and detail (and more, where the table has it).
template <KeyedTableDescriptor Table>
struct KeyRows {
    using Key = typename Table::Key;
    // The column that tells namesakes apart (an owner's address), where the table has one.
    static constexpr int kMore = moreDetailColumnOf<Table>();
    static constexpr std::size_t kFields = kMore >= 0 ? 4 : 3;

    std::vector<KeyAndDetail<Key>> records;
    std::vector<std::int64_t> positions;
    bool inOrder = true;
    std::vector<std::string> fields;

    // "position, key, detail[, more]", quoted.
    static std::string columns() {
        std::string list = "position, " + sqlColumn(Table::kColumns[keyColumn<Table>()]) + ", " +
                           sqlColumn(Table::kColumns[Table::kDetailColumn]);
        if constexpr (kMore >= 0) list += ", " + sqlColumn(Table::kColumns[kMore]);
        return list;
    }

    void add(std::string_view line) {
        splitCopyLine(line, fields);
        if (fields.size() != kFields) return;
        const std::optional<std::int64_t> position = copyPosition(fields[0]);
        if (!position) return;
        if (!positions.empty() && *position <= positions.back()) inOrder = false;
        positions.push_back(*position);
        KeyAndDetail<Key> record;
        // As the file's reader gives a key: a number by the number extraction, which reads
        // back what the grid shows; a text as it stands.
        if constexpr (std::is_same_v<Key, std::uint32_t>) {
            record.key = cellNumber(AnsiString(fields[1]));
        } else {
            record.key = AnsiString(std::move(fields[1]));
        }
        record.detail = AnsiString(std::move(fields[2]));
        if constexpr (kMore >= 0) record.more = AnsiString(std::move(fields[3]));
        records.push_back(std::move(record));
    }
};

// The records of parts in position order when their positions are 0 to count - 1, each once,
// as saves write them; empty otherwise.
template <KeyedTableDescriptor Table>
std::vector<KeyAndDetail<typename Table::Key>*> placedByPosition(std::span<KeyRows<Table>> parts,
                                                                 std::size_t count) {
    std::vector<KeyAndDetail<typename Table::Key>*> placed(count, nullptr);
    for (KeyRows<Table>& part : parts) {
        for (std::size_t k = 0; k < part.records.size(); ++k) {
            const std::int64_t position = part.positions[k];
            if (position < 0 || static_cast<std::size_t>(position) >= count ||
                placed[static_cast<std::size_t>(position)] != nullptr) {
                return {};
            }
            placed[static_cast<std::size_t>(position)] = &part.records[k];
        }
    }
    return placed;
}

// The key index of rows read in parts, the parts in the order the server stores them. They
// are read as the server stores them, which costs it less than a read in order through the
// key, and put in position order here: the order a table was written in is not the order its
// pages hold the rows.
template <KeyedTableDescriptor Table>
std::unique_ptr<KeyIndex> keyIndexOfRows(std::span<KeyRows<Table>> parts, FileIdentity identity) {
    using Key = typename Table::Key;
    std::size_t count = 0;
    bool inOrder = true;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        count += parts[k].records.size();
        inOrder = inOrder && parts[k].inOrder;
        if (k > 0 && inOrder && !parts[k].positions.empty() && !parts[k - 1].positions.empty() &&
            parts[k].positions.front() <= parts[k - 1].positions.back()) {
            inOrder = false;
        }
    }
    std::vector<KeyAndDetail<Key>> records;
    records.reserve(count);
    if (inOrder) {
        for (KeyRows<Table>& part : parts) {
            for (KeyAndDetail<Key>& record : part.records) records.push_back(std::move(record));
        }
    } else if (const std::vector<KeyAndDetail<Key>*> placed = placedByPosition(parts, count);
               !placed.empty()) {
        for (KeyAndDetail<Key>* record : placed) records.push_back(std::move(*record));
    } else {
        // The first match of a key counts, so the records go in position order.
        std::vector<std::pair<std::int64_t, KeyAndDetail<Key>*>> order;
        order.reserve(count);
        for (KeyRows<Table>& part : parts) {
            for (std::size_t k = 0; k < part.records.size(); ++k) {
                order.emplace_back(part.positions[k], &part.records[k]);
            }
        }
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [position, record] : order) records.push_back(std::move(*record));
    }
    for (KeyRows<Table>& part : parts) part = KeyRows<Table>();
    return std::make_unique<KeyIndexOf<Table>>(std::move(records), identity);
}

// The key index of a keyed table's rows, read on db alone.
template <KeyedTableDescriptor Table>
std::unique_ptr<KeyIndex> readKeyIndex(Connection& db, std::optional<ServerError>& error,
                                       FileIdentity identity = FileIdentity{.exists = true}) {
    KeyRows<Table> rows;
    const std::string sql = "COPY " + sqlTable(*tableInfoOf<Table>()) + " (" +
                            KeyRows<Table>::columns() + ") TO STDOUT";
    error = db.copyOut(sql, [&](std::string_view line) { rows.add(line); });
    return keyIndexOfRows<Table>(std::span(&rows, 1), identity);
}

// How many parts a table's rows are read in side by side, and how many pages it has: a part
// for every few thousand pages, up to most (pagePartsOf; keyPartsOf: a few per table, as the
// processors allow); one where the server cannot read a range of pages alone (before version
// 14) or the size cannot be told.
struct KeyParts {
    std::size_t count = 1;
    std::size_t pages = 0;
};
KeyParts keyPartsOf(Connection& db, const TableInfo& table);
KeyParts pagePartsOf(Connection& db, const TableInfo& table, std::size_t most);

// The COPY of part k of count of a table's rows, the columns given (quoted, parted by
// commas): a range of its pages, the last to the table's end; the whole table as stored when
// count is 1.
CopyOutPart pageRangePart(const TableInfo& table, const std::string& columns, std::size_t k,
                          std::size_t count, std::size_t pages);

// The versions of tables now, in their order (nullopt for a table without its row); error
// set when they cannot be read.
std::vector<std::optional<std::int64_t>> tableVersions(Connection& db,
                                                       std::span<const TableInfo* const> tables,
                                                       std::optional<ServerError>& error);

// The key indexes of the tables Table's columns refer to (nullptr elsewhere).
template <TableDescriptor Table>
struct ReferencedIndexes {
    std::array<std::shared_ptr<const KeyIndex>, Table::kColumns.size()> owned;
    std::array<const KeyIndex*, Table::kColumns.size()> indexes{};
    // Every index was kept and none is read: set before meanwhile runs.
    bool allKept = false;
};

// Where the parts of a read of keys may go: on db alone; on connections of their own as well,
// reading what is committed (a save, whose lock holds every save of the registry off); or on
// connections of their own in db's snapshot (a load), exported for them.
enum class KeysBeside { No, Committed, InSnapshot };

// Reads of other rows of the same snapshot, run with the keys' parts as they are run, and the
// pages they read in all.
struct OtherParts {
    std::vector<CopyOutPart> parts;
    std::size_t pages = 0;
};

// Reads the keys of the tables Table refers to, together: large tables in parts, each part
// on a connection of its own where beside allows and the tables are large enough to be worth
// the connections (copyOutTogether); each table's index is made on the thread that read its
// last part while the other parts are still read.
// meanwhile, when given, is run with db while the other connections read, or after the
// keys where they read on db alone; its error comes after theirs. kept, when given, holds
// indexes read before: one of a table still at its version is used again rather than read,
// and those read are kept there. others are read with the keys' parts, after them where
// they read on db alone.
template <TableDescriptor Table>
std::optional<ServerError> readReferencedIndexes(
    Connection& db, ReferencedIndexes<Table>& out, KeysBeside beside = KeysBeside::No,
    const std::function<std::optional<ServerError>()>& meanwhile = {}, KeptKeys* kept = nullptr,
    OtherParts others = {}) {
    // Fewer pages in all are read sooner than other connections are opened.
    constexpr std::size_t kPagesBeside = 256;
    std::vector<const TableInfo*> tables;
    for (const ColumnSpec& column : Table::kColumns) {
        if (column.kind == ColumnKind::Reference) tables.push_back(column.referenced());
    }
    std::vector<std::optional<std::int64_t>> versions(tables.size());
    if (kept != nullptr) {
        std::optional<ServerError> error;
        versions = tableVersions(db, tables, error);
        if (error) return error;
    }
    // One table's index, made once its last part is read.
    struct Making {
        std::atomic<std::size_t> left{0};
        std::function<void()> make;
        std::exception_ptr failure;
        std::size_t col = 0;
        const TableInfo* table = nullptr;
        std::optional<std::int64_t> version;
    };
    std::deque<Making> making;
    std::vector<CopyOutPart> parts;
    std::size_t pages = others.pages;
    std::size_t which = 0;
    layout_detail::forEachColumn<Table>([&](auto column) {
        constexpr std::size_t col = column.value;
        if constexpr (Table::kColumns[col].kind == ColumnKind::Reference) {
            using Referenced = layout_detail::ReferencedTable<layout_detail::MemberOf<Table, col>>;
            const TableInfo& info = *tableInfoOf<Referenced>();
            const std::optional<std::int64_t> version = versions[which++];
            if (kept != nullptr && version) {
                if (std::shared_ptr<const KeyIndex> index = kept->find(info, *version)) {
                    out.owned[col] = index;
                    out.indexes[col] = index.get();
                    return;
                }
            }
            KeyParts split;
            if (beside != KeysBeside::No) split = keyPartsOf(db, info);
            pages += split.pages;
            auto rows = std::make_shared<std::vector<KeyRows<Referenced>>>(split.count);
            Making& each = making.emplace_back();
            each.left = split.count;
            each.col = col;
            each.table = &info;
            each.version = version;
            each.make = [&out, rows] {
                out.owned[col] = keyIndexOfRows<Referenced>(*rows, FileIdentity{.exists = true});
                out.indexes[col] = out.owned[col].get();
            };
            for (std::size_t k = 0; k < split.count; ++k) {
                CopyOutPart part = pageRangePart(info, KeyRows<Referenced>::columns(), k,
                                                 split.count, split.pages);
                part.line = [&row = (*rows)[k]](std::string_view line) { row.add(line); };
                part.done = [&each] {
                    if (each.left.fetch_sub(1) != 1) return;
                    try {
                        each.make();
                    } catch (...) {
                        each.failure = std::current_exception();
                    }
                };
                parts.push_back(std::move(part));
            }
        }
    });
    out.allKept = making.empty();
    for (CopyOutPart& part : others.parts) parts.push_back(std::move(part));
    std::optional<ServerError> error;
    const auto alone = [&] {
        for (CopyOutPart& part : parts) {
            if (!error) error = copyOutTogether(db, std::span(&part, 1));
        }
        if (!error && meanwhile) error = meanwhile();
    };
    if (beside == KeysBeside::No || pages < kPagesBeside) {
        alone();
    } else if (beside == KeysBeside::Committed) {
        error = copyOutTogether(db, parts, {}, meanwhile);
    } else if (const std::optional<std::string> snapshot = exportedSnapshot(db, error)) {
        error = copyOutTogether(db, parts, *snapshot, meanwhile);
    } else if (!error) {
        alone();
    }
    if (error) return error;
    for (Making& each : making) {
        if (each.failure) std::rethrow_exception(each.failure);
        if (kept != nullptr && each.version && out.owned[each.col]) {
            kept->keep(*each.table, *each.version, out.owned[each.col]);
        }
    }
    return std::nullopt;
}

// The table and the tables its columns refer to.
template <TableDescriptor Table>
std::span<const TableInfo* const> readTables() {
    static const std::vector<const TableInfo*> kTables = [] {
        std::vector<const TableInfo*> tables{tableInfoOf<Table>()};
        for (const ColumnSpec& column : Table::kColumns) {
            if (column.kind == ColumnKind::Reference) tables.push_back(column.referenced());
        }
        return tables;
    }();
    return kTables;
}

// A row of cells in COPY's text form, its position first.
template <class Cells>
void appendRow(std::string& data, std::int64_t position, const Cells& cells) {
    data += std::to_string(position);
    for (const AnsiString& cell : cells) {
        data += '\t';
        appendCopyField(data, cell.str());
    }
    data += '\n';
}

// binary: in COPY's binary form; frozen: into a table this transaction made (a save's whole),
// the rows stored as a vacuum would leave them, so that the first load after the save need not
// mark every page it reads.
template <TableDescriptor Table>
std::string copyRowsIn(bool binary = false, bool frozen = false) {
    const TableInfo& info = *tableInfoOf<Table>();
    return "COPY " + sqlTable(info) + " (position, " + sqlColumnList(info) + ") FROM STDIN" +
           (binary ? (frozen ? " (FORMAT binary, FREEZE)" : " (FORMAT binary)") : "");
}

// A row of cells in COPY's binary form, its position 0 for the caller to put in (at 2 bytes
// past where the row begins: putBinaryInt64); false where a cell has no equivalent in the
// session's encoding.
template <class Cells>
bool appendBinaryRow(std::string& data, const Cells& cells, const SessionText* utf8) {
    appendBinaryFieldCount(data, static_cast<int>(cells.size()) + 1);
    appendBinaryInt64(data, 0);
    for (const AnsiString& cell : cells) {
        if (!appendBinaryText(data, cell.str(), utf8)) return false;
    }
    return true;
}

// Rows of a save made together, to send as one piece of a COPY.
inline constexpr std::size_t kRowsPerPiece = 4096;
struct RowsPiece {
    std::string data;  // the rows to write, in COPY's binary form
    std::string text;  // every row the table holds after the save, as dumpRecords gives it
    std::vector<LeftOutRow> leftOut;
    std::vector<KeptRow> kept;       // each grid row's, as the table holds it after the save
    std::vector<std::int64_t> gone;   // a save of changes: the positions of rows replaced or left
    std::vector<std::int64_t> added;  // and the positions of rows it adds
    std::size_t written = 0;          // rows in data
    bool unconvertible = false;
    bool noRoom = false;  // a row that came back between two others finds no position there
};

// Where a save of changes puts the rows of a grid that were not stored at its last load or
// save (left out then, or new at its end): a run of them between two stored rows takes the
// positions after the row before, up to the row after; a row that would reach it has no room
// (nullopt). A save of the whole table stores each row at its grid row's number, so a row it
// left out finds its place free.
class RowsBetween {
  public:
    explicit RowsBetween(const KeptRowList& kept) : kept_(kept) {}
    // The position for grid row row, which kept has as not stored or does not have.
    std::optional<std::int64_t> positionOf(std::size_t row) {
        if (row < runBegin_ || row >= runEnd_) findRun(row);
        const std::int64_t position = before_ + static_cast<std::int64_t>(row - runBegin_) + 1;
        if (position >= after_) return std::nullopt;
        return position;
    }

  private:
    void findRun(std::size_t row) {
        runBegin_ = std::min(row, kept_.size());
        while (runBegin_ > 0 && !kept_[runBegin_ - 1].stored()) --runBegin_;
        before_ = runBegin_ > 0 ? kept_[runBegin_ - 1].position : -1;
        runEnd_ = row;
        while (runEnd_ < kept_.size() && !kept_[runEnd_].stored()) ++runEnd_;
        if (runEnd_ < kept_.size()) {
            after_ = kept_[runEnd_].position;
        } else {
            after_ = kNoneAfter;
            runEnd_ = static_cast<std::size_t>(-1);
        }
    }
    const KeptRowList& kept_;
    std::size_t runBegin_ = 1;
    std::size_t runEnd_ = 0;
    static constexpr std::int64_t kNoneAfter = std::numeric_limits<std::int64_t>::max();
    std::int64_t before_ = -1;
    std::int64_t after_ = kNoneAfter;
};

// A save of changes gives way to a save of the whole table past this share of changed rows:
// a row changed costs the server several times what a row of a whole table costs.
inline constexpr std::size_t kMostChangedShare = 8;  // one row in eight

// Whether the database has what a save of changes needs (schema version 3 on).
bool savesChanges(Connection& db, std::optional<ServerError>& error);
}  // namespace database_detail

template <TableDescriptor Table>
DatabaseLoad loadFromDatabase(Connection& db, TStringGrid& grid) {
    using namespace database_detail;
    constexpr int columns = columnCount<Table>();
    if (grid.ColCount() < columns) grid.setColCount(columns);
    const auto empty = [&] {
        grid.setRowCount(1);
        protocol_detail::clearRow(grid, 0, columns);
    };
    empty();
    DatabaseLoad load;
    const auto failed = [&](const ServerError& error) {
        empty();
        load.outcome = loadFailure(error);
        return load;
    };
    const TableInfo& info = *tableInfoOf<Table>();
    // One snapshot for the rows and the keys they are resolved by.
    Transaction transaction(db, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    if (transaction.beginError()) return failed(*transaction.beginError());
    if (auto error = lockForReading(db, readTables<Table>())) return failed(*error);
    // The rows are read as the server stores them, which costs it less than a read through the
    // position's index (saves store them in position order), a range of pages on each of a few
    // connections while the keys are read beside, and joined in the order of their pages.
    const std::string columnList = "position, " + sqlColumnList(info);
    const KeyParts split = pagePartsOf(
        db, info, std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 6));
    std::vector<RowPart<Table>> rows(split.count);
    OtherParts others;
    others.pages = split.pages;
    for (std::size_t k = 0; k < split.count; ++k) {
        CopyOutPart part = pageRangePart(info, columnList, k, split.count, split.pages);
        part.line = [&part = rows[k]](std::string_view line) { part.add(line); };
        others.parts.push_back(std::move(part));
    }
    ReferencedIndexes<Table> referenced;
    if (auto error = readReferencedIndexes<Table>(db, referenced, KeysBeside::InSnapshot, {},
                                                  &db.keptKeys(), std::move(others))) {
        return failed(*error);
    }
    for (RowPart<Table>& part : rows) {
        part.flush();
        if (part.failure) std::rethrow_exception(part.failure);
    }
    const std::vector<std::uint32_t> ranks = positionRanks<Table>(rows);
    std::optional<ServerError> versionError;
    const std::optional<std::int64_t> version = tableVersion(db, info, false, versionError);
    if (!version) return failed(*versionError);
    if (auto error = putRowsIntoGrid<Table>(rows, referenced.indexes, grid, load.outcome.records,
                                            ranks)) {
        return failed(*error);
    }
    // Read in the snapshot, so of a committed version whatever becomes of the transaction.
    db.keptRows().keep(info, *version, keptRowsOf<Table>(rows, ranks));
    protocol_detail::clearRow(grid, grid.RowCount() - 1, columns);
    if (auto error = transaction.commit()) return failed(*error);
    load.version = *version;
    load.outcome.identity.exists = true;
    return load;
}

template <TableDescriptor Table>
DatabaseSave saveToDatabase(Connection& db, const TStringGrid& grid,
                            std::optional<std::int64_t> expected) {
    using namespace database_detail;
    const TableInfo& info = *tableInfoOf<Table>();
    DatabaseSave save;
    if (grid.ColCount() < columnCount<Table>()) {
        save.outcome.status = SaveOutcome::Status::GridTooNarrow;
        return save;
    }
    const auto failed = [&](const ServerError& error) {
        save.outcome = saveFailure(error);
        return save;
    };
    Transaction transaction(db);
    if (transaction.beginError()) return failed(*transaction.beginError());
    // Another clerk's save holds the lock for as long as its transaction; waiting longer than
    // this is answered as a folder's lock that is held too long.
    if (auto error = run(db, "SET LOCAL lock_timeout = '10s'")) return failed(*error);
    if (auto error = run(db, "SELECT pg_advisory_xact_lock($1)", {std::to_string(kRegistryLock)})) {
        return failed(*error);
    }
    std::optional<ServerError> versionError;
    const std::optional<std::int64_t> current = tableVersion(db, info, true, versionError);
    if (!current) return failed(*versionError);
    if (expected && *expected != *current) {
        save.outcome.status = SaveOutcome::Status::ChangedOnDisk;
        save.version = *current;
        return save;
    }
    // The rows this connection last read or wrote of the table, when it is still at that
    // version: only the rows that differ from them are written.
    const KeptRowList* before = db.keptRows().find(info, *current);
    if (before != nullptr) {
        std::optional<ServerError> error;
        if (!savesChanges(db, error)) before = nullptr;
        if (error) return failed(*error);
    }
    ReferencedIndexes<Table> referenced;
    const int rows = grid.RowCount();
    const std::size_t pieces = (static_cast<std::size_t>(rows) + kRowsPerPiece - 1) / kRowsPerPiece;
    const SessionText* utf8 = db.sessionText();
    // Piece k of the rows: all of them (whole: each at its grid row's number) or those that
    // differ from before.
    const auto make = [&](std::size_t k, RowsPiece& piece, const KeptRowList* compared) {
        piece = RowsPiece();
        std::string text;
        const int last = std::min(rows, static_cast<int>((k + 1) * kRowsPerPiece));
        std::optional<RowsBetween> between;
        if (compared != nullptr) between.emplace(*compared);
        const auto keptAt = [&](int row) -> const KeptRow* {
            if (compared == nullptr || static_cast<std::size_t>(row) >= compared->size() ||
                !(*compared)[static_cast<std::size_t>(row)].stored()) {
                return nullptr;
            }
            return &(*compared)[static_cast<std::size_t>(row)];
        };
        constexpr int kTogether = static_cast<int>(protocol_detail::kResolvedTogether);
        for (int first = static_cast<int>(k * kRowsPerPiece); first < last; first += kTogether) {
            const int end = std::min(last, first + kTogether);
            for (int row = first; row < end; ++row) {
                protocol_detail::prefetchRow(referenced.indexes,
                                             protocol_detail::GridRowCells{grid, row});
            }
            for (int row = first; row < end; ++row) {
                const KeptRow* was = keptAt(row);
                const auto resolved = protocol_detail::resolvedRow(
                    referenced.indexes, protocol_detail::GridRowCells{grid, row});
                const RowFault fault = checkResolved<Table>(resolved);
                if (!fault.ok()) {
                    piece.leftOut.push_back({row, fault});
                    piece.kept.push_back(KeptRow{});
                    if (was != nullptr) piece.gone.push_back(was->position);
                    continue;
                }
                // The cells as the file a folder's save writes would give them back.
                text.clear();
                formatResolved<Table>(resolved, text);
                RecordStream in(std::move(text));
                text = std::string();
                const std::optional<Cells<Table>> cells = readCells<Table>(in);
                const auto& stored = cells ? *cells : resolved.cells;
                {
                    ResolvedRow<Table::kColumns.size()> asStored;
                    asStored.cells = stored;
                    formatResolved<Table>(asStored, piece.text);
                }
                const RowHash hash = rowHashOf(stored);
                if (was != nullptr && was->hash == hash) {
                    piece.kept.push_back(*was);
                    continue;
                }
                std::int64_t position = row;
                if (was != nullptr) {
                    position = was->position;
                    piece.gone.push_back(position);
                } else if (between) {
                    const std::optional<std::int64_t> free =
                        between->positionOf(static_cast<std::size_t>(row));
                    if (!free) {
                        piece.noRoom = true;
                        return;
                    }
                    position = *free;
                    piece.added.push_back(position);
                }
                const std::size_t at = piece.data.size() + 2;
                if (!appendBinaryRow(piece.data, stored, utf8)) {
                    piece.unconvertible = true;
                    return;
                }
                putBinaryInt64(piece.data, at, position);
                piece.kept.push_back({position, hash});
                ++piece.written;
            }
        }
    };
    // A small table is made here, as it is sent.
    const std::size_t threads =
        pieces < 2 ? 0 : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8) - 1;
    auto kept = std::make_shared<KeptRowList>();
    kept->reserve(static_cast<std::size_t>(rows));
    std::size_t stored = 0;  // rows the table holds after the save
    auto text = std::make_shared<std::string>();
    const auto take = [&](RowsPiece& piece) {
        kept->insert(kept->end(), piece.kept.begin(), piece.kept.end());
        *text += piece.text;
        stored += piece.kept.size() - piece.leftOut.size();
        save.outcome.leftOut.insert(save.outcome.leftOut.end(), piece.leftOut.begin(),
                                    piece.leftOut.end());
    };
    // Counts the version up, announces the save and commits; the rows written stay kept
    // once the transaction commits (here, or in the caller's).
    const auto finish = [&]() -> DatabaseSave {
        const std::string next = std::to_string(*current + 1);
        if (auto error = run(db,
                             "UPDATE registry_tables SET version = $2::bigint, saved_at = now()"
                             " WHERE name = $1",
                             {tableKey(info), next})) {
            return failed(*error);
        }
        if (auto error = run(db, "SELECT pg_notify($1, $2)",
                             {std::string(kSavedChannel), tableKey(info) + " " + next})) {
            return failed(*error);
        }
        db.keptRows().keepOnCommit(info, *current + 1, kept);
        if (auto error = transaction.commit()) return failed(*error);
        save.version = *current + 1;
        save.outcome.rowsWritten = static_cast<int>(stored);
        save.outcome.written.exists = true;
        save.outcome.bytes = std::move(text);
        return save;
    };

    if (before != nullptr) {
        if (auto error = readReferencedIndexes<Table>(db, referenced, KeysBeside::Committed, {},
                                                      &db.keptKeys())) {
            return failed(*error);
        }
        // The changes gathered whole, since the rows they replace must leave before they come.
        const std::size_t most = std::max<std::size_t>(before->size(), 1) / kMostChangedShare;
        std::vector<std::int64_t> gone;
        std::vector<std::int64_t> added;
        std::vector<std::string> data;
        std::size_t changed = 0;
        bool tooMany = false;
        {
            MadeAhead<RowsPiece> ahead(pieces, threads, 2 * threads + 2,
                                       [&](std::size_t k, RowsPiece& piece) { make(k, piece, before); });
            for (std::size_t k = 0; k < pieces && !tooMany; ++k) {
                RowsPiece& piece = ahead.take();
                changed += piece.gone.size() + piece.written;
                tooMany = piece.unconvertible || piece.noRoom || changed > most;
                if (tooMany) break;
                take(piece);
                gone.insert(gone.end(), piece.gone.begin(), piece.gone.end());
                added.insert(added.end(), piece.added.begin(), piece.added.end());
                if (!piece.data.empty()) data.push_back(std::move(piece.data));
            }
        }
        // Rows kept past the grid's end are gone with it.
        for (std::size_t row = static_cast<std::size_t>(rows); !tooMany && row < before->size();
             ++row) {
            if (!(*before)[row].stored()) continue;
            gone.push_back((*before)[row].position);
            tooMany = ++changed > most;
        }
        if (!tooMany) {
            const auto arrayOf = [](const std::vector<std::int64_t>& positions) {
                std::string array = "{";
                for (const std::int64_t position : positions) {
                    if (array.size() > 1) array += ',';
                    array += std::to_string(position);
                }
                return array + '}';
            };
            if (auto error = run(db,
                                 "SELECT registry_change_rows($1, $2::text[], $3::bigint,"
                                 " $4::integer, $5::bigint[], $6::bigint[])",
                                 {tableKey(info), columnNameArray(info), std::to_string(*current),
                                  std::to_string(kKeptVersions), arrayOf(gone), arrayOf(added)})) {
                return failed(*error);
            }
            if (!data.empty()) {
                std::size_t sent = 0;
                const auto produce = [&](std::string& piece) {
                    piece += data[sent];
                    data[sent++] = std::string();
                    return sent < data.size() ? Connection::Piece::More : Connection::Piece::Last;
                };
                if (auto error = db.copyInBinary(copyRowsIn<Table>(true), produce)) {
                    return failed(*error);
                }
            }
            return finish();
        }
        kept->clear();
        text->clear();
        stored = 0;
        save.outcome.leftOut.clear();
    }

    std::optional<MadeAhead<RowsPiece>> ahead;
    const auto startMaking = [&] {
        ahead.emplace(pieces, threads, 2 * threads + 2,
                      [&](std::size_t k, RowsPiece& piece) { make(k, piece, nullptr); });
    };
    // The table as it stands becomes the kept version, while the keys are read; the rows go
    // into a new one, sent a piece at a time while the next ones are made on other threads.
    // With every key kept the first pieces are made while the table is replaced.
    const auto replace = [&] {
        if (referenced.allKept) startMaking();
        return run(db, "SELECT registry_replace_rows($1, $2::text[], $3::bigint, $4::integer)",
                   {tableKey(info), columnNameArray(info), std::to_string(*current),
                    std::to_string(kKeptVersions)});
    };
    if (auto error = readReferencedIndexes<Table>(db, referenced, KeysBeside::Committed, replace,
                                                  &db.keptKeys())) {
        return failed(*error);
    }
    if (!ahead) startMaking();
    std::size_t sent = 0;
    const auto produce = [&](std::string& data) {
        if (sent == pieces) return Connection::Piece::Last;
        RowsPiece& piece = ahead->take();
        ++sent;
        if (piece.unconvertible) return Connection::Piece::Unconvertible;
        take(piece);
        data += piece.data;
        return sent < pieces ? Connection::Piece::More : Connection::Piece::Last;
    };
    if (auto error = db.copyInBinary(copyRowsIn<Table>(true, true), produce)) return failed(*error);
    // The index is built by a few processes at once: the server gives a build one more for
    // every 32 MB of maintenance_work_mem, so it gets enough for four (less than the server's
    // own settings give, never), for this transaction only; max_parallel_workers still caps them.
    if (auto error = run(db,
                         "SELECT set_config('max_parallel_maintenance_workers',"
                         " greatest(current_setting('max_parallel_maintenance_workers')::int, 4)"
                         "::text, true), set_config('maintenance_work_mem', greatest(pg_size_bytes("
                         "current_setting('maintenance_work_mem')) / 1024, 262144)::text || 'kB',"
                         " true)")) {
        return failed(*error);
    }
    if (auto error = run(db, "SELECT registry_index_rows($1)", {tableKey(info)})) {
        return failed(*error);
    }
    return finish();
}

template <TableDescriptor Table>
ImportedTable importRecords(Connection& db, RecordStream& in) {
    ImportedTable imported;
    std::string data;
    imported.stop = forEachRead(in, readCells<Table>, [&](auto cells, std::size_t) {
        database_detail::appendRow(data, imported.records++, *cells);
        return true;
    });
    imported.error = db.copyIn(database_detail::copyRowsIn<Table>(), data);
    return imported;
}

template <TableDescriptor Table>
std::optional<ServerError> dumpRecords(Connection& db, std::string& text) {
    return database_detail::forEachRow<Table>(db, [&](Cells<Table> cells) {
        ResolvedRow<Table::kColumns.size()> row;
        row.cells = std::move(cells);
        formatResolved<Table>(row, text);
    });
}

// The protocols of one table, for code that picks a table by a value.
struct DatabaseTable {
    const TableInfo* table;
    DatabaseLoad (*load)(Connection& db, TStringGrid& grid);
    DatabaseSave (*save)(Connection& db, const TStringGrid& grid,
                         std::optional<std::int64_t> expected);
    ImportedTable (*import)(Connection& db, RecordStream& in);
    std::optional<ServerError> (*dump)(Connection& db, std::string& text);
    // Keyed tables: the key index of the rows, with identity as its own (nullptr elsewhere).
    std::unique_ptr<KeyIndex> (*keyIndex)(Connection& db, std::optional<ServerError>& error,
                                          FileIdentity identity);
};

// The database protocols of one of the six tables.
const DatabaseTable& databaseTableOf(const TableInfo& table);
