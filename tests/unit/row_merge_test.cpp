// The three-way merge of a table's rows: which side's change a row takes, which rows are
// conflicts and how a choice resolves them, where rows only theirs holds are placed, how
// keyless and duplicate rows are matched, and what a plain save over would undo.

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "storage/RowMerge.h"

namespace {

// Rows are spelled "key|cell|..." here, one string per row, so that a case fits on a line.
using Texts = std::vector<std::string>;

MergeRow row(const std::string& text) {
    MergeRow cells;
    std::size_t begin = 0;
    for (std::size_t bar; (bar = text.find('|', begin)) != std::string::npos; begin = bar + 1) {
        cells.emplace_back(text.substr(begin, bar - begin));
    }
    cells.emplace_back(text.substr(begin));
    return cells;
}

std::vector<MergeRow> rows(const Texts& texts) {
    std::vector<MergeRow> out;
    for (const std::string& text : texts) out.push_back(row(text));
    return out;
}

std::string text(const MergeRow& cells) {
    std::string out;
    for (std::size_t i = 0; i < cells.size(); ++i) out += (i ? "|" : "") + cells[i].str();
    return out;
}

std::optional<std::string> text(const std::optional<MergeRow>& cells) {
    if (!cells) return std::nullopt;
    return text(*cells);
}

Texts texts(const std::vector<MergeRow>& cells) {
    Texts out;
    for (const MergeRow& r : cells) out.push_back(text(r));
    return out;
}

// Keyed on the first cell, trimmed of blanks as bytes; a blank key cell gives no key.
const RowKeyRule kKeyed{0, [](const AnsiString& cell) -> std::optional<std::string> {
                            const std::string& bytes = cell.str();
                            const auto first = bytes.find_first_not_of(' ');
                            if (first == std::string::npos) return std::nullopt;
                            return bytes.substr(first, bytes.find_last_not_of(' ') - first + 1);
                        }};
const RowKeyRule kKeyless{};

RowMergeResult merge(const Texts& base, const Texts& theirs, const Texts& ours,
                     const RowKeyRule& rule = kKeyed) {
    return mergeRows(rows(base), rows(theirs), rows(ours), rule);
}

}  // namespace

TEST(RowMerge, RowsChangedOnOneSideOrTheSameWayOnBothMergeWithoutConflict) {
    struct Case {
        const char* name;
        Texts base, theirs, ours, merged;
        MergeCounts counts;  // from theirs, from ours, same, deleted
        const RowKeyRule* rule = &kKeyed;
    } cases[] = {
        {"theirs edits",
         {"1|a", "2|b"},
         {"1|A", "2|b"},
         {"1|a", "2|b"},
         {"1|A", "2|b"},
         {1, 0, 1, 0}},
        {"ours edits",
         {"1|a", "2|b"},
         {"1|a", "2|b"},
         {"1|a", "2|B"},
         {"1|a", "2|B"},
         {0, 1, 1, 0}},
        {"each edits another row",
         {"1|a", "2|b"},
         {"1|A", "2|b"},
         {"1|a", "2|B"},
         {"1|A", "2|B"},
         {1, 1, 0, 0}},
        {"theirs deletes", {"1|a", "2|b"}, {"2|b"}, {"1|a", "2|b"}, {"2|b"}, {0, 0, 1, 1}},
        {"ours deletes", {"1|a", "2|b"}, {"1|a", "2|b"}, {"1|a"}, {"1|a"}, {0, 0, 1, 1}},
        {"both delete", {"1|a", "2|b"}, {"1|a"}, {"1|a"}, {"1|a"}, {0, 0, 1, 1}},
        {"theirs adds", {"1|a"}, {"1|a", "2|b"}, {"1|a"}, {"1|a", "2|b"}, {1, 0, 1, 0}},
        {"ours adds", {"1|a"}, {"1|a"}, {"1|a", "2|b"}, {"1|a", "2|b"}, {0, 1, 1, 0}},
        {"same edit on both",
         {"1|a", "2|b"},
         {"1|A", "2|b"},
         {"1|A", "2|b"},
         {"1|A", "2|b"},
         {0, 0, 2, 0}},
        {"same row added on both", {}, {"1|a"}, {"1|a"}, {"1|a"}, {0, 0, 1, 0}},
        // Theirs' edit lands in our place of the row, not theirs.
        {"theirs edits a row ours moved",
         {"1|a", "2|b"},
         {"1|A", "2|b"},
         {"2|b", "1|a"},
         {"2|b", "1|A"},
         {1, 0, 1, 0}},
        // Keys compare as the rule makes them: " 1" is row 1 with its key cell changed.
        {"key compared trimmed", {"1|a"}, {" 1 |a"}, {"1|a"}, {" 1 |a"}, {1, 0, 0, 0}},
        // Without a usable key a row is its whole text: an edit is a deletion and an addition,
        // so both sides editing one blank-key row gives two rows, not a conflict.
        {"blank key row edited on both", {"|x"}, {"|y"}, {"|z"}, {"|y", "|z"}, {1, 1, 0, 1}},
        {"keyless edit",
         {"a|1", "b|2"},
         {"a|1", "b|3"},
         {"a|1", "b|2"},
         {"a|1", "b|3"},
         {1, 0, 1, 1},
         &kKeyless},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RowMergeResult result = merge(c.base, c.theirs, c.ours, *c.rule);
        EXPECT_TRUE(result.conflicts.empty());
        EXPECT_EQ(result.counts, c.counts);
        EXPECT_EQ(texts(finish(result)), c.merged);
    }
}

TEST(RowMerge, ConflictShowsTheThreeVersionsHoldsOursAndTakesEachChoice) {
    using Version = std::optional<std::string>;
    struct Case {
        const char* name;
        Texts base, theirs, ours;
        Version baseRow, theirsRow, oursRow;  // the conflict's versions of row 2
        Texts withOurs, withTheirs, withBase;
    } cases[] = {
        {"edited differently",
         {"1|a", "2|b", "3|c"},
         {"1|a", "2|T", "3|c"},
         {"1|a", "2|O", "3|c"},
         "2|b",
         "2|T",
         "2|O",
         {"1|a", "2|O", "3|c"},
         {"1|a", "2|T", "3|c"},
         {"1|a", "2|b", "3|c"}},
        {"ours edits, theirs deletes",
         {"1|a", "2|b", "3|c"},
         {"1|a", "3|c"},
         {"1|a", "2|O", "3|c"},
         "2|b",
         std::nullopt,
         "2|O",
         {"1|a", "2|O", "3|c"},
         {"1|a", "3|c"},
         {"1|a", "2|b", "3|c"}},
        // Ours has no place for the row: its slot stands where theirs holds it.
        {"theirs edits, ours deletes",
         {"1|a", "2|b", "3|c"},
         {"1|a", "2|T", "3|c"},
         {"3|c", "1|a"},
         "2|b",
         "2|T",
         std::nullopt,
         {"3|c", "1|a"},
         {"3|c", "1|a", "2|T"},
         {"3|c", "1|a", "2|b"}},
        {"added on both with other cells",
         {"1|a"},
         {"1|a", "2|T"},
         {"1|a", "2|O"},
         std::nullopt,
         "2|T",
         "2|O",
         {"1|a", "2|O"},
         {"1|a", "2|T"},
         {"1|a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowMergeResult result = merge(c.base, c.theirs, c.ours);
        ASSERT_EQ(result.conflicts.size(), 1u);
        const MergeConflict& conflict = result.conflicts[0];
        EXPECT_EQ(conflict.identity, (RowIdentity{"2", 0}));
        EXPECT_EQ(text(conflict.base), c.baseRow);
        EXPECT_EQ(text(conflict.theirs), c.theirsRow);
        EXPECT_EQ(text(conflict.ours), c.oursRow);
        EXPECT_EQ(conflict.chosen, std::nullopt);
        ASSERT_LT(conflict.row, result.rows.size());
        EXPECT_EQ(result.removed[conflict.row], !c.oursRow.has_value());
        if (c.oursRow) {
            EXPECT_EQ(text(result.rows[conflict.row]), *c.oursRow);
        }
        EXPECT_EQ(result.counts.fromTheirs + result.counts.fromOurs, 0u);
        EXPECT_EQ(texts(finish(result)), c.withOurs);

        // A choice may be changed; the last one holds.
        for (const auto& [choice, expected] :
             {std::pair{Choice::Theirs, &c.withTheirs}, std::pair{Choice::Base, &c.withBase},
              std::pair{Choice::Ours, &c.withOurs}}) {
            resolve(result, 0, choice);
            EXPECT_EQ(result.conflicts[0].chosen, choice);
            EXPECT_EQ(texts(finish(result)), *expected) << static_cast<int>(choice);
        }
    }
}

TEST(RowMerge, ResolvingOneConflictToADeletionKeepsTheOthersIndexesValid) {
    // Theirs deletes row 1 and edits 2 and 3; ours edits all three.
    RowMergeResult result = merge({"1|a", "2|b", "3|c"}, {"2|B", "3|C"}, {"1|x", "2|y", "3|z"});
    ASSERT_EQ(result.conflicts.size(), 3u);
    resolve(result, 0, Choice::Theirs);
    // Nothing moves until finish(): each conflict still names its own slot.
    resolve(result, 2, Choice::Theirs);
    EXPECT_EQ(text(result.rows[result.conflicts[1].row]), "2|y");
    EXPECT_EQ(text(result.rows[result.conflicts[2].row]), "3|C");
    EXPECT_EQ(result.conflicts[1].chosen, std::nullopt);
    EXPECT_EQ(texts(finish(result)), (Texts{"2|y", "3|C"}));
    EXPECT_THROW(resolve(result, 3, Choice::Ours), std::out_of_range);
}

TEST(RowMerge, RowsOnlyTheirsHoldFollowTheirPredecessorInTheirs) {
    struct Case {
        const char* name;
        Texts base, theirs, ours, merged;
    } cases[] = {
        {"after the predecessor, in ours' order",
         {"1|", "2|", "3|"},
         {"1|", "x|", "y|", "2|", "3|"},
         {"3|", "1|", "2|"},
         {"3|", "1|", "x|", "y|", "2|"}},
        {"before ours' own addition after the same row",
         {"1|", "2|"},
         {"1|", "t|", "2|"},
         {"1|", "o|", "2|"},
         {"1|", "t|", "o|", "2|"}},
        {"first in theirs goes first", {"1|"}, {"x|", "1|"}, {"1|", "o|"}, {"x|", "1|", "o|"}},
        {"predecessor deleted by ours goes last",
         {"1|", "2|"},
         {"1|", "2|", "x|", "y|"},
         {"1|", "o|"},
         {"1|", "o|", "x|", "y|"}},
        {"predecessor a conflict slot",
         {"1|", "2|a"},
         {"1|", "2|T", "x|"},
         {"o|", "1|"},
         {"o|", "1|", "x|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowMergeResult result = merge(c.base, c.theirs, c.ours);
        EXPECT_EQ(texts(finish(result)), c.merged);
    }
    // The slot of the last case's conflict (theirs edits row 2, ours deletes it) sits between
    // row 1 and x, where theirs' version goes when chosen.
    RowMergeResult result = merge({"1|", "2|a"}, {"1|", "2|T", "x|"}, {"o|", "1|"});
    ASSERT_EQ(result.conflicts.size(), 1u);
    resolve(result, 0, Choice::Theirs);
    EXPECT_EQ(texts(finish(result)), (Texts{"o|", "1|", "2|T", "x|"}));
}

TEST(RowMerge, DuplicateRowsAreMatchedInOrder) {
    struct Case {
        const char* name;
        const RowKeyRule* rule;
        Texts base, theirs, ours, merged;
        std::size_t conflicts;
    } cases[] = {
        {"keyless: theirs drops one of two equal rows",
         &kKeyless,
         {"a|1", "a|1", "b|2"},
         {"a|1", "b|2"},
         {"a|1", "a|1", "b|2", "c|3"},
         {"a|1", "b|2", "c|3"},
         0},
        {"keyless: both add the same row once",
         &kKeyless,
         {"a|1"},
         {"a|1", "a|1"},
         {"a|1", "a|1"},
         {"a|1", "a|1"},
         0},
        {"keyless: ours adds two, theirs one",
         &kKeyless,
         {"a|1"},
         {"a|1", "a|1"},
         {"a|1", "a|1", "a|1"},
         {"a|1", "a|1", "a|1"},
         0},
        {"keyed: each side edits another occurrence",
         &kKeyed,
         {"1|a", "1|b"},
         {"1|a", "1|T"},
         {"1|O", "1|b"},
         {"1|O", "1|T"},
         0},
        {"keyed: the second occurrence edited on both",
         &kKeyed,
         {"1|a", "1|b"},
         {"1|a", "1|T"},
         {"1|a", "1|O"},
         {"1|a", "1|O"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RowMergeResult result = merge(c.base, c.theirs, c.ours, *c.rule);
        ASSERT_EQ(result.conflicts.size(), c.conflicts);
        EXPECT_EQ(texts(finish(result)), c.merged);
        if (c.conflicts) {
            EXPECT_EQ(result.conflicts[0].identity, (RowIdentity{"1", 1}));
        }
    }
}

TEST(RowMerge, OverwrittenByListsTheChangesOfTheirsASaveOfOursWouldUndo) {
    const Texts base = {"1|a", "2|b", "3|c", "4|d", "5|e", "6|f"};
    // Theirs: 1 edited (ours has base), 2 edited the same way by ours, 3 deleted (ours holds
    // it), 4 edited (ours deleted it), 5 untouched (ours edits it), 7 added (ours lacks it),
    // 6 deleted on both.
    const Texts theirs = {"7|new", "1|A", "2|B", "4|D", "5|e"};
    const Texts ours = {"1|a", "2|B", "3|c", "5|E"};
    const std::vector<OverwrittenRow> lost =
        overwrittenBy(rows(base), rows(theirs), rows(ours), kKeyed);
    struct Expected {
        const char* key;
        std::optional<std::string> base, theirs, ours;
    } expected[] = {
        {"7", std::nullopt, "7|new", std::nullopt},
        {"1", "1|a", "1|A", "1|a"},
        {"4", "4|d", "4|D", std::nullopt},
        {"3", "3|c", std::nullopt, "3|c"},
    };
    ASSERT_EQ(lost.size(), std::size(expected));
    for (std::size_t i = 0; i < lost.size(); ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(lost[i].identity, (RowIdentity{expected[i].key, 0}));
        EXPECT_EQ(text(lost[i].base), expected[i].base);
        EXPECT_EQ(text(lost[i].theirs), expected[i].theirs);
        EXPECT_EQ(text(lost[i].ours), expected[i].ours);
    }
    // Nothing is lost when theirs is base, or when ours already holds theirs.
    EXPECT_TRUE(overwrittenBy(rows(base), rows(base), rows(ours), kKeyed).empty());
    EXPECT_TRUE(overwrittenBy(rows(base), rows(theirs), rows(theirs), kKeyed).empty());
}
