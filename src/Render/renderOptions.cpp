/*
 * Holds the render settings in one global record plus a table of five presets, and moves them
 * between built-in tables, the ini file and the command line. Defaults are built during static
 * initialisation; Load then lays the ini values over them, and command-line switches change the
 * record last, since Load overwrites what they set. Loading also arms an exit handler that saves
 * the record, provided the renderer was marked as started and the ini path is unchanged. Table
 * rows, presets and ini sections share the same field names, so a new setting has to be added to
 * each step that copies it.
 */
#include "Render/renderOptions.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Render/renderMain.h"
#include "base/stdDebug.h"
#include "base/stdIni.h"
#include "base/stdString.h"

RenderOptions renderOptions = {};
// Load clears this, so a "render" switch counts only when it is applied after loading.
uint32_t renderOptions_bDriverChosen = 0;
// Load clears this too: whatever marks the renderer as started must do so after the last Load, or
// the exit-time save is skipped.
uint32_t renderOptions_bStarted = 0;
// Entries 0-3 are rebuilt from kPresetRows by SetDefaults and are not kept in the ini file; entry
// 4 has its own ini section.
RenderPreset renderOptions_aPresets[RENDER_NUM_PRESETS] = {};

namespace {

struct ModelLODRow { float scale, minDist, min, max; };
struct ShadowRow { uint32_t mode; float detail, height, maxDist, fullDist; };

// Indexed by modelLODIndex, 0 to 9. Going down the table the scale falls or holds while the
// minimum distance and the detail limits rise or hold, so a higher row means more detail.
constexpr ModelLODRow kModelLODRows[RENDER_NUM_LOD_ROWS] = {
    {0.04f, 100.0f, 0.0f, 0.5f},  {0.03f, 100.0f, 0.0f, 0.6f},  {0.025f, 130.0f, 0.0f, 0.8f},
    {0.02f, 150.0f, 0.1f, 0.9f},  {0.015f, 180.0f, 0.1f, 1.0f}, {0.015f, 200.0f, 0.2f, 1.0f},
    {0.01f, 200.0f, 0.2f, 1.0f},  {0.005f, 400.0f, 0.4f, 1.0f}, {0.002f, 800.0f, 0.6f, 1.0f},
    {0.001f, 1000.0f, 1.0f, 1.0f},
};

// Indexed by shadowDetailIndex, 0 to 9; neither the mode nor any distance falls from one row to
// the next.
constexpr ShadowRow kShadowRows[RENDER_NUM_SHADOW_ROWS] = {
    {0, 0.0f, 2.0f, 1000.0f, 500.0f},   {1, 0.1f, 2.0f, 1000.0f, 500.0f},   {1, 0.1f, 2.0f, 2000.0f, 1000.0f},
    {2, 0.15f, 2.0f, 2000.0f, 1000.0f}, {2, 0.15f, 3.0f, 3000.0f, 1600.0f}, {3, 0.15f, 3.0f, 3000.0f, 1600.0f},
    {3, 0.25f, 3.0f, 3000.0f, 1600.0f}, {3, 0.5f, 3.0f, 4000.0f, 2000.0f},  {3, 0.8f, 3.0f, 4000.0f, 2000.0f},
    {3, 1.0f, 4.0f, 6000.0f, 3000.0f},
};

// One fixed preset in compact form. lodRow and shadowRow are indices into the two tables above,
// which SetDefaults expands into the full RenderPreset fields.
struct PresetRow
{
    // The rows are filled by position, so the member order here must match the columns of
    // kPresetRows.
    uint32_t detailFlags, optionFlags, lodRow, maxMipSize, maxMips, skipMips, shadowRow, maxThingShadows;
    uint8_t maxThingLights;
    uint32_t maxDecals;
    float particleLOD, uiHeadLOD;
};

// Lowest detail first. 0x39D in the first row is 0x200 + 0x100 + 0x80 + 0x10 + 0x8 + 0x4 + 0x1: no
// 3D heads, styled lights, decals, reflections, hardware transform or light blobs, and vertex
// lighting on. 0x210 in the second row drops only 3D heads and reflections.
constexpr PresetRow kPresetRows[4] = {
    {0x39D, 0, 1, 256, 4, 0, 0, 0, 1, 0, 0.2f, 0.2f},
    {0x210, 0, 3, 256, 4, 0, 2, 1, 2, 250, 0.5f, 0.5f},
    {0, 0, 6, 256, 4, 0, 5, 1, 4, 500, 1.0f, 1.0f},
    {0, 0, 8, 256, 4, 0, 7, 1, 4, 500, 1.0f, 1.0f},
};

// Not-a-number counts as the low end.
float clampf(float v, float lo, float hi) { return !(v >= lo) ? lo : (v > hi ? hi : v); }
// Sets a lower bound only; large values pass unchanged.
float notNegative(float v) { return v < 0.0f ? 0.0f : v; }

// Counts read from the ini file index tables sized by these limits, so they
// are held to them on load as the presets are when applied.
void clampCounts(uint32_t& maxMipSize, uint32_t& maxMips, uint32_t& skipMips, uint8_t& maxThingLights,
                 uint32_t& maxDecals)
{
    // The mip size has a floor where the other four have a ceiling. A negative ini number arrives
    // here as a huge unsigned one, so maxMips = -1 reads as 4294967295 and ends as 8.
    if (maxMipSize < RENDER_MIN_MIPSIZE) maxMipSize = RENDER_MIN_MIPSIZE;
    if (maxMips > RENDER_MAX_MIPS) maxMips = RENDER_MAX_MIPS;
    if (skipMips > RENDER_MAX_SKIPMIPS) skipMips = RENDER_MAX_SKIPMIPS;
    if (maxThingLights > RENDER_MAX_THINGLIGHTS) maxThingLights = RENDER_MAX_THINGLIGHTS;
    if (maxDecals > RENDER_MAX_DECALS) maxDecals = RENDER_MAX_DECALS;
}

// Options are written back at exit only once they were read, and only to the
// file they were read from: a run that ends before loading (a second copy of
// the program, a failed start) must not overwrite the player's settings with
// the defaults, and options read from one file never land in another.
bool renderOptions_bLoaded = false;
// The path as it was at the latest Load; the exit handler compares it with the path the ini code
// uses by then.
std::string renderOptions_loadedPath;

// Runs through std::atexit, which passes no arguments, so it works on the global record and the
// flags beside it.
void renderOptions_SaveAtExit()
{
    if (!renderOptions_bLoaded) return;
    // A run whose renderer never started keeps the file as it was.
    if (!renderOptions_bStarted) return;
    if (renderOptions_loadedPath != StdIni::GetFilePath()) return;
    renderOptions.Save();
}

// A float of the file that is not a finite number would reach distances and
// detail levels; it is refused and the current value stays.
float readFinite(const StdIni& ini, const char* key, float current)
{
    // The current value doubles as the fallback handed to the ini reader, so defaults set earlier
    // survive where the file gives nothing usable.
    const float v = ini.GetFloat(key, current);
    return std::isfinite(v) ? v : current;
}

// The particle and head detail factors work between none and full, and the
// options screen shows them in tenths of that.
void holdDetailFactors(float& particleLOD, float& uiHeadLOD)
{
    // clampf sends a value below 0 to 0 and one above 1 to 1, so 2.5 becomes 1.
    particleLOD = clampf(particleLOD, 0.0f, 1.0f);
    uiHeadLOD = clampf(uiHeadLOD, 0.0f, 1.0f);
}

// Keeps the low eight bits: 300 becomes 44. For maxThingLights the count limit is applied after
// this cut, giving 8.
uint8_t toU8(int32_t v) { return static_cast<uint8_t>(v); }
// The ini code deals in signed integers, so unsigned fields go through this pair. The bits survive
// the round trip: 4294967295 is written as -1 and read back as 4294967295.
uint32_t toU32(int32_t v) { return static_cast<uint32_t>(v); }
int32_t toI32(uint32_t v) { return static_cast<int32_t>(v); }

// A static object whose constructor fills the record and the presets before main runs, so Load
// finds sensible fallbacks. It needs no destructor, as saving is left to the exit handler.
struct RenderOptionsInit
{
    RenderOptionsInit() { renderOptions.SetDefaults(); }
} renderOptions_init;

} // namespace

// Shared by presets and options, which name these fields alike. A null target or a row above 10
// changes nothing.
template <typename T>
static void renderOptions_SetModelRow(T* p, uint32_t row)
{
    if (!p || row > RENDER_ROW_INDEX_ONLY) return;
    p->modelLODIndex = row;
    // Row 10 is one past the table's last entry, so this return has to come before the lookups.
    // The four values then stay as they were while the index marks them as not taken from a row.
    if (row == RENDER_ROW_INDEX_ONLY) return;
    p->modelLODScale = kModelLODRows[row].scale;
    p->modelLODMinDist = kModelLODRows[row].minDist;
    p->modelLODMin = kModelLODRows[row].min;
    p->modelLODMax = kModelLODRows[row].max;
}

// The shadow counterpart of renderOptions_SetModelRow, with the same treatment of null, row 10 and
// higher rows.
template <typename T>
static void renderOptions_SetShadowRow(T* p, uint32_t row)
{
    if (!p || row > RENDER_ROW_INDEX_ONLY) return;
    p->shadowDetailIndex = row;
    if (row == RENDER_ROW_INDEX_ONLY) return;
    p->shadowMode = kShadowRows[row].mode;
    p->shadowDetail = kShadowRows[row].detail;
    p->shadowHeight = kShadowRows[row].height;
    p->shadowMaxDist = kShadowRows[row].maxDist;
    p->shadowFullDist = kShadowRows[row].fullDist;
}

// The templates are local to this source file; these overloads are the callable forms, one pair
// for presets and one for the live options.
void renderMain_SetModelLODIndex(RenderPreset* pPreset, uint32_t row) { renderOptions_SetModelRow(pPreset, row); }
void renderMain_SetShadowDetailIndex(RenderPreset* pPreset, uint32_t row) { renderOptions_SetShadowRow(pPreset, row); }
void renderMain_SetModelLODIndex(RenderOptions* pOptions, uint32_t row) { renderOptions_SetModelRow(pOptions, row); }
void renderMain_SetShadowDetailIndex(RenderOptions* pOptions, uint32_t row) { renderOptions_SetShadowRow(pOptions, row); }

// Rebuilds the presets first, because the live options are then filled from one of them. Calling
// it again discards the custom preset as well.
void RenderOptions::SetDefaults()
{
    for (uint32_t i = 0; i < 4; ++i) {
        const PresetRow& r = kPresetRows[i];
        RenderPreset& p = renderOptions_aPresets[i];
        // Cleared first so that no field keeps a value from an earlier call.
        p = RenderPreset{};
        p.detailFlags = r.detailFlags;
        p.optionFlags = r.optionFlags;
        renderMain_SetModelLODIndex(&p, r.lodRow);
        p.maxMipSize = r.maxMipSize;
        p.maxMips = r.maxMips;
        p.skipMips = r.skipMips;
        p.maxThingLights = r.maxThingLights;
        renderMain_SetShadowDetailIndex(&p, r.shadowRow);
        p.maxThingShadows = r.maxThingShadows;
        p.maxDecals = r.maxDecals;
        p.particleLOD = r.particleLOD;
        p.uiHeadLOD = r.uiHeadLOD;
        p.bOptionFlag2 = 0;
    }
    // The custom preset starts as a copy of preset 2, which gives Load a fallback for each of its
    // keys.
    renderOptions_aPresets[RENDER_PRESET_CUSTOM] = renderOptions_aPresets[2];

    renderFlags = 0;
    optionFlags = 0;
    useDevice = 1;
    detailFlags = 0;
    ApplyPreset(&renderOptions_aPresets[2]);
    // ApplyPreset does not record a level, so it is set by hand to match the preset just applied.
    curDetailLevel = 2;

    // The mode in use and the saved mode start out equal; a command-line switch later changes only
    // the mode in use.
    screenWidth = savedScreenWidth = 640;
    screenHeight = savedScreenHeight = 480;
    screenDepth = savedScreenDepth = 16;
    // The same value Load falls back to when the file's gamma is not a number.
    gamma = 1.4f;
    pLightStyles = renderMain_aLightStyles;
    std::strncpy(driver, "gfxcore.dll", sizeof(driver));
    // strncpy writes no terminator when the source fills the buffer, so one is forced in case a
    // longer name is put here.
    driver[sizeof(driver) - 1] = 0;
}

// Copies a preset into the live options, holding several values to their limits on the way. Gamma,
// screen mode, driver, useDevice, renderFlags and curDetailLevel are left alone; a null preset
// changes nothing.
void RenderOptions::ApplyPreset(const RenderPreset* p)
{
    if (!p) return;
    detailFlags = p->detailFlags;
    optionFlags = p->optionFlags;
    modelLODIndex = p->modelLODIndex;
    modelLODScale = notNegative(p->modelLODScale);
    modelLODMinDist = notNegative(p->modelLODMinDist);
    float oldMax = modelLODMax;
    modelLODMin = clampf(p->modelLODMin, 0.0f, oldMax);
    // Uses the minimum just stored as its lower bound, so the maximum cannot end up below it.
    modelLODMax = clampf(p->modelLODMax, modelLODMin, 1.0f);
    maxMipSize = p->maxMipSize < RENDER_MIN_MIPSIZE ? RENDER_MIN_MIPSIZE : p->maxMipSize;
    maxMips = p->maxMips > RENDER_MAX_MIPS ? RENDER_MAX_MIPS : p->maxMips;
    skipMips = p->skipMips > RENDER_MAX_SKIPMIPS ? RENDER_MAX_SKIPMIPS : p->skipMips;
    shadowMode = p->shadowMode;
    shadowDetailIndex = p->shadowDetailIndex;
    shadowDetail = p->shadowDetail;
    shadowHeight = p->shadowHeight;
    shadowMaxDist = p->shadowMaxDist;
    shadowFullDist = p->shadowFullDist;
    maxThingShadows = p->maxThingShadows;
    // Unlike the mip counts, a light count above the limit is ignored and the current one stays.
    if (p->maxThingLights <= RENDER_MAX_THINGLIGHTS) maxThingLights = p->maxThingLights;
    maxDecals = p->maxDecals;
    // The decal count decides this flag, whatever the preset's detailFlags said: a count of 0 sets
    // it, 250 clears it. It must follow the copy of detailFlags above.
    if (maxDecals == 0) detailFlags |= RENDER_DETAIL_NODECALS;
    else detailFlags &= ~RENDER_DETAIL_NODECALS;
    particleLOD = notNegative(p->particleLOD);
    uiHeadLOD = notNegative(p->uiHeadLOD);
    bOptionFlag2 = p->bOptionFlag2;
}

void RenderOptions::SetDetailLevel(uint32_t level)
{
    // Callers pass 0-4; one past the presets is not read.
    if (!STD_ASSERT(level < RENDER_NUM_PRESETS)) return;
    ApplyPreset(&renderOptions_aPresets[level]);
    // Recorded only after the values are in place, so a refused level leaves both the values and
    // the level untouched.
    curDetailLevel = level;
}

// Reads the live options from one ini section and the custom preset from another. Run it before
// applying command-line switches: it resets the screen mode, the driver-chosen flag and the other
// values they set.
void RenderOptions::Load()
{
    StdIniReadBatch batch;  // the file is read once for all the values
    StdIni ini("render");
    curDetailLevel = toU32(ini.GetInt("curDetailLevel", toI32(curDetailLevel)));
    optionFlags = toU32(ini.GetInt("optionFlags", toI32(optionFlags)));
    useDevice = toU8(ini.GetInt("useDevice", useDevice));
    detailFlags = toU32(ini.GetInt("detailFlags", toI32(detailFlags)));
    // Only the index is taken here. The scale, distance and limits come from their own keys and
    // the row table is not consulted, so hand-tuned values survive a reload.
    modelLODIndex = toU32(ini.GetInt("modelLODIndex", toI32(modelLODIndex)));
    modelLODScale = readFinite(ini, "modelLODScale", modelLODScale);
    modelLODMinDist = readFinite(ini, "modelLODMinDist", modelLODMinDist);
    modelLODMin = readFinite(ini, "modelLODMin", modelLODMin);
    modelLODMax = readFinite(ini, "modelLODMax", modelLODMax);
    maxMipSize = toU32(ini.GetInt("maxMipSize", toI32(maxMipSize)));
    maxMips = toU32(ini.GetInt("maxMips", toI32(maxMips)));
    skipMips = toU32(ini.GetInt("skipMips", toI32(skipMips)));
    shadowDetailIndex = toU32(ini.GetInt("shadowDetailIndex", toI32(shadowDetailIndex)));
    shadowMode = toU32(ini.GetInt("shadowMode", toI32(shadowMode)));
    shadowDetail = readFinite(ini, "shadowDetail", shadowDetail);
    shadowHeight = readFinite(ini, "shadowHeight", shadowHeight);
    shadowMaxDist = readFinite(ini, "shadowMaxDist", shadowMaxDist);
    shadowFullDist = readFinite(ini, "shadowFullDist", shadowFullDist);
    maxThingShadows = toU32(ini.GetInt("maxThingShadows", toI32(maxThingShadows)));
    maxThingLights = toU8(ini.GetInt("maxThingLights", maxThingLights));
    maxDecals = toU32(ini.GetInt("maxDecals", toI32(maxDecals)));
    particleLOD = readFinite(ini, "particleLOD", particleLOD);
    uiHeadLOD = readFinite(ini, "uiHeadLOD", uiHeadLOD);
    // Has to follow both reads; readFinite rejects infinities and not-a-number but lets any finite
    // size through.
    holdDetailFactors(particleLOD, uiHeadLOD);
    // Mirrors the 32-bit flag in a field of its own, from which Save puts the bit back.
    bOptionFlag2 = (optionFlags & RENDER_OPTION_32BIT) ? 1 : 0;
    // A value the program cannot start with is refused (the current value
    // stays) or held to its range, so a damaged file never stops a start.
    gamma = ini.GetFloat("gamma", gamma);
    // Tested before the clamp, which would turn not-a-number into 0.5. An infinite gamma needs no
    // such test: the clamp takes it to 2.0 or 0.5.
    if (gamma != gamma) gamma = 1.4f;
    gamma = clampf(gamma, 0.5f, 2.0f);
    // Kept as 32-bit integers until checked: cut to 16 bits first, 70000 would turn into 4464 and
    // pass as a valid width.
    int32_t width = ini.GetInt("screenWidth", savedScreenWidth);
    int32_t height = ini.GetInt("screenHeight", savedScreenHeight);
    // Width and height are accepted together or not at all: 800 by 100 fails on the height, so the
    // earlier pair stays rather than a mix of the two.
    if (width >= RENDER_MIN_SCREEN_WIDTH && width <= RENDER_MAX_SCREEN_SIZE && height >= RENDER_MIN_SCREEN_HEIGHT &&
        height <= RENDER_MAX_SCREEN_SIZE) {
        savedScreenWidth = static_cast<uint16_t>(width);
        savedScreenHeight = static_cast<uint16_t>(height);
    }
    // Done whether or not the file's size was accepted, so the mode in use equals the saved one
    // after every load.
    screenWidth = savedScreenWidth;
    screenHeight = savedScreenHeight;
    int32_t depth = ini.GetInt("screenDepth", savedScreenDepth);
    // Only 16 and 32 are accepted; anything else keeps the earlier depth.
    if (depth == 16 || depth == 32) savedScreenDepth = static_cast<uint8_t>(depth);
    screenDepth = savedScreenDepth;
    // An empty name, or one that would be cut to fit (naming some other
    // file), is not taken.
    char name[256];
    // The buffer is much larger than the driver field so that an overlong name can be recognised
    // by its length instead of arriving already cut.
    ini.GetString("driver", name, sizeof(name), driver);
    name[sizeof(name) - 1] = 0;
    // With a 32-byte field, names of 1 to 31 characters are taken; the extra byte copied is the
    // terminator.
    if (name[0] && std::strlen(name) < sizeof(driver)) std::memcpy(driver, name, std::strlen(name) + 1);
    // From here the driver name counts as the file's choice.
    renderOptions_bDriverChosen = 0;
    renderOptions_bStarted = 0;
    // Comes after all five counts have been read, since each one is stored raw above.
    clampCounts(maxMipSize, maxMips, skipMips, maxThingLights, maxDecals);
    // The level names a preset: one past them would be read past the table.
    if (curDetailLevel >= RENDER_NUM_PRESETS) curDetailLevel = RENDER_PRESET_CUSTOM;

    // Fills the preset table only. The live options keep what they read from their own section
    // until preset 4 is applied, even when curDetailLevel is already 4.
    RenderPreset& c = renderOptions_aPresets[RENDER_PRESET_CUSTOM];
    StdIni custom("renderCustom");
    c.optionFlags = toU32(custom.GetInt("optionFlags", toI32(c.optionFlags)));
    c.detailFlags = toU32(custom.GetInt("detailFlags", toI32(c.detailFlags)));
    c.modelLODIndex = toU32(custom.GetInt("modelLODIndex", toI32(c.modelLODIndex)));
    c.modelLODScale = readFinite(custom, "modelLODScale", c.modelLODScale);
    c.modelLODMinDist = readFinite(custom, "modelLODMinDist", c.modelLODMinDist);
    c.modelLODMin = readFinite(custom, "modelLODMin", c.modelLODMin);
    c.modelLODMax = readFinite(custom, "modelLODMax", c.modelLODMax);
    c.maxMipSize = toU32(custom.GetInt("maxMipSize", toI32(c.maxMipSize)));
    c.maxMips = toU32(custom.GetInt("maxMips", toI32(c.maxMips)));
    c.skipMips = toU32(custom.GetInt("skipMips", toI32(c.skipMips)));
    c.shadowDetailIndex = toU32(custom.GetInt("shadowDetailIndex", toI32(c.shadowDetailIndex)));
    c.shadowMode = toU32(custom.GetInt("shadowMode", toI32(c.shadowMode)));
    c.shadowDetail = readFinite(custom, "shadowDetail", c.shadowDetail);
    c.shadowHeight = readFinite(custom, "shadowHeight", c.shadowHeight);
    c.shadowMaxDist = readFinite(custom, "shadowMaxDist", c.shadowMaxDist);
    c.shadowFullDist = readFinite(custom, "shadowFullDist", c.shadowFullDist);
    c.maxThingShadows = toU32(custom.GetInt("maxThingShadows", toI32(c.maxThingShadows)));
    c.maxThingLights = toU8(custom.GetInt("maxThingLights", c.maxThingLights));
    c.maxDecals = toU32(custom.GetInt("maxDecals", toI32(c.maxDecals)));
    c.particleLOD = readFinite(custom, "particleLOD", c.particleLOD);
    c.uiHeadLOD = readFinite(custom, "uiHeadLOD", c.uiHeadLOD);
    holdDetailFactors(c.particleLOD, c.uiHeadLOD);
    c.bOptionFlag2 = (c.optionFlags & RENDER_OPTION_32BIT) ? 1 : 0;
    // Gives the custom preset the same limits as the live options, so its counts are already in
    // range when it is applied.
    clampCounts(c.maxMipSize, c.maxMips, c.skipMips, c.maxThingLights, c.maxDecals);

    // The exit-time save is registered here rather than at static
    // initialisation: registered after every other static object exists, it
    // runs before any of them (the ini file's own state among them) is gone.
    if (!renderOptions_bLoaded) std::atexit(renderOptions_SaveAtExit);
    // Set after the registration test above, so repeated loads register the exit handler once.
    renderOptions_bLoaded = true;
    // Updated on every load, so the latest file read is the one that may be written back.
    renderOptions_loadedPath = StdIni::GetFilePath();
}

// Makes the separate field decide the 32-bit bit: flags 0x6 with bFlag2 0 give 0x4, and 0x4 with
// bFlag2 1 give 0x6.
static uint32_t renderOptions_WithFlag2(uint32_t flags, uint32_t bFlag2)
{
    return bFlag2 ? (flags | RENDER_OPTION_32BIT) : (flags & ~RENDER_OPTION_32BIT);
}

// Writes the keys that Load reads, under the same names; a key changed in one must be changed in
// the other. renderFlags is not written, so windowed mode lasts for the run only.
void RenderOptions::Save()
{
    StdIni ini("render");
    ini.SetInt("curDetailLevel", toI32(curDetailLevel));
    // The "32" switch sets the bit in optionFlags but not bOptionFlag2, so on its own it affects
    // this run without being saved.
    ini.SetInt("optionFlags", toI32(renderOptions_WithFlag2(optionFlags, bOptionFlag2)));
    ini.SetInt("useDevice", useDevice);
    ini.SetInt("detailFlags", toI32(detailFlags));
    ini.SetInt("modelLODIndex", toI32(modelLODIndex));
    ini.SetFloat("modelLODScale", modelLODScale);
    ini.SetFloat("modelLODMinDist", modelLODMinDist);
    ini.SetFloat("modelLODMin", modelLODMin);
    ini.SetFloat("modelLODMax", modelLODMax);
    ini.SetInt("maxMipSize", toI32(maxMipSize));
    ini.SetInt("maxMips", toI32(maxMips));
    ini.SetInt("skipMips", toI32(skipMips));
    ini.SetInt("shadowDetailIndex", toI32(shadowDetailIndex));
    ini.SetInt("shadowMode", toI32(shadowMode));
    ini.SetFloat("shadowDetail", shadowDetail);
    ini.SetFloat("shadowHeight", shadowHeight);
    ini.SetFloat("shadowMaxDist", shadowMaxDist);
    ini.SetFloat("shadowFullDist", shadowFullDist);
    ini.SetInt("maxThingShadows", toI32(maxThingShadows));
    ini.SetInt("maxThingLights", maxThingLights);
    ini.SetInt("maxDecals", toI32(maxDecals));
    ini.SetFloat("particleLOD", particleLOD);
    ini.SetFloat("uiHeadLOD", uiHeadLOD);
    ini.SetFloat("gamma", gamma);
    // The saved mode is written, not the mode in use, so a size or depth given on the command line
    // does not reach the file.
    ini.SetInt("screenWidth", savedScreenWidth);
    ini.SetInt("screenHeight", savedScreenHeight);
    ini.SetInt("screenDepth", savedScreenDepth);
    // Works on a copy so that a terminator can be guaranteed without touching the live record.
    char name[sizeof(driver)];
    std::memcpy(name, driver, sizeof(name));
    name[sizeof(name) - 1] = 0;
    ini.SetString("driver", name);

    // Taken from the preset table, not the live options: a changed live setting reaches this
    // section only if it was also stored in the preset.
    const RenderPreset& c = renderOptions_aPresets[RENDER_PRESET_CUSTOM];
    StdIni custom("renderCustom");
    custom.SetInt("optionFlags", toI32(renderOptions_WithFlag2(c.optionFlags, c.bOptionFlag2)));
    custom.SetInt("detailFlags", toI32(c.detailFlags));
    custom.SetInt("modelLODIndex", toI32(c.modelLODIndex));
    custom.SetFloat("modelLODScale", c.modelLODScale);
    custom.SetFloat("modelLODMinDist", c.modelLODMinDist);
    custom.SetFloat("modelLODMin", c.modelLODMin);
    custom.SetFloat("modelLODMax", c.modelLODMax);
    custom.SetInt("maxMipSize", toI32(c.maxMipSize));
    custom.SetInt("maxMips", toI32(c.maxMips));
    custom.SetInt("skipMips", toI32(c.skipMips));
    custom.SetInt("shadowDetailIndex", toI32(c.shadowDetailIndex));
    custom.SetInt("shadowMode", toI32(c.shadowMode));
    custom.SetFloat("shadowDetail", c.shadowDetail);
    custom.SetFloat("shadowHeight", c.shadowHeight);
    custom.SetFloat("shadowMaxDist", c.shadowMaxDist);
    custom.SetFloat("shadowFullDist", c.shadowFullDist);
    custom.SetInt("maxThingShadows", toI32(c.maxThingShadows));
    custom.SetInt("maxThingLights", c.maxThingLights);
    custom.SetInt("maxDecals", toI32(c.maxDecals));
    custom.SetFloat("particleLOD", c.particleLOD);
    custom.SetFloat("uiHeadLOD", c.uiHeadLOD);
}

// ---------------------------------------------------------------------------
// Command-line switches.

namespace {

struct CommandLineOption
{
    // The spelling here is the one renderOptions_ApplyCommandLine compares against, letter case
    // included.
    const char* pName;
    // The most arguments the switch takes; fewer may be supplied.
    int numArgs;
};

// Each entry needs a matching branch in renderOptions_ApplyCommandLine; without one the switch
// would be recognised and do nothing. The order is the one renderOptions_CommandLineOptionName
// reports.
constexpr CommandLineOption kCommandLine[] = {
    {"window", 0},   {"full", 0},       {"tl", 0},          {"32", 0},       {"novsync", 0},
    {"nofog", 0},    {"gamma", 1},      {"size", 2},        {"depth", 1},    {"shadowDetail", 5},
    {"vertexLight", 0}, {"board", 1},   {"zbuffer", 0},     {"modellod", 1}, {"render", 1},
    {"maxmip", 1},   {"skipmip", 1},
};

// The ASCII fold, never the locale's: an option is the same option in any locale.
bool sameName(const char* a, const char* b) { return stdString_CompareNoCase(a, b) == 0; }

// Returns the table's own entry, so callers go on with its spelling: "SHADOWDETAIL" yields the
// entry named "shadowDetail". A null or unknown name gives null.
const CommandLineOption* findOption(const char* pName)
{
    if (!pName) return nullptr;
    for (const CommandLineOption& o : kCommandLine) {
        if (sameName(o.pName, pName)) return &o;
    }
    return nullptr;
}

// The standard decimal conversions: a token that is no number gives 0. A
// number past the 32 bits is held to their end rather than cut to its low
// bits (4294967296 would otherwise read as 0); a negative number keeps its
// unsigned reading, so -1 compares as the largest value.
int64_t argWide(const char* s)
{
    // strtoll stops at the 64-bit limits when there are too many digits, so even an absurdly long
    // number reaches the checks below with the right sign.
    long long v = std::strtoll(s, nullptr, 10);
    if (v > static_cast<long long>(UINT32_MAX)) return UINT32_MAX;
    if (v < static_cast<long long>(INT32_MIN)) return INT32_MIN;
    return v;
}
int32_t argInt(const char* s)
{
    // argWide may return up to 4294967295, so the upper half is held here: 3000000000 becomes
    // 2147483647.
    int64_t v = argWide(s);
    return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}
// Masking the 64-bit value to its low 32 bits turns -1 into 4294967295 and leaves 0 to 4294967295
// as they are.
uint32_t argUnsigned(const char* s) { return static_cast<uint32_t>(static_cast<int64_t>(argWide(s)) & 0xFFFFFFFFll); }
// A field narrower than 32 bits takes the nearest value it holds.
int32_t argRange(const char* s, int32_t lo, int32_t hi)
{
    // With the limits 0 and 65535 used for the screen size, 70000 gives 65535 and -5 gives 0.
    int32_t v = argInt(s);
    return v < lo ? lo : (v > hi ? hi : v);
}
// Text that is no number gives 0, which the caller's own limits then treat like any other value: a
// gamma of "abc" becomes 0.5.
float argFloat(const char* s) { return std::strtof(s, nullptr); }

} // namespace

// Any index outside the table gives null, so a caller can count up from 0 until it meets one.
const char* renderOptions_CommandLineOptionName(int index)
{
    constexpr int count = static_cast<int>(sizeof kCommandLine / sizeof kCommandLine[0]);
    return index >= 0 && index < count ? kCommandLine[index].pName : nullptr;
}

int renderOptions_CommandLineArgCount(const char* pName)
{
    const CommandLineOption* o = findOption(pName);
    return o ? o->numArgs : -1;
}

// Changes the global options for one switch and returns how many arguments it used. 0 is returned
// both for an unknown name and for a switch without arguments; renderOptions_CommandLineArgCount
// tells them apart.
int renderOptions_ApplyCommandLine(const char* pName, const char* const* apArgs, int numArgs)
{
    const CommandLineOption* o = findOption(pName);
    if (!o) return 0;
    // Without an argument array the count is ignored, so the branches below never touch the null
    // pointer.
    if (!apArgs) numArgs = 0;
    if (numArgs > o->numArgs) numArgs = o->numArgs;
    for (int i = 0; i < numArgs; ++i) {
        // The first null token cuts the count, which also ends the loop. For "size" with "800" and
        // then null, numArgs becomes 1: the width is set and the height stays.
        if (!apArgs[i]) numArgs = i;
    }
    RenderOptions& r = renderOptions;
    const char* n = o->pName;
    // An exact comparison is enough because n is the table's spelling, not the user's.
    auto is = [n](const char* s) { return std::strcmp(n, s) == 0; };

    if (is("window")) r.renderFlags |= RENDER_FLAG_WINDOWED;
    else if (is("full")) r.renderFlags &= ~RENDER_FLAG_WINDOWED;
    else if (is("tl")) r.optionFlags |= RENDER_OPTION_TL;
    else if (is("32")) r.optionFlags |= RENDER_OPTION_32BIT;
    else if (is("novsync")) r.optionFlags |= RENDER_OPTION_NOVSYNC;
    else if (is("nofog")) r.detailFlags |= RENDER_DETAIL_NOFOG;
    else if (is("vertexLight")) r.detailFlags |= RENDER_DETAIL_VERTEXLIGHTING;
    else if (is("zbuffer")) r.optionFlags &= ~RENDER_OPTION_ZBUFFER;
    else if (is("gamma")) {
        // The same range Load applies, so a value set here is still in range when it is saved and
        // read back.
        if (numArgs >= 1) r.gamma = clampf(argFloat(apArgs[0]), 0.5f, 2.0f);
    } else if (is("size")) {
        if (numArgs >= 1) r.screenWidth = static_cast<uint16_t>(argRange(apArgs[0], 0, UINT16_MAX));
        if (numArgs >= 2) r.screenHeight = static_cast<uint16_t>(argRange(apArgs[1], 0, UINT16_MAX));
    } else if (is("depth")) {
        if (numArgs >= 1) r.screenDepth = static_cast<uint8_t>(argRange(apArgs[0], 0, UINT8_MAX));
    } else if (is("shadowDetail")) {
        // Each value is set only if its argument is present, so a short list leaves the rest as
        // they were. shadowDetailIndex is not changed and still names the earlier row.
        if (numArgs >= 1) r.shadowMode = static_cast<uint32_t>(argInt(apArgs[0]));
        if (numArgs >= 2) r.shadowDetail = argFloat(apArgs[1]);
        if (numArgs >= 3) r.shadowHeight = argFloat(apArgs[2]);
        if (numArgs >= 4) r.shadowMaxDist = argFloat(apArgs[3]);
        if (numArgs >= 5) r.shadowFullDist = argFloat(apArgs[4]);
    } else if (is("board")) {
        if (numArgs >= 1) r.useDevice = static_cast<uint8_t>(argInt(apArgs[0]));
    } else if (is("modellod")) {
        if (numArgs >= 1) r.modelLODScale = notNegative(argFloat(apArgs[0]));
    } else if (is("render")) {
        // A name cut to fit would name some other file: one too long is not taken.
        if (numArgs >= 1 && std::strlen(apArgs[0]) < sizeof(r.driver)) {
            std::memcpy(r.driver, apArgs[0], std::strlen(apArgs[0]) + 1);
            // Set only when the name was taken; one too long leaves both the driver and this flag
            // as they were.
            renderOptions_bDriverChosen = 1;
        }
    } else if (is("maxmip")) {
        if (numArgs >= 1) {
            uint32_t v = argUnsigned(apArgs[0]);
            // A negative number reads as a huge unsigned one and so passes the floor, while 16 is
            // raised to 32.
            r.maxMipSize = v <= RENDER_MIN_MIPSIZE ? RENDER_MIN_MIPSIZE : v;
        }
    } else if (is("skipmip")) {
        if (numArgs >= 1) {
            uint32_t v = argUnsigned(apArgs[0]);
            // Here a negative number ends at the limit: -1 reads as 4294967295 and is held to 3.
            r.skipMips = v > RENDER_MAX_SKIPMIPS ? RENDER_MAX_SKIPMIPS : v;
        }
    }
    // Counts the arguments present, even when a value was refused, as with a driver name that is
    // too long.
    return numArgs;
}
