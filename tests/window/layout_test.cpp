// The layout a clerk works in: a header that holds, columns that can be fitted, whole texts.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include "FormFixture.h"

namespace {

class LayoutTest : public FormTest {
  protected:
    // The tooltip the grid shows over a cell, or an empty text for none.
    static QString tooltipOver(TStringGridView* view, int col, int row) {
        QToolTip::hideText();  // it goes after a short delay
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        const QRect cell = view->visualRect(view->model()->index(row, col));
        QHelpEvent help(QEvent::ToolTip, cell.center(),
                        view->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(view->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    // What a tooltip's text reads as.
    static QString shownTip(const QString& tip) {
        if (!Qt::mightBeRichText(tip)) return tip;
        QTextDocument document;
        document.setHtml(tip);
        return document.toPlainText();
    }
    // The tooltip shown now, or null.
    static const QLabel* shownTipLabel() {
        for (const QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == "qtooltip_label" && widget->isVisible()) {
                return qobject_cast<const QLabel*>(widget);
            }
        }
        return nullptr;
    }
    // A pointer event on the header grid's viewport, at x on its middle line.
    void mouse(QEvent::Type type, int x, Qt::MouseButtons buttons) {
        const QPointF at(x, form->pHead->viewport()->height() / 2);
        QMouseEvent event(type, at, form->pHead->viewport()->mapToGlobal(at), Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(form->pHead->viewport(), &event);
    }
};

}  // namespace

TEST_F(LayoutTest, TheHeaderKeepsItsHeightAtTheSmallestWindow) {
    openShown();
    const int height = form->pHead->height();
    EXPECT_EQ(height, 33);
    for (const QSize size : {QSize(700, 500), QSize(1400, 900), QSize(700, 500)}) {
        form->resize(size);
        QTest::qWait(0);
        EXPECT_EQ(form->size(), size);
        EXPECT_EQ(form->pHead->height(), height);
        // Its row is in sight: the data grid covers it only below its first row.
        EXPECT_GE(form->pTable->y(), form->pHead->y() + form->pHead->rowHeight(0) - 1);
        EXPECT_TRUE(form->pHead->isVisible());
        EXPECT_GT(form->pTable->height(), 100);
    }
}

TEST_F(LayoutTest, DraggingATitleEdgeResizesBothGridsAndADoubleClickFitsTheColumn) {
    openShown();
    choose(1);  // fuels: 100 and 150, as designed
    form->pTable->grid().setColWidths(0, 100);
    form->pTable->grid().setColWidths(1, 150);
    const int edge = form->pHead->columnViewportPosition(0) + form->pHead->columnWidth(0);
    mouse(QEvent::MouseButtonPress, edge, Qt::LeftButton);
    mouse(QEvent::MouseMove, edge + 60, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, edge + 60, Qt::NoButton);
    EXPECT_EQ(form->pHead->columnWidth(0), 160);
    EXPECT_EQ(form->pTable->columnWidth(0), 160);
    EXPECT_EQ(form->pTable->grid().ColWidths(0), 160);

    // The title "Энергия сгорания, (Дж/кг)" is cut at 150; fitted, it shows whole.
    const int right = form->pHead->columnViewportPosition(1) + form->pHead->columnWidth(1);
    EXPECT_NE(tooltipOver(form->pHead, 1, 0), "");
    mouse(QEvent::MouseButtonDblClick, right, Qt::LeftButton);
    const int fitted = form->pTable->columnWidth(1);
    EXPECT_GT(fitted, 150);
    EXPECT_EQ(form->pHead->columnWidth(1), fitted);
    EXPECT_GE(fitted, form->pHead->fontMetrics().horizontalAdvance("Энергия сгорания, (Дж/кг)"));
    EXPECT_EQ(tooltipOver(form->pHead, 1, 0), "");
}

TEST_F(LayoutTest, ACutCellShowsItsWholeTextAsTooltip) {
    openShown();
    choose(0);
    form->pTable->grid().setColWidths(1, 40);
    QCoreApplication::processEvents();
    EXPECT_TRUE(tooltipOver(form->pTable, 1, 0).contains("Мотоциклы и мотороллеры"));
    EXPECT_EQ(tooltipOver(form->pTable, 0, 0), "");  // "A" fits
}

TEST_F(LayoutTest, ARowsReasonReadsInOneLineAndACutTextShowsItsMarkupAsTyped) {
    openShown();
    // Row 7 names no owner; with its owner cell blank its reason is one of the shortest, one
    // that fits a line (a longer one wraps at about 80 characters).
    form->pTable->grid().setCells(3, 6, "");
    QCoreApplication::processEvents();
    const QString reason = form->pTable->model()->index(6, 0).data(Qt::ToolTipRole).toString();
    ASSERT_TRUE(reason.contains("Номер владельца")) << reason.toStdString();
    EXPECT_EQ(shownTip(tooltipOver(form->pTable, 0, 6)), reason);
    const QLabel* tip = shownTipLabel();
    ASSERT_NE(tip, nullptr);
    EXPECT_LT(tip->height(), 2 * tip->fontMetrics().lineSpacing()) << tip->height();
    EXPECT_GE(tip->width(), tip->fontMetrics().horizontalAdvance(reason));

    // Cut by its column, the cell shows whole before the reason.
    form->pTable->grid().setColWidths(0, 30);
    QCoreApplication::processEvents();
    EXPECT_EQ(shownTip(tooltipOver(form->pTable, 0, 6)), QString::fromUtf8("О987НЕ 18\n") + reason);

    choose(0);
    const QString markup = QString::fromUtf8("Мото<b>циклы</b> &amp; мо<i>педы");
    ASSERT_TRUE(type(1, 0, markup));
    form->pTable->grid().setColWidths(1, 40);
    QCoreApplication::processEvents();
    EXPECT_EQ(shownTip(tooltipOver(form->pTable, 1, 0)), markup);
}

TEST_F(LayoutTest, TheSelectorShowsItsLongestItemWhole) {
    openShown();
    const int longest = form->cmbSelect->fontMetrics().horizontalAdvance("Транспортные средства");
    QStyleOptionComboBox option;
    option.initFrom(form->cmbSelect);
    const QRect text = form->cmbSelect->style()->subControlRect(
        QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, form->cmbSelect);
    EXPECT_GE(text.width(), longest);
    // Nothing of it lies under the right panel.
    EXPECT_LT(form->cmbSelect->geometry().right() - 8, form->Panel2->x());
}

TEST_F(LayoutTest, FlagColumnsAreCheckBoxesThatStoreOneAndZero) {
    openShown();
    choose(4);  // owners: "Это физ. лицо" in column 4
    QAbstractItemModel* model = form->pTable->model();
    const QModelIndex first = model->index(0, 4);
    ASSERT_TRUE(first.flags() & Qt::ItemIsUserCheckable);
    const QString before = shown(form->pTable, 4, 0);
    EXPECT_EQ(first.data(Qt::CheckStateRole).value<Qt::CheckState>(),
              before == "1" ? Qt::Checked : Qt::Unchecked);
    EXPECT_FALSE(model->index(0, 3).data(Qt::CheckStateRole).isValid());

    // Space toggles the current flag; the cell stores the digit.
    form->pTable->setCurrentIndex(first);
    press(Qt::Key_Space);
    EXPECT_EQ(shown(form->pTable, 4, 0), before == "1" ? "0" : "1");
    press(Qt::Key_Space);
    EXPECT_EQ(shown(form->pTable, 4, 0), before == "1" ? "1" : "0");
    // A text with spaces round its "1" is a true flag, as the table reads it.
    ASSERT_TRUE(type(4, 1, " 1 "));
    EXPECT_EQ(model->index(1, 4).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);

    choose(3);  // inspections: "Допуск к эксплуатации" in column 2
    EXPECT_TRUE(form->pTable->model()->index(0, 2).flags() & Qt::ItemIsUserCheckable);
    choose(0);
    EXPECT_FALSE(form->pTable->model()->index(0, 1).flags() & Qt::ItemIsUserCheckable);
}
