/*
 * Checks that a very long cell text is shortened for display but never in the grid itself. The
 * first test puts texts of 64 KiB and more into one cell and compares what the model gives for
 * display, what it gives for editing and what the grid holds. The second paints a view with a 300
 * MiB cell into a pixmap and then checks that the text kept its size.
 */
#include <gtest/gtest.h>

#include <QPixmap>
#include <string>

#include "platform/widgets/GridModel.h"
#include "platform/widgets/GridView.h"

namespace {

constexpr std::size_t kShown = 64 * 1024;

TEST(LongCell, IsShownCutWithWhatIsLeftAndEditedWhole) {
    struct Case {
        std::size_t left;
        const char* note;
    };
    // The counts cover the Russian plural endings: 1 takes "байт", 2 and 22 take "байта", while 12
    // and 111 take "байт" in spite of their last digits. With 0 left the text just fits and gets
    // no note.
    const Case cases[] = {{0, nullptr},
                          {1, "… (ещё 1 байт)"},
                          {2, "… (ещё 2 байта)"},
                          {12, "… (ещё 12 байт)"},
                          {22, "… (ещё 22 байта)"},
                          {111, "… (ещё 111 байт)"},
                          {70000, "… (ещё 70000 байт)"}};
    TStringGrid grid(1, 1);
    GridModel model(grid);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        const std::string text = std::string(kShown, '\xC0') + std::string(c.left, 'x');  // А
        grid.setCells(0, 0, text);
        const QString shown = model.index(0, 0).data(Qt::DisplayRole).toString();
        const QString edited = model.index(0, 0).data(Qt::EditRole).toString();
        // Each byte becomes one character, so the sizes agree: with 12 left both are 65536 + 12 =
        // 65548.
        EXPECT_EQ(edited.size(), static_cast<qsizetype>(text.size()));
        EXPECT_EQ(grid.Cells(0, 0).str(), text);
        if (c.note == nullptr) {
            EXPECT_EQ(shown, edited);
            continue;
        }
        EXPECT_EQ(shown, QString(static_cast<qsizetype>(kShown), QChar(0x0410)) +
                             QString::fromUtf8(c.note));
    }
}

TEST(LongCell, CellOfHundredsOfMegabytesIsPainted) {
    TStringGridView view(nullptr);
    view.grid().setColCount(2);
    view.grid().setRowCount(2);
    view.grid().setCells(1, 0, std::string(300u << 20, 'z'));
    view.resize(400, 200);
    view.show();
    const QPixmap painted = view.grab();
    EXPECT_FALSE(painted.isNull());
    EXPECT_EQ(view.grid().Cells(1, 0).str().size(), 300u << 20);
}

}  // namespace
