#pragma once
// Canvases (rectangles of the screen) and render cameras (a view of the world
// through a canvas: placement, field of view, near and far distances, a clip
// rectangle inside the canvas, and the projection built from them). The raster
// driver keeps the current camera and reads its combined matrix and clip
// rectangle in place whenever it draws, so a camera moved while current needs
// no new SetCurrent.

#include <cstddef>
#include <cstdint>

#include "math/mathMatrix.h"

struct RenderCanvas
{
    uint32_t id;
    float centerX, centerY;
    float x0, y0, x1, y1;  // screen pixels, both ends inclusive
};

constexpr uint32_t RENDER_CAMERA_FULLDETAIL = 0x1;

constexpr float RENDER_CAMERA_MIN_FOV = 0.5f;
constexpr float RENDER_CAMERA_MAX_FOV = 120.0f;
constexpr float RENDER_CAMERA_MIN_ASPECT = 0.1f;
constexpr float RENDER_CAMERA_MAX_ASPECT = 10.0f;

struct RenderCamera
{
    Matrix34 matrix;       // placement as given: y axis the view direction, z up
    Matrix34 view;         // world to view: x right, y up, z depth
    Matrix44 projection;
    Matrix44 combined;     // projection x view
    float clipX0, clipX1, clipY0, clipY1;  // inside the canvas, ordered
    float clipCenterX, clipCenterY, clipHalfWidth, clipHalfHeight;
    float fNear, fFar;
    uint32_t word;
    uint32_t flags;        // RENDER_CAMERA_*
    float fFov;            // horizontal, degrees
    float fFocal;
    float fAspect;
    float cosHalfFov;
    RenderCanvas* pCanvas;

    static RenderCamera* Create(float fov, uint32_t word, float fNear, float fFar, float aspect);
    static void Destroy(RenderCamera* pCamera);
    int SetCanvas(RenderCanvas* pNewCanvas);
    void SetFov(float degrees);
    void SetAspect(float value);
    void SetClip(float x0, float x1, float y0, float y1);
    void ResetClip();
    void GetClip(float* pOut) const;  // x0, y0, x1, y1
    void SetMatrix(const Matrix34& m);
    int SetCurrent();
    void ProjectPoints(Vector3* pPoints, uint32_t count) const;

    void BuildProjection();
};

extern RenderCamera* renderMain_pCurrentCamera;

RenderCanvas* renderMain_NewCanvas(uint32_t id, float x0, float y0, float x1, float y1);
int renderMain_SetCanvas(RenderCanvas* pCanvas, uint32_t id, float x0, float y0, float x1, float y1);
void renderMain_FreeCanvas(RenderCanvas* pCanvas);
