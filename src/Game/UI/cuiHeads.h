#pragma once
// The talking heads: the party's animated head models drawn in the status
// bar's portrait frames through a camera of their own, lit by two lights of
// their own, or their flat portraits when the display options turn the 3D
// heads off. Three layouts: the single-player bar, a network bar, and
// advancement mode's bar.

#include <cstdint>

class GamePlayer;
struct RenderCamera;
struct RenderCanvas;
struct RenderLight;

enum : uint32_t {
    CUIHEADS_MODE_SP = 0,
    CUIHEADS_MODE_MP = 1,
    CUIHEADS_MODE_ADVANCEMENT = 2,
    CUIHEADS_NUMMODES = 3,
};
// No mode set: no canvas and no camera.
constexpr uint32_t CUIHEADS_MODE_NONE = 0xFFFFFFFFu;

// Heads stand this far apart in the heads' own space, as the portraits do
// on the bar.
constexpr float CUIHEADS_SPACING = 2.2f;
// A flat portrait's side, in UI units.
constexpr float CUIHEADS_PORTRAIT_SIZE = 80.0f;
// A dead member's flat portrait is tinted this (alpha, red, green, blue).
constexpr float CUIHEADS_DEAD_TINT[4] = {255.0f, 96.0f, 96.0f, 96.0f};

struct CuiHeadsMode {
    float x0, y0, x1, y1;  // UI units, y down
    float fov;
};
extern const CuiHeadsMode cuiHeads_aModes[CUIHEADS_NUMMODES];

// Lays the canvas and camera out for the mode; nothing when it is set.
void cuiHeads_SetMode(uint32_t newMode);
// Frees the camera and canvas; the next SetMode lays them out afresh.
void cuiHeads_Release();
// The screen changed size: the current mode's canvas follows it.
void cuiHeads_ResetCanvas();
// Each frame: the heads that are shown advance their motions by the real
// frame time and take their pose.
void cuiHeads_Update();
// Draws the heads (or the flat portraits) over the bar that shows them.
void cuiHeads_Draw();

// The players whose heads are shown, in the order they stand from the left;
// the count (at most max).
int cuiHeads_Players(GamePlayer** apPlayers, int max);
// Where a flat portrait's bottom middle stands, in UI units (y down), for
// the index-th of count shown heads.
void cuiHeads_PortraitPlace(int index, int count, float* pX, float* pY);
// Where the index-th of count head models stands on the heads' x axis (a
// member without a head model takes no place).
float cuiHeads_ModelX(int index, int count);

extern RenderCanvas* cuiHeads_pCanvas;
extern RenderCamera* cuiHeads_pCamera;
extern uint32_t cuiHeads_mode;
extern float cuiHeads_offset[3];
extern RenderLight cuiHeads_aLights[2];

class UiMenu;
// The after-drawing step of the bars that show the heads.
void cuiHeads_OnBarDrawn(UiMenu* pMenu);

// Shared with the other screens that draw models into a canvas of their own.
// A point light of full intensity.
void cuiHeads_SetPointLight(RenderLight* pLight, const float (&color)[3], const float (&position)[3], float range);
// The camera becomes current, drawing is clipped to its canvas and the
// canvas's depth cleared (what was drawn under it stays); the camera that was
// current before is returned for cuiHeads_EndCanvas.
RenderCamera* cuiHeads_BeginCanvas(RenderCamera* pCamera, const RenderCanvas& canvas);
void cuiHeads_EndCanvas(RenderCamera* pPrevious);
