// Where the user is: the status line, the title, the folder, and what is kept between runs.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextDocument>

#include "FormFixture.h"
#include "app/window/parts/StatusLine.h"

namespace {

// The helpers look labels up in the form's status bar at each call, so a test must open a window
// before using them.
class OrientationTest : public FormTest {
  protected:
    // Takes the bar's first label in child order. With no label it gives an empty text, so the
    // contains checks fail instead of crashing.
    QString statusPart() {
        const auto labels = form->statusBar()->findChildren<QLabel*>();
        return labels.isEmpty() ? QString() : labels.front()->text();
    }
    // Null when the bar has no label of that object name, so tests assert on the result before
    // reading it.
    QLabel* label(const char* name) { return form->statusBar()->findChild<QLabel*>(name); }
    // What a tooltip's text reads as, whatever its lines were broken at.
    static std::string shownTip(const QString& tip) {
        // Parsing the tip as HTML drops its markup and resolves its entities, leaving the text a
        // user reads.
        QTextDocument document;
        document.setHtml(tip);
        return words(document.toPlainText());
    }
    // Line breaks become spaces and then all spaces go: "a b\nc" gives "abc". A tip wrapped
    // anywhere, even inside a path, still equals its unwrapped source.
    static std::string words(const QString& text) {
        return text.simplified().remove(' ').toStdString();
    }
    // The label shows its text whole or cut with "…", and all of it lies within the bar.
    void expectInSight(QLabel* shown) {
        EXPECT_LE(shown->fontMetrics().horizontalAdvance(shown->text()), shown->width());
        EXPECT_GE(shown->x(), 0);
        // QRect's right() is x + width - 1, so a label flush with the bar's edge gives one less
        // than the bar's width.
        EXPECT_LE(shown->geometry().right(), form->statusBar()->width());
    }
};

}  // namespace

TEST_F(OrientationTest, TheStatusLineAndTitleNameTableRowsAndFolder) {
    openShown();
    const QString folder = QDir::toNativeSeparators(QDir::currentPath());
    EXPECT_TRUE(statusPart().contains("Транспортные средства")) << statusPart().toStdString();
    // Eight rows for the seven records read: the empty input row at the end counts too.
    EXPECT_TRUE(statusPart().contains("строк: 8"));
    EXPECT_TRUE(statusPart().contains(folder));
    EXPECT_TRUE(form->windowTitle().contains(folder));
    // Qt puts the modified mark where "[*]" stands, and windowTitle() returns the placeholder
    // itself.
    EXPECT_TRUE(form->windowTitle().endsWith("[*]"));
    // The temporary area says what the load did.
    EXPECT_EQ(form->statusBar()->findChild<StatusLine*>()->message(),
              "«Транспортные средства»: прочитано записей: 7.");

    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(statusPart().contains("строк: 9"));
    choose(0);
    EXPECT_TRUE(statusPart().contains("Категории"));
    EXPECT_TRUE(statusPart().contains("строк: 5"));
}

TEST_F(OrientationTest, GeometryTableAndColumnWidthsAreRememberedForTheNextRun) {
    openShown();
    // Widths are set in two tables, the second one left shown, so the next run must restore both
    // the last choice and each table's own widths.
    choose(3);  // inspections
    form->pTable->grid().setColWidths(1, 222);
    choose(1);  // fuels
    form->pTable->grid().setColWidths(0, 77);
    form->resize(900, 640);
    form->close();

    openForm();
    EXPECT_EQ(form->cmbSelect->ItemIndex(), 1);
    EXPECT_EQ(form->pTable->grid().ColWidths(0), 77);
    // The headings are a grid of their own, and must line up with the cells below.
    EXPECT_EQ(form->pHead->grid().ColWidths(0), 77);
    EXPECT_EQ(form->size(), QSize(900, 640));
    choose(3);
    EXPECT_EQ(form->pTable->grid().ColWidths(1), 222);
    // Column 0 was narrowed to 77 only in the fuels; 150 here shows that one table's width does
    // not reach another.
    EXPECT_EQ(form->pTable->grid().ColWidths(0), 150);
}

TEST_F(OrientationTest, AnotherFolderIsLoadedFromAndListedAmongTheRecentOnes) {
    openShown();
    const QString first = QDir::currentPath();
    const std::filesystem::path other = dir_ / "other";
    std::filesystem::create_directory(other);
    writeText((other / "categories.txt").string(), "Z\n<br/>\nДругая папка\n<br/>\n");
    // The categories have to be shown first: this is the only table the new folder has a file for.
    choose(0);
    form->openFolder(QString::fromStdString(other.string()));
    EXPECT_EQ(QDir::currentPath(), QString::fromStdString(other.string()));
    ASSERT_EQ(form->pTable->grid().RowCount(), 2);
    EXPECT_EQ(shown(form->pTable, 1, 0), "Другая папка");
    EXPECT_TRUE(form->windowTitle().contains(QString::fromStdString(other.string())));

    form->openFolder(first);
    EXPECT_EQ(form->pTable->grid().RowCount(), 5);
    // Latest first, and each folder once.
    EXPECT_EQ(WindowSettings().recentFolders(),
              (QStringList{first, QString::fromStdString(other.string())}));
    form->openFolder(QString::fromStdString((dir_ / "missing").string()));  // changes nothing
    EXPECT_EQ(QDir::currentPath(), first);

    QMenu* file = form->menuBar()->actions().front()->menu();
    QMenu* recent = nullptr;
    for (QAction* action : file->actions()) {
        if (action->menu() && action->text().contains("Последние")) recent = action->menu();
    }
    ASSERT_NE(recent, nullptr);
    // The menu is never popped up here, so its signal is sent by hand before the entries are read.
    // Two entries also show that the missing folder was not listed.
    emit recent->aboutToShow();
    ASSERT_EQ(recent->actions().size(), 2);
    // Entry 0 is the folder already open, entry 1 the one before it.
    recent->actions()[1]->trigger();
    EXPECT_EQ(QDir::currentPath(), QString::fromStdString(other.string()));
}

TEST_F(OrientationTest, ANarrowWindowCutsTheFolderInItsMiddleAndALongMessageAtItsEnd) {
    std::filesystem::path folder = dir_;
    for (const char* name : {"Реестр транспортных средств района", "архив за несколько лет",
                             "копия перед переносом на новый сервер"}) {
        folder /= name;
    }
    std::filesystem::create_directories(folder);
    // Has to come before the window opens, which loads from the current folder.
    std::filesystem::current_path(folder);
    openShown();
    // Measured before anything is cut, to check at the end that the long message did not make the
    // bar taller.
    const int oneLine = form->statusBar()->height();
    form->resize(700, 500);
    // Lets the pending resize and layout events run, otherwise the labels could still hold the
    // texts of the old width.
    QTest::qWait(0);
    QLabel* place = label("place");
    QLabel* message = label("message");
    ASSERT_NE(place, nullptr);
    ASSERT_NE(message, nullptr);

    const QString path = QDir::toNativeSeparators(QDir::currentPath());
    const QString lead = QString::fromUtf8("Транспортные средства  ·  строк: 8  ·  ");
    // Four characters at each end of the path must survive the cut, while the table's name and row
    // count before it stay whole.
    EXPECT_TRUE(place->text().startsWith(lead + path.left(4))) << place->text().toStdString();
    EXPECT_TRUE(place->text().endsWith(path.right(4)));
    EXPECT_TRUE(place->text().contains("…"));
    EXPECT_EQ(shownTip(place->toolTip()), words(lead + path));
    // The load's message keeps the room it needs.
    EXPECT_EQ(message->text(), QString::fromUtf8("«Транспортные средства»: прочитано записей: 7."));
    expectInSight(place);
    expectInSight(message);

    // A message longer than the bar.
    answerReview([this] { form->pBtnSave->click(); }, saveWithoutThem);
    QTest::qWait(0);
    const QString said = form->statusBar()->findChild<StatusLine*>()->message();
    ASSERT_TRUE(said.startsWith("Сохранено в transports.txt записей: 6.")) << said.toStdString();
    EXPECT_TRUE(message->text().endsWith("…")) << message->text().toStdString();
    // Without its closing "…" the label's text must be an exact beginning of the message;
    // StatusLine still returns the message uncut.
    EXPECT_TRUE(said.startsWith(message->text().chopped(1)));
    // The whole message is in the tip of the bar, the whole folder in the tip of its own label.
    EXPECT_EQ(shownTip(form->statusBar()->toolTip()), words(said));
    // The message gets the room; of the folder, a sign that it is there.
    EXPECT_TRUE(place->text().startsWith(lead)) << place->text().toStdString();
    EXPECT_TRUE(place->text().contains("…"));
    EXPECT_GT(message->width(), place->width());
    expectInSight(place);
    expectInSight(message);
    EXPECT_EQ(form->statusBar()->height(), oneLine);

    // Wide again, both show whole.
    form->resize(3000, 600);
    QTest::qWait(0);
    EXPECT_EQ(place->text(), lead + path);
    // A tip is given only while something is cut.
    EXPECT_EQ(place->toolTip(), "");
    EXPECT_EQ(message->text(), said);
}

TEST_F(OrientationTest, AMenusHintHidesTheMessageOnlyWhileItIsShown) {
    openShown();
    QLabel* message = label("message");
    const QString loaded = message->text();
    // An empty message would let the last comparison pass without proving anything.
    ASSERT_FALSE(loaded.isEmpty());
    QStatusTipEvent hint(QString::fromUtf8("Подсказка пункта меню"));
    // QMainWindow answers this event by showing the tip as the bar's temporary message, which
    // hides the ordinary widgets; an empty tip clears it again.
    QApplication::sendEvent(form.get(), &hint);
    EXPECT_EQ(form->statusBar()->currentMessage(), "Подсказка пункта меню");
    EXPECT_TRUE(message->isHidden());
    QStatusTipEvent none{QString()};  // the pointer left the item
    QApplication::sendEvent(form.get(), &none);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), loaded);
}
