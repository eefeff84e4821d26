// KOD models: the file is the model's memory file in the file layer; a loaded
// model gets an instance that is drawn from near and far (level of detail
// through the collapse table), animated through a mixer, has its meshes
// hidden and shown, reads baked lighting, and is destroyed with the model.

#include <cstring>

#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderModel.h"
#include "base/stdBytes.h"
#include "base/stdFile.h"
#include "fuzzTarget.h"
#include "math/mathMatrix.h"
#include "platform/platFile.h"
#include "support/worldModules.h"

namespace {

RenderCanvas* g_canvas = nullptr;
RenderCamera* g_camera = nullptr;

Matrix34 At(float x, float y, float z)
{
    Matrix34 m;
    mathMatrix_Identity(&m);
    m.pos = Vector3{x, y, z};
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    stdFile_Startup();
    g_canvas = renderMain_NewCanvas(0, 0, 0, 639, 479);
    g_camera = RenderCamera::Create(90.0f, 0, 1.0f, 1000.0f, 1.0f);
    g_camera->SetCanvas(g_canvas);
    g_camera->SetMatrix(At(0, 0, 0));
    renderMain_pCurrentCamera = g_camera;
    return 0;
}

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    platFile_AddMemoryFile("3D/Models/fuzz.kod", data, size);
    worldModules_Startup();
    // Materials are left out: their lookups would only ask the disk.
    RenderModel* m = renderModel_Load("fuzz", RENDERMODEL_LOAD_NOMATERIALS);
    if (m) {
        RenderModelInstance* inst = m->CreateInstance();
        if (inst) {
            inst->CreateMixer(1);
            const float distances[] = {5.0f, 50.0f, 400.0f, 5000.0f};
            for (float d : distances) {
                ++renderMain_frameNum;
                inst->SetLODFromDistance(d);
                inst->Update(0.05f);
                inst->Draw(At(0, d, 0), 0);
            }
            inst->SetLOD(0.0f);
            inst->Draw(At(0, 20, 0), RENDERMODEL_DRAW_KEEPLOD);
            inst->HideMeshIndex(0);
            inst->HideMeshIndex(0xFFFFFFFFu);
            inst->ShowMeshIndex(0);
            Vector3 p;
            if (m->numBones) inst->GetBonePosition(m->numBones - 1u, &p, At(1, 2, 3));
            // Baked lighting from the tail of the same bytes.
            StdByteReader r(data, size);
            r.Skip(size / 2);
            inst->ReadVertexLighting(static_cast<uint32_t>(r.Left() / 4), r);
            inst->Destroy(0);
        }
        m->Release();
    }
    FUZZ_CHECK(worldModules_Shutdown() == 0);
    platFile_RemoveMemoryFile("3D/Models/fuzz.kod");
    return 0;
}
