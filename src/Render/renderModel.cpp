/*
 * Loads KOD models and level-embedded meshes into single memory blocks, shares loaded models by
 * name and reference count, and poses, culls and draws instances of them. ParseKod and
 * renderModel_LoadFromFile check the counts against the bytes left, fill the arrays and let
 * LinkMeshes cut them into mesh slices. An instance is a block of its own that takes over its
 * creator's model reference and holds the bone, detail, shell and fade state. Update advances the
 * timed effects; Draw computes bones, culls, picks a detail and calls the driver's hooks. A
 * released model waits on a ring, where renderModel_Load can still pick it up.
 */
#include "Render/renderModel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "Render/renderCamera.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMain.h"
#include "Render/renderMaterial.h"
#include "Render/renderOptions.h"
#include "base/stdBytes.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdHashtable.h"
#include "base/stdPath.h"
#include "base/stdString.h"

uint32_t renderModel_bStartup = 0;
RenderModel* renderModel_apRing[RENDERMODEL_RING_SIZE] = {};
// Slot the next released model goes into. Release keeps it below RENDERMODEL_RING_SIZE, so the
// slot it overwrites is the one filled longest ago.
uint32_t renderModel_ringNext = 0;
uint32_t renderModel_numModels = 0;
uint32_t renderModel_numBytes = 0;
// Highest value renderModel_numBytes has reached. Shutdown lowers it to the bytes still held, so a
// new start measures afresh.
uint32_t renderModel_peakBytes = 0;
// Name to model, without owning a reference. It is null outside a started module, so every use
// tests it first; models loaded then are simply not shared.
static StdHashtable* renderModel_pHashtable = nullptr;

namespace {

// Models named that the data lacks, told once each until the module stops: a
// thing whose model is missing is drawn as nothing, and the modder is told
// which file to make.
std::unordered_set<std::string> g_missingTold;

// Bytes of one mesh record in the file: 4 for the material index, 12 skipped, three 16-bit counts,
// 3 skipped, 1 for the name index and 2 skipped make 28. It must stay in step with
// ReadMeshRecords.
constexpr size_t MESH_RECORD = 28;

// Rounds up to a multiple of 16, so that each array in a shared block starts aligned: 20 becomes
// 32, and 32 stays 32.
size_t AlignUp(size_t n)
{
    return (n + 15) & ~static_cast<size_t>(15);
}

// Offsets of the arrays in a model's one block.
struct ModelLayout {
    size_t bones, names, meshes, vertices, faces, collapse, materials, extra, total;
};

// Places the arrays one after another behind the RenderModel header, each start rounded up to 16.
// An array with no entries takes no room and shares its offset with the next one. The sums are
// done in size_t, so a large 32-bit count is widened before it is multiplied.
ModelLayout Layout(uint32_t numBones, uint32_t numNames, uint32_t numMeshes, uint32_t numVertices, uint32_t numFaces,
                   bool collapse, uint32_t numMaterials, uint32_t numExtra)
{
    ModelLayout L;
    size_t at = AlignUp(sizeof(RenderModel));
    L.bones = at;
    at = AlignUp(at + static_cast<size_t>(numBones) * sizeof(RenderModelBone));
    L.names = at;
    at = AlignUp(at + static_cast<size_t>(numNames) * 32);
    L.meshes = at;
    at = AlignUp(at + static_cast<size_t>(numMeshes) * sizeof(RenderModelMesh));
    L.vertices = at;
    at = AlignUp(at + static_cast<size_t>(numVertices) * sizeof(RenderModelVertex));
    L.faces = at;
    at = AlignUp(at + static_cast<size_t>(numFaces) * sizeof(RenderModelFace));
    L.collapse = at;
    at = AlignUp(at + (collapse ? static_cast<size_t>(numVertices) * 2 : 0));
    L.materials = at;
    at = AlignUp(at + static_cast<size_t>(numMaterials) * sizeof(RenderMaterial*));
    L.extra = at;
    at = AlignUp(at + static_cast<size_t>(numExtra) * 16);
    L.total = at;
    return L;
}

// Gets the whole model as one zeroed block and points the array members into it, so a single free
// releases everything. The array pointers are set even for empty arrays: pCollapse is not null in
// a model without collapse data, and code must test RENDERMODEL_LOD instead. Reference count,
// shadow instance and material pointers start at zero.
RenderModel* AllocModel(const ModelLayout& L)
{
    uint8_t* block = static_cast<uint8_t*>(std::calloc(1, L.total));
    if (!block) return nullptr;
    RenderModel* m = reinterpret_cast<RenderModel*>(block);
    m->pBones = reinterpret_cast<RenderModelBone*>(block + L.bones);
    m->pNames = reinterpret_cast<char(*)[32]>(block + L.names);
    m->pMeshes = reinterpret_cast<RenderModelMesh*>(block + L.meshes);
    m->pVertices = reinterpret_cast<RenderModelVertex*>(block + L.vertices);
    m->pFaces = reinterpret_cast<RenderModelFace*>(block + L.faces);
    m->pCollapse = reinterpret_cast<uint16_t*>(block + L.collapse);
    m->pMaterials = reinterpret_cast<RenderMaterial**>(block + L.materials);
    m->pExtra = reinterpret_cast<float*>(block + L.extra);
    // The size is kept in 32 bits for the totals, so a larger block is counted as the greatest
    // value rather than a wrapped, small one.
    m->nBytes = L.total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(L.total);
    return m;
}

// Takes 40 bytes a vertex: three floats of position, three of normal, two texture coordinates,
// then bone and color. Neither this nor the two readers below test for a short file; their callers
// test r.Ok() once after the last read.
void ReadVertices(StdByteReader& r, RenderModel* m)
{
    for (uint32_t i = 0; i < m->numVertices; ++i) {
        RenderModelVertex& v = m->pVertices[i];
        for (float& f : v.pos) f = r.F32();
        for (float& f : v.normal) f = r.F32();
        v.u = r.F32();
        v.v = r.F32();
        v.bone = r.U32();
        v.color = r.U32();
    }
}

void ReadFaces(StdByteReader& r, RenderModel* m)
{
    for (uint32_t i = 0; i < m->numFaces; ++i)
        for (uint16_t& x : m->pFaces[i].v) x = r.U16();
}

void ReadMeshRecords(StdByteReader& r, RenderModel* m)
{
    for (uint32_t i = 0; i < m->numMeshes; ++i) {
        RenderModelMesh& mesh = m->pMeshes[i];
        mesh.materialIndex = r.I32();
        r.Skip(12);  // the file's pointers
        mesh.numFaces = r.U16();
        mesh.numVertices = r.U16();
        mesh.minVertices = r.U16();
        r.Skip(3);
        mesh.nameIndex = r.U8();
        r.Skip(2);
    }
}

// Which way a mesh's faces turn (RenderModelMesh::facing): each face's own
// normal, (c1 - c0) x (c2 - c0), against the sum of its corners' normals. A
// face too small or too nearly edge-on to its normals to tell counts for
// neither side; one face against the rest makes the mesh mixed.
int8_t MeshFacing(const RenderModelMesh& mesh)
{
    uint32_t out = 0, in = 0;
    for (uint32_t f = 0; f < mesh.numFaces; ++f) {
        const RenderModelVertex* c[3];
        for (int k = 0; k < 3; ++k) c[k] = &mesh.pVertices[mesh.pFaces[f].v[k]];
        float e1[3], e2[3], n[3];
        for (int k = 0; k < 3; ++k) {
            e1[k] = c[1]->pos[k] - c[0]->pos[k];
            e2[k] = c[2]->pos[k] - c[0]->pos[k];
            n[k] = c[0]->normal[k] + c[1]->normal[k] + c[2]->normal[k];
        }
        const float g[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const float gl = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
        const float nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        const float dot = g[0] * n[0] + g[1] * n[1] + g[2] * n[2];
        // Written as negated comparisons so that a NaN length also skips the face. This must come
        // before the division, since a face without area or with cancelling normals would divide
        // by zero.
        if (!(gl > 0.0f) || !(nl > 0.0f) || !std::isfinite(dot)) continue;
        const float cosine = dot / (gl * nl);
        // 0.05 is the cosine of about 87 degrees, so a face within some three degrees of edge-on
        // to its normals votes for neither side.
        if (cosine > 0.05f) ++out;
        else if (cosine < -0.05f) ++in;
    }
    if (out && !in) return 1;
    if (in && !out) return -1;
    // Zero covers both a mixed mesh and one where no face could be told.
    return 0;
}

// Links each mesh to its slice of the arrays and checks it against them: the
// slices must fit the totals, faces must index the mesh's own vertices, and
// collapse entries must lead strictly downward so that collapsing ends.
bool LinkMeshes(RenderModel* m)
{
    // Running starts of the next slice. The meshes lie back to back in file order, so with meshes
    // of 30 and 20 vertices the second slice starts at vertex 30. They are 64 bits wide so the
    // sums below cannot wrap.
    uint64_t vAt = 0, fAt = 0;
    for (uint32_t i = 0; i < m->numMeshes; ++i) {
        RenderModelMesh& mesh = m->pMeshes[i];
        if (vAt + mesh.numVertices > m->numVertices || fAt + mesh.numFaces > m->numFaces) return false;
        if (mesh.minVertices > mesh.numVertices) return false;
        // A name index past the table is turned into 0xFF, which matches no name because the count
        // is at most 255 and the last index therefore 254. The mesh is still drawn but cannot be
        // hidden by name.
        if (mesh.nameIndex >= m->numNames && m->numNames) mesh.nameIndex = 0xFF;
        mesh.pVertices = m->pVertices + vAt;
        mesh.pFaces = m->pFaces + fAt;
        // The flag decides, not the pointer, because AllocModel sets m->pCollapse in any case.
        mesh.pCollapse = (m->flags & RENDERMODEL_LOD) ? m->pCollapse + vAt : nullptr;
        for (uint32_t f = 0; f < mesh.numFaces; ++f)
            for (uint16_t x : mesh.pFaces[f].v)
                if (x >= mesh.numVertices) return false;
        // Entry 0 is left unchecked because it is never followed: SetLOD keeps at least one
        // vertex, so index 0 is always below its limit.
        if (mesh.pCollapse)
            for (uint32_t v = 1; v < mesh.numVertices; ++v)
                if (mesh.pCollapse[v] >= v) return false;
        // MeshFacing reads vertices through the face indices, so it may run only after the index
        // check above.
        mesh.facing = MeshFacing(mesh);
        // An index outside the material table, negative ones included, leaves the mesh without a
        // material. The pointer is a plain copy; the reference belongs to m->pMaterials.
        mesh.pMaterial = (mesh.materialIndex >= 0 && mesh.materialIndex < m->numMaterials)
                             ? m->pMaterials[mesh.materialIndex]
                             : nullptr;
        vAt += mesh.numVertices;
        fAt += mesh.numFaces;
    }
    return true;
}

// Takes one material reference for each entry, which DestroyModel gives back. An entry may end up
// null, and the loops over pMaterials test for that.
void ResolveMaterials(RenderModel* m, const std::vector<std::string>& names)
{
    for (uint32_t i = 0; i < m->numMaterials; ++i) m->pMaterials[i] = renderMaterial_Get(names[i].c_str(), 0);
}

// Spreads the bounds into the eight box corners that Draw tests against the view, so they are not
// rebuilt for each draw.
void BuildCorners(RenderModel* m)
{
    const Vector3 a = m->boundsMin, b = m->boundsMax;
    const Vector3 c[8] = {{a.x, a.y, a.z}, {b.x, b.y, b.z}, {a.x, a.y, b.z}, {a.x, b.y, b.z},
                          {b.x, b.y, a.z}, {b.x, a.y, a.z}, {b.x, a.y, b.z}, {a.x, b.y, a.z}};
    std::memcpy(m->aCorners, c, sizeof c);
}

void CountIn(RenderModel* m)
{
    ++renderModel_numModels;
    renderModel_numBytes += m->nBytes;
    if (renderModel_numBytes > renderModel_peakBytes) renderModel_peakBytes = renderModel_numBytes;
}

// Frees a model whatever its count, so callers must know that nobody uses it any more. The ring
// slots are cleared first; a slot left pointing here would later be read after the free.
void DestroyModel(RenderModel* m)
{
    if (!m) return;
    for (RenderModel*& slot : renderModel_apRing)
        if (slot == m) slot = nullptr;
    if (m->pShadowInstance) {
        // Zero keeps the shadow instance from releasing the model: it holds no reference, and the
        // model is already on its way out.
        m->pShadowInstance->Destroy(0);
        m->pShadowInstance = nullptr;
    }
    for (uint32_t i = 0; i < m->numMaterials; ++i)
        if (m->pMaterials[i]) m->pMaterials[i]->Release();
    // The entry is removed only if it is this very model. A model that outlives a shutdown is not
    // in the next start's table, where a newer one may have been loaded under the same name.
    if (renderModel_pHashtable && stdHashtable_Find(renderModel_pHashtable, m->name) == m)
        stdHashtable_Remove(renderModel_pHashtable, m->name);
    if (renderModel_numModels) --renderModel_numModels;
    renderModel_numBytes = renderModel_numBytes >= m->nBytes ? renderModel_numBytes - m->nBytes : 0;
    std::free(m);
}

// The material names at the head of a model, 32 characters each.
std::vector<std::string> ReadMaterialNames(StdByteReader& r, uint32_t numMaterials)
{
    std::vector<std::string> names(numMaterials);
    for (std::string& s : names) {
        char buf[32];
        r.FixedString(buf, sizeof buf, 32);
        s = buf;
    }
    return names;
}

// The model from the bytes of a whole KOD file; null when anything is short,
// out of range or refused.
RenderModel* ParseKod(StdByteReader& r, const char* storedName, uint32_t loadFlags)
{
    uint32_t version = r.U32();
    if (!r.Ok() || version < RENDERMODEL_MIN_VERSION) return nullptr;
    uint32_t numMaterials = r.U32();
    // Counts are kept in 8 bits; a larger one would lose references.
    if (!r.Ok() || numMaterials > 255 || !r.CanHold(numMaterials, 32)) return nullptr;
    std::vector<std::string> matNames = ReadMaterialNames(r, numMaterials);
    uint16_t numBones = r.U16();
    uint16_t numNames = r.U16();
    uint32_t numVertices = r.U32();
    uint32_t numFaces = r.U32();
    uint16_t numMeshes = r.U16();
    uint32_t flags = r.U32();
    Vector3 bmin, bmax;
    bmin.x = r.F32(); bmin.y = r.F32(); bmin.z = r.F32();
    bmax.x = r.F32(); bmax.y = r.F32(); bmax.z = r.F32();
    if (!r.Ok() || numNames > 255) return nullptr;
    // Culling and every bone pass start from bone 0.
    if (numBones == 0) return nullptr;
    // Only version 7 carries a bind matrix after the rest offset; every other
    // version writes 12 floats whose last three are the rest offset.
    const bool explicitBind = version == 7;
    // Bytes of one bone in the file: 15 floats and three 16-bit links make 66 with an explicit
    // bind matrix, 12 floats and the links make 54 without.
    const size_t boneBytes = explicitBind ? 15 * 4 + 6 : 12 * 4 + 6;
    const bool collapse = (flags & RENDERMODEL_LOD) != 0;
    if (!r.CanHold(numBones, boneBytes)) return nullptr;
    // Bytes of all arrays that follow, summed in 64 bits. 100 vertices with a collapse table need
    // 100 * 40 + 100 * 2 = 4200. Comparing this with what is left before allocating stops a
    // damaged count from asking for a huge block.
    uint64_t need = static_cast<uint64_t>(numBones) * boneBytes + static_cast<uint64_t>(numNames) * 32 +
                    static_cast<uint64_t>(numVertices) * 40 + (collapse ? static_cast<uint64_t>(numVertices) * 2 : 0) +
                    static_cast<uint64_t>(numFaces) * 6 + static_cast<uint64_t>(numMeshes) * MESH_RECORD;
    if (need > r.Left()) return nullptr;

    ModelLayout L = Layout(numBones, numNames, numMeshes, numVertices, numFaces, collapse, numMaterials, 0);
    RenderModel* m = AllocModel(L);
    if (!m) return nullptr;
    // Only the detail bit is taken from the file. The other bits of this word include load state,
    // such as RENDERMODEL_ONRING and RENDERMODEL_TEXTURES, which a file must not set.
    m->flags = flags & RENDERMODEL_LOD;
    m->numBones = numBones;
    m->numNames = static_cast<uint8_t>(numNames);
    m->numMaterials = static_cast<uint8_t>(numMaterials);
    m->numVertices = numVertices;
    m->numFaces = numFaces;
    m->numMeshes = numMeshes;
    m->boundsMin = bmin;
    m->boundsMax = bmax;
    stdString_Copy(m->name, sizeof m->name, storedName);

    std::vector<int16_t> links(static_cast<size_t>(numBones) * 3);
    for (uint32_t b = 0; b < numBones; ++b) {
        RenderModelBone& bone = m->pBones[b];
        mathMatrix_Identity(&bone.bind);
        if (explicitBind) {
            bone.restOffset.x = r.F32(); bone.restOffset.y = r.F32(); bone.restOffset.z = r.F32();
            float f[12];
            for (float& x : f) x = r.F32();
            bone.bind = Matrix34{{f[0], f[1], f[2]}, {f[3], f[4], f[5]}, {f[6], f[7], f[8]}, {f[9], f[10], f[11]}};
        } else {
            // The first nine floats are read only to move past them, and bind stays the identity
            // set above.
            float f[12];
            for (float& x : f) x = r.F32();
            bone.restOffset = Vector3{f[9], f[10], f[11]};
        }
        for (int k = 0; k < 3; ++k) links[b * 3 + k] = r.I16();
    }
    for (uint32_t b = 0; b < numBones; ++b) {
        RenderModelBone& bone = m->pBones[b];
        // A link outside the bone table becomes null.
        auto link = [&](int16_t i) { return i >= 0 && i < numBones ? &m->pBones[i] : nullptr; };
        bone.pLink1 = link(links[b * 3]);
        bone.pLink2 = link(links[b * 3 + 1]);
        // Bones are computed in index order, so a parent must come first.
        int16_t p = links[b * 3 + 2];
        // A parent at or after its child, or out of range, makes the bone a root. Bone 3 may hang
        // from bones 0 to 2; a stored parent of 3 or 5 becomes -1.
        bone.parentIndex = (p >= 0 && p < static_cast<int32_t>(b)) ? p : -1;
        bone.pParent = bone.parentIndex >= 0 ? &m->pBones[bone.parentIndex] : nullptr;
    }
    for (uint32_t i = 0; i < numNames; ++i) r.FixedString(m->pNames[i], 32, 32);
    ReadVertices(r, m);
    if (collapse)
        for (uint32_t i = 0; i < numVertices; ++i) m->pCollapse[i] = r.U16();
    ReadFaces(r, m);
    ReadMeshRecords(r, m);
    // Everything is checked before any material is fetched, so a refused model holds no references
    // and a plain free is enough.
    if (!r.Ok() || !LinkMeshes(m)) {
        std::free(m);
        return nullptr;
    }
    // With RENDERMODEL_LOAD_NOMATERIALS the names are dropped and all material pointers stay null,
    // although numMaterials keeps its count.
    if (!(loadFlags & RENDERMODEL_LOAD_NOMATERIALS)) {
        ResolveMaterials(m, matNames);
        LinkMeshes(m);  // again, now that the materials are there
    }
    BuildCorners(m);
    return m;
}

}  // namespace

// ---------------------------------------------------------------- module

int renderModel_Startup()
{
    if (renderModel_bStartup) return 1;
    renderModel_pHashtable = stdHashtable_Create(512, "renderModel");
    if (!renderModel_pHashtable) return 0;
    std::memset(renderModel_apRing, 0, sizeof renderModel_apRing);
    renderModel_ringNext = 0;
    renderModel_bStartup = 1;
    return 1;
}

// Destroys the models waiting on the ring, while the table still exists for DestroyModel to remove
// them from. Models with references are left alone; with the module stopped, their last Release
// frees them at once.
int renderModel_Shutdown()
{
    if (!renderModel_bStartup) return 1;
    for (RenderModel*& slot : renderModel_apRing) {
        RenderModel* m = slot;
        slot = nullptr;
        if (m && m->refCount == 0) DestroyModel(m);
    }
    renderModel_ringNext = 0;
    stdHashtable_Destroy(renderModel_pHashtable);
    renderModel_pHashtable = nullptr;
    // The next start's peak counts from what outlives this one.
    renderModel_peakBytes = renderModel_numBytes;
    g_missingTold.clear();
    renderModel_bStartup = 0;
    return 1;
}

// Returns the model with one reference added for the caller, who must give it back with Release. A
// model already in the table is shared, even while it waits on the ring with a count of zero. A
// file that is absent or refused gives null.
RenderModel* renderModel_Load(const char* name, uint32_t flags)
{
    if (!STD_ASSERT(name != nullptr) || !*name) return nullptr;
    // The table knows a model by the name's part after its last backslash.
    char stored[32];
    stdString_Copy(stored, sizeof stored, stdPath_GetBaseName(name));
    if (renderModel_pHashtable) {
        if (RenderModel* m = static_cast<RenderModel*>(stdHashtable_Find(renderModel_pHashtable, stored))) {
            if (!STD_ASSERT(m->refCount < 0xFFFF)) return nullptr;
            ++m->refCount;
            // A model back in use must leave its ring slot, or a later Release would find it there
            // as the old occupant. The flag spares the search for models that were never on the
            // ring.
            if (m->flags & RENDERMODEL_ONRING) {
                for (RenderModel*& slot : renderModel_apRing)
                    if (slot == m) slot = nullptr;
                m->flags &= ~RENDERMODEL_ONRING;
            }
            return m;
        }
    }
    char path[160];
    stdString_Copy(path, sizeof path, name);
    if (!stdPath_GetExtension(path) && !stdPath_AddExtension(path, sizeof path, "KOD")) return nullptr;
    std::vector<uint8_t> bytes;
    if (!stdFile_LoadFile(path, FILE_CATEGORY_MODELS, bytes)) {
        if (!(flags & RENDERMODEL_LOAD_OPTIONAL) && g_missingTold.insert(stored).second)
            stdDebug_ReportMissingFile(path, "3D/Models");
        return nullptr;
    }
    StdByteReader r(bytes);
    RenderModel* m = ParseKod(r, stored, flags);
    if (!m) {
        stdDebug_Printf(path, 0, "model refused: damaged or cut short near byte %zu of %zu\n",
                        r.Tell(), bytes.size());
        return nullptr;
    }
    CountIn(m);
    m->refCount = 1;
    if (renderModel_pHashtable) stdHashtable_Insert(renderModel_pHashtable, m->name, m);
    return m;
}

// Returns the count left. At zero the model is parked on the ring instead of freed, so a load of
// the same name soon after needs no file; it is destroyed when the ring comes round to its slot or
// the module stops.
uint32_t RenderModel::Release()
{
    // One release too many would wrap the count and free a model in use.
    if (!STD_ASSERT(refCount > 0)) return 0;
    if (--refCount) return refCount;
    // Outside a started module there is no ring to wait on (the next start
    // empties it): the model goes at once.
    if (!renderModel_bStartup) {
        DestroyModel(this);
        return 0;
    }
    uint32_t slot = renderModel_ringNext % RENDERMODEL_RING_SIZE;
    RenderModel* old = renderModel_apRing[slot];
    renderModel_apRing[slot] = this;
    flags |= RENDERMODEL_ONRING;
    renderModel_ringNext = (slot + 1) % RENDERMODEL_RING_SIZE;
    // The slot was overwritten first, so DestroyModel cannot meet this model while it clears the
    // old one's slots.
    if (old && old != this && old->refCount == 0) DestroyModel(old);
    return 0;
}

// Caches the textures of all materials once. Draw calls it just before drawing, so a model that is
// loaded but never seen does not ask for its textures.
void RenderModel::LoadTextures()
{
    if (flags & RENDERMODEL_TEXTURES) return;
    for (uint32_t i = 0; i < numMaterials; ++i)
        if (pMaterials[i]) pMaterials[i]->CacheTextures();
    flags |= RENDERMODEL_TEXTURES;
}

int RenderModel::FindMaterial(const RenderMaterial* pMaterial) const
{
    for (uint32_t i = 0; i < numMaterials; ++i)
        if (pMaterials[i] == pMaterial) return static_cast<int>(i);
    return -1;
}

// Returns every face of the model as a triangle with its corners moved by m, its unit normal and
// its plane, in one block for renderModel_FreeTriangleList. The bounds are copied as they are, in
// the model's own space. Bone poses play no part; only m moves the vertices.
RenderTriangleList* RenderModel::BuildTriangleList(const Matrix34& m) const
{
    uint64_t count = 0;
    for (uint32_t i = 0; i < numMeshes; ++i) count += pMeshes[i].numFaces;
    const size_t headBytes = AlignUp(sizeof(RenderTriangleList));
    auto* list = static_cast<RenderTriangleList*>(std::calloc(1, headBytes + count * sizeof(RenderTriangle)));
    if (!list) return nullptr;
    list->pTriangles = reinterpret_cast<RenderTriangle*>(reinterpret_cast<uint8_t*>(list) + headBytes);
    list->matrix = m;
    list->boundsMin = boundsMin;
    list->boundsMax = boundsMax;
    RenderTriangle* t = list->pTriangles;
    for (uint32_t i = 0; i < numMeshes; ++i) {
        const RenderModelMesh& mesh = pMeshes[i];
        for (uint32_t f = 0; f < mesh.numFaces; ++f, ++t) {
            for (int k = 0; k < 3; ++k) {
                // The load checked every face index against its mesh's vertices.
                const float* p = mesh.pVertices[mesh.pFaces[f].v[k]].pos;
                const Vector3 local{p[0], p[1], p[2]};
                mathMatrix_TransformPoints(m, &local, &t->corners[k], 1);
            }
            t->normal = mathVector_CrossOf3(mathVector_Diff3(t->corners[1], t->corners[0]),
                                            mathVector_Diff3(t->corners[2], t->corners[0]));
            mathVector_Normalize3(&t->normal);
            // Plane distance: a point p lies on the triangle's plane when normal dot p equals d.
            t->d = t->normal.x * t->corners[0].x + t->normal.y * t->corners[0].y + t->normal.z * t->corners[0].z;
        }
    }
    list->numTriangles = static_cast<uint32_t>(count);
    return list;
}

// The triangles lie in the same block as the list head, so one free releases both.
void renderModel_FreeTriangleList(RenderTriangleList* pList)
{
    std::free(pList);
}

// Builds header, bone states, mesh states and, for a model with collapse data, a face buffer in
// one zeroed block. The count is not raised: the instance takes over the reference its creator
// holds, and Destroy(1) gives it back. On null the creator still holds that reference and must
// release it.
RenderModelInstance* RenderModel::CreateInstance()
{
    const bool lod = (flags & RENDERMODEL_LOD) != 0;
    size_t at = AlignUp(sizeof(RenderModelInstance));
    const size_t bonesAt = at;
    at = AlignUp(at + static_cast<size_t>(numBones) * sizeof(RenderBoneState));
    const size_t meshesAt = at;
    at = AlignUp(at + static_cast<size_t>(numMeshes) * sizeof(RenderMeshState));
    const size_t facesAt = at;
    at = AlignUp(at + (lod ? static_cast<size_t>(numFaces) * sizeof(RenderModelFace) : 0));
    uint8_t* block = static_cast<uint8_t*>(std::calloc(1, at));
    if (!block) return nullptr;
    RenderModelInstance* inst = reinterpret_cast<RenderModelInstance*>(block);
    inst->pModel = this;
    inst->scale = Vector3{1, 1, 1};
    inst->fDetail = 1.0f;
    inst->fAlpha = 1.0f;
    inst->fSeeThrough = 1.0f;
    // No frame number seen yet, so that the first ApplyMixer does not take the pose for already
    // done.
    inst->lastMixFrame = 0xFFFFFFFFu;
    inst->pBoneStates = reinterpret_cast<RenderBoneState*>(block + bonesAt);
    inst->pMeshStates = reinterpret_cast<RenderMeshState*>(block + meshesAt);
    inst->pFaceBuffer = lod ? reinterpret_cast<RenderModelFace*>(block + facesAt) : nullptr;
    // SetLOD rewrites face indices, so each instance of a detail model gets its own copy;
    // instances of other models share the model's faces.
    if (lod) std::memcpy(inst->pFaceBuffer, pFaces, static_cast<size_t>(numFaces) * sizeof(RenderModelFace));
    for (uint32_t b = 0; b < numBones; ++b) {
        RenderBoneState& s = inst->pBoneStates[b];
        s.parent = pBones[b].parentIndex;
        mathMatrix_Identity(&s.animated);
        mathMatrix_Identity(&s.boneToWorld);
        mathMatrix_Identity(&s.worldAnimated);
        mathMatrix_Identity(&s.worldToBone);
        mathMatrix44_Identity(&s.clip);
    }
    for (uint32_t i = 0; i < numMeshes; ++i) {
        RenderMeshState& s = inst->pMeshStates[i];
        RenderModelMesh& mesh = pMeshes[i];
        s.pMesh = &mesh;
        s.pMaterial = mesh.pMaterial;
        // The mesh's slice lies at the same offset in the instance's buffer as in the model's face
        // array.
        s.pFaces = lod ? inst->pFaceBuffer + (mesh.pFaces - pFaces) : mesh.pFaces;
        s.numFacesDrawn = mesh.numFaces;
        s.vertexLimit = mesh.numVertices;
    }
    return inst;
}

// Makes the shadow instance on first use and keeps it with the model. It takes no reference of its
// own: if it did, the model's count could never reach zero. DestroyModel frees it.
RenderModelInstance* RenderModel::GetShadowInstance()
{
    if (!pShadowInstance) {
        pShadowInstance = CreateInstance();
        // Its faces are cut to the shadow detail once: a shadow is a blot in
        // a small bitmap, and the collapse saves the rasterizer work.
        if (pShadowInstance) {
            pShadowInstance->SetLOD(renderOptions.shadowDetail);
            pShadowInstance->fDetail = renderOptions.shadowDetail;
        }
    }
    return pShadowInstance;
}

// The instance takes over the reference from renderModel_Load; the model is released here only
// when no instance could be made.
RenderModelInstance* renderModel_CreateInstanceByName(const char* name)
{
    RenderModel* m = renderModel_Load(name, 0);
    if (!m) return nullptr;
    RenderModelInstance* inst = m->CreateInstance();
    if (!inst) m->Release();
    return inst;
}

// Reads a mesh embedded in a larger stream, laid out like a KOD body but with no bones, names or
// collapse table. One identity bone is made up for it, since culling and the bone passes need bone
// 0. The model goes into the name table, and its single reference belongs to the returned
// instance.
RenderModelInstance* renderModel_LoadFromFile(StdByteReader& r, uint32_t)
{
    uint32_t numMaterials = r.U32();
    if (!r.Ok() || numMaterials > 255 || !r.CanHold(numMaterials, 32)) return nullptr;
    std::vector<std::string> matNames = ReadMaterialNames(r, numMaterials);
    uint32_t numVertices = r.U32();
    uint32_t numFaces = r.U32();
    uint16_t numMeshes = r.U16();
    r.U32();  // flags: the block carries no collapse table
    if (!r.Ok()) return nullptr;
    // The last 28 bytes are the six bounds floats and the 32-bit count of extras. Skipping need -
    // 4 bytes therefore lands exactly on that count, which is wanted before the block can be laid
    // out.
    uint64_t need = static_cast<uint64_t>(numVertices) * 40 + static_cast<uint64_t>(numFaces) * 6 +
                    static_cast<uint64_t>(numMeshes) * MESH_RECORD + 24 + 4;
    if (need > r.Left()) return nullptr;
    // The extra count follows the arrays; peek at it to size the block.
    size_t at = r.Tell();
    r.Skip(static_cast<size_t>(need - 4));
    uint32_t numExtra = r.U32();
    if (!r.Ok() || !r.CanHold(numExtra, 16)) return nullptr;
    // Back to the first vertex, now that the size is known.
    r.Seek(at);

    ModelLayout L = Layout(1, 0, numMeshes, numVertices, numFaces, false, numMaterials, numExtra);
    RenderModel* m = AllocModel(L);
    if (!m) return nullptr;
    m->numBones = 1;
    m->numMaterials = static_cast<uint8_t>(numMaterials);
    m->numVertices = numVertices;
    m->numFaces = numFaces;
    m->numMeshes = numMeshes;
    m->numExtra = numExtra;
    mathMatrix_Identity(&m->pBones[0].bind);
    m->pBones[0].parentIndex = -1;
    std::snprintf(m->name, sizeof m->name, "AUTO_%x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(m)));
    ReadVertices(r, m);
    ReadFaces(r, m);
    ReadMeshRecords(r, m);
    m->boundsMin.x = r.F32(); m->boundsMin.y = r.F32(); m->boundsMin.z = r.F32();
    m->boundsMax.x = r.F32(); m->boundsMax.y = r.F32(); m->boundsMax.z = r.F32();
    // The extra count again, already taken by the peek above; it is read only to reach the extras.
    r.U32();
    for (uint32_t i = 0; i < numExtra * 4; ++i) m->pExtra[i] = r.F32();
    if (!r.Ok() || !LinkMeshes(m)) {
        std::free(m);
        return nullptr;
    }
    ResolveMaterials(m, matNames);
    LinkMeshes(m);
    BuildCorners(m);
    CountIn(m);
    m->refCount = 1;
    if (renderModel_pHashtable) stdHashtable_Insert(renderModel_pHashtable, m->name, m);
    RenderModelInstance* inst = m->CreateInstance();
    if (!inst) {
        m->Release();
        return nullptr;
    }
    inst->flags |= RENDERINSTANCE_FROMLEVEL;
    return inst;
}

// ---------------------------------------------------------------- bones

static void renderModel_Transform44(const Matrix44& m, const Vector3& p, float out[4])
{
    for (int row = 0; row < 4; ++row)
        out[row] = m.m[row] * p.x + m.m[4 + row] * p.y + m.m[8 + row] * p.z + m.m[12 + row];
}

// Derives from boneToWorld what depends on it: its inverse, the eye position in the bone's space,
// and the matrix from bone to clip space. boneToWorld must be final before the call. Without a
// camera, cameraPos keeps its old value.
static void renderModel_FinishBone(RenderBoneState& s, const Matrix44& C, const RenderCamera* cam)
{
    mathMatrix_InvertRigid(&s.worldToBone, s.boneToWorld);
    if (cam) {
        const Vector3& eye = cam->matrix.pos;
        Vector3 p;
        mathMatrix_RotateVector(&p, eye, s.worldToBone);
        mathVector_Add3(&p, s.worldToBone.pos);
        s.cameraPos = p;
    }
    mathMatrix44_MultiplyBy34(&s.clip, C, s.boneToWorld);
}

// Turns the mixer's angles and offsets into one matrix per bone in model space. Update,
// ComputeBones and GetBonePosition all call it, and only the first call in a frame evaluates; an
// Advance after that shows in the next frame.
void RenderModelInstance::ApplyMixer()
{
    if (!pMixer || lastMixFrame == renderMain_frameNum) return;
    lastMixFrame = renderMain_frameNum;
    pMixer->Evaluate();
    STD_ASSERT(pModel->numBones == pMixer->numBones);
    // Bounds the loop by the smaller count, so a mixer of another size cannot lead past either
    // array.
    const uint32_t n = pModel->numBones < pMixer->numBones ? pModel->numBones : pMixer->numBones;
    for (uint32_t b = 0; b < n; ++b) {
        Matrix34 local;
        Vector3 pos = pMixer->aCurTranslation[b];
        mathVector_Add3(&pos, pModel->pBones[b].restOffset);
        mathMatrix_FromAngles(&local, pMixer->aCurRotation[b]);
        local.pos = pos;
        int32_t parent = pBoneStates[b].parent;
        // Bones run in index order and a parent always has the lower index, so its matrix is
        // already this frame's when the child multiplies onto it.
        if (parent >= 0 && static_cast<uint32_t>(parent) < b)
            mathMatrix_Multiply(&pBoneStates[b].animated, pBoneStates[parent].animated, local);
        else
            pBoneStates[b].animated = local;
    }
}

// W places the model in the world and C leads from world to clip space. With a mixer each bone is
// W * animated * bind, and sub-models take the owner's animated bones by index but use their own
// bind matrices. Without one every bone is simply W, and each sub-model computes its own bones.
void RenderModelInstance::ComputeBones(const Matrix34& W, const Matrix44& C, const RenderCamera* cam)
{
    if (pMixer) {
        ApplyMixer();
        for (uint32_t b = 0; b < pModel->numBones; ++b) {
            RenderBoneState& s = pBoneStates[b];
            mathMatrix_Multiply(&s.worldAnimated, W, s.animated);
            mathMatrix_Multiply(&s.boneToWorld, s.worldAnimated, pModel->pBones[b].bind);
            renderModel_FinishBone(s, C, cam);
        }
        for (RenderModelInstance* sub : apSubModels) {
            if (!sub) continue;
            for (uint32_t b = 0; b < sub->pModel->numBones; ++b) {
                RenderBoneState& s = sub->pBoneStates[b];
                // A sub-model's extra bones, which the owner lacks, stay with
                // the owner's placement.
                s.worldAnimated = b < pModel->numBones ? pBoneStates[b].worldAnimated : W;
                mathMatrix_Multiply(&s.boneToWorld, s.worldAnimated, sub->pModel->pBones[b].bind);
                renderModel_FinishBone(s, C, cam);
            }
        }
        return;
    }
    for (uint32_t b = 0; b < pModel->numBones; ++b) {
        RenderBoneState& s = pBoneStates[b];
        s.worldAnimated = W;
        s.boneToWorld = W;
        renderModel_FinishBone(s, C, cam);
    }
    for (RenderModelInstance* sub : apSubModels)
        if (sub) sub->ComputeBones(W, C, cam);
}

// Gives the bone's origin under placement m, which need not be the one last drawn. It brings the
// pose up to date first, so it also works before the frame's Draw.
void RenderModelInstance::GetBonePosition(uint32_t bone, Vector3* pOut, const Matrix34& m)
{
    if (!STD_ASSERT(pOut && bone < pModel->numBones)) return;
    ApplyMixer();
    Vector3 p;
    mathMatrix_RotateVector(&p, pBoneStates[bone].animated.pos, m);
    mathVector_Add3(&p, m.pos);
    *pOut = p;
}

// Carries a point from the bone's space through its animated matrix into model space, then through
// m. It uses the pose as last evaluated and does not run the mixer itself.
void RenderModelInstance::TransformBonePoint(uint32_t bone, Vector3* pOut, const Matrix34& m, const Vector3& point)
{
    if (!STD_ASSERT(pOut && bone < pModel->numBones)) return;
    const Matrix34& a = pBoneStates[bone].animated;
    Vector3 inModel;
    mathMatrix_RotateVector(&inModel, point, a);
    mathVector_Add3(&inModel, a.pos);
    Vector3 p;
    mathMatrix_RotateVector(&p, inModel, m);
    mathVector_Add3(&p, m.pos);
    *pOut = p;
}

// ---------------------------------------------------------------- detail

void RenderModelInstance::SetLOD(float detail)
{
    if (!(pModel->flags & RENDERMODEL_LOD)) return;
    float lo = renderOptions.modelLODMin, hi = renderOptions.modelLODMax;
    if (!(detail == detail)) detail = 1.0f;
    if (detail > hi) detail = hi;
    if (detail < lo) detail = lo;
    if (detail == fDetail) return;
    for (RenderModelInstance* sub : apSubModels)
        if (sub) sub->SetLOD(detail);
    for (uint32_t i = 0; i < pModel->numMeshes; ++i) {
        RenderMeshState& s = pMeshStates[i];
        const RenderModelMesh& mesh = *s.pMesh;
        const uint32_t n = mesh.numVertices;
        // Goes linearly from minVertices at detail 0 to all vertices at 1. A mesh of 100 vertices
        // with a minimum of 20 keeps 80 * 0.5 + 20 = 60 at detail 0.5, so indices 60 to 99 are
        // collapsed.
        float vf = (static_cast<float>(n) - mesh.minVertices) * detail + mesh.minVertices;
        // At least one vertex stays, which is what lets the collapse loop below stop at index 0.
        uint32_t v = vf >= static_cast<float>(n) ? n : (vf > 1.0f ? static_cast<uint32_t>(vf) : 1u);
        if (v == s.vertexLimit) continue;
        s.vertexLimit = static_cast<uint16_t>(v);
        uint32_t drawn = 0;
        for (uint32_t f = 0; f < mesh.numFaces; ++f) {
            // Starts from the model's untouched faces rather than the instance's last cut, so the
            // detail can rise again as well as fall.
            RenderModelFace face = mesh.pFaces[f];
            for (uint16_t& x : face.v)
                while (x >= v) x = mesh.pCollapse[x];  // entries lead strictly down (checked at load)
            if (face.v[0] == face.v[1] || face.v[1] == face.v[2] || face.v[0] == face.v[2]) break;
            s.pFaces[drawn++] = face;
        }
        s.numFacesDrawn = static_cast<uint16_t>(drawn);
    }
    fDetail = detail;
}

// Full detail up to modelLODMinDist, then falling off as 1 / (l + 1). With a minimum distance of
// 20 and a scale of 0.05, a distance of 60 gives l = 2 and a detail of one third.
void RenderModelInstance::SetLODFromDistance(float d)
{
    if (flags & RENDERINSTANCE_FIXEDLOD) return;
    float l = (d - renderOptions.modelLODMinDist) * renderOptions.modelLODScale;
    SetLOD(l <= 0.0f ? 1.0f : 1.0f / (l + 1.0f));
}

// ---------------------------------------------------------------- drawing

int RenderModelInstance::Draw(const Matrix34& world, uint32_t drawFlags)
{
    Matrix34 M = world;
    if (flags & RENDERINSTANCE_SCALED) mathMatrix_PostScale(&M, scale);
    const RenderCamera* cam = renderMain_pCurrentCamera;
    Matrix44 C;
    if (cam) C = cam->combined;
    else mathMatrix44_Identity(&C);
    ComputeBones(M, C, cam);

    // Out-codes of the box's corners through bone 0: all outside one plane culls.
    uint32_t all = 0xFF;
    for (const Vector3& corner : pModel->aCorners) {
        float p[4];
        renderModel_Transform44(pBoneStates[0].clip, corner, p);
        uint32_t code = 0;
        // With w at or below zero the comparisons with w and -w mean nothing, so the corner only
        // counts as in front of the near plane.
        if (p[3] <= 0.0f) code = 0x20;
        else {
            if (p[0] > p[3]) code |= 0x1;
            if (p[0] < -p[3]) code |= 0x2;
            if (p[1] > p[3]) code |= 0x4;
            if (p[1] < -p[3]) code |= 0x8;
            if (p[2] > p[3]) code |= 0x10;
            if (p[2] < -p[3]) code |= 0x20;
        }
        // Only a plane that all eight corners lie beyond keeps its bit. Codes of 0x1 and 0x5 leave
        // 0x1 and cull the model; 0x1 and 0x2 leave 0, since the box may reach across the view.
        all &= code;
    }
    if (all) return 0;

    if ((pModel->flags & RENDERMODEL_LOD) && !(drawFlags & RENDERMODEL_DRAW_KEEPLOD)) {
        if (cam && (cam->flags & 0x1)) {
            SetLOD(1.0f);
        } else {
            // Bone 0's origin in clip space: its z is the matrix's third row of the last column.
            float d = pBoneStates[0].clip.m[14];
            // The detail is chosen again only after the depth has moved by more than 10 since the
            // last choice. After a choice at 100, depths from 90 to 110 keep it, which saves
            // recutting the faces for small movements.
            if (std::fabs(d - fLastLODDepth) > 10.0f) {
                float l = (d - renderOptions.modelLODMinDist) * renderOptions.modelLODScale;
                if (!(flags & RENDERINSTANCE_FIXEDLOD)) SetLOD(l <= 0.0f ? 1.0f : 1.0f / (l + 1.0f));
                fLastLODDepth = d;
            }
        }
    }
    if (drawFlags & RENDERMODEL_DRAW_ROLLOVER) flags |= RENDERINSTANCE_GLOW;
    else flags &= ~RENDERINSTANCE_GLOW;
    // The glow lifts each light channel toward at least 150 as it grows, so a
    // dim model brightens smoothly instead of first going darker.
    if (fGlow != 0.0f)
        for (float& c : lightColor) c += ((c > 150.0f ? c : 150.0f) - c) * fGlow;
    if (funcLight_NewModel) funcLight_NewModel(this);
    // Hides only this instance's own meshes; the sub-models below have their own flag and may
    // still be drawn.
    if (!(flags & RENDERINSTANCE_HIDDEN)) {
        pModel->LoadTextures();
        if (funcModel_Draw) funcModel_Draw(this, this, drawFlags);
    }
    for (RenderModelInstance* sub : apSubModels) {
        if (!sub || (sub->flags & RENDERINSTANCE_HIDDEN)) continue;
        sub->pModel->LoadTextures();
        if (funcModel_Draw) funcModel_Draw(sub, this, drawFlags);
    }
    return 1;
}

// ---------------------------------------------------------------- timed effects

void RenderModelInstance::Update(float s)
{
    if (pMixer && !(flags & RENDERINSTANCE_PAUSED)) {
        pMixer->Advance(s);
        ApplyMixer();
    }
    if (fGlow > 0.0f && !(flags & RENDERINSTANCE_GLOW)) {
        // Three per second: the glow that Draw switches on or off takes a third of a second to go
        // all the way.
        fGlow -= 3.0f * s;
        if (fGlow < 0.0f) fGlow = 0.0f;
    }
    if ((flags & RENDERINSTANCE_GLOW) && !(flags & RENDERINSTANCE_NOGLOW) && fGlow < 1.0f) {
        fGlow += 3.0f * s;
        if (fGlow > 1.0f) fGlow = 1.0f;
    }
    if (flags & RENDERINSTANCE_FADING) {
        if (fAlphaRate == 0.0f) {
            flags &= ~RENDERINSTANCE_FADING;
        } else {
            fAlpha += s * fAlphaRate;
            // The test depends on the direction of the fade, and the target is then set exactly,
            // so a long step cannot overshoot it.
            if ((fAlphaRate > 0.0f && fAlpha >= fAlphaTarget) || (fAlphaRate < 0.0f && fAlpha <= fAlphaTarget)) {
                fAlpha = fAlphaTarget;
                flags &= ~RENDERINSTANCE_FADING;
            }
        }
        for (RenderModelInstance* sub : apSubModels)
            if (sub) sub->fAlpha = fAlpha;
    }
    if (flags & RENDERINSTANCE_SCALING) {
        fScaleProgress += s * fScaleRate;
        // The negated comparison also ends the scaling when the progress is NaN.
        if (!(fScaleProgress < 1.0f)) fScaleProgress = 1.0f;
        for (int i = 0; i < 3; ++i) scale[i] = scaleStart[i] + (scaleTarget[i] - scaleStart[i]) * fScaleProgress;
        if (fScaleProgress >= 1.0f) flags &= ~RENDERINSTANCE_SCALING;
        // The flag is cleared at exactly 1 on all axes, so that Draw can skip the scaling of an
        // unscaled model.
        if (scale.x != 1.0f || scale.y != 1.0f || scale.z != 1.0f) flags |= RENDERINSTANCE_SCALED;
        else flags &= ~RENDERINSTANCE_SCALED;
    }
    if (flags & RENDERINSTANCE_SHELLFADE) {
        fShellProgress += s * fShellRate;
        if (!(fShellProgress < 1.0f)) {
            // At the end of a run a bouncing shell swaps its ends and starts over.
            // RENDERINSTANCE_BOUNCEONCE is cleared at the first swap, so 0 to 1 is followed by one
            // run from 1 to 0 and then ends; RENDERINSTANCE_BOUNCE goes on until changed from
            // outside.
            if (flags & (RENDERINSTANCE_BOUNCEONCE | RENDERINSTANCE_BOUNCE)) {
                float t = fShellStart;
                fShellStart = fShellEnd;
                fShellEnd = t;
                flags &= ~RENDERINSTANCE_BOUNCEONCE;
                fShellProgress = 0.0f;
            } else {
                fShellAlpha = fShellEnd;
                flags &= ~RENDERINSTANCE_SHELLFADE;
                // A shell that has faded to nothing is taken off, which also releases its
                // material.
                if (fShellEnd == 0.0f) EndShell();
                for (RenderModelInstance* sub : apSubModels)
                    if (sub) sub->fShellAlpha = fShellAlpha;
                return;
            }
        }
        fShellAlpha = fShellStart + (fShellEnd - fShellStart) * fShellProgress;
        for (RenderModelInstance* sub : apSubModels)
            if (sub) sub->fShellAlpha = fShellAlpha;
    }
}

// With ms of zero the alpha changes at once, here and in the sub-models; otherwise Update moves
// it. Asking for the alpha it already has stops a running fade.
void RenderModelInstance::SetAlpha(float a, uint32_t ms)
{
    if (a == fAlpha) {
        flags &= ~RENDERINSTANCE_FADING;
        return;
    }
    if (ms) {
        fAlphaTarget = a;
        // Change per second: from 1 to 0 in 500 ms is -2. The sign tells Update on which side of
        // the target to stop.
        fAlphaRate = (a - fAlpha) / (static_cast<float>(ms) * 0.001f);
        flags |= RENDERINSTANCE_FADING;
        return;
    }
    fAlpha = a;
    flags &= ~RENDERINSTANCE_FADING;
    for (RenderModelInstance* sub : apSubModels)
        if (sub) sub->fAlpha = a;
}

// Kept apart from fAlpha, so fades and this value do not overwrite each other. NaN and negative
// values become 0.
void RenderModelInstance::SetViewAlpha(float f)
{
    if (!(f >= 0.0f)) f = 0.0f;
    if (f > 1.0f) f = 1.0f;
    fSeeThrough = f;
    for (RenderModelInstance* sub : apSubModels)
        if (sub) sub->SetViewAlpha(f);
}

// Holds a scale within 0.01 to 50. NaN fails the comparison and becomes 0.01, so a model never
// gets a zero or negative scale here.
static float renderModel_LimitScale(float s)
{
    if (!(s >= 0.01f)) return 0.01f;
    return s > 50.0f ? 50.0f : s;
}

// t is in seconds. A negative t sets the scale at once; zero or more hands it to Update, starting
// from the present scale.
void RenderModelInstance::SetScale(float s, float t)
{
    s = renderModel_LimitScale(s);
    Vector3 v{s, s, s};
    if (t >= 0.0f) {
        scaleStart = scale;
        scaleTarget = v;
        fScaleProgress = 0.0f;
        // For a t of zero the rate is so great that the next ordinary Update step finishes the
        // scaling.
        fScaleRate = t > 0.0f ? 1.0f / t : 1e30f;
        flags |= RENDERINSTANCE_SCALING;
        return;
    }
    scale = v;
    flags &= ~RENDERINSTANCE_SCALING;
    if (s != 1.0f) flags |= RENDERINSTANCE_SCALED;
    else flags &= ~RENDERINSTANCE_SCALED;
}

// Like SetScale but with a value for each axis and the time in milliseconds. The limits are
// written back into the caller's vector.
void RenderModelInstance::SetScaleVector(Vector3* v, float ms)
{
    if (!STD_ASSERT(v != nullptr)) return;
    for (int i = 0; i < 3; ++i) (*v)[i] = renderModel_LimitScale((*v)[i]);
    float t = ms * 0.001f;
    if (t >= 0.0f) {
        scaleStart = scale;
        scaleTarget = *v;
        fScaleProgress = 0.0f;
        fScaleRate = t > 0.0f ? 1.0f / t : 1e30f;
        flags |= RENDERINSTANCE_SCALING;
        return;
    }
    scale = *v;
    flags &= ~RENDERINSTANCE_SCALING;
    if (v->x != 1.0f || v->y != 1.0f || v->z != 1.0f) flags |= RENDERINSTANCE_SCALED;
    else flags &= ~RENDERINSTANCE_SCALED;
}

void RenderModelInstance::SetShell(const char* name, uint32_t f, float start, float end, float t, uint32_t word)
{
    if ((flags & RENDERINSTANCE_SHELLPRIORITY) > (f & RENDERINSTANCE_SHELLPRIORITY)) return;
    if (t <= 0.0f) {
        flags &= ~(RENDERINSTANCE_SHELLFADE | RENDERINSTANCE_BOUNCEONCE | RENDERINSTANCE_BOUNCE);
        fShellAlpha = end;
    } else {
        // Maps NaN and negative values to 0 and anything above 1 to 1.
        auto unit = [](float x) { return !(x >= 0.0f) ? 0.0f : (x > 1.0f ? 1.0f : x); };
        fShellStart = unit(start);
        fShellEnd = unit(end);
        fShellProgress = 0.0f;
        fShellRate = 1.0f / t;
        flags |= RENDERINSTANCE_SHELLFADE;
    }
    // The same shell asked for again keeps its material and reference; only a new name releases
    // the old one and fetches another. An empty or null name leaves no material, which ends the
    // shell below.
    if (!(pShellMaterial && name && std::strncmp(pShellMaterial->name, name, 32) == 0)) {
        if (pShellMaterial) pShellMaterial->Release();
        pShellMaterial = name && *name ? renderMaterial_Get(name, 0) : nullptr;
    }
    if (!pShellMaterial) {
        fShellAlpha = 0.0f;
        flags &= ~(RENDERINSTANCE_SHELL | RENDERINSTANCE_SHELL80 | RENDERINSTANCE_SHELLFADE);
        for (RenderModelInstance* sub : apSubModels)
            if (sub) sub->EndShell();
        return;
    }
    flags |= RENDERINSTANCE_SHELL;
    const uint32_t copied = RENDERINSTANCE_SHELL80 | RENDERINSTANCE_BOUNCEONCE | RENDERINSTANCE_BOUNCE;
    // The bounce bits are taken from the new call, replacing those of the shell before, so an old
    // bounce does not carry over.
    flags = (flags & ~copied) | (f & copied);
    for (RenderModelInstance* sub : apSubModels)
        if (sub) sub->SetShell(name, flags, start, end, t, word);
}

// Gives back the material reference and nulls the pointer, so Destroy or a second call does not
// release it again.
void RenderModelInstance::EndShell()
{
    if (pShellMaterial) pShellMaterial->Release();
    pShellMaterial = nullptr;
    fShellAlpha = 0.0f;
    flags &= ~(RENDERINSTANCE_SHELL | RENDERINSTANCE_SHELL80 | RENDERINSTANCE_SHELLFADE);
    for (RenderModelInstance* sub : apSubModels)
        if (sub) sub->EndShell();
}

void RenderModelInstance::Reset()
{
    // Draw applies scale only under RENDERINSTANCE_SCALED, so the model is drawn at its own size
    // without the vector being touched.
    flags &= ~(RENDERINSTANCE_SCALING | RENDERINSTANCE_SCALED);
    EndShell();
    fShellAlpha = 0.0f;
    fAlpha = 1.0f;
    for (RenderModelInstance* sub : apSubModels)
        if (sub) sub->fAlpha = 1.0f;
    fSeeThrough = 1.0f;
    flags &= ~(0x20u | 0x40u | 0x80u | 0x100u | 0x200u | 0x400u | 0x800u | 0x1000u | 0x4000u | 0x10000u | 0x20000u);
    for (RenderModelInstance* sub : apSubModels)
        if (sub) sub->Reset();
}

void RenderModelInstance::DisableGlow()
{
    flags |= RENDERINSTANCE_NOGLOW;
    for (RenderModelInstance* sub : apSubModels)
        if (sub) sub->DisableGlow();
}

void RenderModelInstance::EnableGlow()
{
    flags &= ~RENDERINSTANCE_NOGLOW;
    for (RenderModelInstance* sub : apSubModels)
        if (sub) sub->EnableGlow();
}

void RenderModelInstance::SetHighlightColor(uint32_t argb)
{
    highlightColor = argb;
    for (RenderModelInstance* sub : apSubModels)
        if (sub) sub->SetHighlightColor(argb);
}

// ---------------------------------------------------------------- meshes

static int renderModel_SetMeshHidden(RenderModelInstance* inst, const char* name, bool hide)
{
    if (!name) return 0;
    RenderModel* m = inst->pModel;
    for (uint32_t i = 0; i < m->numNames; ++i) {
        if (stdString_CompareNoCaseN(m->pNames[i], name, 32) != 0) continue;
        for (uint32_t k = 0; k < m->numMeshes; ++k) {
            if (m->pMeshes[k].nameIndex != i) continue;
            if (hide) inst->pMeshStates[k].flags |= RENDERMESH_HIDDEN;
            else inst->pMeshStates[k].flags &= ~RENDERMESH_HIDDEN;
        }
        return 1;
    }
    // A name only a sub-model has changes that sub-model's own meshes.
    for (RenderModelInstance* sub : inst->apSubModels)
        if (sub && renderModel_SetMeshHidden(sub, name, hide)) return 1;
    return 0;
}

int RenderModelInstance::HideMesh(const char* name) { return renderModel_SetMeshHidden(this, name, true); }
int RenderModelInstance::ShowMesh(const char* name) { return renderModel_SetMeshHidden(this, name, false); }

// Changes this instance's own mesh only; an index past the last mesh is ignored.
void RenderModelInstance::HideMeshIndex(uint32_t i)
{
    if (i < pModel->numMeshes) pMeshStates[i].flags |= RENDERMESH_HIDDEN;
}

void RenderModelInstance::ShowMeshIndex(uint32_t i)
{
    if (i < pModel->numMeshes) pMeshStates[i].flags &= ~RENDERMESH_HIDDEN;
}

// Takes one 32-bit value per vertex from the file. The new array replaces the old one only after
// it was read in full, so a failed read leaves the former lighting in place.
int RenderModelInstance::ReadVertexLighting(uint32_t count, StdByteReader& file)
{
    // One value per vertex: another count would hand meshes slices past the array.
    if (count != pModel->numVertices || !file.CanHold(count, 4)) return 0;
    // Asks for at least one element, because calloc may return null for zero and that would look
    // like a failure.
    uint32_t* values = static_cast<uint32_t*>(std::calloc(count ? count : 1, sizeof(uint32_t)));
    if (!values) return 0;
    for (uint32_t i = 0; i < count; ++i) values[i] = file.U32();
    if (!file.Ok()) {
        std::free(values);
        return 0;
    }
    std::free(pLighting);
    pLighting = values;
    uint32_t at = 0;
    for (uint32_t k = 0; k < pModel->numMeshes; ++k) {
        // Follows the order in which LinkMeshes cut the vertices, so each mesh's lighting lines up
        // with its own vertices.
        pMeshStates[k].pLighting = values + at;
        at += pModel->pMeshes[k].numVertices;
    }
    flags |= RENDERINSTANCE_LIGHTING;
    return 1;
}

// ---------------------------------------------------------------- sub-models and lifetime

int RenderModelInstance::SetSubModel(const char* name, uint32_t slot)
{
    if (slot >= RENDERMODEL_MAX_SUBMODELS) return 0;
    RemoveSubModel(slot);
    RenderModelInstance* sub = renderModel_CreateInstanceByName(name);
    if (!sub) return 0;
    // ComputeBones matches bones by index, so the sub-model must have at least as many as its
    // owner; more are allowed.
    if (pModel->numBones > sub->pModel->numBones) {
        sub->Destroy(1);
        return 0;
    }
    sub->fAlpha = fAlpha;
    sub->flags &= ~RENDERINSTANCE_FADING;
    sub->fDetail = fDetail;
    sub->highlightColor = highlightColor;
    apSubModels[slot] = sub;
    return 1;
}

int RenderModelInstance::RemoveSubModel(uint32_t slot)
{
    if (slot >= RENDERMODEL_MAX_SUBMODELS || !apSubModels[slot]) return 0;
    apSubModels[slot]->Destroy(1);
    apSubModels[slot] = nullptr;
    return 1;
}

// Returns the instance to use from now on. After a swap this one is destroyed, so the caller must
// replace its pointer; when the name is already shown or the swap cannot be made, this same
// instance comes back unchanged.
RenderModelInstance* RenderModelInstance::SetModel(const char* name)
{
    if (!name || std::strncmp(name, pModel->name, 32) == 0) return this;
    RenderModel* m = renderModel_Load(name, 0);
    // This instance stays valid whenever the swap cannot be made.
    if (!m) return this;
    // The mixer moves over to the new instance and was made for this number of bones, so the
    // counts must agree.
    if (m->numBones != pModel->numBones) {
        m->Release();
        return this;
    }
    RenderModelInstance* inst = m->CreateInstance();
    if (!inst) {
        m->Release();
        return this;
    }
    inst->flags = flags;
    inst->fAlpha = fAlpha;
    inst->fAlphaTarget = fAlphaTarget;
    inst->fAlphaRate = fAlphaRate;
    inst->fSeeThrough = fSeeThrough;
    inst->highlightColor = highlightColor;
    inst->scale = scale;
    inst->scaleTarget = scaleTarget;
    inst->scaleStart = scaleStart;
    inst->fScaleRate = fScaleRate;
    inst->fScaleProgress = fScaleProgress;
    inst->pShellMaterial = pShellMaterial;
    inst->fShellProgress = fShellProgress;
    inst->fShellStart = fShellStart;
    inst->fShellEnd = fShellEnd;
    inst->fShellRate = fShellRate;
    inst->fShellAlpha = fShellAlpha;
    inst->pMixer = pMixer;
    // The mixer keeps a pointer to its instance, which would otherwise lead to the one freed
    // below.
    if (inst->pMixer) inst->pMixer->pOwner = inst;
    for (uint32_t i = 0; i < RENDERMODEL_MAX_SUBMODELS; ++i) inst->apSubModels[i] = apSubModels[i];
    inst->flags &= ~RENDERINSTANCE_LIGHTING;  // the baked lighting belonged to the old model
    // A new instance starts with all its faces, so the cut has to be made again on the new model's
    // meshes.
    inst->SetLOD(fDetail);
    // Set directly as well, because SetLOD leaves the field alone for a model without collapse
    // data.
    inst->fDetail = fDetail;
    // Shell material, mixer and sub-models now belong to the new instance. They must be nulled
    // here, or Destroy would release them under it.
    pShellMaterial = nullptr;
    pMixer = nullptr;
    for (RenderModelInstance*& sub : apSubModels) sub = nullptr;
    Destroy(1);
    return inst;
}

// An instance has at most one mixer. If there is one already it is kept and the call returns 1.
int RenderModelInstance::CreateMixer(uint32_t ownerGuid)
{
    if (!STD_ASSERT(!pMixer)) return 1;
    pMixer = renderKeyframe_CreateMixer(pModel->numBones, ownerGuid, this);
    return pMixer ? 1 : 0;
}

void RenderModelInstance::FreeMixer()
{
    renderKeyframe_FreeMixer(pMixer);
    pMixer = nullptr;
}

// Frees the instance with all it owns: mixer, sub-models, shell material and lighting. Pass 0 only
// for an instance that holds no model reference, as the model's shadow instance does; sub-models
// always release theirs.
int RenderModelInstance::Destroy(int bReleaseModel)
{
    FreeMixer();
    for (RenderModelInstance*& sub : apSubModels) {
        if (sub) sub->Destroy(1);
        sub = nullptr;
    }
    if (pShellMaterial) pShellMaterial->Release();
    // The model pointer is saved before the instance is freed. Release comes last because it may
    // destroy the model.
    RenderModel* m = pModel;
    std::free(pLighting);
    std::free(this);
    if (bReleaseModel && m) m->Release();
    return 1;
}
