// Find that forgives: look-alike letters and blanks not minded, a count of the rows found, a
// word when the search wraps, the sorted column's arrow.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <gtest/gtest.h>

#include "FormFixture.h"
#include "app/window/parts/FindBar.h"

namespace {

class FindForgivesTest : public FormTest {
  protected:
    // Sends each character as a key event carrying its own text, so Cyrillic can be typed whatever
    // the keyboard layout. The focused widget is looked up anew for every character.
    void typeText(const QString& text) {
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                                QString(c), Qt::NoModifier);
        }
        QCoreApplication::processEvents();
    }
    // A missing label and an empty one both give an empty string, so only a comparison with
    // non-empty text proves that the label exists.
    QString barLabel(const char* name) {
        auto* label = form->findChild<FindBar*>()->findChild<QLabel*>(name);
        return label ? label->text() : QString();
    }
    // The note has no object name to look up, so it is found by elimination: the first visible
    // label that is neither named nor the caption of another widget.
    QString note() {
        for (QLabel* label : form->findChild<FindBar*>()->findChildren<QLabel*>()) {
            if (label->isVisible() && label->objectName().isEmpty() &&
                label->buddy() == nullptr) {
                return label->text();
            }
        }
        return {};
    }
    // View rows shift under a filter or a sort; the grid row stays the same for the same record.
    int currentGridRow() {
        return form->pTable->gridProxy().gridRow(form->pTable->currentIndex().row());
    }
    // Ctrl+F, the old text replaced by text.
    void find(const QString& text) {
        // Delete clears the old text only because Ctrl+F leaves it selected; otherwise the new
        // text would be added to it.
        press(Qt::Key_F, Qt::ControlModifier);
        press(Qt::Key_Delete);
        typeText(text);
        QTest::qWait(10);  // the count follows once typing pauses
    }
};

TEST_F(FindForgivesTest, PlatesTypedOnEitherLayoutOrWithoutTheBlankAreFound) {
    openShown();  // vehicles: «Х654АУ 50» is row 4
    form->pTable->setCurrentIndex(form->pTable->model()->index(0, 0));
    // In turn: Cyrillic without the blank, Latin look-alikes, the same in lower case without the
    // blank, and a part with a blank where the plate has none.
    for (const char* typed : {"Х654АУ50", "X654AY 50", "x654ay50", "654 ау"}) {
        // Back to the first row, so that a search that finds nothing cannot pass on the row left
        // by the previous one.
        form->pTable->setCurrentIndex(form->pTable->model()->index(0, 0));
        find(QString::fromUtf8(typed));
        EXPECT_EQ(currentGridRow(), 4) << typed;
    }
    // The filter forgives alike.
    find(QString::fromUtf8("X654AY50"));
    form->findChild<FindBar*>()->findChild<QCheckBox*>()->click();
    EXPECT_EQ(form->pTable->model()->rowCount(), 2);  // the row and the input row
}

TEST_F(FindForgivesTest, TheCountSaysWhichOfTheRowsFoundIsCurrentAndF3SaysWhenItWraps) {
    openShown();
    // The search starts from the current cell, so row 0 makes row 2 the first hit.
    form->pTable->setCurrentIndex(form->pTable->model()->index(0, 0));
    find(QString::fromUtf8("116"));  // «К789ОР 116» and «М321ТХ 116», rows 2 and 3
    EXPECT_EQ(currentGridRow(), 2);
    EXPECT_EQ(barLabel("count"), QString::fromUtf8("1 из 2"));
    press(Qt::Key_F3);
    QTest::qWait(10);
    EXPECT_EQ(currentGridRow(), 3);
    EXPECT_EQ(barLabel("count"), QString::fromUtf8("2 из 2"));
    // Going from row 2 to row 3 passes no end, so nothing is said yet; the next F3 has no later
    // match and returns to row 2.
    EXPECT_EQ(note(), "");
    press(Qt::Key_F3);
    QTest::qWait(10);
    EXPECT_EQ(currentGridRow(), 2);
    EXPECT_EQ(note(), QString::fromUtf8("Поиск продолжен с начала"));
    EXPECT_EQ(barLabel("count"), QString::fromUtf8("1 из 2"));
}

TEST_F(FindForgivesTest, TheSortedTitleShowsItsArrowAndTheInputRowStaysLast) {
    openShown();
    // The titles are a separate one-row view, and the click needs a point in its viewport's
    // coordinates.
    const QPoint title = form->pHead->visualRect(form->pHead->model()->index(0, 0)).center();
    const auto titleText = [this] { return shown(form->pHead, 0, 0); };
    EXPECT_EQ(titleText(), QString::fromUtf8("Гос. номер"));
    QTest::mouseClick(form->pHead->viewport(), Qt::LeftButton, {}, title);
    EXPECT_EQ(titleText(), QString::fromUtf8("Гос. номер ▲"));
    // Sorting hides no rows, so this index stays the last one through all three clicks.
    const int last = form->pTable->model()->rowCount() - 1;
    // Empty text sorts before everything else, so in ascending order the input row would come
    // first if it were sorted with the others.
    EXPECT_EQ(shown(form->pTable, 0, last), "");
    QTest::mouseClick(form->pHead->viewport(), Qt::LeftButton, {}, title);
    EXPECT_EQ(titleText(), QString::fromUtf8("Гос. номер ▼"));
    EXPECT_EQ(shown(form->pTable, 0, last), "");
    EXPECT_NE(shown(form->pTable, 0, 0), "");
    // The third click ends the cycle of ascending, descending and unsorted, and the arrow goes.
    QTest::mouseClick(form->pHead->viewport(), Qt::LeftButton, {}, title);
    EXPECT_EQ(titleText(), QString::fromUtf8("Гос. номер"));
}

}  // namespace
