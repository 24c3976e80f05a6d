/*
 * Matches the rows of three versions by identity and occurrence, then decides each one by
 * comparing both sides with base. mergeRows walks ours, then the rows only theirs holds, then the
 * base rows both sides dropped, so each matched row is either counted or made a conflict, once.
 * Slots are gathered in separate lists, and a conflict learns its row number only when they are
 * laid out in final order. resolve rewrites a slot through that number; finish then drops the
 * removed slots. overwrittenBy uses the same matching without a merge.
 */
#include "storage/RowMerge.h"

#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

// A row's identity as one string: 'K' and the key, or 'T' and every cell, each preceded by its
// length so that no two different rows spell the same text.
std::string identityText(const MergeRow& row, const RowKeyRule& rule) {
    // A row too short to reach the key column falls through to its whole text, as does a cell for
    // which keyOf gives nullopt.
    if (rule.column >= 0 && static_cast<std::size_t>(rule.column) < row.size()) {
        const AnsiString& cell = row[static_cast<std::size_t>(rule.column)];
        std::optional<std::string> key = rule.keyOf ? rule.keyOf(cell) : cell.str();
        if (key) return 'K' + *key;
    }
    // Cells "ab", "c" give "T2:ab1:c", while "a", "bc" give "T1:a2:bc". Since any edit changes
    // this identity, an edited row without a key counts as one row deleted and another added,
    // never as a conflict.
    std::string text = "T";
    for (const AnsiString& cell : row) {
        text += std::to_string(cell.str().size());
        text += ':';
        text += cell.str();
    }
    return text;
}

// One version's rows by identity: the rows with the same identity in row order, so that the
// k-th of them in one version meets the k-th in another.
struct VersionIndex {
    std::vector<std::string> ids;
    std::vector<std::size_t> occurrences;
    std::unordered_map<std::string, std::vector<std::size_t>> rowsOf;

    VersionIndex(const std::vector<MergeRow>& rows, const RowKeyRule& rule) {
        ids.reserve(rows.size());
        occurrences.reserve(rows.size());
        rowsOf.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ids.push_back(identityText(rows[i], rule));
            std::vector<std::size_t>& same = rowsOf[ids.back()];
            // Taken before the push, so three rows with one key get 0, 1 and 2. If ours drops the
            // first of two such rows, its remaining row is matched with base's first, and base's
            // second looks deleted.
            occurrences.push_back(same.size());
            same.push_back(i);
        }
    }

    std::optional<std::size_t> find(const std::string& id, std::size_t occurrence) const {
        const auto it = rowsOf.find(id);
        if (it == rowsOf.end() || occurrence >= it->second.size()) return std::nullopt;
        return it->second[occurrence];
    }

    RowIdentity identity(std::size_t row) const {
        const std::string& id = ids[row];
        return {id[0] == 'K' ? std::optional<std::string>(id.substr(1)) : std::nullopt,
                occurrences[row]};
    }
};

std::optional<MergeRow> rowAt(const std::vector<MergeRow>& rows, std::optional<std::size_t> i) {
    if (!i) return std::nullopt;
    return rows[*i];
}

struct Slot {
    MergeRow row;
    bool removed = false;
    std::optional<std::size_t> conflict;  // the conflict whose slot this is
};

Slot plain(MergeRow row) { return Slot{.row = std::move(row), .removed = false, .conflict = {}}; }

}  // namespace

RowMergeResult mergeRows(const std::vector<MergeRow>& base, const std::vector<MergeRow>& theirs,
                         const std::vector<MergeRow>& ours, const RowKeyRule& rule) {
    const VersionIndex b(base, rule);
    const VersionIndex t(theirs, rule);
    const VersionIndex o(ours, rule);
    RowMergeResult result;
    MergeCounts& counts = result.counts;

    // The conflict is kept by index because the vector may still grow. Without a row in ours the
    // slot starts empty and removed, so finish drops it unless another version is chosen.
    auto conflictSlot = [&](const RowIdentity& identity, std::optional<std::size_t> bi,
                            std::optional<std::size_t> ti, std::optional<std::size_t> oi) {
        result.conflicts.push_back({.identity = identity,
                                    .base = rowAt(base, bi),
                                    .theirs = rowAt(theirs, ti),
                                    .ours = rowAt(ours, oi),
                                    .chosen = std::nullopt});
        return Slot{.row = oi ? ours[*oi] : MergeRow{},
                    .removed = !oi,
                    .conflict = result.conflicts.size() - 1};
    };

    // Every row ours holds, in its place; nullopt where theirs deleted a row ours kept as is.
    std::vector<std::optional<Slot>> oursSlots(ours.size());
    for (std::size_t j = 0; j < ours.size(); ++j) {
        const std::optional<std::size_t> bi = b.find(o.ids[j], o.occurrences[j]);
        const std::optional<std::size_t> ti = t.find(o.ids[j], o.occurrences[j]);
        const MergeRow& mine = ours[j];
        const bool oursChanged = !bi || mine != base[*bi];
        // Once presence in base and theirs is known to agree, bi implies ti, so *ti is read only
        // when it holds a value.
        const bool theirsChanged =
            bi.has_value() != ti.has_value() || (bi && theirs[*ti] != base[*bi]);
        if (!theirsChanged) {
            if (oursChanged) {
                ++counts.fromOurs;
            } else {
                ++counts.same;
            }
            oursSlots[j] = plain(mine);
        } else if (ti && mine == theirs[*ti]) {
            ++counts.same;
            oursSlots[j] = plain(mine);
        } else if (!oursChanged && ti) {
            ++counts.fromTheirs;
            oursSlots[j] = plain(theirs[*ti]);
        } else if (!oursChanged) {
            // The slot stays nullopt, so nothing is placed for this row.
            ++counts.deleted;
        } else {
            // Left here are rows ours changed or added, where theirs holds other cells or has
            // deleted the row.
            oursSlots[j] = conflictSlot(o.identity(j), bi, ti, j);
        }
    }

    // The rows only theirs holds, each after the row before it in theirs.
    std::vector<Slot> front;
    std::vector<Slot> end;
    std::vector<std::vector<Slot>> afterOurs(ours.size());
    // Where the next row only theirs holds will go. afterOurs has its full size already, so the
    // pointer into it stays valid.
    std::vector<Slot>* next = &front;
    for (std::size_t i = 0; i < theirs.size(); ++i) {
        if (const auto oi = o.find(t.ids[i], t.occurrences[i])) {
            next = &afterOurs[*oi];
            continue;
        }
        const std::optional<std::size_t> bi = b.find(t.ids[i], t.occurrences[i]);
        if (!bi) {
            ++counts.fromTheirs;
            next->push_back(plain(theirs[i]));
        } else if (theirs[i] != base[*bi]) {
            next->push_back(conflictSlot(t.identity(i), bi, i, std::nullopt));
        } else {
            ++counts.deleted;
            // The row before is gone from the result, so followers go to the end until theirs
            // reaches a row ours holds. With base A B C, ours A C and theirs A B X C Y, the result
            // is A C Y X.
            next = &end;
        }
    }
    // Rows deleted on both sides appear in neither loop above; they are only counted.
    for (std::size_t i = 0; i < base.size(); ++i) {
        if (!t.find(b.ids[i], b.occurrences[i]) && !o.find(b.ids[i], b.occurrences[i])) {
            ++counts.deleted;
        }
    }

    auto place = [&](Slot& slot) {
        // The size before the push is the index this slot is about to get.
        if (slot.conflict) result.conflicts[*slot.conflict].row = result.rows.size();
        result.rows.push_back(std::move(slot.row));
        result.removed.push_back(slot.removed);
    };
    for (Slot& slot : front) place(slot);
    for (std::size_t j = 0; j < ours.size(); ++j) {
        if (oursSlots[j]) place(*oursSlots[j]);
        for (Slot& slot : afterOurs[j]) place(slot);
    }
    for (Slot& slot : end) place(slot);
    return result;
}

void resolve(RowMergeResult& result, std::size_t conflictIndex, Choice choice) {
    MergeConflict& conflict = result.conflicts.at(conflictIndex);
    const std::optional<MergeRow>& version = choice == Choice::Ours     ? conflict.ours
                                             : choice == Choice::Theirs ? conflict.theirs
                                                                        : conflict.base;
    // Copied, not moved, so the conflict keeps all its versions for a later change of choice. Both
    // at() calls on the slot rely on the row number set by mergeRows.
    result.rows.at(conflict.row) = version.value_or(MergeRow{});
    result.removed.at(conflict.row) = !version;
    conflict.chosen = choice;
}

// Taken by value: a caller that passes a copy can resolve again and finish anew. Unresolved
// conflicts come out as ours.
std::vector<MergeRow> finish(RowMergeResult result) {
    std::vector<MergeRow> rows;
    rows.reserve(result.rows.size());
    for (std::size_t i = 0; i < result.rows.size(); ++i) {
        if (!result.removed[i]) rows.push_back(std::move(result.rows[i]));
    }
    return rows;
}

std::vector<OverwrittenRow> overwrittenBy(const std::vector<MergeRow>& base,
                                          const std::vector<MergeRow>& theirs,
                                          const std::vector<MergeRow>& ours,
                                          const RowKeyRule& rule) {
    const VersionIndex b(base, rule);
    const VersionIndex t(theirs, rule);
    const VersionIndex o(ours, rule);
    std::vector<OverwrittenRow> lost;
    for (std::size_t i = 0; i < theirs.size(); ++i) {
        const std::optional<std::size_t> bi = b.find(t.ids[i], t.occurrences[i]);
        const std::optional<std::size_t> oi = o.find(t.ids[i], t.occurrences[i]);
        const bool theirsChanged = !bi || base[*bi] != theirs[i];
        const bool oursDiffers = !oi || ours[*oi] != theirs[i];
        // With base 1 and theirs 2, a row is listed when ours is 1 or 3 but not when ours is also
        // 2; with theirs still 1 it is never listed.
        if (theirsChanged && oursDiffers) {
            lost.push_back({t.identity(i), rowAt(base, bi), theirs[i], rowAt(ours, oi)});
        }
    }
    for (std::size_t i = 0; i < base.size(); ++i) {
        if (t.find(b.ids[i], b.occurrences[i])) continue;
        // Saving would bring back a row theirs deleted, even one ours never changed. If ours
        // dropped it too, nothing is lost.
        if (const auto oi = o.find(b.ids[i], b.occurrences[i])) {
            lost.push_back({b.identity(i), base[i], std::nullopt, ours[*oi]});
        }
    }
    return lost;
}
