/*
 * Describes levels as sectors, portals, lights and paths, builds simple ones from boxes and
 * prisms, and writes them as the bytes of a level file. Rooms and joins are collected first; Build
 * turns them into sectors with cut walls, linked portals and path nodes, which can be rotated
 * before writing. Writing also records the byte offsets of named fields, so that a test can spoil
 * one value in an otherwise regular file. Sectors are numbered boxes first, then prisms, counted
 * on from what the level already held.
 */
#include "support/kilWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/stdBytes.h"

// Looks up a name recorded by kilWriter_Write, such as "sector0.portal1.linkedSector". An unknown
// name aborts the program with a message, so a misspelt field cannot end up patching some other
// byte.
size_t KilFile::Offset(const std::string& field) const
{
    auto it = at.find(field);
    if (it == at.end()) {
        std::fprintf(stderr, "kilWriter: no field \"%s\"\n", field.c_str());
        std::abort();
    }
    return it->second;
}

void KilFile::PatchU8(const std::string& field, uint8_t v)
{
    bytes[Offset(field)] = v;
}

// The map holds offsets but no widths, so the caller has to pick the patch method that fits the
// field: a 32-bit patch on a 16-bit count would also overwrite the two bytes after it. The low
// byte goes first, so 0x1234 is stored as 34 12.
void KilFile::PatchU16(const std::string& field, uint16_t v)
{
    size_t o = Offset(field);
    bytes[o] = v & 0xFF;
    bytes[o + 1] = v >> 8;
}

void KilFile::PatchU32(const std::string& field, uint32_t v)
{
    size_t o = Offset(field);
    for (int i = 0; i < 4; ++i) bytes[o + i] = (v >> (8 * i)) & 0xFF;
}

namespace {

void WriteVec3(StdByteWriter& w, const KilVec3& v)
{
    for (float f : v) w.F32(f);
}

// One 72-byte record serves the world light and the sector lights alike. The order of the writes
// is the file layout, and the two constant zeros hold places that KilLight has no value for.
void WriteLight(StdByteWriter& w, const KilLight& l)
{
    w.U32(0);
    w.U32(l.kind);
    w.U32(l.style);
    WriteVec3(w, l.color);
    w.F32(l.intensity);
    w.F32(l.baseIntensity);
    WriteVec3(w, l.direction);
    WriteVec3(w, l.position);
    w.F32(0);
    w.F32(l.cone);
    w.F32(l.range);
    w.F32(l.falloff);
}

void WritePlane(StdByteWriter& w, const KilPlane& p)
{
    w.F32(p.nx);
    w.F32(p.ny);
    w.F32(p.nz);
    w.F32(p.d);
}

}  // namespace

// Shortens runs of zeros and passes other pixels through. A zero is followed by the number of
// further zeros in its run, so {5, 0, 0, 0, 7} becomes {5, 0, 2, 7} and a lone zero becomes {0,
// 0}.
std::vector<uint16_t> kilWriter_EncodeLightMap(const std::vector<uint16_t>& pixels)
{
    std::vector<uint16_t> out;
    size_t i = 0;
    while (i < pixels.size()) {
        if (pixels[i] != 0) {
            out.push_back(pixels[i++]);
            continue;
        }
        out.push_back(0);
        ++i;
        size_t n = 0;
        // The count has to fit 16 bits, so a pair covers at most 65536 zeros; a longer run goes on
        // as a new pair. 65537 zeros give {0, 65535, 0, 0}.
        while (i < pixels.size() && pixels[i] == 0 && n < 0xFFFF) {
            ++n;
            ++i;
        }
        out.push_back(static_cast<uint16_t>(n));
    }
    return out;
}

// Rotates the level in place about the origin, multiplying each vector as a column by r. Plane
// normals get the same matrix as points, which is right for a pure rotation; a matrix that scales
// or shears would leave normals and plane distances wrong.
void kilWriter_Turn(KilLevel& level, const double r[3][3])
{
    auto turn = [r](float& x, float& y, float& z) {
        // The old values are copied first, because x is overwritten before y and z are computed
        // from it.
        const double v[3] = {x, y, z};
        x = static_cast<float>(r[0][0] * v[0] + r[0][1] * v[1] + r[0][2] * v[2]);
        y = static_cast<float>(r[1][0] * v[0] + r[1][1] * v[1] + r[1][2] * v[2]);
        z = static_cast<float>(r[2][0] * v[0] + r[2][1] * v[1] + r[2][2] * v[2]);
    };
    auto turnVec = [&turn](KilVec3& v) { turn(v[0], v[1], v[2]); };
    // A plane n.p = d through the origin's turn keeps its d.
    for (KilSector& s : level.sectors) {
        for (KilPlane& p : s.planes) turn(p.nx, p.ny, p.nz);
        for (KilPlane& p : s.surfacePlanes) turn(p.nx, p.ny, p.nz);
        for (KilVec3& v : s.vertices) turnVec(v);
        for (KilPortal& p : s.portals) {
            for (KilVec3& c : p.corners) turnVec(c);
            turnVec(p.normal);
        }
        for (KilLight& l : s.lights) {
            turnVec(l.position);
            turnVec(l.direction);
        }
    }
    turnVec(level.worldLight.position);
    turnVec(level.worldLight.direction);
    // The path network lies in the floor's plane: a turn about the vertical
    // turns it with the rooms; a tilt leaves no floor plane to hold it.
    const bool aboutVertical = r[2][0] == 0 && r[2][1] == 0 && r[2][2] == 1 && r[0][2] == 0 && r[1][2] == 0;
    // The test above compares exactly, so even a tiny tilt counts as one. A tilted level keeps its
    // path nodes in their old coordinates while its sectors have moved.
    if (!aboutVertical) return;
    for (KilPathNode& n : level.pathNodes) {
        for (KilPathLink& l : n.links) {
            turnVec(l.origin);
            turnVec(l.direction);
        }
        for (KilPathPlane& p : n.planes) {
            // Path planes have a normal with two parts, so a throwaway z fills the third argument.
            // It stays 0, since a turn about the vertical mixes just x and y.
            float z = 0;
            turn(p.nx, p.ny, z);
        }
    }
}

// Writes the level front to back in one pass and returns the bytes with their field offsets.
// Counts come from the vectors but are narrowed to the file's widths: planes and portals of a
// sector must stay within 255 and its vertices within 65535, as 300 planes would be written as 44.
KilFile kilWriter_Write(const KilLevel& level)
{
    KilFile f;
    StdByteWriter w;
    // Records the current size as the field's offset, so it has to be called right before the
    // write of that field; a write slipped in between would make later patches hit the wrong
    // bytes.
    auto mark = [&](const std::string& name) { f.at[name] = w.Size(); };

    mark("tag");
    w.U32(level.tag);
    mark("version");
    w.U32(level.version);
    WriteLight(w, level.worldLight);
    WriteVec3(w, level.ambient);
    mark("numMaterials");
    w.U32(static_cast<uint32_t>(level.materials.size()));
    for (const std::string& m : level.materials) w.FixedString(m, 32);

    mark("numSectors");
    w.U32(static_cast<uint32_t>(level.sectors.size()));
    for (size_t si = 0; si < level.sectors.size(); ++si) {
        const KilSector& s = level.sectors[si];
        std::string p = "sector" + std::to_string(si) + ".";
        w.U32(s.flags);
        WriteVec3(w, s.ambient);
        mark(p + "numPlanes");
        w.U8(static_cast<uint8_t>(s.planes.size()));
        for (const KilPlane& pl : s.planes) WritePlane(w, pl);
        mark(p + "numSurfacePlanes");
        w.U16(static_cast<uint16_t>(s.surfacePlanes.size()));
        for (const KilPlane& pl : s.surfacePlanes) WritePlane(w, pl);
        mark(p + "numTreeNodes");
        w.U16(static_cast<uint16_t>(s.treeNodes.size()));
        for (size_t n = 0; n < s.treeNodes.size(); ++n) {
            const KilTreeNode& t = s.treeNodes[n];
            std::string tp = p + "tree" + std::to_string(n) + ".";
            mark(tp + "plane");
            w.U16(t.plane);
            w.U8(t.flags);
            w.U8(0);
            mark(tp + "front");
            w.U16(t.front);
            mark(tp + "back");
            w.U16(t.back);
        }
        mark(p + "numVertices");
        w.U16(static_cast<uint16_t>(s.vertices.size()));
        for (const KilVec3& v : s.vertices) WriteVec3(w, v);

        // The file wants the totals before the groups that they sum up, so the surfaces are
        // counted in a pass of their own.
        size_t numRecs = 0, numSurfaces = 0;
        for (const KilGroup& g : s.groups)
            for (const KilSurface& su : g.surfaces) {
                numRecs += su.verts.size();
                ++numSurfaces;
            }
        mark(p + "numSectorVerts");
        w.U16(static_cast<uint16_t>(numRecs));
        // Vertex records are written as one flat list, by group and then by surface. The surface
        // records further down use the same order and hold a vertex count but no start index, so
        // the two loops must keep walking the groups alike. r numbers the records across the whole
        // sector.
        size_t r = 0;
        for (const KilGroup& g : s.groups)
            for (const KilSurface& su : g.surfaces)
                for (const KilVertRec& vr : su.verts) {
                    mark(p + "vertrec" + std::to_string(r++) + ".vertex");
                    w.U16(vr.vertex);
                    w.F32(vr.u);
                    w.F32(vr.v);
                    w.F32(vr.lu);
                    w.F32(vr.lv);
                    w.Zeros(6);
                }
        mark(p + "numSurfaces");
        w.U32(static_cast<uint32_t>(numSurfaces));
        mark(p + "numGroups");
        w.U16(static_cast<uint16_t>(s.groups.size()));
        for (size_t gi = 0; gi < s.groups.size(); ++gi) {
            const KilGroup& g = s.groups[gi];
            std::string gp = p + "group" + std::to_string(gi) + ".";
            size_t groupRecs = 0;
            for (const KilSurface& su : g.surfaces) groupRecs += su.verts.size();
            mark(gp + "numSurfaces");
            w.U16(static_cast<uint16_t>(g.surfaces.size()));
            mark(gp + "material");
            w.I32(g.material);
            mark(gp + "numLayers");
            w.U8(static_cast<uint8_t>(g.layers.size()));
            w.U32(g.flags);
            mark(gp + "numSectorVerts");
            w.U16(static_cast<uint16_t>(groupRecs));
            for (size_t li = 0; li < g.layers.size(); ++li) {
                mark(gp + "layer" + std::to_string(li) + ".lightMap");
                w.I32(g.layers[li].lightMap);
                w.U16(g.layers[li].value);
            }
        }
        // sn runs on across the groups: with two surfaces in group 0, the first surface of group 1
        // is "surface2".
        size_t sn = 0;
        for (const KilGroup& g : s.groups)
            for (const KilSurface& su : g.surfaces) {
                std::string sp = p + "surface" + std::to_string(sn++) + ".";
                mark(sp + "plane");
                w.U16(su.plane);
                mark(sp + "numVertices");
                w.U8(static_cast<uint8_t>(su.verts.size()));
                mark(sp + "pathNode");
                w.I32(su.pathNode);
            }
        mark(p + "numPortals");
        w.U8(static_cast<uint8_t>(s.portals.size()));
        for (size_t pi = 0; pi < s.portals.size(); ++pi) {
            const KilPortal& po = s.portals[pi];
            std::string pp = p + "portal" + std::to_string(pi) + ".";
            mark(pp + "flags");
            w.U32(po.flags);
            w.U32(0);
            mark(pp + "linkedPortal");
            w.I32(po.linkedPortal);
            mark(pp + "linkedSector");
            w.I32(po.linkedSector);
            for (const KilVec3& c : po.corners) WriteVec3(w, c);
            WriteVec3(w, po.normal);
            w.U32(0x5A5A5A5A);  // the visibility stamp: the reader must clear it
            w.Zeros(16);
        }
        mark(p + "numLights");
        w.U16(static_cast<uint16_t>(s.lights.size()));
        for (const KilLight& l : s.lights) WriteLight(w, l);
    }

    mark("path.numNodes");
    w.U32(static_cast<uint32_t>(level.pathNodes.size()));
    // Without path nodes the section ends after its zero count. The two totals are then not marked
    // either, and asking Offset for "path.totalLinks" aborts.
    if (!level.pathNodes.empty()) {
        uint32_t totalLinks = 0, totalPlanes = 0;
        for (const KilPathNode& n : level.pathNodes) {
            totalLinks += static_cast<uint32_t>(n.links.size());
            totalPlanes += static_cast<uint32_t>(n.planes.size());
        }
        mark("path.totalLinks");
        w.U32(totalLinks);
        mark("path.totalPlanes");
        w.U32(totalPlanes);
        for (size_t ni = 0; ni < level.pathNodes.size(); ++ni) {
            const KilPathNode& n = level.pathNodes[ni];
            std::string np = "path.node" + std::to_string(ni) + ".";
            mark(np + "numLinks");
            w.U8(static_cast<uint8_t>(n.links.size()));
            for (size_t li = 0; li < n.links.size(); ++li) {
                const KilPathLink& l = n.links[li];
                w.U16(l.flags);
                mark(np + "link" + std::to_string(li) + ".target");
                w.I32(l.target);
                w.F32(l.length);
                WriteVec3(w, l.direction);
                WriteVec3(w, l.origin);
            }
            mark(np + "numPlanes");
            w.U8(static_cast<uint8_t>(n.planes.size()));
            for (const KilPathPlane& pl : n.planes) {
                w.F32(pl.nx);
                w.F32(pl.ny);
                w.F32(pl.d);
            }
        }
    }

    mark("numLightMaps");
    w.U32(static_cast<uint32_t>(level.lightMaps.size()));
    for (size_t i = 0; i < level.lightMaps.size(); ++i) {
        const KilLightMap& lm = level.lightMaps[i];
        std::string lp = "lightmap" + std::to_string(i) + ".";
        mark(lp + "width");
        w.U16(lm.width);
        mark(lp + "height");
        w.U16(lm.height);
        mark(lp + "pixels");
        // The number of encoded words is not written. The width and height are what tells the
        // decoded length, so pixels has to hold width * height values for the next light map to
        // start where expected.
        for (uint16_t px : kilWriter_EncodeLightMap(lm.pixels)) w.U16(px);
    }
    // This offset equals the size of the file. It suits a test that cuts or extends the bytes;
    // there is no byte at it to patch.
    mark("end");
    f.bytes = w.Data();
    return f;
}

// ---- box rooms ----------------------------------------------------------

float KilBoxRoom::FloorAt(float x, float y) const
{
    if (rise == 0) return min[2];
    const float c = riseAxis == 0 ? x : y;
    const float lo = min[riseAxis], hi = max[riseAxis];
    // f is 0 at the low end and 1 at the high end. A ramp from x = 200 to 360 with a rise of 40
    // gives f = 0.5 at x = 280, so a floor 20 above min z. A negative rise puts the high end at
    // min.
    const float f = rise > 0 ? (c - lo) / (hi - lo) : (hi - c) / (hi - lo);
    return min[2] + std::fabs(rise) * f;
}

// Floor height at the min end (side 0) or the max end (side 1) of the rise axis. With a rise of 40
// side 0 gives min z and side 1 gives min z + 40; with -40 they change places.
float KilBoxRoom::EndFloor(int side) const
{
    if (rise == 0) return min[2];
    return (side == 0) == (rise < 0) ? min[2] + std::fabs(rise) : min[2];
}

KilPlane KilBoxRoom::FloorPlane() const
{
    // z = min z + slope (c - c0) along the rise axis, with c0 the low end.
    const double len = double(max[riseAxis]) - min[riseAxis];
    const double slope = double(rise) / len;
    const double c0 = rise > 0 ? min[riseAxis] : max[riseAxis];
    // Scales the normal (-slope, 1) to unit length. A rise of 40 from x = 200 to 360 has slope
    // 0.25, so k is about 0.970, the normal about (-0.243, 0, 0.970) and d about -48.5 when min z
    // is 0.
    const double k = 1.0 / std::sqrt(1.0 + slope * slope);
    KilPlane pl;
    (riseAxis == 0 ? pl.nx : pl.ny) = static_cast<float>(-slope * k);
    pl.nz = static_cast<float>(k);
    pl.d = static_cast<float>((double(min[2]) - slope * c0) * k);
    return pl;
}

// Returns the room's index, which the joins use to name it. Build keeps the order, so this is also
// the room's sector number when the level starts out empty.
int KilRooms::AddRoom(const KilBoxRoom& room)
{
    rooms.push_back(room);
    return static_cast<int>(rooms.size()) - 1;
}

// Records an opening between two boxes without checking it; Build does the checks. axis is the one
// the shared wall stands across, a0 to a1 the opening's span along the other horizontal axis, and
// z0 to z1 its heights.
void KilRooms::JoinRooms(int a, int b, int axis, float a0, float a1, float z0, float z1, uint32_t portalFlags)
{
    Join j;
    j.a = a;
    j.b = b;
    j.axis = axis;
    j.a0 = a0;
    j.a1 = a1;
    j.z0 = z0;
    j.z1 = z1;
    j.portalFlags = portalFlags;
    joins.push_back(j);
}

namespace {

// Tangent axes (u, v) of a face whose inward normal is +axis (side 0) or
// -axis (side 1), chosen so that u x v is the normal: a polygon listed
// counter-clockwise in (u, v) faces into the room.
void FaceAxes(int axis, int side, int& u, int& v)
{
    // Side 0 takes (y, z), (z, x) or (x, y) for the axes x, y and z, and side 1 swaps the pair to
    // reverse the normal. As z may therefore be either u or v, callers test u == 2 before they
    // treat one of them as the height.
    static const int pos[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    u = pos[axis][0];
    v = pos[axis][1];
    if (side) std::swap(u, v);
}

struct Rect2 {
    float u0, u1, v0, v1;
};

// Side 0 is the wall at the box's min on that axis, side 1 the one at its max.
struct FaceOpening {
    int axis, side;
    Rect2 hole;  // in the face's (u, v)
};

}  // namespace

// Joins come first, filling portals, path links and wall openings; then the boxes and the prisms
// get their surfaces around those openings. The work happens in local vectors and level is
// extended at the very end, so a false return leaves it as it was.
bool KilRooms::Build(KilLevel& level) const
{
    // Links between sectors and nodes are stored as absolute numbers, so they are offset by what
    // the level already holds. With 3 sectors present, room 0 becomes sector 3.
    const int base = static_cast<int>(level.sectors.size());
    const int pathBase = static_cast<int>(level.pathNodes.size());
    std::vector<std::vector<FaceOpening>> openings(rooms.size());
    const size_t numRooms = rooms.size() + prisms.size();
    std::vector<KilSector> out(numRooms);
    // Empty when paths is off, so each use of nodes has to stand behind a test of paths.
    std::vector<KilPathNode> nodes(paths ? numRooms : 0);
    struct EdgeOpening {
        int edge;
        Rect2 hole;  // along the edge from its corner, and up
    };
    std::vector<std::vector<EdgeOpening>> edgeOpenings(prisms.size());

    // Portals first, so that the walls know their holes.
    for (const Join& j : joins) {
        if (j.a < 0 || j.b < 0 || j.a >= static_cast<int>(rooms.size()) || j.b >= static_cast<int>(rooms.size()))
            return false;
        if (j.axis != 0 && j.axis != 1) return false;
        const KilBoxRoom& A = rooms[j.a];
        const KilBoxRoom& B = rooms[j.b];
        int k = j.axis;
        int sideA;  // the side of A's box the wall is on
        float x;
        // The walls are matched by exact comparison: the two boxes have to share the very same
        // coordinate. Boxes with a gap or an overlap between them fall through to the false
        // return.
        if (A.max[k] == B.min[k]) {
            sideA = 1;
            x = A.max[k];
        } else if (A.min[k] == B.max[k]) {
            sideA = 0;
            x = A.min[k];
        } else {
            return false;
        }
        int o = 1 - k;  // the other horizontal axis
        // A ramp's side walls slope at the bottom: no opening goes there. An
        // opening in an end wall starts at the floor's height there or above.
        for (const KilBoxRoom* R : {&A, &B}) {
            if (R->rise == 0) continue;
            // The ramp has to rise across the shared wall, which makes that wall one of its end
            // walls.
            if (R->riseAxis != k) return false;
            // For a ramp from x = 200 to 360 with a rise of 40, an opening at x = 360 may start at
            // 40 but not at 39, which would lie under the floor.
            const float bottom = x == R->min[k] ? R->EndFloor(0) : R->EndFloor(1);
            if (j.z0 < bottom) return false;
        }
        auto corner = [&](float a, float z) {
            KilVec3 c{};
            c[k] = x;
            c[o] = a;
            c[2] = z;
            return c;
        };
        KilPortal pa, pb;
        pa.flags = pb.flags = j.portalFlags;
        pa.corners = {corner(j.a0, j.z0), corner(j.a1, j.z0), corner(j.a1, j.z1), corner(j.a0, j.z1)};
        pb.corners = {corner(j.a0, j.z0), corner(j.a0, j.z1), corner(j.a1, j.z1), corner(j.a1, j.z0)};
        pa.normal = {0, 0, 0};
        pb.normal = {0, 0, 0};
        // Each portal's normal points into its own room. On A's max wall that is the negative
        // direction for A, and B gets the opposite.
        pa.normal[k] = sideA ? -1.f : 1.f;
        pb.normal[k] = -pa.normal[k];
        pa.linkedSector = base + j.b;
        pb.linkedSector = base + j.a;
        // Each side stores the index its partner is about to get in the other room's list. Both
        // sizes have to be read before either push_back, or the second index would be one too
        // high.
        pa.linkedPortal = static_cast<int32_t>(out[j.b].portals.size());
        pb.linkedPortal = static_cast<int32_t>(out[j.a].portals.size());
        out[j.a].portals.push_back(pa);
        out[j.b].portals.push_back(pb);

        for (int which = 0; which < 2; ++which) {
            // The shared wall is on opposite sides of the two boxes: A's max wall is B's min wall.
            // Both get the hole, since a wall left whole on one side would close the opening.
            int side = which == 0 ? sideA : 1 - sideA;
            int u, v;
            FaceAxes(k, side, u, v);
            Rect2 h{};
            // The opening runs along o and z; map it into the face's (u, v).
            if (u == 2) h = {j.z0, j.z1, j.a0, j.a1};
            else h = {j.a0, j.a1, j.z0, j.z1};
            openings[which == 0 ? j.a : j.b].push_back({k, side, h});
        }
        if (paths) {
            KilPathLink la, lb;
            la.flags = lb.flags = j.linkFlags;
            la.target = pathBase + j.b;
            lb.target = pathBase + j.a;
            // Both links describe the same line on the floor, from a0 along the wall for a1 - a0
            // units; they differ in target. An opening from 30 to 70 gives a length of 40.
            la.origin = corner(j.a0, j.z0);
            la.direction = {0, 0, 0};
            la.direction[o] = 1;
            la.length = j.a1 - j.a0;
            lb.origin = la.origin;
            lb.direction = la.direction;
            lb.length = la.length;
            nodes[j.a].links.push_back(la);
            nodes[j.b].links.push_back(lb);
        }
    }

    // Openings from the prisms' edges, into a box's wall or another prism.
    for (const PrismJoin& j : prismJoins) {
        if (j.prism < 0 || j.prism >= static_cast<int>(prisms.size())) return false;
        const Prism& A = prisms[j.prism];
        const int n = static_cast<int>(A.corners.size());
        if (j.edge < 0 || j.edge >= n) return false;
        // The modulo closes the outline, so the last edge runs back to corner 0. j.u0 and j.u1 are
        // distances from P along this edge.
        const std::array<float, 2> P = A.corners[j.edge], Q = A.corners[(j.edge + 1) % n];
        const float ex = Q[0] - P[0], ey = Q[1] - P[1], len = std::sqrt(ex * ex + ey * ey);
        // Written as negated comparisons so that a NaN is refused as well as a zero length, an
        // empty opening or one that leaves the edge or the prism's height.
        if (!(len > 0) || !(0 <= j.u0 && j.u0 < j.u1 && j.u1 <= len && A.z0 <= j.z0 && j.z0 < j.z1 && j.z1 <= A.z1))
            return false;
        const float dx = ex / len, dy = ey / len;
        // The direction of the edge turned a quarter to the left. That points into the room
        // because the outline runs counter-clockwise; the prism pass below refuses one that does
        // not.
        const KilVec3 inward{-dy, dx, 0};
        auto at = [&](float u, float z) { return KilVec3{P[0] + u * dx, P[1] + u * dy, z}; };
        // Prisms follow the boxes in out and nodes, so prism p has the index rooms.size() + p.
        const size_t self = rooms.size() + j.prism;
        size_t other;
        if (j.toBox) {
            if (j.other < 0 || j.other >= static_cast<int>(rooms.size())) return false;
            const KilBoxRoom& B = rooms[j.other];
            // The edge lies in one of the box's walls, which faces away from the prism.
            const int k = P[0] == Q[0] ? 0 : P[1] == Q[1] ? 1 : -1;
            // The edge has to run exactly along x or y, and the box must have a level floor.
            if (k < 0 || B.rise != 0) return false;
            int side;
            // The position picks the wall and the normal confirms that the prism is outside the
            // box. An edge from (0, 40) to (0, 120) has the inward normal (-1, 0), so it fits a
            // box whose min x is 0.
            if (P[k] == B.min[k] && inward[k] < 0) side = 0;
            else if (P[k] == B.max[k] && inward[k] > 0) side = 1;
            else return false;
            if (j.z0 < B.min[2] || j.z1 > B.max[2]) return false;
            const int o = 1 - k;
            // The edge may run against the axis, so the two ends are sorted before they become a
            // span of the wall. An opening 10 to 70 along an edge from y = 40 to 120 spans 50 to
            // 110; along the reversed edge it is again 50 to 110.
            const float a0 = std::min(at(j.u0, 0)[o], at(j.u1, 0)[o]), a1 = std::max(at(j.u0, 0)[o], at(j.u1, 0)[o]);
            if (a0 < B.min[o] || a1 > B.max[o]) return false;
            int u, v;
            FaceAxes(k, side, u, v);
            openings[j.other].push_back({k, side, u == 2 ? Rect2{j.z0, j.z1, a0, a1} : Rect2{a0, a1, j.z0, j.z1}});
            other = j.other;
        } else {
            if (j.other < 0 || j.other >= static_cast<int>(prisms.size()) || j.other == j.prism) return false;
            const Prism& B = prisms[j.other];
            if (j.z0 < B.z0 || j.z1 > B.z1) return false;
            // B holds the same edge the other way round.
            int back = -1;
            const int m = static_cast<int>(B.corners.size());
            for (int e = 0; e < m; ++e)
                if (B.corners[e] == Q && B.corners[(e + 1) % m] == P) back = e;
            // The neighbour has to hold the same two corners, compared exactly, in reverse order.
            // Corners that were computed separately and differ by rounding do not match.
            if (back < 0) return false;
            // The neighbour measures from the other end of the edge, so the span is mirrored: on a
            // length of 100, an opening from 10 to 30 is 70 to 90 over there. The heights stay.
            edgeOpenings[j.other].push_back({back, {len - j.u1, len - j.u0, j.z0, j.z1}});
            other = rooms.size() + j.other;
        }
        edgeOpenings[j.prism].push_back({j.edge, {j.u0, j.u1, j.z0, j.z1}});
        KilPortal pa, pb;
        pa.corners = {at(j.u0, j.z0), at(j.u1, j.z0), at(j.u1, j.z1), at(j.u0, j.z1)};
        pb.corners = {at(j.u0, j.z0), at(j.u0, j.z1), at(j.u1, j.z1), at(j.u1, j.z0)};
        pa.normal = inward;
        pb.normal = {dy, -dx, 0};
        pa.linkedSector = base + static_cast<int>(other);
        pb.linkedSector = base + static_cast<int>(self);
        // As with the boxes, both indices are read before either portal is added.
        pa.linkedPortal = static_cast<int32_t>(out[other].portals.size());
        pb.linkedPortal = static_cast<int32_t>(out[self].portals.size());
        out[self].portals.push_back(pa);
        out[other].portals.push_back(pb);
        if (paths) {
            KilPathLink la;
            la.flags = 0x3;
            la.origin = at(j.u0, j.z0);
            la.direction = {dx, dy, 0};
            la.length = j.u1 - j.u0;
            // Copied before the targets are set, so the two links share everything but the target.
            KilPathLink lb = la;
            la.target = pathBase + static_cast<int>(other);
            lb.target = pathBase + static_cast<int>(self);
            nodes[self].links.push_back(la);
            nodes[other].links.push_back(lb);
        }
    }

    for (size_t ri = 0; ri < rooms.size(); ++ri) {
        const KilBoxRoom& R = rooms[ri];
        KilSector& s = out[ri];
        s.flags = R.sectorFlags;
        s.lights = R.lights;
        KilGroup g;
        g.material = R.material;
        g.flags = R.groupFlags;
        // A negative light map number leaves the group without a layer.
        if (R.lightMap >= 0) g.layers.push_back({R.lightMap, 0});
        // The walls and ceiling of a room whose floor stands apart: the same
        // look without the floor's flag, so a click on them is no walk.
        KilGroup walls = g;
        walls.flags &= ~0x1000u;
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side) {
                KilPlane pl;
                float* n[3] = {&pl.nx, &pl.ny, &pl.nz};
                *n[axis] = side ? -1.f : 1.f;
                // A plane's inner side is where n.p >= d. For a max x of 200 the normal is -1 and
                // d is -200, so x = 150 gives -150, which is inside. The tree and the path planes
                // rely on this sign.
                pl.d = side ? -R.max[axis] : R.min[axis];
                const bool ramp = R.rise != 0;
                if (ramp && axis == 2 && side == 0) pl = R.FloorPlane();
                // The planes enter in the loop's order: min and max x, min and max y, floor,
                // ceiling. The plane tree below refers to them by the numbers 0 to 5, and both
                // plane lists share that order.
                s.planes.push_back(pl);
                uint16_t planeIndex = static_cast<uint16_t>(s.surfacePlanes.size());
                s.surfacePlanes.push_back(pl);

                int u, v;
                FaceAxes(axis, side, u, v);
                Rect2 face{R.min[u], R.max[u], R.min[v], R.max[v]};
                // A ramp's end wall stands on the floor at its end.
                if (ramp && axis == R.riseAxis) {
                    const float bottom = R.EndFloor(side);
                    if (u == 2) face.u0 = bottom;
                    else if (v == 2) face.v0 = bottom;
                }
                // The face starts as one rectangle, and the openings are cut out one after another
                // from the pieces left so far, so one wall can hold several.
                std::vector<Rect2> pieces{face};
                for (const FaceOpening& op : openings[ri]) {
                    if (op.axis != axis || op.side != side) continue;
                    std::vector<Rect2> next;
                    for (const Rect2& r : pieces) {
                        Rect2 h{std::max(r.u0, op.hole.u0), std::min(r.u1, op.hole.u1), std::max(r.v0, op.hole.v0),
                                std::min(r.v1, op.hole.v1)};
                        // No overlap, or just a shared border: the piece stays whole.
                        if (h.u0 >= h.u1 || h.v0 >= h.v1) {
                            next.push_back(r);
                            continue;
                        }
                        // Two strips beside the hole over the full v range, then the parts below
                        // and above it over the hole's own u range, so the parts do not overlap. A
                        // face of 0..100 by 0..100 with a hole 30..70 by 0..80 keeps 0..30,
                        // 70..100 and the 30..70 by 80..100 part; the one below is empty and is
                        // dropped.
                        Rect2 parts[4] = {{r.u0, h.u0, r.v0, r.v1},
                                          {h.u1, r.u1, r.v0, r.v1},
                                          {h.u0, h.u1, r.v0, h.v0},
                                          {h.u0, h.u1, h.v1, r.v1}};
                        for (const Rect2& p : parts)
                            if (p.u0 < p.u1 && p.v0 < p.v1) next.push_back(p);
                    }
                    pieces = next;
                }
                for (const Rect2& r : pieces) {
                    KilSurface su;
                    su.plane = planeIndex;
                    // Floor pieces name the room's path node; other surfaces keep the field's
                    // default.
                    if (axis == 2 && side == 0 && paths) su.pathNode = pathBase + static_cast<int>(ri);
                    const float cu[4] = {r.u0, r.u1, r.u1, r.u0};
                    const float cv[4] = {r.v0, r.v0, r.v1, r.v1};
                    for (int c = 0; c < 4; ++c) {
                        KilVec3 p{};
                        p[axis] = side ? R.max[axis] : R.min[axis];
                        p[u] = cu[c];
                        p[v] = cv[c];
                        // The floor's corners, and the bottom corners of the
                        // side walls, lie on the slope.
                        if (ramp && ((axis == 2 && side == 0) || (axis == 1 - R.riseAxis && p[2] == R.min[2])))
                            p[2] = R.FloorAt(p[0], p[1]);
                        KilVertRec vr;
                        // Corners are not shared between surfaces: four new vertices go in per
                        // piece. The index is the list's size before the push, so these two lines
                        // must keep their order.
                        vr.vertex = static_cast<uint16_t>(s.vertices.size());
                        s.vertices.push_back(p);
                        vr.u = cu[c] / 64.f;
                        vr.v = cv[c] / 64.f;
                        // Light map coordinates run 0 to 1 across the whole box, not across the
                        // piece, so the pieces of a cut wall show one continuous map. On a span of
                        // 0 to 100, a piece that begins at 70 starts at 0.7.
                        vr.lu = (cu[c] - R.min[u]) / (R.max[u] - R.min[u]);
                        vr.lv = (cv[c] - R.min[v]) / (R.max[v] - R.min[v]);
                        su.verts.push_back(vr);
                    }
                    const bool floor = axis == 2 && side == 0;
                    (R.floorApart && !floor ? walls : g).surfaces.push_back(su);
                }
            }
        // With floorApart the floor is group 0 and the rest group 1; otherwise g holds the six
        // faces together. Writing numbers the surfaces by group, so this order also sets their
        // numbers in the file.
        s.groups.push_back(g);
        if (R.floorApart) s.groups.push_back(walls);
        // The plane tree of a box: one node per wall plane in turn, the room
        // in front of each, solid space behind it; after the sixth, the room's
        // open leaf. Every branch of it ends in either leaf.
        const uint16_t openLeaf = 6, solidLeaf = 7;
        for (uint16_t i = 0; i < 6; ++i)
            s.treeNodes.push_back({i, 0, static_cast<uint16_t>(i + 1 < 6 ? i + 1 : openLeaf), solidLeaf});
        // These two pushes have to follow the six plane nodes directly, since the nodes refer to
        // the leaves by the indices 6 and 7.
        s.treeNodes.push_back({0, 1, 0, 0});
        s.treeNodes.push_back({0, 3, 0, 0});
        if (paths) {
            KilPathNode& n = nodes[ri];
            // The four side walls again, as flat planes with the same inward normals and
            // distances. Floor and ceiling have no part in them.
            n.planes.push_back({1, 0, R.min[0]});
            n.planes.push_back({-1, 0, -R.max[0]});
            n.planes.push_back({0, 1, R.min[1]});
            n.planes.push_back({0, -1, -R.max[1]});
        }
    }
    for (size_t pi = 0; pi < prisms.size(); ++pi) {
        const Prism& R = prisms[pi];
        const size_t ri = rooms.size() + pi;
        KilSector& s = out[ri];
        s.lights = R.lights;
        const int n = static_cast<int>(R.corners.size());
        // An outline needs three corners and some height. This is checked late, after the joins,
        // which does no harm because level has not been touched yet.
        if (n < 3 || !(R.z0 < R.z1)) return false;
        KilGroup floor, walls;
        floor.material = walls.material = R.material;
        floor.flags = 0x1000;
        walls.flags = 0;
        if (R.lightMap >= 0) floor.layers.push_back({R.lightMap, 0});
        walls.layers = floor.layers;
        // The outline's bounding rectangle, over which the light map is stretched on the floor and
        // the ceiling.
        float lo[2] = {R.corners[0][0], R.corners[0][1]}, hi[2] = {lo[0], lo[1]};
        for (const auto& c : R.corners)
            for (int k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], c[k]);
                hi[k] = std::max(hi[k], c[k]);
            }
        // Texture coordinates 64 units to a repeat, in the face's own plane.
        auto vertex = [&](KilSurface& su, const KilVec3& p, float tu, float tv, float lu, float lv) {
            KilVertRec vr;
            vr.vertex = static_cast<uint16_t>(s.vertices.size());
            s.vertices.push_back(p);
            vr.u = tu / 64.f;
            vr.v = tv / 64.f;
            vr.lu = lu;
            vr.lv = lv;
            su.verts.push_back(vr);
        };
        for (int e = 0; e < n; ++e) {
            const auto P = R.corners[e], Q = R.corners[(e + 1) % n];
            const float ex = Q[0] - P[0], ey = Q[1] - P[1], len = std::sqrt(ex * ex + ey * ey);
            if (!(len > 0)) return false;
            // The inward normal is the edge direction turned left, and d follows from P lying on
            // the plane. An edge from (0, 40) to (0, 120) gives the normal (-1, 0) and d = 0, so a
            // corner at x = -40 has a distance of 40 and is inside.
            KilPlane pl{-ey / len, ex / len, 0, 0};
            pl.d = pl.nx * P[0] + pl.ny * P[1];
            // A plan that is not convex, or runs clockwise, leaves a corner behind a wall.
            for (const auto& c : R.corners)
                if (pl.nx * c[0] + pl.ny * c[1] - pl.d < -1e-3f) return false;
            const uint16_t planeIndex = static_cast<uint16_t>(s.surfacePlanes.size());
            s.planes.push_back(pl);
            s.surfacePlanes.push_back(pl);
            if (paths) nodes[ri].planes.push_back({pl.nx, pl.ny, pl.d});
            // Wall pieces are rectangles of distance along the edge by height, the same measures
            // the edge openings use, and are cut in the same way as the box walls.
            std::vector<Rect2> pieces{{0, len, R.z0, R.z1}};
            for (const EdgeOpening& op : edgeOpenings[pi]) {
                if (op.edge != e) continue;
                std::vector<Rect2> next;
                for (const Rect2& r : pieces) {
                    Rect2 h{std::max(r.u0, op.hole.u0), std::min(r.u1, op.hole.u1), std::max(r.v0, op.hole.v0),
                            std::min(r.v1, op.hole.v1)};
                    if (h.u0 >= h.u1 || h.v0 >= h.v1) {
                        next.push_back(r);
                        continue;
                    }
                    const Rect2 parts[4] = {{r.u0, h.u0, r.v0, r.v1},
                                            {h.u1, r.u1, r.v0, r.v1},
                                            {h.u0, h.u1, r.v0, h.v0},
                                            {h.u0, h.u1, h.v1, r.v1}};
                    for (const Rect2& q : parts)
                        if (q.u0 < q.u1 && q.v0 < q.v1) next.push_back(q);
                }
                pieces = next;
            }
            for (const Rect2& r : pieces) {
                KilSurface su;
                su.plane = planeIndex;
                // Counter-clockwise seen from inside the room.
                const float cu[4] = {r.u0, r.u0, r.u1, r.u1}, cv[4] = {r.v0, r.v1, r.v1, r.v0};
                for (int c = 0; c < 4; ++c)
                    vertex(su, {P[0] + cu[c] * ex / len, P[1] + cu[c] * ey / len, cv[c]}, cu[c], cv[c], cu[c] / len,
                           (cv[c] - R.z0) / (R.z1 - R.z0));
                walls.surfaces.push_back(su);
            }
        }
        // Added after the n walls, so the floor is plane n and the ceiling plane n + 1.
        const KilPlane floorPlane{0, 0, 1, R.z0}, ceilingPlane{0, 0, -1, -R.z1};
        for (const KilPlane& pl : {floorPlane, ceilingPlane}) {
            const bool isFloor = pl.nz > 0;
            const uint16_t planeIndex = static_cast<uint16_t>(s.surfacePlanes.size());
            s.planes.push_back(pl);
            s.surfacePlanes.push_back(pl);
            KilSurface su;
            su.plane = planeIndex;
            if (isFloor && paths) su.pathNode = pathBase + static_cast<int>(ri);
            for (int c = 0; c < n; ++c) {
                // The ceiling takes the outline backwards, since it is seen from below and would
                // otherwise face up, out of the room.
                const auto& q = R.corners[isFloor ? c : n - 1 - c];
                vertex(su, {q[0], q[1], isFloor ? R.z0 : R.z1}, q[0], q[1], (q[0] - lo[0]) / (hi[0] - lo[0]),
                       (q[1] - lo[1]) / (hi[1] - lo[1]));
            }
            (isFloor ? floor : walls).surfaces.push_back(su);
        }
        s.groups.push_back(floor);
        s.groups.push_back(walls);
        // The same chain as for a box, but its length follows the outline: four corners make 6
        // planes and leaves 6 and 7, five corners make 7 planes and leaves 7 and 8.
        const uint16_t count = static_cast<uint16_t>(s.planes.size()), openLeaf = count, solidLeaf = count + 1;
        for (uint16_t i = 0; i < count; ++i)
            s.treeNodes.push_back({i, 0, static_cast<uint16_t>(i + 1 < count ? i + 1 : openLeaf), solidLeaf});
        s.treeNodes.push_back({0, 1, 0, 0});
        s.treeNodes.push_back({0, 3, 0, 0});
    }
    for (KilSector& s : out) level.sectors.push_back(s);
    for (KilPathNode& n : nodes) level.pathNodes.push_back(n);
    return true;
}

// Lays out nx by ny square rooms, 100 high, with openings 40 wide and 80 high between neighbours.
// The openings sit at fixed distances of 30 to 70 from a room's corner whatever the size, so room
// has to be at least 70.
KilRooms kilWriter_GridRooms(int nx, int ny, float room)
{
    KilRooms rooms;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            KilBoxRoom r;
            r.min = {room * i, room * j, 0};
            // A room's max and its neighbour's min come from the same product, so they are equal
            // to the last bit, as the exact wall match in Build demands.
            r.max = {room * (i + 1), room * (j + 1), 100};
            rooms.AddRoom(r);
        }
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            // Rooms were added row by row, so the neighbour along x is one further and the one
            // along y is nx further. Joining just these two makes one join per shared wall: in a 3
            // by 2 grid, room 1 is joined to 2 and 4 here, and to 0 from room 0's turn.
            const int k = j * nx + i;
            if (i + 1 < nx) rooms.JoinRooms(k, k + 1, 0, room * j + 30, room * j + 70, 0, 80);
            if (j + 1 < ny) rooms.JoinRooms(k, k + nx, 1, room * i + 30, room * i + 70, 0, 80);
        }
    return rooms;
}

KilRooms kilWriter_TwoRooms()
{
    KilRooms rooms;
    // a keeps the default box of its type. The join below needs a wall that both boxes share, so a
    // change to either has to preserve it.
    KilBoxRoom a, b;
    b.min = {100, 0, 0};
    b.max = {200, 100, 100};
    rooms.AddRoom(a);
    rooms.AddRoom(b);
    rooms.JoinRooms(0, 1, 0, 30, 70, 0, 80);
    return rooms;
}

// Builds a test level with several kinds of floor: a hall, a ramp from it up to a room at 40, four
// steps of 8 up to a landing at 32, and two prisms on the hall's west side.
KilRooms kilWriter_RampAndSteps()
{
    KilRooms rooms;
    auto room = [&](KilVec3 lo, KilVec3 hi, float rise = 0) {
        KilBoxRoom r;
        r.min = lo;
        r.max = hi;
        r.rise = rise;
        r.riseAxis = 0;
        return rooms.AddRoom(r);
    };
    const int hall = room({0, 0, 0}, {200, 160, 120});
    const int ramp = room({200, 40, 0}, {360, 120, 140}, 40);
    const int upper = room({360, 20, 40}, {460, 140, 160});
    rooms.JoinRooms(hall, ramp, 0, 40, 120, 0, 80);
    // The opening begins at 40, exactly the ramp's height at its far end, which is the lowest
    // start that Build accepts there.
    rooms.JoinRooms(ramp, upper, 0, 40, 120, 40, 120);
    int below = hall;
    for (int i = 0; i < 4; ++i) {
        const float y0 = 160 + 20 * i;
        const float z = 8.0f * i;
        const int step = room({60, y0, z}, {140, y0 + 20, z + 100});
        // The opening starts at the upper floor, 8 above the floor of the room before it. For step
        // 2 that is 16 to 96, between floors at 8 and 16.
        rooms.JoinRooms(below, step, 1, 60, 140, z, z + 80);
        below = step;
    }
    const int landing = room({40, 240, 32}, {160, 300, 132});
    rooms.JoinRooms(below, landing, 1, 60, 140, 32, 112);
    // West of the hall, a wedge from its wall to a room turned 20 degrees
    // off the axes.
    const std::array<float, 2> ta = {-40, 30}, dir = {0.34202015f, 0.93969262f}, left = {-dir[1], dir[0]};
    // tb lies 100 units from ta along dir, so the edge the two prisms share is 100 long up to
    // rounding.
    const std::array<float, 2> tb = {ta[0] + 100 * dir[0], ta[1] + 100 * dir[1]};
    KilRooms::Prism wedge, turned;
    // Corners run counter-clockwise from above. Edge 0 lies on the hall's wall at x = 0, and edge
    // 2 runs from tb to ta.
    wedge.corners = {{0, 40}, {0, 120}, tb, ta};
    turned.corners = {ta, tb, {tb[0] + 80 * left[0], tb[1] + 80 * left[1]}, {ta[0] + 80 * left[0], ta[1] + 80 * left[1]}};
    wedge.z1 = turned.z1 = 100;
    rooms.prisms = {wedge, turned};
    // 10 to 70 along the edge from y = 40 opens the hall's wall from y = 50 to 110.
    rooms.prismJoins.push_back({0, 0, true, hall, 10, 70, 0, 80});
    // Edge 2 of the wedge matches edge 0 of the turned room, which runs from ta to tb. Both
    // outlines are built from the same two values, so the exact comparison of corners holds.
    rooms.prismJoins.push_back({0, 2, false, 1, 20, 80, 0, 80});
    return rooms;
}

// Fills r with a turn by yaw about z followed by one by pitch about x, in radians. A quarter turn
// of yaw takes (1, 0, 0) to (0, 1, 0). A pitch of exactly 0 leaves the third row and column exact,
// so kilWriter_Turn takes it as a turn about the vertical.
void kilWriter_TurnMatrix(double yaw, double pitch, double r[3][3])
{
    const double cz = std::cos(yaw), sz = std::sin(yaw), cx = std::cos(pitch), sx = std::sin(pitch);
    const double Rz[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
    const double Rx[3][3] = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Cleared here because the products are summed into the caller's array, which may hold
            // anything.
            r[i][j] = 0;
            for (int k = 0; k < 3; ++k) r[i][j] += Rx[i][k] * Rz[k][j];
        }
}
