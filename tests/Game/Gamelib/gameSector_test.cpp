#include "Game/Gamelib/gameSector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>

#include "Game/Gamelib/gameWorld.h"
#include "Render/renderMain.h"
#include "base/stdDebug.h"
#include "support/twoRooms.h"
#include "support/kilWriter.h"

namespace {

GameWorld* OneRoom()
{
    KilLevel level;
    KilRooms rooms;
    rooms.AddRoom(KilBoxRoom{});
    EXPECT_TRUE(rooms.Build(level));
    KilFile f = kilWriter_Write(level);
    return gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "room.kil", 1, 0);
}

GameSurface* SurfaceFacing(GameSector& s, float nx, float ny, float nz)
{
    for (uint32_t i = 0; i < s.numSurfaces; ++i) {
        const GamePlane& p = s.aSurfacePlanes[s.aSurfaces[i].planeIndex];
        if (p.nx == nx && p.ny == ny && p.nz == nz) return &s.aSurfaces[i];
    }
    return nullptr;
}

TEST(GameSectorTest, FrameListsRestartEachFrame)
{
    GameWorld* w = OneRoom();
    ASSERT_NE(w, nullptr);
    GameSurface* a = &w->aSectors[0].aSurfaces[0];
    GameSurface* b = &w->aSectors[0].aSurfaces[1];
    GameSurfaceListNode n1{}, n2{}, n3{};
    uint32_t saved = renderMain_frameNum;
    renderMain_frameNum = 5;
    a->AddToFrameList(&n1);
    b->AddToFrameList(&n2);
    GameSurfaceGroup* g = a->pGroup;
    EXPECT_EQ(g->pFrameList, &n2);
    EXPECT_EQ(n2.pNext, &n1);
    EXPECT_EQ(n2.pSurface, b);
    EXPECT_EQ(a->listFrame, 5u);
    renderMain_frameNum = 6;
    a->AddToFrameList(&n3);
    EXPECT_EQ(g->pFrameList, &n3);
    EXPECT_EQ(n3.pNext, nullptr);
    EXPECT_EQ(g->frameListFrame, 6u);
    renderMain_frameNum = saved;
    w->Destroy();
}

TEST(GameSectorTest, DecalListKeepsItsLinksWhicheverDecalLeaves)
{
    GameWorld* w = OneRoom();
    ASSERT_NE(w, nullptr);
    GameSurface* s = &w->aSectors[0].aSurfaces[2];
    GameSurfaceDecal d1{}, d2{}, d3{};
    s->AddDecal(&d1);
    s->AddDecal(&d2);
    s->AddDecal(&d3);
    GameSurfaceGroup* g = s->pGroup;
    EXPECT_EQ(g->pDecals, &d3);
    EXPECT_EQ(d3.pNext, &d2);
    EXPECT_EQ(d2.pPrev, &d3);
    EXPECT_EQ(d1.pSurface, s);
    s->RemoveDecal(&d2);  // middle
    EXPECT_EQ(d3.pNext, &d1);
    EXPECT_EQ(d1.pPrev, &d3);
    s->RemoveDecal(&d3);  // head
    EXPECT_EQ(g->pDecals, &d1);
    EXPECT_EQ(d1.pPrev, nullptr);
    s->RemoveDecal(&d1);
    EXPECT_EQ(g->pDecals, nullptr);
    w->Destroy();
}

TEST(GameSectorTest, ScreenBoundsOfSurfacesInFrontBesideAndBehind)
{
    GameWorld* w = OneRoom();
    ASSERT_NE(w, nullptr);
    GameSector& s = w->aSectors[0];
    // A camera at (50, 10, 50) looking along +y: clip x = x - 50,
    // clip y = z - 50, w = y - 10.
    float m[16] = {};
    m[0] = 1;
    m[9] = 1;
    m[7] = 1;
    m[12] = -50;
    m[13] = -50;
    m[15] = -10;
    float r[4];
    GameSurface* far = SurfaceFacing(s, 0, -1, 0);
    ASSERT_NE(far, nullptr);
    ASSERT_TRUE(far->GetScreenBounds(m, r));
    EXPECT_NEAR(r[0], -50.f / 90, 1e-5);
    EXPECT_NEAR(r[1], -50.f / 90, 1e-5);
    EXPECT_NEAR(r[2], 50.f / 90, 1e-5);
    EXPECT_NEAR(r[3], 50.f / 90, 1e-5);
    // The floor runs under the camera: cut at the near plane, then to the square.
    GameSurface* floor = SurfaceFacing(s, 0, 0, 1);
    ASSERT_NE(floor, nullptr);
    ASSERT_TRUE(floor->GetScreenBounds(m, r));
    EXPECT_FLOAT_EQ(r[0], -1);
    EXPECT_NEAR(r[1], 50.f / 90, 1e-5);
    EXPECT_FLOAT_EQ(r[2], 1);
    EXPECT_FLOAT_EQ(r[3], 1);
    GameSurface* behind = SurfaceFacing(s, 0, 1, 0);
    ASSERT_NE(behind, nullptr);
    EXPECT_FALSE(behind->GetScreenBounds(m, r));
    w->Destroy();
}

}  // namespace

#include "Render/renderCamera.h"

namespace {

// A 640 x 480 view with a 90 degree field of view.
struct View {
    RenderCanvas canvas{};
    RenderCamera* camera;
    View(Vector3 pos, Vector3 forward) : View(Upright(pos, forward), 90) {}
    // Any placement (x right, y forward, z up) and field of view.
    View(const Matrix34& m, float fov)
    {
        renderMain_SetCanvas(&canvas, 0, 0, 0, 639, 479);
        camera = RenderCamera::Create(fov, 0, 1, 5000, 1);
        camera->SetCanvas(&canvas);
        camera->SetMatrix(m);
    }
    // Looking along a level direction, upright.
    static Matrix34 Upright(Vector3 pos, Vector3 forward)
    {
        Matrix34 m;
        m.y = forward;
        m.z = {0, 0, 1};
        m.x = {forward.y * 1 - forward.z * 0, forward.z * 0 - forward.x * 1, 0};  // y x z
        m.pos = pos;
        return m;
    }
    ~View() { RenderCamera::Destroy(camera); }
    float whole[4] = {0, 0, 639, 479};
};

struct Level {
    GameWorld* w = nullptr;
    explicit Level(const KilRooms& rooms, std::function<void(KilFile&)> patch = nullptr,
                   std::function<void(KilLevel&)> edit = nullptr)
    {
        KilLevel level;
        EXPECT_TRUE(rooms.Build(level));
        if (edit) edit(level);
        KilFile f = kilWriter_Write(level);
        if (patch) patch(f);
        w = gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "vis.kil", 1, 0);
        EXPECT_NE(w, nullptr);
    }
    ~Level()
    {
        if (w) w->Destroy();
    }
};

KilRooms TwoRooms() { return twoRooms_Rooms(); }

const float* RectOf(const GameVisibleSectors& list, const GameSector* s)
{
    for (uint32_t i = 0; i < list.numSectors; ++i)
        if (list.aSectors[i].pSector == s) return list.aSectors[i].rect;
    return nullptr;
}

void ExpectRect(const float* r, float x0, float y0, float x1, float y1)
{
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r[0], x0, 0.01);
    EXPECT_NEAR(r[1], y0, 0.01);
    EXPECT_NEAR(r[2], x1, 0.01);
    EXPECT_NEAR(r[3], y1, 0.01);
}

TEST(GameSectorVisibleTest, CameraFacingThePortalSeesTheNextRoomThroughItsRectangle)
{
    Level l(TwoRooms());
    ASSERT_NE(l.w, nullptr);
    GameSector* A = &l.w->aSectors[0];
    GameSector* B = &l.w->aSectors[1];
    // 80 units from the opening y 30..70, z 0..80, eye at z 40: +-20 across
    // and +-40 up project to x 240..400 and y 80..400.
    View v({20, 50, 40}, {1, 0, 0});
    GameVisibleSectors list{};
    GameSector::BeginVisibleList(&list, v.camera, A, v.whole);
    ASSERT_EQ(list.numSectors, 2u);
    EXPECT_EQ(list.aSectors[0].pSector, A);
    EXPECT_EQ(list.aSectors[1].pSector, B);
    ExpectRect(RectOf(list, A), 0, 0, 639, 479);
    ExpectRect(RectOf(list, B), 240, 80, 400, 400);
    EXPECT_EQ(B->lastVisibleIndex, 1u);
    EXPECT_EQ(B->lastVisibleFrame, gameSector_curVisFrame);

    // Through a narrower rectangle the portal is clipped to it.
    float narrow[4] = {300, 0, 639, 200};
    GameSector::BeginVisibleList(&list, v.camera, A, narrow);
    ASSERT_EQ(list.numSectors, 2u);
    ExpectRect(RectOf(list, B), 300, 80, 400, 200);
    float aside[4] = {450, 0, 639, 479};
    GameSector::BeginVisibleList(&list, v.camera, A, aside);
    EXPECT_EQ(list.numSectors, 1u);
}

TEST(GameSectorVisibleTest, ClosedPortalsAndPortalsBehindTheCameraHideTheRoom)
{
    Level closed(TwoRooms(), [](KilFile& f) { f.PatchU32("sector0.portal0.flags", PORTAL_CLOSED); });
    ASSERT_NE(closed.w, nullptr);
    View ahead({20, 50, 40}, {1, 0, 0});
    GameVisibleSectors list{};
    GameSector::BeginVisibleList(&list, ahead.camera, &closed.w->aSectors[0], ahead.whole);
    EXPECT_EQ(list.numSectors, 1u);

    Level open(TwoRooms());
    ASSERT_NE(open.w, nullptr);
    View away({20, 50, 40}, {-1, 0, 0});
    GameSector::BeginVisibleList(&list, away.camera, &open.w->aSectors[0], away.whole);
    EXPECT_EQ(list.numSectors, 1u);
    // All four corners behind the near plane: never seen, whatever the rectangle.
    float out[4];
    EXPECT_FALSE(open.w->aSectors[0].aPortals[0].ClipToRect(away.camera, away.whole, out));
    float huge[4] = {-1e6f, -1e6f, 1e6f, 1e6f};
    EXPECT_FALSE(open.w->aSectors[0].aPortals[0].ClipToRect(away.camera, huge, out));

    // A camera exactly on the portal's plane still sees through it. The
    // plane is tilted (normal -1, -4, 0 through corner 0 at 100, 30, 0) so
    // that the eye at 20, 50, 40 lies on it and the opening is not edge-on.
    Level tilted(TwoRooms(), nullptr, [](KilLevel& lv) { lv.sectors[0].portals[0].normal = {-1, -4, 0}; });
    ASSERT_NE(tilted.w, nullptr);
    const GamePortal& p = tilted.w->aSectors[0].aPortals[0];
    ASSERT_EQ(p.corners[0].x, 100);
    ASSERT_EQ(p.corners[0].y, 30);
    ASSERT_EQ(p.corners[0].z, 0);
    GameSector::BeginVisibleList(&list, ahead.camera, &tilted.w->aSectors[0], ahead.whole);
    EXPECT_EQ(list.numSectors, 2u);
    View past({20, 50.25f, 40}, {1, 0, 0});  // just beyond the plane
    GameSector::BeginVisibleList(&list, past.camera, &tilted.w->aSectors[0], past.whole);
    EXPECT_EQ(list.numSectors, 1u);
}

// Off-axis cameras of narrow and wide views in the first room, checked
// against the opening's points projected one by one: wherever one of them
// falls inside the view, the room beyond is listed, even when the camera
// faces away from the opening's plane by more than half its field of view
// (the opening then shows at a side or a corner of the view).
TEST(GameSectorVisibleTest, ARoomIsListedWheneverItsOpeningShowsAnywhereInTheView)
{
    Level l(TwoRooms());
    ASSERT_NE(l.w, nullptr);
    const GamePortal& portal = l.w->aSectors[0].aPortals[0];
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int shown = 0, aslant = 0;
    for (int i = 0; i < 1500; ++i) {
        const float fov = i % 3 == 0 ? 60.0f : i % 3 == 1 ? 90.0f : 120.0f;
        const float yaw = unit(rng) * 6.2831853f, pitch = (unit(rng) - 0.5f) * 1.6f;
        const Vector3 f = {std::cos(pitch) * std::cos(yaw), std::cos(pitch) * std::sin(yaw), std::sin(pitch)};
        Matrix34 m;
        m.y = f;
        m.x = {f.y, -f.x, 0.0f};  // forward x up
        mathVector_Normalize3(&m.x);
        m.z = {m.x.y * f.z - m.x.z * f.y, m.x.z * f.x - m.x.x * f.z, m.x.x * f.y - m.x.y * f.x};
        m.pos = {50 + 48 * unit(rng), 2 + 96 * unit(rng), 10 + 60 * unit(rng)};  // the wall's half of the room
        View v(m, fov);
        // The oracle: the opening's points on a fine grid, seen 2 pixels
        // inside the 640 x 480 view and in front of the near plane.
        const float focal = 320.0f / std::tan(fov * 0.5f * 3.14159265f / 180.0f);
        bool seen = false;
        for (int a = 0; a <= 60 && !seen; ++a) {
            for (int b = 0; b <= 60 && !seen; ++b) {
                Vector3 p = portal.corners[0];
                for (int k = 0; k < 3; ++k) {
                    const float* c0 = &portal.corners[0].x;
                    (&p.x)[k] = c0[k] + ((&portal.corners[1].x)[k] - c0[k]) * a / 60.0f +
                                ((&portal.corners[3].x)[k] - c0[k]) * b / 60.0f;
                }
                const Vector3 d = {p.x - m.pos.x, p.y - m.pos.y, p.z - m.pos.z};
                const float depth = mathVector_Dot3(d, m.y);
                if (depth < 2.0f) continue;
                const float sx = focal * mathVector_Dot3(d, m.x) / depth, sy = focal * mathVector_Dot3(d, m.z) / depth;
                seen = std::fabs(sx) < 318.0f && std::fabs(sy) < 238.0f;
            }
        }
        if (!seen) continue;
        ++shown;
        Vector3 n = portal.normal;
        mathVector_Normalize3(&n);
        if (mathVector_Dot3(f, n) > std::cos(fov * 0.5f * 3.14159265f / 180.0f)) ++aslant;
        GameVisibleSectors list{};
        GameSector::BeginVisibleList(&list, v.camera, &l.w->aSectors[0], v.whole);
        EXPECT_EQ(list.numSectors, 2u) << "camera " << m.pos.x << " " << m.pos.y << " " << m.pos.z << " yaw " << yaw
                                       << " pitch " << pitch << " fov " << fov;
    }
    EXPECT_GT(shown, 100);
    EXPECT_GT(aslant, 10) << shown;  // the cases the facing check decides
}

TEST(GameSectorVisibleTest, TwoPortalsIntoOneRoomGiveTheUnionAndRefloodBehindIt)
{
    KilRooms rooms;
    KilBoxRoom a, b, c;
    b.min = {100, 0, 0};
    b.max = {200, 100, 100};
    c.min = {200, 0, 0};
    c.max = {300, 100, 100};
    rooms.AddRoom(a);
    rooms.AddRoom(b);
    rooms.AddRoom(c);
    rooms.JoinRooms(0, 1, 0, 10, 30, 20, 60);
    rooms.JoinRooms(0, 1, 0, 60, 90, 20, 60);
    rooms.JoinRooms(1, 2, 0, 0, 100, 0, 100);
    Level l(rooms);
    ASSERT_NE(l.w, nullptr);
    View v({20, 50, 40}, {1, 0, 0});
    GameVisibleSectors list{};
    GameSector::BeginVisibleList(&list, v.camera, &l.w->aSectors[0], v.whole);
    ASSERT_EQ(list.numSectors, 3u);
    // Right is -y: y 90..60 is x 160..240, y 30..10 is x 400..480; z 20..60 is y 160..320.
    ExpectRect(RectOf(list, &l.w->aSectors[1]), 160, 160, 480, 320);
    // The far wall (180 away: x 231.1..408.9, y 133.3..311.1) seen through
    // the union; through the first opening alone it would start at x 400.
    ExpectRect(RectOf(list, &l.w->aSectors[2]), 320 - 16000.f / 180, 160, 320 + 16000.f / 180, 240 + 12800.f / 180);
}

TEST(GameSectorVisibleTest, AListHoldsAtMost255SectorsAndFramesSkipZero)
{
    // A corridor of 300 rooms, each seen through the next full wall.
    KilRooms rooms;
    for (int i = 0; i < 300; ++i) {
        KilBoxRoom r;
        r.min = {i * 10.f, 0, 0};
        r.max = {(i + 1) * 10.f, 100, 100};
        rooms.AddRoom(r);
        if (i) rooms.JoinRooms(i - 1, i, 0, 0, 100, 0, 100);
    }
    rooms.paths = false;
    Level l(rooms);
    ASSERT_NE(l.w, nullptr);
    View v({1, 50, 50}, {1, 0, 0});
    auto list = std::make_unique<GameVisibleSectors>();
    stdDebug_nAssertions = 0;
    gameSector_curVisFrame = 0xFFFFFFFFu;
    GameSector::BeginVisibleList(list.get(), v.camera, &l.w->aSectors[0], v.whole);
    EXPECT_EQ(gameSector_curVisFrame, 1u);
    EXPECT_EQ(list->numSectors, 255u);
    EXPECT_GE(stdDebug_nAssertions, 1u);
    stdDebug_nAssertions = 0;

    // A further start sector joins this frame's list with its own rectangle.
    GameVisibleSectors small{};
    View back({1, 50, 50}, {-1, 0, 0});
    GameSector::BeginVisibleList(&small, back.camera, &l.w->aSectors[0], back.whole);
    ASSERT_EQ(small.numSectors, 1u);
    float r[4] = {10, 20, 30, 40};
    GameSector::AddVisibleSector(&small, back.camera, &l.w->aSectors[5], r);
    ASSERT_EQ(small.numSectors, 2u);
    ExpectRect(RectOf(small, &l.w->aSectors[5]), 10, 20, 30, 40);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

}  // namespace
