#include "Game/Gamelib/gameWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>
#include <string>

#include "base/stdDebug.h"
#include "Render/renderBitmap.h"
#include "Render/renderMaterial.h"
#include "base/stdFile.h"
#include "Game/Gamelib/gamePath.h"
#include "support/kilWriter.h"
#include "support/sampleData.h"
#include "support/tempDataTree.h"

namespace {

// Room A [0,100]^3 and room B [100,200]x[0,100]x[0,100], joined through an
// opening y 30..70, z 0..80 in the wall x = 100.
KilLevel TwoRooms()
{
    KilLevel level;
    level.materials = {"stone"};
    KilRooms rooms;
    KilBoxRoom a;
    a.material = 0;
    KilBoxRoom b = a;
    b.min = {100, 0, 0};
    b.max = {200, 100, 100};
    KilLight lamp;
    lamp.position = {150, 50, 90};
    b.lights.push_back(lamp);
    rooms.AddRoom(a);
    rooms.AddRoom(b);
    rooms.JoinRooms(0, 1, 0, 30, 70, 0, 80);
    EXPECT_TRUE(rooms.Build(level));
    return level;
}

GameWorld* Load(const KilFile& f, uint32_t location = 3)
{
    return gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "levels\\two.kil", 1, location);
}

// Every light map of the world pixel for pixel as the level wrote it (a map
// of no pixels is no material); the first that differs is named.
testing::AssertionResult LightMapsAsWritten(const GameWorld* w, const KilLevel& level)
{
    if (w->numLightMaps != level.lightMaps.size())
        return testing::AssertionFailure() << w->numLightMaps << " light maps, " << level.lightMaps.size() << " written";
    for (uint32_t m = 0; m < w->numLightMaps; ++m) {
        const KilLightMap& want = level.lightMaps[m];
        if (want.pixels.empty()) {
            if (w->aLightMaps[m]) return testing::AssertionFailure() << "map " << m << " of no pixels has a material";
            continue;
        }
        const RenderBitmap* bm = w->aLightMaps[m] ? w->aLightMaps[m]->aLayers[0].pBitmap : nullptr;
        if (!bm) return testing::AssertionFailure() << "map " << m << " has no bitmap";
        for (size_t p = 0; p < want.pixels.size(); ++p) {
            const int got = bm->pPixels[2 * p] | (bm->pPixels[2 * p + 1] << 8);
            if (got != want.pixels[p])
                return testing::AssertionFailure()
                       << "map " << m << ", pixel " << p << ": " << got << " where " << want.pixels[p] << " was written";
        }
    }
    return testing::AssertionSuccess();
}

class GameWorldTest : public testing::Test {
protected:
    // Light maps are materials: the material module frees the ones a world
    // released when it shuts down.
    void SetUp() override
    {
        renderBitmap_Startup();
        renderMaterial_Startup();
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        renderMaterial_Shutdown();
        renderBitmap_Shutdown();
    }
};

TEST_F(GameWorldTest, TwoRoomsLoadAndLinkThroughTheirPortal)
{
    KilFile f = kilWriter_Write(TwoRooms());
    GameWorld* w = Load(f);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->name, "two.kil");
    EXPECT_EQ(w->locationNumber, 3u);
    ASSERT_EQ(w->numSectors, 2u);
    GameSector& A = w->aSectors[0];
    GameSector& B = w->aSectors[1];
    EXPECT_EQ(A.id, (3u << 16) | 0);
    EXPECT_EQ(B.id, (3u << 16) | 1);
    ASSERT_EQ(A.numPortals, 1);
    ASSERT_EQ(B.numPortals, 1);
    EXPECT_EQ(A.aPortals[0].pLinkedSector, &B);
    EXPECT_EQ(A.aPortals[0].pLinkedPortal, &B.aPortals[0]);
    EXPECT_EQ(B.aPortals[0].pLinkedPortal, &A.aPortals[0]);
    EXPECT_EQ(A.aPortals[0].visFrame, 0u);  // the file's stamp is not kept
    EXPECT_EQ(B.numLights, 1);
    EXPECT_FLOAT_EQ(B.aLights[0].position[2], 90.f);
    EXPECT_GT(w->geometryBytes, 0u);

    // Every surface belongs to the group, names its sector in its id and
    // takes the next vertex records.
    ASSERT_EQ(A.numGroups, 1);
    const GameSurfaceGroup& g = A.aGroups[0];
    EXPECT_EQ(g.pSector, &A);
    EXPECT_EQ(g.numSurfaces, A.numSurfaces);
    const GameSectorVert* next = A.aSectorVerts;
    for (uint32_t i = 0; i < A.numSurfaces; ++i) {
        const GameSurface& s = A.aSurfaces[i];
        EXPECT_EQ(s.pGroup, &g);
        EXPECT_EQ(s.id, i);
        EXPECT_EQ(B.aSurfaces[i < B.numSurfaces ? i : 0].id >> 22, 1u);
        EXPECT_EQ(s.pVertexRecords, next);
        next += s.numVertices;
    }
    EXPECT_EQ(next, A.aSectorVerts + A.numSectorVerts);
    EXPECT_FLOAT_EQ(g.boundsMin.x, 0);
    EXPECT_FLOAT_EQ(g.boundsMax.x, 100);
    EXPECT_FLOAT_EQ(B.aGroups[0].boundsMin.x, 100);
    EXPECT_FLOAT_EQ(B.aGroups[0].boundsMax.z, 100);

    // The floors carry the rooms' path nodes, linked to each other.
    ASSERT_EQ(w->numPathNodes, 2u);
    int floors = 0;
    for (uint32_t i = 0; i < A.numSurfaces; ++i)
        if (A.aSurfaces[i].pPathNode) {
            EXPECT_EQ(A.aSurfaces[i].pPathNode, &w->pPathNodes[0]);
            ++floors;
        }
    EXPECT_EQ(floors, 1);
    ASSERT_EQ(w->pPathNodes[0].numLinks, 1);
    EXPECT_EQ(w->pPathNodes[0].aLinks[0].pFrom, &w->pPathNodes[0]);
    EXPECT_EQ(w->pPathNodes[0].aLinks[0].pTo, &w->pPathNodes[1]);

    // Ids.
    EXPECT_EQ(w->GetSectorById((3u << 16) | 1), &B);
    EXPECT_EQ(w->GetSectorById((4u << 16) | 1), nullptr);
    EXPECT_EQ(w->GetSectorById((3u << 16) | 2), nullptr);
    EXPECT_EQ(w->GetSurfaceById((1u << 22) | 2), &B.aSurfaces[2]);
    EXPECT_EQ(w->GetSurfaceById((2u << 22) | 5), nullptr);
    EXPECT_EQ(w->GetSurfaceById((1u << 22) | B.numSurfaces), nullptr);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
    w->Destroy();
}

TEST_F(GameWorldTest, PortalsAndLightsKeepEveryFieldWritten)
{
    KilLevel level = TwoRooms();
    KilLight& lamp = level.sectors[1].lights.at(0);
    lamp = {3, 7, {10, 20, 30}, 0.5f, 0.75f, {0.6f, -0.8f, 0}, {150, 50, 90}, 0.25f, 321, 2.5f};
    GameWorld* w = Load(kilWriter_Write(level));
    ASSERT_NE(w, nullptr);
    for (uint32_t si = 0; si < 2; ++si) {
        const KilSector& want = level.sectors[si];
        const GameSector& got = w->aSectors[si];
        ASSERT_EQ(got.numPortals, want.portals.size());
        for (uint32_t i = 0; i < got.numPortals; ++i) {
            const GamePortal& p = got.aPortals[i];
            for (int c = 0; c < 4; ++c) {
                EXPECT_EQ(p.corners[c].x, want.portals[i].corners[c][0]) << si << " " << i << " " << c;
                EXPECT_EQ(p.corners[c].y, want.portals[i].corners[c][1]) << si << " " << i << " " << c;
                EXPECT_EQ(p.corners[c].z, want.portals[i].corners[c][2]) << si << " " << i << " " << c;
            }
            EXPECT_EQ(p.normal.x, want.portals[i].normal[0]);
            EXPECT_EQ(p.normal.y, want.portals[i].normal[1]);
            EXPECT_EQ(p.normal.z, want.portals[i].normal[2]);
            EXPECT_EQ(p.linkedSectorIndex, want.portals[i].linkedSector);
            EXPECT_EQ(p.linkedPortalIndex, want.portals[i].linkedPortal);
        }
    }
    const RenderLight& l = w->aSectors[1].aLights[0];
    EXPECT_EQ(l.type, 3u);
    EXPECT_EQ(l.style, 7u);
    EXPECT_EQ(l.color[0], 10.f);
    EXPECT_EQ(l.color[2], 30.f);
    EXPECT_EQ(l.intensity, 0.5f);
    EXPECT_EQ(l.baseIntensity, 0.75f);
    EXPECT_EQ(l.direction[0], 0.6f);
    EXPECT_EQ(l.direction[1], -0.8f);
    EXPECT_EQ(l.position[0], 150.f);
    EXPECT_EQ(l.position[1], 50.f);
    EXPECT_EQ(l.coneThreshold, 0.25f);
    EXPECT_EQ(l.range, 321.f);
    EXPECT_EQ(l.falloff, 2.5f);
    w->Destroy();
}

// A turned level is turned whole: the rooms' lights and the world light (a
// sun slanting in, off the origin) go round with the walls, and a turn about
// the vertical takes the path network along; a tilt leaves the paths be.
TEST_F(GameWorldTest, ATurnedLevelTurnsItsLightsAndItsPathsWithItsWalls)
{
    KilLevel plain = TwoRooms();
    plain.worldLight.kind = 1;
    plain.worldLight.position = {20, 30, 95};
    plain.worldLight.direction = {0.6f, 0, -0.8f};
    KilFile pf = kilWriter_Write(plain);
    GameWorld* p = Load(pf);
    ASSERT_NE(p, nullptr);
    const double a = 0.61, c = std::cos(a), sn = std::sin(a);
    const double aboutZ[3][3] = {{c, -sn, 0}, {sn, c, 0}, {0, 0, 1}};
    const double tilt[3][3] = {{1, 0, 0}, {0, c, -sn}, {0, sn, c}};
    for (const auto* R : {aboutZ, tilt}) {
        const bool vertical = R == aboutZ;
        SCOPED_TRACE(vertical ? "about the vertical" : "tilted");
        auto turned = [R](const float* v) {
            return std::array<double, 3>{R[0][0] * v[0] + R[0][1] * v[1] + R[0][2] * v[2],
                                         R[1][0] * v[0] + R[1][1] * v[1] + R[1][2] * v[2],
                                         R[2][0] * v[0] + R[2][1] * v[1] + R[2][2] * v[2]};
        };
        auto expectTurned = [&](const float* got, const float* was, const char* what) {
            const std::array<double, 3> want = turned(was);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-3) << what << " " << k;
        };
        KilLevel level = plain;
        kilWriter_Turn(level, R);
        KilFile f = kilWriter_Write(level);
        GameWorld* w = Load(f);
        ASSERT_NE(w, nullptr);
        expectTurned(w->worldLight.position, p->worldLight.position, "world light position");
        expectTurned(w->worldLight.direction, p->worldLight.direction, "world light direction");
        ASSERT_EQ(w->aSectors[1].numLights, 1);
        expectTurned(w->aSectors[1].aLights[0].position, p->aSectors[1].aLights[0].position, "lamp");
        ASSERT_EQ(w->numPathNodes, p->numPathNodes);
        for (uint32_t n = 0; n < w->numPathNodes; ++n) {
            const GamePathNode& got = w->pPathNodes[n];
            const GamePathNode& was = p->pPathNodes[n];
            ASSERT_EQ(got.numLinks, was.numLinks);
            ASSERT_EQ(got.numPlanes, was.numPlanes);
            for (int i = 0; i < got.numLinks; ++i) {
                const float* o = &was.aLinks[i].origin.x;
                const float* d = &was.aLinks[i].direction.x;
                if (vertical) {
                    expectTurned(&got.aLinks[i].origin.x, o, "link origin");
                    expectTurned(&got.aLinks[i].direction.x, d, "link direction");
                } else {
                    for (int k = 0; k < 3; ++k) EXPECT_EQ((&got.aLinks[i].origin.x)[k], o[k]);
                }
            }
            for (int i = 0; i < got.numPlanes; ++i) {
                // A point a wall's plane keeps inside keeps its margin once both are turned.
                const float was3[3] = {was.aPlanes[i].nx, was.aPlanes[i].ny, 0};
                const std::array<double, 3> n2 = vertical ? turned(was3) : std::array<double, 3>{was3[0], was3[1], 0};
                EXPECT_NEAR(got.aPlanes[i].nx, n2[0], 1e-5);
                EXPECT_NEAR(got.aPlanes[i].ny, n2[1], 1e-5);
                EXPECT_EQ(got.aPlanes[i].d, was.aPlanes[i].d);
            }
        }
        w->Destroy();
    }
    p->Destroy();
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(GameWorldTest, LevelsAreFoundInTheirDataCategory)
{
    TempDataTree tree;
    ASSERT_TRUE(tree.Enter());
    ASSERT_TRUE(tree.Write("Levels/Two.kil", kilWriter_Write(TwoRooms()).bytes));
    stdFile_Startup();
    GameWorld* w = gameWorld_Load("two.kil", 1, 2);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->name, "two.kil");
    EXPECT_EQ(w->aSectors[1].id, (2u << 16) | 1);
    w->Destroy();
    EXPECT_EQ(gameWorld_Load("three.kil", 1, 2), nullptr);
    stdFile_Shutdown();
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(GameWorldTest, LightMapsDecodeIntoTheirOwnMaterials)
{
    KilLevel level = TwoRooms();
    KilLightMap lm{4, 3, {0xF800, 0, 0, 0x07E0, 0, 0, 0, 0, 0, 0, 0, 0x001F}};
    level.lightMaps.push_back(lm);
    level.lightMaps.push_back({2, 2, {0, 0, 0, 0}});
    level.sectors[1].groups[0].layers.push_back({1, 7});
    level.sectors[1].groups[0].layers.push_back({-1, 0});
    level.sectors[1].groups[0].layers.push_back({0, 0});
    GameWorld* w = Load(kilWriter_Write(level));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->numLightMaps, 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        ASSERT_NE(w->aLightMaps[i], nullptr);
        const RenderBitmap* bm = w->aLightMaps[i]->aLayers[0].pBitmap;
        ASSERT_NE(bm, nullptr);
        EXPECT_EQ(bm->pixelType, RENDER_BITMAP_RGB565);
        const KilLightMap& want = level.lightMaps[i];
        ASSERT_EQ(bm->width, want.width);
        ASSERT_EQ(bm->height, want.height);
        for (size_t p = 0; p < want.pixels.size(); ++p)
            EXPECT_EQ(bm->pPixels[2 * p] | (bm->pPixels[2 * p + 1] << 8), want.pixels[p]) << i << " " << p;
    }
    EXPECT_GT(w->lightMapBytes, 2u * (12 + 4));
    const GameSurfaceGroup& g = w->aSectors[1].aGroups[0];
    ASSERT_EQ(g.numLayers, 3);
    EXPECT_EQ(g.layers[0].pLightMap, w->aLightMaps[1]);
    EXPECT_EQ(g.layers[0].value, 7);
    EXPECT_EQ(g.layers[1].pLightMap, nullptr);
    EXPECT_EQ(g.layers[2].pLightMap, w->aLightMaps[0]);
    EXPECT_EQ(g.pMaterial, nullptr);  // "stone" is nowhere to be had
    w->Destroy();
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// Lit stretches of every length from 1 to 9 (the decoder takes them four
// pixels at a time), zeros landing on each of the four places, pixels whose
// low or high byte alone is zero, and a map that ends on a lit stretch.
TEST_F(GameWorldTest, LightMapStretchesOfEveryLengthDecode)
{
    KilLightMap lm{16, 6, {}};
    uint16_t n = 1;
    for (int len = 1; len <= 9; ++len) {
        for (int k = 0; k < len; ++k, ++n) lm.pixels.push_back(static_cast<uint16_t>(n & 1 ? n << 8 : n));
        lm.pixels.insert(lm.pixels.end(), static_cast<size_t>(1 + len % 3), 0);
    }
    while (lm.pixels.size() < 16 * 6) lm.pixels.push_back(0x8000);
    KilLevel level = TwoRooms();
    level.lightMaps.push_back(lm);
    GameWorld* w = Load(kilWriter_Write(level));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(LightMapsAsWritten(w, level));
    w->Destroy();
}

// Maps long enough to be read many pixels at a time: lit stretches and zero
// runs of lengths about 32 and 64 (what the decoder stores at once), a map of
// one stretch, one of one run, and maps ending on either. Each is loaded among
// others and again as the file's last, whose bytes run to its end. The maps
// stay under 2,000 pixels, so a pixel left unwritten shows in a sanitized
// build, which fills what it allocates.
TEST_F(GameWorldTest, LongLightMapStretchesAndRunsDecode)
{
    std::vector<int> lengths;
    for (int len = 1; len <= 40; ++len) lengths.push_back(len);
    for (int len = 60; len <= 70; ++len) lengths.push_back(len);
    uint16_t v = 1;
    const auto lit = [&v](KilLightMap& m, int n) {
        for (int k = 0; k < n; ++k) m.pixels.push_back(static_cast<uint16_t>(v++ | 0x100));
    };
    KilLightMap stretches{64, 0, {}}, runs{64, 0, {}};
    for (int len : lengths) {
        lit(stretches, len);
        stretches.pixels.push_back(0);
        lit(runs, 1);
        runs.pixels.insert(runs.pixels.end(), static_cast<size_t>(len), 0);
    }
    while (stretches.pixels.size() % 64) lit(stretches, 1);
    stretches.height = static_cast<uint16_t>(stretches.pixels.size() / 64);
    while (runs.pixels.size() % 64) runs.pixels.push_back(0);
    runs.height = static_cast<uint16_t>(runs.pixels.size() / 64);
    // A map of no pixels stores nothing but its size, zeros that must not be
    // taken for a run of the map before it.
    const std::vector<KilLightMap> maps = {stretches, runs, {50, 10, std::vector<uint16_t>(500, 0x4321)}, {0, 0, {}},
                                           {64, 8, std::vector<uint16_t>(512, 0)}, {3, 1, {0, 7, 0}}};
    for (size_t last = 0; last < maps.size(); ++last) {
        KilLevel level = TwoRooms();
        for (size_t i = 0; i < maps.size(); ++i)
            if (i != last) level.lightMaps.push_back(maps[i]);
        level.lightMaps.push_back(maps[last]);
        GameWorld* w = Load(kilWriter_Write(level));
        ASSERT_NE(w, nullptr) << last;
        EXPECT_TRUE(LightMapsAsWritten(w, level)) << "the level ending on map " << last;
        w->Destroy();
    }
}

// Many maps of stretches and runs of random lengths, most of them short and
// some past 64, ending anywhere, checked pixel for pixel against what was
// written: every place a stretch or a run can start and end relative to the
// pixels the decoder takes at once. Kept under 2,000 pixels each, as above.
TEST_F(GameWorldTest, RandomLightMapsDecodeAsWritten)
{
    std::mt19937 rng(20261221);
    const auto length = [&rng] {
        return static_cast<int>(rng() % 2 ? 1 + rng() % 8 : 1 + rng() % 80);
    };
    KilLevel level = TwoRooms();
    for (int m = 0; m < 80; ++m) {
        KilLightMap lm{64, static_cast<uint16_t>(1 + rng() % 31), {}};
        const size_t count = static_cast<size_t>(lm.width) * lm.height;
        bool litNext = rng() % 2;
        while (lm.pixels.size() < count) {
            const size_t n = std::min(count - lm.pixels.size(), static_cast<size_t>(length()));
            for (size_t k = 0; k < n; ++k)
                lm.pixels.push_back(litNext ? static_cast<uint16_t>(1 + rng() % 0xFFFF) : 0);
            litNext = !litNext;
        }
        level.lightMaps.push_back(lm);
    }
    GameWorld* w = Load(kilWriter_Write(level));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(LightMapsAsWritten(w, level));
    w->Destroy();
}

// A level's light maps share blocks of memory; one held past its world's end
// keeps its pixels, and its block goes only with it.
TEST_F(GameWorldTest, ALightMapHeldPastItsWorldKeepsItsPixels)
{
    KilLevel level = TwoRooms();
    for (int m = 0; m < 40; ++m) level.lightMaps.push_back({32, 32, std::vector<uint16_t>(1024, 0x100 + m)});
    GameWorld* w = Load(kilWriter_Write(level));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(LightMapsAsWritten(w, level));
    RenderMaterial* held = w->aLightMaps[17];
    ++held->refCount;
    w->Destroy();
    const RenderBitmap* bm = held->aLayers[0].pBitmap;
    for (int p = 0; p < 1024; ++p) ASSERT_EQ(bm->pPixels[2 * p] | (bm->pPixels[2 * p + 1] << 8), 0x100 + 17) << p;
    EXPECT_EQ(held->Release(), 0u);
}

// A run that would pass the map's last pixel is refused, whether the map
// lies deep in the file or at its end.
TEST_F(GameWorldTest, LightMapRunPastItsEndIsRefused)
{
    KilLightMap lm{64, 4, std::vector<uint16_t>(100, 0x2222)};
    lm.pixels.resize(256, 0);   // stored as 100 lit pixels, a zero and 155
    for (bool deep : {true, false}) {
        KilLevel level = TwoRooms();
        level.lightMaps.push_back(lm);
        if (deep) level.lightMaps.push_back({64, 8, std::vector<uint16_t>(512, 0x4321)});
        KilFile f = kilWriter_Write(level);
        const size_t run = f.Offset("lightmap0.pixels") + 2 * 100 + 2;
        ASSERT_EQ(f.bytes[run] | (f.bytes[run + 1] << 8), 155);
        GameWorld* whole = Load(f);
        ASSERT_NE(whole, nullptr);
        whole->Destroy();
        f.bytes[run] = 156;
        EXPECT_EQ(Load(f), nullptr) << deep;
    }
}

TEST_F(GameWorldTest, AnyTagLoadsButOnlyVersion27)
{
    KilLevel level = TwoRooms();
    level.tag = 0xDEADBEEF;
    GameWorld* w = Load(kilWriter_Write(level));
    ASSERT_NE(w, nullptr);
    w->Destroy();
    for (uint32_t version : {26u, 28u, 0u}) {
        level.version = version;
        stdDebug_nAssertions = 0;
        EXPECT_EQ(Load(kilWriter_Write(level)), nullptr) << version;
        EXPECT_EQ(stdDebug_nAssertions, 0u) << version;
    }
}

TEST_F(GameWorldTest, EveryShortFileIsRefused)
{
    KilFile f = kilWriter_Write(TwoRooms());
    for (size_t n = 0; n < f.bytes.size(); ++n) {
        GameWorld* w = gameWorld_LoadFromMemory(f.bytes.data(), n, "two.kil", 1, 0);
        EXPECT_EQ(w, nullptr) << "cut at " << n;
        if (w) w->Destroy();
    }
}

struct BadLevel {
    const char* what;
    std::function<void(KilLevel&)> edit;  // on the description
    std::function<void(KilFile&)> patch;  // on the bytes
};

TEST_F(GameWorldTest, BadCountsAndIndicesAreRefusedWhole)
{
    const BadLevel cases[] = {
        {"portal's sector index", nullptr, [](KilFile& f) { f.PatchU32("sector0.portal0.linkedSector", 2); }},
        {"portal's matching index", nullptr, [](KilFile& f) { f.PatchU32("sector1.portal0.linkedPortal", 1); }},
        {"negative matching index", nullptr, [](KilFile& f) { f.PatchU32("sector1.portal0.linkedPortal", ~0u); }},
        {"vertex index", [](KilLevel& l) { l.sectors[0].groups[0].surfaces[3].verts[2].vertex = 5000; }, nullptr},
        {"surface plane index", [](KilLevel& l) { l.sectors[1].groups[0].surfaces[0].plane = 6; }, nullptr},
        {"material index", [](KilLevel& l) { l.sectors[0].groups[0].material = 1; }, nullptr},
        {"light-map index", [](KilLevel& l) { l.sectors[0].groups[0].layers.push_back({0, 0}); }, nullptr},
        {"path-node index", [](KilLevel& l) { l.sectors[0].groups[0].surfaces[0].pathNode = 2; }, nullptr},
        {"five layers",
         [](KilLevel& l) {
             l.lightMaps.push_back({1, 1, {7}});
             l.sectors[0].groups[0].layers.assign(5, {0, 0});
         },
         nullptr},
        {"tree plane index", [](KilLevel& l) { l.sectors[0].treeNodes = {{9, 0, 0, 0}}; }, nullptr},
        {"tree child index", [](KilLevel& l) { l.sectors[0].treeNodes = {{0, 0, 0, 1}}; }, nullptr},
        {"tree that loops",
         [](KilLevel& l) { l.sectors[0].treeNodes = {{0, 0, 1, 2}, {0, 1, 0, 0}, {1, 0, 1, 0}}; }, nullptr},
        {"tree with a branch under two parents",
         [](KilLevel& l) { l.sectors[0].treeNodes = {{0, 0, 1, 1}, {1, 0, 2, 2}, {0, 1, 0, 0}}; }, nullptr},
        {"group surfaces past the sector's", nullptr,
         [](KilFile& f) { f.PatchU16("sector0.group0.numSurfaces", 12); }},
        {"group surfaces short of the sector's", nullptr,
         [](KilFile& f) { f.PatchU16("sector0.group0.numSurfaces", 2); }},
        {"group vertex records past the sector's", nullptr,
         [](KilFile& f) { f.PatchU16("sector0.group0.numSectorVerts", 1000); }},
        {"surface vertices past the records", nullptr, [](KilFile& f) { f.PatchU8("sector0.surface0.numVertices", 250); }},
        {"surfaces at the limit", nullptr, [](KilFile& f) { f.PatchU32("sector0.numSurfaces", 4096); }},
        {"groups at the limit", nullptr, [](KilFile& f) { f.PatchU16("sector0.numGroups", 512); }},
        {"surface planes past the limit", nullptr, [](KilFile& f) { f.PatchU16("sector0.numSurfacePlanes", 4097); }},
        {"vertices at the limit", nullptr, [](KilFile& f) { f.PatchU16("sector0.numVertices", 16384); }},
        {"vertex records at the limit", nullptr, [](KilFile& f) { f.PatchU16("sector0.numSectorVerts", 16384); }},
        {"huge material count", nullptr, [](KilFile& f) { f.PatchU32("numMaterials", 0x40000000); }},
        {"huge sector count", nullptr, [](KilFile& f) { f.PatchU32("numSectors", 0xFFFFFFFF); }},
        {"path links past the total", nullptr,
         [](KilFile& f) { f.PatchU32("path.totalLinks", 1); }},
        {"path planes past the total", nullptr,
         [](KilFile& f) { f.PatchU32("path.totalPlanes", 7); }},
        {"huge light-map count", nullptr, [](KilFile& f) { f.PatchU32("numLightMaps", 0x7FFFFFFF); }},
        {"light-map run past the end",
         [](KilLevel& l) { l.lightMaps.push_back({2, 2, {0, 0, 0, 0}}); },
         [](KilFile& f) {
             // Stored as 0, 3: make it 0, 4.
             size_t o = f.Offset("lightmap0.pixels") + 2;
             f.bytes[o] = 4;
         }},
    };
    for (const BadLevel& c : cases) {
        KilLevel level = TwoRooms();
        if (c.edit) c.edit(level);
        KilFile f = kilWriter_Write(level);
        if (c.patch) c.patch(f);
        // Refused by the reader's own checks: in the game an assertion gives
        // the display back.
        stdDebug_nAssertions = 0;
        GameWorld* w = Load(f);
        EXPECT_EQ(w, nullptr) << c.what;
        EXPECT_EQ(stdDebug_nAssertions, 0u) << c.what;
        if (w) w->Destroy();
    }
}

TEST_F(GameWorldTest, SectorsWithoutVerticesLoad)
{
    // Only an upper bound is set on a sector's vertices: none is as good as any.
    KilLevel level = TwoRooms();
    level.sectors.push_back(KilSector{});
    GameWorld* w = Load(kilWriter_Write(level));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->numSectors, 3u);
    EXPECT_EQ(w->aSectors[2].numVertices, 0u);
    EXPECT_EQ(w->aSectors[2].aVertices, nullptr);
    EXPECT_GT(w->aSectors[0].numVertices, 0u);
    w->Destroy();
}

TEST_F(GameWorldTest, PlaneTreesWithSharedOrDeepBranchesLoad)
{
    KilLevel level = TwoRooms();
    // Root splits on plane 0 into a solid leaf and a branch on plane 1
    // whose two sides share one empty leaf.
    level.sectors[0].treeNodes = {{0, 0, 1, 2}, {0, 3, 0, 0}, {1, 0, 3, 3}, {0, 1, 0, 0}};
    // A chain as deep as the node count allows.
    KilSector& s = level.sectors[1];
    s.treeNodes.clear();
    for (uint16_t i = 0; i < 5000; ++i) s.treeNodes.push_back({0, 0, static_cast<uint16_t>(i + 1), 5000});
    s.treeNodes.push_back({0, 1, 0, 0});
    GameWorld* w = Load(kilWriter_Write(level));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->aSectors[0].numTreeNodes, 4);
    EXPECT_EQ(w->aSectors[0].aTreeNodes[1].flags, 3);
    EXPECT_EQ(w->aSectors[1].numTreeNodes, 5001);
    w->Destroy();

    // Nodes in any order load as well: here a branch names nodes before it,
    // and two branches no walk from the root reaches name each other.
    level = TwoRooms();
    level.sectors[0].treeNodes = {{0, 0, 2, 3}, {0, 3, 0, 0}, {0, 1, 0, 0}, {1, 0, 2, 1}, {2, 0, 5, 5}, {3, 0, 4, 1}};
    w = Load(kilWriter_Write(level));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->aSectors[0].numTreeNodes, 6);
    w->Destroy();
}

TEST_F(GameWorldTest, LimitsOnVerticesSurfacePlanesAndSectors)
{
    // 16383 vertices load, 16384 do not.
    for (uint32_t n : {16383u, 16384u}) {
        KilLevel level = TwoRooms();
        level.sectors[0].vertices.resize(n);
        GameWorld* w = Load(kilWriter_Write(level));
        EXPECT_EQ(w != nullptr, n < 16384) << n;
        if (w) w->Destroy();
    }
    // Surface planes index a 4096-entry table.
    for (uint32_t n : {4096u, 4097u}) {
        KilLevel level = TwoRooms();
        level.sectors[0].surfacePlanes.resize(n);
        GameWorld* w = Load(kilWriter_Write(level));
        EXPECT_EQ(w != nullptr, n <= 4096) << n;
        if (w) w->Destroy();
    }
    // Surface ids hold ten bits of the sector index.
    for (uint32_t n : {1023u, 1024u}) {
        KilLevel level;
        KilSector s;
        s.vertices.push_back({0, 0, 0});
        level.sectors.assign(n, s);
        GameWorld* w = Load(kilWriter_Write(level));
        EXPECT_EQ(w != nullptr, n < 1024) << n;
        if (w) w->Destroy();
    }
}

TEST_F(GameWorldTest, SectionsThatMayBeEmpty)
{
    // No path network: the section is a single 0; a light map of zeros is
    // one 0 and a run of the rest; a portal to no sector is kept unlinked.
    KilLevel level = TwoRooms();
    level.pathNodes.clear();
    for (KilSector& s : level.sectors)
        for (KilGroup& g : s.groups)
            for (KilSurface& su : g.surfaces) su.pathNode = -1;
    level.lightMaps.push_back({16, 8, std::vector<uint16_t>(128, 0)});
    level.lightMaps.push_back({3, 1, {5, 0, 9}});
    level.sectors[0].portals[0].linkedSector = -1;
    level.sectors[0].portals[0].linkedPortal = 77;
    KilFile f = kilWriter_Write(level);
    EXPECT_EQ(f.Offset("numLightMaps") - f.Offset("path.numNodes"), 4u);
    EXPECT_EQ(f.Offset("end") - f.Offset("lightmap0.pixels"), 4u + 4 + 8);
    GameWorld* w = Load(f);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->numPathNodes, 0u);
    EXPECT_EQ(w->numLightMaps, 2u);
    EXPECT_EQ(w->aSectors[0].aPortals[0].pLinkedSector, nullptr);
    w->Destroy();
}

TEST_F(GameWorldTest, FindStartPointPrefersTheExactOrderThenTheOrderthGenericPoint)
{
    GameWorld* w = Load(kilWriter_Write(TwoRooms()));
    ASSERT_NE(w, nullptr);
    auto set = [&](std::vector<std::pair<uint32_t, uint32_t>> pts) {
        delete[] w->aStartPoints;
        w->numStartPoints = static_cast<uint32_t>(pts.size());
        w->aStartPoints = new GameStartPoint[pts.size()]();
        for (size_t i = 0; i < pts.size(); ++i) {
            w->aStartPoints[i].id = pts[i].first;
            w->aStartPoints[i].order = pts[i].second;
        }
    };
    set({{7, 0}, {7, 0}, {7, 0}, {8, 2}});
    EXPECT_EQ(w->FindStartPoint(7, 2, 0), &w->aStartPoints[1]);
    EXPECT_EQ(w->FindStartPoint(7, 9, 0), &w->aStartPoints[2]);
    EXPECT_EQ(w->FindStartPoint(8, 1, 0), nullptr);
    EXPECT_EQ(w->FindStartPoint(8, 2, 0), &w->aStartPoints[3]);
    EXPECT_EQ(w->FindStartPoint(9, 1, 0), nullptr);
    EXPECT_EQ(w->FindStartPoint(7, 2, 1), nullptr);  // the conversation list is empty
    set({{7, 0}});
    EXPECT_EQ(w->FindStartPoint(7, 2, 0), &w->aStartPoints[0]);
    set({{7, 0}, {7, 0}, {7, 0}, {7, 2}});
    EXPECT_EQ(w->FindStartPoint(7, 2, 0), &w->aStartPoints[3]);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
    w->FindStartPoint(7, 0, 0);  // order 0 is not a request
    EXPECT_EQ(stdDebug_nAssertions, 1u);
    w->Destroy();
}

TEST_F(GameWorldTest, RelinkGivesTheSectorsTheNewLocation)
{
    GameWorld* w = Load(kilWriter_Write(TwoRooms()), 3);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->RelinkSectors(9));
    EXPECT_EQ(w->aSectors[1].id, (9u << 16) | 1);
    EXPECT_EQ(w->GetSectorById((9u << 16) | 1), &w->aSectors[1]);
    EXPECT_EQ(w->aSectors[1].aSurfaces[3].id, (1u << 22) | 3);
    w->Destroy();
}

// A grid of rooms, some lit by light maps, some groups mirrors or of no
// material, with paths and portals leading to sectors both before and after
// their own: what loading links is what linking the loaded world anew gives.
TEST_F(GameWorldTest, LoadingLinksAsLinkingAgainDoes)
{
    KilLevel level;
    level.materials = {"stone", "wood"};
    KilRooms rooms = kilWriter_GridRooms(3, 2, 100);
    for (size_t i = 0; i < rooms.rooms.size(); ++i) {
        KilBoxRoom& r = rooms.rooms[i];
        r.material = i % 3 == 2 ? -1 : static_cast<int32_t>(i % 2);
        r.floorApart = i % 2 == 1;
        if (i % 3 == 1) r.groupFlags |= SURFACEGROUP_MIRROR;
        if (i != 4) {
            r.lightMap = static_cast<int32_t>(level.lightMaps.size());
            level.lightMaps.push_back({2, 2, {0x7FFF, 0, 0, static_cast<uint16_t>(i + 1)}});
        }
    }
    ASSERT_TRUE(rooms.Build(level));
    GameWorld* w = Load(kilWriter_Write(level), 5);
    ASSERT_NE(w, nullptr);

    struct Links {
        std::vector<const void*> pointers;
        std::vector<uint32_t> values;
        bool operator==(const Links&) const = default;
    };
    const auto links = [w] {
        Links l;
        for (uint32_t i = 0; i < w->numSectors; ++i) {
            const GameSector& s = w->aSectors[i];
            l.values.push_back(s.flags);
            for (uint32_t g = 0; g < s.numGroups; ++g) {
                const GameSurfaceGroup& gr = s.aGroups[g];
                l.pointers.insert(l.pointers.end(), {gr.pSector, gr.pMaterial, gr.pVertexRecords, gr.pSurfaces,
                                                     gr.pFrameList, gr.pDecals});
                for (uint32_t k = 0; k < gr.numLayers; ++k) l.pointers.push_back(gr.layers[k].pLightMap);
                l.values.push_back(gr.frameListFrame);
            }
            for (uint32_t k = 0; k < s.numSurfaces; ++k) {
                const GameSurface& su = s.aSurfaces[k];
                l.pointers.insert(l.pointers.end(), {su.pGroup, su.pVertexRecords, su.pPathNode});
                l.values.insert(l.values.end(), {su.id, su.listFrame, su.drawnFrame});
            }
            for (uint32_t k = 0; k < s.numPortals; ++k) {
                const GamePortal& p = s.aPortals[k];
                l.pointers.insert(l.pointers.end(), {p.pLinkedSector, p.pLinkedPortal});
                l.values.push_back(p.visFrame);
            }
        }
        return l;
    };
    const Links loaded = links();
    // The level holds every kind of link, set.
    EXPECT_NE(std::count(loaded.pointers.begin(), loaded.pointers.end(), nullptr), 0);
    EXPECT_NE(w->aSectors[0].aPortals[0].pLinkedSector, nullptr);
    EXPECT_NE(w->aSectors[3].aPortals[0].pLinkedSector, nullptr);
    EXPECT_NE(w->aSectors[0].aGroups[0].layers[0].pLightMap, nullptr);
    EXPECT_NE(w->aSectors[1].flags & SECTOR_HASREFLECTIONS, 0u);
    EXPECT_EQ(w->aSectors[0].flags & SECTOR_HASREFLECTIONS, 0u);
    EXPECT_TRUE(w->RelinkSectors(5));
    EXPECT_TRUE(links() == loaded);
    w->Destroy();
}

// Indices are linked once the whole file is read: a level with one out of
// range and a record damaged further on is told by the damaged record.
TEST_F(GameWorldTest, ABadIndexIsToldAfterADamagedRecordBeyondIt)
{
    const auto refusal = [](const std::vector<uint8_t>& bytes) {
        testing::internal::CaptureStderr();
        GameWorld* w = gameWorld_LoadFromMemory(bytes.data(), bytes.size(), "two.kil", 1, 0);
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_EQ(w, nullptr);
        if (w) w->Destroy();
        return out;
    };
    // Cut inside the second sector's surface count: the surfaces cannot fit.
    const auto cutTold = [](const KilFile& f) {
        return "two.kil(0): level refused: damaged or cut short near byte " +
               std::to_string(f.Offset("sector1.numGroups")) + " of " +
               std::to_string(f.Offset("sector1.numGroups") + 1) + "\n";
    };
    KilFile good = kilWriter_Write(TwoRooms());
    const std::string goodCutTold = cutTold(good);
    good.bytes.resize(good.Offset("sector1.numGroups") + 1);
    EXPECT_EQ(refusal(good.bytes), goodCutTold);

    const std::function<void(KilLevel&)> badIndices[] = {
        [](KilLevel& l) { l.sectors[0].groups[0].material = 1; },
        [](KilLevel& l) { l.sectors[0].groups[0].layers.push_back({0, 0}); },
        [](KilLevel& l) { l.sectors[0].groups[0].surfaces[0].pathNode = 2; },
        [](KilLevel& l) { l.sectors[0].portals[0].linkedPortal = 3; },
        [](KilLevel& l) { l.sectors[1].portals[0].linkedSector = 2; },
        [](KilLevel& l) { l.sectors[1].portals[0].linkedPortal = 1; },
    };
    for (const auto& edit : badIndices) {
        KilLevel level = TwoRooms();
        edit(level);
        KilFile f = kilWriter_Write(level);
        // Whole, the level is refused once it is read, near its end.
        const std::string whole = refusal(f.bytes);
        EXPECT_NE(whole.find("near byte " + std::to_string(f.bytes.size()) + " of "), std::string::npos) << whole;
        const std::string told = cutTold(f);
        f.bytes.resize(f.Offset("sector1.numGroups") + 1);
        EXPECT_EQ(refusal(f.bytes), told);
    }
}

TEST_F(GameWorldTest, SoundListsTakeRecordsOutOfEverySector)
{
    GameWorld* w = Load(kilWriter_Write(TwoRooms()));
    ASSERT_NE(w, nullptr);
    int r1 = 0, r2 = 0;
    for (uint32_t i = 0; i < 2; ++i) {
        w->aSectors[i].AddPointSound(&r1);
        w->aSectors[i].AddPointSound(&r2);
        w->aSectors[i].AddSectorSound(&r1);
    }
    GameSector& A = w->aSectors[0];
    ASSERT_NE(A.pPointSounds, nullptr);
    EXPECT_EQ(A.pPointSounds->pRecord, &r2);  // new nodes go to the head
    w->RemovePointSound(&r2);
    for (uint32_t i = 0; i < 2; ++i) {
        ASSERT_NE(w->aSectors[i].pPointSounds, nullptr);
        EXPECT_EQ(w->aSectors[i].pPointSounds->pRecord, &r1);
        EXPECT_EQ(w->aSectors[i].pPointSounds->pNext, nullptr);
        EXPECT_EQ(w->aSectors[i].pPointSounds->pPrev, nullptr);
    }
    w->RemoveSectorSound(&r1);
    EXPECT_EQ(A.pSectorSounds, nullptr);
    w->Destroy();  // frees the nodes left
}

}  // namespace

namespace {

TEST(GameWorldSampleTest, TheSampleTreesFirstLevelIsTwoRoomsJoinedByAPortal)
{
    const std::string path = std::string(CORVANE_BINARY_DIR) + "/gamedata/Levels/level01.kil";
    const std::vector<uint8_t> bytes = sampleData_Read("Levels/level01.kil");
    ASSERT_FALSE(bytes.empty()) << path;
    renderBitmap_Startup();
    renderMaterial_Startup();  // the light maps are materials
    GameWorld* w = gameWorld_LoadFromMemory(bytes.data(), bytes.size(), path.c_str(), 1, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->name, "level01.kil");
    ASSERT_EQ(w->numSectors, 2u);
    EXPECT_EQ(w->aSectors[0].aPortals[0].pLinkedSector, &w->aSectors[1]);
    EXPECT_EQ(w->numLightMaps, 2u);
    EXPECT_EQ(w->numPathNodes, 2u);
    EXPECT_EQ(w->aSectors[1].numLights, 2);  // the cellar's high light and its low lamp
    w->Destroy();
    renderMaterial_Shutdown();
    renderBitmap_Shutdown();
}

}  // namespace
