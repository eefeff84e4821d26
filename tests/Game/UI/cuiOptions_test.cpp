// The option screens' rules: the display screen over the driver's device
// record (its counts bounded), gamma, detail levels and the custom preset of
// the advanced screen, and the gameplay screen's blood lock.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSequence.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiOptions.h"
#include "Gameutil/gameString.h"
#include "Render/rasterLib.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "UI/uiButton.h"
#include "UI/uiCheckBox.h"
#include "UI/uiElement.h"
#include "UI/uiMenu.h"
#include "UI/uiScrollBar.h"
#include "UI/uiTextBox.h"
#include "UI/uiTextListBox.h"
#include "base/stdDebug.h"
#include "platform/platFile.h"
#include "support/kuiWriter.h"
#include "support/uiTestKit.h"

namespace {

// Runs the display, advanced and gameplay option screens over layouts written in memory and a
// device record filled by hand, with the resolution and gamma hooks replaced by recorders. Opening
// a screen reads the options into its controls. The advanced screen sits on top of the display
// screen and stores its edits in the custom preset, while the render options take a new level only
// with the display screen's OK. The fixture saves and restores the render globals these screens
// write to. The layout test at the end needs no fixture: it reads the sample's files as text and
// compares rectangles.
void AddFile(const char* pPath, const std::string& text) { platFile_AddMemoryFile(pPath, text.data(), text.size()); }

// Holds one entry of width, height and depth per call, in call order, so a test can tell a switch
// from the step back after it.
std::vector<std::vector<uint32_t>> g_resolutions;
int g_refuse = 0;
double g_gamma = 0.0;

// The call is recorded before it may be refused. With g_refuse set, only a width other than the
// current one fails: while 800 is in use, 640 returns 0 and setting 800 again returns 1.
int FakeSetResolution(uint32_t w, uint32_t h, uint32_t d)
{
    g_resolutions.push_back({w, h, d});
    if (g_refuse && w != renderOptions.screenWidth) return 0;
    return 1;
}

// Only the first of the three values is kept; the tests compare it with the gamma option.
void FakeSetGamma(double r, double, double) { g_gamma = r; }

RasterMode Mode(uint16_t w, uint16_t h, uint8_t d)
{
    RasterMode m{};
    m.width = w;
    m.height = h;
    m.depth = d;
    return m;
}

// Reads the lines from first to last. A null box gives an empty list, and an item without text
// gives an empty string, so the count still matches the items.
std::vector<std::string> Lines(const UiTextBox* b)
{
    std::vector<std::string> out;
    for (UiTextItem* p = b ? b->pFirstItem : nullptr; p; p = p->pNext) out.push_back(p->pText ? p->pText : "");
    return out;
}

class CuiOptionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        uiTestKit_Startup();
        gameString_Startup();
        uiTestKit_AddTga("panel.tga", 64, 64, 0xFF302820);
        uiTestKit_AddTga("knob.tga", 8, 8, 0xFFFFFFFF);
        const std::string font = "font=" + std::string(UITESTKIT_FONT);
        KuiLayout dis;
        dis.Property("name=OptionsDisplay").Quad({"mat=panel.tga", "pos=0,0", "size=64,64"});
        dis.Element("textlistbox", {"name=opdisDeviceList", "size=60,20", font});
        dis.Element("textlistbox", {"name=opdisVideoModeList", "pos=0,20", "size=60,40", font});
        dis.Element("scrollslider", {"name=gknob", "size=8,8", "bitmap=knob.tga"});
        dis.Element("scrollbar", {"name=opdisGammaScroll", "pos=0,60", "size=60,8", "slider=gknob"});
        dis.Element("textbox", {"name=opdisDetailString", "pos=0,70", "size=60,8", font});
        for (const char* b : {"opDisDetailMore", "opDisDetailLess", "opDisAdvancedOptionsButton", "opDisOkButton",
                              "opDisCancelButton"})
            dis.Element("button", {std::string("name=") + b, "size=4,4"});
        AddFile("ui\\OptionsDisplay.kui", kuiWriter_Write(dis));
        KuiLayout adv;
        adv.Property("name=optionsDisplayAdv").Quad({"mat=panel.tga", "pos=0,0", "size=64,64"});
        for (const char* c : {"opdaSLVertex", "opdaSLLightmap", "opdaLightblobs", "opdaHWTrans", "opdaReflections",
                              "opdaTrilinear", "opdaBilinear", "opdaStyledLights", "opda3dHeads", "opdaBit16", "opdaBit32"})
            adv.Element("checkbox", {std::string("name=") + c, "size=4,4"});
        int n = 0;
        for (const char* s : {"opdaMipSelectionScroll", "opdaNumMipsScroll", "opdaNumDLScroll", "opdaNumShadowsScroll",
                              "opdaShadDetScroll", "opdaDecalsScroll", "opdaModelLODScroll", "opdaHeadLODScroll",
                              "opdaParticleDetailScroll"}) {
            // Each bar gets a knob of its own, k0 to k8. These bars have no quanta and so move
            // freely, unlike the stepped ones a later test lays out.
            const std::string knob = "k" + std::to_string(n++);
            adv.Element("scrollslider", {"name=" + knob, "size=4,4", "bitmap=knob.tga"});
            adv.Element("scrollbar", {std::string("name=") + s, "size=60,4", "slider=" + knob});
        }
        adv.Element("textlistbox", {"name=opdaDriverInfo", "size=60,20", font});
        adv.Element("textbox", {"name=opdaDetailString", "size=60,8", font});
        for (const char* b : {"opdaDetailMore", "opdaDetailLess", "opdaOkButton", "opdaCancelButton"})
            adv.Element("button", {std::string("name=") + b, "size=4,4"});
        AddFile("ui\\optionsDisplayAdv.kui", kuiWriter_Write(adv));
        AddFile("ui\\messageBox.kui", kuiWriter_Write(kuiWriter_MessageBox(font)));

        // The options, presets, device pointer and hooks are globals shared by the whole test
        // program, so they are saved before the first change to them.
        savedOptions = renderOptions;
        std::memcpy(savedPresets, renderOptions_aPresets, sizeof savedPresets);
        savedDevice = renderMain_hDevice;
        savedSetResolution = funcMain_SetResolution;
        savedSetGamma = funcMain_SetGamma;
        funcMain_SetResolution = FakeSetResolution;
        funcMain_SetGamma = FakeSetGamma;
        g_resolutions.clear();
        g_refuse = 0;
        g_gamma = 0.0;
        device = RasterDeviceInfo{};
        // The global now points at a member of this fixture, so TearDown must put the old pointer
        // back before the fixture is destroyed.
        renderMain_hDevice = &device;
        // The tests count on this starting state: 640 x 480 at 32 bits on device 0, with gamma
        // 1.2, which is position 12 of the gamma bar.
        renderOptions.screenWidth = 640;
        renderOptions.screenHeight = 480;
        renderOptions.screenDepth = 32;
        renderOptions.useDevice = 0;
        renderOptions.gamma = 1.2f;
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        // Screens and dialog are closed first, while the test's device record and hooks are still
        // in place; the globals are restored after that.
        cuiOptions_Release();
        cuiDialog_Shutdown();
        uiMenu_PopAllLayers();
        uiMenu_FlushDeleted();
        renderOptions = savedOptions;
        std::memcpy(renderOptions_aPresets, savedPresets, sizeof savedPresets);
        renderMain_hDevice = savedDevice;
        funcMain_SetResolution = savedSetResolution;
        funcMain_SetGamma = savedSetGamma;
        gameString_Shutdown();
        uiTestKit_Shutdown();
        // Checked after the shutdowns, so an assertion raised while closing down counts too.
        EXPECT_EQ(stdDebug_nAssertions, 0u);
    }
    // Sends the click straight to the named element, so its place in the layout does not matter;
    // many buttons here have no position. The ASSERT leaves only this helper: after a missing
    // element is reported, the calling test carries on.
    void Press(UiMenu* m, const char* pName)
    {
        UiElement* e = m ? m->FindElement(pName) : nullptr;
        ASSERT_NE(e, nullptr) << pName;
        e->Callback(UICALLBACK_LEFTCLICK, 0);
    }
    RasterDeviceInfo device{};
    RenderOptions savedOptions{};
    RenderPreset savedPresets[RENDER_NUM_PRESETS]{};
    RasterDeviceInfo* savedDevice = nullptr;
    decltype(funcMain_SetResolution) savedSetResolution = nullptr;
    decltype(funcMain_SetGamma) savedSetGamma = nullptr;
};

}  // namespace

TEST_F(CuiOptionsTest, TheModeListReadsTheDeviceRecordWithinItsTables)
{
    // The active device's list: 8-bit modes are left out, the current mode is chosen.
    device.numModes = 4;
    device.aModes[0] = Mode(640, 480, 8);
    device.aModes[1] = Mode(640, 480, 16);
    device.aModes[2] = Mode(640, 480, 32);
    device.aModes[3] = Mode(800, 600, 32);
    device.numDevices = 2;
    std::snprintf(device.aDevices[0].name, sizeof device.aDevices[0].name, "First");
    std::snprintf(device.aDevices[1].name, sizeof device.aDevices[1].name, "Second");
    // The other device counts far more modes than its table holds.
    device.aDevices[1].numModes = 0xFFFFFFF0u;
    // The whole table is filled with 16-bit modes, so each entry must give a line and the expected
    // count is exactly the table size.
    for (uint32_t i = 0; i < RASTER_MAX_MODES; ++i) device.aDevices[1].aModes[i] = Mode(1024, 768, 16);
    cuiOptionsDisplay_Open();
    ASSERT_NE(cuiOptionsDisplay_pMenu, nullptr);
    EXPECT_EQ(Lines(cuiOptionsDisplay_pDevices), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(Lines(cuiOptionsDisplay_pModes),
              (std::vector<std::string>{"640 x 480 16 BPP", "640 x 480 32 BPP", "800 x 600 32 BPP"}));
    EXPECT_EQ(cuiOptionsDisplay_pModes->GetSelectedIndex(), 1);
    // Selecting a device refills the mode list at once. The current 640 x 480 mode is not among
    // the new lines, so the first one is selected.
    cuiOptionsDisplay_pDevices->Select(1, 0);
    EXPECT_EQ(cuiOptionsDisplay_pModes->numItems, static_cast<int32_t>(RASTER_MAX_MODES));
    EXPECT_EQ(cuiOptionsDisplay_pModes->GetSelectedIndex(), 0);

    // The active device's byte count past its table, and a device count past the devices.
    device.numModes = 255;
    device.numDevices = 200;
    cuiOptionsDisplay_FillModes(0);
    // One less than the table because entry 0 is the 8-bit mode. The zeroed entries after the
    // fourth are listed as well, since depth 0 is not filtered.
    EXPECT_EQ(cuiOptionsDisplay_pModes->numItems, static_cast<int32_t>(RASTER_MAX_MODES) - 1);
    // The device list is filled when the screen opens, so the new device count shows only after
    // closing and opening again.
    cuiOptionsDisplay_OnCancel(nullptr, 0);
    cuiOptionsDisplay_Open();
    EXPECT_EQ(cuiOptionsDisplay_pDevices->numItems, static_cast<int32_t>(RASTER_MAX_DEVICES));
}

TEST_F(CuiOptionsTest, GammaFollowsTheScrollBarWithinItsRangeAndCancelPutsItBack)
{
    cuiOptionsDisplay_Open();
    ASSERT_NE(cuiOptionsDisplay_pGamma, nullptr);
    // The position is ten times the gamma, so 1.2 stands at 12.
    EXPECT_EQ(cuiOptionsDisplay_pGamma->value, 12);
    // The last two pairs lie outside the range: position 2 would be 0.2 and is held at 0.5,
    // position 40 would be 4.0 and is held at 2.0.
    for (const auto& [position, gamma] : {std::pair{5, 0.5f}, {14, 1.4f}, {20, 2.0f}, {2, 0.5f}, {40, 2.0f}}) {
        cuiOptionsDisplay_SetGammaFromScroll(position);
        EXPECT_FLOAT_EQ(renderOptions.gamma, gamma) << position;
        // The hook has received the same value, so gamma changes on screen while the bar moves,
        // before any OK.
        EXPECT_FLOAT_EQ(static_cast<float>(g_gamma), gamma) << position;
    }
    cuiOptionsDisplay_OnCancel(nullptr, 0);
    EXPECT_FLOAT_EQ(renderOptions.gamma, 1.2f);
    // Because the change was already in effect, Cancel must also send the old gamma to the hook
    // and not only restore the option.
    EXPECT_FLOAT_EQ(static_cast<float>(g_gamma), 1.2f);
    // A device without gamma control hides the bar.
    device.caps = RASTER_CAPS_NO_GAMMA;
    cuiOptionsDisplay_Open();
    EXPECT_TRUE(cuiOptionsDisplay_pGamma->IsHidden());
}

TEST_F(CuiOptionsTest, OkSwitchesTheModeAndARefusedModeIsSetBack)
{
    device.numModes = 2;
    device.aModes[0] = Mode(640, 480, 32);
    device.aModes[1] = Mode(800, 600, 32);
    device.numDevices = 1;
    renderOptions.curDetailLevel = 2;
    // Starts the screen at the level already in use, so that only the mode changes.
    renderOptions.SetDetailLevel(2);

    cuiOptionsDisplay_Open();
    cuiOptionsDisplay_pModes->Select(1, 0);
    Press(cuiOptionsDisplay_pMenu, "opDisOkButton");
    ASSERT_EQ(g_resolutions.size(), 1u);
    EXPECT_EQ(g_resolutions[0], (std::vector<uint32_t>{800, 600, 32}));
    EXPECT_EQ(renderOptions.screenWidth, 800u);
    // The saved size follows an accepted mode; the refused one further down must leave it alone.
    EXPECT_EQ(renderOptions.savedScreenWidth, 800u);
    EXPECT_EQ(renderOptions.savedScreenHeight, 600u);
    EXPECT_EQ(cuiDialog_pMessageBox, nullptr);  // nothing needs the warning

    g_resolutions.clear();
    // Refusal starts only now, with 800 x 600 in use, so the attempt at 640 fails and the return
    // to 800 is accepted.
    g_refuse = 1;
    cuiOptionsDisplay_Open();
    cuiOptionsDisplay_pModes->Select(0, 0);
    Press(cuiOptionsDisplay_pMenu, "opDisOkButton");
    // Two calls are expected: the refused 640 x 480, then the running mode set again.
    ASSERT_EQ(g_resolutions.size(), 2u);
    EXPECT_EQ(g_resolutions[0], (std::vector<uint32_t>{640, 480, 32}));
    EXPECT_EQ(g_resolutions[1], (std::vector<uint32_t>{800, 600, 32}));
    EXPECT_EQ(renderOptions.screenWidth, 800u);
    EXPECT_EQ(renderOptions.savedScreenWidth, 800u);
}

// A change of level keeps the player's texture depth, as the render options
// keep it (their flag is the option bit) and so as they will save it.
TEST_F(CuiOptionsTest, AChangeOfLevelKeepsThePlayersTextureDepth)
{
    device.numModes = 1;
    device.aModes[0] = Mode(640, 480, 32);
    device.numDevices = 1;
    for (const bool b32 : {true, false}) {
        SCOPED_TRACE(b32 ? "32-bit" : "16-bit");
        renderOptions.SetDetailLevel(2);
        // Level 1 is given the opposite depth to the player's, so simply copying the preset's
        // flags would fail the checks below.
        renderOptions_aPresets[1].optionFlags = b32 ? 0u : RENDER_OPTION_32BIT;
        renderOptions_aPresets[1].bOptionFlag2 = b32 ? 0u : 1u;
        // The player's depth is set after SetDetailLevel, so it is the state the screen starts
        // from whatever the level brought in.
        renderOptions.optionFlags = b32 ? RENDER_OPTION_32BIT : 0u;
        renderOptions.bOptionFlag2 = b32 ? 1u : 0u;
        cuiOptionsDisplay_Open();
        // One step down from level 2, which is the level 1 preset prepared above.
        Press(cuiOptionsDisplay_pMenu, "opDisDetailLess");
        Press(cuiOptionsDisplay_pMenu, "opDisOkButton");
        EXPECT_EQ(renderOptions.curDetailLevel, 1u);
        EXPECT_EQ((renderOptions.optionFlags & RENDER_OPTION_32BIT) != 0, b32);
        EXPECT_EQ(renderOptions.bOptionFlag2 != 0, b32);
        // The warning may or may not appear. It is closed here so that the second pass starts
        // without one.
        if (cuiDialog_pMessageBox) Press(cuiDialog_pMessageBox->pMenu, "mbOkButton");
    }
}

// The advanced screen's texture boxes tell the depth the renderer runs and
// the level will keep: a fixed level holds no depth of its own, so with the
// renderer in 32 bits (from the options file or "-32") it shows 32 too.
TEST_F(CuiOptionsTest, TheTextureBoxesShowTheRenderersDepth)
{
    device.caps = RASTER_CAPS_32BIT_TEXTURES;
    struct Case {
        const char* what;
        uint32_t optionFlags, bFlag2;
        bool b32;
    };
    // The second case sets the option bit but not bOptionFlag2, and 32 bits must still show: the
    // boxes follow the option bit.
    for (const Case& c : {Case{"32-bit from the options file", RENDER_OPTION_32BIT, 1, true},
                          Case{"32-bit from the command line", RENDER_OPTION_32BIT, 0, true},
                          Case{"16-bit", 0, 0, false}}) {
        SCOPED_TRACE(c.what);
        renderOptions.SetDetailLevel(2);
        renderOptions.optionFlags = c.optionFlags;
        renderOptions.bOptionFlag2 = c.bFlag2;
        cuiOptionsDisplay_Open();
        cuiOptionsDisplayAdv_Open();
        ASSERT_NE(cuiOptionsDisplayAdv_pMenu, nullptr);
        UiCheckBox* b16 = cuiOptionsDisplayAdv_pMenu->FindCheckBox("opdaBit16");
        UiCheckBox* b32 = cuiOptionsDisplayAdv_pMenu->FindCheckBox("opdaBit32");
        ASSERT_TRUE(b16 && b32);
        EXPECT_EQ(b32->checked != 0, c.b32);
        // Exactly one of the two boxes is ticked.
        EXPECT_EQ(b16->checked != 0, !c.b32);
        // The level's own presets stay untouched by looking.
        EXPECT_EQ(renderOptions_aPresets[2].optionFlags, 0u);
        // The advanced screen closes before the display screen beneath it, and both open afresh
        // for the next case.
        Press(cuiOptionsDisplayAdv_pMenu, "opdaCancelButton");
        cuiOptionsDisplay_OnCancel(nullptr, 0);
    }
}

TEST_F(CuiOptionsTest, DetailLevelsStopAtTheirEndsAndAnotherDeviceAlwaysWarns)
{
    device.numModes = 1;
    device.aModes[0] = Mode(640, 480, 32);
    device.numDevices = 2;
    // Level 4 is the custom preset and the highest, so a press on More must leave it where it is.
    renderOptions.SetDetailLevel(4);
    cuiOptionsDisplay_Open();
    EXPECT_EQ(cuiOptionsDisplay_pendingLevel, 4u);
    Press(cuiOptionsDisplay_pMenu, "opDisDetailMore");
    EXPECT_EQ(cuiOptionsDisplay_pendingLevel, 4u);
    // Four presses lead from 4 to 0. The two extra ones check that the unsigned level stays at 0
    // and does not wrap round.
    for (int i = 0; i < 6; ++i) Press(cuiOptionsDisplay_pMenu, "opDisDetailLess");
    EXPECT_EQ(cuiOptionsDisplay_pendingLevel, 0u);
    UiTextBox* label = cuiOptionsDisplay_pMenu->FindTextBox("opdisDetailString");
    ASSERT_NE(label->pLastItem, nullptr);
    EXPECT_STREQ(label->pLastItem->pText, "UI_DETAIL_VERYLOW");
    // The second device's record is zeroed and counts no modes, yet OK still stores its number and
    // the pending level.
    cuiOptionsDisplay_pDevices->Select(1, 0);
    Press(cuiOptionsDisplay_pMenu, "opDisOkButton");
    EXPECT_EQ(renderOptions.useDevice, 1u);
    EXPECT_EQ(renderOptions.curDetailLevel, 0u);
    ASSERT_NE(cuiDialog_pMessageBox, nullptr);
    EXPECT_EQ(cuiDialog_pMessageBox->pMenu->x, 64);
    EXPECT_EQ(cuiDialog_pMessageBox->pMenu->y, 300);
    // The warning only informs the player, so it offers no cancel button.
    EXPECT_TRUE(cuiDialog_pMessageBox->pCancelButton->IsHidden());
}

TEST_F(CuiOptionsTest, TheAdvancedScreenEditsTheCustomPresetOnlyWhenAControlChanged)
{
    device.caps = RASTER_CAPS_32BIT_TEXTURES;
    renderOptions_aPresets[2].maxMipSize = 100;  // no position of the scroll bar
    renderOptions.SetDetailLevel(2);
    // Copied before either screen opens, to be compared whole with the preset after an OK without
    // changes.
    const RenderPreset custom = renderOptions_aPresets[RENDER_PRESET_CUSTOM];
    cuiOptionsDisplay_Open();
    cuiOptionsDisplayAdv_Open();
    ASSERT_NE(cuiOptionsDisplayAdv_pMenu, nullptr);
    UiScrollBar* mips = cuiOptionsDisplayAdv_pMenu->FindScrollBar("opdaMipSelectionScroll");
    ASSERT_NE(mips, nullptr);
    // A maxMipSize of 100 shows as position 3, which stands for 256 when stored. An OK that always
    // wrote the bars back would therefore alter the setting.
    EXPECT_EQ(mips->value, 3);
    // OK without a change leaves the custom preset as it was.
    Press(cuiOptionsDisplayAdv_pMenu, "opdaOkButton");
    EXPECT_EQ(std::memcmp(&custom, &renderOptions_aPresets[RENDER_PRESET_CUSTOM], sizeof custom), 0);
    EXPECT_EQ(cuiOptionsDisplay_pendingLevel, 2u);

    // Touching a control makes the level custom on both screens; OK stores it.
    cuiOptionsDisplayAdv_Open();
    UiCheckBox* reflections = cuiOptionsDisplayAdv_pMenu->FindCheckBox("opdaReflections");
    ASSERT_NE(reflections, nullptr);
    // The press flips the box and reports the change, which moves the pending level from 2 to 4
    // before OK.
    reflections->OnLeftPress();
    EXPECT_EQ(cuiOptionsDisplay_pendingLevel, 4u);
    EXPECT_STREQ(cuiOptionsDisplay_pMenu->FindTextBox("opdisDetailString")->pLastItem->pText, "UI_DETAIL_CUSTOM");
    EXPECT_STREQ(cuiOptionsDisplayAdv_pMenu->FindTextBox("opdaDetailString")->pLastItem->pText, "UI_DETAIL_CUSTOM");
    // Read while the screen is still open, because OK closes it.
    const bool bReflectionsOn = reflections->checked != 0;
    Press(cuiOptionsDisplayAdv_pMenu, "opdaOkButton");
    const RenderPreset& now = renderOptions_aPresets[RENDER_PRESET_CUSTOM];
    // One touched control stores them all: the mip bar was not moved, yet the custom preset gets
    // its 256 and not the level's 100.
    EXPECT_EQ(now.maxMipSize, 256u);
    // The flag is inverted: it is set when reflections are off.
    EXPECT_EQ((now.detailFlags & RENDER_DETAIL_NOREFLECTIONS) == 0, bReflectionsOn);
    // The render options change only with the display screen's OK.
    EXPECT_EQ(renderOptions.curDetailLevel, 2u);
    cuiOptionsDisplay_OnCancel(nullptr, 0);
    EXPECT_EQ(renderOptions.curDetailLevel, 2u);
    // Cancel drops the pending custom level, so the options still hold 100 from level 2.
    EXPECT_EQ(renderOptions.maxMipSize, 100u);
}

// The sample's advanced screen moves its bars in steps: a box ticked there
// keeps every bar's setting of the level it started from, where the bars'
// steps were read as their unused free value and OK set them all to their
// lowest (the smallest textures, one light, no decals or particles).
TEST_F(CuiOptionsTest, TheAdvancedScreenKeepsTheSettingsOfBarsThatMoveInSteps)
{
    // The bars as the sample lays them out, each with its number of steps.
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/data/tree/Ui/optionsDisplayAdv.kui");
    ASSERT_TRUE(in.good());
    const std::string font = "font=" + std::string(UITESTKIT_FONT);
    KuiLayout adv;
    adv.Property("name=optionsDisplayAdv").Quad({"mat=panel.tga", "pos=0,0", "size=64,64"});
    for (const char* c : {"opdaSLVertex", "opdaSLLightmap", "opdaLightblobs", "opdaHWTrans", "opdaReflections",
                          "opdaTrilinear", "opdaBilinear", "opdaStyledLights", "opda3dHeads", "opdaBit16", "opdaBit32"})
        adv.Element("checkbox", {std::string("name=") + c, "size=4,4"});
    int bars = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind, type, name, quanta;
        // The third word is taken to be the name property and is passed on whole, as name=value.
        // Other elements are skipped.
        if (!(words >> kind >> type >> name) || kind != "element" || type != "scrollbar") continue;
        for (std::string w; words >> w;)
            if (w.rfind("quanta=", 0) == 0) quanta = w;
        // A bar without steps would quietly take this test back to free-moving bars, so it counts
        // as a failure.
        ASSERT_FALSE(quanta.empty()) << name;
        const std::string knob = "q" + std::to_string(bars++);
        adv.Element("scrollslider", {"name=" + knob, "size=4,4", "bitmap=knob.tga"});
        adv.Element("scrollbar", {name, "size=60,4", "slider=" + knob, quanta});
    }
    EXPECT_EQ(bars, 9);
    adv.Element("textbox", {"name=opdaDetailString", "size=60,8", font});
    for (const char* b : {"opdaDetailMore", "opdaDetailLess", "opdaOkButton", "opdaCancelButton"})
        adv.Element("button", {std::string("name=") + b, "size=4,4"});
    // Registered under the fixture's path before the screen first opens, so this layout is the one
    // that loads.
    AddFile("ui\\optionsDisplayAdv.kui", kuiWriter_Write(adv));

    // These values all lie on steps of their bars, so going from preset to bar and back must
    // return them exactly.
    RenderPreset& normal = renderOptions_aPresets[2];
    normal.detailFlags = 0;
    normal.maxMipSize = 256;
    normal.maxMips = 4;
    normal.maxThingLights = 4;
    normal.maxThingShadows = 2;
    normal.maxDecals = 250;
    normal.uiHeadLOD = 0.5f;
    normal.particleLOD = 0.8f;
    // Shadow and model detail are set by index through the renderer's own functions, and are
    // compared as indexes 3 and 2 below.
    renderMain_SetShadowDetailIndex(&normal, 3);
    renderMain_SetModelLODIndex(&normal, 2);
    // Called after the preset is filled, because it copies the level's settings into the render
    // options.
    renderOptions.SetDetailLevel(2);
    cuiOptionsDisplay_Open();
    cuiOptionsDisplayAdv_Open();
    ASSERT_NE(cuiOptionsDisplayAdv_pMenu, nullptr);
    UiCheckBox* heads = cuiOptionsDisplayAdv_pMenu->FindCheckBox("opda3dHeads");
    ASSERT_NE(heads, nullptr);
    heads->OnLeftPress();
    Press(cuiOptionsDisplayAdv_pMenu, "opdaOkButton");
    const RenderPreset& custom = renderOptions_aPresets[RENDER_PRESET_CUSTOM];
    // The flag is inverted here too: a ticked box means it is clear.
    EXPECT_EQ(custom.detailFlags & RENDER_DETAIL_NO3DHEADS, heads->checked ? 0u : RENDER_DETAIL_NO3DHEADS);
    EXPECT_EQ(custom.maxMipSize, 256u);
    EXPECT_EQ(custom.maxMips, 4u);
    EXPECT_EQ(custom.maxThingLights, 4u);
    EXPECT_EQ(custom.maxThingShadows, 2u);
    EXPECT_EQ(custom.shadowDetailIndex, 3u);
    EXPECT_EQ(custom.maxDecals, 250u);
    EXPECT_EQ(custom.modelLODIndex, 2u);
    EXPECT_FLOAT_EQ(custom.uiHeadLOD, 0.5f);
    EXPECT_FLOAT_EQ(custom.particleLOD, 0.8f);

    cuiOptionsDisplay_OnCancel(nullptr, 0);

    // A bar the player steps on once, by a click beside its knob or by
    // dragging the knob a step, makes the level custom and is stored one
    // step on, where such a bar told no change and OK kept the level's 250.
    for (const bool bByDrag : {false, true}) {
        SCOPED_TRACE(bByDrag ? "dragged" : "clicked");
        // Cleared in each pass, so the 300 expected below must come from this pass's OK and not
        // from the one before.
        renderOptions_aPresets[RENDER_PRESET_CUSTOM].maxDecals = 0;
        cuiOptionsDisplay_Open();
        cuiOptionsDisplayAdv_Open();
        ASSERT_EQ(cuiOptionsDisplay_pendingLevel, 2u);
        UiScrollBar* decals = cuiOptionsDisplayAdv_pMenu->FindScrollBar("opdaDecalsScroll");
        ASSERT_NE(decals, nullptr);
        ASSERT_NE(decals->pSlider, nullptr);
        const int32_t from = decals->step;
        if (bByDrag) {
            // The pointer is placed at the offset of the next step, then the knob is pressed,
            // dragged and released, as the mouse would do it.
            decals->mouseX = decals->StepOffset(from + 1);
            decals->pSlider->OnLeftPress();
            decals->pSlider->OnDrag();
            decals->pSlider->OnLeftClick();
        } else {
            // The last pixel inside the bar, well to the right of the knob. A click there moves
            // one step and does not jump to the end.
            decals->mouseX = decals->width - 1;
            decals->OnLeftClick();
        }
        EXPECT_EQ(decals->step, from + 1);
        EXPECT_EQ(cuiOptionsDisplay_pendingLevel, RENDER_PRESET_CUSTOM);
        Press(cuiOptionsDisplayAdv_pMenu, "opdaOkButton");
        // The level's 250 plus one step of 50.
        EXPECT_EQ(renderOptions_aPresets[RENDER_PRESET_CUSTOM].maxDecals, 300u);
        cuiOptionsDisplay_OnCancel(nullptr, 0);
    }
}

TEST_F(CuiOptionsTest, TheBloodLockHidesTheBloodBox)
{
    const std::string font = "font=" + std::string(UITESTKIT_FONT);
    KuiLayout gp;
    gp.Property("name=OptionsGameplay").Quad({"mat=panel.tga", "pos=0,0", "size=64,64"});
    gp.Element("checkbox", {"name=opgpBloodOn", "size=4,4"});
    gp.Element("checkbox", {"name=opgpSubtitling", "pos=10,0", "size=4,4"});
    gp.Element("button", {"name=opgpOkButton", "pos=20,0", "size=4,4"});
    AddFile("ui\\OptionsGameplay.kui", kuiWriter_Write(gp));
    // The fixture does not save the game options, so this test keeps and restores them itself.
    const uint32_t saved = gameOptions.flags[0];
    // The lock is set together with no blood. OK must not take the hidden box's state as a choice
    // and clear either flag.
    gameOptions.flags[0] = GAMEOPTIONS_BLOODLOCK | GAMEOPTIONS_NOBLOOD;
    cuiOptionsGameplay_Open();
    ASSERT_NE(cuiOptionsGameplay_pMenu, nullptr);
    UiCheckBox* blood = cuiOptionsGameplay_pMenu->FindCheckBox("opgpBloodOn");
    UiCheckBox* subtitles = cuiOptionsGameplay_pMenu->FindCheckBox("opgpSubtitling");
    EXPECT_TRUE(blood->IsHidden());
    EXPECT_FALSE(subtitles->IsHidden());
    // A real change on the same screen, so OK has something to store: the result is the two old
    // flags plus the subtitle flag.
    subtitles->OnLeftPress();
    Press(cuiOptionsGameplay_pMenu, "opgpOkButton");
    EXPECT_EQ(gameOptions.flags[0], GAMEOPTIONS_BLOODLOCK | GAMEOPTIONS_NOBLOOD | GAMEOPTIONS_FORCESUBTITLES);
    gameOptions.flags[0] = saved;
}

// The option screens as the sample lays them out: no control lies over
// another, so each shows whole and takes its own clicks.
TEST(SampleOptionLayouts, NoControlLiesOverAnother)
{
    struct Box {
        std::string name;
        int x, y, w, h;
    };
    for (const char* pName : {"Options", "OptionsControls", "OptionsGameplay", "OptionsDisplay", "optionsDisplayAdv",
                              "OptionsSound"}) {
        std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/data/tree/Ui/" + pName + ".kui");
        ASSERT_TRUE(in.good()) << pName;
        std::vector<Box> boxes;
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string kind, type, word;
            // Knobs are skipped because they lie on their bars by design.
            if (!(words >> kind >> type) || kind != "element" || type == "scrollslider") continue;
            // A size of -1 marks an element whose line gives none. Such elements, and those with a
            // parent, are left out of the comparison.
            Box b{"", 0, 0, -1, -1};
            bool bChild = false;
            while (words >> word) {
                const size_t eq = word.find('=');
                if (eq == std::string::npos) continue;
                const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
                if (key == "name") b.name = value;
                else if (key == "parent") bChild = true;
                else if (key == "pos") std::sscanf(value.c_str(), "%d,%d", &b.x, &b.y);
                else if (key == "size") std::sscanf(value.c_str(), "%d,%d", &b.w, &b.h);
            }
            if (!bChild && b.w > 0 && b.h > 0) boxes.push_back(b);
        }
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const Box &a = boxes[i], &b = boxes[j];
                // Two boxes overlap when they do so on both axes. The comparisons are strict, so
                // boxes that only touch pass: one at x 0 with width 4 and one at x 4 fail 4 < 4.
                const bool over = a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
                EXPECT_FALSE(over) << pName << ": " << a.name << " and " << b.name;
            }
    }
}

// The driver lines of the advanced screen name the card's memory when the
// driver knows it, and say it is not known when the driver reports none,
// rather than showing a card of 0 bytes.
TEST_F(CuiOptionsTest, TheDriverLinesSayWhenTheCardsMemoryIsNotKnown)
{
    // Real texts are added before the screen opens, because the lines are put together from them;
    // without them the keys would show.
    for (const auto& [k, v] : {std::pair<const char*, const char*>{"UI_DISPLAY_TOTALRAM", "Memory:"},
                               {"UI_DISPLAY_BYTES", "bytes"},
                               {"UI_DISPLAY_RAMUNKNOWN", "not known"}})
        ASSERT_EQ(gameString_Add(k, v), 1) << k;
    device.caps = RASTER_CAPS_32BIT_TEXTURES;
    device.numDevices = 1;
    std::snprintf(device.aDevices[0].name, sizeof device.aDevices[0].name, "%s", "Card");
    // The second case is 64 shifted left by 20 bits, which is 67108864 bytes.
    for (const auto& [memory, line] : {std::pair<uint32_t, const char*>{0, "Memory: not known"},
                                       {64u << 20, "Memory: 67108864 bytes"}}) {
        SCOPED_TRACE(memory);
        device.aDevices[0].totalMemory = memory;
        // The driver lines are filled on opening, so both screens are opened again for each memory
        // size.
        cuiOptionsDisplay_Open();
        cuiOptionsDisplayAdv_Open();
        ASSERT_NE(cuiOptionsDisplayAdv_pMenu, nullptr);
        const std::vector<std::string> lines = Lines(cuiOptionsDisplayAdv_pMenu->FindTextListBox("opdaDriverInfo"));
        // The memory line is the third and last, so the count is checked before it is read.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[2], line);
        Press(cuiOptionsDisplayAdv_pMenu, "opdaCancelButton");
        cuiOptionsDisplay_OnCancel(nullptr, 0);
    }
}
