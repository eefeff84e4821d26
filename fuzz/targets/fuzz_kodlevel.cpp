// The model block a level file embeds, read from memory at a cursor. The file
// layer is not started, so every material it names is simply missing and no
// input waits on the disk.

#include "Render/renderModel.h"
#include "base/stdBytes.h"
#include "fuzzTarget.h"
#include "support/worldModules.h"

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    worldModules_Startup();
    StdByteReader r(data, size);
    if (RenderModelInstance* inst = renderModel_LoadFromFile(r, 0)) {
        FUZZ_CHECK(r.Ok() && r.Tell() <= size);
        inst->SetLOD(0.5f);
        inst->ReadVertexLighting(static_cast<uint32_t>(r.Left() / 4), r);
        inst->Destroy(1);
    }
    FUZZ_CHECK(worldModules_Shutdown() == 0);
    return 0;
}
