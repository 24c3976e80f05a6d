#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include "platform/widgets/StdControls.h"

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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    const auto turn = [box] {
        QWheelEvent down(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), {}, {0, -120},
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &down);
    };
    turn();
    EXPECT_EQ(box->ItemIndex(), 0);
    EXPECT_FALSE(box->hasFocus());
    box->setFocus();
    turn();
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_EQ(changes, 1);
}
