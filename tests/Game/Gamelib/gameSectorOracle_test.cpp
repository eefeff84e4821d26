// The screen rectangles of portals and surfaces against a brute-force answer:
// every sample point of the rectangle is cast back through the camera onto
// the polygon's plane, in double precision, and the bounding box of the
// samples that land on the polygon in front of the near plane is what the
// clipped projection must give. Cameras and polygons are turned every way,
// so that no axis lines up with another.
#include "Game/Gamelib/gameSector.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "Game/Gamelib/gameWorld.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "support/kilWriter.h"

namespace {

struct D3 {
    double x, y, z;
};
D3 Sub(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 Add(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 Mul(D3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double Dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 Cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
D3 Unit(D3 a) { return Mul(a, 1.0 / std::sqrt(Dot(a, a))); }
D3 Of(const Vector3& v) { return {v.x, v.y, v.z}; }

// A rotation from a random unit quaternion: columns x, y (forward), z (up),
// with x = y cross z as the camera wants.
Matrix34 RandomFrame(std::mt19937& rng, Vector3 pos)
{
    std::normal_distribution<double> n(0, 1);
    double q[4] = {n(rng), n(rng), n(rng), n(rng)};
    double l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (double& c : q) c /= l;
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    Matrix34 m;
    m.x = {float(1 - 2 * (y * y + z * z)), float(2 * (x * y + w * z)), float(2 * (x * z - w * y))};
    m.y = {float(2 * (x * y - w * z)), float(1 - 2 * (x * x + z * z)), float(2 * (y * z + w * x))};
    m.z = {float(2 * (x * z + w * y)), float(2 * (y * z - w * x)), float(1 - 2 * (x * x + y * y))};
    m.pos = pos;
    return m;
}

// The points of the polygon's plane that a 4 x 4 matrix (column-major, as the
// renderer keeps it) sends to normalized (nx, ny): three linear equations,
// solved by Cramer's rule. False when the view runs along the plane.
bool CastBack(const float* m, double nx, double ny, D3 n, double d, D3* out, double* pw)
{
    auto row = [m](int i) { return std::array<double, 4>{m[i], m[4 + i], m[8 + i], m[12 + i]}; };
    const auto r0 = row(0), r1 = row(1), r3 = row(3);
    double a[3][4];
    for (int k = 0; k < 4; ++k) {
        a[0][k] = r0[k] - nx * r3[k];
        a[1][k] = r1[k] - ny * r3[k];
    }
    a[2][0] = n.x;
    a[2][1] = n.y;
    a[2][2] = n.z;
    a[2][3] = -d;
    auto det = [](double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21,
                  double m22) {
        return m00 * (m11 * m22 - m12 * m21) - m01 * (m10 * m22 - m12 * m20) + m02 * (m10 * m21 - m11 * m20);
    };
    const double D = det(a[0][0], a[0][1], a[0][2], a[1][0], a[1][1], a[1][2], a[2][0], a[2][1], a[2][2]);
    if (std::fabs(D) < 1e-12) return false;
    const double b0 = -a[0][3], b1 = -a[1][3], b2 = -a[2][3];
    out->x = det(b0, a[0][1], a[0][2], b1, a[1][1], a[1][2], b2, a[2][1], a[2][2]) / D;
    out->y = det(a[0][0], b0, a[0][2], a[1][0], b1, a[1][2], a[2][0], b2, a[2][2]) / D;
    out->z = det(a[0][0], a[0][1], b0, a[1][0], a[1][1], b1, a[2][0], a[2][1], b2) / D;
    *pw = r3[0] * out->x + r3[1] * out->y + r3[2] * out->z + r3[3];
    return true;
}

bool InConvex(const std::vector<D3>& poly, D3 n, D3 p)
{
    int sign = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const double s = Dot(Cross(Sub(poly[(i + 1) % poly.size()], poly[i]), Sub(p, poly[i])), n);
        const int si = s > 0 ? 1 : (s < 0 ? -1 : 0);
        if (si == 0) continue;
        if (sign == 0) sign = si;
        else if (si != sign) return false;
    }
    return true;
}

struct Box {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    int hits = 0;
    void Add(double x, double y)
    {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
        ++hits;
    }
};

// The samples, one every `step` across rect (in the space the matrix maps
// to through toNdc), that fall on the polygon at or beyond the near plane,
// and the points of the polygon's edges (a fine run along each) that land
// within rect: the grid finds what covers the rectangle, the edges what
// reaches out of the grid's reach in a thin corner.
template <typename ToNdc, typename FromNdc>
Box BruteBox(const float* m, const std::vector<D3>& poly, const float* rect, double step, double nearW, ToNdc toNdc,
             FromNdc fromNdc)
{
    const D3 n = Unit(Cross(Sub(poly[1], poly[0]), Sub(poly[2], poly[0])));
    const double d = Dot(n, poly[0]);
    Box b;
    for (size_t i = 0; i < poly.size(); ++i) {
        const D3 a = poly[i], e = Sub(poly[(i + 1) % poly.size()], poly[i]);
        for (int k = 0; k <= 4000; ++k) {
            const D3 p = Add(a, Mul(e, k / 4000.0));
            const double cx = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
            const double cy = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
            const double cw = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
            if (cw < nearW) continue;
            double sx, sy;
            fromNdc(cx / cw, cy / cw, &sx, &sy);
            if (sx >= rect[0] && sx <= rect[2] && sy >= rect[1] && sy <= rect[3]) b.Add(sx, sy);
        }
    }
    for (double sy = rect[1]; sy <= rect[3]; sy += step) {
        for (double sx = rect[0]; sx <= rect[2]; sx += step) {
            double nx, ny;
            toNdc(sx, sy, &nx, &ny);
            D3 p;
            double w;
            if (!CastBack(m, nx, ny, n, d, &p, &w) || w < nearW) continue;
            if (InConvex(poly, n, p)) b.Add(sx, sy);
        }
    }
    return b;
}

struct Camera {
    RenderCanvas canvas{};
    RenderCamera* camera;
    explicit Camera(const Matrix34& m)
    {
        renderMain_SetCanvas(&canvas, 0, 0, 0, 639, 479);
        camera = RenderCamera::Create(90, 0, 1, 5000, 1);
        camera->SetCanvas(&canvas);
        camera->SetMatrix(m);
    }
    ~Camera() { RenderCamera::Destroy(camera); }
};

// Compares a clipped projection with the brute answer: the samples it found
// lie in the rectangle given, and the rectangle reaches no more than a sample
// step past them. Polygons seen through less than a step either way may go
// either way.
void ExpectSameBox(bool seen, const float* out, const Box& brute, double step, const char* what, int caseNo)
{
    SCOPED_TRACE(testing::Message() << what << " case " << caseNo);
    const double slack = step * 1.01 + 1e-3;
    if (!seen) {
        if (brute.hits) {
            EXPECT_LT(std::min(brute.x1 - brute.x0, brute.y1 - brute.y0), slack);
        }
        return;
    }
    if (!brute.hits) {
        EXPECT_LT(std::min(out[2] - out[0], out[3] - out[1]), slack);
        return;
    }
    const double tiny = 1e-2 * step;  // float rounding of the projection
    EXPECT_LE(out[0], brute.x0 + tiny);
    EXPECT_LE(out[1], brute.y0 + tiny);
    EXPECT_GE(out[2], brute.x1 - tiny);
    EXPECT_GE(out[3], brute.y1 - tiny);
    EXPECT_GE(out[0], brute.x0 - slack);
    EXPECT_GE(out[1], brute.y0 - slack);
    EXPECT_LE(out[2], brute.x1 + slack);
    EXPECT_LE(out[3], brute.y1 + slack);
}

TEST(GameSectorOracleTest, PortalRectanglesMatchTheSamplesThatSeeThroughThem)
{
    std::mt19937 rng(20261220);
    std::uniform_real_distribution<double> u(-1, 1);
    int seen = 0, hidden = 0, cut = 0;
    for (int c = 0; c < 40; ++c) {
        Camera cam(RandomFrame(rng, {float(200 * u(rng)), float(200 * u(rng)), float(200 * u(rng))}));
        const Matrix34& cm = cam.camera->matrix;
        // Ahead of the camera, or around it so that corners pass behind the
        // near plane; a plane turned any way, a quad skewed within it.
        const double dist = c % 3 == 0 ? 30 * u(rng) : 40 + 300 * (u(rng) + 1);
        D3 centre = Add(Of(cm.pos), Add(Mul(Of(cm.y), dist), Mul(Add(Of(cm.x), Of(cm.z)), 60 * u(rng))));
        const D3 n = Unit({u(rng), u(rng), u(rng)});
        const D3 a = Unit(Cross(n, Unit({u(rng), u(rng), u(rng)})));
        const D3 b = Cross(n, a);
        const double ha = 20 + 80 * (u(rng) + 1), hb = 20 + 80 * (u(rng) + 1), skew = 0.4 * u(rng);
        std::vector<D3> quad = {Add(centre, Add(Mul(a, -ha), Mul(b, -hb))), Add(centre, Add(Mul(a, ha), Mul(b, -hb))),
                                Add(centre, Add(Mul(a, ha * (1 + skew)), Mul(b, hb))),
                                Add(centre, Add(Mul(a, -ha * (1 - skew)), Mul(b, hb)))};
        GamePortal portal{};
        for (int i = 0; i < 4; ++i) portal.corners[i] = {float(quad[i].x), float(quad[i].y), float(quad[i].z)};
        // A rectangle within the canvas, or the whole of it.
        float rect[4] = {0, 0, 639, 479};
        if (c % 2) {
            rect[0] = float(160 + 150 * u(rng));
            rect[1] = float(120 + 110 * u(rng));
            rect[2] = float(480 + 150 * u(rng));
            rect[3] = float(360 + 110 * u(rng));
        }
        float out[4];
        const bool ok = portal.ClipToRect(cam.camera, rect, out);
        const RenderCamera* rc = cam.camera;
        const double step = 3.0;
        Box brute = BruteBox(
            rc->combined.m, quad, rect, step, 0.01,
            [rc](double sx, double sy, double* nx, double* ny) {
                *nx = (sx - rc->clipCenterX) / rc->clipHalfWidth;
                *ny = -(sy - rc->clipCenterY) / rc->clipHalfHeight;
            },
            [rc](double nx, double ny, double* sx, double* sy) {
                *sx = nx * rc->clipHalfWidth + rc->clipCenterX;
                *sy = -ny * rc->clipHalfHeight + rc->clipCenterY;
            });
        ExpectSameBox(ok, out, brute, step, "portal", c);
        if (ok) {
            ++seen;
        } else {
            ++hidden;
        }
        for (const D3& q : quad) {
            const double w = rc->combined.m[3] * q.x + rc->combined.m[7] * q.y + rc->combined.m[11] * q.z +
                             rc->combined.m[15];
            if (w < 0.01) {
                ++cut;
                break;
            }
        }
    }
    // The cases reach every branch: seen, not seen, cut by the near plane.
    EXPECT_GT(seen, 8);
    EXPECT_GT(hidden, 2);
    EXPECT_GT(cut, 4);
}

TEST(GameSectorOracleTest, SurfaceScreenBoundsMatchTheSamplesThatLandOnThem)
{
    KilLevel level;
    KilRooms rooms;
    KilBoxRoom room;
    room.max = {300, 200, 150};
    rooms.AddRoom(room);
    ASSERT_TRUE(rooms.Build(level));
    KilFile f = kilWriter_Write(level);
    GameWorld* w = gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "room.kil", 1, 0);
    ASSERT_NE(w, nullptr);
    GameSector& s = w->aSectors[0];
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    int seen = 0, cut = 0;
    for (int c = 0; c < 8; ++c) {
        // Inside the room, turned any way: some walls run past the camera.
        Camera cam(RandomFrame(rng, {float(20 + 260 * u(rng)), float(20 + 160 * u(rng)), float(10 + 130 * u(rng))}));
        const float* m = cam.camera->combined.m;
        for (uint32_t k = 0; k < s.numSurfaces; ++k) {
            const GameSurface& surf = s.aSurfaces[k];
            std::vector<D3> poly;
            bool behind = false;
            for (uint32_t i = 0; i < surf.numVertices; ++i) {
                const D3 p = Of(s.aVertices[surf.pVertexRecords[i].vertexIndex]);
                poly.push_back(p);
                behind |= m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15] < 0.1;
            }
            float out[4];
            const bool ok = surf.GetScreenBounds(m, out);
            const float square[4] = {-1, -1, 1, 1};
            const double step = 2.0 / 160;
            Box brute = BruteBox(
                m, poly, square, step, 0.1,
                [](double sx, double sy, double* nx, double* ny) {
                    *nx = sx;
                    *ny = -sy;
                },
                [](double nx, double ny, double* sx, double* sy) {
                    *sx = nx;
                    *sy = -ny;
                });
            ExpectSameBox(ok, out, brute, step, "surface", c * 100 + int(k));
            seen += ok;
            cut += ok && behind;
        }
    }
    EXPECT_GT(seen, 14);
    EXPECT_GT(cut, 3);
    w->Destroy();
}

// The whole flood against rays: a floor of 4 x 4 rooms, each joined to its
// neighbours through openings of random size and place, seen by cameras
// turned every way about the vertical and tipped a little. Each ray from the
// eye through a sample point of the screen is followed from room to room,
// leaving each room where it crosses the room's bounding planes and going on
// when that point lies in one of the room's openings. Every room a ray
// reaches must be in the visible list, with a rectangle that holds the
// point: a room left out would be a hole in the picture. (The rectangles
// are bounding boxes, so the list may hold more than the rays reach.)
TEST(GameSectorOracleTest, EveryRoomARayReachesIsInTheListAndItsRectangle)
{
    std::mt19937 rng(2141);
    std::uniform_real_distribution<double> u(0, 1);
    KilRooms rooms;
    rooms.paths = false;
    const int N = 4;
    for (int j = 0; j < N; ++j)
        for (int i = 0; i < N; ++i) {
            KilBoxRoom r;
            r.min = {i * 100.f, j * 100.f, 0};
            r.max = {(i + 1) * 100.f, (j + 1) * 100.f, 100};
            rooms.AddRoom(r);
        }
    // An opening within [lo, hi] of the wall, anywhere up it.
    auto opening = [&](int a, int b, int axis, double lo, double hi) {
        const double base = 100.0 * (axis == 0 ? a / N : a % N);
        const double a0 = lo + (hi - lo - 12) * u(rng), a1 = a0 + 8 + (hi - a0 - 8) * u(rng);
        const double z0 = 60 * u(rng), z1 = z0 + 10 + 30 * u(rng);
        rooms.JoinRooms(a, b, axis, float(base + a0), float(base + a1), float(z0), float(z1));
    };
    // Walls with two openings make rooms seen through both, whose rectangle
    // then grows and whose rooms beyond must be flooded again.
    auto join = [&](int a, int b, int axis) {
        if (u(rng) < 0.5) {
            opening(a, b, axis, 5, 95);
        } else {
            opening(a, b, axis, 5, 45);
            opening(a, b, axis, 55, 95);
        }
    };
    for (int j = 0; j < N; ++j)
        for (int i = 0; i < N; ++i) {
            if (i + 1 < N) join(j * N + i, j * N + i + 1, 0);
            if (j + 1 < N) join(j * N + i, (j + 1) * N + i, 1);
        }
    KilLevel level;
    ASSERT_TRUE(rooms.Build(level));
    KilFile f = kilWriter_Write(level);
    GameWorld* w = gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "rooms.kil", 1, 0);
    ASSERT_NE(w, nullptr);

    auto inside = [](const GameSector& s, D3 p, double margin) {
        for (uint32_t k = 0; k < s.numPlanes; ++k) {
            const GamePlane& pl = s.aPlanes[k];
            if (pl.nx * p.x + pl.ny * p.y + pl.nz * p.z - pl.d < margin) return false;
        }
        return true;
    };
    int through = 0;
    for (int c = 0; c < 30; ++c) {
        SCOPED_TRACE(testing::Message() << "camera " << c);
        const uint32_t start = uint32_t(u(rng) * N * N) % (N * N);
        const D3 eye{100.0 * (start % N) + 10 + 80 * u(rng), 100.0 * (start / N) + 10 + 80 * u(rng), 10 + 80 * u(rng)};
        const double yaw = 6.2831853 * u(rng), pitch = 0.17 * (2 * u(rng) - 1);
        const D3 fwd{std::cos(pitch) * std::cos(yaw), std::cos(pitch) * std::sin(yaw), std::sin(pitch)};
        const D3 right = Unit(Cross(fwd, {0, 0, 1}));
        const D3 up = Cross(right, fwd);
        Matrix34 m;
        m.x = {float(right.x), float(right.y), float(right.z)};
        m.y = {float(fwd.x), float(fwd.y), float(fwd.z)};
        m.z = {float(up.x), float(up.y), float(up.z)};
        m.pos = {float(eye.x), float(eye.y), float(eye.z)};
        Camera cam(m);
        const RenderCamera* rc = cam.camera;
        GameVisibleSectors list{};
        GameSector::BeginVisibleList(&list, cam.camera, &w->aSectors[start], std::array<float, 4>{0, 0, 639, 479}.data());
        const float* M = rc->combined.m;
        for (double sy = 2; sy < 479; sy += 7) {
            for (double sx = 2; sx < 639; sx += 7) {
                // The ray: the point of clip w 1 that projects to the sample.
                const double nx = (sx - rc->clipCenterX) / rc->clipHalfWidth;
                const double ny = -(sy - rc->clipCenterY) / rc->clipHalfHeight;
                D3 far;
                double wv;
                // w = 1 as a plane: the fourth row of the matrix.
                const D3 n3{M[3], M[7], M[11]};
                const double len = std::sqrt(Dot(n3, n3));
                if (!CastBack(M, nx, ny, Mul(n3, 1 / len), (1 - M[15]) / len, &far, &wv)) continue;
                const D3 dir = Unit(Sub(far, eye));
                const GameSector* s = &w->aSectors[start];
                D3 at = eye;
                for (int step = 0; step < 16; ++step) {
                    double tExit = 1e300;
                    for (uint32_t k = 0; k < s->numPlanes; ++k) {
                        const GamePlane& pl = s->aPlanes[k];
                        const D3 n{pl.nx, pl.ny, pl.nz};
                        const double dn = Dot(n, dir);
                        if (dn >= 0) continue;
                        tExit = std::min(tExit, (Dot(n, at) - pl.d) / -dn);
                    }
                    if (tExit > 4000) break;
                    const D3 out = Add(at, Mul(dir, tExit));
                    const GameSector* next = nullptr;
                    bool marginal = false;
                    for (uint32_t k = 0; k < s->numPortals && !next; ++k) {
                        const GamePortal& portal = s->aPortals[k];
                        if (!portal.pLinkedSector || (portal.flags & PORTAL_CLOSED)) continue;
                        std::vector<D3> quad;
                        for (const Vector3& q : portal.corners) quad.push_back(Of(q));
                        const D3 qn = Unit(Cross(Sub(quad[1], quad[0]), Sub(quad[2], quad[0])));
                        if (std::fabs(Dot(qn, Sub(out, quad[0]))) > 1e-3) continue;
                        // Well inside the opening, or near its edge (left alone).
                        double nearest = 1e300;
                        for (size_t e = 0; e < 4; ++e) {
                            const D3 edge = Sub(quad[(e + 1) % 4], quad[e]);
                            const double d = Dot(Cross(edge, Sub(out, quad[e])), qn) / std::sqrt(Dot(edge, edge));
                            nearest = std::min(nearest, std::fabs(d));
                        }
                        if (nearest < 0.05) marginal = true;
                        else if (InConvex(quad, qn, out)) next = portal.pLinkedSector;
                    }
                    if (!next || marginal) break;
                    ASSERT_TRUE(inside(*next, Add(out, Mul(dir, 0.01)), -1e-3));
                    const float* r = nullptr;
                    for (uint32_t k = 0; k < list.numSectors; ++k)
                        if (list.aSectors[k].pSector == next) r = list.aSectors[k].rect;
                    ASSERT_NE(r, nullptr) << "room " << (next - w->aSectors) << " at " << sx << ", " << sy;
                    EXPECT_TRUE(sx >= r[0] - 1 && sx <= r[2] + 1 && sy >= r[1] - 1 && sy <= r[3] + 1)
                        << "room " << (next - w->aSectors) << " at " << sx << ", " << sy << " rect " << r[0] << ", "
                        << r[1] << ", " << r[2] << ", " << r[3];
                    ++through;
                    s = next;
                    at = out;
                }
            }
        }
    }
    EXPECT_GT(through, 1000);
    w->Destroy();
}

}  // namespace
