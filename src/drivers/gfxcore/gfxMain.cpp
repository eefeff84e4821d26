// The OpenGL raster driver: start-up on the game's window, display modes,
// the off-screen frame, clear, swap, read-back and gamma.
#include "gfxCore.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Render/renderOptions.h"

GfxState gfx;

namespace {

constexpr uint32_t GFX_MIN_SIZE = 16;
constexpr uint32_t GFX_MAX_SIZE = 8192;

SDL_Window* window() { return static_cast<SDL_Window*>(gfx.pWindow); }

void addMode(RasterMode* aModes, uint32_t* pNum, uint32_t w, uint32_t h, uint32_t depth)
{
    for (uint32_t i = 0; i < *pNum; ++i) {
        if (aModes[i].width == w && aModes[i].height == h && aModes[i].depth == depth) return;
    }
    if (*pNum >= RASTER_MAX_MODES) return;
    RasterMode& m = aModes[(*pNum)++];
    std::memset(&m, 0, sizeof(m));
    m.width = static_cast<uint16_t>(w);
    m.height = static_cast<uint16_t>(h);
    m.depth = static_cast<uint8_t>(depth);
}

// The frame is drawn off screen and scaled onto the window, so any size up to
// the desktop can be offered; the usual sizes and the display's own modes, at
// 16 and 32 bits.
void fillDevice()
{
    RasterDeviceInfo& d = gfx.device;
    std::memset(&d, 0, sizeof(d));
    RasterDevice& dev = d.aDevices[0];
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    std::snprintf(dev.name, sizeof(dev.name), "%s", renderer ? renderer : "OpenGL");
    std::snprintf(dev.driverName, sizeof(dev.driverName), "gfxcore OpenGL %s", version ? version : "");
    // OpenGL tells a card's memory only through a vendor's extension; without
    // one the memory stays 0, which the display screen shows as not known.
    dev.totalMemory = 0;
    if (SDL_GL_ExtensionSupported("GL_NVX_gpu_memory_info")) {
        constexpr GLenum kDedicatedKb = 0x9047;  // GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX
        GLint kb = 0;
        glGetIntegerv(kDedicatedKb, &kb);
        if (glGetError() == GL_NO_ERROR && kb > 0) {
            // The record holds 32 bits: a card of 4 GiB or more shows the most it can.
            const uint64_t bytes = static_cast<uint64_t>(kb) * 1024u;
            dev.totalMemory = bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
        }
    }

    int display = SDL_GetWindowDisplayIndex(window());
    if (display < 0) display = 0;
    SDL_DisplayMode desktop;
    int maxW = 1920, maxH = 1080;
    if (SDL_GetDesktopDisplayMode(display, &desktop) == 0) {
        maxW = desktop.w;
        maxH = desktop.h;
    }
    static const uint32_t kSizes[][2] = {{640, 480},   {800, 600},   {1024, 768},  {1152, 864}, {1280, 720},
                                         {1280, 960},  {1280, 1024}, {1366, 768},  {1600, 900}, {1600, 1200},
                                         {1680, 1050}, {1920, 1080}, {1920, 1200}, {2560, 1440}};
    uint32_t n = 0;
    for (const auto& s : kSizes) {
        if (static_cast<int>(s[0]) > maxW || static_cast<int>(s[1]) > maxH) continue;
        addMode(dev.aModes, &n, s[0], s[1], 16);
        addMode(dev.aModes, &n, s[0], s[1], 32);
    }
    int numModes = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < numModes; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(display, i, &m) != 0) continue;
        if (m.w < 640 || m.h < 480) continue;
        addMode(dev.aModes, &n, static_cast<uint32_t>(m.w), static_cast<uint32_t>(m.h), 16);
        addMode(dev.aModes, &n, static_cast<uint32_t>(m.w), static_cast<uint32_t>(m.h), 32);
    }
    if (n == 0) {
        addMode(dev.aModes, &n, 640, 480, 16);
        addMode(dev.aModes, &n, 640, 480, 32);
    }
    dev.numModes = n;
    d.numModes = static_cast<uint8_t>(n);
    std::memcpy(d.aModes, dev.aModes, sizeof(d.aModes));
    d.caps = RASTER_CAPS_32BIT_TEXTURES;
    d.numDevices = 1;
}

// The system's OpenGL library loads its hardware (or software) driver module
// when the first context is made and unloads it when the display closes. Kept
// loaded to the end of the process, like the raster driver itself, it can be
// started again cheaply, and what it keeps allocated still has a name when
// the leak checker of the test builds looks at it.
int pinModule(struct dl_phdr_info* info, size_t, void*)
{
    const char* name = info->dlpi_name;
    if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium"))) {
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return 0;
}

void destroyFrame()
{
    gfxState_Flush();
    gfxState_Invalidate();
    if (gfx.fbo) glDeleteFramebuffers(1, &gfx.fbo);
    if (gfx.colorTex) glDeleteTextures(1, &gfx.colorTex);
    if (gfx.depthRb) glDeleteRenderbuffers(1, &gfx.depthRb);
    gfx.fbo = gfx.colorTex = gfx.depthRb = 0;
}

bool createFrame(uint32_t w, uint32_t h)
{
    destroyFrame();
    glGenTextures(1, &gfx.colorTex);
    glBindTexture(GL_TEXTURE_2D, gfx.colorTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &gfx.depthRb);
    glBindRenderbuffer(GL_RENDERBUFFER, gfx.depthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
    glGenFramebuffers(1, &gfx.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, gfx.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gfx.colorTex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gfx.depthRb);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        destroyFrame();
        return false;
    }
    gfx.width = w;
    gfx.height = h;
    gfx.clip[0] = 0;
    gfx.clip[1] = 0;
    gfx.clip[2] = static_cast<int32_t>(w);
    gfx.clip[3] = static_cast<int32_t>(h);
    glViewport(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gfxState_Invalidate();
    return true;
}

bool validMode(uint32_t w, uint32_t h, uint32_t depth)
{
    return w >= GFX_MIN_SIZE && h >= GFX_MIN_SIZE && w <= GFX_MAX_SIZE && h <= GFX_MAX_SIZE &&
           (depth == 16 || depth == 24 || depth == 32);
}

// The window set over the whole of the display at the given size, before
// full screen is asked for. A window manager takes a full-screen window whole
// by itself; where there is none, or it pays no heed, the window would keep
// its size while SDL reckons it the screen's, and the frame, fit to that,
// would show only its lower left, its top cut off.
void coverDisplay(int display, int w, int h)
{
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(display, &bounds) != 0) bounds = SDL_Rect{0, 0, w, h};
    SDL_SetWindowFullscreen(window(), 0);
    SDL_SetWindowPosition(window(), bounds.x, bounds.y);
    SDL_SetWindowSize(window(), w, h);
}

// Full screen takes the display mode of the size asked for when the display
// has one (a real mode switch); a size the display lacks, or one that is the
// desktop's, is shown over the desktop mode, scaled.
void applyWindowMode(uint32_t w, uint32_t h)
{
    bool windowed = gfx.pOptions && (gfx.pOptions->renderFlags & RENDER_FLAG_WINDOWED);
    if (windowed) {
        SDL_SetWindowFullscreen(window(), 0);
        SDL_SetWindowSize(window(), static_cast<int>(w), static_cast<int>(h));
    } else {
        int display = SDL_GetWindowDisplayIndex(window());
        if (display < 0) display = 0;
        SDL_DisplayMode want{}, got{}, desktop{};
        want.w = static_cast<int>(w);
        want.h = static_cast<int>(h);
        const bool bHaveDesktop = SDL_GetDesktopDisplayMode(display, &desktop) == 0;
        const bool bDesktop = bHaveDesktop && desktop.w == want.w && desktop.h == want.h;
        bool bSwitched = false;
        if (!bDesktop && SDL_GetClosestDisplayMode(display, &want, &got) && got.w == want.w && got.h == want.h) {
            coverDisplay(display, got.w, got.h);
            bSwitched = SDL_SetWindowDisplayMode(window(), &got) == 0 &&
                        SDL_SetWindowFullscreen(window(), SDL_WINDOW_FULLSCREEN) == 0;
        }
        if (!bSwitched) {
            if (bHaveDesktop) coverDisplay(display, desktop.w, desktop.h);
            SDL_SetWindowFullscreen(window(), SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
    }
    SDL_ShowWindow(window());
}

// ---------------------------------------------------------------------------

RasterDeviceInfo* Main_Startup(void* hWindow)
{
    if (gfx.bStartup) return &gfx.device;
    if (!hWindow) return nullptr;
    // Each start begins from the default state: nothing set before it, or
    // kept from an earlier run, carries over.
    gfx.gamma[0] = gfx.gamma[1] = gfx.gamma[2] = 1.0f;
    gfx.fogMode = 0;
    gfx.fogStart = gfx.fogEnd = 0.0f;
    gfx.fogColor[0] = gfx.fogColor[1] = gfx.fogColor[2] = 0.0f;
    gfx.stateFlags = 0;
    gfx.pCamera = nullptr;
    gfx.pVertexPool = nullptr;
    gfx.numPoolVertices = 0;
    gfx.aLights.clear();
    gfx.ambient[0] = gfx.ambient[1] = gfx.ambient[2] = 0.0f;
    gfx.pWindow = hWindow;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GLContext ctx = SDL_GL_CreateContext(window());
    if (!ctx) {
        std::fprintf(stderr, "gfxcore: no OpenGL 3.3 context: %s\n", SDL_GetError());
        gfx.pWindow = nullptr;
        return nullptr;
    }
    gfx.pContext = ctx;
    SDL_GL_MakeCurrent(window(), ctx);
    gfxTexture_Startup();
    dl_iterate_phdr(pinModule, nullptr);
    if (!gfxDraw_Startup()) {
        SDL_GL_DeleteContext(ctx);
        gfx.pContext = nullptr;
        gfx.pWindow = nullptr;
        return nullptr;
    }
    fillDevice();
    gfx.bStartup = true;
    return &gfx.device;
}

void Main_Close();

void Main_Shutdown()
{
    if (!gfx.bStartup) return;
    Main_Close();
    gfxTexture_ReleaseAll();
    gfxDraw_Shutdown();
    gfxModel_ForgetDrawn(true);
    gfx.orderedEpoch = 0;
    SDL_GL_MakeCurrent(window(), nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(gfx.pContext));
    gfx.pContext = nullptr;
    // The display goes back to the desktop; the window stays.
    SDL_SetWindowFullscreen(window(), 0);
    gfx.pWindow = nullptr;
    gfx.pCamera = nullptr;
    gfx.pVertexPool = nullptr;
    gfx.aLights.clear();
    gfx.bStartup = false;
}

int Main_Open(RenderOptions* pOptions)
{
    if (!gfx.bStartup || !pOptions) return 0;
    if (gfx.bOpen) return 1;
    gfx.pOptions = pOptions;
    uint32_t w = pOptions->screenWidth, h = pOptions->screenHeight, d = pOptions->screenDepth;
    if (!validMode(w, h, d)) {
        w = 640;
        h = 480;
        d = 16;
    }
    if (!createFrame(w, h)) return 0;
    gfx.depth = d == 16 ? 16 : 32;
    SDL_GL_SetSwapInterval((pOptions->optionFlags & RENDER_OPTION_NOVSYNC) ? 0 : 1);
    applyWindowMode(w, h);
    gfx.bOpen = true;
    return 1;
}

void Main_Close()
{
    if (!gfx.bOpen) return;
    destroyFrame();
    gfx.lockBuffer = std::vector<uint8_t>();
    gfx.frameRows = std::vector<uint8_t>();
    gfx.bLocked = false;
    gfx.bOpen = false;
}

void Main_GetStats(RasterStats* pStats, uint32_t bReset)
{
    gfx.stats.frameNum = gfx.frameNum;
    gfx.stats.numTextures = 0;
    gfx.stats.textureBytes = 0;
    for (const GfxTexture& t : gfx.aTextures) {
        if (!t.bUsed) continue;
        ++gfx.stats.numTextures;
        gfx.stats.textureBytes += t.bytes;
    }
    if (pStats) *pStats = gfx.stats;
    (void)bReset;
}

// The second word 1 clears depth alone: a mirror's reflection stays on the
// screen while the world is drawn again in front of it.
void Main_Clear(uint32_t color, uint32_t word)
{
    if (!gfxMain_Ready()) return;
    gfxState_Flush();
    gfxState_BindFramebuffer(gfx.fbo);
    gfxState_Scissor(gfx.clip);
    glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f, 1.0f);
    gfxState_DepthMask(true);
    glClear((word & 1) ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ++gfx.orderedEpoch;
    gfxModel_ForgetDrawn();
}

uint32_t Main_Swap(uint32_t word)
{
    (void)word;
    // Numbering goes on after a shutdown: per-frame caches keep turning over
    // while the game draws on without a display.
    ++gfx.frameNum;
    gfx.stats.numFaces = 0;
    gfx.stats.numScreenFaces = 0;
    gfx.stats.numStateChanges = 0;
    ++gfx.orderedEpoch;
    if (!gfxMain_Ready()) return gfx.frameNum;
    gfxState_Flush();

    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window(), &dw, &dh);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glViewport(0, 0, dw, dh);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Keep the frame's shape: fit it inside the drawable, bars around it.
    if (dw > 0 && dh > 0) {
        double sx = static_cast<double>(dw) / gfx.width, sy = static_cast<double>(dh) / gfx.height;
        double s = std::min(sx, sy);
        int vw = static_cast<int>(gfx.width * s), vh = static_cast<int>(gfx.height * s);
        glViewport((dw - vw) / 2, (dh - vh) / 2, vw, vh);
        glUseProgram(gfx.blitProgram);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, gfx.colorTex);
        glBindSampler(0, 0);  // the frame's own clamped, unfiltered-by-mip parameters
        glUniform1i(gfx.uBlitTex, 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, gfx.rampTex);
        if (gfx.bRampChanged) {
            uint8_t ramp[256 * 4];
            for (uint32_t i = 0; i < 256; ++i) {
                for (int c = 0; c < 3; ++c) ramp[i * 4 + c] = gfxMain_GammaLevel(static_cast<uint8_t>(i), gfx.gamma[c]);
                ramp[i * 4 + 3] = 255;
            }
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, ramp);
            gfx.bRampChanged = false;
        }
        glBindSampler(1, 0);
        glUniform1i(gfx.uBlitRamp, 1);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(gfx.vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    SDL_GL_SwapWindow(window());
    gfxState_Invalidate();
    return gfx.frameNum;
}

void Main_FlushFrames(uint32_t word)
{
    (void)word;
    if (!gfxMain_Ready()) return;
    gfxState_Flush();
    glFlush();
}

void Main_SetClipRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (!gfxMain_Ready()) return;
    // Kept ordered and inside the frame.
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    int32_t w = static_cast<int32_t>(gfx.width), h = static_cast<int32_t>(gfx.height);
    gfx.clip[0] = std::clamp(x0, 0, w);
    gfx.clip[1] = std::clamp(y0, 0, h);
    gfx.clip[2] = std::clamp(x1, 0, w);
    gfx.clip[3] = std::clamp(y1, 0, h);
}

void Main_SetTextureBuffer(void*) {}

uint16_t to565(const uint8_t* bgra)
{
    return static_cast<uint16_t>(((bgra[2] >> 3) << 11) | ((bgra[1] >> 2) << 5) | (bgra[0] >> 3));
}

void from565(uint16_t v, uint8_t* bgra)
{
    uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    bgra[0] = static_cast<uint8_t>((b << 3) | (b >> 2));
    bgra[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
    bgra[2] = static_cast<uint8_t>((r << 3) | (r >> 2));
    bgra[3] = 255;
}

void* Main_LockBuffer(RasterLockInfo* pInfo)
{
    if (!gfxMain_Ready()) return nullptr;
    const size_t w = gfx.width, h = gfx.height;
    gfxState_Flush();
    gfxState_BindFramebuffer(gfx.fbo);
    // Both buffers are kept from lock to lock: a movie locks every frame.
    std::vector<uint8_t>& rows = gfx.frameRows;
    rows.resize(w * h * 4);
    glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    const size_t bpp = gfx.depth == 16 ? 2 : 4;
    gfx.lockBuffer.resize(w * h * bpp);
    // Frame rows come bottom first; the locked buffer is top row first.
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* src = rows.data() + (h - 1 - y) * w * 4;
        uint8_t* dst = gfx.lockBuffer.data() + y * w * bpp;
        if (bpp == 4) {
            std::memcpy(dst, src, w * 4);
        } else {
            for (size_t x = 0; x < w; ++x) {
                uint16_t v = to565(src + x * 4);
                std::memcpy(dst + x * 2, &v, 2);
            }
        }
    }
    gfx.bLocked = true;
    if (pInfo) {
        pInfo->pPixels = gfx.lockBuffer.data();
        pInfo->pitch = static_cast<uint32_t>(w * bpp);
        pInfo->width = static_cast<uint32_t>(w);
        pInfo->height = static_cast<uint32_t>(h);
        pInfo->depth = static_cast<uint32_t>(bpp * 8);
    }
    return gfx.lockBuffer.data();
}

void Main_UnlockBuffer()
{
    if (!gfxMain_Ready() || !gfx.bLocked) return;
    gfx.bLocked = false;
    // What was written into the frame lies over whatever was drawn there.
    ++gfx.orderedEpoch;
    const size_t w = gfx.width, h = gfx.height;
    const size_t bpp = gfx.depth == 16 ? 2 : 4;
    if (gfx.lockBuffer.size() != w * h * bpp) return;
    gfxState_Flush();
    std::vector<uint8_t>& rows = gfx.frameRows;
    rows.resize(w * h * 4);
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* src = gfx.lockBuffer.data() + y * w * bpp;
        uint8_t* dst = rows.data() + (h - 1 - y) * w * 4;
        if (bpp == 4) {
            std::memcpy(dst, src, w * 4);
            for (size_t x = 0; x < w; ++x) dst[x * 4 + 3] = 255;
        } else {
            for (size_t x = 0; x < w; ++x) {
                uint16_t v;
                std::memcpy(&v, src + x * 2, 2);
                from565(v, dst + x * 4);
            }
        }
    }
    gfxState_BindTexture(gfx.colorTex);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA,
                    GL_UNSIGNED_BYTE, rows.data());
}

void Main_SetGamma(double r, double g, double b)
{
    // Held to a range that keeps the curve sane; anything else is left as it was.
    if (!gfx.bStartup) return;
    auto ok = [](double v) { return std::isfinite(v) && v >= 0.1 && v <= 10.0; };
    if (ok(r)) gfx.gamma[0] = static_cast<float>(r);
    if (ok(g)) gfx.gamma[1] = static_cast<float>(g);
    if (ok(b)) gfx.gamma[2] = static_cast<float>(b);
    gfx.bRampChanged = true;
}

int Main_SetResolution(uint32_t w, uint32_t h, uint32_t depth)
{
    if (!gfxMain_Ready() || !validMode(w, h, depth)) return 0;
    if (!createFrame(w, h)) {
        createFrame(gfx.width ? gfx.width : 640, gfx.height ? gfx.height : 480);
        return 0;
    }
    gfx.depth = depth == 16 ? 16 : 32;
    gfx.lockBuffer.clear();
    gfx.bLocked = false;
    applyWindowMode(w, h);
    if (gfx.pOptions) {
        gfx.pOptions->screenWidth = static_cast<uint16_t>(w);
        gfx.pOptions->screenHeight = static_cast<uint16_t>(h);
        gfx.pOptions->screenDepth = static_cast<uint8_t>(depth);
    }
    return 1;
}

void Mode_SetFog(uint32_t mode, float start, float end, const float* pColor)
{
    if (!gfx.bStartup) return;
    gfx.fogMode = mode;
    gfx.fogStart = start;
    gfx.fogEnd = end;
    // Three components are read: callers hand three floats.
    if (pColor) {
        for (int i = 0; i < 3; ++i) gfx.fogColor[i] = pColor[i] > 1.0f ? pColor[i] / 255.0f : pColor[i];
    }
}

void Mode_SetColor(uint32_t) {}
void Mode_SetMode(uint32_t) {}
void Mode_SetFlags(uint32_t flags)
{
    if (gfx.bStartup) gfx.stateFlags = flags;
}

void Camera_SetCurrent(RenderCamera* pCamera) { gfx.pCamera = gfx.bStartup ? pCamera : nullptr; }
void Camera_SetClip(uint32_t) {}

void Light_AddLight(RenderCamera*, RenderLight* pLight, uint32_t)
{
    if (!gfx.bStartup || !pLight || gfx.aLights.size() >= GFX_MAX_LIGHTS) return;
    gfx.aLights.push_back(*pLight);
}
void Light_NewModel(RenderModelInstance*) {}
void Light_ClearLights() { gfx.aLights.clear(); }
void Light_SetAmbient(const float* pRGB)
{
    if (!gfx.bStartup || !pRGB) return;
    for (int i = 0; i < 3; ++i) gfx.ambient[i] = pRGB[i];
}

int Model_Draw(RenderModelInstance* pInstance, RenderModelInstance* pTop, uint32_t flags)
{
    return gfxModel_Draw(pInstance, pTop, flags);
}

} // namespace

uint8_t gfxMain_GammaLevel(uint8_t c, float gamma)
{
    // The screenshot writes the frame through the same curve, in the same
    // float steps, so that it holds what the player sees.
    const float g = gamma > 0.0f ? 1.0f / gamma : 1.0f;
    const float v = std::floor(255.0f * std::pow(static_cast<float>(c) / 255.0f, g));
    return v >= 255.0f ? 255 : static_cast<uint8_t>(v);
}

bool gfxMain_Ready()
{
    return gfx.bStartup && gfx.bOpen && gfx.fbo != 0;
}

extern "C" __attribute__((visibility("default"))) void rlMain_Initialize(RasterLib* pLib)
{
    if (!pLib) return;
    std::memset(pLib, 0, sizeof(*pLib));
    pLib->version = RASTERLIB_VERSION;
    pLib->funcMain_Startup = Main_Startup;
    pLib->funcMain_Shutdown = Main_Shutdown;
    pLib->funcMain_Open = Main_Open;
    pLib->funcMain_Close = Main_Close;
    pLib->funcMain_GetStats = Main_GetStats;
    pLib->funcMain_Clear = Main_Clear;
    pLib->funcMain_Swap = Main_Swap;
    pLib->funcMain_FlushFrames = Main_FlushFrames;
    pLib->funcMain_SetClipRect = Main_SetClipRect;
    pLib->funcMain_SetTextureBuffer = Main_SetTextureBuffer;
    pLib->funcMain_LockBuffer = Main_LockBuffer;
    pLib->funcMain_UnlockBuffer = Main_UnlockBuffer;
    pLib->funcMain_SetGamma = Main_SetGamma;
    pLib->funcMain_SetResolution = Main_SetResolution;
    pLib->funcMode_SetFog = Mode_SetFog;
    pLib->funcMode_SetColor = Mode_SetColor;
    pLib->funcModel_Draw = Model_Draw;
    pLib->funcCamera_SetCurrent = Camera_SetCurrent;
    pLib->funcCamera_SetClip = Camera_SetClip;
    pLib->funcLight_AddLight = Light_AddLight;
    pLib->funcLight_NewModel = Light_NewModel;
    pLib->funcLight_ClearLights = Light_ClearLights;
    pLib->funcLight_SetAmbient = Light_SetAmbient;
    pLib->funcMode_SetMode = Mode_SetMode;
    pLib->funcMode_SetFlags = Mode_SetFlags;
    gfxDraw_Fill(pLib);
    gfxTexture_Fill(pLib);
}
