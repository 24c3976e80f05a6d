#pragma once

// Carrying a changed key over to the records that name it: when a saved record's key changes
// (a model renamed, an owner renumbered), the references to it in other tables' files are
// changed with it, so that those records do not go on naming a key that no longer exists.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AnsiString.h"
#include "storage/AtomicFile.h"
#include "storage/Outcome.h"
#include "storage/RecordLayout.h"
#include "storage/RecordStream.h"
#include "storage/TableDescriptor.h"

// One key of the referred table: its text as it was saved, and as it is to be named now.
struct KeyChange {
    AnsiString from;
    AnsiString to;
};

// What carrying key changes into one referring table's file did.
struct KeyCarry {
    int records = 0;      // records whose references were changed (0: the file was not touched)
    SaveOutcome outcome;  // when records > 0: Written, or why the file is as it was
    bool ok() const { return records == 0 || outcome.ok(); }
};

namespace carry_detail {
// A field's words to be replaced by another text.
struct Splice {
    std::size_t begin;
    std::size_t end;
    std::string text;
};
}  // namespace carry_detail

// Rewrites Table's file so that every reference that named the key change.from of referred
// (as its finder matches keys) names change.to instead, as a referring cell shows it. Only
// the bytes of those fields change: every other byte of the file, damaged records included,
// stays as it was. The file is replaced atomically with options (its identity as read here is
// what it must still be), or not touched when nothing in it names a changed key or it cannot
// be read (a missing file names nothing).
template <TableDescriptor Table>
KeyCarry carryKeyChanges(const TableInfo& referred, std::span<const KeyChange> changes,
                         ReplaceOptions options) {
    KeyCarry carry;
    std::vector<int> columns;
    for (std::size_t col = 0; col < Table::kColumns.size(); ++col) {
        const ColumnSpec& column = Table::kColumns[col];
        if (column.referenced != nullptr && column.referenced() == &referred) {
            columns.push_back(static_cast<int>(col));
        }
    }
    // The changes by the key they match, and the text that replaces it.
    struct Wanted {
        std::string key;
        std::string shown;
    };
    std::vector<Wanted> wanted;
    for (const KeyChange& change : changes) {
        const std::optional<std::string> from = referred.keyOf(change.from);
        const std::optional<AnsiString> to = referred.shownKey(change.to);
        if (from && to && *from != referred.keyOf(change.to)) wanted.push_back({*from, to->str()});
    }
    if (columns.empty() || wanted.empty()) return carry;
    RecordStream in;
    if (!in.open(Table::kFile)) return carry;

    std::vector<carry_detail::Splice> splices;
    struct Sink {
        const std::vector<int>& columns;
        const std::vector<Wanted>& wanted;
        const TableInfo& referred;
        std::vector<carry_detail::Splice> record;  // of the record being read
        RecordStream::FieldSpan span;
        bool wants(int col) const {
            return std::find(columns.begin(), columns.end(), col) != columns.end();
        }
        void number(int, std::uint32_t) {}
        void flag(int, bool) {}
        void fieldAt(int, const RecordStream::FieldSpan& at) { span = at; }
        void text(int, const AnsiString& text) {
            if (span.begin == std::string_view::npos) return;
            const std::optional<std::string> key = referred.keyOf(text);
            if (!key) return;
            for (const Wanted& w : wanted) {
                if (w.key == *key) {
                    record.push_back({span.begin, span.end, w.shown});
                    return;
                }
            }
        }
    };
    Sink sink{columns, wanted, referred, {}, {}};
    do {
        sink.record.clear();
        if (layout_detail::readLayout<Table>(in, sink)) {
            if (!sink.record.empty()) ++carry.records;
            splices.insert(splices.end(), sink.record.begin(), sink.record.end());
        }
    } while (!atEnd(in));
    if (carry.records == 0) return carry;

    const std::string_view bytes = in.bytes();
    std::string text;
    text.reserve(bytes.size());
    std::size_t at = 0;
    for (const carry_detail::Splice& splice : splices) {
        text.append(bytes.substr(at, splice.begin - at));
        text += splice.text;
        at = splice.end;
    }
    text.append(bytes.substr(at));
    const FileIdentity read = in.identity();
    options.expected = &read;
    FileReplacement replacement = replaceFileAtomically(Table::kFile, text, options);
    carry.outcome.status = saveStatusOf(replacement);
    carry.outcome.error = std::move(replacement.error);
    carry.outcome.notes = std::move(replacement.notes);
    carry.outcome.backup = std::move(replacement.backup);
    carry.outcome.rowsWritten = carry.records;
    if (carry.outcome.ok()) carry.outcome.written = identityOf(Table::kFile);
    return carry;
}
