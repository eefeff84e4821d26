// KAM materials: the text is the material's file in the file layer (as a
// memory file), beside a few small textures it may name; the material is
// made, its textures loaded and cached, its animations run for some frames,
// and it is released and the caches emptied.

#include <cstring>
#include <vector>

#include "Render/renderBitmap.h"
#include "Render/renderMain.h"
#include "Render/renderMaterial.h"
#include "base/stdClock.h"
#include "base/stdFile.h"
#include "fuzzTarget.h"
#include "platform/platFile.h"
#include "support/tgaWriter.h"

namespace {

// The driver's texture cache, as far as materials need one: every loaded
// bitmap gets a handle (the null driver refuses them all).
RasterTextureHandle g_nextHandle = 0;
RasterTextureHandle PreCache(RenderBitmap* b)
{
    if (!b->pPixels) return 0;
    b->hTexture = ++g_nextHandle;
    return b->hTexture;
}
void Uncache(RenderBitmap*) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    stdFile_Startup();
    funcTexture_PreCacheMipMap = PreCache;
    funcTexture_UncacheMipMap = Uncache;
    TgaWriteOptions o24;
    o24.bits = 24;
    const std::vector<uint8_t> a = tgaWriter_Write(tgaWriter_MakePattern(4, 4));
    const std::vector<uint8_t> b = tgaWriter_Write(tgaWriter_MakeImage(8, 2, 0x80FF0000u));
    const std::vector<uint8_t> c = tgaWriter_Write(tgaWriter_MakePattern(3, 5), o24);
    // In the category's first folder, so that finding them asks no disk.
    platFile_AddMemoryFile("Ui/Materials/a.tga", a.data(), a.size());
    platFile_AddMemoryFile("Ui/Materials/b.tga", b.data(), b.size());
    platFile_AddMemoryFile("Ui/Materials/c.tga", c.data(), c.size());
    // The material every failed one falls back to.
    const char dflt[] = "texture c.tga\n";
    platFile_AddMemoryFile("Ui/Materials/dflt.kam", dflt, sizeof dflt - 1);
    return 0;
}

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    platFile_AddMemoryFile("Ui/Materials/fuzz.kam", data, size);
    renderBitmap_Startup();
    renderMaterial_Startup();
    stdClock.realTime = 1000;
    RenderMaterial* m = renderMaterial_Get("fuzz", 0);
    if (m) {
        // A second reference comes from the cache.
        FUZZ_CHECK(renderMaterial_Get(m->name, 0) == m);
        m->CacheTextures();
        for (int i = 0; i < 8; ++i) {
            stdClock.realTime += 70;
            renderMaterial_UpdateAnimated(0.07f);
            m->SetFrame(i - 2);
        }
        m->GlowRamp(3);
        m->Release();
        m->Release();
    }
    renderMaterial_Shutdown();
    renderBitmap_Shutdown();
    platFile_RemoveMemoryFile("Ui/Materials/fuzz.kam");
    return 0;
}
