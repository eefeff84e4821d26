// The recording raster driver. Every entry appends one line: its name, then
// its arguments in decimal (floats with %g, pointers as "null" or "ptr").
#include "recordDriver.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Render/rasterLib.h"

// C linkage keeps the names unmangled, so that dlsym finds them by plain text, and default
// visibility exports them even from a build that hides symbols.
#define RD_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::vector<std::string> g_calls;
uint32_t g_version = RASTERLIB_VERSION;
// Read when rlMain_Initialize fills a table, as g_version is: a change made afterwards does not
// reach a table already handed out.
uint32_t g_nullEntry = 0;
uint32_t g_failStartup = 0;
uint32_t g_failOpen = 0;
void (*g_shutdownHook)() = nullptr;
// Quiet: calls are only counted, not written out (a benchmark times the
// program through this driver, not the driver's formatting).
uint32_t g_quiet = 0;
uint32_t g_numQuiet = 0;
uint32_t g_frame = 1;
uint32_t g_nextHandle = 1;
RasterDeviceInfo g_device;
std::vector<uint8_t> g_frameBuffer;

// Entries log through here; the format attribute lets the compiler check each argument list
// against its text.
__attribute__((format(printf, 1, 2))) void rec(const char* fmt, ...)
{
    // Quiet skips the formatting below, but the entry that called still does its work: Swap still
    // counts a frame and PreCache still gives out a handle.
    if (g_quiet) {
        ++g_numQuiet;
        return;
    }
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    // A line longer than 1023 characters is cut, not overrun.
    std::vsnprintf(buf, sizeof(buf), fmt, ap);
    va_end(ap);
    g_calls.emplace_back(buf);
}

// Addresses change from run to run, so only null or not null is written and the lines can be
// compared as fixed text.
const char* p(const void* q) { return q ? "ptr" : "null"; }

// Answers with one 640 by 480 mode of 16 bits and one device named "recorder". The record belongs
// to the driver and is filled afresh on each successful start, so a caller's changes to it do not
// last. A start told to fail is still logged.
RasterDeviceInfo* Startup(void* w)
{
    rec("funcMain_Startup %s", p(w));
    if (g_failStartup) return nullptr;
    std::memset(&g_device, 0, sizeof(g_device));
    g_device.numModes = 1;
    g_device.aModes[0].width = 640;
    g_device.aModes[0].height = 480;
    g_device.aModes[0].depth = 16;
    g_device.caps = RASTER_CAPS_32BIT_TEXTURES;
    g_device.numDevices = 1;
    std::snprintf(g_device.aDevices[0].name, sizeof(g_device.aDevices[0].name), "recorder");
    return &g_device;
}
void Shutdown()
{
    rec("funcMain_Shutdown");
    // The hook runs after the line is logged, so a test that looks at the calls from inside it
    // already finds the shutdown there.
    if (g_shutdownHook) g_shutdownHook();
}
int Open(RenderOptions* o) { rec("funcMain_Open %s", p(o)); return g_failOpen ? 0 : 1; }
void Close() { rec("funcMain_Close"); }
// The frame number is the one field written; the rest of the caller's record keeps what it held.
void GetStats(RasterStats* s, uint32_t b) { rec("funcMain_GetStats %s %u", p(s), b); if (s) s->frameNum = g_frame; }
void Clear(uint32_t a, uint32_t b) { rec("funcMain_Clear %u %u", a, b); }
// The count goes up before it is returned: after a reset the frame is 1, and the first swap
// answers 2.
uint32_t Swap(uint32_t w) { rec("funcMain_Swap %u", w); return ++g_frame; }
void FlushFrames(uint32_t w) { rec("funcMain_FlushFrames %u", w); }
void SetClipRect(int32_t a, int32_t b, int32_t c, int32_t d) { rec("funcMain_SetClipRect %d %d %d %d", a, b, c, d); }
void SetTextureBuffer(void* q) { rec("funcMain_SetTextureBuffer %s", p(q)); }
void* LockBuffer(RasterLockInfo* info)
{
    rec("funcMain_LockBuffer %s", p(info));
    // Each lock hands out a buffer of zeros, 640 * 480 * 2 = 614400 bytes, so pixels from an
    // earlier lock are gone. The driver owns the memory, and UnlockBuffer does not free it.
    g_frameBuffer.assign(640 * 480 * 2, 0);
    // The row pitch is in bytes: 640 pixels of two bytes make 1280.
    if (info) *info = RasterLockInfo{g_frameBuffer.data(), 640 * 2, 640, 480, 16};
    return g_frameBuffer.data();
}
void UnlockBuffer() { rec("funcMain_UnlockBuffer"); }
void SetGamma(double r, double g, double b) { rec("funcMain_SetGamma %g %g %g", r, g, b); }
int SetResolution(uint32_t w, uint32_t h, uint32_t d) { rec("funcMain_SetResolution %u %u %u", w, h, d); return 1; }
void SetFog(uint32_t m, float s, float e, const float* c) { rec("funcMode_SetFog %u %g %g %s", m, s, e, p(c)); }
void SetColor(uint32_t c) { rec("funcMode_SetColor %u", c); }
int ModelDraw(RenderModelInstance* a, RenderModelInstance* b, uint32_t f)
{
    rec("funcModel_Draw %s %s %u", p(a), p(b), f);
    return 0;
}
void FaceIndexed(uint32_t n, const uint16_t* i, uint32_t f, RasterTextureHandle h)
{
    rec("funcDraw_FaceIndexed %u %s %u %u", n, p(i), f, h);
}
void FaceIndexedSort(uint32_t n, const uint16_t* i, uint32_t f, RasterTextureHandle h)
{
    rec("funcDraw_FaceIndexedSort %u %s %u %u", n, p(i), f, h);
}
void Face(uint32_t n, const float* v, uint32_t f, RasterTextureHandle h, const float* uv, const float* c, uint32_t w)
{
    rec("funcDraw_Face %u %s %u %u %s %s %u", n, p(v), f, h, p(uv), p(c), w);
}
void SetVertexPool(const float* v, uint32_t n) { rec("funcDraw_SetVertexPool %s %u", p(v), n); }
void ScreenFaceImmediate(uint32_t n, const RasterVertex* v, uint32_t f, RasterTextureHandle h, uint32_t c)
{
    std::string s;
    // A null vertex pointer writes no corners, while the count n still shows in the line. Corner
    // text past the line buffer in rec is cut off.
    for (uint32_t i = 0; v && i < n; ++i) {
        char b[96];
        std::snprintf(b, sizeof(b), " (%g,%g uv %g,%g)", v[i].x, v[i].y, v[i].u, v[i].v);
        s += b;
    }
    rec("funcDraw_ScreenFaceImmediate %u f%u h%u c%08X%s", n, f, h, c, s.c_str());
}
void FlushCache(uint32_t w) { rec("funcDraw_FlushCache %u", w); }
void ShadowFace(uint32_t n, const float* v, uint32_t c) { rec("funcDraw_ShadowFace %u %s %u", n, p(v), c); }
int SurfaceGroup(GameSurfaceGroup* g, uint32_t f) { rec("funcDraw_SurfaceGroup %s %u", p(g), f); return 0; }
void SortedGroups(uint32_t a, uint32_t b, uint32_t c) { rec("funcDraw_SortedGroups %u %u %u", a, b, c); }
void SpriteList(RenderMaterial* m, const RasterSprite* s, uint32_t n, uint32_t f)
{
    rec("funcDraw_SpriteList %s %s %u %u", p(m), p(s), n, f);
}
void HaloList(RenderMaterial* m, const RasterHalo* h, uint32_t n, uint32_t f)
{
    // The colours follow, one a record, so a test sees a halo faded out.
    std::string s;
    // At most eight colours are written, ten characters each, which keeps the line short; the
    // count n still gives the full number of halos.
    for (uint32_t i = 0; h && i < n && i < 8; ++i) {
        char b[16];
        std::snprintf(b, sizeof(b), " c%08X", h[i].color);
        s += b;
    }
    rec("funcDraw_HaloList %s %s %u %u%s", p(m), p(h), n, f, s.c_str());
}
void PointList(const RasterListVertex* v, uint32_t n, uint32_t f) { rec("funcDraw_PointList %s %u %u", p(v), n, f); }
int QuadList(const RasterQuad* q, uint32_t n, RenderMaterial* m, uint32_t f)
{
    rec("funcDraw_QuadList %s %u %s %u", p(q), n, p(m), f);
    return 0;
}
int FanList(const RasterFan* q, uint32_t n, RenderMaterial* m, uint32_t f)
{
    rec("funcDraw_FanList %s %u %s %u", p(q), n, p(m), f);
    return 0;
}
int QuadStrip(const RasterStripPair* q, uint32_t n, RenderMaterial* m, uint32_t f)
{
    rec("funcDraw_QuadStrip %s %u %s %u", p(q), n, p(m), f);
    return 0;
}
void ScreenFace(RenderMaterial* m, const float* r, const float* uv, uint32_t c, const float* t)
{
    rec("funcDraw_ScreenFace %s %s %s %08X %s", p(m), p(r), p(uv), c, p(t));
}
// The bitmap's name is logged in place of a pointer, so a test can tell which texture was asked
// for. Handles count up from 1 after a reset, and 0 is the answer for a null bitmap, which uses up
// no number. Caching the same bitmap twice gives it a second, higher handle.
RasterTextureHandle PreCache(RenderBitmap* b)
{
    rec("funcTexture_PreCacheMipMap %s", b ? b->name : "null");
    if (!b) return 0;
    b->hTexture = g_nextHandle++;
    return b->hTexture;
}
void CacheHandle(RasterTextureHandle h, uint32_t w) { rec("funcTexture_CacheHandle %u %u", h, w); }
// The handle comes back unchanged, so a recache never moves a texture to a new number.
RasterTextureHandle RecacheHandle(RasterTextureHandle h) { rec("funcTexture_RecacheHandle %u", h); return h; }
void Uncache(RenderBitmap* b) { rec("funcTexture_UncacheMipMap %s", b ? b->name : "null"); }
void FlushHandle(RasterTextureHandle h) { rec("funcTexture_FlushHandle %u", h); }
void CameraSetCurrent(RenderCamera* c) { rec("funcCamera_SetCurrent %s", p(c)); }
void CameraSetClip(uint32_t w) { rec("funcCamera_SetClip %u", w); }
void AddLight(RenderCamera* t, RenderLight* l, uint32_t w)
{
    // A null light is logged with intensity 0, the same text as a light that is dark.
    rec("funcLight_AddLight %s %g %u", p(t), l ? l->intensity : 0.0f, w);
}
void NewModel(RenderModelInstance* i) { rec("funcLight_NewModel %s", p(i)); }
void ClearLights() { rec("funcLight_ClearLights"); }
void SetAmbient(const float* c)
{
    if (c) rec("funcLight_SetAmbient %g %g %g", c[0], c[1], c[2]);
    else rec("funcLight_SetAmbient null");
}
void SetMode(uint32_t m) { rec("funcMode_SetMode %u", m); }
void SetFlags(uint32_t f) { rec("funcMode_SetFlags %u", f); }

} // namespace

// The entry the program looks up to get its table. The whole table is overwritten, in the order of
// RasterLib's members, so a member added there needs its function at the same place in this list.
// A null table is ignored and leaves no line in the log.
RD_EXPORT void rlMain_Initialize(RasterLib* lib)
{
    if (!lib) return;
    rec("rlMain_Initialize");
    *lib = RasterLib{g_version,
                     Startup, Shutdown, Open, Close, GetStats, Clear, Swap, FlushFrames, SetClipRect,
                     SetTextureBuffer, LockBuffer, UnlockBuffer, SetGamma, SetResolution, SetFog, SetColor,
                     ModelDraw, FaceIndexed, FaceIndexedSort, Face, SetVertexPool, ScreenFaceImmediate,
                     FlushCache, ShadowFace, SurfaceGroup, SortedGroups, SpriteList, HaloList, PointList,
                     QuadList, FanList, QuadStrip, ScreenFace, PreCache, CacheHandle, RecacheHandle, Uncache,
                     FlushHandle, CameraSetCurrent, CameraSetClip, AddLight, NewModel, ClearLights, SetAmbient,
                     SetMode, SetFlags};
    // Numbers outside the table, 0 among them, clear nothing, so a wrong number cannot write past
    // its end.
    if (g_nullEntry >= 1 && g_nullEntry <= RASTERLIB_NUM_ENTRIES) {
        unsigned char* base = reinterpret_cast<unsigned char*>(lib) + offsetof(RasterLib, funcMain_Startup);
        // Entry 1 is funcMain_Startup at offset 0; entry 6 lies five pointers further and is
        // funcMain_Clear. This relies on the entries being plain pointers in a row.
        std::memset(base + (g_nullEntry - 1) * sizeof(void*), 0, sizeof(void*));
    }
}

RD_EXPORT void recordDriver_SetVersion(uint32_t version) { g_version = version; }
RD_EXPORT void recordDriver_SetNullEntry(uint32_t entry) { g_nullEntry = entry; }
RD_EXPORT void recordDriver_SetFailStartup(uint32_t bFail) { g_failStartup = bFail; }
RD_EXPORT void recordDriver_SetFailOpen(uint32_t bFail) { g_failOpen = bFail; }
RD_EXPORT void recordDriver_SetShutdownHook(void (*hook)()) { g_shutdownHook = hook; }
RD_EXPORT void recordDriver_SetQuiet(uint32_t bQuiet) { g_quiet = bQuiet; }
// Counts calls made while quiet; turning quiet off does not clear it, a reset does.
RD_EXPORT uint32_t recordDriver_NumQuietCalls() { return g_numQuiet; }
RD_EXPORT void recordDriver_Reset()
{
    // Frees the texts, so pointers got from recordDriver_GetCall before this are no longer valid.
    g_calls.clear();
    g_version = RASTERLIB_VERSION;
    g_nullEntry = 0;
    g_failStartup = 0;
    g_failOpen = 0;
    g_shutdownHook = nullptr;
    g_quiet = 0;
    g_numQuiet = 0;
    g_frame = 1;
    // Numbering starts over, so each test sees the same handles whatever ran before it.
    g_nextHandle = 1;
}
RD_EXPORT uint32_t recordDriver_NumCalls() { return static_cast<uint32_t>(g_calls.size()); }
// The pointer is good until the next recorded call or reset, as a growing list may move its
// strings.
RD_EXPORT const char* recordDriver_GetCall(uint32_t i) { return i < g_calls.size() ? g_calls[i].c_str() : nullptr; }
