#pragma once
// Models (.kod) and model instances.
//
// A RenderModel is read from a KOD file and shared by name with a reference
// count; released models wait on a ring of 32 before they are destroyed. A
// RenderModelInstance is one drawable use of a model with its own bone
// states, level of detail, hidden meshes, four sub-model slots, a mixer and
// timed effects. The raster driver reads models and instances in place
// (funcModel_Draw), so these records hold no std:: members.

#include <cstdint>

#include "math/mathMatrix.h"
#include "math/mathMatrix44.h"

struct RenderMaterial;
struct RenderCamera;
struct RenderKeyframeMixer;
class StdByteReader;

constexpr uint32_t RENDERMODEL_MIN_VERSION = 6;
constexpr uint32_t RENDERMODEL_RING_SIZE = 32;
constexpr uint32_t RENDERMODEL_MAX_SUBMODELS = 4;

// RenderModel::flags
constexpr uint32_t RENDERMODEL_LOD = 0x1;          // a collapse table is present
constexpr uint32_t RENDERMODEL_ONRING = 0x8;
constexpr uint32_t RENDERMODEL_TEXTURES = 0x10;    // materials' textures loaded

// renderModel_Load flags
constexpr uint32_t RENDERMODEL_LOAD_NOMATERIALS = 0x1;
constexpr uint32_t RENDERMODEL_LOAD_SINGLE = 0x2;
// A part the data may well lack (nothing names it): its absence is not told.
constexpr uint32_t RENDERMODEL_LOAD_OPTIONAL = 0x4;

// RenderModelInstance::flags
constexpr uint32_t RENDERINSTANCE_LIGHTING = 0x1;
constexpr uint32_t RENDERINSTANCE_HIDDEN = 0x8;
constexpr uint32_t RENDERINSTANCE_FIXEDLOD = 0x10;
constexpr uint32_t RENDERINSTANCE_GLOW = 0x20;
constexpr uint32_t RENDERINSTANCE_SHELL = 0x40;
constexpr uint32_t RENDERINSTANCE_SHELL80 = 0x80;
constexpr uint32_t RENDERINSTANCE_SCALING = 0x100;
constexpr uint32_t RENDERINSTANCE_FADING = 0x200;
constexpr uint32_t RENDERINSTANCE_SHELLFADE = 0x400;
constexpr uint32_t RENDERINSTANCE_SCALED = 0x800;
constexpr uint32_t RENDERINSTANCE_SHELLPRIORITY = 0x3000;
constexpr uint32_t RENDERINSTANCE_BOUNCEONCE = 0x4000;
constexpr uint32_t RENDERINSTANCE_BOUNCE = 0x8000;
constexpr uint32_t RENDERINSTANCE_NOGLOW = 0x10000;
constexpr uint32_t RENDERINSTANCE_PAUSED = 0x20000;
constexpr uint32_t RENDERINSTANCE_FROMLEVEL = 0x100000;

// Draw flags
constexpr uint32_t RENDERMODEL_DRAW_ROLLOVER = 0x2;
constexpr uint32_t RENDERMODEL_DRAW_KEEPLOD = 0x10;

// Mesh state flags
constexpr uint16_t RENDERMESH_HIDDEN = 0x1;

// The 40-byte model vertex: the position first; the rest is the driver's.
struct RenderModelVertex {
    float pos[3];
    float normal[3];
    float u, v;
    uint32_t bone;    // the bone whose transform carries the vertex
    uint32_t color;   // ARGB, multiplied into the lighting
};
static_assert(sizeof(RenderModelVertex) == 40);

struct RenderModelFace {
    uint16_t v[3];    // relative to the mesh's first vertex
};
static_assert(sizeof(RenderModelFace) == 6);

struct RenderModelBone {
    uint32_t word;
    Vector3 restOffset;
    Matrix34 bind;
    RenderModelBone* pLink1;
    RenderModelBone* pLink2;
    RenderModelBone* pParent;
    int32_t parentIndex;   // -1 none; always below the bone's own index
    uint8_t reserved[32];
};

struct RenderModelMesh {
    RenderMaterial* pMaterial;
    RenderModelFace* pFaces;
    RenderModelVertex* pVertices;
    uint16_t* pCollapse;   // one entry per vertex, with RENDERMODEL_LOD
    uint16_t numFaces;
    uint16_t numVertices;
    uint16_t minVertices;  // at the lowest detail
    uint8_t nameIndex;
    // How the faces turn, from their vertices' normals: +1 every face wound
    // counter-clockwise seen from the side its normals point to, -1 every one
    // clockwise, 0 mixed or not known. Set at load.
    int8_t facing;
    int32_t materialIndex; // as in the file
};

struct RenderModelInstance;

// One world-space triangle of a model: its corners, the unit normal of
// (c1 - c0) x (c2 - c0) and the plane's distance (n.p = d on the plane).
struct RenderTriangle {
    Vector3 corners[3];
    Vector3 normal;
    float d;
};

// The triangles of a model placed by a matrix: one heap block (the record,
// then the triangles), freed with renderModel_FreeTriangleList.
struct RenderTriangleList {
    RenderTriangle* pTriangles;
    uint32_t numTriangles;
    Matrix34 matrix;
    Vector3 boundsMin, boundsMax;  // the model's own, in model space
};

struct RenderModel {
    uint32_t flags;
    uint16_t numMeshes;
    uint16_t numBones;
    uint16_t refCount;
    uint8_t numMaterials;
    uint8_t numNames;
    uint32_t numFaces;
    uint32_t numVertices;
    uint32_t numExtra;
    float* pExtra;         // numExtra x 4 floats (region hull planes)
    char (*pNames)[32];
    RenderModelMesh* pMeshes;
    RenderModelFace* pFaces;
    RenderModelVertex* pVertices;
    RenderModelBone* pBones;
    uint16_t* pCollapse;
    RenderMaterial** pMaterials;
    char name[32];
    uint32_t nBytes;
    Vector3 boundsMin, boundsMax;
    Vector3 aCorners[8];
    RenderModelInstance* pShadowInstance;

    uint32_t Release();
    RenderModelInstance* CreateInstance();
    RenderModelInstance* GetShadowInstance();
    void LoadTextures();
    int FindMaterial(const RenderMaterial* pMaterial) const;
    // Every face of every mesh at full detail, through the matrix; null when
    // the memory is not there.
    RenderTriangleList* BuildTriangleList(const Matrix34& m) const;
};

struct RenderBoneState {
    int32_t parent;
    Matrix34 animated;      // model space, from the mixer
    Matrix34 boneToWorld;
    Matrix34 worldAnimated;
    Matrix34 worldToBone;
    Matrix44 clip;          // camera combined x bone-to-world
    Vector3 cameraPos;      // in bone space
};
static_assert(sizeof(RenderBoneState) == 272);

struct RenderMeshState {
    RenderModelMesh* pMesh;
    RenderMaterial* pMaterial;
    RenderModelFace* pFaces;
    uint32_t* pLighting;
    uint16_t flags;
    uint16_t numFacesDrawn;
    uint16_t vertexLimit;
};

struct RenderModelInstance {
    RenderModel* pModel;
    RenderModelInstance* apSubModels[RENDERMODEL_MAX_SUBMODELS];
    uint32_t flags;
    Vector3 scale;
    float fDetail;
    float fLastLODDepth;
    uint32_t lastMixFrame;
    float fGlow;
    // The rollover highlight's colour (ARGB) the UI chose for what a click on
    // the thing would do; 0 leaves the glow its plain grey.
    uint32_t highlightColor;
    float fAlpha, fAlphaTarget, fAlphaRate;
    float fSeeThrough;
    Vector3 scaleTarget, scaleStart;
    float fScaleRate, fScaleProgress;
    RenderMaterial* pShellMaterial;
    float fShellProgress, fShellStart, fShellEnd, fShellRate, fShellAlpha;
    RenderBoneState* pBoneStates;
    RenderMeshState* pMeshStates;
    uint32_t* pLighting;
    RenderModelFace* pFaceBuffer;
    RenderKeyframeMixer* pMixer;
    float lightColor[3];   // 0..255, filled by world lighting before drawing

    int Draw(const Matrix34& world, uint32_t drawFlags);
    void Update(float seconds);
    void ComputeBones(const Matrix34& world, const Matrix44& cameraCombined, const RenderCamera* pCamera);
    void GetBonePosition(uint32_t bone, Vector3* pOut, const Matrix34& m);
    void TransformBonePoint(uint32_t bone, Vector3* pOut, const Matrix34& m, const Vector3& point);
    void SetLOD(float detail);
    void SetLODFromDistance(float distance);
    int SetSubModel(const char* name, uint32_t slot);
    int RemoveSubModel(uint32_t slot);
    RenderModelInstance* SetModel(const char* name);
    void SetAlpha(float alpha, uint32_t ms);
    void SetViewAlpha(float factor);
    void SetScale(float s, float seconds);
    void SetScaleVector(Vector3* v, float ms);
    void SetShell(const char* materialName, uint32_t flags, float start, float end, float seconds, uint32_t word);
    void EndShell();
    int HideMesh(const char* name);
    int ShowMesh(const char* name);
    void HideMeshIndex(uint32_t index);
    void ShowMeshIndex(uint32_t index);
    void DisableGlow();
    void EnableGlow();
    void SetHighlightColor(uint32_t argb);
    int ReadVertexLighting(uint32_t count, StdByteReader& file);
    void Reset();
    int Destroy(int bReleaseModel);
    int CreateMixer(uint32_t ownerGuid);
    void FreeMixer();
    void ApplyMixer();
};

extern uint32_t renderModel_bStartup;
extern RenderModel* renderModel_apRing[RENDERMODEL_RING_SIZE];
extern uint32_t renderModel_ringNext;
extern uint32_t renderModel_numModels;
extern uint32_t renderModel_numBytes;
extern uint32_t renderModel_peakBytes;

int renderModel_Startup();
int renderModel_Shutdown();
RenderModel* renderModel_Load(const char* name, uint32_t flags);
void renderModel_FreeTriangleList(RenderTriangleList* pList);
RenderModelInstance* renderModel_CreateInstanceByName(const char* name);
// An embedded model read from a level file's bytes at the reader's position.
RenderModelInstance* renderModel_LoadFromFile(StdByteReader& file, uint32_t unused);
