/*
 * Turns a KodModel into bytes in two layouts, a model file of its own and the block embedded in
 * level files, and makes two small models to feed them. Both layouts share the helpers for
 * vertices, faces and meshes, so a change to one of those records changes both. Counts come before
 * the arrays they measure, in a fixed order, so the writes must not be reordered.
 */
#include "support/kodWriter.h"

#include <cstdio>

#include "base/stdBytes.h"

KodModel kodWriter_MakeStrip(const std::string& material)
{
    KodModel m;
    m.materials = {material};
    m.bones.resize(1);
    m.names = {"body"};
    for (int i = 0; i < 6; ++i) {
        KodVertex v;
        // Two rows along x: vertex 3 lies at x 1, z 1 and gets u 0.5, v 1.
        v.pos[0] = static_cast<float>(i / 2);
        v.pos[2] = static_cast<float>(i % 2);
        v.u = v.pos[0] / 2.0f;
        v.v = v.pos[2];
        m.vertices.push_back(v);
    }
    // Entry i is the vertex that i falls onto. Dropping vertex 5 turns it into 4, so face {3,5,4}
    // becomes {3,4,4} and vanishes.
    m.collapse = {0, 0, 1, 2, 3, 4};
    // Every second face swaps its order so that all four wind the same way.
    m.faces = {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}, {3, 5, 4}};
    KodMesh mesh;
    mesh.numFaces = 4;
    mesh.numVertices = 6;
    mesh.minVertices = 3;
    m.meshes = {mesh};
    m.bounds[0] = 0, m.bounds[1] = -0.5f, m.bounds[2] = 0, m.bounds[3] = 2, m.bounds[4] = 0.5f, m.bounds[5] = 1;
    return m;
}

KodModel kodWriter_MakeBoned()
{
    KodModel two = kodWriter_MakeStrip();
    two.bones.resize(3);
    two.bones[1].parent = 0;
    two.bones[2].parent = 1;
    two.names = {"body", "head"};
    two.meshes.push_back(two.meshes[0]);
    // No vertices or faces belong to this mesh, so the shared arrays need no additions.
    two.meshes[1].nameIndex = 1;
    two.meshes[1].numVertices = 0;
    two.meshes[1].numFaces = 0;
    two.meshes[1].minVertices = 0;
    for (size_t i = 0; i < two.vertices.size(); ++i) two.vertices[i].bone = uint32_t(i % 3);
    return two;
}

// 40 bytes a vertex: eight floats and two 32-bit words.
static void WriteArrays(StdByteWriter& w, const KodModel& m)
{
    for (const KodVertex& v : m.vertices) {
        for (float f : v.pos) w.F32(f);
        for (float f : v.normal) w.F32(f);
        w.F32(v.u);
        w.F32(v.v);
        w.U32(v.bone);
        w.U32(v.color);
    }
}

static void WriteFaces(StdByteWriter& w, const KodModel& m)
{
    for (const auto& f : m.faces)
        for (uint16_t x : f) w.U16(x);
}

// 28 bytes a mesh, padding included; the name index sits at byte 25.
static void WriteMeshes(StdByteWriter& w, const KodModel& m)
{
    for (const KodMesh& mesh : m.meshes) {
        w.I32(mesh.material);
        w.Zeros(12);
        w.U16(mesh.numFaces);
        w.U16(mesh.numVertices);
        w.U16(mesh.minVertices);
        w.Zeros(3);
        w.U8(mesh.nameIndex);
        w.Zeros(2);
    }
}

std::vector<uint8_t> kodWriter_Write(const KodModel& m)
{
    StdByteWriter w;
    w.U32(m.version);
    w.U32(static_cast<uint32_t>(m.materials.size()));
    for (const std::string& s : m.materials) w.FixedString(s, 32);
    w.U16(static_cast<uint16_t>(m.bones.size()));
    w.U16(static_cast<uint16_t>(m.names.size()));
    // An override changes the announced count alone; the arrays below keep their real length.
    w.U32(m.numVerticesOverride >= 0 ? static_cast<uint32_t>(m.numVerticesOverride)
                                     : static_cast<uint32_t>(m.vertices.size()));
    w.U32(m.numFacesOverride >= 0 ? static_cast<uint32_t>(m.numFacesOverride) : static_cast<uint32_t>(m.faces.size()));
    w.U16(static_cast<uint16_t>(m.meshes.size()));
    // Must agree with the collapse loop below, which writes nothing for an empty table.
    w.U32(m.collapse.empty() ? 0 : 1);
    for (float f : m.bounds) w.F32(f);
    for (const KodBone& b : m.bones) {
        // Version 7 alone has the 15-float bone: the rest offset, then the
        // bind matrix. Every other version has 12 floats, the rest offset last.
        if (m.version == 7) {
            for (float f : b.rest) w.F32(f);
            for (float f : b.bind) w.F32(f);
        } else {
            for (int i = 0; i < 9; ++i) w.F32(0);
            for (float f : b.rest) w.F32(f);
        }
        w.I16(b.link1);
        w.I16(b.link2);
        w.I16(b.parent);
    }
    for (const std::string& s : m.names) w.FixedString(s, 32);
    WriteArrays(w, m);
    for (uint16_t c : m.collapse) w.U16(c);
    WriteFaces(w, m);
    WriteMeshes(w, m);
    return w.Data();
}

// Has no version, bones or names, and puts the bounds after the meshes. The collapse table and the
// count overrides are not used.
std::vector<uint8_t> kodWriter_WriteEmbedded(const KodModel& m, const std::vector<std::array<float, 4>>& extra)
{
    StdByteWriter w;
    w.U32(static_cast<uint32_t>(m.materials.size()));
    for (const std::string& s : m.materials) w.FixedString(s, 32);
    w.U32(static_cast<uint32_t>(m.vertices.size()));
    w.U32(static_cast<uint32_t>(m.faces.size()));
    w.U16(static_cast<uint16_t>(m.meshes.size()));
    w.U32(0);
    WriteArrays(w, m);
    WriteFaces(w, m);
    WriteMeshes(w, m);
    for (float f : m.bounds) w.F32(f);
    w.U32(static_cast<uint32_t>(extra.size()));
    for (const auto& e : extra)
        for (float f : e) w.F32(f);
    return w.Data();
}

bool kodWriter_WriteFile(const std::string& path, const KodModel& m)
{
    std::vector<uint8_t> bytes = kodWriter_Write(m);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}
