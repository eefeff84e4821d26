// The render readers handed damaged files: models, animations, bitmaps and
// materials, each made by its writer and then cut, flipped and given
// impossible counts and offsets. Whatever is refused says why; a model or
// animation that is taken can still be instanced, mixed and drawn.

#include <gtest/gtest.h>

#include <vector>

#include "Render/renderBitmap.h"
#include "Render/renderCamera.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMain.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "base/stdClock.h"
#include "base/stdFile.h"
#include "math/mathMatrix.h"
#include "platform/platFile.h"
#include "support/kadWriter.h"
#include "support/kamWriter.h"
#include "support/kodWriter.h"
#include "support/testCorrupt.h"
#include "support/tgaWriter.h"
#include "support/worldModules.h"

namespace {

Matrix34 At(float x, float y, float z)
{
    Matrix34 m;
    mathMatrix_Identity(&m);
    m.pos = Vector3{x, y, z};
    return m;
}

// Returns whether the model was accepted. An accepted one is also put to use, because a bad count
// or offset may only matter once it is drawn. Materials are left out, so the result depends on the
// model's bytes alone.
bool ReadModel(const std::vector<uint8_t>& bytes)
{
    platFile_AddMemoryFile("3D/Models/dmg.kod", bytes.data(), bytes.size());
    worldModules_Startup();
    RenderModel* m = renderModel_Load("dmg", RENDERMODEL_LOAD_NOMATERIALS);
    if (m) {
        if (RenderModelInstance* inst = m->CreateInstance()) {
            inst->CreateMixer(1);
            // One near and one far distance ask for different levels of detail. The same number
            // places the instance along +y, inside the camera's 1 to 1000 depth range. The frame
            // number moves on so that each pass is a frame of its own.
            for (float d : {5.0f, 400.0f}) {
                ++renderMain_frameNum;
                inst->SetLODFromDistance(d);
                inst->Update(0.05f);
                inst->Draw(At(0, d, 0), 0);
            }
            Vector3 p;
            // With no bones, numBones - 1u would wrap round to a huge index, hence the test. The
            // last bone is asked for because it lies at the end of the table.
            if (m->numBones) inst->GetBonePosition(m->numBones - 1u, &p, At(1, 2, 3));
            inst->Destroy(0);
        }
        m->Release();
    }
    // The shutdown must report 0 for a refused file too, so a load that gives up half way may
    // leave nothing behind.
    EXPECT_EQ(worldModules_Shutdown(), 0u);
    platFile_RemoveMemoryFile("3D/Models/dmg.kod");
    return m != nullptr;
}

KadAnimation FullAnimation()
{
    KadAnimation full;
    const float v[3] = {0, 0, 0}, d[3] = {90, 0, 0};
    full.flags = 3;
    full.duration = 30;
    // The curves alternate between kind 0 and kind 1. Each has keys at frames 0, 10 and 20, every
    // one 10 frames long, which fills the 30 frame duration. ReadAnimation plays this with a
    // three-bone mixer, so the curve for bone 3 has no bone to drive even in the undamaged file.
    for (uint32_t bone = 0; bone < 4; ++bone) {
        KadCurve k;
        k.bone = bone;
        k.kind = bone % 2;
        for (int i = 0; i < 3; ++i) k.keys.push_back(kadWriter_LinearKey(10.0f * i, 10, v, d));
        full.curves.push_back(k);
    }
    for (uint32_t i = 0; i < 8; ++i) full.tags.push_back({3.0f * i, i});
    return full;
}

bool ReadAnimation(const std::vector<uint8_t>& bytes)
{
    platFile_AddMemoryFile("3D/Anims/dmg.kad", bytes.data(), bytes.size());
    renderKeyframe_Startup();
    RenderKeyframe* k = renderKeyframe_Get("dmg", RENDERKEYFRAME_GET_LOADNOW);
    // A record can exist without its data, so the result of Load decides whether the file was
    // accepted.
    const bool ok = k && k->Load();
    if (ok) {
        if (RenderKeyframeMixer* mixer = renderKeyframe_CreateMixer(3, 1, nullptr)) {
            mixer->SetMotion(k, 30.0f, 0);
            mixer->SetAction(k, 300.0f, RENDERKEYFRAME_NOLOOP | RENDERKEYFRAME_ENDTAG);
            for (int i = 0; i < 4; ++i) {
                ++renderMain_frameNum;
                // The third step is 7.5 seconds, or 225 frames at rate 30, and carries the motion
                // round its 30 frames several times. The short steps move it 1.5 frames each.
                mixer->Advance(i == 2 ? 7.5f : 0.05f);
                mixer->Evaluate();
            }
            renderKeyframe_FreeMixer(mixer);
        }
        for (uint32_t i = 0; i < k->numKeyTags && i < 16; ++i) k->GetKeyTagFrame(k->pKeyTags[i].id);
    }
    if (k) k->Release();
    renderKeyframe_Shutdown();
    platFile_RemoveMemoryFile("3D/Anims/dmg.kad");
    return ok;
}

bool ReadBitmap(const std::vector<uint8_t>& bytes)
{
    platFile_AddMemoryFile("Ui/Materials/dmg.tga", bytes.data(), bytes.size());
    renderBitmap_Startup();
    bool ok = true;
    for (uint32_t g : {0u, uint32_t(RENDERBITMAP_GET_ALPHA4), uint32_t(RENDERBITMAP_GET_NOREDUCE)}) {
        RenderBitmap* rb = renderBitmap_Get("dmg.tga", g);
        // The bitmap counts as read only if each of the three requests succeeds. A refusal does
        // not end the loop, so the remaining flags are still tried on the same bytes.
        ok = ok && rb;
        if (rb) rb->Release();
    }
    renderBitmap_Shutdown();
    platFile_RemoveMemoryFile("Ui/Materials/dmg.tga");
    return ok;
}

bool ReadMaterial(const std::vector<uint8_t>& bytes)
{
    platFile_AddMemoryFile("Ui/Materials/dmg.kam", bytes.data(), bytes.size());
    renderBitmap_Startup();
    renderMaterial_Startup();
    stdClock.realTime = 1000;
    RenderMaterial* m = renderMaterial_Get("dmg", 0);
    if (m) {
        m->CacheTextures();
        for (int i = 0; i < 4; ++i) {
            // The clock counts milliseconds and the update takes seconds, so 70 and 0.07 are the
            // same step. SetFrame then runs from -1, before the first frame, to 2, the last of the
            // three that Material asks for.
            stdClock.realTime += 70;
            renderMaterial_UpdateAnimated(0.07f);
            m->SetFrame(i - 1);
        }
        m->Release();
    }
    renderMaterial_Shutdown();
    renderBitmap_Shutdown();
    platFile_RemoveMemoryFile("Ui/Materials/dmg.kam");
    // The clock is global, so it is put back to its defaults for whatever runs next in the
    // process.
    stdClock = StdClock{};
    return m != nullptr;
}

class RenderCorrupt : public testing::TestWithParam<TestCorruptReader> {
protected:
    void SetUp() override
    {
        stdFile_Startup();
        canvas = renderMain_NewCanvas(0, 0, 0, 639, 479);
        camera = RenderCamera::Create(90.0f, 0, 1.0f, 1000.0f, 1.0f);
        camera->SetCanvas(canvas);
        camera->SetMatrix(At(0, 0, 0));
        // Assigned directly, because SetCurrent would also call the driver and this fixture loads
        // none. TearDown clears it before Destroy for the same reason: destroying the current
        // camera sends the driver a call.
        renderMain_pCurrentCamera = camera;
    }
    void TearDown() override
    {
        renderMain_pCurrentCamera = nullptr;
        RenderCamera::Destroy(camera);
        renderMain_FreeCanvas(canvas);
        stdFile_Shutdown();
    }
    RenderCanvas* canvas = nullptr;
    RenderCamera* camera = nullptr;
};

std::vector<uint8_t> TopFirst24()
{
    TgaWriteOptions top;
    top.bits = 24;
    top.topFirst = true;
    // The identification text sits between the TGA header and the pixels, so the reader has to
    // skip a length taken from the file.
    top.id = "identification";
    return tgaWriter_Write(tgaWriter_MakePattern(6, 4), top);
}

std::vector<uint8_t> Material()
{
    const std::string t = KamWriter()
                              .Keyword("numframes", "3")
                              .Keyword("texture", "dmg.tga")
                              .Keyword("pass", "1 $lightmap lightmap nomip")
                              .Keyword("flicker", "32")
                              .Text();
    // Copies the characters without a closing zero, so the reader must stop at the file's size.
    return std::vector<uint8_t>(t.begin(), t.end());
}

// Each row joins a test name, a function that makes undamaged bytes and the reader that takes
// them. The suite below runs once per row, so a new format needs only a row here.
const TestCorruptReader kReaders[] = {
    {"model", [] { return kodWriter_Write(kodWriter_MakeBoned()); }, ReadModel},
    {"animation", [] { return kadWriter_Write(FullAnimation()); }, ReadAnimation},
    {"bitmap", [] { return tgaWriter_Write(tgaWriter_MakePattern(5, 3)); }, ReadBitmap},
    {"24-bit bitmap", TopFirst24, ReadBitmap},
    {"material", Material, ReadMaterial, false, false},
};

}  // namespace

TEST_P(RenderCorrupt, IsReadWithinItsBytes) { testCorrupt_Check(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Readers, RenderCorrupt, testing::ValuesIn(kReaders), testCorrupt_TestName);
