#pragma once
// Writes KOD models (version 7 with bind matrices, any other with the
// 12-float bones) and the model block embedded in level
// files, with helpers for small fixtures.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct KodVertex {
    float pos[3] = {0, 0, 0};
    float normal[3] = {0, 0, 1};
    float u = 0, v = 0;
    uint32_t bone = 0;
    uint32_t color = 0xFFFFFFFFu;
};

struct KodBone {
    float rest[3] = {0, 0, 0};
    // Version 7: the bind matrix (x, y, z axes, position). Every other
    // version writes 12 floats whose last three are the rest offset.
    float bind[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    int16_t link1 = -1, link2 = -1, parent = -1;
};

struct KodMesh {
    int32_t material = 0;
    uint16_t numFaces = 0, numVertices = 0, minVertices = 0;
    uint8_t nameIndex = 0;
};

struct KodModel {
    uint32_t version = 7;
    std::vector<std::string> materials;
    std::vector<KodBone> bones;
    std::vector<std::string> names;
    std::vector<KodVertex> vertices;
    std::vector<uint16_t> collapse;   // written (and flag 0x1 set) when not empty
    std::vector<std::array<uint16_t, 3>> faces;
    std::vector<KodMesh> meshes;
    float bounds[6] = {-1, -1, -1, 1, 1, 1};
    // Counts written in place of the real ones (for refusal tests); -1 keeps them.
    int64_t numVerticesOverride = -1, numFacesOverride = -1;
};

// One mesh of six vertices in a strip with four faces, each vertex collapsing
// onto the one before it, at least three vertices kept: detail drops faces
// from the end one by one.
KodModel kodWriter_MakeStrip(const std::string& material = "stone");
// The strip with a chain of three bones and a second, empty mesh named
// "head": its vertices are shared out over the bones in turn.
KodModel kodWriter_MakeBoned();
std::vector<uint8_t> kodWriter_Write(const KodModel& model);
// The level-embedded block: materials, counts, vertices, faces, meshes,
// bounds and the extra 16-byte records.
std::vector<uint8_t> kodWriter_WriteEmbedded(const KodModel& model, const std::vector<std::array<float, 4>>& extra);
bool kodWriter_WriteFile(const std::string& path, const KodModel& model);
