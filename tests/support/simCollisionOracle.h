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
        std::uniform_real_distribution<float> x(0.0f, WIDTH * numSectors), yz(0.0f, 100.0f), r(0.5f, 8.0f);
        for (int k = 0; k < numThings; ++k) {
            auto* t = new GameProp();
            things.emplace_back(t);
            t->matrix.pos = {x(rng), yz(rng), yz(rng)};
            int si = static_cast<int>(t->matrix.pos.x / WIDTH);
            if (si >= numSectors) si = numSectors - 1;
            t->pWorld = &world;
            t->pSector = &sectors[si];
            t->collide = 1;
            t->radius = r(rng);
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

    // Every sphere thing that overlaps the query sphere and whose sector the
    // sphere reaches from the centre's sector.
    std::vector<GameThing*> ThingsInSphereOracle(const Vector3& c, float r) const
    {
        std::vector<GameThing*> out;
        for (size_t i = 0; i < sectors.size(); ++i) {
            const float x0 = WIDTH * i, x1 = WIDTH * (i + 1);
            const float gap = c.x < x0 ? x0 - c.x : (c.x > x1 ? c.x - x1 : 0.0f);
            if (gap >= r) continue;
            for (GameThing* t = sectors[i].pThings; t; t = t->pNextInSector) {
                const float dx = t->matrix.pos.x - c.x, dy = t->matrix.pos.y - c.y, dz = t->matrix.pos.z - c.z;
                const float reach = t->radius + r;
                if (dx * dx + dy * dy + dz * dz <= reach * reach) out.push_back(t);
            }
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
