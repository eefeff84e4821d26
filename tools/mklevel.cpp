// mklevel: builds a level file (.kil) from a short text description of box
// rooms, the openings between them, lights and light maps.
//
//   mklevel <source.txt> <out.kil>
//
// The source's lines are described at the top of data/sources/level01.txt.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/kilWriter.h"

namespace {

// How far from the origin a level reaches on each axis. Out there a float
// still tells positions a hundredth of a unit apart, as walking and the
// collision tests need, and the game draws nothing farther off; far past it
// (1e30) the squares of distances overflow and every test fails.
constexpr float MKLEVEL_REACH = 100000.0f;

bool WithinReach(const KilVec3& v)
{
    for (int k = 0; k < 3; ++k)
        if (!(std::fabs(v[k]) <= MKLEVEL_REACH)) return false;
    return true;
}

int Fail(const std::string& file, int line, const std::string& why)
{
    std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, why.c_str());
    return 1;
}

uint16_t Rgb565(float r, float g, float b)
{
    auto c = [](float v, int bits) {
        if (v < 0) v = 0;
        if (v > 1) v = 1;
        return static_cast<uint16_t>(std::lround(v * ((1 << bits) - 1)));
    };
    return static_cast<uint16_t>((c(r, 5) << 11) | (c(g, 6) << 5) | c(b, 5));
}

// Bright in the middle, falling to a quarter at the corners.
KilLightMap MakeLightMap(int w, int h, float r, float g, float b)
{
    KilLightMap lm;
    lm.width = static_cast<uint16_t>(w);
    lm.height = static_cast<uint16_t>(h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float dx = (x + 0.5f) / w - 0.5f;
            float dy = (y + 0.5f) / h - 0.5f;
            float k = 1.0f - 1.5f * std::sqrt(dx * dx + dy * dy);
            if (k < 0.25f) k = 0.25f;
            lm.pixels.push_back(Rgb565(k * r / 255.f, k * g / 255.f, k * b / 255.f));
        }
    return lm;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mklevel <source.txt> <out.kil>\n");
        return 2;
    }
    const std::string src = argv[1];
    std::ifstream in(src);
    if (!in) {
        std::fprintf(stderr, "mklevel: cannot read %s\n", src.c_str());
        return 1;
    }
    KilLevel level;
    KilRooms rooms;
    std::map<std::string, int> names;
    std::map<std::string, int> prismNames;
    std::vector<std::pair<int, KilLight>> lights;
    std::string text;
    int lineNo = 0;
    while (std::getline(in, text)) {
        ++lineNo;
        size_t hash = text.find('#');
        if (hash != std::string::npos) text.resize(hash);
        std::istringstream ls(text);
        std::string word;
        if (!(ls >> word)) continue;
        if (word == "material") {
            std::string name;
            if (!(ls >> name) || name.size() > 31) return Fail(src, lineNo, "material needs a name of up to 31 characters");
            level.materials.push_back(name);
        } else if (word == "lightmap") {
            int w, h;
            float r, g, b;
            if (!(ls >> w >> h >> r >> g >> b) || w < 1 || h < 1 || w > 256 || h > 256)
                return Fail(src, lineNo, "lightmap <w> <h> <r> <g> <b>, sides 1-256");
            level.lightMaps.push_back(MakeLightMap(w, h, r, g, b));
        } else if (word == "ambient") {
            if (!(ls >> level.ambient[0] >> level.ambient[1] >> level.ambient[2]))
                return Fail(src, lineNo, "ambient <r> <g> <b>");
        } else if (word == "room") {
            std::string name;
            KilBoxRoom r;
            // Only the floor is walked on: a click on a wall is no walk.
            r.floorApart = true;
            if (!(ls >> name >> r.min[0] >> r.min[1] >> r.min[2] >> r.max[0] >> r.max[1] >> r.max[2]))
                return Fail(src, lineNo, "room <name> <x0 y0 z0> <x1 y1 z1>");
            std::string key;
            while (ls >> key) {
                if (key == "rise") {
                    // A ramp: the floor climbs by the height along the axis,
                    // toward + for a positive height and - for a negative one.
                    std::string axis;
                    if (!(ls >> axis >> r.rise) || (axis != "x" && axis != "y") || !std::isfinite(r.rise))
                        return Fail(src, lineNo, "rise <x|y> <height>");
                    r.riseAxis = axis == "x" ? 0 : 1;
                    continue;
                }
                int n;
                if (!(ls >> n)) return Fail(src, lineNo, key + " needs a number");
                if (key == "material") {
                    if (n < 0 || n >= static_cast<int>(level.materials.size()))
                        return Fail(src, lineNo, "no such material");
                    r.material = n;
                } else if (key == "lightmap") {
                    if (n < 0 || n >= static_cast<int>(level.lightMaps.size()))
                        return Fail(src, lineNo, "no such light map");
                    r.lightMap = n;
                } else {
                    return Fail(src, lineNo, "unknown room word " + key);
                }
            }
            if (names.count(name)) return Fail(src, lineNo, "room " + name + " twice");
            if (!WithinReach(r.min) || !WithinReach(r.max))
                return Fail(src, lineNo, "room " + name + ": its corners must lie within 100000 of the origin on x, y and z");
            // A box turned inside out has no floor to stand on, and one that
            // cuts into another leaves each room's walls standing in the other.
            if (!(r.min[0] < r.max[0] && r.min[1] < r.max[1] && r.min[2] < r.max[2]))
                return Fail(src, lineNo, "room " + name + ": its second corner must lie beyond its first on x, y and z");
            // A ramp's high end stays under the ceiling, and is no wall.
            if (!(std::fabs(r.rise) < 0.75f * (r.max[2] - r.min[2])))
                return Fail(src, lineNo, "room " + name + ": its floor must rise by less than three quarters of its height");
            for (const auto& [other, index] : names) {
                const KilBoxRoom& o = rooms.rooms[index];
                bool apart = false;
                for (int k = 0; k < 3; ++k) apart = apart || r.max[k] <= o.min[k] || o.max[k] <= r.min[k];
                if (!apart) return Fail(src, lineNo, "room " + name + " overlaps room " + other);
            }
            names[name] = rooms.AddRoom(r);
        } else if (word == "join") {
            std::string a, b, axis;
            float a0, a1, z0, z1;
            if (!(ls >> a >> b >> axis >> a0 >> a1 >> z0 >> z1) || (axis != "x" && axis != "y"))
                return Fail(src, lineNo, "join <room> <room> <x|y> <a0> <a1> <z0> <z1>");
            if (!names.count(a) || !names.count(b)) return Fail(src, lineNo, "join of an unknown room");
            const int k = axis == "x" ? 0 : 1, o = 1 - k;
            const KilBoxRoom& A = rooms.rooms[names[a]];
            const KilBoxRoom& B = rooms.rooms[names[b]];
            if (A.max[k] != B.min[k] && A.min[k] != B.max[k])
                return Fail(src, lineNo, "rooms " + a + " and " + b + " do not meet at " + (k == 0 ? "an x" : "a y") + " wall");
            // The opening is cut into the wall the two rooms share.
            const float lo = std::max(A.min[o], B.min[o]), hi = std::min(A.max[o], B.max[o]);
            const float bottom = std::max(A.min[2], B.min[2]), top = std::min(A.max[2], B.max[2]);
            if (!(lo <= a0 && a0 < a1 && a1 <= hi && bottom <= z0 && z0 < z1 && z1 <= top)) {
                char why[160];
                std::snprintf(why, sizeof why, "the opening must lie within the wall %s and %s share (%s %g to %g, z %g to %g)",
                              a.c_str(), b.c_str(), o == 0 ? "x" : "y", double(lo), double(hi), double(bottom),
                              double(top));
                return Fail(src, lineNo, why);
            }
            // A ramp's side walls slope at the bottom; its end walls stand on
            // the floor's height there.
            const float wall = A.max[k] == B.min[k] ? A.max[k] : A.min[k];
            for (const KilBoxRoom* R : {&A, &B}) {
                if (R->rise == 0) continue;
                if (R->riseAxis != k)
                    return Fail(src, lineNo, "an opening goes only into a ramp's end walls, across its rise");
                if (z0 < R->EndFloor(wall == R->min[k] ? 0 : 1))
                    return Fail(src, lineNo, "the opening starts below the ramp's floor at that wall");
            }
            rooms.JoinRooms(names[a], names[b], k, a0, a1, z0, z1);
        } else if (word == "prism") {
            // A room of any convex plan: its corners counter-clockwise seen
            // from above, its floor and ceiling heights.
            std::string name;
            KilRooms::Prism r;
            if (!(ls >> name >> r.z0 >> r.z1 >> r.material >> r.lightMap))
                return Fail(src, lineNo, "prism <name> <z0> <z1> <material> <lightmap> <x y>...");
            float x, y;
            while (ls >> x >> y) r.corners.push_back({x, y});
            if (!ls.eof()) return Fail(src, lineNo, "prism: its corners are pairs of numbers");
            ls.clear();
            if (names.count(name) || prismNames.count(name)) return Fail(src, lineNo, "room " + name + " twice");
            if (r.corners.size() < 3 || r.corners.size() > 16 || !(r.z0 < r.z1))
                return Fail(src, lineNo, "prism " + name + ": 3 to 16 corners, and its ceiling above its floor");
            if (r.material < 0 || r.material >= static_cast<int>(level.materials.size()))
                return Fail(src, lineNo, "no such material");
            if (r.lightMap < -1 || r.lightMap >= static_cast<int>(level.lightMaps.size()))
                return Fail(src, lineNo, "no such light map");
            for (const auto& c : r.corners)
                if (!WithinReach({c[0], c[1], r.z0}) || !WithinReach({c[0], c[1], r.z1}))
                    return Fail(src, lineNo, "prism " + name + ": its corners must lie within 100000 of the origin");
            const size_t n = r.corners.size();
            for (size_t i = 0; i < n; ++i) {
                const auto &a = r.corners[i], &b = r.corners[(i + 1) % n], &c = r.corners[(i + 2) % n];
                const float cross = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0]);
                if (!(cross > 0.0f))
                    return Fail(src, lineNo, "prism " + name + ": its corners must turn left at every corner, seen from above");
            }
            prismNames[name] = static_cast<int>(rooms.prisms.size());
            rooms.prisms.push_back(r);
        } else if (word == "edge") {
            // An opening in a prism's edge (from its corner <edge> to the next),
            // into the box whose wall holds the edge or the prism on its far side.
            std::string prism, other;
            KilRooms::PrismJoin j;
            if (!(ls >> prism >> j.edge >> other >> j.u0 >> j.u1 >> j.z0 >> j.z1))
                return Fail(src, lineNo, "edge <prism> <edge> <room> <u0> <u1> <z0> <z1>");
            if (!prismNames.count(prism)) return Fail(src, lineNo, "edge of an unknown prism");
            j.prism = prismNames[prism];
            if (names.count(other)) {
                j.toBox = true;
                j.other = names[other];
            } else if (prismNames.count(other)) {
                j.other = prismNames[other];
            } else {
                return Fail(src, lineNo, "edge into an unknown room");
            }
            if (j.edge < 0 || j.edge >= static_cast<int>(rooms.prisms[j.prism].corners.size()))
                return Fail(src, lineNo, "prism " + prism + " has no such edge");
            rooms.prismJoins.push_back(j);
        } else if (word == "light") {
            std::string room;
            KilLight l;
            if (!(ls >> room >> l.position[0] >> l.position[1] >> l.position[2] >> l.color[0] >> l.color[1] >>
                  l.color[2] >> l.baseIntensity >> l.range))
                return Fail(src, lineNo, "light <room> <x y z> <r g b> <intensity> <range>");
            if (!names.count(room) && !prismNames.count(room)) return Fail(src, lineNo, "light in an unknown room");
            if (!WithinReach(l.position))
                return Fail(src, lineNo, "light: its position must lie within 100000 of the origin on x, y and z");
            l.intensity = l.baseIntensity;
            lights.push_back({names.count(room) ? names[room] : -1 - prismNames[room], l});
        } else {
            return Fail(src, lineNo, "unknown line " + word);
        }
        // A number too many is a typo, not something to drop unseen.
        if (std::string extra; ls >> extra)
            return Fail(src, lineNo, "unexpected " + extra + " at the end of the " + word + " line");
    }
    // A folder opens but does not read: it is no empty level.
    if (in.bad()) {
        std::fprintf(stderr, "mklevel: cannot read %s\n", src.c_str());
        return 1;
    }
    if (rooms.rooms.empty()) {
        std::fprintf(stderr, "mklevel: %s holds no room\n", src.c_str());
        return 1;
    }
    for (auto& [room, light] : lights) {
        if (room >= 0) rooms.rooms[room].lights.push_back(light);
        else rooms.prisms[-1 - room].lights.push_back(light);
    }
    if (!rooms.Build(level)) {
        std::fprintf(stderr, "mklevel: a join names rooms that do not share that wall, or an opening outside it\n");
        return 1;
    }
    KilFile f = kilWriter_Write(level);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
    if (!out) {
        std::fprintf(stderr, "mklevel: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
