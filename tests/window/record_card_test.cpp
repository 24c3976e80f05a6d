// The record card: the current row as a form, edited through the grid's own path, by keys.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include "FormFixture.h"
#include "app/window/RecordCard.h"

namespace {

class RecordCardTest : public FormTest {
  protected:
    // Ctrl+Shift+K in the window, on grid row row; the card comes up active.
    QDialog* openCard(int row) {
        form->pTable->goToRow(row);
        press(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QDialog* card = form->card().card();
        EXPECT_TRUE(card->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([card] { return QApplication::activeWindow() == card; }));
        return card;
    }
    // The card's field under title.
    static QWidget* field(QDialog* card, const char* title) {
        for (QLabel* label : card->findChildren<QLabel*>()) {
            if (label->text() == QString::fromUtf8(title) + ':') return label->buddy();
        }
        return nullptr;
    }
    static QString text(QDialog* card, const char* title) {
        auto* edit = qobject_cast<QLineEdit*>(field(card, title));
        return edit ? edit->text() : QStringLiteral("<no field>");
    }
    // Whether some text of the card reads exactly so.
    static bool says(QDialog* card, const QString& said) {
        for (QLabel* label : card->findChildren<QLabel*>()) {
            if (label->isVisible() && label->text() == said) return true;
        }
        return false;
    }
    // Replaces the text of the field with the focus by typing, then leaves it with Tab.
    static void retype(const char* utf8) {
        press(Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : QString::fromUtf8(utf8)) {
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                                QString(c), Qt::NoModifier);
        }
        press(Qt::Key_Tab);
    }
    QString reason(int row) {
        return form->pTable->model()->index(row, 0).data(Qt::ToolTipRole).toString();
    }
    QString cell(int col, int row) { return toQString(form->pTable->grid().Cells(col, row)); }
};

}  // namespace

TEST_F(RecordCardTest, CardShowsTheCurrentRowUnderItsTitlesWithItsReasonAndFollowsTheGrid) {
    openShown();
    // The sample vehicle whose owner is missing.
    QDialog* card = openCard(6);
    EXPECT_TRUE(card->windowTitle().contains(QString::fromUtf8("Транспортные средства")));
    EXPECT_EQ(text(card, "Гос. номер"), cell(0, 6));
    EXPECT_EQ(text(card, "Номер тех. талона"), cell(1, 6));
    EXPECT_EQ(text(card, "Модель"), cell(2, 6));
    EXPECT_EQ(text(card, "Номер владельца"), cell(3, 6));
    ASSERT_FALSE(reason(6).isEmpty());
    EXPECT_TRUE(says(card, reason(6))) << reason(6).toStdString();
    EXPECT_EQ(QApplication::focusWidget(), field(card, "Гос. номер"));

    // The grid's current row moves; the card goes with it.
    form->pTable->goToRow(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(text(card, "Гос. номер"), cell(0, 0));
    EXPECT_TRUE(says(card, QString::fromUtf8("Замечаний нет.")));
    EXPECT_TRUE(says(card, QString::fromUtf8("Строка 1 из 8")));

    // Escape closes it; the window is where the work goes on.
    card->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(card));
    press(Qt::Key_Escape);
    EXPECT_FALSE(card->isVisible());
}

TEST_F(RecordCardTest, AFieldEditedInTheCardIsAGridEditMarkedAsThereAndOneCtrlZAway) {
    openShown();
    QDialog* card = openCard(0);
    const QString plate = cell(0, 0);
    const int steps = form->undoStack->index();

    retype("Х001ХХ 77");
    EXPECT_EQ(cell(0, 0), QString::fromUtf8("Х001ХХ 77"));
    EXPECT_EQ(shown(form->pTable, 0, 0), QString::fromUtf8("Х001ХХ 77"));
    EXPECT_EQ(QApplication::focusWidget(), field(card, "Номер тех. талона")) << "Tab goes on";
    EXPECT_EQ(form->undoStack->index(), steps + 1);

    // A second field, its own step; the row's mark follows what it now holds.
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), field(card, "Модель"));
    retype("Нет такой");
    EXPECT_EQ(form->undoStack->index(), steps + 2);
    ASSERT_FALSE(reason(0).isEmpty());
    EXPECT_TRUE(says(card, reason(0))) << reason(0).toStdString();

    // Ctrl+Z in the card undoes the last field only, then the one before.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell(2, 0), QString::fromUtf8("Веста"));
    EXPECT_EQ(text(card, "Модель"), QString::fromUtf8("Веста"));
    EXPECT_TRUE(reason(0).isEmpty());
    EXPECT_TRUE(says(card, QString::fromUtf8("Замечаний нет.")));
    EXPECT_EQ(cell(0, 0), QString::fromUtf8("Х001ХХ 77"));
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell(0, 0), plate);
    EXPECT_EQ(text(card, "Гос. номер"), plate);
    EXPECT_EQ(form->undoStack->index(), steps);
    EXPECT_FALSE(form->isWindowModified());
}

TEST_F(RecordCardTest, ATextTheGridRefusesIsRefusedInTheCardAndFlagsAreCheckBoxes) {
    openShown();
    openCard(0);
    // The owners shown while the card is open: their last column is a flag.
    choose(4);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == form.get(); }));
    QDialog* card = openCard(0);
    const QString name = cell(1, 0);
    const int steps = form->undoStack->index();

    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), field(card, "Имя"));
    retype("<b> жирный");
    EXPECT_EQ(cell(1, 0), name) << "a word that begins with '<' is no text of a file";
    EXPECT_EQ(text(card, "Имя"), name);
    EXPECT_EQ(form->undoStack->index(), steps);
    bool refusalSaid = false;
    for (QLabel* label : card->findChildren<QLabel*>()) {
        refusalSaid |=
            label->isVisible() && label->text().startsWith(QString::fromUtf8("Не принято"));
    }
    EXPECT_TRUE(refusalSaid);

    auto* flag = qobject_cast<QCheckBox*>(field(card, "Это физ. лицо"));
    ASSERT_NE(flag, nullptr);
    ASSERT_EQ(cell(4, 0), "1");
    EXPECT_TRUE(flag->isChecked());
    while (QApplication::focusWidget() != flag && QApplication::focusWidget() != nullptr) {
        press(Qt::Key_Tab);
        if (form->undoStack->index() != steps) break;
    }
    ASSERT_EQ(QApplication::focusWidget(), flag);
    press(Qt::Key_Space);
    EXPECT_EQ(cell(4, 0), "0");
    EXPECT_FALSE(
        form->pTable->model()->index(0, 4).data(Qt::CheckStateRole).value<Qt::CheckState>() ==
        Qt::Checked);
    EXPECT_EQ(form->undoStack->index(), steps + 1);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell(4, 0), "1");
    EXPECT_TRUE(flag->isChecked());
}
