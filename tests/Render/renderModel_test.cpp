/*
 * Builds .kod models in memory with kodWriter, loads them through renderModel_Load or as
 * instances, and checks what reaches the model record, the instance and the draw hook. The fixture
 * starts the file, material, keyframe and model modules in that order, and sets up a camera at the
 * origin looking along +y. A drawn instance goes through culling and detail selection before
 * funcModel_Draw, which is replaced here by a recorder. Models are shared by name and reference
 * counted, and released ones wait on a ring, so tests that count records compare with an earlier
 * value. Animation tests also write a .kad file and must advance renderMain_frameNum before they
 * read a pose.
 */
#include "Render/renderModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Render/renderCamera.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMain.h"
#include "Render/renderMaterial.h"
#include "Render/renderOptions.h"
#include "base/stdBytes.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/kadWriter.h"
#include "support/kodWriter.h"

namespace {

// Takes the place of the draw hook and records each instance that gets through culling. The list
// is static because the hook is a plain function without an object, so the fixture has to clear it
// before each test.
struct Drawn {
    static inline std::vector<const RenderModelInstance*> calls;
    static int Draw(RenderModelInstance* inst, RenderModelInstance*, uint32_t)
    {
        calls.push_back(inst);
        return 1;
    }
};

// Each test gets freshly started modules and a known camera. The options and the two hooks are
// globals, so SetUp saves them before changing them and TearDown puts them back.
class RenderModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        savedOptions = renderOptions;
        savedDraw = funcModel_Draw;
        savedNewModel = funcLight_NewModel;
        funcModel_Draw = Drawn::Draw;
        funcLight_NewModel = nullptr;
        Drawn::calls.clear();
        // Fixed detail settings keep the face counts in the tests independent of the defaults.
        // With a minimum distance of 0, detail may fall from the camera onwards; a test that needs
        // a full-detail zone raises it.
        renderOptions.modelLODMin = 0.1f;
        renderOptions.modelLODMax = 1.0f;
        renderOptions.modelLODMinDist = 0.0f;
        renderOptions.modelLODScale = 0.05f;
        stdFile_Startup();
        renderMaterial_Startup();
        renderKeyframe_Startup();
        ASSERT_EQ(renderModel_Startup(), 1);
        // Cleared after the modules have started, so a test that checks the counter sees only its
        // own assertions.
        stdDebug_nAssertions = 0;
        canvas = renderMain_NewCanvas(0, 0, 0, 639, 479);
        camera = RenderCamera::Create(90.0f, 0, 1.0f, 1000.0f, 1.0f);
        camera->SetCanvas(canvas);
        Matrix34 at;
        mathMatrix_Identity(&at);
        camera->SetMatrix(at);  // at the origin, looking along +y
        renderMain_pCurrentCamera = camera;
    }
    void TearDown() override
    {
        // The global is cleared before the camera is destroyed, so it never points at a dead one.
        // The modules then stop in the reverse of their starting order.
        renderMain_pCurrentCamera = nullptr;
        RenderCamera::Destroy(camera);
        renderMain_FreeCanvas(canvas);
        renderModel_Shutdown();
        renderKeyframe_Shutdown();
        renderMaterial_Shutdown();
        // Memory files are not tied to one test, so without this a later test could load a model
        // that it never wrote.
        platFile_ClearMemoryFiles();
        stdFile_Shutdown();
        funcModel_Draw = savedDraw;
        funcLight_NewModel = savedNewModel;
        renderOptions = savedOptions;
    }
    // The folder must be the one renderModel_Load searches, as tests then load by bare name.
    void Put(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        platFile_AddMemoryFile(("3D/Models/" + name).c_str(), bytes.data(), bytes.size());
    }
    // A placement without rotation. The camera looks along +y, so y is the distance ahead of it
    // and x the offset to the side.
    static Matrix34 At(float x, float y, float z)
    {
        Matrix34 m;
        mathMatrix_Identity(&m);
        m.pos = Vector3{x, y, z};
        return m;
    }

    RenderOptions savedOptions;
    decltype(funcModel_Draw) savedDraw;
    decltype(funcLight_NewModel) savedNewModel;
    RenderCanvas* canvas = nullptr;
    RenderCamera* camera = nullptr;
};

}  // namespace

TEST_F(RenderModelTest, SharedByNameAndRevivedFromTheRingWithoutARead)
{
    Put("crate.kod", kodWriter_Write(kodWriter_MakeStrip()));
    // Loading without materials means that the test has to supply no material files.
    RenderModel* a = renderModel_Load("crate", RENDERMODEL_LOAD_NOMATERIALS);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name, "crate");
    // The folder and the letter case are ignored and the extension may be left out, so this is the
    // same record with a second reference.
    EXPECT_EQ(renderModel_Load("Models\\CRATE", 0), a);
    EXPECT_EQ(a->refCount, 2);
    a->Release();
    EXPECT_EQ(a->Release(), 0u);
    EXPECT_TRUE(a->flags & RENDERMODEL_ONRING);
    platFile_ClearMemoryFiles();
    EXPECT_EQ(renderModel_Load("crate", 0), a);  // the file is gone: this is the ring's copy
    EXPECT_FALSE(a->flags & RENDERMODEL_ONRING);
    a->Release();

    // Each pass loads and releases one model, which uses up one ring slot. After 32 of them the
    // ring has gone round once and crate is gone; its file was removed too, so loading it again
    // has to fail.
    for (int i = 0; i < 32; ++i) {
        std::string n = "m" + std::to_string(i) + ".kod";
        Put(n, kodWriter_Write(kodWriter_MakeStrip()));
        renderModel_Load(n.c_str(), RENDERMODEL_LOAD_NOMATERIALS)->Release();
    }
    // crate was released first: the 32 releases after it have taken its slot.
    EXPECT_EQ(renderModel_Load("crate", 0), nullptr);
    stdDebug_nAssertions = 0;
    RenderModel* m5 = renderModel_Load("m5.kod", 0);
    m5->Release();
    m5->Release();  // one too many: refused, not wrapped
    EXPECT_EQ(stdDebug_nAssertions, 1u);
    EXPECT_EQ(m5->refCount, 0);
}

// A model a template names that the data lacks draws nothing: its file is
// named on the program's output, once however many things name it, and once
// more after the module starts again.
TEST_F(RenderModelTest, AMissingModelIsNamedOnce)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(renderModel_Load("silverknife.kod", 0), nullptr);
    EXPECT_EQ(renderModel_Load("silverknife.kod", 0), nullptr);
    EXPECT_EQ(renderModel_CreateInstanceByName("silverknife.kod"), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    const size_t first = err.find("missing or unreadable data file \"silverknife.kod\" (3D/Models)");
    EXPECT_NE(first, std::string::npos) << err;
    // The message is 61 characters long and the name starts at offset 33, so a search from offset
    // 60 skips this mention and finds only a second message.
    EXPECT_EQ(err.find("silverknife", first + 60), std::string::npos) << err;
    // Stopping the module also forgets which names were reported, so the next failure is printed
    // again.
    renderModel_Shutdown();
    ASSERT_EQ(renderModel_Startup(), 1);
    testing::internal::CaptureStderr();
    // Asked for without an extension, yet the message must show the full file name with .kod
    // added.
    EXPECT_EQ(renderModel_Load("silverknife", 0), nullptr);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"silverknife.kod\""), std::string::npos) << err;
}

TEST_F(RenderModelTest, VersionsAndBones)
{
    KodModel v5 = kodWriter_MakeStrip();
    // Version 5 is refused outright, while 6 is the lowest version loaded here.
    v5.version = 5;
    Put("v5.kod", kodWriter_Write(v5));
    EXPECT_EQ(renderModel_Load("v5", 0), nullptr);

    KodModel v6 = kodWriter_MakeStrip();
    v6.version = 6;
    v6.bones.resize(3);
    v6.bones[1].rest[1] = 2.0f;
    v6.bones[1].parent = 0;
    v6.bones[2].parent = 2;  // itself: taken as none
    v6.bones[2].link1 = 9;   // out of range: no link
    Put("v6.kod", kodWriter_Write(v6));
    RenderModel* m = renderModel_Load("v6", RENDERMODEL_LOAD_NOMATERIALS);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->numBones, 3);
    EXPECT_FLOAT_EQ(m->pBones[1].restOffset.y, 2.0f);
    // A version 6 file has no bind matrix, so the loader fills in an identity one. The rest offset
    // goes to restOffset and must not show up in the bind position.
    EXPECT_FLOAT_EQ(m->pBones[1].bind.x.x, 1.0f);
    EXPECT_FLOAT_EQ(m->pBones[1].bind.pos.y, 0.0f);
    // The parent index is turned into a pointer into the model's own bone array. For bone 2, which
    // names itself, the index becomes -1.
    EXPECT_EQ(m->pBones[1].pParent, &m->pBones[0]);
    EXPECT_EQ(m->pBones[2].parentIndex, -1);
    EXPECT_EQ(m->pBones[2].pLink1, nullptr);
    m->Release();

    KodModel v7 = kodWriter_MakeStrip();
    // The matrix is twelve floats in rows of three, so index 9 is the first value of the fourth
    // row, the x of the position.
    v7.bones[0].bind[9] = 4.0f;
    Put("v7.kod", kodWriter_Write(v7));
    m = renderModel_Load("v7", RENDERMODEL_LOAD_NOMATERIALS);
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->pBones[0].bind.pos.x, 4.0f);
    m->Release();
}

// Versions past 7 have the 12-float bone again: a version-8 file laid out by
// hand (not by the writer) loads with the rest offset from the last three
// floats and an identity bind matrix, and the writer lays it out the same way.
TEST_F(RenderModelTest, VersionsPastSevenHaveTwelveFloatBones)
{
    KodModel strip = kodWriter_MakeStrip();
    strip.version = 7;
    // Size of the one-bone file in version 7, the base for the size check below. A version 7 bone
    // takes 15 * 4 + 6 = 66 bytes and the others take 54, so two of those make the file 2 * 54 -
    // 66 = 42 bytes longer.
    const size_t v7Size = kodWriter_Write(strip).size();
    for (uint32_t version : {6u, 8u, 9u}) {
        SCOPED_TRACE(version);
        KodModel m = kodWriter_MakeStrip();
        m.version = version;
        m.bones.resize(2);
        m.bones[1].parent = 0;
        m.bones[1].rest[0] = 1.5f;
        m.bones[1].rest[2] = -3.0f;
        std::vector<uint8_t> bytes = kodWriter_Write(m);
        // One bone fewer than written, so 12 * 4 + 6 bytes a bone: the
        // version-7 strip has one bone of 15 * 4 + 6.
        EXPECT_EQ(bytes.size(), v7Size - (15 * 4 + 6) + 2 * (12 * 4 + 6));
        // The second bone's 12 floats: nine unread, then the rest offset.
        const size_t bonesAt = 4 + 4 + 32 + 2 + 2 + 4 + 4 + 2 + 4 + 24;
        // The parts before the bones add up to 82 bytes, so the second bone starts at 82 + 54 =
        // 136 and its rest offset at 136 + 36 = 172.
        const size_t second = bonesAt + (12 * 4 + 6);
        float rest[3];
        // Copied out because the offset into a byte vector need not be aligned for a float.
        std::memcpy(rest, &bytes[second + 9 * 4], sizeof rest);
        EXPECT_FLOAT_EQ(rest[0], 1.5f);
        EXPECT_FLOAT_EQ(rest[2], -3.0f);
        const std::string name = "ver" + std::to_string(version);
        Put(name + ".kod", bytes);
        RenderModel* model = renderModel_Load(name.c_str(), RENDERMODEL_LOAD_NOMATERIALS);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->numBones, 2);
        EXPECT_FLOAT_EQ(model->pBones[1].restOffset.x, 1.5f);
        EXPECT_FLOAT_EQ(model->pBones[1].restOffset.z, -3.0f);
        EXPECT_FLOAT_EQ(model->pBones[1].bind.x.x, 1.0f);
        EXPECT_FLOAT_EQ(model->pBones[1].bind.pos.x, 0.0f);
        EXPECT_EQ(model->pBones[1].pParent, &model->pBones[0]);
        EXPECT_EQ(model->numFaces, 4u);
        model->Release();
    }
}

// The triangle list against corners worked out by hand from the written
// vertices: a second mesh checks that face indices count from the mesh's own
// first vertex, a turned and moved matrix that corners, normals and plane
// distances are in world space.
TEST_F(RenderModelTest, TriangleListIsTheFacesInWorldSpace)
{
    KodModel k = kodWriter_MakeStrip();
    // Adds the vertices (5, 0, 2), (6, 1, 2) and (7, 4, 2) as numbers 6 to 8. Their collapse
    // entries 0, 0, 1 count within the mesh, and each one after the first leads to a lower vertex,
    // as the loader demands.
    for (int i = 0; i < 3; ++i) {
        KodVertex v;
        v.pos[0] = 5.0f + i;
        v.pos[1] = static_cast<float>(i * i);
        v.pos[2] = 2.0f;
        k.vertices.push_back(v);
        k.collapse.push_back(static_cast<uint16_t>(i ? i - 1 : 0));
    }
    // The indices count from the second mesh's first vertex, so this face uses model vertices 8, 6
    // and 7.
    k.faces.push_back({2, 0, 1});
    KodMesh second;
    second.numFaces = 1;
    second.numVertices = 3;
    second.minVertices = 3;
    k.meshes.push_back(second);
    Put("tris.kod", kodWriter_Write(k));
    RenderModel* m = renderModel_Load("tris", RENDERMODEL_LOAD_NOMATERIALS);
    ASSERT_NE(m, nullptr);

    // A quarter turn about z (x goes to y, y to -x), then a move.
    Matrix34 at{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, 20, 30}};
    // The list belongs to the caller and is given back through renderModel_FreeTriangleList at the
    // end.
    RenderTriangleList* list = m->BuildTriangleList(at);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->numTriangles, 5u);
    EXPECT_FLOAT_EQ(list->matrix.pos.y, 20.0f);
    // The bound is not worked out from the corners: the added vertices reach x = 7 in model space
    // and x = 10 after the turn and the move, yet it stays at 2.
    EXPECT_FLOAT_EQ(list->boundsMax.x, 2.0f);
    // The same transform worked out by hand: each coordinate multiplies its row, and the position
    // is added. Vertex (6, 1, 2) goes to (10 - 1, 20 + 6, 30 + 2) = (9, 26, 32).
    auto world = [&](int vertex) {
        const float* p = k.vertices[vertex].pos;
        return Vector3{10 - p[1], 20 + p[0], 30 + p[2]};
    };
    // First vertex of the mesh each triangle belongs to: four faces of the strip, then the one of
    // the added mesh, which starts at vertex 6.
    const int firstVertex[5] = {0, 0, 0, 0, 6};
    for (uint32_t t = 0; t < 5; ++t) {
        SCOPED_TRACE(t);
        const RenderTriangle& tri = list->pTriangles[t];
        Vector3 c[3];
        for (int j = 0; j < 3; ++j) {
            c[j] = world(firstVertex[t] + k.faces[t][j]);
            EXPECT_NEAR(tri.corners[j].x, c[j].x, 1e-5);
            EXPECT_NEAR(tri.corners[j].y, c[j].y, 1e-5);
            EXPECT_NEAR(tri.corners[j].z, c[j].z, 1e-5);
        }
        // Both edges start at corner 0, so the cross product follows the corner order. A list with
        // the corners in the opposite order would fail on the sign of the normal.
        const Vector3 e1{c[1].x - c[0].x, c[1].y - c[0].y, c[1].z - c[0].z};
        const Vector3 e2{c[2].x - c[0].x, c[2].y - c[0].y, c[2].z - c[0].z};
        const Vector3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        const double len = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
        EXPECT_NEAR(tri.normal.x, n.x / len, 1e-5);
        EXPECT_NEAR(tri.normal.y, n.y / len, 1e-5);
        EXPECT_NEAR(tri.normal.z, n.z / len, 1e-5);
        // A plane holds all points p with normal * p = d, so each of the three corners has to give
        // the same d.
        for (const Vector3& p : c)
            EXPECT_NEAR(tri.normal.x * p.x + tri.normal.y * p.y + tri.normal.z * p.z, tri.d, 1e-3);
    }
    renderModel_FreeTriangleList(list);
    m->Release();
}

TEST_F(RenderModelTest, UntrustedCountsAndIndicesAreRefused)
{
    const uint32_t before = renderModel_numModels;  // models other tests still hold
    struct Case {
        const char* what;
        KodModel m;
    };
    // Every case starts from a valid strip of 6 vertices and 4 faces and changes one thing, so a
    // refusal can only come from that change.
    std::vector<Case> cases;
    KodModel m = kodWriter_MakeStrip();
    m.meshes[0].numVertices = 7;
    cases.push_back({"mesh vertices past the total", m});
    m = kodWriter_MakeStrip();
    // A second copy of the mesh claims the same 4 faces again, which makes 8 where the file has 4.
    m.meshes.push_back(m.meshes[0]);
    cases.push_back({"meshes' faces past the total", m});
    m = kodWriter_MakeStrip();
    // The mesh has 6 vertices, so 5 is the highest index a face may use.
    m.faces[2][1] = 6;
    cases.push_back({"face index past the mesh", m});
    m = kodWriter_MakeStrip();
    // A collapse entry must be lower than its own index. One that leads to itself would never
    // reach a kept vertex.
    m.collapse[4] = 4;
    cases.push_back({"collapse entry that does not lead down", m});
    m = kodWriter_MakeStrip();
    m.meshes[0].minVertices = 9;
    cases.push_back({"minimum above the vertices", m});
    m = kodWriter_MakeStrip();
    m.bones.clear();
    cases.push_back({"no bones", m});
    m = kodWriter_MakeStrip();
    m.materials.assign(256, "stone");
    cases.push_back({"256 materials", m});
    m = kodWriter_MakeStrip();
    // Writes a huge count in place of the real one while the data stays as it was, so the loader
    // has to compare the count with the bytes it has.
    m.numVerticesOverride = 0x10000000;
    cases.push_back({"vertex count past the file", m});
    int i = 0;
    for (const Case& c : cases) {
        std::string name = "bad" + std::to_string(i++) + ".kod";
        Put(name, kodWriter_Write(c.m));
        EXPECT_EQ(renderModel_Load(name.c_str(), RENDERMODEL_LOAD_NOMATERIALS), nullptr) << c.what;
    }
    std::vector<uint8_t> cut = kodWriter_Write(kodWriter_MakeStrip());
    // Even a single byte missing at the end has to fail the whole load.
    cut.resize(cut.size() - 1);
    Put("cut.kod", cut);
    EXPECT_EQ(renderModel_Load("cut", 0), nullptr);
    // A refused load must take back the record it began, or the count would creep up with each bad
    // file.
    EXPECT_EQ(renderModel_numModels, before);
}

TEST_F(RenderModelTest, CulledBehindTheCameraAndDrawnAcrossTheView)
{
    RenderModelInstance* inst = nullptr;
    Put("strip.kod", kodWriter_Write(kodWriter_MakeStrip()));
    inst = renderModel_CreateInstanceByName("strip");
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->Draw(At(0, -50, 0), 0), 0);   // behind
    // Draw returns 0 for a culled instance. At 20 units ahead a 90 degree view reaches about 20
    // units to either side, so 500 is far outside.
    EXPECT_EQ(inst->Draw(At(500, 20, 0), 0), 0);  // far to the right
    EXPECT_TRUE(Drawn::calls.empty());
    EXPECT_EQ(inst->Draw(At(-1, 1.5f, 0), 0), 1);  // straddles the near edge of the view
    EXPECT_EQ(inst->Draw(At(0, 50, 0), 0), 1);
    EXPECT_EQ(Drawn::calls.size(), 2u);
    // A hidden instance returns 1, the same as a drawn one, but never gets to the hook. The return
    // value therefore tells only whether it was culled.
    inst->flags |= RENDERINSTANCE_HIDDEN;
    EXPECT_EQ(inst->Draw(At(0, 50, 0), 0), 1);
    EXPECT_EQ(Drawn::calls.size(), 2u);
    inst->Destroy(1);
}

TEST_F(RenderModelTest, MovingAwayLowersTheDetailAndDropsFaces)
{
    Put("strip.kod", kodWriter_Write(kodWriter_MakeStrip()));
    RenderModelInstance* inst = renderModel_CreateInstanceByName("strip");
    ASSERT_NE(inst, nullptr);
    renderOptions.modelLODMinDist = 20.0f;  // full detail up to 20 units
    // 15 is inside the full-detail distance of 20, so all 4 faces are drawn, and that is the
    // starting point for the comparisons below.
    inst->Draw(At(0, 15, 0), 0);
    EXPECT_EQ(inst->pMeshStates[0].numFacesDrawn, 4);
    uint16_t last = 4;
    float lastDetail = inst->fDetail;
    for (float y : {60.0f, 120.0f, 400.0f}) {
        inst->Draw(At(0, y, 0), 0);
        // Detail must fall strictly with distance, but the face count may stay equal between two
        // steps, since it is a whole number out of 4.
        EXPECT_LT(inst->fDetail, lastDetail) << y;
        EXPECT_LE(inst->pMeshStates[0].numFacesDrawn, last) << y;
        last = inst->pMeshStates[0].numFacesDrawn;
        lastDetail = inst->fDetail;
    }
    EXPECT_LT(last, 4);
    // The faces left are the model's first ones, collapsed onto kept vertices.
    for (uint16_t f = 0; f < last; ++f)
        for (uint16_t x : inst->pMeshStates[0].pFaces[f].v) EXPECT_LT(x, inst->pMeshStates[0].vertexLimit);
    // A full-detail camera brings every face back.
    camera->flags |= RENDER_CAMERA_FULLDETAIL;
    inst->Draw(At(0, 400, 0), 0);
    EXPECT_EQ(inst->pMeshStates[0].numFacesDrawn, 4);
    inst->Destroy(1);
}

TEST_F(RenderModelTest, TimedEffectsSubModelsAndMeshes)
{
    // This model has two bones and two mesh names, but its only mesh uses "body". That is what
    // separates a known name without a mesh from an unknown name further down.
    KodModel two = kodWriter_MakeStrip();
    two.bones.resize(2);
    two.names = {"body", "head"};
    Put("one.kod", kodWriter_Write(kodWriter_MakeStrip()));
    Put("two.kod", kodWriter_Write(two));
    RenderModelInstance* inst = renderModel_CreateInstanceByName("two");
    ASSERT_NE(inst, nullptr);

    // A negative time applies the scale at once, and 100 is held to the limit of 50. Going back to
    // exactly 1 clears the SCALED flag.
    inst->SetScale(100.0f, -1.0f);
    EXPECT_FLOAT_EQ(inst->scale.x, 50.0f);
    EXPECT_TRUE(inst->flags & RENDERINSTANCE_SCALED);
    inst->SetScale(1.0f, -1.0f);
    EXPECT_FALSE(inst->flags & RENDERINSTANCE_SCALED);
    // The second value is a time in seconds: going from 1 to 3 in 2 seconds gives 2 after the
    // first. The 5 seconds that follow overshoot, and the scale has to stop at 3.
    inst->SetScale(3.0f, 2.0f);
    inst->Update(1.0f);
    EXPECT_FLOAT_EQ(inst->scale.y, 2.0f);
    inst->Update(5.0f);
    EXPECT_FLOAT_EQ(inst->scale.z, 3.0f);
    EXPECT_FALSE(inst->flags & RENDERINSTANCE_SCALING);

    // The fade time is in milliseconds although Update takes seconds, so 0.25 is half of the 500.
    inst->SetAlpha(0.0f, 500);
    inst->Update(0.25f);
    EXPECT_FLOAT_EQ(inst->fAlpha, 0.5f);
    inst->Update(1.0f);
    EXPECT_FLOAT_EQ(inst->fAlpha, 0.0f);
    EXPECT_FALSE(inst->flags & RENDERINSTANCE_FADING);

    EXPECT_EQ(inst->HideMesh("HEAD"), 1);  // no mesh uses the name: nothing changes
    EXPECT_EQ(inst->HideMesh("body"), 1);
    EXPECT_TRUE(inst->pMeshStates[0].flags & RENDERMESH_HIDDEN);
    // "tail" is not among the model's names, and this is the only case that returns 0.
    EXPECT_EQ(inst->HideMesh("tail"), 0);
    EXPECT_EQ(inst->ShowMesh("body"), 1);
    EXPECT_FALSE(inst->pMeshStates[0].flags & RENDERMESH_HIDDEN);

    // A sub-model needs at least its owner's bones.
    EXPECT_EQ(inst->SetSubModel("one", 0), 0);
    // Slot 4 is out of range and refused, although the model itself would fit.
    EXPECT_EQ(inst->SetSubModel("two", 4), 0);
    EXPECT_EQ(inst->SetSubModel("two", 1), 1);
    // The sub-model takes over its owner's current alpha, which the fade above left at 0.
    EXPECT_FLOAT_EQ(inst->apSubModels[1]->fAlpha, 0.0f);
    EXPECT_EQ(inst->RemoveSubModel(1), 1);
    EXPECT_EQ(inst->RemoveSubModel(1), 0);

    // A swap to a model of another bone count keeps the instance and leaks nothing.
    RenderModelInstance* same = inst->SetModel("one");
    EXPECT_EQ(same, inst);
    // The count of 1 is the reference this load has just taken, so the swap left none of its own
    // behind on the model.
    RenderModel* one = renderModel_Load("one", 0);
    EXPECT_EQ(one->refCount, 1);
    one->Release();
    inst->Destroy(1);
}

TEST_F(RenderModelTest, BakedLightingMustMatchTheVertices)
{
    Put("strip.kod", kodWriter_Write(kodWriter_MakeStrip()));
    RenderModelInstance* inst = renderModel_CreateInstanceByName("strip");
    ASSERT_NE(inst, nullptr);
    StdByteWriter w;
    // Each colour carries its own index in the low bits, so a value that ends up at the wrong
    // vertex shows.
    for (uint32_t i = 0; i < 7; ++i) w.U32(0xFF000000u | i);
    StdByteReader seven(w.Data());
    // The strip has 6 vertices, so a count of 7 is refused even though 7 colours are there to
    // read. Each attempt gets a new reader because reading moves it forward.
    EXPECT_EQ(inst->ReadVertexLighting(7, seven), 0);
    StdByteReader six(w.Data());
    EXPECT_EQ(inst->ReadVertexLighting(6, six), 1);
    EXPECT_EQ(inst->pMeshStates[0].pLighting[5], 0xFF000005u);
    EXPECT_TRUE(inst->flags & RENDERINSTANCE_LIGHTING);
    inst->Destroy(1);
}

TEST_F(RenderModelTest, EmbeddedModelsFromALevelBlock)
{
    KodModel m = kodWriter_MakeStrip();
    std::vector<uint8_t> bytes = kodWriter_WriteEmbedded(m, {{{0, 0, 1, 5}}, {{1, 0, 0, 2}}});
    bytes.push_back(0xAB);  // what follows in the level file
    StdByteReader r(bytes);
    RenderModelInstance* inst = renderModel_LoadFromFile(r, 0);
    ASSERT_NE(inst, nullptr);
    // Exactly the one byte added after the model is left, so the loader stops where the model ends
    // and the level file can be read on from there.
    EXPECT_EQ(r.Left(), 1u);
    EXPECT_TRUE(inst->flags & RENDERINSTANCE_FROMLEVEL);
    EXPECT_EQ(inst->pModel->numBones, 1);
    EXPECT_EQ(inst->pModel->numExtra, 2u);
    // Each extra entry is four floats, so index 7 is the last float of the second entry, {1, 0, 0,
    // 2}.
    EXPECT_FLOAT_EQ(inst->pModel->pExtra[7], 2.0f);
    // An embedded model has no file name and gets a made-up one; rfind with position 0 checks for
    // the prefix only.
    EXPECT_EQ(std::string(inst->pModel->name).rfind("AUTO_", 0), 0u);
    inst->Destroy(1);

    // Takes off the added byte and the last nine bytes of the model itself.
    bytes.resize(bytes.size() - 10);
    StdByteReader cut(bytes);
    EXPECT_EQ(renderModel_LoadFromFile(cut, 0), nullptr);
}

TEST_F(RenderModelTest, AnimatedBonesFollowTheMixer)
{
    KodModel two = kodWriter_MakeStrip();
    two.bones.resize(2);
    // Bone 1 hangs from bone 0 at a rest offset of (0, 1, 0), so turning bone 0 has to carry it
    // along.
    two.bones[1].parent = 0;
    two.bones[1].rest[1] = 1.0f;
    Put("arm.kod", kodWriter_Write(two));
    KadAnimation a;
    a.duration = 10;
    KadCurve turn;
    const float v[3] = {0, 0, 90}, d[3] = {0, 0, 0};
    // One key covers frames 0 to 10 with zero change, so the curve stays constant and the expected
    // pose does not depend on the playing time.
    turn.keys.push_back(kadWriter_LinearKey(0, 10, v, d));
    KadCurve lift;
    lift.bone = 1;
    // Kind 1 makes this a position curve, while the one above keeps the default kind and holds
    // angles in degrees.
    lift.kind = 1;
    const float up[3] = {0, 0, 2};
    lift.keys.push_back(kadWriter_LinearKey(0, 10, up, d));
    a.curves = {turn, lift};
    std::vector<uint8_t> kad = kadWriter_Write(a);
    platFile_AddMemoryFile("3D/Anims/raise.kad", kad.data(), kad.size());

    RenderModelInstance* inst = renderModel_CreateInstanceByName("arm");
    ASSERT_NE(inst, nullptr);
    ASSERT_EQ(inst->CreateMixer(7), 1);
    RenderKeyframe* k = renderKeyframe_Get("raise", 0);
    ASSERT_EQ(inst->pMixer->SetMotion(k, 30.0f, 0), 1);
    // The frame number moves on before the pose is read, so the bones are worked out for a new
    // frame with the motion just set.
    ++renderMain_frameNum;
    Vector3 p;
    inst->GetBonePosition(1, &p, At(0, 0, 0));
    // Bone 0 turned 90 degrees about z carries bone 1's rest (0, 1, 0) plus its lift (0, 0, 2).
    EXPECT_NEAR(p.x, -1.0f, 1e-4f);
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);
    EXPECT_NEAR(p.z, 2.0f, 1e-4f);
    // The instance goes first, along with its mixer; the release after it gives back the reference
    // the test took for itself.
    inst->Destroy(1);
    k->Release();
}

TEST_F(RenderModelTest, TheSampleTreeHoldsAModelAndItsAnimation)
{
    const std::string tree = CORVANE_BINARY_DIR "/gamedata";
    // The tree is made by a build step, so a missing file skips the test instead of failing it.
    FILE* f = std::fopen((tree + "/3D/Models/post.kod").c_str(), "rb");
    if (!f) GTEST_SKIP() << "the sample tree was not built";
    std::fclose(f);
    stdFile_SetExtraRoot(tree.c_str());
    RenderModelInstance* inst = renderModel_CreateInstanceByName("post");
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->pModel->numBones, 2);
    EXPECT_EQ(inst->pModel->numMeshes, 2);
    EXPECT_EQ(inst->pModel->numMaterials, 1);
    ASSERT_EQ(inst->CreateMixer(0), 1);
    // LOADNOW makes the load happen within this call, which is why the LOADED flag can be checked
    // on the next line.
    RenderKeyframe* bend = renderKeyframe_Get("post_bend", RENDERKEYFRAME_GET_LOADNOW);
    ASSERT_TRUE(bend->flags & RENDERKEYFRAME_LOADED);
    EXPECT_EQ(bend->GetKeyTagFrame(1), 15.0f);
    ASSERT_EQ(inst->pMixer->SetMotion(bend, 30.0f, 0), 1);
    ++renderMain_frameNum;
    Vector3 a, b;
    // A point one unit above bone 1's origin, given in that bone's own space. Tilted by 30 degrees
    // it moves sideways by sin 30 = 0.5.
    Vector3 top{0, 0, 1};
    inst->ApplyMixer();
    inst->TransformBonePoint(1, &a, At(0, 0, 0), top);
    // At 30 frames a second, 0.25 seconds is 7.5 frames. The frame number has to advance as well
    // before the mixer is applied again.
    inst->Update(0.25f);
    ++renderMain_frameNum;
    inst->ApplyMixer();
    inst->TransformBonePoint(1, &b, At(0, 0, 0), top);
    // Bent back 30 degrees at frame 0, upright at frame 7.5.
    EXPECT_NEAR(a.y, 0.5f, 1e-3f);
    EXPECT_NEAR(b.y, 0.0f, 1e-3f);
    // When upright, the point's own height of 1 is added to the height of 1 at which bone 1 sits.
    EXPECT_NEAR(b.z, 2.0f, 1e-3f);
    inst->Destroy(1);
    bend->Release();
}

// A thing can outlive the modules its records came from (a shutdown in the
// middle of a level): an animation, a model and its materials released after
// their modules stopped are freed at once, with no assertion and no leak.
TEST_F(RenderModelTest, SharedRecordsReleasedAfterTheirModulesStoppedGoAtOnce)
{
    KodModel two = kodWriter_MakeBoned();
    Put("late.kod", kodWriter_Write(two));
    KadAnimation a;
    a.duration = 10;
    KadCurve turn;
    const float v[3] = {0, 0, 90}, d[3] = {0, 0, 0};
    turn.keys.push_back(kadWriter_LinearKey(0, 10, v, d));
    a.curves = {turn};
    std::vector<uint8_t> kad = kadWriter_Write(a);
    platFile_AddMemoryFile("3D/Anims/late.kad", kad.data(), kad.size());

    // Both counts are taken before anything is loaded, so they can be compared again once
    // everything has been released.
    const uint32_t models = renderModel_numModels, materials = renderMaterial_numMaterials;
    RenderModelInstance* inst = renderModel_CreateInstanceByName("late");
    ASSERT_NE(inst, nullptr);
    ASSERT_EQ(inst->CreateMixer(7), 1);
    RenderKeyframe* k = renderKeyframe_Get("late", 0);
    ASSERT_EQ(inst->pMixer->SetMotion(k, 30.0f, 0), 1);
    RenderKeyframe* held = renderKeyframe_Get("late", 0);  // a second user, as a motion set is
    EXPECT_EQ(renderModel_numModels, models + 1);
    // The modules stop while the instance, its mixer and both keyframe references are still alive,
    // which is the situation under test.
    renderModel_Shutdown();
    renderKeyframe_Shutdown();
    renderMaterial_Shutdown();

    inst->Destroy(1);
    // After Destroy only the test's own two references are left, so the first release leaves 1 and
    // the second frees the animation.
    EXPECT_EQ(held->Release(), 1u);
    EXPECT_EQ(k->Release(), 0u);
    EXPECT_EQ(renderModel_numModels, models);
    EXPECT_EQ(renderMaterial_numMaterials, materials);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
    // All three modules are started again, in the fixture's order, because TearDown is going to
    // shut them down.
    ASSERT_EQ(renderMaterial_Startup(), 1);
    ASSERT_EQ(renderKeyframe_Startup(), 1);
    ASSERT_EQ(renderModel_Startup(), 1);
}
