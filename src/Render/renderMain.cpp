/*
 * Binds the renderer to a raster driver and runs it. The driver is a shared library that fills a
 * table of functions; once checked, the table is copied into the global func pointers through
 * which drawing goes. renderMain_Startup brings up the resource tables, then the driver, its
 * device and the display mode, and undoes its work if a step fails. Each frame ends in
 * renderMain_Present, which supplies the frame number. The render state word and the light styles
 * are kept here too: renderMain_UpdateLightStyles refreshes the styles, and renderMain_AddLight
 * scales lights by them.
 */
#include "Render/renderMain.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Render/renderBitmap.h"
#include "Render/renderCamera.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "Render/renderOptions.h"
#include "base/stdDebug.h"
#include "base/stdPlatform.h"
#include "platform/platMessageBox.h"
#include "platform/platWindow.h"

uint32_t renderMain_bStartup = 0;
// Set while the assertion handler shuts the driver down, to stop it from entering itself.
uint32_t renderMain_bInAssert = 0;
void* renderMain_hDll = nullptr;
RasterDeviceInfo* renderMain_hDevice = nullptr;
// Taken from the driver's swap at each present. Work done once per frame, such as
// RenderKeyframeMixer::Evaluate, compares against it.
uint32_t renderMain_frameNum = 1;
RasterStats renderMain_stats = {};
uint32_t renderMain_fogColor = 0;
// The state word last sent to the driver. It must match what the driver holds, because an
// unchanged word is not sent again.
uint32_t renderMain_stateFlags = 0;
// Zeroed at first, so the styles are off until renderMain_ResetLightStyles or
// renderMain_SetLightStyle turns them on.
RenderLightStyle renderMain_aLightStyles[RENDER_NUM_LIGHTSTYLES] = {};

// Until a driver is bound every entry is one of these: they do nothing and
// report failure where a result is expected, so an assertion or a stray call
// before binding (files and strings start before the renderer) cannot crash.
namespace {
// Null reads as no display device, so a start-up on an unbound table would be refused.
RasterDeviceInfo* nullMain_Startup(void*) { return nullptr; }
void nullVoid() {}
int nullMain_Open(RenderOptions*) { return 0; }
void nullMain_GetStats(RasterStats*, uint32_t) {}
void nullMain_Clear(uint32_t, uint32_t) {}
// Gives back the current number, so presenting without a driver leaves the frame count as it is.
uint32_t nullMain_Swap(uint32_t) { return renderMain_frameNum; }
void nullWord(uint32_t) {}
void nullMain_SetClipRect(int32_t, int32_t, int32_t, int32_t) {}
void nullMain_SetTextureBuffer(void*) {}
void* nullMain_LockBuffer(RasterLockInfo*) { return nullptr; }
void nullMain_SetGamma(double, double, double) {}
int nullMain_SetResolution(uint32_t, uint32_t, uint32_t) { return 0; }
void nullMode_SetFog(uint32_t, float, float, const float*) {}
int nullModel_Draw(RenderModelInstance*, RenderModelInstance*, uint32_t) { return 0; }
void nullDraw_FaceIndexed(uint32_t, const uint16_t*, uint32_t, RasterTextureHandle) {}
void nullDraw_Face(uint32_t, const float*, uint32_t, RasterTextureHandle, const float*, const float*, uint32_t) {}
void nullDraw_SetVertexPool(const float*, uint32_t) {}
void nullDraw_ScreenFaceImmediate(uint32_t, const RasterVertex*, uint32_t, RasterTextureHandle, uint32_t) {}
void nullDraw_ShadowFace(uint32_t, const float*, uint32_t) {}
int nullDraw_SurfaceGroup(GameSurfaceGroup*, uint32_t) { return 0; }
void nullDraw_SortedGroups(uint32_t, uint32_t, uint32_t) {}
void nullDraw_SpriteList(RenderMaterial*, const RasterSprite*, uint32_t, uint32_t) {}
void nullDraw_HaloList(RenderMaterial*, const RasterHalo*, uint32_t, uint32_t) {}
void nullDraw_PointList(const RasterListVertex*, uint32_t, uint32_t) {}
int nullDraw_QuadList(const RasterQuad*, uint32_t, RenderMaterial*, uint32_t) { return 0; }
int nullDraw_FanList(const RasterFan*, uint32_t, RenderMaterial*, uint32_t) { return 0; }
int nullDraw_QuadStrip(const RasterStripPair*, uint32_t, RenderMaterial*, uint32_t) { return 0; }
void nullDraw_ScreenFace(RenderMaterial*, const float*, const float*, uint32_t, const float*) {}
// 0 is the handle that renderMain_DrawScreenFace takes for a bitmap without a texture.
RasterTextureHandle nullTexture_PreCache(RenderBitmap*) { return 0; }
void nullTexture_CacheHandle(RasterTextureHandle, uint32_t) {}
// Hands the caller's handle back unchanged, so storing the result loses nothing.
RasterTextureHandle nullTexture_Recache(RasterTextureHandle h) { return h; }
void nullTexture_Bitmap(RenderBitmap*) {}
void nullTexture_Handle(RasterTextureHandle) {}
void nullCamera(RenderCamera*) {}
void nullLight_AddLight(RenderCamera*, RenderLight*, uint32_t) {}
void nullLight_NewModel(RenderModelInstance*) {}
void nullLight_SetAmbient(const float*) {}
} // namespace

// Each type is taken from the table's own member, so a changed signature there fails to compile
// here until its stub follows. A new table entry needs a stub, a pointer here and a line in
// renderMain_BindTable.
decltype(RasterLib::funcMain_Startup) funcMain_Startup = nullMain_Startup;
decltype(RasterLib::funcMain_Shutdown) funcMain_Shutdown = nullVoid;
decltype(RasterLib::funcMain_Open) funcMain_Open = nullMain_Open;
decltype(RasterLib::funcMain_Close) funcMain_Close = nullVoid;
decltype(RasterLib::funcMain_GetStats) funcMain_GetStats = nullMain_GetStats;
decltype(RasterLib::funcMain_Clear) funcMain_Clear = nullMain_Clear;
decltype(RasterLib::funcMain_Swap) funcMain_Swap = nullMain_Swap;
decltype(RasterLib::funcMain_FlushFrames) funcMain_FlushFrames = nullWord;
decltype(RasterLib::funcMain_SetClipRect) funcMain_SetClipRect = nullMain_SetClipRect;
decltype(RasterLib::funcMain_SetTextureBuffer) funcMain_SetTextureBuffer = nullMain_SetTextureBuffer;
decltype(RasterLib::funcMain_LockBuffer) funcMain_LockBuffer = nullMain_LockBuffer;
decltype(RasterLib::funcMain_UnlockBuffer) funcMain_UnlockBuffer = nullVoid;
decltype(RasterLib::funcMain_SetGamma) funcMain_SetGamma = nullMain_SetGamma;
decltype(RasterLib::funcMain_SetResolution) funcMain_SetResolution = nullMain_SetResolution;
decltype(RasterLib::funcMode_SetFog) funcMode_SetFog = nullMode_SetFog;
decltype(RasterLib::funcMode_SetColor) funcMode_SetColor = nullWord;
decltype(RasterLib::funcModel_Draw) funcModel_Draw = nullModel_Draw;
decltype(RasterLib::funcDraw_FaceIndexed) funcDraw_FaceIndexed = nullDraw_FaceIndexed;
decltype(RasterLib::funcDraw_FaceIndexedSort) funcDraw_FaceIndexedSort = nullDraw_FaceIndexed;
decltype(RasterLib::funcDraw_Face) funcDraw_Face = nullDraw_Face;
decltype(RasterLib::funcDraw_SetVertexPool) funcDraw_SetVertexPool = nullDraw_SetVertexPool;
decltype(RasterLib::funcDraw_ScreenFaceImmediate) funcDraw_ScreenFaceImmediate = nullDraw_ScreenFaceImmediate;
decltype(RasterLib::funcDraw_FlushCache) funcDraw_FlushCache = nullWord;
decltype(RasterLib::funcDraw_ShadowFace) funcDraw_ShadowFace = nullDraw_ShadowFace;
decltype(RasterLib::funcDraw_SurfaceGroup) funcDraw_SurfaceGroup = nullDraw_SurfaceGroup;
decltype(RasterLib::funcDraw_SortedGroups) funcDraw_SortedGroups = nullDraw_SortedGroups;
decltype(RasterLib::funcDraw_SpriteList) funcDraw_SpriteList = nullDraw_SpriteList;
decltype(RasterLib::funcDraw_HaloList) funcDraw_HaloList = nullDraw_HaloList;
decltype(RasterLib::funcDraw_PointList) funcDraw_PointList = nullDraw_PointList;
decltype(RasterLib::funcDraw_QuadList) funcDraw_QuadList = nullDraw_QuadList;
decltype(RasterLib::funcDraw_FanList) funcDraw_FanList = nullDraw_FanList;
decltype(RasterLib::funcDraw_QuadStrip) funcDraw_QuadStrip = nullDraw_QuadStrip;
decltype(RasterLib::funcDraw_ScreenFace) funcDraw_ScreenFace = nullDraw_ScreenFace;
decltype(RasterLib::funcTexture_PreCacheMipMap) funcTexture_PreCacheMipMap = nullTexture_PreCache;
decltype(RasterLib::funcTexture_CacheHandle) funcTexture_CacheHandle = nullTexture_CacheHandle;
decltype(RasterLib::funcTexture_RecacheHandle) funcTexture_RecacheHandle = nullTexture_Recache;
decltype(RasterLib::funcTexture_UncacheMipMap) funcTexture_UncacheMipMap = nullTexture_Bitmap;
decltype(RasterLib::funcTexture_FlushHandle) funcTexture_FlushHandle = nullTexture_Handle;
decltype(RasterLib::funcCamera_SetCurrent) funcCamera_SetCurrent = nullCamera;
decltype(RasterLib::funcCamera_SetClip) funcCamera_SetClip = nullWord;
decltype(RasterLib::funcLight_AddLight) funcLight_AddLight = nullLight_AddLight;
decltype(RasterLib::funcLight_NewModel) funcLight_NewModel = nullLight_NewModel;
decltype(RasterLib::funcLight_ClearLights) funcLight_ClearLights = nullVoid;
decltype(RasterLib::funcLight_SetAmbient) funcLight_SetAmbient = nullLight_SetAmbient;
decltype(RasterLib::funcMode_SetMode) funcMode_SetMode = nullWord;
decltype(RasterLib::funcMode_SetFlags) funcMode_SetFlags = nullWord;

namespace {

// The table's entries in order, as raw slots, for the null check.
bool renderMain_TableComplete(const RasterLib& lib)
{
    // Reads the function pointers as one run that begins at funcMain_Startup. This holds as long
    // as they lie next to each other in RasterLib and RASTERLIB_NUM_ENTRIES matches their number.
    // On a 64-bit build entry 3 is found 24 bytes in.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&lib) + offsetof(RasterLib, funcMain_Startup);
    for (uint32_t i = 0; i < RASTERLIB_NUM_ENTRIES; ++i) {
        void* slot;
        // Copied bytewise, because reading a function pointer through a void pointer type would
        // break the aliasing rules.
        std::memcpy(&slot, p + i * sizeof(void*), sizeof(slot));
        if (!slot) return false;
    }
    return true;
}

// Called after the table has passed its checks, so the stubs are replaced all together or not at
// all. Nothing puts them back: after a shutdown the pointers still lead into the loaded driver.
void renderMain_BindTable(const RasterLib& lib)
{
    funcMain_Startup = lib.funcMain_Startup;
    funcMain_Shutdown = lib.funcMain_Shutdown;
    funcMain_Open = lib.funcMain_Open;
    funcMain_Close = lib.funcMain_Close;
    funcMain_GetStats = lib.funcMain_GetStats;
    funcMain_Clear = lib.funcMain_Clear;
    funcMain_Swap = lib.funcMain_Swap;
    funcMain_FlushFrames = lib.funcMain_FlushFrames;
    funcMain_SetClipRect = lib.funcMain_SetClipRect;
    funcMain_SetTextureBuffer = lib.funcMain_SetTextureBuffer;
    funcMain_LockBuffer = lib.funcMain_LockBuffer;
    funcMain_UnlockBuffer = lib.funcMain_UnlockBuffer;
    funcMain_SetGamma = lib.funcMain_SetGamma;
    funcMain_SetResolution = lib.funcMain_SetResolution;
    funcMode_SetFog = lib.funcMode_SetFog;
    funcMode_SetColor = lib.funcMode_SetColor;
    funcModel_Draw = lib.funcModel_Draw;
    funcDraw_FaceIndexed = lib.funcDraw_FaceIndexed;
    funcDraw_FaceIndexedSort = lib.funcDraw_FaceIndexedSort;
    funcDraw_Face = lib.funcDraw_Face;
    funcDraw_SetVertexPool = lib.funcDraw_SetVertexPool;
    funcDraw_ScreenFaceImmediate = lib.funcDraw_ScreenFaceImmediate;
    funcDraw_FlushCache = lib.funcDraw_FlushCache;
    funcDraw_ShadowFace = lib.funcDraw_ShadowFace;
    funcDraw_SurfaceGroup = lib.funcDraw_SurfaceGroup;
    funcDraw_SortedGroups = lib.funcDraw_SortedGroups;
    funcDraw_SpriteList = lib.funcDraw_SpriteList;
    funcDraw_HaloList = lib.funcDraw_HaloList;
    funcDraw_PointList = lib.funcDraw_PointList;
    funcDraw_QuadList = lib.funcDraw_QuadList;
    funcDraw_FanList = lib.funcDraw_FanList;
    funcDraw_QuadStrip = lib.funcDraw_QuadStrip;
    funcDraw_ScreenFace = lib.funcDraw_ScreenFace;
    funcTexture_PreCacheMipMap = lib.funcTexture_PreCacheMipMap;
    funcTexture_CacheHandle = lib.funcTexture_CacheHandle;
    funcTexture_RecacheHandle = lib.funcTexture_RecacheHandle;
    funcTexture_UncacheMipMap = lib.funcTexture_UncacheMipMap;
    funcTexture_FlushHandle = lib.funcTexture_FlushHandle;
    funcCamera_SetCurrent = lib.funcCamera_SetCurrent;
    funcCamera_SetClip = lib.funcCamera_SetClip;
    funcLight_AddLight = lib.funcLight_AddLight;
    funcLight_NewModel = lib.funcLight_NewModel;
    funcLight_ClearLights = lib.funcLight_ClearLights;
    funcLight_SetAmbient = lib.funcLight_SetAmbient;
    funcMode_SetMode = lib.funcMode_SetMode;
    funcMode_SetFlags = lib.funcMode_SetFlags;
}

// The folder without a closing slash, or "." when the link cannot be read. A program at
// /opt/game/bin gives /opt/game.
std::string renderMain_ExecutableDir()
{
    char buf[4096];
    // readlink writes no terminating zero, so one byte is held back for the one added below.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return ".";
    buf[n] = 0;
    std::string path(buf);
    size_t slash = path.rfind('/');
    // A program directly under the root gives an empty string, which still forms a valid path once
    // the callers add "/" and a name.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// A driver name is looked for as given (a bare name beside the executable,
// since the loader would not search the current folder), then as
// lib<name>.so beside the executable: "gfxcore.dll" finds libgfxcore.so.
void* renderMain_OpenLibrary(const char* pFileName)
{
    std::string name(pFileName);
    if (name.empty()) return nullptr;
    std::string dir = renderMain_ExecutableDir();
    std::string first = name.find('/') != std::string::npos ? name : dir + "/" + name;
    // RTLD_NOW resolves the driver's symbols here, so a missing one fails the load, where another
    // driver can be tried, instead of ending the program at a later draw. RTLD_LOCAL keeps its
    // symbols from serving libraries loaded afterwards.
    if (void* h = dlopen(first.c_str(), RTLD_NOW | RTLD_LOCAL)) return h;

    // Folder and extension are dropped for the second try, so "drivers/gfxcore.dll" also ends as
    // libgfxcore.so beside the executable.
    std::string base = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    size_t dot = base.rfind('.');
    // A dot in first place does not count as the start of an extension, since cutting there would
    // leave no name.
    if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
    if (base.empty()) return nullptr;
    std::string second = dir + "/lib" + base + ".so";
    return dlopen(second.c_str(), RTLD_NOW | RTLD_LOCAL);
}

} // namespace

namespace {
// Why the last binding was refused, for the start-up's error line.
char renderMain_loadError[256] = "";

// Returns 0 in each case, so a failing check can record its reason and return in one statement. A
// text too long for the buffer is cut, not refused.
int renderMain_RefuseDll(const char* pWhy, const char* pDetail)
{
    snprintf(renderMain_loadError, sizeof renderMain_loadError, "%s%s%s", pWhy, pDetail ? ": " : "",
             pDetail ? pDetail : "");
    return 0;
}
} // namespace

// Loads and checks a driver, then binds it. On a 0 the func pointers are as they were and
// renderMain_loadError holds the reason, so renderMain_Startup can report it and call again with
// another name.
int renderMain_LoadDll(const char* pFileName)
{
    RasterLib lib;
    // Entries the driver does not fill stay null, which is what renderMain_TableComplete looks
    // for.
    std::memset(&lib, 0, sizeof(lib));
    renderMain_loadError[0] = 0;
    if (!pFileName) return renderMain_RefuseDll("no driver named", nullptr);
    void* h = renderMain_OpenLibrary(pFileName);
    // dlerror describes the latest failure, which is the second path when both were tried. It can
    // be null, as with an empty name, and renderMain_RefuseDll then leaves the detail out.
    if (!h) return renderMain_RefuseDll("the raster driver could not be loaded", dlerror());
    renderMain_hDll = h; // kept for the life of the process

    void* sym = dlsym(h, RASTERLIB_EXPORT_NAME);
    if (!sym) return renderMain_RefuseDll("the raster driver has no entry " RASTERLIB_EXPORT_NAME, nullptr);
    RlMainInitializeFn init;
    // dlsym gives an object pointer; copying its bytes avoids a cast to a function pointer, which
    // C++ supports only conditionally.
    std::memcpy(&init, &sym, sizeof(init));
    init(&lib);

    // Checked before the entries, since a table of another version may be laid out differently and
    // its slots would mean nothing.
    if (lib.version != RASTERLIB_VERSION) {
        platMessageBox_Show("Wrong Raster DLL version.", "Error", PLATMESSAGEBOX_TASKMODAL);
        return renderMain_RefuseDll("the raster driver is of another version", nullptr);
    }
    if (!renderMain_TableComplete(lib)) return renderMain_RefuseDll("the raster driver's table is incomplete", nullptr);
    renderMain_BindTable(lib);
    return 1;
}

namespace {

// A start-up that fails leaves nothing of itself started, so that the next
// one begins as the first did. The cause goes to the error stream with the
// driver's name: nothing else tells a player why the program ended.
int renderMain_AbandonStartup(const char* pWhy)
{
    fprintf(stderr, "corvane: %s (driver \"%s\")\n", pWhy, renderOptions.driver);
    // Goes through the tables in the reverse of their starting order. Each one's own flag is
    // asked, because the failure may have come before that table was made.
    if (renderKeyframe_bStartup) renderKeyframe_Shutdown();
    if (renderModel_bStartup) renderModel_Shutdown();
    if (renderMaterial_bStartup) renderMaterial_Shutdown();
    if (renderBitmap_bStartup) renderBitmap_Shutdown();
    return 0;
}

} // namespace

// Returns 1 when the renderer runs and 0 when it does not. Calling it while it already runs raises
// an assertion and returns 1 without starting anything twice.
int renderMain_Startup()
{
    if (!STD_ASSERT(!renderMain_bStartup)) return 1;

    // All four start even when an earlier one fails.
    int ok = renderBitmap_Startup();
    // Unlike &&, the &= evaluates its right side even when ok is already 0, and a single 0 result
    // keeps ok at 0.
    ok &= renderMaterial_Startup();
    ok &= renderModel_Startup();
    ok &= renderKeyframe_Startup();
    if (!ok) return renderMain_AbandonStartup("a resource table could not be made");

    // The name is used below with strcmp and %s, which need a terminator within the array.
    renderOptions.driver[sizeof(renderOptions.driver) - 1] = 0;
    if (!renderMain_LoadDll(renderOptions.driver)) {
        // A driver the options file names and that does not load would stop
        // every later start: the standard one is tried in its place.
        RenderOptions standard;
        standard.SetDefaults();
        // No second try when renderOptions_bDriverChosen is set, or when the name that failed is
        // the standard one itself.
        if (renderOptions_bDriverChosen || std::strcmp(renderOptions.driver, standard.driver) == 0)
            return renderMain_AbandonStartup(renderMain_loadError);
        fprintf(stderr, "corvane: %s (driver \"%s\" of lirenne.ini); trying \"%s\"\n", renderMain_loadError,
                renderOptions.driver, standard.driver);
        // Written into the options, so a message from a later failure names the driver in use and
        // the options keep it.
        std::memcpy(renderOptions.driver, standard.driver, sizeof(renderOptions.driver));
        if (!renderMain_LoadDll(renderOptions.driver)) return renderMain_AbandonStartup(renderMain_loadError);
    }

    // What the window system says after a failure is the driver's, not a
    // leftover of some earlier call.
    platWindow_ClearError();
    renderMain_hDevice = funcMain_Startup(stdPlatform_GetMainWindow());
    // Only the resource tables are undone here; the driver gave no device, so its shutdown is not
    // called.
    if (!renderMain_hDevice) {
        char why[320];
        snprintf(why, sizeof why, "the raster driver found no display device%s%s",
                 platWindow_LastError()[0] ? ": " : "", platWindow_LastError());
        return renderMain_AbandonStartup(why);
    }
    // The device the options name (their default 1, or an options file's
    // number) may lie past the devices this driver lists: its last one is
    // named instead, so the display options show it chosen and keep it.
    if (renderMain_hDevice->numDevices && renderOptions.useDevice >= renderMain_hDevice->numDevices)
        renderOptions.useDevice = static_cast<uint8_t>(renderMain_hDevice->numDevices - 1);
    // The driver starts with no textures, no camera and a state word of 0;
    // what the renderer kept from an earlier run names none of it.
    renderBitmap_ForgetTextures();
    renderMain_pCurrentCamera = nullptr;
    // renderMain_SendStateFlags drops a word equal to this one. A value left from an earlier run
    // could hide the first change the new driver needs.
    renderMain_stateFlags = 0;
    platWindow_ClearError();
    if (!funcMain_Open(&renderOptions)) {
        // The driver has started but not opened, so its shutdown is called without a close before
        // the resource tables are undone.
        funcMain_Shutdown();
        renderMain_hDevice = nullptr;
        char why[320];
        snprintf(why, sizeof why, "the raster driver could not set the display mode %ux%u%s%s",
                 unsigned(renderOptions.screenWidth), unsigned(renderOptions.screenHeight),
                 platWindow_LastError()[0] ? ": " : "", platWindow_LastError());
        return renderMain_AbandonStartup(why);
    }
    // One option value serves red, green and blue alike.
    double gamma = renderOptions.gamma;
    funcMain_SetGamma(gamma, gamma, gamma);

    // Set last, so that the flag stands for a start in which each step succeeded.
    renderMain_bStartup = 1;
    renderOptions_bStarted = 1;
    return 1;
}

// Resources go first, in the reverse of their starting order, and the driver is closed and shut
// down after them. The library stays loaded and the light styles keep their settings.
int renderMain_Shutdown()
{
    if (!STD_ASSERT(renderMain_bStartup)) return 1;
    renderKeyframe_Shutdown();
    renderModel_Shutdown();
    renderMaterial_Shutdown();
    renderBitmap_Shutdown();
    funcMain_Close();
    funcMain_Shutdown();
    renderMain_pCurrentCamera = nullptr;
    renderMain_stateFlags = 0;
    // A later start counts its frames and statistics afresh, on a device
    // its own driver start gives.
    renderMain_hDevice = nullptr;
    renderMain_frameNum = 1;
    renderMain_stats = {};
    renderMain_fogColor = 0;
    renderMain_bStartup = 0;
    return 1;
}

// Ends a frame. Drawing still held in the driver's cache is flushed before the statistics are read
// and the picture is swapped, so both take it in. The new frame number makes mixers compute their
// poses again.
int renderMain_Present(uint32_t swapWord)
{
    funcDraw_FlushCache(1);
    funcMain_GetStats(&renderMain_stats, 1);
    renderMain_frameNum = funcMain_Swap(swapWord);
    return 1;
}

// A failed assertion is logged, gives the display back and lets the game go
// on. The flag makes an assertion raised inside the driver's own shutdown do
// nothing more than the log.
void renderMain_Assert(const char* expression, const char* file, int line)
{
    // Null texts are replaced because passing null to %s is undefined.
    fprintf(stderr, "%s(%d): assertion failed: %s\n", file ? file : "?", line, expression ? expression : "?");
    // Counted before the test below, so an assertion raised during the shutdown is included.
    ++stdDebug_nAssertions;
    if (renderMain_bInAssert) return;
    renderMain_bInAssert = 1;
    funcMain_Shutdown();
    renderMain_bInAssert = 0;
}

// The one place that sends the state word, skipping a call that would change nothing. With 0x5 in
// force, setting 0x4 sends nothing, clearing 0x4 sends 0x1, and toggling 0x3 then sends 0x2.
// Calling funcMode_SetFlags from elsewhere would put the kept word out of step.
static void renderMain_SendStateFlags(uint32_t flags)
{
    if (flags == renderMain_stateFlags) return;
    renderMain_stateFlags = flags;
    funcMode_SetFlags(flags);
}

void renderMain_SetStateFlags(uint32_t mask) { renderMain_SendStateFlags(renderMain_stateFlags | mask); }
void renderMain_ClearStateFlags(uint32_t mask) { renderMain_SendStateFlags(renderMain_stateFlags & ~mask); }
void renderMain_ToggleStateFlags(uint32_t mask) { renderMain_SendStateFlags(renderMain_stateFlags ^ mask); }

// Leaves styles 0 and 16 to 23 on and the others off, all at full intensity and without a
// function. The level of an off style reads 255 until the next renderMain_UpdateLightStyles sets
// it to 0.
void renderMain_ResetLightStyles()
{
    for (RenderLightStyle& s : renderMain_aLightStyles) {
        s.bOn = 0;
        s.bAnimated = 0;
        s.intensity = 1.0f;
        s.level = 255;
        s.pfnIntensity = nullptr;
    }
    renderMain_aLightStyles[0].bOn = 1;
    renderMain_aLightStyles[0].bAnimated = 1;
    // Both ends are included, so the table must have at least 24 entries.
    for (uint32_t i = 16; i <= 23; ++i) {
        renderMain_aLightStyles[i].bOn = 1;
        renderMain_aLightStyles[i].bAnimated = 1;
    }
}

// Turns the style on as well. With a null function the given intensity stays constant; with one it
// lasts until the next update asks the function. The byte level follows at that update, not here.
void renderMain_SetLightStyle(uint32_t style, RenderLightStyleFn pfn, float intensity)
{
    if (!STD_ASSERT(style < RENDER_NUM_LIGHTSTYLES)) return;
    RenderLightStyle& s = renderMain_aLightStyles[style];
    s.bOn = 1;
    s.bAnimated = 1;
    s.intensity = intensity;
    s.pfnIntensity = pfn;
}

// Leaves intensity and function alone, so a style switched on again takes up its earlier value. A
// style past the table is ignored without an assertion.
void renderMain_SwitchLightStyle(uint32_t style, uint32_t bOn)
{
    if (style < RENDER_NUM_LIGHTSTYLES) renderMain_aLightStyles[style].bOn = bOn ? 1 : 0;
}

// The intensity as a factor, 0 for a style that is off or past the table. It is not held to 1,
// unlike the byte level.
float renderMain_GetLightStyleValue(uint32_t style)
{
    if (style >= RENDER_NUM_LIGHTSTYLES) return 0.0f;
    const RenderLightStyle& s = renderMain_aLightStyles[style];
    return s.bOn ? s.intensity : 0.0f;
}

// intensity x 255 truncated, held to a byte: a function may run past 0..1.
static uint8_t renderMain_LevelOf(float intensity)
{
    // 0.5 gives 127.5 and so 127, while 1.2 gives 306 and is held at 255. The first test is
    // negated so that a NaN gives 0, and both come before the cast, which is undefined for values
    // a byte cannot hold.
    float v = intensity * 255.0f;
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<uint8_t>(v);
}

// Brings intensities and levels to the given time. Call it before a frame's lights are added,
// since renderMain_AddLight reads the intensity it leaves.
void renderMain_UpdateLightStyles(uint32_t time)
{
    for (uint32_t i = 0; i < RENDER_NUM_LIGHTSTYLES; ++i) {
        RenderLightStyle& s = renderMain_aLightStyles[i];
        if (s.bAnimated) {
            // Asked even while the style is off, so its intensity is up to date when it is
            // switched on again.
            if (s.pfnIntensity) s.intensity = s.pfnIntensity(i, time);
            s.level = renderMain_LevelOf(s.intensity);
        }
        // Comes after the level is computed, which would otherwise overwrite the 0.
        if (!s.bOn) s.level = 0;
    }
}

// Works the intensity out from baseIntensity each time, so adding a light frame after frame does
// not compound the style. A base of 2.0 under a style at 0.5 is sent as 1.0; under a style that is
// off the light is still sent, with 0.
void renderMain_AddLight(RenderCamera* pTarget, RenderLight* pLight)
{
    if (!pLight) return;
    // The style comes from a level file or a template: one past the table is
    // refused rather than read.
    if (pLight->style >= RENDER_NUM_LIGHTSTYLES) return;
    // Style 0 means the plain base intensity here, whatever its entry in the table says.
    if (pLight->style == 0) {
        pLight->intensity = pLight->baseIntensity;
    } else {
        const RenderLightStyle& s = renderMain_aLightStyles[pLight->style];
        pLight->intensity = s.bOn ? pLight->baseIntensity * s.intensity : 0.0f;
    }
    funcLight_AddLight(pTarget, pLight, 0);
}

void renderMain_ClearLights() { funcLight_ClearLights(); }
void renderMain_SetAmbient(const float* pRGB) { funcLight_SetAmbient(pRGB); }

// Draws one textured polygon straight in screen coordinates. pPoints holds three floats for each
// corner, of which the third is not read, and pUVs holds two. Missing arrays or a count of 0 draw
// nothing.
void renderMain_DrawScreenFace(const float* pPoints, const float* pUVs, uint32_t count, RenderBitmap* pBitmap,
                               uint32_t flags, float alpha)
{
    if (!pPoints || !pUVs || !count || !STD_ASSERT(pBitmap)) return;
    // A bitmap gets its texture at its first use. The returned handle is not used; the draw below
    // reads hTexture again, so it relies on the driver having stored the handle there.
    if (!pBitmap->hTexture) funcTexture_PreCacheMipMap(pBitmap);

    // Kept between calls so that its memory is reused. Calls must therefore not overlap, as they
    // would share the same vertices.
    static std::vector<RasterVertex> aVertices;
    // Clears each vertex, so fields not set below are zero and not left over from the previous
    // polygon.
    aVertices.assign(count, RasterVertex{});
    for (uint32_t i = 0; i < count; ++i) {
        aVertices[i].x = pPoints[i * 3 + 0];
        aVertices[i].y = pPoints[i * 3 + 1];
        aVertices[i].u = pUVs[i * 2 + 0];
        aVertices[i].v = pUVs[i * 2 + 1];
    }
    // Rounded to the nearest whole number, low 8 bits kept; a value that is
    // not a number or far out of range counts as 0 instead of an undefined
    // conversion.
    uint32_t a = 0;
    // 127.6 gives 128. Since the low 8 bits are kept and nothing is clamped, 256 gives 0 and -1
    // gives 255, so callers should pass 0 to 255.
    if (std::isfinite(alpha) && std::fabs(alpha) < 1.0e9f) a = static_cast<uint32_t>(static_cast<int64_t>(std::lround(alpha))) & 0xFF;
    // White with the alpha in the top byte: an alpha of 128 gives 0x80FFFFFF.
    uint32_t color = 0xFFFFFFu | (a << 24);
    funcDraw_ScreenFaceImmediate(count, aVertices.data(), flags, pBitmap->hTexture, color);
}
