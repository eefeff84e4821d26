// mkmodel: writes the sample tree's first model and its animation.
//
//   mkmodel MODEL.kod ANIM.kad
//   mkmodel box SIZE MATERIAL MODEL.kod
//
// The model is a post of two boxes, one over the other, each carried by its
// own bone (the upper bone a child of the lower), with the material "dflt".
// The animation bends the upper box to and fro about the x axis over 30
// frames and raises key tag 1 halfway through.
//
// The second form writes a box of SIZE units a side standing on its origin,
// one bone, with the given material: the sample tree's crates.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/kadWriter.h"
#include "support/kodWriter.h"

namespace {

void AddBox(KodModel& m, float half, float z0, float z1, uint32_t bone)
{
    const uint16_t base = static_cast<uint16_t>(m.vertices.size());
    const float xs[2] = {-half, half}, ys[2] = {-half, half}, zs[2] = {z0, z1};
    for (int i = 0; i < 8; ++i) {
        KodVertex v;
        v.pos[0] = xs[i & 1];
        v.pos[1] = ys[(i >> 1) & 1];
        v.pos[2] = zs[(i >> 2) & 1];
        for (int k = 0; k < 3; ++k) v.normal[k] = v.pos[k] / half;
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
    mesh.material = 0;
    mesh.numVertices = 8;
    mesh.numFaces = 12;
    mesh.minVertices = 8;
    mesh.nameIndex = static_cast<uint8_t>(bone);
    m.meshes.push_back(mesh);
    (void)base;
}

int Box(const char* pSize, const char* pMaterial, const char* pOut)
{
    const float size = static_cast<float>(std::atof(pSize));
    if (!(size > 0.0f && size <= 4096.0f) || !*pMaterial || std::strlen(pMaterial) > 31) {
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
    if (!kodWriter_WriteFile(pOut, m)) {
        std::fprintf(stderr, "mkmodel: cannot write %s\n", pOut);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "box") == 0) return Box(argv[2], argv[3], argv[4]);
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkmodel MODEL.kod ANIM.kad | mkmodel box SIZE MATERIAL MODEL.kod\n");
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
    if (!kodWriter_WriteFile(argv[1], m)) {
        std::fprintf(stderr, "mkmodel: cannot write %s\n", argv[1]);
        return 1;
    }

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
