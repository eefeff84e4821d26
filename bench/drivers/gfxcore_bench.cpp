// The OpenGL raster driver against OpenGL used straight, in the driver's own
// context (under Xvfb with LIBGL_ALWAYS_SOFTWARE=1 for the software
// rasterizer; skipped without a display):
// - texture upload with its conversion against a memcpy of the converted
//   bytes (ratio = memcpy time / upload time, aim >= 0.3);
// - a frame of the sample level drawn through the engine and the driver
//   against a replay of the same triangles, textures and passes made straight
//   on OpenGL (ratio = replay time / driver time, aim >= 0.7);
// - 10,000 textured triangles at 640x480 through the driver (aim < 33 ms),
//   against the same triangles straight on OpenGL;
// - operator new calls per draw call in a steady frame, the first frame not
//   counted (aim 0): news_per_call; submit_news counts the submissions alone,
//   without the rasterizer's own work at the flush.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gameWorld.h"
#include "Render/renderBitmap.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderMaterial.h"
#include "Render/renderOptions.h"
#include "benchSampleTree.h"

// Every operator new of the process, the driver's included, is counted.
namespace {
// Counts over the whole process and across threads. The benchmarks read it before and after a
// stretch of work and use the difference, so it is never reset.
std::atomic<uint64_t> g_news{0};
}
static void* benchNew(size_t n)
{
    // Relaxed order is enough because only the total matters and no other data is published
    // through it.
    g_news.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the throwing forms below would turn into bad_alloc, so an
    // empty request asks for one byte.
    return std::malloc(n ? n : 1);
}
void* operator new(size_t n)
{
    if (void* p = benchNew(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n)
{
    if (void* p = benchNew(n)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept { return benchNew(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return benchNew(n); }
// Memory from the forms above comes from malloc, so each matching delete has to end in free.
// Replacing one side alone would hand a block to the wrong allocator.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// The size of the window, of the driver's screen, of the level's canvas and of the baselines'
// viewport. Both sides must fill the same number of pixels for the ratios to mean anything.
constexpr int W = 640, H = 480;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The driver started once for the whole binary on a hidden 640 x 480 window.
struct Device {
    // The constructor returns early at the first step that fails and leaves ok false. Every
    // benchmark tests ok before it touches the driver or OpenGL.
    SDL_Window* window = nullptr;
    RenderOptions options;
    bool ok = false;

    Device()
    {
        // DISPLAY is tested first, so without one SDL's video part is not started at all.
        if (!std::getenv("DISPLAY") || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        if (!renderMain_LoadDll("gfxcore.dll")) return;
        window = SDL_CreateWindow("gfxcore bench", 0, 0, W, H, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) return;
        options = RenderOptions{};
        options.SetDefaults();
        options.renderFlags |= RENDER_FLAG_WINDOWED;
        options.optionFlags |= RENDER_OPTION_NOVSYNC;
        options.screenWidth = W;
        options.screenHeight = H;
        options.screenDepth = 32;
        // Open runs only after Startup has succeeded, and it takes the options filled in above, so
        // they must be complete by this line.
        if (!funcMain_Startup(window) || !funcMain_Open(&options)) return;
        funcMain_SetGamma(1.0, 1.0, 1.0);
        ok = true;
    }
};

Device& TheDevice()
{
    // Built on the first call and kept for the process. A failed start is remembered too: later
    // benchmarks see ok false and skip instead of trying again.
    static Device d;
    return d;
}

// A small program of our own for the straight OpenGL baselines: clip-space
// vertices in the driver's layout, one texture modulated by the colour.
struct Straight {
    // The constructor makes OpenGL objects, so it may run only once the driver's context is
    // current. The benchmarks therefore declare their static Straight after the test of
    // Device::ok.
    GLuint program = 0, vao = 0, vbo = 0;

    Straight()
    {
        const char* vs = "#version 330 core\nlayout(location=0) in vec4 p; layout(location=1) in vec2 t; "
                         "layout(location=2) in vec4 c; out vec2 vt; out vec4 vc; "
                         "void main(){ gl_Position=p; vt=t; vc=c; }\n";
        const char* fs = "#version 330 core\nin vec2 vt; in vec4 vc; uniform sampler2D s; out vec4 o; "
                         "void main(){ o=texture(s,vt)*vc; }\n";
        GLuint v = glCreateShader(GL_VERTEX_SHADER), f = glCreateShader(GL_FRAGMENT_SHADER);
        glShaderSource(v, 1, &vs, nullptr);
        glShaderSource(f, 1, &fs, nullptr);
        glCompileShader(v);
        glCompileShader(f);
        program = glCreateProgram();
        glAttachShader(program, v);
        glAttachShader(program, f);
        glLinkProgram(program);
        // A shader deleted while attached is only marked for deletion and lives on until the
        // program lets go of it, so the linked program stays usable.
        glDeleteShader(v);
        glDeleteShader(f);
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        // glVertexAttribPointer records the buffer bound at the time of the call, so vbo has to be
        // bound before the three pointers are set. Later glBufferData calls refill the same
        // buffer, and the pointers stay valid.
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // Must agree with struct V: 10 floats make 40 bytes, with the position at byte 0, the
        // texture coordinates at byte 16 and the colour at byte 24. A field added to V or moved in
        // it changes these offsets.
        const GLsizei stride = 10 * sizeof(float);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    }

    // Binds what the baseline draws with, over the driver's frame buffer.
    void Begin() const
    {
        GLint fbo = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
        (void)fbo;
        // The driver draws with its own program and bindings between two replays, so everything
        // the baseline needs is bound anew each time.
        glUseProgram(program);
        glBindVertexArray(vao);
        // The array buffer binding is not part of the vertex array object, so binding vao does not
        // restore it. The glBufferData calls that follow Begin write to whatever is bound here.
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // A sampler object bound to the unit would override the filters set in MakeTexture;
        // binding 0 lets the texture's own settings apply. The shader's sampler uniform is never
        // set and so reads unit 0, the unit made active next.
        glBindSampler(0, 0);
        glActiveTexture(GL_TEXTURE0);
    }
};

// One vertex as the driver streams it: clip space, texture, colour.
struct V {
    // Uploaded as raw bytes, so the order and the float type of the fields are the vertex format
    // the Straight constructor describes.
    float x, y, z, w, u, v, r, g, b, a;
};

// A null bitmap, one without pixels, or one of another pixel type gives a single white texel.
// White leaves the vertex colour as it is, and in a modulating pass it leaves the frame unchanged.
// The caller owns the returned texture name.
GLuint MakeTexture(const RenderBitmap* b)
{
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // Rows are read as tightly packed. With the default alignment of 4, a 16-bit bitmap 1 pixel
    // wide would have 2 bytes skipped after each row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (b && b->pPixels && b->pixelType == RENDER_BITMAP_RGB565)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, b->width, b->height, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, b->pPixels);
    else if (b && b->pPixels && b->pixelType == RENDER_BITMAP_ARGB8888)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, b->width, b->height, 0, GL_BGRA, GL_UNSIGNED_BYTE, b->pPixels);
    else {
        const uint8_t white[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    }
    // The minifying filter below reads mipmaps. Without the full chain the texture would be
    // incomplete and would not sample its picture.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return t;
}

// ---------------------------------------------------------------- uploads

void BM_TextureUploadToMemcpyRatio(benchmark::State& state)
{
    Device& d = TheDevice();
    if (!d.ok) {
        state.SkipWithError("no display");
        return;
    }
    const uint32_t type = static_cast<uint32_t>(state.range(0));
    const int size = 256;
    const size_t bpp = type == RENDER_BITMAP_ARGB8888 ? 4 : 2;
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * bpp);
    // The first term repeats every 256 bytes and the second moves the pattern on by one every 512:
    // byte 0 is 0, and byte 512 is 3584 + 1, which is 1 in eight bits. Rows therefore differ from
    // one another.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
    RenderBitmap b = {};
    b.pixelType = type;
    b.width = b.height = size;
    // The bitmap borrows the vector's memory, so pixels must keep its size and outlive the uncache
    // call at the end.
    b.pPixels = pixels.data();
    const RasterTextureHandle h = funcTexture_PreCacheMipMap(&b);
    if (!h) {
        state.SkipWithError("no texture");
        return;
    }
    // The converted bytes: 8-bit RGBA, four per pixel.
    std::vector<uint8_t> from(static_cast<size_t>(size) * size * 4, 1), to(from.size());
    double copy = 0, upload = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // The copy is 256 x 256 x 4 = 262,144 bytes for every pixel type, since it stands for the
        // converted size and not the 131,072 bytes of a 16-bit source.
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        const auto t1 = Clock::now();
        funcTexture_RecacheHandle(h);
        // OpenGL may put the transfer off; waiting here charges it to the upload, not to the next
        // iteration's copy.
        glFinish();
        const auto t2 = Clock::now();
        copy += Seconds(t0, t1);
        upload += Seconds(t1, t2);
        pixels[0] ^= 1;  // new pixels each time
    }
    // Higher is better for the driver: a copy of 0.03 ms against an upload of 0.1 ms gives 0.3.
    state.counters["ratio"] = upload > 0 ? copy / upload : 0;
    state.counters["upload_ms"] = upload * 1000.0 / static_cast<double>(state.iterations());
    funcTexture_UncacheMipMap(&b);
}
// One run per pixel type; the argument comes back as state.range(0).
BENCHMARK(BM_TextureUploadToMemcpyRatio)
    ->Arg(RENDER_BITMAP_RGB565)
    ->Arg(RENDER_BITMAP_ARGB1555)
    ->Arg(RENDER_BITMAP_ARGB4444)
    ->Arg(RENDER_BITMAP_ARGB8888)
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- a level frame

std::string SampleLevel() { return benchSampleTree_Path("Levels/level01.kil"); }

// If the level file does not open, all three pointers stay null. The benchmark tests world before
// it uses any of them.
struct Level {
    GameWorld* world = nullptr;
    RenderCanvas* canvas = nullptr;
    RenderCamera* camera = nullptr;

    Level()
    {
        // The bitmap and material systems are started before the level is loaded, and only once,
        // since TheLevel keeps a single Level.
        renderBitmap_Startup();
        renderMaterial_Startup();
        FILE* f = std::fopen(SampleLevel().c_str(), "rb");
        if (!f) return;
        std::vector<uint8_t> bytes;
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
        world = gameWorld_LoadFromMemory(bytes.data(), bytes.size(), "level01.kil", 1, 1);
        canvas = renderMain_NewCanvas(0, 0, 0, W - 1, H - 1);
        camera = RenderCamera::Create(90, 0, 1, 4000, 1);
        camera->SetCanvas(canvas);
        Matrix34 m = mathMatrix_identity;
        m.pos = {128, 16, 64};  // in the hall, looking along +y
        camera->SetMatrix(m);
    }
};

Level& TheLevel()
{
    static Level l;
    return l;
}

// One pass of the replay: the triangles of a group in the driver's layout.
struct Pass {
    // With modulate set, the pass multiplies what the frame already holds, so it must come after
    // the pass that drew the same triangles.
    GLuint texture;
    bool modulate;
    std::vector<V> verts;
};

// Reads the i-th float of the record's raw bytes, so i = 2 starts at byte 8. memcpy avoids any
// demand on alignment, and NaN or infinity becomes 0 so that one bad value cannot spoil a
// triangle.
float Data(const GameSectorVert& r, int i)
{
    float f;
    std::memcpy(&f, r.aData + 4 * i, sizeof f);
    return std::isfinite(f) ? f : 0.0f;
}

// What the driver draws for the level from the camera, made once: two
// passes (texels, then the light map multiplied over them) per group.
std::vector<Pass> ReplayPasses(const Level& l)
{
    std::vector<Pass> passes;
    // The matrix is applied here once and the results are stored in clip space. The passes
    // therefore fit only this camera position; moving the camera later would leave the replay
    // drawing the old view.
    const float* m = l.camera->combined.m;
    for (uint32_t s = 0; s < l.world->numSectors; ++s) {
        const GameSector& sec = l.world->aSectors[s];
        for (uint32_t g = 0; g < sec.numGroups; ++g) {
            const GameSurfaceGroup& grp = sec.aGroups[g];
            // Only the first layer's light map is used. A group without layers gets null here and
            // so the white texture, which makes its second pass change nothing.
            const RenderMaterial* lm = grp.numLayers ? grp.layers[0].pLightMap : nullptr;
            Pass texels{MakeTexture(grp.pMaterial ? grp.pMaterial->CurrentBitmap() : nullptr), false, {}};
            Pass light{MakeTexture(lm && lm->numLayers ? lm->aLayers[0].pBitmap : nullptr), true, {}};
            for (uint32_t k = 0; k < grp.numSurfaces; ++k) {
                const GameSurface& surf = grp.pSurfaces[k];
                std::vector<V> a, b;
                for (uint32_t i = 0; i < surf.numVertices; ++i) {
                    const GameSectorVert& r = surf.pVertexRecords[i];
                    const Vector3& p = sec.aVertices[r.vertexIndex];
                    V v;
                    v.x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
                    v.y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
                    const float depth = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
                    v.w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
                    // Turns a depth of 0 to w into OpenGL's clip range of -w to w: with w = 10,
                    // depth 0 gives -10, depth 5 gives 0 and depth 10 gives 10.
                    v.z = 2.0f * depth - v.w;
                    v.r = v.g = v.b = v.a = 1.0f;
                    // Floats 0 and 1 of the record place the texels, floats 2 and 3 the light map.
                    // The vertical coordinate is turned over, so 0.25 becomes 0.75.
                    v.u = Data(r, 0), v.v = 1.0f - Data(r, 1);
                    a.push_back(v);
                    v.u = Data(r, 2), v.v = 1.0f - Data(r, 3);
                    b.push_back(v);
                }
                // Splits the polygon into a fan around its first vertex: five vertices give
                // (0,1,2), (0,2,3) and (0,3,4). Writing i + 1 < size, not i < size - 1, keeps an
                // empty surface from wrapping round; fewer than three vertices add nothing.
                for (size_t i = 1; i + 1 < a.size(); ++i) {
                    texels.verts.insert(texels.verts.end(), {a[0], a[i], a[i + 1]});
                    light.verts.insert(light.verts.end(), {b[0], b[i], b[i + 1]});
                }
            }
            passes.push_back(std::move(texels));
            passes.push_back(std::move(light));
        }
    }
    return passes;
}

void DriverFrame(const Level& l)
{
    funcMain_Clear(0, 0);
    for (uint32_t s = 0; s < l.world->numSectors; ++s) l.world->aSectors[s].DrawSurfaces(l.camera);
    // The flush is part of the frame, so faces the driver still holds back are drawn inside the
    // timed stretch.
    funcDraw_FlushCache(1);
}

void BM_LevelFrameToStraightReplayRatio(benchmark::State& state)
{
    Device& d = TheDevice();
    if (!d.ok) {
        state.SkipWithError("no display");
        return;
    }
    Level& l = TheLevel();
    if (!l.world) {
        state.SkipWithError("no sample level");
        return;
    }
    funcCamera_SetCurrent(l.camera);
    static Straight straight;
    // Static, so the textures and vertices are made once even if the library calls this function
    // again. It needs the context and the loaded level, hence its place after both tests.
    static std::vector<Pass> passes = ReplayPasses(l);
    DriverFrame(l);  // the driver's buffers reach their working size
    funcMain_Swap(0);
    double driver = 0, replay = 0;
    uint64_t news = 0, calls = 0;
    for (auto _ : state) {
        // Drains work left from the previous iteration so that it is not timed as the driver's.
        glFinish();
        const uint64_t before = g_news.load();
        auto t0 = Clock::now();
        DriverFrame(l);
        glFinish();
        auto t1 = Clock::now();
        news += g_news.load() - before;
        // Counts surface groups, not OpenGL draw calls; news_per_call is therefore allocations per
        // group.
        for (uint32_t s = 0; s < l.world->numSectors; ++s) calls += l.world->aSectors[s].numGroups;
        driver += Seconds(t0, t1);
        funcMain_Swap(0);  // the driver takes its state back from the replay below

        t0 = Clock::now();
        glClearColor(0, 0, 0, 1);
        glDisable(GL_SCISSOR_TEST);
        // glClear obeys both the scissor and the depth mask. The last modulating pass leaves depth
        // writes off, so without this line the depth buffer might not be cleared.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        straight.Begin();
        glEnable(GL_DEPTH_TEST);
        glViewport(0, 0, W, H);
        for (const Pass& p : passes) {
            if (p.verts.empty()) continue;
            if (p.modulate) {
                glEnable(GL_BLEND);
                // The result is the frame's colour times the texture's: a texel of 0.8 under a
                // light of 0.5 ends as 0.4. Depth was already written by the texel pass, so this
                // one leaves it alone.
                glBlendFunc(GL_ZERO, GL_SRC_COLOR);
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
            glBindTexture(GL_TEXTURE_2D, p.texture);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.verts.size() * sizeof(V)), p.verts.data(),
                         GL_STREAM_DRAW);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(p.verts.size()));
        }
        glFinish();
        t1 = Clock::now();
        replay += Seconds(t0, t1);
        funcMain_Swap(0);
    }
    funcCamera_SetCurrent(nullptr);
    // Replay time over driver time: 7 ms against 10 ms gives 0.7, and a value above 1 means the
    // driver was faster than the replay.
    state.counters["ratio"] = driver > 0 ? replay / driver : 0;
    state.counters["driver_ms"] = driver * 1000.0 / static_cast<double>(state.iterations());
    state.counters["news_per_call"] = calls ? static_cast<double>(news) / static_cast<double>(calls) : 0;
}
BENCHMARK(BM_LevelFrameToStraightReplayRatio)->Unit(benchmark::kMillisecond)->Iterations(30);

// ---------------------------------------------------------------- 10,000 triangles

// Triangles about 12 pixels across spread over the whole frame, textured.
void MakeTriangles(std::vector<RasterVertex>& tris)
{
    // Three vertices for each of 10,000 triangles. The fixed seed below gives the same triangles
    // in every run, which keeps results comparable.
    tris.assign(30000, RasterVertex{});
    uint32_t seed = 12345;
    auto next = [&seed] {
        // Unsigned arithmetic wraps at 32 bits by definition. Dropping the low 8 bits leaves 24,
        // which a float holds exactly, so the quotient lies from 0 up to but not including 1.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (size_t i = 0; i < tris.size(); i += 3) {
        // The margin of 16 keeps every triangle on the screen: x stays below 624, and its farthest
        // corner, 12 further, below 636 of 640.
        const float x = next() * (W - 16), y = next() * (H - 16);
        const float xy[3][2] = {{x, y}, {x + 12, y + 2}, {x + 4, y + 12}};
        for (int k = 0; k < 3; ++k) {
            RasterVertex& v = tris[i + static_cast<size_t>(k)];
            v.x = xy[k][0];
            v.y = xy[k][1];
            // Texture coordinates follow the screen position, so the texture is stretched once
            // over the frame: x = 320 gives u = 0.5.
            v.u = xy[k][0] / W;
            v.v = xy[k][1] / H;
        }
    }
}

void BM_TenThousandTexturedTriangles(benchmark::State& state)
{
    Device& d = TheDevice();
    if (!d.ok) {
        state.SkipWithError("no display");
        return;
    }
    std::vector<uint16_t> pixels(64 * 64);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>(i * 37);
    RenderBitmap b = {};
    b.pixelType = RENDER_BITMAP_RGB565;
    b.width = b.height = 64;
    b.pPixels = reinterpret_cast<uint8_t*>(pixels.data());
    const RasterTextureHandle h = funcTexture_PreCacheMipMap(&b);
    std::vector<RasterVertex> tris;
    MakeTriangles(tris);

    // The same triangles for the straight baseline, in clip space.
    std::vector<V> clip(tris.size());
    // Pixels become clip space with w = 1: x = 160 gives -0.5. The y axis is turned over because
    // screen rows count downwards: y = 120 gives 0.5, in the upper half.
    for (size_t i = 0; i < tris.size(); ++i)
        clip[i] = V{tris[i].x / W * 2 - 1, 1 - tris[i].y / H * 2, 0, 1, tris[i].u, 1 - tris[i].v, 1, 1, 1, 1};
    static Straight straight;
    const GLuint texture = MakeTexture(nullptr);

    for (size_t i = 0; i < tris.size(); i += 3) funcDraw_ScreenFaceImmediate(3, &tris[i], RASTER_FACE_FILTER, h, 0xFFFFFFFF);
    funcDraw_FlushCache(1);  // the driver's buffers reach their working size
    funcMain_Swap(0);
    double driver = 0, raw = 0;
    uint64_t news = 0, submitNews = 0;
    for (auto _ : state) {
        funcMain_Clear(0, 0);
        // The clear is finished before the clock starts, so only the triangles are timed.
        glFinish();
        const uint64_t before = g_news.load();
        auto t0 = Clock::now();
        for (size_t i = 0; i < tris.size(); i += 3)
            funcDraw_ScreenFaceImmediate(3, &tris[i], RASTER_FACE_FILTER, h, 0xFFFFFFFF);
        // Taken before the flush and from the same starting count as news, so news includes these
        // allocations as well.
        submitNews += g_news.load() - before;
        funcDraw_FlushCache(1);
        glFinish();
        auto t1 = Clock::now();
        news += g_news.load() - before;
        driver += Seconds(t0, t1);
        funcMain_Swap(0);

        t0 = Clock::now();
        straight.Begin();
        // Blending and the depth test may still be on from earlier drawing; all the clip vertices
        // have z = 0, and the baseline should simply paint them in order.
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glViewport(0, 0, W, H);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(clip.size() * sizeof(V)), clip.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(clip.size()));
        glFinish();
        t1 = Clock::now();
        raw += Seconds(t0, t1);
        funcMain_Swap(0);
    }
    state.counters["driver_ms"] = driver * 1000.0 / static_cast<double>(state.iterations());
    state.counters["ratio"] = driver > 0 ? raw / driver : 0;
    // Each triangle is one submission, hence 10,000 calls per iteration. The counter below is per
    // frame instead: 20 allocations in every frame would show as 0.002 here and as 20 there if all
    // fell before the flush.
    state.counters["news_per_call"] = static_cast<double>(news) / (static_cast<double>(state.iterations()) * 10000.0);
    state.counters["submit_news"] = static_cast<double>(submitNews) / static_cast<double>(state.iterations());
    // The bitmap and its pixels are locals, so the driver has to let go of them before the
    // function returns.
    funcTexture_UncacheMipMap(&b);
}
BENCHMARK(BM_TenThousandTexturedTriangles)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
