/*
 * Checks how a RenderCamera turns its field of view, clip rectangle and position into the matrices
 * and screen points used for drawing, and when it calls the driver. The fixture gives each test a
 * 640 by 480 canvas and a 90 degree camera that are not yet joined, so a test that needs a
 * projection calls SetCanvas first. Expected values are worked out from the camera's own focal
 * length and clip fields. The last test loads a recording driver and counts the calls that reach
 * it.
 */
#include "Render/renderCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Render/renderMain.h"
#include "base/stdDebug.h"
#include "math/mathMatrix44.h"
#include "support/recordDriverControl.h"

namespace {

// The deleters hand each object back to the module that made it, so unique_ptr does not call
// delete on it.
struct CanvasDeleter { void operator()(RenderCanvas* c) const { renderMain_FreeCanvas(c); } };
struct CameraDeleter { void operator()(RenderCamera* c) const { RenderCamera::Destroy(c); } };
using CanvasPtr = std::unique_ptr<RenderCanvas, CanvasDeleter>;
using CameraPtr = std::unique_ptr<RenderCamera, CameraDeleter>;

class RenderCameraTest : public testing::Test {
protected:
    void SetUp() override
    {
        stdDebug_nAssertions = 0;
        canvas.reset(renderMain_NewCanvas(7, 0, 0, 639, 479));
        camera.reset(RenderCamera::Create(90, 0, 10, 5000, 1.0f));
        ASSERT_TRUE(canvas && camera);
    }
    // Members are destroyed in reverse order, so the camera goes before the canvas it may still
    // point to.
    CanvasPtr canvas;
    CameraPtr camera;
};

} // namespace

TEST_F(RenderCameraTest, CanvasCentre)
{
    EXPECT_EQ(canvas->id, 7u);
    // Canvas edges are inclusive, so the centre is (0 + 639 + 1) / 2 = 320. The smaller rectangle
    // below gives (10 + 29 + 1) / 2 = 20 across and (20 + 59 + 1) / 2 = 40 down.
    EXPECT_FLOAT_EQ(canvas->centerX, 320.0f);
    EXPECT_FLOAT_EQ(canvas->centerY, 240.0f);
    EXPECT_EQ(renderMain_SetCanvas(canvas.get(), 2, 10, 20, 29, 59), 1);
    EXPECT_FLOAT_EQ(canvas->centerX, 20.0f);
    EXPECT_FLOAT_EQ(canvas->centerY, 40.0f);
    renderMain_FreeCanvas(nullptr);
}

TEST_F(RenderCameraTest, FieldOfViewIsHeldToItsRange)
{
    struct Case { float given, stored; };
    // The range is 0.5 to 120 with both ends allowed, and NaN must land on the lower end. Create
    // and SetFov are both tried, since either could let a bad value in.
    for (Case c : {Case{0.1f, 0.5f}, Case{150.0f, 120.0f}, Case{120.0f, 120.0f}, Case{NAN, 0.5f}}) {
        CameraPtr cam(RenderCamera::Create(c.given, 0, 1, 100, 1));
        EXPECT_FLOAT_EQ(cam->fFov, c.stored) << c.given;
        cam->SetFov(c.given);
        EXPECT_FLOAT_EQ(cam->fFov, c.stored) << c.given;
    }
    // Without a canvas the field of view is kept and no projection is built.
    EXPECT_EQ(camera->pCanvas, nullptr);
    camera->SetFov(60);
    EXPECT_FLOAT_EQ(camera->fFov, 60.0f);
    EXPECT_FLOAT_EQ(camera->fFocal, 0.0f);
}

TEST_F(RenderCameraTest, ClipIsHeldInsideTheCanvasAndShiftsTheProjection)
{
    camera->SetCanvas(canvas.get());
    float clip[4];
    camera->GetClip(clip);
    EXPECT_FLOAT_EQ(clip[2], 639.0f);
    // Half the width over the tangent of half the angle: 320 / tan(45) = 320. Divided by the half
    // width again, it makes m[0] equal to 1.
    EXPECT_FLOAT_EQ(camera->fFocal, 320.0f / std::tan(45.0f * 3.14159265f / 180.0f));
    EXPECT_NEAR(camera->projection.m[0], 1.0f, 1e-4f);

    // SetClip takes left, right, top, bottom, while GetClip fills left, top, right, bottom.
    camera->SetClip(-10, 700, 100, 200);
    camera->GetClip(clip);
    EXPECT_FLOAT_EQ(clip[0], 0.0f);
    EXPECT_FLOAT_EQ(clip[1], 100.0f);
    EXPECT_FLOAT_EQ(clip[2], 639.0f);
    EXPECT_FLOAT_EQ(clip[3], 200.0f);
    const float* p = camera->projection.m;
    EXPECT_FLOAT_EQ(p[8], 0.0f);
    // Rows 100 to 200 inclusive are 101 high, so their centre is 150.5 and their half height 50.5.
    // The projection shifts by the distance from the canvas centre, 240, in units of that half
    // height.
    EXPECT_FLOAT_EQ(p[9], (150.5f - 240.0f) / 50.5f);
    EXPECT_FLOAT_EQ(p[10], 5000.0f / 4990.0f);
    EXPECT_FLOAT_EQ(p[11], 1.0f);
    // This offset puts depth 0 at distance 10: 10 * p[10] - 10 * p[10] = 0.
    EXPECT_FLOAT_EQ(p[14], -p[10] * 10.0f);
    EXPECT_FLOAT_EQ(p[5], camera->fFocal / 50.5f);

    // Inside out: kept ordered, one pixel wide, and the projection stays finite.
    camera->SetClip(500, 100, 300, 250);
    camera->GetClip(clip);
    EXPECT_FLOAT_EQ(clip[0], 500.0f);
    EXPECT_FLOAT_EQ(clip[2], 500.0f);
    EXPECT_FLOAT_EQ(clip[1], 300.0f);
    EXPECT_FLOAT_EQ(clip[3], 300.0f);
    for (float v : camera->projection.m) EXPECT_TRUE(std::isfinite(v));

    camera->ResetClip();
    camera->GetClip(clip);
    EXPECT_FLOAT_EQ(clip[1], 0.0f);
    EXPECT_FLOAT_EQ(clip[3], 479.0f);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(RenderCameraTest, ClipWithoutACanvasIsRefused)
{
    camera->SetClip(0, 10, 0, 10);
    camera->ResetClip();
    EXPECT_EQ(stdDebug_nAssertions, 2u);
    EXPECT_FLOAT_EQ(camera->clipX1, 0.0f);
    stdDebug_nAssertions = 0;
}

TEST_F(RenderCameraTest, ViewSwapsDepthAndUpAndCombinedProjectsOntoTheCanvas)
{
    camera->SetCanvas(canvas.get());
    Matrix34 m = mathMatrix_identity;  // looking along +y with z up
    m.pos = Vector3{100, 200, 50};
    camera->SetMatrix(m);

    struct Case { Vector3 world; float screenX, screenY, depth; };
    const float f = camera->fFocal;
    // The second point lies 10 to the right at depth 100, so it moves f * 10 / 100 = 32 pixels
    // from the centre. The third lies 10 higher and moves up by as much, which lowers y because
    // screen rows count downwards.
    for (Case c : {Case{{100, 300, 50}, 320, 240, 100}, Case{{110, 300, 50}, 320 + f * 0.1f, 240, 100},
                   Case{{100, 300, 60}, 320, 240 - f * 0.1f, 100}}) {
        Vector4 clip;
        mathMatrix44_TransformPoint(&clip, c.world, camera->combined);
        ASSERT_NEAR(clip.w, c.depth, 1e-3f);
        float sx = camera->clipCenterX + clip.x / clip.w * camera->clipHalfWidth;
        float sy = camera->clipCenterY - clip.y / clip.w * camera->clipHalfHeight;
        EXPECT_NEAR(sx, c.screenX, 1e-2f);
        EXPECT_NEAR(sy, c.screenY, 1e-2f);
    }
    // Depth is 0 at the near distance and 1 at the far one.
    Vector4 nearPt, farPt;
    mathMatrix44_TransformPoint(&nearPt, Vector3{100, 210, 50}, camera->combined);
    mathMatrix44_TransformPoint(&farPt, Vector3{100, 5200, 50}, camera->combined);
    EXPECT_NEAR(nearPt.z / nearPt.w, 0.0f, 1e-5f);
    EXPECT_NEAR(farPt.z / farPt.w, 1.0f, 1e-5f);

    // These points are already relative to the camera, with y as depth, so the position set above
    // plays no part. The second has depth 0 and must still give the centre column, not the NaN of
    // 0 / 0.
    Vector3 pts[2] = {{10, 100, 10}, {0, 0, 0}};
    camera->ProjectPoints(pts, 2);
    EXPECT_FLOAT_EQ(pts[0].x, 320 + 10 * f / 100);
    EXPECT_FLOAT_EQ(pts[0].y, 240 - 10 * f / 100);
    EXPECT_FLOAT_EQ(pts[0].z, 100);
    EXPECT_FLOAT_EQ(pts[1].x, 320);
}

TEST_F(RenderCameraTest, SameCameraMadeCurrentTwiceCallsTheDriverOnce)
{
    RecordDriverControl driver;
    ASSERT_TRUE(driver.Open());
    ASSERT_EQ(renderMain_LoadDll(RecordDriverControl::Path().c_str()), 1);
    driver.Reset();
    CameraPtr other(RenderCamera::Create(60, 0, 1, 10, 1));
    camera->SetCurrent();
    camera->SetCurrent();
    other->SetCurrent();
    // Three SetCurrent calls give two driver calls, because the repeated one changes nothing.
    EXPECT_EQ(driver.CallsStartingWith("funcCamera_SetCurrent").size(), 2u);
    // Destroying the current camera makes the driver forget it.
    other.reset();
    EXPECT_EQ(renderMain_pCurrentCamera, nullptr);
    EXPECT_EQ(driver.Calls().back(), "funcCamera_SetCurrent null");
}
