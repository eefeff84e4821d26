// The screens' services as the rules call them: with the screens down each
// does nothing or answers "not open", and a game message lands in the status
// bar's message box as the box's own print would put it there.

#include <gtest/gtest.h>

#include <string>

#include "Game/Services/cuiServices.h"
#include "Game/UI/cuiStatusBar.h"
#include "UI/uiTextBox.h"

namespace {

TEST(ScreenServices, WithTheScreensDownNothingIsOpenAndNothingIsShown)
{
    ASSERT_EQ(cuiStatusBar_pOutput, nullptr);
    EXPECT_FALSE(cuiStatusBar_HasOutput());
    EXPECT_EQ(cuiStatusBar_Print("%s", "lost"), -1);
    EXPECT_EQ(cuiStatusBar_PrintColor(0xffff0000u, "%d", 3), -1);
    cuiStatusBar_ClearOutput();
    cuiStatusBar_SetTarget(nullptr);
    cuiStatusBar_CloseAll();
    cuiStatusBar_ReopenMenu();
    cuiStatusBar_FlashQuestButton();
    cuiStatusBar_SetDisciplines(nullptr);
    cuiStatusBar_RefreshPartySlots();
    cuiStatusBar_RefreshParty(nullptr);
    cuiCursor_FlashNegative();
    EXPECT_FALSE(cui_IsStarted());
    EXPECT_EQ(cui_GetRolloverThing(), nullptr);
    EXPECT_FALSE(cuiChar_IsLoaded());
    EXPECT_FALSE(cuiDiscipline_Shows(nullptr));
    EXPECT_FALSE(cuiBuySell_IsOpen());
    EXPECT_FALSE(cuiConversation_IsLoaded());
}

TEST(ScreenServices, AGameMessageLandsInTheMessageBoxInItsColour)
{
    UiTextBox box;
    box.defaultColor = 0xff123456u;
    cuiStatusBar_pOutput = &box;
    EXPECT_TRUE(cuiStatusBar_HasOutput());
    EXPECT_GE(cuiStatusBar_Print("Chron flag #%d is now %s.", 7, "SET"), 0);
    EXPECT_GE(cuiStatusBar_PrintColor(0xffffff00u, "%s", "You gained a rank."), 0);
    // A line as long as the box's own print takes is cut where it cuts it.
    const std::string longLine(UITEXTBOX_PRINTF_LEN + 100, 'x');
    EXPECT_GE(cuiStatusBar_Print("%s", longLine.c_str()), 0);
    ASSERT_EQ(box.numItems, 3);
    EXPECT_STREQ(box.GetItem(0)->pText, "Chron flag #7 is now SET.");
    EXPECT_EQ(box.ItemColor(box.GetItem(0)), 0xff123456u);
    EXPECT_STREQ(box.GetItem(1)->pText, "You gained a rank.");
    EXPECT_EQ(box.ItemColor(box.GetItem(1)), 0xffffff00u);
    EXPECT_EQ(std::string(box.GetItem(2)->pText), std::string(UITEXTBOX_PRINTF_LEN - 1, 'x'));
    cuiStatusBar_ClearOutput();
    EXPECT_EQ(box.numItems, 0);
    cuiStatusBar_pOutput = nullptr;
}

}  // namespace
