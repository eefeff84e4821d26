// mkmodel: writes the sample tree's first model and its animation.
//
//   mkmodel MODEL.kod ANIM.kad
//   mkmodel box SIZE MATERIAL MODEL.kod
//   mkmodel slab WIDTH DEPTH HEIGHT MATERIAL MODEL.kod
//
// The model is a post of two boxes, one over the other, each carried by its
// own bone (the upper bone a child of the lower), with the material "dflt".
// The animation bends the upper box to and fro about the x axis over 30
// frames and raises key tag 1 halfway through.
//
// The second form writes a box of SIZE units a side standing on its origin,
// one bone, with the given material: the sample tree's crates. A slab is a
// box WIDTH along x, DEPTH along y and HEIGHT tall standing on its origin:
// the sample crypt's door.
//
//   mkmodel humanoid BODY SKIN MODEL.kod
//   mkmodel weapon LENGTH MATERIAL MODEL.kod
//   mkmodel motions ANIMDIR
//   mkmodel head BODY SKIN HAIR MODEL.kod
//   mkmodel headmotions ANIMDIR
//
// The humanoid is a figure of boxes, 74 units tall, on a skeleton of ten
// bones (root on the floor, pelvis, chest, head, each arm and hand, each
// leg), its clothes in the material BODY and its head and hands in SKIN; it
// faces +y. A weapon is the blade held in that skeleton's right hand, LENGTH
// units long: it has the humanoid's bones so that it is worn as a part of
// the figure. The motions are the humanoid's animations, written into ANIMDIR
// as "hum_<name>.kad": stand, idle, walk, run, strike (key tag 4 at the
// blow), hit, death (key tag 7 as the body lands) and spell (key tag 6 at the
// cast's moment).
//
// A head is the bust shown in the status bar's portrait frames, 2.2 units
// wide at the shoulders and about as tall, on three bones (neck, head and
// jaw): shoulders in BODY, neck, face and jaw in SKIN, hair and eyes in
// HAIR; it faces +y. The head motions are written as "hd_<name>.kad": idle
// (a slow look about), hurt (a flinch), torpor (the head sinks and stays)
// and frenzy (a shaking snarl, the jaw open).

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "support/kadWriter.h"
#include "support/kodWriter.h"
#include "toolArgs.h"

namespace {

// A box from lo to hi in the bone's own space, as one mesh of the material.
void AddBox(KodModel& m, const float lo[3], const float hi[3], uint32_t bone, int32_t material = 0)
{
    const float xs[2] = {lo[0], hi[0]}, ys[2] = {lo[1], hi[1]}, zs[2] = {lo[2], hi[2]};
    for (int i = 0; i < 8; ++i) {
        KodVertex v;
        v.pos[0] = xs[i & 1];
        v.pos[1] = ys[(i >> 1) & 1];
        v.pos[2] = zs[(i >> 2) & 1];
        // The normal points out from the box's middle.
        float n[3], len = 0.0f;
        for (int k = 0; k < 3; ++k) {
            n[k] = v.pos[k] - (lo[k] + hi[k]) * 0.5f;
            len += n[k] * n[k];
        }
        len = std::sqrt(len);
        for (int k = 0; k < 3; ++k) v.normal[k] = len > 0.0f ? n[k] / len : 0.0f;
        v.u = static_cast<float>(i & 1);
        v.v = static_cast<float>((i >> 2) & 1);
        v.bone = bone;
        m.vertices.push_back(v);
    }
    // Two triangles on each of the six sides, wound outward.
    const uint16_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        m.faces.push_back({static_cast<uint16_t>(q[0]), static_cast<uint16_t>(q[1]), static_cast<uint16_t>(q[2])});
        m.faces.push_back({static_cast<uint16_t>(q[0]), static_cast<uint16_t>(q[2]), static_cast<uint16_t>(q[3])});
    }
    KodMesh mesh;
    mesh.material = material;
    mesh.numVertices = 8;
    mesh.numFaces = 12;
    mesh.minVertices = 8;
    mesh.nameIndex = static_cast<uint8_t>(bone < m.names.size() ? bone : 0);
    m.meshes.push_back(mesh);
}

// A box standing on z0, half wide on x and y.
void AddBox(KodModel& m, float half, float z0, float z1, uint32_t bone)
{
    const float lo[3] = {-half, -half, z0}, hi[3] = {half, half, z1};
    AddBox(m, lo, hi, bone);
}

// The humanoid's skeleton: each bone's rest offset from its parent.
enum HumanoidBone : uint32_t { ROOT, PELVIS, CHEST, HEAD, RARM, RHAND, LARM, LHAND, RLEG, LLEG, NUMBONES };
struct BoneDef {
    const char* name;
    int16_t parent;
    float rest[3];
};
const BoneDef kSkeleton[NUMBONES] = {
    {"root", -1, {0, 0, 0}},    {"pelvis", ROOT, {0, 0, 38}}, {"chest", PELVIS, {0, 0, 0}},
    {"head", CHEST, {0, 0, 25}}, {"rarm", CHEST, {10.5f, 0, 22}}, {"rhand", RARM, {0, 0, -20}},
    {"larm", CHEST, {-10.5f, 0, 22}}, {"lhand", LARM, {0, 0, -20}}, {"rleg", PELVIS, {4.5f, 0, 0}},
    {"lleg", PELVIS, {-4.5f, 0, 0}},
};

void HumanoidSkeleton(KodModel& m)
{
    m.bones.resize(NUMBONES);
    m.names.clear();
    for (uint32_t b = 0; b < NUMBONES; ++b) {
        m.names.push_back(kSkeleton[b].name);
        m.bones[b].parent = kSkeleton[b].parent;
        for (int k = 0; k < 3; ++k) m.bones[b].rest[k] = kSkeleton[b].rest[k];
    }
    m.bounds[0] = -16, m.bounds[1] = -16, m.bounds[2] = 0, m.bounds[3] = 16, m.bounds[4] = 16, m.bounds[5] = 74;
}

bool Write(const char* pOut, const KodModel& m)
{
    if (kodWriter_WriteFile(pOut, m)) return true;
    std::fprintf(stderr, "mkmodel: cannot write %s\n", pOut);
    return false;
}

int Humanoid(const char* pBody, const char* pSkin, const char* pOut)
{
    if (!*pBody || !*pSkin || std::strlen(pBody) > 31 || std::strlen(pSkin) > 31) {
        std::fprintf(stderr, "mkmodel: a humanoid needs two material names of up to 31 characters\n");
        return 2;
    }
    KodModel m;
    m.materials = {pBody, pSkin};
    HumanoidSkeleton(m);
    struct Part {
        uint32_t bone;
        float lo[3], hi[3];
        int32_t material;
    };
    const Part parts[] = {
        {PELVIS, {-7, -4, -4}, {7, 4, 2}, 0},      {CHEST, {-8, -4.5f, 0}, {8, 4.5f, 24}, 0},
        {HEAD, {-4.5f, -5, 0}, {4.5f, 5, 11}, 1},   {RARM, {-2.5f, -2.5f, -20}, {2.5f, 2.5f, 1}, 0},
        {RHAND, {-2, -2, -5}, {2, 2, 0}, 1},        {LARM, {-2.5f, -2.5f, -20}, {2.5f, 2.5f, 1}, 0},
        {LHAND, {-2, -2, -5}, {2, 2, 0}, 1},        {RLEG, {-3, -3, -38}, {3, 3, 0}, 0},
        {LLEG, {-3, -3, -38}, {3, 3, 0}, 0},
    };
    for (const Part& p : parts) AddBox(m, p.lo, p.hi, p.bone, p.material);
    return Write(pOut, m) ? 0 : 1;
}

int Weapon(const char* pLength, const char* pMaterial, const char* pOut)
{
    float length = 0.0f;
    if (!toolArgs_Float(pLength, &length) || !(length > 0.0f && length <= 200.0f) || !*pMaterial || std::strlen(pMaterial) > 31) {
        std::fprintf(stderr, "mkmodel: a weapon needs a length of up to 200 and a material name of up to 31 characters\n");
        return 2;
    }
    KodModel m;
    m.materials = {pMaterial};
    HumanoidSkeleton(m);
    // The grip in the fist, a guard below it, and the blade going on from
    // the arm, so that a swing of the arm is a stroke of the blade.
    const float grip[2][3] = {{-1, -1, -5}, {1, 1, 1}};
    const float guard[2][3] = {{-4, -1, -6.5f}, {4, 1, -5}};
    const float blade[2][3] = {{-0.6f, -1.6f, -6.5f - length}, {0.6f, 1.6f, -6.5f}};
    AddBox(m, grip[0], grip[1], RHAND);
    AddBox(m, guard[0], guard[1], RHAND);
    AddBox(m, blade[0], blade[1], RHAND);
    return Write(pOut, m) ? 0 : 1;
}

// A curve through the points (frame, x, y, z), straight between them and
// held at the last one.
KadCurve Curve(uint32_t bone, std::initializer_list<std::array<float, 4>> points, uint32_t kind = 0)
{
    KadCurve c;
    c.bone = bone;
    c.kind = kind;
    const std::vector<std::array<float, 4>> p(points);
    for (size_t i = 0; i < p.size(); ++i) {
        const float value[3] = {p[i][1], p[i][2], p[i][3]};
        float change[3] = {0, 0, 0};
        float length = 0.0f;
        if (i + 1 < p.size()) {
            length = p[i + 1][0] - p[i][0];
            for (int k = 0; k < 3; ++k) change[k] = p[i + 1][k + 1] - p[i][k + 1];
        }
        c.keys.push_back(kadWriter_LinearKey(p[i][0], length, value, change));
    }
    return c;
}

struct Anim {
    const char* name;
    KadAnimation a;
};

// Writes each animation into the folder as "<prefix>_<name>.kad".
int WriteAnims(const char* pDir, const char* pPrefix, const std::vector<Anim>& out)
{
    for (const Anim& a : out) {
        char path[4096];
        if (std::snprintf(path, sizeof path, "%s/%s_%s.kad", pDir, pPrefix, a.name) >= static_cast<int>(sizeof path)) {
            std::fprintf(stderr, "mkmodel: the folder name is too long\n");
            return 2;
        }
        if (!kadWriter_WriteFile(path, a.a)) {
            std::fprintf(stderr, "mkmodel: cannot write %s\n", path);
            return 1;
        }
    }
    return 0;
}

int Motions(const char* pDir)
{
    std::vector<Anim> out;
    auto add = [&out](const char* name, float duration, std::vector<KadCurve> curves, std::vector<KadTag> tags) {
        KadAnimation a;
        a.duration = duration;
        a.curves = std::move(curves);
        a.tags = std::move(tags);
        out.push_back({name, a});
    };
    // Rotations are degrees about x, y and z; about x a limb hanging down
    // swings forward for a positive angle.
    add("stand", 60, {Curve(CHEST, {{0, 0, 0, 0}, {30, 2, 0, 0}, {60, 0, 0, 0}})}, {});
    add("idle", 60,
        {Curve(HEAD, {{0, 0, 0, 0}, {15, 0, 0, 30}, {40, 0, 0, -30}, {60, 0, 0, 0}}),
         Curve(CHEST, {{0, 0, 0, 0}, {30, 0, 0, 8}, {60, 0, 0, 0}})},
        {});
    auto gait = [](float swing, float lean, float len) {
        const float h = len * 0.5f;
        return std::vector<KadCurve>{
            Curve(RLEG, {{0, swing, 0, 0}, {h, -swing, 0, 0}, {len, swing, 0, 0}}),
            Curve(LLEG, {{0, -swing, 0, 0}, {h, swing, 0, 0}, {len, -swing, 0, 0}}),
            Curve(RARM, {{0, -swing, 0, 0}, {h, swing, 0, 0}, {len, -swing, 0, 0}}),
            Curve(LARM, {{0, swing, 0, 0}, {h, -swing, 0, 0}, {len, swing, 0, 0}}),
            Curve(CHEST, {{0, -lean, 0, 0}, {len, -lean, 0, 0}}),
        };
    };
    add("walk", 30, gait(25, 3, 30), {{0, 0}, {15, 1}});
    add("run", 20, gait(45, 12, 20), {{0, 0}, {10, 1}});
    // The arm goes up and back, then down ahead of her: the blow is struck
    // as the arm comes level.
    add("strike", 30,
        {Curve(RARM, {{0, 0, 0, 0}, {10, 150, 0, -20}, {18, 80, 0, 10}, {24, 60, 0, 10}, {30, 0, 0, 0}}),
         Curve(CHEST, {{0, 0, 0, 0}, {10, -8, 0, -20}, {18, 10, 0, 15}, {30, 0, 0, 0}}),
         Curve(LARM, {{0, 0, 0, 0}, {10, 30, 0, 0}, {30, 0, 0, 0}})},
        {{17, 4}});
    add("hit", 15,
        {Curve(CHEST, {{0, 0, 0, 0}, {4, -25, 0, 0}, {15, 0, 0, 0}}),
         Curve(HEAD, {{0, 0, 0, 0}, {4, -20, 0, 0}, {15, 0, 0, 0}}),
         Curve(RARM, {{0, 0, 0, 0}, {4, 30, 0, 0}, {15, 0, 0, 0}}),
         Curve(LARM, {{0, 0, 0, 0}, {4, 30, 0, 0}, {15, 0, 0, 0}})},
        {});
    // The knees give and the body falls back flat on the floor.
    add("death", 30,
        {Curve(ROOT, {{0, 0, 0, 0}, {8, -10, 0, 0}, {22, 88, 0, 0}, {30, 88, 0, 0}}),
         Curve(RARM, {{0, 0, 0, 0}, {22, 160, 0, -30}, {30, 160, 0, -30}}),
         Curve(LARM, {{0, 0, 0, 0}, {22, 160, 0, 30}, {30, 160, 0, 30}}),
         Curve(HEAD, {{0, 0, 0, 0}, {22, 20, 0, 0}, {30, 20, 0, 0}})},
        {{22, 7}});
    // Both hands are raised ahead and thrust out at the cast's moment.
    add("spell", 30,
        {Curve(RARM, {{0, 0, 0, 0}, {12, 120, 0, 0}, {16, 95, 0, 0}, {30, 0, 0, 0}}),
         Curve(LARM, {{0, 0, 0, 0}, {12, 120, 0, 0}, {16, 95, 0, 0}, {30, 0, 0, 0}}),
         Curve(HEAD, {{0, 0, 0, 0}, {12, -10, 0, 0}, {30, 0, 0, 0}})},
        {{16, 6}});
    return WriteAnims(pDir, "hum", out);
}

// The head's skeleton: the neck on the shoulders' base, the head on it, the
// jaw at the front of the head's bottom.
enum HeadBone : uint32_t { NECK, SKULL, JAW, NUMHEADBONES };

int Head(const char* pBody, const char* pSkin, const char* pHair, const char* pOut)
{
    for (const char* p : {pBody, pSkin, pHair})
        if (!*p || std::strlen(p) > 31) {
            std::fprintf(stderr, "mkmodel: a head needs three material names of up to 31 characters\n");
            return 2;
        }
    KodModel m;
    m.materials = {pBody, pSkin, pHair};
    m.names = {"neck", "head", "jaw"};
    m.bones.resize(NUMHEADBONES);
    m.bones[SKULL].parent = NECK;
    m.bones[SKULL].rest[2] = 0.7f;
    m.bones[JAW].parent = SKULL;
    m.bones[JAW].rest[1] = 0.1f;
    m.bones[JAW].rest[2] = 0.3f;
    struct Part {
        uint32_t bone;
        float lo[3], hi[3];
        int32_t material;
    };
    const Part parts[] = {
        {NECK, {-1.0f, -0.35f, 0.0f}, {1.0f, 0.35f, 0.45f}, 0},       // shoulders
        {NECK, {-0.25f, -0.25f, 0.4f}, {0.25f, 0.25f, 0.8f}, 1},      // neck
        {SKULL, {-0.55f, -0.6f, 0.3f}, {0.55f, 0.6f, 1.3f}, 1},       // face
        {SKULL, {-0.6f, -0.7f, 1.0f}, {0.6f, 0.5f, 1.45f}, 2},        // hair on top and behind
        {SKULL, {-0.6f, -0.7f, 0.5f}, {0.6f, -0.45f, 1.0f}, 2},
        {SKULL, {-0.38f, 0.58f, 0.8f}, {-0.18f, 0.66f, 0.95f}, 2},    // eyes
        {SKULL, {0.18f, 0.58f, 0.8f}, {0.38f, 0.66f, 0.95f}, 2},
        {JAW, {-0.45f, -0.5f, -0.2f}, {0.45f, 0.55f, 0.05f}, 1},      // jaw and chin
    };
    for (const Part& p : parts) AddBox(m, p.lo, p.hi, p.bone, p.material);
    m.bounds[0] = -1.0f, m.bounds[1] = -0.7f, m.bounds[2] = 0.0f;
    m.bounds[3] = 1.0f, m.bounds[4] = 0.7f, m.bounds[5] = 2.15f;
    return Write(pOut, m) ? 0 : 1;
}

int HeadMotions(const char* pDir)
{
    std::vector<Anim> out;
    auto add = [&out](const char* name, float duration, std::vector<KadCurve> curves) {
        KadAnimation a;
        a.duration = duration;
        a.curves = std::move(curves);
        out.push_back({name, a});
    };
    add("idle", 90, {Curve(SKULL, {{0, 0, 0, 0}, {30, 0, 0, 15}, {60, 4, 0, -15}, {90, 0, 0, 0}})});
    add("hurt", 15, {Curve(SKULL, {{0, 0, 0, 0}, {4, -20, 8, 0}, {15, 0, 0, 0}}),
                     Curve(JAW, {{0, 0, 0, 0}, {4, -15, 0, 0}, {15, 0, 0, 0}})});
    add("torpor", 30, {Curve(SKULL, {{0, 0, 0, 0}, {30, 35, 0, 10}}), Curve(JAW, {{0, 0, 0, 0}, {30, -8, 0, 0}})});
    add("frenzy", 20, {Curve(SKULL, {{0, 0, 0, 0}, {5, -10, 0, 12}, {10, -10, 0, -12}, {15, -10, 0, 12}, {20, 0, 0, 0}}),
                       Curve(JAW, {{0, -20, 0, 0}, {20, -20, 0, 0}})});
    return WriteAnims(pDir, "hd", out);
}

int Box(const char* pSize, const char* pMaterial, const char* pOut)
{
    float size = 0.0f;
    if (!toolArgs_Float(pSize, &size) || !(size > 0.0f && size <= 4096.0f) || !*pMaterial || std::strlen(pMaterial) > 31) {
        std::fprintf(stderr, "mkmodel: a box needs a size of up to 4096 and a material name of up to 31 characters\n");
        return 2;
    }
    KodModel m;
    m.materials = {pMaterial};
    m.names = {"box"};
    m.bones.resize(1);
    AddBox(m, size * 0.5f, 0.0f, size, 0);
    const float h = size * 0.5f;
    m.bounds[0] = -h, m.bounds[1] = -h, m.bounds[2] = 0, m.bounds[3] = h, m.bounds[4] = h, m.bounds[5] = size;
    return Write(pOut, m) ? 0 : 1;
}

int Slab(const char* pWidth, const char* pDepth, const char* pHeight, const char* pMaterial, const char* pOut)
{
    float size[3] = {};
    const char* const texts[3] = {pWidth, pDepth, pHeight};
    for (int i = 0; i < 3; ++i)
        if (!toolArgs_Float(texts[i], &size[i]) || !(size[i] > 0.0f && size[i] <= 4096.0f)) {
            std::fprintf(stderr, "mkmodel: a slab needs a width, a depth and a height of up to 4096\n");
            return 2;
        }
    if (!*pMaterial || std::strlen(pMaterial) > 31) {
        std::fprintf(stderr, "mkmodel: a material name has up to 31 characters\n");
        return 2;
    }
    KodModel m;
    m.materials = {pMaterial};
    m.names = {"slab"};
    m.bones.resize(1);
    const float lo[3] = {-size[0] * 0.5f, -size[1] * 0.5f, 0.0f}, hi[3] = {size[0] * 0.5f, size[1] * 0.5f, size[2]};
    // Each side has its own four corners with the side's normal: shared
    // corners lean their normals out along the other sides too, and a broad
    // side with a light before its middle would then stay black.
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            const int a = (axis + 1) % 3, b = (axis + 2) % 3;
            const float corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            const uint16_t first = static_cast<uint16_t>(m.vertices.size());
            for (const auto& c : corner) {
                KodVertex v;
                v.pos[axis] = side ? hi[axis] : lo[axis];
                v.pos[a] = c[0] ? hi[a] : lo[a];
                v.pos[b] = c[1] ? hi[b] : lo[b];
                v.normal[0] = v.normal[1] = v.normal[2] = 0.0f;
                v.normal[axis] = side ? 1.0f : -1.0f;
                v.u = c[0];
                v.v = c[1];
                m.vertices.push_back(v);
            }
            // Corners go round a, then b: that winds outward on the high side.
            const uint16_t q[4] = {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2),
                                   static_cast<uint16_t>(first + 3)};
            if (side) {
                m.faces.push_back({q[0], q[1], q[2]});
                m.faces.push_back({q[0], q[2], q[3]});
            } else {
                m.faces.push_back({q[0], q[2], q[1]});
                m.faces.push_back({q[0], q[3], q[2]});
            }
        }
    KodMesh mesh;
    mesh.numVertices = 24;
    mesh.numFaces = 12;
    mesh.minVertices = 24;
    m.meshes.push_back(mesh);
    for (int k = 0; k < 3; ++k) m.bounds[k] = lo[k], m.bounds[k + 3] = hi[k];
    return Write(pOut, m) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "box") == 0) return Box(argv[2], argv[3], argv[4]);
    if (argc == 7 && std::strcmp(argv[1], "slab") == 0) return Slab(argv[2], argv[3], argv[4], argv[5], argv[6]);
    if (argc == 5 && std::strcmp(argv[1], "humanoid") == 0) return Humanoid(argv[2], argv[3], argv[4]);
    if (argc == 5 && std::strcmp(argv[1], "weapon") == 0) return Weapon(argv[2], argv[3], argv[4]);
    if (argc == 3 && std::strcmp(argv[1], "motions") == 0) return Motions(argv[2]);
    if (argc == 6 && std::strcmp(argv[1], "head") == 0) return Head(argv[2], argv[3], argv[4], argv[5]);
    if (argc == 3 && std::strcmp(argv[1], "headmotions") == 0) return HeadMotions(argv[2]);
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: mkmodel MODEL.kod ANIM.kad | mkmodel box SIZE MATERIAL MODEL.kod | mkmodel slab WIDTH DEPTH "
                     "HEIGHT MATERIAL MODEL.kod | mkmodel humanoid BODY "
                     "SKIN MODEL.kod | mkmodel weapon LENGTH MATERIAL MODEL.kod | mkmodel motions ANIMDIR | mkmodel head BODY "
                     "SKIN HAIR MODEL.kod | mkmodel headmotions ANIMDIR\n");
        return 2;
    }
    KodModel m;
    m.materials = {"dflt"};
    m.names = {"lower", "upper"};
    m.bones.resize(2);
    m.bones[1].parent = 0;
    m.bones[1].rest[2] = 1.0f;
    AddBox(m, 0.5f, 0.0f, 1.0f, 0);
    AddBox(m, 0.5f, 0.0f, 1.0f, 1);  // in the upper bone's own space
    m.bounds[0] = -1, m.bounds[1] = -1, m.bounds[2] = 0, m.bounds[3] = 1, m.bounds[4] = 1, m.bounds[5] = 2;
    if (!Write(argv[1], m)) return 1;

    KadAnimation a;
    a.duration = 30.0f;
    KadCurve bend;
    bend.bone = 1;
    const float start[3] = {-30, 0, 0}, there[3] = {60, 0, 0}, back[3] = {30, 0, 0}, down[3] = {-60, 0, 0};
    bend.keys.push_back(kadWriter_LinearKey(0, 15, start, there));
    bend.keys.push_back(kadWriter_LinearKey(15, 15, back, down));
    a.curves.push_back(bend);
    a.tags.push_back({15.0f, 1});
    if (!kadWriter_WriteFile(argv[2], a)) {
        std::fprintf(stderr, "mkmodel: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
