#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <vector>

#include "app/window/parts/EditTracker.h"
#include "platform/widgets/GridView.h"

namespace {

// A view over a grid of four rows of three columns as a load leaves it ("r0c0" ...), the last
// row empty for input, and a tracker marked clean on it that records every state it reports.
class EditTrackerTest : public ::testing::Test {
  protected:
    EditTrackerTest() {
        TStringGrid& grid = view.grid();
        grid.setColCount(3);
        grid.setRowCount(4);
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) grid.setCells(col, row, cell(col, row));
        }
        view.setEditing(true);
        tracker = std::make_unique<EditTracker>(view, [this](bool m) { reported.push_back(m); });
    }

    static AnsiString cell(int col, int row) {
        return AnsiString("r" + std::to_string(row) + "c" + std::to_string(col));
    }
    // A paste with only the cell at col, row selected.
    int paste(int col, int row, const char* text) {
        view.selectionModel()->setCurrentIndex(view.gridModel().index(row, col),
                                               QItemSelectionModel::ClearAndSelect);
        return view.pasteText(QString(text)).refused;
    }
    bool type(int col, int row, const char* text) {
        return view.gridModel().setData(view.gridModel().index(row, col), QString(text));
    }

    TStringGridView view{nullptr};
    std::unique_ptr<EditTracker> tracker;
    std::vector<bool> reported;
};

}  // namespace

TEST_F(EditTrackerTest, CellsTypedBackToTheirOriginalTextsAreCleanAgain) {
    ASSERT_TRUE(type(1, 1, "other"));
    EXPECT_TRUE(tracker->modified());
    ASSERT_TRUE(type(2, 1, "more"));
    ASSERT_TRUE(type(1, 1, "again"));  // a second edit of a cell keeps its first text
    ASSERT_TRUE(type(1, 1, "r1c1"));
    EXPECT_TRUE(tracker->modified());  // one cell of the row still differs
    ASSERT_TRUE(type(2, 1, "r1c2"));
    EXPECT_FALSE(tracker->modified());
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));

    // Marks judged again are no edit; the tracking goes on after a new clean state.
    view.gridModel().rejudge();
    EXPECT_FALSE(tracker->modified());
    ASSERT_TRUE(type(0, 3, "new"));  // the input row was there when marked clean
    tracker->markClean();
    EXPECT_FALSE(tracker->modified());
    ASSERT_TRUE(type(0, 3, ""));
    EXPECT_TRUE(tracker->modified());
    ASSERT_TRUE(type(0, 3, "new"));
    EXPECT_FALSE(tracker->modified());
}

TEST_F(EditTrackerTest, PastedBlockIsOneChangeAndCopyingTheSameTextsIsNone) {
    ASSERT_EQ(paste(0, 0, "r0c0\tr0c1\nr1c0\tr1c1\n"), 0);
    EXPECT_FALSE(tracker->modified());

    ASSERT_EQ(paste(1, 1, "a\tb\nc\td\ne\tf\ng\th\n"), 0);  // adds a row at the end
    EXPECT_TRUE(tracker->modified());
    EXPECT_EQ(reported, (std::vector<bool>{true}));
    ASSERT_EQ(paste(1, 1, "r1c1\tr1c2\nr2c1\tr2c2\n\t\n"), 0);
    EXPECT_TRUE(tracker->modified());  // the added row is still there
    view.grid().deleteRows(4, 5);        // with the input row that followed it
    EXPECT_FALSE(tracker->modified());
}

TEST_F(EditTrackerTest, DeletingARowThatWasThereIsAModificationUntilMarkedClean) {
    view.grid().deleteRows(1, 1);
    EXPECT_TRUE(tracker->modified());
    ASSERT_TRUE(type(0, 0, "changed"));
    ASSERT_TRUE(type(0, 0, "r0c0"));
    EXPECT_TRUE(tracker->modified());
    tracker->markClean();
    EXPECT_FALSE(tracker->modified());

    // The rows after a deleted one are judged by what they held when marked clean.
    ASSERT_TRUE(type(1, 1, "x"));
    ASSERT_TRUE(type(1, 1, "r2c1"));
    EXPECT_FALSE(tracker->modified());
}

TEST_F(EditTrackerTest, AddedRowDeletedAgainLeavesTheGridClean) {
    TStringGrid& grid = view.grid();
    grid.setRowCount(6);
    EXPECT_TRUE(tracker->modified());
    ASSERT_TRUE(type(0, 4, "typed into an added row"));
    ASSERT_TRUE(type(0, 2, "x"));
    grid.deleteRows(5, 5);
    grid.deleteRows(4, 4);
    EXPECT_TRUE(tracker->modified());  // row 2 still differs
    ASSERT_TRUE(type(0, 2, "r2c0"));
    EXPECT_FALSE(tracker->modified());
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));

    // An added row and one that was there, deleted together.
    grid.setRowCount(5);
    grid.deleteRows(3, 4);
    EXPECT_TRUE(tracker->modified());
}

TEST_F(EditTrackerTest, ChangeOfTheWholeGridIsAModificationUntilMarkedClean) {
    view.grid().setColCount(4);
    EXPECT_TRUE(tracker->modified());
    ASSERT_TRUE(type(3, 0, "x"));
    ASSERT_TRUE(type(3, 0, ""));
    EXPECT_TRUE(tracker->modified());
    tracker->markClean();
    EXPECT_FALSE(tracker->modified());
}
