#pragma once

// A table's reader, formatter, validity rule, row constructor and display, made from its
// descriptor's declaration (TableDescriptor.h): its columns, its record layout and the
// record's member of each column. Nothing here knows a table by name.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "platform/AnsiString.h"
#include "platform/SysUtils.h"
#include "platform/TStringGrid.h"
#include "storage/CellRules.h"
#include "storage/RecordStream.h"
#include "storage/RowFault.h"
#include "storage/TableDescriptor.h"

// The first record of the table's file whose key matches key (TableProtocol.h).
template <KeyedTableDescriptor Table>
std::unique_ptr<typename Table::Record> findRecord(const AnsiString& key);

// The cells of one row of Table, in column order.
template <TableDescriptor Table>
using Cells = std::array<AnsiString, Table::kColumns.size()>;

namespace layout_detail {
template <TableDescriptor Table, std::size_t Col>
using MemberOf = typename descriptor_detail::MemberType<
    std::remove_cvref_t<decltype(std::get<Col>(Table::kMembers))>>::type;

// The table a reference member's records come from.
template <class Pointer>
using ReferencedTable = typename TableOfRecord<typename Pointer::element_type>::type;

// Calls visit(std::integral_constant<std::size_t, Col>) for every column, in column order.
template <TableDescriptor Table, class Visit>
void forEachColumn(Visit&& visit) {
    [&]<std::size_t... Col>(std::index_sequence<Col...>) {
        (visit(std::integral_constant<std::size_t, Col>{}), ...);
    }
    (std::make_index_sequence<Table::kColumns.size()>());
}

// Calls visit(std::integral_constant<std::size_t, Col>) for column col alone.
template <TableDescriptor Table, class Visit>
void visitColumn(int col, Visit&& visit) {
    forEachColumn<Table>([&](auto column) {
        if (static_cast<int>(column.value) == col) visit(column);
    });
}

// Reads one record of Table from in, piece by piece as its layout states, handing the values
// to sink: sink.number(col, value), sink.flag(col, value) and, for the fields sink.wants(col),
// sink.text(col, text), after sink.fieldAt(col, span) where the sink has it; other fields are
// passed over. False where the table's reader gives no
// record: the end test held before a piece but the first, or between a number and its flag.
template <TableDescriptor Table, class Sink>
bool readLayout(RecordStream& in, Sink& sink) {
    bool first = true;
    for (const LayoutPiece& piece : Table::kLayout) {
        if (piece.kind == LayoutPiece::Kind::BlankLine) continue;
        if (!first && atEnd(in)) return false;
        first = false;
        if (piece.kind == LayoutPiece::Kind::NumberLine) {
            std::uint32_t number = 0;
            in.extractNumber(number);
            if (piece.flagColumn >= 0) {
                if (atEnd(in)) return false;
                std::uint32_t flag = 0;
                in.extractNumber(flag);
                sink.flag(piece.flagColumn, flag == 1);
            }
            sink.number(piece.column, number);
        } else if (sink.wants(piece.column)) {
            const RecordStream::FieldSpan span = in.scanField();
            // A sink that rewrites fields in place needs to know where each one stands.
            if constexpr (requires { sink.fieldAt(piece.column, span); }) {
                sink.fieldAt(piece.column, span);
            }
            sink.text(piece.column, fieldText(in, span));
        } else {
            skipField(in);
        }
    }
    return true;
}

// Appends the number line "number flag" (or the number alone) and its line feed.
inline void appendNumberLine(std::string& out, std::uint32_t number, const bool* flag) {
    out += AnsiString(number).str();
    if (flag != nullptr) out += *flag ? " 1" : " 0";
    out += '\n';
}
}  // namespace layout_detail

// The next record's cells as a loaded grid row holds them before its references are
// resolved: numbers and flags as the grid shows them, texts as read, references as the key
// texts the file holds. nullopt exactly where the table's reader gives no record.
template <TableDescriptor Table>
std::optional<Cells<Table>> readCells(RecordStream& in) {
    struct Sink {
        Cells<Table> cells;
        bool wants(int) const { return true; }
        void number(int col, std::uint32_t value) {
            cells[static_cast<std::size_t>(col)] = showNumber(value);
        }
        void flag(int col, bool value) { cells[static_cast<std::size_t>(col)] = showFlag(value); }
        void text(int col, AnsiString text) {
            cells[static_cast<std::size_t>(col)] = std::move(text);
        }
    } sink;
    if (!layout_detail::readLayout<Table>(in, sink)) return std::nullopt;
    return std::move(sink.cells);
}

// The key column of a keyed table.
template <TableDescriptor Table>
constexpr int keyColumn() {
    return keyColumnOf(Table::kColumns);
}

// The key and detail of the next record, read as the table's reader reads it (nullopt where
// it gives no record) without keeping the rest. The detail is its cell as the grid shows it.
// withTexts false: the key and where the record begins alone, detail and more left empty.
template <KeyedTableDescriptor Table, bool withTexts = true>
std::optional<KeyAndDetail<typename Table::Key>> readKeyAndDetail(RecordStream& in) {
    struct Sink {
        KeyAndDetail<typename Table::Key> read{};
        bool wants(int col) const {
            return col == keyColumn<Table>() || (withTexts && (col == Table::kDetailColumn ||
                                                               col == moreDetailColumnOf<Table>()));
        }
        void number(int col, std::uint32_t value) {
            if constexpr (std::is_same_v<typename Table::Key, std::uint32_t>) {
                if (col == keyColumn<Table>()) read.key = value;
            }
            if (col == Table::kDetailColumn) read.detail = showNumber(value);
            if (col == moreDetailColumnOf<Table>()) read.more = showNumber(value);
        }
        void flag(int col, bool value) {
            if (col == Table::kDetailColumn) read.detail = showFlag(value);
            if (col == moreDetailColumnOf<Table>()) read.more = showFlag(value);
        }
        void text(int col, AnsiString text) {
            if (col == moreDetailColumnOf<Table>()) read.more = text;
            if constexpr (std::is_same_v<typename Table::Key, AnsiString>) {
                if (col == keyColumn<Table>()) {
                    if (col == Table::kDetailColumn) read.detail = text;
                    read.key = std::move(text);
                    return;
                }
            }
            if (col == Table::kDetailColumn) read.detail = std::move(text);
        }
    } sink;
    sink.read.start = in.position();
    if (!layout_detail::readLayout<Table>(in, sink)) return std::nullopt;
    return std::move(sink.read);
}

// A resolved row in the text the table's file holds it as: numbers and flags by the cell
// rules, texts trimmed, references as they show (the key of the record found), each piece as
// the layout states. Appended to out.
template <TableDescriptor Table>
void formatResolved(const ResolvedRow<Table::kColumns.size()>& row, std::string& out) {
    const auto cell = [&](int col) -> const AnsiString& {
        return row.cells[static_cast<std::size_t>(col)];
    };
    for (const LayoutPiece& piece : Table::kLayout) {
        switch (piece.kind) {
            case LayoutPiece::Kind::NumberLine: {
                const bool flag = piece.flagColumn >= 0 && cellFlag(cell(piece.flagColumn));
                layout_detail::appendNumberLine(out, cellNumber(cell(piece.column)),
                                                piece.flagColumn >= 0 ? &flag : nullptr);
                break;
            }
            case LayoutPiece::Kind::Field:
                if (Table::kColumns[static_cast<std::size_t>(piece.column)].kind ==
                    ColumnKind::Reference) {
                    out += cell(piece.column).str();
                } else {
                    out += Trim(cell(piece.column)).str();
                }
                out += kFieldBreak;
                break;
            case LayoutPiece::Kind::BlankLine:
                out += '\n';
                break;
        }
    }
}

// The validity rule on a resolved row: the first column, in column order, whose cell fails:
// a key number that is 0 (or no number), a required text that is blank, a text that holds a
// break word, or a reference whose key named no record.
template <TableDescriptor Table>
RowFault checkResolved(const ResolvedRow<Table::kColumns.size()>& row) {
    for (std::size_t col = 0; col < Table::kColumns.size(); ++col) {
        const ColumnSpec& column = Table::kColumns[col];
        const int at = static_cast<int>(col);
        RowFault fault;
        switch (column.kind) {
            case ColumnKind::KeyNumber:
                fault = zeroFault(cellNumber(row.cells[col]), at);
                break;
            case ColumnKind::Text:
            case ColumnKind::KeyText:
                fault = textFault(row.cells[col], at, column.required);
                break;
            case ColumnKind::Reference:
                fault = unresolvedFault(row.resolved[col], at);
                break;
            case ColumnKind::Number:
            case ColumnKind::Flag:
                break;
        }
        if (!fault.ok()) return fault;
    }
    return {};
}

// The text of a resolved row as the table's file holds it.
template <TableDescriptor Table>
AnsiString formattedResolved(const ResolvedRow<Table::kColumns.size()>& row) {
    std::string text;
    formatResolved<Table>(row, text);
    return text;
}

// The record's key, as its key column's member holds it.
template <KeyedTableDescriptor Table>
typename Table::Key keyOfRecord(const typename Table::Record& record) {
    return record.*std::get<keyColumn<Table>()>(Table::kMembers);
}

// The record as a grid row shows it: numbers and flags by the display rules, texts as they
// stand, each reference as the key of the record it holds (resolved), or empty.
template <TableDescriptor Table>
ResolvedRow<Table::kColumns.size()> resolvedOf(const typename Table::Record& record) {
    ResolvedRow<Table::kColumns.size()> row;
    layout_detail::forEachColumn<Table>([&](auto column) {
        constexpr std::size_t col = column.value;
        const auto& value = record.*std::get<col>(Table::kMembers);
        using Value = layout_detail::MemberOf<Table, col>;
        if constexpr (std::is_same_v<Value, AnsiString>) {
            row.cells[col] = value;
        } else if constexpr (std::is_same_v<Value, std::uint32_t>) {
            row.cells[col] = showNumber(value);
        } else if constexpr (std::is_same_v<Value, bool>) {
            row.cells[col] = showFlag(value);
        } else {
            using Referenced = layout_detail::ReferencedTable<Value>;
            if (value != nullptr) {
                row.cells[col] = Referenced::referredAs(keyOfRecord<Referenced>(*value));
                row.resolved[col] = true;
            }
        }
    });
    return row;
}

// A few words on the record, for key lists: its detail column as the grid shows it.
template <KeyedTableDescriptor Table>
AnsiString detailOfRecord(const typename Table::Record& record) {
    return resolvedOf<Table>(record).cells[static_cast<std::size_t>(Table::kDetailColumn)];
}

// The record's text as the table's formatter writes it.
template <TableDescriptor Table>
AnsiString formatRecord(const typename Table::Record& record) {
    return formattedResolved<Table>(resolvedOf<Table>(record));
}

// The table's validity rule on a record.
template <TableDescriptor Table>
RowFault checkRecord(const typename Table::Record& record) {
    return checkResolved<Table>(resolvedOf<Table>(record));
}

// Shows a resolved row in row row of grid.
template <std::size_t N>
void showResolved(ResolvedRow<N> resolved, TStringGrid& grid, int row) {
    for (std::size_t col = 0; col < N; ++col) {
        grid.setCells(static_cast<int>(col), row, std::move(resolved.cells[col]));
    }
}

// The record's fields in row row of grid.
template <TableDescriptor Table>
void showRecord(const typename Table::Record& record, TStringGrid& grid, int row) {
    showResolved(resolvedOf<Table>(record), grid, row);
}

namespace layout_detail {
// The member of column Col as a cell of this text gives it: numbers and flags by the cell
// rules, texts as they stand, a reference as the record its key finds (or null).
template <TableDescriptor Table, std::size_t Col>
void setFromCell(typename Table::Record& record, const AnsiString& text) {
    auto& value = record.*std::get<Col>(Table::kMembers);
    using Value = MemberOf<Table, Col>;
    if constexpr (std::is_same_v<Value, AnsiString>) {
        value = text;
    } else if constexpr (std::is_same_v<Value, std::uint32_t>) {
        value = cellNumber(text);
    } else if constexpr (std::is_same_v<Value, bool>) {
        value = cellFlag(text);
    } else {
        value = findRecord<ReferencedTable<Value>>(text);
    }
}
}  // namespace layout_detail

// The row constructor's work: every member from its cell of grid row row.
template <TableDescriptor Table>
void fillFromRow(typename Table::Record& record, const TStringGrid& grid, int row) {
    layout_detail::forEachColumn<Table>([&](auto column) {
        layout_detail::setFromCell<Table, column.value>(
            record, grid.Cells(static_cast<int>(column.value), row));
    });
}

// The table's reader: the next record, read as its layout states, with each reference looked
// up by the key text the file holds; nullptr when the end test holds before its last piece
// or a number position holds no number.
template <TableDescriptor Table>
std::unique_ptr<typename Table::Record> readRecord(RecordStream& in) {
    using Record = typename Table::Record;
    struct Sink {
        Record& record;
        bool wants(int) const { return true; }
        void number(int col, std::uint32_t value) {
            layout_detail::visitColumn<Table>(col, [&](auto column) {
                if constexpr (std::is_same_v<layout_detail::MemberOf<Table, column.value>,
                                             std::uint32_t>) {
                    record.*std::get<column.value>(Table::kMembers) = value;
                }
            });
        }
        void flag(int col, bool value) {
            layout_detail::visitColumn<Table>(col, [&](auto column) {
                if constexpr (std::is_same_v<layout_detail::MemberOf<Table, column.value>, bool>) {
                    record.*std::get<column.value>(Table::kMembers) = value;
                }
            });
        }
        void text(int col, AnsiString text) {
            layout_detail::visitColumn<Table>(col, [&](auto column) {
                using Value = layout_detail::MemberOf<Table, column.value>;
                if constexpr (std::is_same_v<Value, AnsiString>) {
                    record.*std::get<column.value>(Table::kMembers) = std::move(text);
                } else if constexpr (descriptor_detail::IsOwningPointer<Value>::value) {
                    layout_detail::setFromCell<Table, column.value>(record, text);
                }
            });
        }
    };
    auto record = std::make_unique<Record>();
    Sink sink{*record};
    if (!layout_detail::readLayout<Table>(in, sink)) return nullptr;
    return record;
}
