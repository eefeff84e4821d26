#pragma once
// The one record of render settings: detail presets, limits, screen mode and
// the raster driver's file name. The driver reads it in place (funcMain_Open)
// and writes the screen mode in use when it changes resolution.

#include <cstddef>
#include <cstdint>

struct RenderLightStyle;

// renderFlags (not persisted)
constexpr uint32_t RENDER_FLAG_NOPARTICLES = 0x80;
constexpr uint32_t RENDER_FLAG_NOPRELIT = 0x1000;
constexpr uint32_t RENDER_FLAG_WINDOWED = 0x2000;

// detailFlags (persisted)
constexpr uint32_t RENDER_DETAIL_VERTEXLIGHTING = 0x1;
constexpr uint32_t RENDER_DETAIL_NOHEADS = 0x2;
constexpr uint32_t RENDER_DETAIL_NOLIGHTBLOBS = 0x4;
constexpr uint32_t RENDER_DETAIL_NOHWTRANSFORM = 0x8;   // also: no sky
constexpr uint32_t RENDER_DETAIL_NOREFLECTIONS = 0x10;
constexpr uint32_t RENDER_DETAIL_TRILINEAR = 0x20;
constexpr uint32_t RENDER_DETAIL_NODECALS = 0x80;
constexpr uint32_t RENDER_DETAIL_NOSTYLEDLIGHTS = 0x100;
constexpr uint32_t RENDER_DETAIL_NO3DHEADS = 0x200;
constexpr uint32_t RENDER_DETAIL_NOFOG = 0x4000;

// optionFlags (persisted)
constexpr uint32_t RENDER_OPTION_TL = 0x1;
constexpr uint32_t RENDER_OPTION_32BIT = 0x2;
constexpr uint32_t RENDER_OPTION_ZBUFFER = 0x4;
constexpr uint32_t RENDER_OPTION_NOVSYNC = 0x8;

constexpr uint32_t RENDER_NUM_PRESETS = 5;          // 0-3 fixed, 4 custom
constexpr uint32_t RENDER_PRESET_CUSTOM = 4;
constexpr uint32_t RENDER_NUM_LOD_ROWS = 10;
constexpr uint32_t RENDER_NUM_SHADOW_ROWS = 10;
constexpr uint32_t RENDER_ROW_INDEX_ONLY = 10;      // stores the index, no values

// Limits every count is held to, so tables sized by them are never overrun.
constexpr uint32_t RENDER_MIN_MIPSIZE = 32;
// Screen sizes an options file may name; others are refused on load.
constexpr int32_t RENDER_MIN_SCREEN_WIDTH = 320;
constexpr int32_t RENDER_MIN_SCREEN_HEIGHT = 200;
constexpr int32_t RENDER_MAX_SCREEN_SIZE = 16384;
constexpr uint32_t RENDER_MAX_MIPS = 8;
constexpr uint32_t RENDER_MAX_SKIPMIPS = 3;
constexpr uint32_t RENDER_MAX_THINGLIGHTS = 8;
constexpr uint32_t RENDER_MAX_DECALS = 500;         // size of the decal table
constexpr uint32_t RENDER_MAX_PARTICLES = 16384;    // particle storage of one emitter

struct RenderPreset
{
    uint32_t detailFlags;
    uint32_t optionFlags;
    uint32_t modelLODIndex;
    float modelLODScale;
    float modelLODMinDist;
    float modelLODMin;
    float modelLODMax;
    uint32_t maxMipSize;
    uint32_t maxMips;
    uint32_t skipMips;
    uint8_t maxThingLights;
    uint32_t shadowMode;
    uint32_t shadowDetailIndex;
    float shadowDetail;
    float shadowHeight;
    float shadowMaxDist;
    float shadowFullDist;
    uint32_t maxThingShadows;
    uint32_t maxDecals;
    float particleLOD;
    float uiHeadLOD;
    uint32_t bOptionFlag2;
};

struct RenderOptions
{
    uint32_t renderFlags;
    uint32_t detailFlags;
    uint32_t optionFlags;
    uint8_t useDevice;
    uint32_t curDetailLevel;
    uint32_t shadowDetailIndex;
    uint32_t shadowMode;
    float shadowDetail;
    float shadowHeight;
    float shadowMaxDist;
    float shadowFullDist;
    uint32_t maxThingShadows;
    uint32_t modelLODIndex;
    float modelLODScale;
    float modelLODMinDist;
    float modelLODMin;
    float modelLODMax;
    uint32_t maxMipSize;
    uint32_t maxMips;
    uint32_t skipMips;
    uint8_t maxThingLights;
    uint32_t maxDecals;
    float particleLOD;
    float uiHeadLOD;
    float gamma;
    uint32_t bOptionFlag2;
    char driver[32];
    uint16_t screenHeight;       // the mode in use
    uint16_t screenWidth;
    uint16_t savedScreenHeight;  // the mode written to the ini file
    uint16_t savedScreenWidth;
    uint8_t screenDepth;
    uint8_t savedScreenDepth;
    RenderLightStyle* pLightStyles;

    void SetDefaults();
    void ApplyPreset(const RenderPreset* pPreset);
    void SetDetailLevel(uint32_t level);
    void Load();
    void Save();
};

extern RenderOptions renderOptions;
// The driver was named on the command line ("-render") rather than by the
// options file: a driver that does not load is then not replaced.
extern uint32_t renderOptions_bDriverChosen;
// The renderer started in this run; only then are the options saved at exit,
// so a start that failed writes nothing back.
extern uint32_t renderOptions_bStarted;
extern RenderPreset renderOptions_aPresets[RENDER_NUM_PRESETS];

// Fill a preset's (or the options') model-detail or shadow fields from a table
// row and store the row; row 10 stores only the index, a higher row nothing.
void renderMain_SetModelLODIndex(RenderPreset* pPreset, uint32_t row);
void renderMain_SetShadowDetailIndex(RenderPreset* pPreset, uint32_t row);
void renderMain_SetModelLODIndex(RenderOptions* pOptions, uint32_t row);
void renderMain_SetShadowDetailIndex(RenderOptions* pOptions, uint32_t row);

// The command-line switches that set render options. The command-line parser
// asks how many arguments an option takes (-1: not a render option), then
// hands it the tokens it found (fewer when the line ends; a missing argument
// leaves its target unchanged). The name is compared without regard to case
// and given without its leading '-' or '/'.
int renderOptions_CommandLineArgCount(const char* pName);
// The name of the index-th render switch, nullptr past the last (for the usage text).
const char* renderOptions_CommandLineOptionName(int index);
int renderOptions_ApplyCommandLine(const char* pName, const char* const* apArgs, int numArgs);
