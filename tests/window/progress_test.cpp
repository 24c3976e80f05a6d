#include <gtest/gtest.h>

#include <QProgressDialog>

#include "FormFixture.h"
#include "app/LongWork.h"
#include "app/TableChoices.h"

namespace {

class ProgressTest : public FormTest {};

TEST_F(ProgressTest, LongLoadShowsProgressBlocksTheWindowAndGoesWhenTheGridIsWhole) {
    openShown();
    TStringGrid& grid = form->pTable->grid();
    {
        // As if the load took long: the dialog is due at once.
        const LongWork work(*form, *form->pTable, "Загрузка", std::chrono::milliseconds(0));
        tableChoice(kVehiclesItem).load(grid);
        EXPECT_TRUE(work.shown());
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->parentWidget(), form.get());
        EXPECT_EQ(dialog->value(), dialog->maximum());  // the last file read to its end
        EXPECT_FALSE(form->pTable->updatesEnabled());
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(form->pTable->updatesEnabled());
    EXPECT_EQ(grid.RowCount(), 8);

    // A load as quick as the samples' shows nothing.
    const LongWork work(*form, *form->pTable, "Загрузка");
    tableChoice(kVehiclesItem).load(grid);
    EXPECT_FALSE(work.shown());
    EXPECT_TRUE(form->pTable->updatesEnabled());
}

}  // namespace
