// The sound options over a mixer on the loopback device: the volumes, the
// speaker group and the 3D-provider list, whose failed choice goes back to
// the provider in use and tells the player.

#include <gtest/gtest.h>

#include <string>

#include "Game/Gamelib/gameMixer.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiOptions.h"
#include "Gameutil/gameString.h"
#include "UI/uiButton.h"
#include "UI/uiCheckBox.h"
#include "UI/uiElement.h"
#include "UI/uiMenu.h"
#include "UI/uiScrollBar.h"
#include "UI/uiTextListBox.h"
#include "base/stdDebug.h"
#include "base/stdIni.h"
#include "platform/platFile.h"
#include "platform/platSound.h"
#include "support/kuiWriter.h"
#include "support/testTempDir.h"
#include "support/uiTestKit.h"

namespace {

// Opens the sound options screen from a layout written in memory, over a mixer started on the
// loopback device, and checks that controls and mixer follow each other. Mixer state is set before
// the screen opens, because opening reads it into the controls; after that a moved bar, a pressed
// box or a chosen provider acts on the mixer directly. The fixture closes the screen and the
// dialog before it shuts the mixer down, and ends by requiring that no assertion was counted.
void AddFile(const char* pPath, const std::string& text) { platFile_AddMemoryFile(pPath, text.data(), text.size()); }

class CuiSoundOptionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The ini path moves into the test's own temporary directory before anything starts, so
        // settings go there and not to a player's file.
        StdIni::SetFilePath(dir.File("lirenne.ini").c_str());
        uiTestKit_Startup();
        gameString_Startup();
        uiTestKit_AddTga("panel.tga", 64, 64, 0xFF302820);
        uiTestKit_AddTga("knob.tga", 8, 8, 0xFFFFFFFF);
        const std::string font = "font=" + std::string(UITESTKIT_FONT);
        KuiLayout s;
        s.Property("name=OptionsSound").Quad({"mat=panel.tga", "pos=0,0", "size=64,64"});
        s.Element("scrollslider", {"name=k1", "size=4,4", "bitmap=knob.tga"});
        s.Element("scrollbar", {"name=opsoMusicScroll", "size=60,4", "slider=k1"});
        s.Element("scrollslider", {"name=k2", "size=4,4", "bitmap=knob.tga"});
        s.Element("scrollbar", {"name=opsoSoundScroll", "pos=0,6", "size=60,4", "slider=k2"});
        int x = 0;
        // All four boxes share radio group 1, so pressing one clears the one ticked before.
        for (const char* b : {"opso2Speakers", "opsoHeadphones", "opsoSurround", "opso4Speakers"}) {
            s.Element("checkbox", {std::string("name=") + b, "pos=" + std::to_string(x) + ",12", "size=4,4", "radiogroup=1"});
            x += 8;
        }
        s.Element("textlistbox", {"name=opso3dProviderList", "pos=0,20", "size=60,30", font});
        s.Element("button", {"name=opsoExitButton", "pos=0,54", "size=4,4"});
        AddFile("ui\\OptionsSound.kui", kuiWriter_Write(s));
        AddFile("ui\\messageBox.kui", kuiWriter_Write(kuiWriter_MessageBox(font)));
        // Loopback is chosen before the mixer starts, since startup opens the device. If startup
        // fails, the test body is skipped but TearDown still runs.
        platSound_SetLoopback(1);
        ASSERT_EQ(gameMixer_Startup(0), 1);
        ASSERT_NE(gameMixer_pMixer, nullptr);
        // Cleared last, so the count covers only the test body and the teardown.
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        cuiOptions_Release();
        cuiDialog_Shutdown();
        uiMenu_PopAllLayers();
        uiMenu_FlushDeleted();
        gameMixer_Shutdown();
        platSound_SetLoopback(0);
        gameString_Shutdown();
        uiTestKit_Shutdown();
        StdIni::SetFilePath(nullptr);
        EXPECT_EQ(stdDebug_nAssertions, 0u);
    }
    TestTempDir dir;
};

}  // namespace

TEST_F(CuiSoundOptionsTest, TheControlsDriveTheMixerAtOnce)
{
    GameMixer& m = *gameMixer_pMixer;
    // Type 2 ticks the surround box, and the volumes show as percentages: 0.5 gives position 50,
    // 0.25 gives 25.
    m.SetSpeakerType(2);
    m.SetEffectsVolume(0.5f);
    gameMixer_SetMusicLevel(0.25f);
    cuiOptionsSound_Open();
    ASSERT_NE(cuiOptionsSound_pMenu, nullptr);
    UiMenu* s = cuiOptionsSound_pMenu;
    EXPECT_EQ(s->FindCheckBox("opsoSurround")->checked, 1);
    EXPECT_EQ(s->FindCheckBox("opso2Speakers")->checked, 0);
    EXPECT_EQ(s->FindScrollBar("opsoSoundScroll")->value, 50);
    EXPECT_EQ(s->FindScrollBar("opsoMusicScroll")->value, 25);

    // A bar reports its new value as a drag of its slider does.
    auto move = [](UiScrollBar* bar, int32_t v) {
        bar->SetValue(v);
        // SetValue is followed by the change callback, called by hand with the value the bar kept.
        bar->pfnChange(bar, bar->value);
    };
    move(s->FindScrollBar("opsoSoundScroll"), 37);
    EXPECT_FLOAT_EQ(m.effectsVolume, 0.37f);
    move(s->FindScrollBar("opsoMusicScroll"), 80);
    EXPECT_FLOAT_EQ(gameMixer_GetMusicLevel(), 0.8f);
    s->FindCheckBox("opsoHeadphones")->OnLeftPress();
    // Headphones are speaker type 1.
    EXPECT_EQ(m.GetSpeakerType(), 1u);
    EXPECT_EQ(s->FindCheckBox("opsoSurround")->checked, 0);
}

TEST_F(CuiSoundOptionsTest, AProviderThatWillNotOpenLeavesThePreviousOneAndSaysSo)
{
    GameMixer& m = *gameMixer_pMixer;
    ASSERT_GE(m.numProviders, 2u);
    ASSERT_NE(m.pOpenProvider, nullptr);
    GameMixerProvider* before = m.pOpenProvider;
    // One provider marked unusable is not listed; one that fails to open is.
    GameMixerProvider* refusing = before == &m.aProviders[0] ? &m.aProviders[1] : &m.aProviders[0];
    // Mark 2 keeps the provider in the list but makes opening it fail; mark 1, used further down,
    // takes it out.
    refusing->disabled = 2;
    cuiOptionsSound_Open();
    UiTextListBox* list = cuiOptionsSound_pProviders;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->numItems, static_cast<int32_t>(m.numProviders));
    // A line's data is its index in aProviders, so lines are matched by data and not by position.
    EXPECT_EQ(&m.aProviders[list->GetSelectedData()], before);
    int32_t refusingLine = -1;
    for (UiTextItem* it = list->pFirstItem; it; it = it->pNext) {
        if (&m.aProviders[it->data] == refusing) refusingLine = it->index;
    }
    ASSERT_GE(refusingLine, 0);
    // Selecting a line tries the provider at once, without an OK.
    list->Select(refusingLine, 0);
    EXPECT_EQ(m.pOpenProvider, before);
    EXPECT_EQ(&m.aProviders[list->GetSelectedData()], before);
    ASSERT_NE(cuiDialog_pMessageBox, nullptr);
    EXPECT_TRUE(cuiDialog_pMessageBox->pCancelButton->IsHidden());
    ASSERT_NE(cuiDialog_pMessageBox->pTextBox->pLastItem, nullptr);
    // No strings are loaded here, so the box shows the string's key.
    EXPECT_STREQ(cuiDialog_pMessageBox->pTextBox->pLastItem->pText, "UI_SOUND_PROVNOTSUPPORTED");

    // A provider marked unusable drops out of the list.
    cuiDialog_Shutdown();
    refusing->disabled = 1;
    // The list does not follow the mark by itself; it has to be filled again.
    cuiOptionsSound_FillProviders();
    EXPECT_EQ(list->numItems, static_cast<int32_t>(m.numProviders) - 1);
}
