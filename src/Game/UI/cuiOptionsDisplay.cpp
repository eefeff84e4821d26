// The display options (device, screen mode, gamma and detail level) and the
// advanced display options (the custom detail preset, control by control).

#include <cstdio>
#include <initializer_list>

#include "Game/UI/cui.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiOptions.h"
#include "Gameutil/gameString.h"
#include "Render/rasterLib.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "UI/uiCheckBox.h"
#include "UI/uiMenu.h"
#include "UI/uiScrollBar.h"
#include "UI/uiTextBox.h"
#include "UI/uiTextListBox.h"
#include "base/stdDebug.h"

UiMenu* cuiOptionsDisplay_pMenu = nullptr;
UiTextListBox* cuiOptionsDisplay_pDevices = nullptr;
UiTextListBox* cuiOptionsDisplay_pModes = nullptr;
UiScrollBar* cuiOptionsDisplay_pGamma = nullptr;
// The level the player is choosing, shared by the display and the advanced screen.
// cuiOptionsDisplay_Open takes it from the render options, the more and less buttons move it
// between 0 and 4, a touch on an advanced control makes it custom, and it is applied only in
// cuiOptionsDisplay_OnOk.
uint32_t cuiOptionsDisplay_pendingLevel = 0;
// Set when the player touches a control of the advanced screen; OnAdvOk writes the controls into
// the custom preset only when it is set.
uint32_t cuiOptionsDisplay_bCustomChanged = 0;
UiMenu* cuiOptionsDisplayAdv_pMenu = nullptr;

namespace {

UiTextBox* cuiOptionsDisplay_pDetailString = nullptr;
UiTextBox* cuiOptionsDisplayAdv_pDetailString = nullptr;
UiTextListBox* cuiOptionsDisplayAdv_pDriverInfo = nullptr;
// Gamma as the screen found it, which Cancel puts back, because the scroll bar changes
// renderOptions.gamma and the driver while it moves.
float cuiOptionsDisplay_openGamma = 1.0f;
// This and the next two hold the render options' texture settings at open. cuiOptionsDisplay_OnOk
// compares them after applying the level to decide whether the warning box is needed.
uint32_t cuiOptionsDisplay_openMaxMipSize = 0;
uint32_t cuiOptionsDisplay_openMaxMips = 0;
uint32_t cuiOptionsDisplay_openFlag2 = 0;
float cuiOptionsDisplay_keptGamma = 1.0f;
// The changed flag as it stood when the advanced screen opened, restored when edits are dropped by
// a change of level or by Escape.
uint32_t cuiOptionsDisplayAdv_bChangedCopy = 0;
// Set while the controls are filled from a preset: that is no change of the player's.
bool cuiOptionsDisplayAdv_bFilling = false;

const char* const kDetailKeys[CUIOPTIONS_NUM_DETAIL_LEVELS] = {"UI_DETAIL_VERYLOW", "UI_DETAIL_LOW", "UI_DETAIL_NORMAL",
                                                               "UI_DETAIL_HIGH", "UI_DETAIL_CUSTOM"};
const uint32_t kMipSizes[] = {32, 64, 128, 256, 512};

// The scroll bars of the advanced screen run from 0 to these positions (the
// toolkit's layouts give a bar its steps, not its range).
struct ScrollRange {
    const char* pName;
    int32_t maximum;
};
// Settings that start at 1, such as the number of mips, have a maximum one below their limit,
// since position 0 stands for 1; decals move 50 to a step. ControlsFromPreset and
// ControlsIntoPreset use the same scales, so a change here must be made there too.
const ScrollRange kScrollRanges[] = {
    {"opdaMipSelectionScroll", 4},
    {"opdaNumMipsScroll", static_cast<int32_t>(RENDER_MAX_MIPS) - 1},
    {"opdaNumDLScroll", static_cast<int32_t>(RENDER_MAX_THINGLIGHTS) - 1},
    {"opdaNumShadowsScroll", 8},
    {"opdaShadDetScroll", static_cast<int32_t>(RENDER_NUM_SHADOW_ROWS) - 1},
    {"opdaDecalsScroll", static_cast<int32_t>(RENDER_MAX_DECALS / 50)},
    {"opdaModelLODScroll", static_cast<int32_t>(RENDER_NUM_LOD_ROWS) - 1},
    {"opdaHeadLODScroll", 10},
    {"opdaParticleDetailScroll", 10},
};

// --- the driver's device record -------------------------------------------------------
// The counts are bytes and words of the driver's: they are held to the
// tables they count.

uint32_t NumDevices()
{
    const RasterDeviceInfo* d = renderMain_hDevice;
    if (!d) return 0;
    return d->numDevices > RASTER_MAX_DEVICES ? RASTER_MAX_DEVICES : d->numDevices;
}

// The mode list of a device: the active device's own list for the device in use.
const RasterMode* Modes(uint32_t device, uint32_t* pCount)
{
    *pCount = 0;
    const RasterDeviceInfo* d = renderMain_hDevice;
    if (!d) return nullptr;
    // The device in use is tested before the range check, so its modes come from the active list
    // even when useDevice lies outside the device table. For another device the result is its own
    // list, or a null pointer with a count of 0 when it is out of range.
    if (device == renderOptions.useDevice) {
        *pCount = d->numModes > RASTER_MAX_MODES ? RASTER_MAX_MODES : d->numModes;
        return d->aModes;
    }
    if (device >= NumDevices()) return nullptr;
    const RasterDevice& dev = d->aDevices[device];
    *pCount = dev.numModes > RASTER_MAX_MODES ? RASTER_MAX_MODES : dev.numModes;
    return dev.aModes;
}

uint8_t Caps() { return renderMain_hDevice ? renderMain_hDevice->caps : 0; }

uint32_t ChosenDevice()
{
    // OnDisplayOpen adds one line per device in table order, so a line index is also a device
    // index. Without a selection, or with the screen closed and the list pointer null, the answer
    // is the device in use.
    const int32_t i = cuiOptionsDisplay_pDevices ? cuiOptionsDisplay_pDevices->GetSelectedIndex() : -1;
    return i >= 0 ? static_cast<uint32_t>(i) : renderOptions.useDevice;
}

void SendGamma(float gamma)
{
    // One value goes to the driver three times. The clamp here covers callers that pass a stored
    // gamma, such as PopWithGamma, without limiting it first.
    const double g = cuiOptions_ClampGamma(gamma);
    if (funcMain_SetGamma) funcMain_SetGamma(g, g, g);
}

void ShowLevel()
{
    const uint32_t level = cuiOptionsDisplay_pendingLevel < CUIOPTIONS_NUM_DETAIL_LEVELS ? cuiOptionsDisplay_pendingLevel : 0;
    for (UiTextBox* b : {cuiOptionsDisplay_pDetailString, cuiOptionsDisplayAdv_pDetailString}) {
        // Either screen may not be loaded, or its layout may lack the box; the other one is still
        // updated.
        if (!b) continue;
        b->Clear();
        b->AddText(gameString_Get(kDetailKeys[level]), 0);
    }
}

// --- display screen -------------------------------------------------------------------

void OnDeviceSelected(int32_t index, const char*, uint32_t)
{
    if (index >= 0) cuiOptionsDisplay_FillModes(static_cast<uint32_t>(index));
}

void OnGammaScroll(UiScrollBar*, int32_t value) { cuiOptionsDisplay_SetGammaFromScroll(value); }

void OnDetailMore(UiElement*, int)
{
    if (cuiOptionsDisplay_pendingLevel < CUIOPTIONS_NUM_DETAIL_LEVELS - 1) ++cuiOptionsDisplay_pendingLevel;
    ShowLevel();
}

void OnDetailLess(UiElement*, int)
{
    if (cuiOptionsDisplay_pendingLevel > 0) --cuiOptionsDisplay_pendingLevel;
    ShowLevel();
}

void OnAdvanced(UiElement*, int) { cuiOptionsDisplayAdv_Open(); }

void DisplayKeys(UiMenu*)
{
    if (cui_KeyPressed(CUI_KEY_ESCAPE)) cuiOptionsDisplay_OnCancel(nullptr, 0);
}

void OnDisplayOpen(UiMenu*)
{
    if (UiTextListBox* l = cuiOptionsDisplay_pDevices) {
        const UiTextListCallback pfn = l->pfnSelect;
        // The callback is off while lines are added and selected, so OnDeviceSelected does not
        // fill the mode list; the call after this block fills it once, for the device in use.
        l->pfnSelect = nullptr;
        l->Clear();
        for (uint32_t i = 0; i < NumDevices(); ++i) {
            char name[sizeof renderMain_hDevice->aDevices[i].name];
            // The precision keeps the read inside the source field even when a name fills it
            // without a terminator, and leaves room for the terminator written here.
            std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof name - 1), renderMain_hDevice->aDevices[i].name);
            l->AddItem(name, i, l->defaultColor);
        }
        if (renderOptions.useDevice < NumDevices()) l->Select(renderOptions.useDevice, 0);
        l->pfnSelect = pfn;
    }
    cuiOptionsDisplay_FillModes(renderOptions.useDevice);
    if (UiScrollBar* s = cuiOptionsDisplay_pGamma) {
        // Bar positions are tenths of gamma: 1.5 is put at 15.
        s->SetValue(static_cast<int32_t>(renderOptions.gamma * 10.0f));
        if (Caps() & RASTER_CAPS_NO_GAMMA) s->Hide();
        else s->Show();
    }
}

void PopWithGamma()
{
    SendGamma(cuiOptionsDisplay_keptGamma);
    cui_PopLayer();
}

void OnWarningClosed(CuiDialog*) { PopWithGamma(); }

// --- advanced screen --------------------------------------------------------------------

struct FlagControl {
    const char* pName;
    uint32_t bit;
    bool bCheckedIsSet;
};

// bCheckedIsSet gives the sense of the box: where it is false the box is checked while the bit is
// clear. Vertex lighting and trilinear filtering have a pair of boxes each, one for either state
// of the bit, so filling from the flags checks one of the two and clears the other.
const FlagControl kFlagControls[] = {
    {"opdaSLVertex", RENDER_DETAIL_VERTEXLIGHTING, true},   {"opdaSLLightmap", RENDER_DETAIL_VERTEXLIGHTING, false},
    {"opdaLightblobs", RENDER_DETAIL_NOLIGHTBLOBS, false},  {"opdaHWTrans", RENDER_DETAIL_NOHWTRANSFORM, false},
    {"opdaReflections", RENDER_DETAIL_NOREFLECTIONS, false}, {"opdaTrilinear", RENDER_DETAIL_TRILINEAR, true},
    {"opdaBilinear", RENDER_DETAIL_TRILINEAR, false},       {"opdaStyledLights", RENDER_DETAIL_NOSTYLEDLIGHTS, false},
    {"opda3dHeads", RENDER_DETAIL_NO3DHEADS, false},
};

UiCheckBox* Box(const char* pName)
{
    return cuiOptionsDisplayAdv_pMenu ? cuiOptionsDisplayAdv_pMenu->FindCheckBox(pName) : nullptr;
}

UiScrollBar* Scroll(const char* pName)
{
    return cuiOptionsDisplayAdv_pMenu ? cuiOptionsDisplayAdv_pMenu->FindScrollBar(pName) : nullptr;
}

void SetScroll(const char* pName, int32_t value)
{
    if (UiScrollBar* s = Scroll(pName)) s->SetValue(value);
}

// The bar's position: its step when it moves in steps (as the sample's
// layout has them), its value when it slides freely.
int32_t ScrollValue(const char* pName, int32_t fallback)
{
    UiScrollBar* s = Scroll(pName);
    if (!s) return fallback;
    return s->quanta > 0 ? s->step : s->value;
}

int32_t MipPosition(uint32_t size)
{
    for (int32_t i = 0; i < 5; ++i) {
        if (kMipSizes[i] == size) return i;
    }
    return 3;
}

// The texture depth a level runs with once the display screen's OK applies
// it. A preset whose bit disagrees with the renderer's takes the renderer's
// there (the player's depth outlives a change of level), so the boxes show
// the renderer's depth, not the preset's stale flag: with the renderer in 32
// bits the fixed levels, which keep no depth of their own, showed 16.
bool Preset32BitTextures(const RenderPreset& p)
{
    if ((p.optionFlags & RENDER_OPTION_32BIT) != (renderOptions.optionFlags & RENDER_OPTION_32BIT))
        return (renderOptions.optionFlags & RENDER_OPTION_32BIT) != 0;
    return p.bOptionFlag2 != 0;
}

void ControlsFromPreset(const RenderPreset& p)
{
    // Raised for the whole fill so that a change callback arriving during it returns at once from
    // OnAdvChanged and does not turn the level to custom.
    cuiOptionsDisplayAdv_bFilling = true;
    for (const FlagControl& c : kFlagControls) {
        // The comparison covers both senses: with the vertex lighting bit clear, opdaSLVertex gets
        // false == true and is unchecked, while opdaSLLightmap gets false == false and is checked.
        if (UiCheckBox* b = Box(c.pName)) b->SetChecked(((p.detailFlags & c.bit) != 0) == c.bCheckedIsSet);
    }
    const bool b32 = Preset32BitTextures(p);
    if (UiCheckBox* b = Box("opdaBit16")) b->SetChecked(!b32);
    if (UiCheckBox* b = Box("opdaBit32")) b->SetChecked(b32);
    SetScroll("opdaMipSelectionScroll", MipPosition(p.maxMipSize));
    SetScroll("opdaNumMipsScroll", static_cast<int32_t>(p.maxMips) - 1);
    SetScroll("opdaNumDLScroll", static_cast<int32_t>(p.maxThingLights) - 1);
    SetScroll("opdaNumShadowsScroll", static_cast<int32_t>(p.maxThingShadows));
    SetScroll("opdaShadDetScroll", static_cast<int32_t>(p.shadowDetailIndex));
    SetScroll("opdaDecalsScroll", static_cast<int32_t>(p.maxDecals / 50));
    SetScroll("opdaModelLODScroll", static_cast<int32_t>(p.modelLODIndex));
    SetScroll("opdaHeadLODScroll", static_cast<int32_t>(p.uiHeadLOD * 10.0f));
    SetScroll("opdaParticleDetailScroll", static_cast<int32_t>(p.particleLOD * 10.0f));
    cuiOptionsDisplayAdv_bFilling = false;
}

// A plain cast would turn -1 into a huge count, which the upper limits would then cut to the
// maximum instead of the minimum.
uint32_t NonNegative(int32_t v) { return v < 0 ? 0u : static_cast<uint32_t>(v); }

// The reverse of ControlsFromPreset. The preset passed in must already be filled, since its
// present values serve as fallbacks for bars the layout lacks, and flag bits without a box are
// kept.
void ControlsIntoPreset(RenderPreset* p)
{
    for (const FlagControl& c : kFlagControls) {
        UiCheckBox* b = Box(c.pName);
        // Of a pair of boxes for one bit the first decides.
        if (!b || (!c.bCheckedIsSet && (c.bit == RENDER_DETAIL_VERTEXLIGHTING || c.bit == RENDER_DETAIL_TRILINEAR)))
            continue;
        // For opdaLightblobs, whose bit means off, a checked box gives true == false, so the bit
        // is cleared.
        const bool bSet = (b->checked != 0) == c.bCheckedIsSet;
        if (bSet) p->detailFlags |= c.bit;
        else p->detailFlags &= ~c.bit;
    }
    if (UiCheckBox* b = Box("opdaBit32")) p->bOptionFlag2 = b->checked ? 1 : 0;
    const int32_t mip = ScrollValue("opdaMipSelectionScroll", MipPosition(p->maxMipSize));
    p->maxMipSize = kMipSizes[mip >= 0 && mip < 5 ? mip : 3];
    // The 1 is added after a negative position is cut to 0, so the count is at least 1: position
    // -1 gives 1, and position 3 gives 4.
    uint32_t v = NonNegative(ScrollValue("opdaNumMipsScroll", static_cast<int32_t>(p->maxMips) - 1)) + 1;
    p->maxMips = v > RENDER_MAX_MIPS ? RENDER_MAX_MIPS : v;
    v = NonNegative(ScrollValue("opdaNumDLScroll", p->maxThingLights - 1)) + 1;
    // Limited as a 32-bit value first; narrowing to the byte before that could wrap a large count
    // to a small one.
    p->maxThingLights = static_cast<uint8_t>(v > RENDER_MAX_THINGLIGHTS ? RENDER_MAX_THINGLIGHTS : v);
    p->maxThingShadows = NonNegative(ScrollValue("opdaNumShadowsScroll", static_cast<int32_t>(p->maxThingShadows)));
    renderMain_SetShadowDetailIndex(p, NonNegative(ScrollValue("opdaShadDetScroll", static_cast<int32_t>(p->shadowDetailIndex))));
    // Position 3 gives 150 decals, the inverse of the division by 50 in ControlsFromPreset; the
    // product is then held to RENDER_MAX_DECALS.
    v = NonNegative(ScrollValue("opdaDecalsScroll", static_cast<int32_t>(p->maxDecals / 50))) * 50;
    p->maxDecals = v > RENDER_MAX_DECALS ? RENDER_MAX_DECALS : v;
    renderMain_SetModelLODIndex(p, NonNegative(ScrollValue("opdaModelLODScroll", static_cast<int32_t>(p->modelLODIndex))));
    p->uiHeadLOD = static_cast<float>(ScrollValue("opdaHeadLODScroll", static_cast<int32_t>(p->uiHeadLOD * 10.0f))) * 0.1f;
    p->particleLOD =
        static_cast<float>(ScrollValue("opdaParticleDetailScroll", static_cast<int32_t>(p->particleLOD * 10.0f))) * 0.1f;
}

void OnAdvChanged()
{
    if (cuiOptionsDisplayAdv_bFilling) return;
    cuiOptionsDisplay_bCustomChanged = 1;
    // A touch on a fixed level moves the choice to custom but leaves the controls as they are, so
    // the custom preset written at OK takes that level's values together with the player's change.
    if (cuiOptionsDisplay_pendingLevel != RENDER_PRESET_CUSTOM) {
        cuiOptionsDisplay_pendingLevel = RENDER_PRESET_CUSTOM;
        ShowLevel();
    }
}

void OnAdvElement(UiElement*, int) { OnAdvChanged(); }
void OnAdvScroll(UiScrollBar*, int32_t) { OnAdvChanged(); }
// A bar that moves in steps calls no change of its own: the click that
// steps it, or the knob let go after a drag, is the player's touch.
void OnAdvStepClick(UiElement* e, int)
{
    // Bars and their sliders share UIELEMENTTYPE_SCROLLBAR, so bScrollSlider decides the cast, and
    // a slider leads to its bar through pBar. A freely sliding bar, with quanta 0, is left to its
    // change callback.
    const UiScrollBar* bar = e->bScrollSlider ? static_cast<UiScrollSlider*>(e)->pBar : static_cast<UiScrollBar*>(e);
    if (bar && bar->quanta > 0) OnAdvChanged();
}

void AdvFromLevel()
{
    ControlsFromPreset(renderOptions_aPresets[cuiOptionsDisplay_pendingLevel < RENDER_NUM_PRESETS ? cuiOptionsDisplay_pendingLevel : 0]);
}

void OnAdvMore(UiElement*, int)
{
    if (cuiOptionsDisplay_pendingLevel < CUIOPTIONS_NUM_DETAIL_LEVELS - 1) ++cuiOptionsDisplay_pendingLevel;
    ShowLevel();
    // Loading the level's preset overwrites what the player set on the controls, so the changed
    // flag then goes back to its value at open. Left set, it would make OK write this level's
    // values over the custom preset.
    AdvFromLevel();
    cuiOptionsDisplay_bCustomChanged = cuiOptionsDisplayAdv_bChangedCopy;
}

void OnAdvLess(UiElement*, int)
{
    if (cuiOptionsDisplay_pendingLevel > 0) --cuiOptionsDisplay_pendingLevel;
    ShowLevel();
    AdvFromLevel();
    cuiOptionsDisplay_bCustomChanged = cuiOptionsDisplayAdv_bChangedCopy;
}

void OnAdvOk(UiElement*, int)
{
    // This fills the custom preset only; the level is applied later, when the display screen's OK
    // calls SetDetailLevel. With the flag clear the preset is left alone, so browsing the fixed
    // levels does not overwrite it.
    if (cuiOptionsDisplay_bCustomChanged) ControlsIntoPreset(&renderOptions_aPresets[RENDER_PRESET_CUSTOM]);
    cui_PopLayer();
}

void OnAdvCancel(UiElement*, int) { cui_PopLayer(); }

void AdvKeys(UiMenu*)
{
    if (!cui_KeyPressed(CUI_KEY_ESCAPE)) return;
    cuiOptionsDisplay_bCustomChanged = cuiOptionsDisplayAdv_bChangedCopy;
    cui_PopLayer();
}

}  // namespace

float cuiOptions_ClampGamma(float gamma)
{
    // Written as a negated comparison so that a NaN, for which >= is false, also yields the
    // minimum.
    if (!(gamma >= CUIOPTIONS_MIN_GAMMA)) return CUIOPTIONS_MIN_GAMMA;
    return gamma > CUIOPTIONS_MAX_GAMMA ? CUIOPTIONS_MAX_GAMMA : gamma;
}

void cuiOptionsDisplay_Open()
{
    if (!cuiOptionsDisplay_pMenu) {
        UiMenu* m = cui_LoadMenu("ui\\OptionsDisplay.kui", cui_bAltSkin);
        if (!STD_ASSERT(m)) return;
        cuiOptionsDisplay_pMenu = m;
        cuiOptionsDisplay_pDevices = m->FindTextListBox("opdisDeviceList");
        cuiOptionsDisplay_pModes = m->FindTextListBox("opdisVideoModeList");
        cuiOptionsDisplay_pGamma = m->FindScrollBar("opdisGammaScroll");
        cuiOptionsDisplay_pDetailString = m->FindTextBox("opdisDetailString");
        if (cuiOptionsDisplay_pGamma) {
            cuiOptionsDisplay_pGamma->SetRange(5, 20);
            cuiOptionsDisplay_pGamma->pfnChange = OnGammaScroll;
        }
        if (cuiOptionsDisplay_pDevices) cuiOptionsDisplay_pDevices->pfnSelect = OnDeviceSelected;
        m->SetElementCallback("opDisDetailMore", UICALLBACK_LEFTCLICK, OnDetailMore);
        m->SetElementCallback("opDisDetailLess", UICALLBACK_LEFTCLICK, OnDetailLess);
        m->SetElementCallback("opDisAdvancedOptionsButton", UICALLBACK_LEFTCLICK, OnAdvanced);
        m->SetElementCallback("opDisOkButton", UICALLBACK_LEFTCLICK, cuiOptionsDisplay_OnOk);
        m->SetElementCallback("opDisCancelButton", UICALLBACK_LEFTCLICK, cuiOptionsDisplay_OnCancel);
        m->pfnOpen = OnDisplayOpen;
        m->pfnKeyHandler = DisplayKeys;
    }
    // From here on the code runs at each open, not only after a load. The snapshots have to be
    // taken before the player can move the gamma bar, or Cancel would restore a changed value.
    cuiOptionsDisplay_pendingLevel =
        renderOptions.curDetailLevel < CUIOPTIONS_NUM_DETAIL_LEVELS ? renderOptions.curDetailLevel : 0;
    ShowLevel();
    cuiOptionsDisplay_openGamma = renderOptions.gamma;
    cuiOptionsDisplay_keptGamma = renderOptions.gamma;
    cuiOptionsDisplay_openMaxMipSize = renderOptions.maxMipSize;
    cuiOptionsDisplay_openMaxMips = renderOptions.maxMips;
    cuiOptionsDisplay_openFlag2 = renderOptions.bOptionFlag2;
    cuiOptionsDisplay_bCustomChanged = 0;
    uiMenu_PushLayer();
    cuiOptionsDisplay_pMenu->Open();
}

void cuiOptionsDisplay_Close()
{
    // The list, bar and text pointers were looked up in this menu, so they are cleared with it;
    // code that can run while the screen is closed, such as ShowLevel and
    // cuiOptionsDisplay_FillModes, tests them for null.
    if (cuiOptionsDisplay_pMenu) cuiOptionsDisplay_pMenu->Destroy();
    cuiOptionsDisplay_pMenu = nullptr;
    cuiOptionsDisplay_pDevices = nullptr;
    cuiOptionsDisplay_pModes = nullptr;
    cuiOptionsDisplay_pGamma = nullptr;
    cuiOptionsDisplay_pDetailString = nullptr;
}

void cuiOptionsDisplay_FillModes(uint32_t device)
{
    UiTextListBox* l = cuiOptionsDisplay_pModes;
    if (!l) return;
    l->Clear();
    uint32_t n = 0;
    const RasterMode* aModes = Modes(device, &n);
    int32_t line = 0, current = -1;
    for (uint32_t i = 0; aModes && i < n; ++i) {
        const RasterMode& m = aModes[i];
        if (m.depth == 8) continue;
        char text[48];
        std::snprintf(text, sizeof text, "%d x %d %d BPP", m.width, m.height, m.depth);
        l->AddItem(text, i, l->defaultColor);
        if (current < 0 && m.width == renderOptions.screenWidth && m.height == renderOptions.screenHeight &&
            m.depth == renderOptions.screenDepth)
            current = line;
        ++line;
    }
    // When no line matches the current mode the first is selected, so a list with lines is not
    // left without a choice.
    if (line > 0) l->Select(current >= 0 ? current : 0, 0);
}

void cuiOptionsDisplay_SetGamma(float gamma)
{
    renderOptions.gamma = cuiOptions_ClampGamma(gamma);
    SendGamma(renderOptions.gamma);
}

// The inverse of the scale in OnDisplayOpen: position 15 gives 1.5.
void cuiOptionsDisplay_SetGammaFromScroll(int32_t value) { cuiOptionsDisplay_SetGamma(static_cast<float>(value) * 0.1f); }

void cuiOptionsDisplay_OnOk(UiElement*, int)
{
    bool bChanged = false;
    const uint32_t device = ChosenDevice();
    if (device != renderOptions.useDevice && device < NumDevices()) {
        renderOptions.useDevice = static_cast<uint8_t>(device);
        bChanged = true;
    }
    // The chosen line's data is the mode's index in the device's list.
    uint32_t n = 0;
    const RasterMode* aModes = Modes(device, &n);
    const int32_t line = cuiOptionsDisplay_pModes ? cuiOptionsDisplay_pModes->GetSelectedIndex() : -1;
    // No selected line yields n, which fails the index test below and leaves the mode as it is.
    const uint32_t index = line >= 0 ? cuiOptionsDisplay_pModes->GetSelectedData() : n;
    if (aModes && index < n) {
        const RasterMode& m = aModes[index];
        if (m.width != renderOptions.screenWidth || m.height != renderOptions.screenHeight ||
            m.depth != renderOptions.screenDepth) {
            // The old mode is kept so that the driver can be told to return to it if the new one
            // is refused; renderOptions takes the new mode only after the driver has accepted it.
            const uint32_t oldW = renderOptions.screenWidth, oldH = renderOptions.screenHeight,
                           oldD = renderOptions.screenDepth;
            if (funcMain_SetResolution && funcMain_SetResolution(m.width, m.height, m.depth)) {
                renderOptions.screenWidth = renderOptions.savedScreenWidth = m.width;
                renderOptions.screenHeight = renderOptions.savedScreenHeight = m.height;
                renderOptions.screenDepth = renderOptions.savedScreenDepth = m.depth;
                cui_ResetScreenSize();
            } else if (funcMain_SetResolution) {
                funcMain_SetResolution(oldW, oldH, oldD);
            }
        }
    }
    cuiOptionsDisplay_keptGamma = renderOptions.gamma;
    const uint32_t level = cuiOptionsDisplay_pendingLevel < RENDER_NUM_PRESETS ? cuiOptionsDisplay_pendingLevel : 0;
    RenderPreset& p = renderOptions_aPresets[level];
    // With the renderer in 32 bits and a chosen preset without the bit, the preset gains the bit,
    // bOptionFlag2 becomes 1 and bChanged brings up the warning.
    if ((p.optionFlags & RENDER_OPTION_32BIT) != (renderOptions.optionFlags & RENDER_OPTION_32BIT)) {
        // The player's texture depth survives a change of level.
        // The preset's texture flag is that bit as the render options keep and
        // save it: set for 32-bit textures.
        p.optionFlags = (p.optionFlags & ~RENDER_OPTION_32BIT) | (renderOptions.optionFlags & RENDER_OPTION_32BIT);
        p.bOptionFlag2 = (renderOptions.optionFlags & RENDER_OPTION_32BIT) ? 1 : 0;
        bChanged = true;
    }
    // Placed after the preset has been adjusted and before the comparison, which reads
    // renderOptions as the level leaves it.
    renderOptions.SetDetailLevel(level);
    if (renderOptions.maxMipSize == cuiOptionsDisplay_openMaxMipSize && renderOptions.maxMips == cuiOptionsDisplay_openMaxMips &&
        renderOptions.bOptionFlag2 == cuiOptionsDisplay_openFlag2 && !bChanged) {
        PopWithGamma();
        return;
    }
    CuiDialog* d = cuiDialog_MessageBox(gameString_Get("UI_WARNING"), 1, 0, OnWarningClosed);
    // The screen stays up until the box closes and OnWarningClosed pops it. If no box could be
    // made nothing would call that, so the screen is left here instead.
    if (!d) {
        PopWithGamma();
        return;
    }
    if (d->pMenu) d->pMenu->SetPosition(64, 300);
    if (d->pTextBox) d->pTextBox->AddText(gameString_Get("UI_DETAIL_CUSTOMWARN"), 0);
}

void cuiOptionsDisplay_OnCancel(UiElement*, int)
{
    // Undoes the live gamma changes in the options and the driver. The pending level and the
    // chosen device and mode need no undoing, as only OK applies them.
    renderOptions.gamma = cuiOptions_ClampGamma(cuiOptionsDisplay_openGamma);
    SendGamma(renderOptions.gamma);
    cui_PopLayer();
}

void cuiOptionsDisplayAdv_Open()
{
    if (!cuiOptionsDisplayAdv_pMenu) {
        UiMenu* m = cui_LoadMenu("ui\\optionsDisplayAdv.kui", cui_bAltSkin);
        if (!STD_ASSERT(m)) return;
        cuiOptionsDisplayAdv_pMenu = m;
        cuiOptionsDisplayAdv_pDriverInfo = m->FindTextListBox("opdaDriverInfo");
        cuiOptionsDisplayAdv_pDetailString = m->FindTextBox("opdaDetailString");
        // The hooks are set by element type, so a check box or bar in the layout reports the
        // player's touch without being named here.
        for (UiElement* e = m->NextElement(nullptr); e; e = m->NextElement(e)) {
            if (e->type == UIELEMENTTYPE_CHECKBOX) e->SetCallback(UICALLBACK_LEFTPRESS, OnAdvElement);
            if (e->type != UIELEMENTTYPE_SCROLLBAR) continue;
            e->SetCallback(UICALLBACK_LEFTCLICK, OnAdvStepClick);
            if (!e->bScrollSlider) static_cast<UiScrollBar*>(e)->pfnChange = OnAdvScroll;
        }
        for (const ScrollRange& r : kScrollRanges) {
            if (UiScrollBar* bar = m->FindScrollBar(r.pName)) bar->SetRange(0, r.maximum);
        }
        m->SetElementCallback("opdaDetailMore", UICALLBACK_LEFTCLICK, OnAdvMore);
        m->SetElementCallback("opdaDetailLess", UICALLBACK_LEFTCLICK, OnAdvLess);
        m->SetElementCallback("opdaOkButton", UICALLBACK_LEFTCLICK, OnAdvOk);
        m->SetElementCallback("opdaCancelButton", UICALLBACK_LEFTCLICK, OnAdvCancel);
        m->pfnOpen = [](UiMenu*) { AdvFromLevel(); };
        m->pfnKeyHandler = AdvKeys;
    }
    UiCheckBox* b32 = Box("opdaBit32");
    if (!(Caps() & RASTER_CAPS_32BIT_TEXTURES)) {
        if (UiCheckBox* b16 = Box("opdaBit16")) b16->SetChecked(0);
        if (b32) {
            b32->SetChecked(0);
            b32->Hide();
        }
    } else if (b32) {
        b32->Show();
    }
    if (UiTextListBox* l = cuiOptionsDisplayAdv_pDriverInfo) {
        l->Clear();
        // The device highlighted on the display screen, which need not be the one in use.
        const uint32_t device = ChosenDevice();
        if (device < NumDevices()) {
            const RasterDevice& dev = renderMain_hDevice->aDevices[device];
            char line[400];
            std::snprintf(line, sizeof line, "%s %.*s", gameString_Get("UI_DISPLAY_DEVICENAME"),
                          static_cast<int>(sizeof dev.name), dev.name);
            l->AddItem(line, 0, l->defaultColor);
            std::snprintf(line, sizeof line, "%s %.*s", gameString_Get("UI_DISPLAY_DRIVER"),
                          static_cast<int>(sizeof dev.driverName), dev.driverName);
            l->AddItem(line, 0, l->defaultColor);
            // A driver that cannot learn the card's memory reports 0: the
            // line says so rather than showing the card without memory.
            if (dev.totalMemory)
                std::snprintf(line, sizeof line, "%s %u %s", gameString_Get("UI_DISPLAY_TOTALRAM"), dev.totalMemory,
                              gameString_Get("UI_DISPLAY_BYTES"));
            else
                std::snprintf(line, sizeof line, "%s %s", gameString_Get("UI_DISPLAY_TOTALRAM"),
                              gameString_Get("UI_DISPLAY_RAMUNKNOWN"));
            l->AddItem(line, 0, l->defaultColor);
        }
    }
    ShowLevel();
    cuiOptionsDisplayAdv_bChangedCopy = cuiOptionsDisplay_bCustomChanged;
    uiMenu_PushLayer();
    cuiOptionsDisplayAdv_pMenu->Open();
}

void cuiOptionsDisplayAdv_Close()
{
    if (cuiOptionsDisplayAdv_pMenu) cuiOptionsDisplayAdv_pMenu->Destroy();
    // Box and Scroll test this pointer and ShowLevel tests the text box, so with the pointers
    // cleared those calls skip a screen that no longer exists, and the next open loads the layout
    // again.
    cuiOptionsDisplayAdv_pMenu = nullptr;
    cuiOptionsDisplayAdv_pDriverInfo = nullptr;
    cuiOptionsDisplayAdv_pDetailString = nullptr;
}
