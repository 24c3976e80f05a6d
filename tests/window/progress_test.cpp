#include <gtest/gtest.h>

#include <QProgressDialog>
#include <QTimer>
#include <string>

#include "FormFixture.h"
#include "app/TableChoices.h"
#include "app/window/parts/LongWork.h"
#include "tables/transports.h"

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
        EXPECT_FALSE(form->pTable->viewport()->isVisible());
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(form->pTable->viewport()->isVisible());
    EXPECT_EQ(grid.RowCount(), 8);

    // A load as quick as the samples' shows nothing.
    const LongWork work(*form, *form->pTable, "Загрузка");
    tableChoice(kVehiclesItem).load(grid);
    EXPECT_FALSE(work.shown());
    EXPECT_TRUE(form->pTable->viewport()->isVisible());
}

TEST_F(ProgressTest, WindowPaintedDuringALoadShowsNoHalfFilledGrid) {
    copySamples();
    std::string records;
    for (int i = 0; i < 20000; ++i) {
        records +=
            "Т" + std::to_string(10000 + i) + "\n<br/>\n100231\n<br/>\nВеста\n<br/>\n1\n<br/>\n";
    }
    writeText("transports.txt", records.c_str());
    openForm();
    showActive();
    form->session().choose(0);  // four categories, and their marks
    TStringGrid& grid = form->pTable->grid();
    int paintedDuring = 0;
    QTimer paint;
    QObject::connect(&paint, &QTimer::timeout, form.get(), [&] {
        // What a paint of the whole window asks, as the window system may; the grid, half
        // filled, is not painted.
        form->grab();
        ++paintedDuring;
    });
    paint.start(0);
    {
        // As the form loads a table, with the dialog due at once.
        const LongWork work(*form, *form->pTable, "Загрузка", std::chrono::milliseconds(0));
        grid.beginUpdate();
        grid.setColCount(columnCount<TransportTable>());
        tableChoice(kVehiclesItem).load(grid);
        grid.endUpdate();
        EXPECT_TRUE(work.shown());
    }
    paint.stop();
    EXPECT_GT(paintedDuring, 0);
    EXPECT_EQ(grid.RowCount(), 20001);
    EXPECT_EQ(form->pTable->model()->rowCount(), 20001);
    EXPECT_EQ(shown(form->pTable, 0, 19999), "Т29999");
}

}  // namespace
