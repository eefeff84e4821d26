/*
 * Turns a camera's placement, field of view and clip rectangle into matrices for the raster
 * driver, and projects points to canvas pixels on the CPU. Canvas, clip, field of view and aspect
 * changes go through BuildProjection, placement changes through SetMatrix, and both end by
 * renewing the combined matrix, so they may come in either order. Until a canvas is attached the
 * projection stays the identity. The camera borrows its canvas, and one global records which
 * camera the driver holds.
 */
#include "Render/renderCamera.h"

#include <cstring>
#include <new>

#include "Render/renderMain.h"
#include "base/stdDebug.h"
#include "math/mathMatrix44.h"
#include "math/mathTrig.h"

RenderCamera* renderMain_pCurrentCamera = nullptr;

namespace {

float clampf(float v, float lo, float hi)
{
    // The negated test also sends NaN to lo.
    return !(v >= lo) ? lo : (v > hi ? hi : v);
}

void fillCanvas(RenderCanvas* c, uint32_t id, float x0, float y0, float x1, float y1)
{
    c->id = id;
    c->x0 = x0;
    c->y0 = y0;
    c->x1 = x1;
    c->y1 = y1;
    // Edges are inclusive pixels, hence the + 1: 0 to 639 is 640 wide with its centre at 320.
    c->centerX = (x1 - x0 + 1.0f) * 0.5f + x0;
    c->centerY = (y1 - y0 + 1.0f) * 0.5f + y0;
}

} // namespace

RenderCanvas* renderMain_NewCanvas(uint32_t id, float x0, float y0, float x1, float y1)
{
    RenderCanvas* c = new (std::nothrow) RenderCanvas;
    if (!c) return nullptr;
    fillCanvas(c, id, x0, y0, x1, y1);
    return c;
}

int renderMain_SetCanvas(RenderCanvas* pCanvas, uint32_t id, float x0, float y0, float x1, float y1)
{
    if (!STD_ASSERT(pCanvas)) return 0;
    fillCanvas(pCanvas, id, x0, y0, x1, y1);
    return 1;
}

// A camera still pointing at this canvas must first be given another or null, since
// BuildProjection and ProjectPoints read through that pointer.
void renderMain_FreeCanvas(RenderCanvas* pCanvas)
{
    delete pCanvas;
}

RenderCamera* RenderCamera::Create(float fov, uint32_t word, float fNear, float fFar, float aspect)
{
    RenderCamera* c = new (std::nothrow) RenderCamera;
    if (!c) return nullptr;
    // Zeroing leaves pCanvas null, which makes BuildProjection return early until SetCanvas
    // supplies one.
    std::memset(c, 0, sizeof(*c));
    c->matrix = mathMatrix_identity;
    c->view = mathMatrix_identity;
    c->projection = mathMatrix44_identity;
    c->combined = mathMatrix44_identity;
    c->fFov = clampf(fov, RENDER_CAMERA_MIN_FOV, RENDER_CAMERA_MAX_FOV);
    c->word = word;
    c->fNear = fNear;
    c->fFar = fFar;
    c->fAspect = aspect;
    return c;
}

void RenderCamera::Destroy(RenderCamera* pCamera)
{
    if (!pCamera) return;
    // The driver holds the current camera and reads it while drawing; it must
    // not keep reading one that is gone.
    if (renderMain_pCurrentCamera == pCamera) {
        renderMain_pCurrentCamera = nullptr;
        funcCamera_SetCurrent(nullptr);
    }
    delete pCamera;
}

int RenderCamera::SetCanvas(RenderCanvas* pNewCanvas)
{
    pCanvas = pNewCanvas;
    // Detaching keeps the last clip and projection as they were.
    if (!pCanvas) return 1;
    clipX0 = pCanvas->x0;
    clipX1 = pCanvas->x1;
    clipY0 = pCanvas->y0;
    clipY1 = pCanvas->y1;
    BuildProjection();
    return 1;
}

void RenderCamera::SetFov(float degrees)
{
    fFov = clampf(degrees, RENDER_CAMERA_MIN_FOV, RENDER_CAMERA_MAX_FOV);
    BuildProjection();
}

void RenderCamera::SetAspect(float value)
{
    fAspect = clampf(value, RENDER_CAMERA_MIN_ASPECT, RENDER_CAMERA_MAX_ASPECT);
    BuildProjection();
}

void RenderCamera::SetClip(float x0, float x1, float y0, float y1)
{
    if (!STD_ASSERT(pCanvas)) return;
    clipX0 = x0 < pCanvas->x0 ? pCanvas->x0 : x0;
    clipY0 = y0 < pCanvas->y0 ? pCanvas->y0 : y0;
    clipX1 = x1 > pCanvas->x1 ? pCanvas->x1 : x1;
    clipY1 = y1 > pCanvas->y1 ? pCanvas->y1 : y1;
    // A rectangle turned inside out (a portal seen edge-on, or wholly outside
    // the canvas) becomes one pixel wide at its low edge, so the half sizes
    // never reach 0 and the projection never divides by zero.
    if (!(clipX1 >= clipX0)) clipX1 = clipX0;
    if (!(clipY1 >= clipY0)) clipY1 = clipY0;
    BuildProjection();
}

void RenderCamera::ResetClip()
{
    if (!STD_ASSERT(pCanvas)) return;
    clipX0 = pCanvas->x0;
    clipX1 = pCanvas->x1;
    clipY0 = pCanvas->y0;
    clipY1 = pCanvas->y1;
    BuildProjection();
}

void RenderCamera::GetClip(float* pOut) const
{
    if (!pOut) return;
    // The order here is x0, y0, x1, y1, whereas SetClip takes both x edges first.
    pOut[0] = clipX0;
    pOut[1] = clipY0;
    pOut[2] = clipX1;
    pOut[3] = clipY1;
}

void RenderCamera::BuildProjection()
{
    if (!pCanvas) return;
    float hwc = (pCanvas->x1 - pCanvas->x0 + 1.0f) * 0.5f;
    float hhc = (pCanvas->y1 - pCanvas->y0 + 1.0f) * 0.5f;
    float ccx = pCanvas->x0 + hwc;
    float ccy = pCanvas->y0 + hhc;
    // Focal length comes from the whole canvas, not the clip, so narrowing the clip never changes
    // the scale of the picture: 640 pixels at 90 degrees give 320 / tan 45 = 320.
    fFocal = hwc / mathTrig_Tan(fFov * 0.5f);

    float hw = (clipX1 - clipX0 + 1.0f) * 0.5f;
    float hh = (clipY1 - clipY0 + 1.0f) * 0.5f;
    // A clip edge set straight into the record (not through SetClip) could
    // still be inside out; it gets the same one-pixel floor.
    if (!(hw >= 0.5f)) hw = 0.5f;
    if (!(hh >= 0.5f)) hh = 0.5f;
    clipCenterX = clipX0 + hw;
    clipCenterY = clipY0 + hh;
    clipHalfWidth = hw;
    clipHalfHeight = hh;
    float s, c;
    mathTrig_SinCos(fFov * 0.5f, &s, &c);
    cosHalfFov = c;

    std::memset(&projection, 0, sizeof(projection));
    float* p = projection.m;
    // Scale and offset map the clip rectangle onto -1 to 1. With focal 320 on a canvas of 0 to
    // 639, a clip of 0 to 319 has hw 160, so p[0] is 2 and p[8] is 1: a point straight ahead lands
    // on the clip's right edge, the canvas centre.
    p[0] = fFocal / hw;
    p[5] = fFocal / hh;
    p[8] = -(clipCenterX - ccx) / hw;
    p[9] = (clipCenterY - ccy) / hh;
    // Near and far come from the caller; equal distances leave depth flat
    // rather than dividing by zero.
    float range = fFar - fNear;
    p[10] = range != 0.0f ? fFar / range : 1.0f;
    // Copies view depth into w; after the divide, depth runs from 0 at fNear to 1 at fFar.
    p[11] = 1.0f;
    p[14] = -p[10] * fNear;
    mathMatrix44_MultiplyBy34(&combined, projection, view);
}

void RenderCamera::SetMatrix(const Matrix34& m)
{
    matrix = m;
    Matrix34 swapped;
    swapped.x = m.x;
    // The camera's forward axis is y, but the projection takes depth from z, so the two axes trade
    // places before inverting.
    swapped.y = m.z;
    swapped.z = m.y;
    swapped.pos = m.pos;
    mathMatrix_InvertRigid(&view, swapped);
    mathMatrix44_MultiplyBy34(&combined, projection, view);
}

int RenderCamera::SetCurrent()
{
    if (renderMain_pCurrentCamera == this) return 1;
    renderMain_pCurrentCamera = this;
    funcCamera_SetCurrent(this);
    return 1;
}

// Works in place on points already in camera space (x right, y forward, z up); neither view nor
// clip is applied. With focal 320 and centre 320, x = 1 at depth 4 gives k = 80 and pixel 400.
void RenderCamera::ProjectPoints(Vector3* pPoints, uint32_t count) const
{
    if (!pPoints || !pCanvas) return;
    for (uint32_t i = 0; i < count; ++i) {
        Vector3& pt = pPoints[i];
        // Points at or behind the eye get a fixed large scale, avoiding a division by zero or a
        // mirrored result.
        float k = pt.y > 0.001f ? fFocal / pt.y : 10000.0f;
        float x = pCanvas->centerX + pt.x * k;
        float y = pCanvas->centerY - fAspect * k * pt.z;
        // Depth stays in the third component, so callers can still tell points behind the eye.
        pt = Vector3{x, y, pt.y};
    }
}
