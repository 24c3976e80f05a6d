// The status line tells the truth: the current row as it is now, every message readable
// whole, counts never cut.
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStatusBar>
#include <gtest/gtest.h>

#include "FormFixture.h"
#include "app/window/parts/StatusLine.h"

namespace {

constexpr int kVehicles = 5;

class StatusTruthTest : public FormTest {
  protected:
    StatusLine& status() { return *form->statusBar()->findChild<StatusLine*>(); }
    QModelIndex cell(int col, int row) { return form->pTable->model()->index(row, col); }
};

TEST_F(StatusTruthTest, ARowsReasonGoesOnceTheRowIsFixedOrLeftForAnUnmarkedRow) {
    openShown();
    choose(kVehicles);  // the last vehicle's owner, 9, is not in the registry
    form->pTable->setCurrentIndex(cell(3, 6));
    ASSERT_TRUE(status().message().contains(QString::fromUtf8("не будет сохранена")))
        << status().message().toStdString();
    press(Qt::Key_F2);
    press(Qt::Key_Backspace);
    QTest::keyClicks(QApplication::focusWidget(), "1");
    press(Qt::Key_Escape);  // the key list closed, the text kept
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(shown(form->pTable, 3, 6), "1");
    EXPECT_EQ(status().message(), "");

    // A marked row, then a row without a mark: the mark of the row left goes too.
    ASSERT_TRUE(type(3, 6, "9"));
    form->pTable->setCurrentIndex(cell(3, 6));
    ASSERT_FALSE(status().message().isEmpty());
    form->pTable->setCurrentIndex(cell(3, 4));  // Х654АУ 50, unmarked
    EXPECT_EQ(status().message(), "");
    // A message that is no mark stays as the cursor moves.
    status().setMessage(QString::fromUtf8("Сохранено."));
    press(Qt::Key_Up);
    EXPECT_EQ(status().message(), QString::fromUtf8("Сохранено."));
}

TEST_F(StatusTruthTest, TheLastMessagesCanBeReadWholeFromTheKeyboard) {
    openShown();
    const QString longOne = QString::fromUtf8("Очень длинное сообщение, ") .repeated(12) + "конец.";
    status().setMessage(longOne);
    status().setMessage(QString::fromUtf8("Второе."));
    QString shownText;
    QTimer::singleShot(0, [&shownText] {
        auto* edit = QApplication::activeModalWidget()->findChild<QPlainTextEdit*>();
        if (edit) shownText = edit->toPlainText();
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
    });
    press(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    const QStringList lines = shownText.split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QString::fromUtf8("Второе."))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(longOne));
}

TEST_F(StatusTruthTest, ACountIsNeverCut) {
    openShown();
    form->resize(form->minimumSize());
    QLabel* message = form->statusBar()->findChild<QLabel*>("message");
    ASSERT_NE(message, nullptr);
    const QRegularExpression cutNumber(QString::fromUtf8("\\d…"));
    for (int padding = 0; padding < 60; ++padding) {
        status().setMessage(QString::fromUtf8("«Транспортные средства»") + QString(padding, 'x') +
                            QString::fromUtf8(": прочитано записей: 1\u00A0234\u00A0567."));
        QCoreApplication::processEvents();
        EXPECT_FALSE(message->text().contains(cutNumber)) << message->text().toStdString();
    }
}

}  // namespace
