/*
 * Checks how the combo box reports choices and reacts to the wheel, and how tooltip texts are
 * turned into rich text. The combo box tests count calls of its handlers while the index is set by
 * code, by the activated signal or by wheel events. The tooltip tests read the generated markup
 * back through a QTextDocument, so they compare what a user sees and not the tags.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>

#include "platform/widgets/StdControls.h"
#include "platform/widgets/ToolTipText.h"

// Emitting activated stands in for the user: Qt sends it on every choice, even of the item already
// current.
TEST(ComboBoxTest, CodeSetsTheIndexSilentlyAndAUserChoiceRaisesOneEvent) {
    TComboBox box(nullptr);
    box.addItems({"a", "b", "c"});
    int changes = 0;
    int selects = 0;
    box.OnChange = [&](TObject*) { ++changes; };
    box.setItemIndex(2);
    EXPECT_EQ(box.ItemIndex(), 2);
    EXPECT_EQ(changes, 0);

    emit box.activated(2);  // the user picks the same item again
    EXPECT_EQ(changes, 1);
    box.OnSelect = [&](TObject*) { ++selects; };
    emit box.activated(1);
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(changes, 1);  // one event per choice, OnSelect first
}

TEST(ComboBoxTest, TheWheelChangesTheChoiceOnlyWithTheFocus) {
    QWidget window;
    auto* box = new TComboBox(&window);
    auto* other = new TButton(&window);
    other->move(0, 40);
    box->addItems({"a", "b", "c"});
    int changes = 0;
    box->OnChange = [&](TObject*) { ++changes; };
    window.show();
    window.activateWindow();
    // Focus is given only in an active window, so the focus checks below would mean nothing before
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    const auto turn = [box] {
        // An angle of -120 is one notch towards the user, which moves a combo box to its next
        // item.
        QWheelEvent down(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), {}, {0, -120},
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &down);
    };
    turn();
    // Adding items to an empty box selects the first.
    EXPECT_EQ(box->ItemIndex(), 0);
    EXPECT_FALSE(box->hasFocus());
    box->setFocus();
    turn();
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_EQ(changes, 1);
}

namespace {

// What a tooltip of rich text reads as.
QString shownTip(const QString& rich) {
    QTextDocument document;
    document.setHtml(rich);
    return document.toPlainText();
}

}  // namespace

TEST(ToolTipTextTest, TextsShowAsWrittenEachInParagraphsOfItsOwn) {
    struct Case {
        QStringList texts;
        const char* shown;
    };
    const Case cases[] = {
        {{"<b>жирный</b> & <i>"}, "<b>жирный</b> & <i>"},
        {{"две\nстроки"}, "две\nстроки"},
        {{"текст ячейки", "причина"}, "текст ячейки\nпричина"},
        {{"  с отступом"}, "  с отступом"},
    };
    for (const Case& c : cases) {
        const QString rich = toolTipText(c.texts);
        // Qt must recognise the result as rich text, or the tooltip would show the markup itself.
        EXPECT_TRUE(Qt::mightBeRichText(rich)) << rich.toStdString();
        EXPECT_EQ(shownTip(rich).toStdString(), c.shown);
    }
    EXPECT_EQ(toolTipText({}), "");
}

TEST(ToolTipTextTest, ALongTextBreaksAtWordsIntoLinesOfAboutEightyCharacters) {
    QStringList words;
    // About 470 characters in all, so some six lines at 80 each.
    for (int i = 0; i < 60; ++i) words.push_back(QString::fromUtf8("слово%1").arg(i));
    const QStringList lines = shownTip(toolTipText({words.join(' ')})).split('\n');
    ASSERT_GT(lines.size(), 3);
    const QFontMetricsF metrics(QToolTip::font());
    for (const QString& line : lines) {
        EXPECT_LE(metrics.horizontalAdvance(line), 80 * metrics.averageCharWidth());
        // Full up to the last: a word did not fit.
        if (&line != &lines.back()) {
            // The longest word has seven letters, so a line broken as late as possible ends within
            // ten average characters of the limit.
            EXPECT_GT(metrics.horizontalAdvance(line), 70 * metrics.averageCharWidth());
        }
    }
    // Each break took the place of one space, and no word was split or lost.
    EXPECT_EQ(lines.join(' '), words.join(' '));
}
