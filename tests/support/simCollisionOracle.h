#pragma once
// A row of slab sectors along x joined by wall-wide portals, with things
// placed in them, and the brute-force answer to a sphere query over it:
// the reference the collision queries are checked and timed against.
// Header only and free of gtest, so benchmarks include it too.

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "Game/Gamelib/gameProp.h"
#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gameWorld.h"

struct SlabWorld {
    static constexpr float WIDTH = 100.0f;
    GameWorld world{};
    std::vector<GameSector> sectors;
    std::vector<GamePlane> planes;
    std::vector<GamePortal> portals;
    std::vector<std::unique_ptr<GameThing>> things;

    // Sector i holds x in [WIDTH i, WIDTH (i + 1)]; things are spheres.
    SlabWorld(int numSectors, int numThings, uint32_t seed) : sectors(numSectors), planes(2 * numSectors),
                                                              portals(2 * numSectors)
    {
        for (int i = 0; i < numSectors; ++i) {
            GameSector& s = sectors[i];
            s = GameSector{};
            s.pWorld = &world;
            s.id = static_cast<uint32_t>(i);
            planes[2 * i] = GamePlane{1.0f, 0.0f, 0.0f, WIDTH * i};
            planes[2 * i + 1] = GamePlane{-1.0f, 0.0f, 0.0f, -WIDTH * (i + 1)};
            s.numPlanes = 2;
            s.aPlanes = &planes[2 * i];
            s.aPortals = &portals[2 * i];
            int n = 0;
            if (i > 0) Portal(portals[2 * i + n++], WIDTH * i, 1.0f, &sectors[i - 1]);
            if (i + 1 < numSectors) Portal(portals[2 * i + n++], WIDTH * (i + 1), -1.0f, &sectors[i + 1]);
            s.numPortals = static_cast<uint8_t>(n);
        }
        world.numSectors = static_cast<uint32_t>(numSectors);
        world.aSectors = sectors.data();
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> slab(0, numSectors - 1);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f), yz(0.0f, 100.0f), r(0.5f, 8.0f);
        for (int k = 0; k < numThings; ++k) {
            auto* t = new GameProp();
            things.emplace_back(t);
            // Each thing lies wholly within its slab, as a placed thing lies
            // within its sector.
            const int si = slab(rng);
            t->radius = r(rng);
            const float x = WIDTH * si + t->radius + unit(rng) * (WIDTH - 2 * t->radius);
            t->matrix.pos = {x, yz(rng), yz(rng)};
            t->pWorld = &world;
            t->pSector = &sectors[si];
            t->collide = 1;
            t->pNextInSector = sectors[si].pThings;
            sectors[si].pThings = t;
        }
    }
    ~SlabWorld()
    {
        for (GameSector& s : sectors) s.pThings = nullptr;
    }
    SlabWorld(const SlabWorld&) = delete;
    SlabWorld& operator=(const SlabWorld&) = delete;

    GameSector* SectorOf(float x)
    {
        int si = static_cast<int>(x / WIDTH);
        if (si < 0) si = 0;
        if (si >= static_cast<int>(sectors.size())) si = static_cast<int>(sectors.size()) - 1;
        return &sectors[si];
    }

    // Every thing of the world that overlaps the query sphere, by a scan of
    // them all. Things lie within their slabs, so each one the sphere
    // touches lies in a sector the sphere reaches.
    std::vector<GameThing*> ThingsInSphereOracle(const Vector3& c, float r) const
    {
        std::vector<GameThing*> out;
        for (const std::unique_ptr<GameThing>& t : things) {
            const double dx = double(t->matrix.pos.x) - c.x, dy = double(t->matrix.pos.y) - c.y,
                         dz = double(t->matrix.pos.z) - c.z;
            const double reach = double(t->radius) + r;
            if (dx * dx + dy * dy + dz * dz <= reach * reach) out.push_back(t.get());
        }
        return out;
    }

private:
    static void Portal(GamePortal& p, float x, float nx, GameSector* linked)
    {
        p = GamePortal{};
        p.pLinkedSector = linked;
        p.corners[0] = {x, 0.0f, 0.0f};
        p.corners[1] = {x, 100.0f, 0.0f};
        p.corners[2] = {x, 100.0f, 100.0f};
        p.corners[3] = {x, 0.0f, 100.0f};
        p.normal = {nx, 0.0f, 0.0f};
    }
};
