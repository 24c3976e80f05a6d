#include <gtest/gtest.h>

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
