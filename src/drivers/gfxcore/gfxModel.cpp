// Model instances: every mesh that is not hidden, its faces at the instance's
// current detail, each vertex carried by its bone's clip transform (which the
// front end computed for this draw), lit by the lights added for this model
// (or, without any, by the instance's light colour), coloured by its baked
// lighting and vertex colour and faded by its alpha; then the rollover glow
// (in the highlight colour the UI chose) and the material shell as additive
// passes over the same faces.
#include "gfxCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Render/renderMaterial.h"
#include "Render/renderModel.h"

namespace {

// A mesh's faces as drawn: the vertices they use, each once, and three
// corners a face into them; as whole triangles (g_modelTris) only for the
// passes laid over them.
std::vector<GfxVertex> g_modelVerts;
std::vector<uint32_t> g_modelCorners;
std::vector<GfxVertex> g_modelTris;
std::vector<uint32_t> g_meshOrder;
std::vector<GfxVertex> g_meshVerts;  // a mesh's vertices in clip space, lit
std::vector<uint8_t> g_meshVertOk;
std::vector<uint32_t> g_meshVertSlot;  // per mesh vertex: its place in g_modelVerts, or kNoSlot
std::vector<double> g_meshVertXYW;     // per mesh vertex: its clip x, y and w, for the faces' turn
constexpr uint32_t kNoSlot = ~0u;
std::vector<int8_t> g_boneTurn;  // per bone: gfxModel_BoneTurn, 2 not yet taken

float gfxModel_Unit(float v)
{
    if (!(v >= 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

// One vertex of the mesh through its bone into clip space.
bool gfxModel_Vertex(const RenderModelInstance* inst, const RenderModelVertex& src, float push, GfxVertex* out)
{
    uint32_t bone = src.bone < inst->pModel->numBones ? src.bone : 0;
    const float* m = inst->pBoneStates[bone].clip.m;
    float x = src.pos[0] + src.normal[0] * push, y = src.pos[1] + src.normal[1] * push;
    float z = src.pos[2] + src.normal[2] * push;
    out->x = m[0] * x + m[4] * y + m[8] * z + m[12];
    out->y = m[1] * x + m[5] * y + m[9] * z + m[13];
    float depth = m[2] * x + m[6] * y + m[10] * z + m[14];
    out->w = m[3] * x + m[7] * y + m[11] * z + m[15];
    // The projection maps depth to 0..1; OpenGL clips to -w..w.
    out->z = 2.0f * depth - out->w;
    out->u = src.u;
    out->v = 1.0f - src.v;
    return std::isfinite(out->x) && std::isfinite(out->y) && std::isfinite(out->z) && std::isfinite(out->w);
}

// Each level of a byte as a level of 0..1, divided out once: every vertex of
// a crowd takes two colours apart.
struct GfxByteLevels {
    float level[256];
    GfxByteLevels()
    {
        for (int i = 0; i < 256; ++i) level[i] = static_cast<float>(i) / 255.0f;
    }
};
const GfxByteLevels g_byteLevels;

void gfxModel_Color(uint32_t argb, float* rgba)
{
    const float* level = g_byteLevels.level;
    rgba[0] *= level[(argb >> 16) & 0xFF];
    rgba[1] *= level[(argb >> 8) & 0xFF];
    rgba[2] *= level[argb & 0xFF];
    rgba[3] *= level[(argb >> 24) & 0xFF];
}

// The light falling on every vertex of a mesh: the ambient level plus every
// light added since the last clear. Point and spot lights fade linearly to
// nothing at their range and follow the angle to the surface; a spot light
// also needs the vertex inside its cone; an inverse-square light divides by
// 1 + falloff x distance squared; a constant light falls everywhere alike.
// The vertices are carried into the world first, then each light is taken
// over all of them in a loop without branches, so that the compiler works
// on several vertices at once: a crowd lights thousands of vertices a frame.
// The result is left in g_litR, g_litG and g_litB, held to 0..1.
std::vector<float> g_lit;
const float* g_litR = nullptr;
const float* g_litG = nullptr;
const float* g_litB = nullptr;

// A light's colour channel, 0..255, as a level of 0..1. One that is no
// number lights nothing: the lights' loops multiply it by 0 where they do
// not reach, which would leave NaN on every vertex.
float gfxModel_Channel(float c) { return std::isfinite(c) ? c / 255.0f : 0.0f; }

// One point, spot or inverse-square light over the n vertices carried into
// the world (g_lit's arrays), added into their light. Each kind is a loop of
// its own, without branches.
template <bool InvSquare, bool Ranged, bool Spot>
void gfxModel_AddLight(const RenderLight& L, uint32_t n, const float* __restrict px, const float* __restrict py,
                       const float* __restrict pz, const float* __restrict nx, const float* __restrict ny,
                       const float* __restrict nz, const float* __restrict hasNormal, float* __restrict r,
                       float* __restrict g, float* __restrict b)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float lr = gfxModel_Channel(L.color[0]), lg = gfxModel_Channel(L.color[1]), lb = gfxModel_Channel(L.color[2]);
    const float intensity = L.intensity, falloff = L.falloff, range = L.range, threshold = L.coneThreshold;
    const float lx = L.position[0], ly = L.position[1], lz = L.position[2];
    const float dirX = L.direction[0], dirY = L.direction[1], dirZ = L.direction[2];
    for (uint32_t i = 0; i < n; ++i) {
        float dx = lx - px[i], dy = ly - py[i], dz = lz - pz[i];
        const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float inv = 1.0f / (dist > 0.0f ? dist : 1.0f);
        dx *= inv;
        dy *= inv;
        dz *= inv;
        const float dot = nx[i] * dx + ny[i] * dy + nz[i] * dz;
        const float facing = hasNormal[i] > 0.0f ? dot : 1.0f;
        // Each test that fails sets k to 0; the compiler turns the choices
        // into masks and works on several vertices at once. A NaN facing is
        // not turned away here; its k fails the last test.
        float k = intensity * facing;
        k = facing <= 0.0f ? 0.0f : k;
        if constexpr (InvSquare) k /= 1.0f + falloff * dist * dist;
        if constexpr (Ranged) {
            k *= 1.0f - dist / range;
            k = dist < range ? k : 0.0f;
        }
        if constexpr (Spot) k = -(dx * dirX + dy * dirY + dz * dirZ) < threshold ? 0.0f : k;
        // NaN and infinity fail both tests and add nothing.
        k = (k > 0.0f && k < kInf) ? k : 0.0f;
        r[i] += lr * k;
        g[i] += lg * k;
        b[i] += lb * k;
    }
}

void gfxModel_LightMesh(const RenderModelInstance* inst, const RenderModelMesh* mesh, uint32_t n)
{
    g_lit.resize(static_cast<size_t>(n) * 10);
    float* const px = g_lit.data();
    float* const py = px + n;
    float* const pz = py + n;
    float* const nx = pz + n;
    float* const ny = nx + n;
    float* const nz = ny + n;
    float* const hasNormal = nz + n;  // 1 where the normal has a length, else 0
    float* const r = hasNormal + n;
    float* const g = r + n;
    float* const b = g + n;
    const uint32_t numBones = inst->pModel->numBones;
    for (uint32_t i = 0; i < n; ++i) {
        const RenderModelVertex& v = mesh->pVertices[i];
        const Matrix34& m = inst->pBoneStates[v.bone < numBones ? v.bone : 0].boneToWorld;
        px[i] = m.x[0] * v.pos[0] + m.y[0] * v.pos[1] + m.z[0] * v.pos[2] + m.pos[0];
        py[i] = m.x[1] * v.pos[0] + m.y[1] * v.pos[1] + m.z[1] * v.pos[2] + m.pos[1];
        pz[i] = m.x[2] * v.pos[0] + m.y[2] * v.pos[1] + m.z[2] * v.pos[2] + m.pos[2];
        float x = m.x[0] * v.normal[0] + m.y[0] * v.normal[1] + m.z[0] * v.normal[2];
        float y = m.x[1] * v.normal[0] + m.y[1] * v.normal[1] + m.z[1] * v.normal[2];
        float z = m.x[2] * v.normal[0] + m.y[2] * v.normal[1] + m.z[2] * v.normal[2];
        const float len = std::sqrt(x * x + y * y + z * z);
        const bool has = len > 0.0f;
        const float inv = 1.0f / (has ? len : 1.0f);
        nx[i] = x * inv;
        ny[i] = y * inv;
        nz[i] = z * inv;
        hasNormal[i] = has ? 1.0f : 0.0f;
    }
    float ambient[3];
    for (int c = 0; c < 3; ++c) ambient[c] = gfx.ambient[c] > 1.0f ? gfx.ambient[c] / 255.0f : gfx.ambient[c];
    for (uint32_t i = 0; i < n; ++i) r[i] = ambient[0], g[i] = ambient[1], b[i] = ambient[2];
    constexpr float kInf = std::numeric_limits<float>::infinity();
    for (const RenderLight& L : gfx.aLights) {
        if (L.type == RENDER_LIGHT_CONSTANT) {
            const float lr = gfxModel_Channel(L.color[0]), lg = gfxModel_Channel(L.color[1]);
            const float lb = gfxModel_Channel(L.color[2]);
            const float intensity = L.intensity;
            // NaN and infinity fail both tests and add nothing.
            if (!(intensity > 0.0f && intensity < kInf)) continue;
            for (uint32_t i = 0; i < n; ++i) {
                r[i] += lr * intensity;
                g[i] += lg * intensity;
                b[i] += lb * intensity;
            }
            continue;
        }
        const bool ranged = L.range > 0.0f;
        auto* add = gfxModel_AddLight<false, false, false>;
        if (L.type == RENDER_LIGHT_INVSQUARE) add = gfxModel_AddLight<true, false, false>;
        else if (L.type == RENDER_LIGHT_SPOT && ranged) add = gfxModel_AddLight<false, true, true>;
        else if (L.type == RENDER_LIGHT_SPOT) add = gfxModel_AddLight<false, false, true>;
        else if (ranged) add = gfxModel_AddLight<false, true, false>;
        add(L, n, px, py, pz, nx, ny, nz, hasNormal, r, g, b);
    }
    for (uint32_t i = 0; i < n; ++i) {
        r[i] = gfxModel_Unit(r[i]);
        g[i] = gfxModel_Unit(g[i]);
        b[i] = gfxModel_Unit(b[i]);
    }
    g_litR = r;
    g_litG = g;
    g_litB = b;
}

// Whether a bone's clip transform keeps the turn of what it carries (+1) or
// mirrors it (-1): the sign of its determinant, 0 when it flattens. Where w
// is above 0 a face keeps or loses its turn on the screen by this sign.
int8_t gfxModel_BoneTurn(const RenderModelInstance* inst, uint32_t bone)
{
    const float* m = inst->pBoneStates[bone].clip.m;
    auto at = [m](int r, int c) { return static_cast<double>(m[c * 4 + r]); };
    double det = 0.0;
    for (int c = 0; c < 4; ++c) {
        // The minor of row 0, column c.
        int cols[3], n = 0;
        for (int k = 0; k < 4; ++k)
            if (k != c) cols[n++] = k;
        const double minor = at(1, cols[0]) * (at(2, cols[1]) * at(3, cols[2]) - at(2, cols[2]) * at(3, cols[1])) -
                             at(1, cols[1]) * (at(2, cols[0]) * at(3, cols[2]) - at(2, cols[2]) * at(3, cols[0])) +
                             at(1, cols[2]) * (at(2, cols[0]) * at(3, cols[1]) - at(2, cols[1]) * at(3, cols[0]));
        det += ((c & 1) ? -1.0 : 1.0) * at(0, c) * minor;
    }
    if (!std::isfinite(det) || det == 0.0) return 0;
    return det > 0.0 ? 1 : -1;
}

// The faces of one mesh state as corners into the vertices they use
// (g_modelCorners, g_modelVerts); false when nothing can be drawn. Each
// vertex is carried and lit once, then its faces are put together from the
// vertices. Where bMayCull (the faces cover what they are drawn over), a
// one-sided mesh (its material not two-sided) whose faces all turn one way
// (the mesh's facing, from its normals) leaves out the faces that turn their
// back to the eye; a face that reaches behind the eye, or
// faces of a mesh whose bones turn it different ways or whose detail was
// lowered (collapsed faces may turn over), are all kept. *pOpaque tells
// whether every vertex's colour came out fully opaque.
bool gfxModel_MeshTriangles(const RenderModelInstance* inst, const RenderMeshState& s, const float* base, float push,
                            bool bLit, bool bMayCull = false, bool* pOpaque = nullptr)
{
    g_modelVerts.clear();
    g_modelCorners.clear();
    const RenderModelMesh* mesh = s.pMesh;
    if (!mesh || !s.pFaces) return false;
    const uint32_t numVertices = mesh->numVertices;
    g_meshVerts.resize(numVertices);
    g_meshVertOk.resize(numVertices);
    g_meshVertSlot.assign(numVertices, kNoSlot);
    g_boneTurn.assign(inst->pModel->numBones ? inst->pModel->numBones : 1, 2);
    int turn = 2;  // not yet known
    bool opaque = true;
    const bool bLights = bLit && !gfx.aLights.empty();
    if (bLights) gfxModel_LightMesh(inst, mesh, numVertices);
    for (uint32_t i = 0; i < numVertices; ++i) {
        const RenderModelVertex& v = mesh->pVertices[i];
        GfxVertex& out = g_meshVerts[i];
        g_meshVertOk[i] = gfxModel_Vertex(inst, v, push, &out);
        float c[4] = {base[0], base[1], base[2], base[3]};
        if (bLights) c[0] = g_litR[i], c[1] = g_litG[i], c[2] = g_litB[i];
        if (bLit) {
            gfxModel_Color(v.color, c);
            if (s.pLighting) gfxModel_Color(s.pLighting[i] | 0xFF000000u, c);
        }
        out.r = c[0], out.g = c[1], out.b = c[2], out.a = c[3];
        opaque = opaque && c[3] >= 1.0f;
        const uint32_t bone = v.bone < inst->pModel->numBones ? v.bone : 0;
        int8_t& bt = g_boneTurn[bone];
        if (bt == 2) bt = gfxModel_BoneTurn(inst, bone);
        turn = turn == 2 || turn == bt ? bt : 0;
    }
    if (pOpaque) *pOpaque = opaque;
    const bool bOneSided = bMayCull && !(s.pMaterial && (s.pMaterial->flags & RENDERMATERIAL_TWOSIDED));
    const bool bWhole = !mesh->pCollapse || s.vertexLimit >= numVertices;
    // Faces whose corners go round one way on the screen (the sign of the
    // determinant of their x, y, w rows, which is the sign of their area where
    // every w is above 0) look at the eye; the others are left out.
    const double back = bOneSided && bWhole && turn != 2 ? static_cast<double>(mesh->facing * turn) : 0.0;
    if (back != 0.0) {
        g_meshVertXYW.resize(static_cast<size_t>(numVertices) * 3);
        for (uint32_t i = 0; i < numVertices; ++i) {
            g_meshVertXYW[i * 3] = g_meshVerts[i].x;
            g_meshVertXYW[i * 3 + 1] = g_meshVerts[i].y;
            g_meshVertXYW[i * 3 + 2] = g_meshVerts[i].w;
        }
    }
    for (uint32_t f = 0; f < s.numFacesDrawn && f < mesh->numFaces; ++f) {
        const RenderModelFace& face = s.pFaces[f];
        if (face.v[0] >= numVertices || face.v[1] >= numVertices || face.v[2] >= numVertices) continue;
        if (!g_meshVertOk[face.v[0]] || !g_meshVertOk[face.v[1]] || !g_meshVertOk[face.v[2]]) continue;
        const GfxVertex& a = g_meshVerts[face.v[0]];
        const GfxVertex& b = g_meshVerts[face.v[1]];
        const GfxVertex& c = g_meshVerts[face.v[2]];
        if (back != 0.0 && a.w > 0.0f && b.w > 0.0f && c.w > 0.0f) {
            const double* pa = &g_meshVertXYW[face.v[0] * 3];
            const double* pb = &g_meshVertXYW[face.v[1] * 3];
            const double* pc = &g_meshVertXYW[face.v[2] * 3];
            const double det = pa[0] * (pb[1] * pc[2] - pc[1] * pb[2]) - pa[1] * (pb[0] * pc[2] - pc[0] * pb[2]) +
                               pa[2] * (pb[0] * pc[1] - pc[0] * pb[1]);
            if (det * back > 0.0) continue;
        }
        for (const uint16_t v : face.v) {
            uint32_t& slot = g_meshVertSlot[v];
            if (slot == kNoSlot) {
                slot = static_cast<uint32_t>(g_modelVerts.size());
                g_modelVerts.push_back(g_meshVerts[v]);
            }
            g_modelCorners.push_back(slot);
        }
    }
    return g_modelCorners.size() >= 3;
}

// The faces just put together as whole triangles, in g_modelTris.
uint32_t gfxModel_WholeTriangles()
{
    g_modelTris.clear();
    for (const uint32_t c : g_modelCorners) g_modelTris.push_back(g_modelVerts[c]);
    return static_cast<uint32_t>(g_modelTris.size());
}

// The instances drawn lately, and what each was drawn with. An instance whose
// meshes all cover what they are drawn over (none blends, all write depth),
// drawn with exactly what one of them was drawn with (its model, each mesh's
// state and baked light, each bone's placing, its colour, the lights and the
// view), with nothing drawn in its order since (only opaque faces, held back
// by texture), changes no pixel: each of its fragments would land where the
// earlier one's lies, at its depth, over what only an opaque face at that
// very depth could have drawn since. So it is left out before any vertex is
// carried or lit: things standing in one spot in one pose (a crowd put down
// at one place, which does not step apart) are drawn once, not once each.
// A glow or a shell would add to what is there, so an instance with either is
// drawn.
struct GfxDrawnInstance {
    const RenderModel* pModel = nullptr;
    GfxBatchKey key;
    uint32_t epoch = 0;
    float base[4] = {0, 0, 0, 0};
    float ambient[3] = {0, 0, 0};
    std::vector<Matrix44> clips;
    std::vector<Matrix34> toWorld;
    std::vector<RenderMeshState> meshes;
    std::vector<uint32_t> lighting;  // every mesh's baked light, one after another
    std::vector<RenderLight> lights;
};
constexpr size_t GFX_DRAWN_INSTANCES = 8;
GfxDrawnInstance g_drawnInstances[GFX_DRAWN_INSTANCES];
size_t g_numDrawnInstances = 0, g_nextDrawnInstance = 0;

bool gfxModel_SameMeshState(const RenderMeshState& a, const RenderMeshState& b)
{
    return a.pMesh == b.pMesh && a.pMaterial == b.pMaterial && a.pFaces == b.pFaces && a.flags == b.flags &&
           a.numFacesDrawn == b.numFacesDrawn && a.vertexLimit == b.vertexLimit && !a.pLighting == !b.pLighting;
}

// Whether d holds what the instance is drawn with now.
bool gfxModel_SameInstance(const GfxDrawnInstance& d, const RenderModelInstance* inst, const GfxBatchKey& key,
                           const float* base)
{
    const RenderModel* m = inst->pModel;
    if (d.epoch != gfx.orderedEpoch || d.pModel != m || !(d.key == key)) return false;
    if (std::memcmp(d.base, base, sizeof d.base) != 0 || std::memcmp(d.ambient, gfx.ambient, sizeof d.ambient) != 0)
        return false;
    if (d.lights.size() != gfx.aLights.size() ||
        (!d.lights.empty() &&
         std::memcmp(d.lights.data(), gfx.aLights.data(), d.lights.size() * sizeof(RenderLight)) != 0))
        return false;
    if (d.clips.size() != m->numBones || d.meshes.size() != m->numMeshes) return false;
    for (uint32_t b = 0; b < m->numBones; ++b)
        if (std::memcmp(&d.clips[b], &inst->pBoneStates[b].clip, sizeof(Matrix44)) != 0 ||
            std::memcmp(&d.toWorld[b], &inst->pBoneStates[b].boneToWorld, sizeof(Matrix34)) != 0)
            return false;
    size_t lit = 0;
    for (uint32_t k = 0; k < m->numMeshes; ++k) {
        const RenderMeshState& s = inst->pMeshStates[k];
        if (!gfxModel_SameMeshState(d.meshes[k], s)) return false;
        if (!s.pLighting || !s.pMesh) continue;
        const size_t n = s.pMesh->numVertices;
        if (lit + n > d.lighting.size() || std::memcmp(&d.lighting[lit], s.pLighting, n * sizeof(uint32_t)) != 0)
            return false;
        lit += n;
    }
    return true;
}

bool gfxModel_RepeatsInstance(const RenderModelInstance* inst, const GfxBatchKey& key, const float* base)
{
    for (size_t i = 0; i < g_numDrawnInstances; ++i)
        if (gfxModel_SameInstance(g_drawnInstances[i], inst, key, base)) return true;
    return false;
}

// Remembers what the instance was drawn with, once it is drawn.
void gfxModel_NoteInstance(const RenderModelInstance* inst, const GfxBatchKey& key, const float* base)
{
    GfxDrawnInstance& d = g_drawnInstances[g_nextDrawnInstance];
    g_nextDrawnInstance = (g_nextDrawnInstance + 1) % GFX_DRAWN_INSTANCES;
    g_numDrawnInstances =
        std::max(g_numDrawnInstances, g_nextDrawnInstance == 0 ? GFX_DRAWN_INSTANCES : g_nextDrawnInstance);
    const RenderModel* m = inst->pModel;
    d.pModel = m;
    d.key = key;
    d.epoch = gfx.orderedEpoch;
    std::memcpy(d.base, base, sizeof d.base);
    std::memcpy(d.ambient, gfx.ambient, sizeof d.ambient);
    d.lights.assign(gfx.aLights.begin(), gfx.aLights.end());
    d.clips.resize(m->numBones);
    d.toWorld.resize(m->numBones);
    for (uint32_t b = 0; b < m->numBones; ++b) {
        d.clips[b] = inst->pBoneStates[b].clip;
        d.toWorld[b] = inst->pBoneStates[b].boneToWorld;
    }
    d.meshes.assign(inst->pMeshStates, inst->pMeshStates + m->numMeshes);
    d.lighting.clear();
    for (uint32_t k = 0; k < m->numMeshes; ++k) {
        const RenderMeshState& s = inst->pMeshStates[k];
        if (s.pLighting && s.pMesh) d.lighting.insert(d.lighting.end(), s.pLighting, s.pLighting + s.pMesh->numVertices);
    }
}

// The rollover glow's additive colour at strength glow: the highlight colour
// (ARGB) the UI chose, or, with none chosen, a plain grey brightening.
void gfxModel_GlowColor(uint32_t argb, float glow, float* rgba)
{
    if (argb & 0x00FFFFFFu) {
        rgba[0] = glow * ((argb >> 16) & 0xFF) / 255.0f;
        rgba[1] = glow * ((argb >> 8) & 0xFF) / 255.0f;
        rgba[2] = glow * (argb & 0xFF) / 255.0f;
    } else {
        rgba[0] = rgba[1] = rgba[2] = glow * 0.3f;
    }
    rgba[3] = 1.0f;
}

}  // namespace

void gfxModel_ForgetDrawn(bool bFree)
{
    if (bFree)
        for (GfxDrawnInstance& d : g_drawnInstances) d = GfxDrawnInstance{};
    g_numDrawnInstances = g_nextDrawnInstance = 0;
}

int gfxModel_Draw(RenderModelInstance* inst, RenderModelInstance* pTop, uint32_t)
{
    if (!gfxMain_Ready() || !gfx.pCamera || !inst || !inst->pModel || !inst->pBoneStates || !inst->pMeshStates) return 0;
    const RenderModelInstance* owner = pTop ? pTop : inst;
    // The light colour world lighting left in the instance (none: full light).
    float light[3];
    bool anyLight = false;
    for (int i = 0; i < 3; ++i) {
        light[i] = gfxModel_Unit(owner->lightColor[i] / 255.0f);
        anyLight = anyLight || owner->lightColor[i] > 0.0f;
    }
    if (!anyLight) light[0] = light[1] = light[2] = 1.0f;
    const float alpha = gfxModel_Unit(inst->fAlpha) * gfxModel_Unit(inst->fSeeThrough);
    const float base[4] = {light[0], light[1], light[2], alpha};
    const uint32_t faceFlags = RASTER_FACE_FILTER | (alpha < 1.0f ? RASTER_FACE_BLEND | RASTER_FACE_NODEPTHWRITE : 0);
    // Sub-models keep no glow of their own: worn and wielded parts glow with
    // the model they hang on, in the colour the UI chose for it.
    const float glow = gfxModel_Unit(inst->fGlow > owner->fGlow ? inst->fGlow : owner->fGlow);
    const bool bGlow = glow > 0.0f && !(inst->flags & RENDERINSTANCE_NOGLOW) && !(owner->flags & RENDERINSTANCE_NOGLOW);
    const uint32_t highlight = inst->highlightColor ? inst->highlightColor : owner->highlightColor;
    const bool bTintGlow = (highlight & 0x00FFFFFFu) != 0;
    float glowRGB[4];
    gfxModel_GlowColor(highlight, glow, glowRGB);
    const bool shell = (inst->flags & RENDERINSTANCE_SHELL) && inst->pShellMaterial && inst->fShellAlpha > 0.0f;

    // The order the meshes are drawn in. An opaque instance whose meshes all
    // cover what is there (their first layers write depth and blend nothing)
    // draws the same in any order, so its meshes go by texture: the meshes
    // of one material share a batch, and the texture already being batched
    // (the last material of the instance before) comes first. Each mesh's
    // own later passes still follow it, on its own depth.
    std::vector<uint32_t>& order = g_meshOrder;
    order.clear();
    bool bSolid = !(faceFlags & GFX_BLENDING_FLAGS);
    for (uint32_t k = 0; k < inst->pModel->numMeshes; ++k) {
        const RenderMeshState& s = inst->pMeshStates[k];
        if (s.flags & RENDERMESH_HIDDEN) continue;
        order.push_back(k);
        // A masked mesh goes by material too: every material of a bitmap with
        // an alpha channel is masked, the sample's clothes and skin among them.
        if (gfxDraw_MaterialFlags(s.pMaterial, faceFlags) & GFX_BLENDING_FLAGS) bSolid = false;
    }
    if (bSolid && order.size() > 1) {
        const GLuint pending = gfxState_PendingTexture();
        auto rank = [&](uint32_t k) {
            const GLuint t = gfxTexture_OfMaterial(inst->pMeshStates[k].pMaterial);
            // The pending texture first, then the others by name.
            return t == pending ? 0ull : (1ull << 32) | t;
        };
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return rank(a) < rank(b); });
    }

    const bool bRepeatable = bSolid && !bGlow && !shell && !order.empty();
    const GfxBatchKey instanceKey = bRepeatable ? gfxDraw_Key(0, faceFlags, true) : GfxBatchKey{};
    if (bRepeatable && gfxModel_RepeatsInstance(inst, instanceKey, base)) return 1;

    int drawn = 0;
    for (const uint32_t k : order) {
        const RenderMeshState& s = inst->pMeshStates[k];
        // Faces drawn over what is there keep their backs: a see-through or
        // glowing mesh shows its far side through its near one.
        uint32_t meshFlags = gfxDraw_MaterialFlags(s.pMaterial, faceFlags);
        bool bOpaqueColors = false;
        const bool bCovers = !(meshFlags & GFX_BLENDING_FLAGS);
        if (!gfxModel_MeshTriangles(inst, s, base, 0.0f, true, bCovers, &bOpaqueColors)) continue;
        const uint32_t numVerts = static_cast<uint32_t>(g_modelVerts.size());
        const uint32_t numCorners = static_cast<uint32_t>(g_modelCorners.size());
        gfxMaterial_SlideFirstLayer(s.pMaterial, g_modelVerts.data(), numVerts);
        gfxMaterial_GlowFirstLayer(s.pMaterial, g_modelVerts.data(), numVerts);
        // A material counts as masked when its bitmap has an alpha channel, even
        // one that is opaque throughout; with opaque colours as well its alpha
        // test would leave nothing out, and without it the faces may be tested
        // for depth before they are shaded.
        if ((meshFlags & RASTER_FACE_TEXALPHA) && bOpaqueColors && gfxTexture_MaterialOpaque(s.pMaterial))
            meshFlags &= ~RASTER_FACE_TEXALPHA;
        // Opaque faces go with those of the same texture of the models drawn
        // before and after this one (nothing between): a crowd of one model is
        // a draw or two.
        gfxDraw_SolidTriangles(g_modelVerts.data(), numVerts, g_modelCorners.data(), numCorners,
                               gfxTexture_OfMaterial(s.pMaterial), meshFlags);
        // The material's other layers and its glow; a model has no light map.
        if (gfxMaterial_HasOverlays(s.pMaterial)) {
            const uint32_t n = gfxModel_WholeTriangles();
            gfxMaterial_DrawUpperLayers(s.pMaterial, g_modelTris.data(), n, nullptr);
            gfxMaterial_DrawGlowBitmap(s.pMaterial, g_modelTris.data(), n);
        }
        gfx.stats.numFaces += numCorners / 3;
        ++drawn;
        if (bGlow && gfxModel_MeshTriangles(inst, s, glowRGB, 0.0f, false)) {
            gfxModel_WholeTriangles();
            // A chosen colour lies evenly over the mesh, so that dark texels
            // take the tint too; masked and see-through textures keep their
            // holes. The plain glow brightens the texture.
            const bool bHoles = s.pMaterial && (s.pMaterial->flags & (RENDERMATERIAL_MASKED | RENDERMATERIAL_TEXALPHA));
            const bool bTextured = !bTintGlow || bHoles;
            gfxDraw_Triangles(g_modelTris.data(), static_cast<uint32_t>(g_modelTris.size()),
                              bTextured ? gfxTexture_OfMaterial(s.pMaterial) : 0,
                              RASTER_FACE_FILTER | RASTER_FACE_ADDITIVE | RASTER_FACE_NODEPTHWRITE, true);
        }
        if (shell) {
            // The shell sits a little outside the surface, along the normals.
            const float c[4] = {1.0f, 1.0f, 1.0f, gfxModel_Unit(inst->fShellAlpha)};
            if (gfxModel_MeshTriangles(inst, s, c, 0.02f, false) && gfxModel_WholeTriangles())
                gfxDraw_Triangles(g_modelTris.data(), static_cast<uint32_t>(g_modelTris.size()),
                                  gfxTexture_OfMaterial(inst->pShellMaterial),
                                  RASTER_FACE_FILTER | RASTER_FACE_ADDITIVE | RASTER_FACE_NODEPTHWRITE, true);
        }
    }
    if (bRepeatable && drawn) gfxModel_NoteInstance(inst, instanceKey, base);
    return drawn ? 1 : 0;
}
