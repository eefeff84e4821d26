// The render-state and batching layer every triangle of the driver goes
// through. OpenGL state is shadowed, so a call that would set what is
// already set is never made; triangles are queued while their state (the
// batch key: texture, blending, depth, alpha test, filtering, viewport,
// scissor and fog) stays the same, and drawn in one call when it changes,
// at a flush of the cache, and before anything reads or writes the frame or
// a texture outside this layer. Vertices stream through one buffer written
// front to back and orphaned when full, and so do the corners of triangles
// that share their vertices (a model's); texture filtering and edge
// addressing live in four sampler objects, not in per-draw texture parameters.
#include "gfxCore.h"

#include <cstring>
#include <vector>

namespace {

constexpr size_t GFX_STREAM_BYTES = 4u << 20;

struct Shadow {
    bool bKnown = false;
    GLuint fbo = 0, program = 0, vao = 0, texture = 0, sampler = 0;
    GLuint lightMap = 0, lightSampler = 0;  // on unit 1
    bool blend = false, depthTest = false, depthMask = true, scissor = false;
    GLenum blendSrc = GL_ONE, blendDst = GL_ZERO, blendEquation = GL_FUNC_ADD;
    GLint viewport[4] = {0, 0, 0, 0};
    GLint scissorBox[4] = {0, 0, 0, 0};
    float alphaRef = -1.0f;
    int fogMode = -1;
    float fog[2] = {0, 0}, fogColor[3] = {-1, -1, -1};
};

Shadow g_gl;
GfxBatchKey g_key;
// Triangles come as vertices alone, each three a triangle, or as vertices
// and the corners that index them: a model's faces share their vertices, and
// each vertex shared is carried through the rasterizer's front end once. A
// draw is of one kind or the other; corners are kept relative to the draw's
// first vertex.
struct GfxTriangles {
    std::vector<GfxVertex> verts;
    std::vector<uint32_t> corners;  // none for whole triangles
    bool Empty() const { return verts.empty(); }
    bool Indexed() const { return !corners.empty(); }
    void Clear()
    {
        verts.clear();
        corners.clear();
    }
    // Triangles of the kind already held (any kind when empty).
    void Append(const GfxVertex* pVerts, uint32_t numVerts, const uint32_t* pCorners, uint32_t numCorners)
    {
        const uint32_t base = static_cast<uint32_t>(verts.size());
        verts.insert(verts.end(), pVerts, pVerts + numVerts);
        if (pCorners)
            for (uint32_t i = 0; i < numCorners; ++i) corners.push_back(base + pCorners[i]);
    }
    // The corners drawn: one a vertex without corners.
    size_t Count() const { return Indexed() ? corners.size() : verts.size(); }
};
GfxTriangles g_batch;
// Opaque triangles that write depth and test no alpha, held back by their key
// while nothing else is drawn: such triangles cover what they cover in any
// order, so a run of model meshes drawn one by one goes to OpenGL as one draw
// for each texture. They come with corners. Anything else queued, and every
// flush, draws them first, in the order their keys came.
struct Bin {
    GfxBatchKey key;
    GfxTriangles tris;
};
std::vector<Bin> g_bins;
size_t g_numBins = 0;
// How much is drawn (corners of triangles) before what is queued is handed
// to OpenGL to start on. A software rasterizer (and some hardware drivers)
// begins on a frame's triangles only at a flush: without one, the whole frame
// is put together first and only then drawn, each waiting on the other.
// Held-back opaque triangles go out once this many are held, for the same
// reason.
constexpr size_t GFX_HANDOFF_VERTS = 24576;
size_t g_heldVerts = 0, g_sinceHandOff = 0;
// Unfiltered and filtered, repeating; then the same two stopping at the edges.
GLuint g_samplers[4] = {0, 0, 0, 0};
// A buffer written front to back, each draw's data after the last's, and
// orphaned when the next would not fit: the draws still reading the old
// storage keep it. It grows to hold the largest draw.
struct GfxStream {
    GLenum target = 0;
    size_t bytes = 0, offset = 0;
    void Start(GLenum t, GLuint buffer, size_t size)
    {
        target = t;
        bytes = size;
        offset = 0;
        glBindBuffer(target, buffer);
        glBufferData(target, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
    }
    // Binds the buffer, writes the data into it and returns where it lies.
    size_t Write(GLuint buffer, const void* pData, size_t size)
    {
        glBindBuffer(target, buffer);
        if (size > bytes) {
            while (bytes < size) bytes *= 2;
            offset = bytes;  // re-specified below
        }
        if (offset + size > bytes) {
            glBufferData(target, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
            offset = 0;
        }
        glBufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), pData);
        const size_t at = offset;
        offset += size;
        return at;
    }
};
GfxStream g_vertexStream, g_cornerStream;

void blendFor(uint8_t mode, GLenum* src, GLenum* dst)
{
    switch (mode) {
    case GFX_BLEND_ADD:
    case GFX_BLEND_SUBTRACT: *src = GL_SRC_ALPHA, *dst = GL_ONE; break;
    case GFX_BLEND_DARKEN: *src = GL_ZERO, *dst = GL_ONE_MINUS_SRC_COLOR; break;
    case GFX_BLEND_MODULATE: *src = GL_ZERO, *dst = GL_SRC_COLOR; break;
    default: *src = GL_SRC_ALPHA, *dst = GL_ONE_MINUS_SRC_ALPHA; break;
    }
}

void setCap(GLenum cap, bool on, bool* pShadow)
{
    if (g_gl.bKnown && *pShadow == on) return;
    *pShadow = on;
    if (on) glEnable(cap);
    else glDisable(cap);
}

void apply(const GfxBatchKey& k)
{
    gfxState_BindFramebuffer(gfx.fbo);
    // Uniforms belong to their program: a change of program sends them again.
    const bool masked = k.alphaRef > 0.0f;
    const GfxFaceProgram& prog =
        gfx.aFacePrograms[(masked ? GFX_PROGRAM_MASKED : 0) | (k.lightMap ? GFX_PROGRAM_LIT : 0)];
    if (!g_gl.bKnown || g_gl.program != prog.id) {
        glUseProgram(g_gl.program = prog.id);
        g_gl.alphaRef = -1.0f;
        g_gl.fogMode = -1;
        g_gl.fog[0] = g_gl.fog[1] = -1.0f;
        g_gl.fogColor[0] = g_gl.fogColor[1] = g_gl.fogColor[2] = -1.0f;
    }
    const GLint uFogMode = prog.uFogMode, uFog = prog.uFog, uFogColor = prog.uFogColor;
    if (!g_gl.bKnown || g_gl.vao != gfx.vao) glBindVertexArray(g_gl.vao = gfx.vao);
    gfxState_Viewport(k.viewport[0], k.viewport[1], k.viewport[2], k.viewport[3]);
    gfxState_Scissor(k.scissor);
    setCap(GL_DEPTH_TEST, k.depthTest, &g_gl.depthTest);
    gfxState_DepthMask(k.depthWrite);
    setCap(GL_BLEND, k.blend != GFX_BLEND_NONE, &g_gl.blend);
    if (k.blend != GFX_BLEND_NONE) {
        GLenum src, dst;
        blendFor(k.blend, &src, &dst);
        if (!g_gl.bKnown || g_gl.blendSrc != src || g_gl.blendDst != dst) {
            glBlendFunc(src, dst);
            g_gl.blendSrc = src;
            g_gl.blendDst = dst;
        }
        // A subtractive face takes its colour from what is there.
        const GLenum eq = k.blend == GFX_BLEND_SUBTRACT ? GL_FUNC_REVERSE_SUBTRACT : GL_FUNC_ADD;
        if (!g_gl.bKnown || g_gl.blendEquation != eq) glBlendEquation(g_gl.blendEquation = eq);
    }
    gfxState_BindTexture(k.texture);
    const GLuint sampler = g_samplers[(k.filter ? 1 : 0) + (k.clampEdges ? 2 : 0)];
    if (!g_gl.bKnown || g_gl.sampler != sampler) glBindSampler(0, g_gl.sampler = sampler);
    // A light map is filtered and repeats, as it would drawn in a pass of its own.
    if (k.lightMap && (!g_gl.bKnown || g_gl.lightMap != k.lightMap)) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, g_gl.lightMap = k.lightMap);
        glActiveTexture(GL_TEXTURE0);
    }
    if (k.lightMap && (!g_gl.bKnown || g_gl.lightSampler != g_samplers[1]))
        glBindSampler(1, g_gl.lightSampler = g_samplers[1]);
    if (masked && (!g_gl.bKnown || g_gl.alphaRef != k.alphaRef))
        glUniform1f(prog.uAlphaRef, g_gl.alphaRef = k.alphaRef);
    if (!g_gl.bKnown || g_gl.fogMode != k.fogMode) glUniform1i(uFogMode, g_gl.fogMode = k.fogMode);
    if (k.fogMode) {
        if (!g_gl.bKnown || std::memcmp(g_gl.fog, k.fog, sizeof k.fog) != 0) {
            glUniform2f(uFog, k.fog[0], k.fog[1]);
            std::memcpy(g_gl.fog, k.fog, sizeof k.fog);
        }
        if (!g_gl.bKnown || std::memcmp(g_gl.fogColor, k.fogColor, sizeof k.fogColor) != 0) {
            glUniform3f(uFogColor, k.fogColor[0], k.fogColor[1], k.fogColor[2]);
            std::memcpy(g_gl.fogColor, k.fogColor, sizeof k.fogColor);
        }
    }
    g_gl.bKnown = true;
}

}  // namespace

bool GfxBatchKey::operator==(const GfxBatchKey& o) const
{
    return texture == o.texture && lightMap == o.lightMap && blend == o.blend && depthTest == o.depthTest &&
           depthWrite == o.depthWrite && filter == o.filter && clampEdges == o.clampEdges && alphaRef == o.alphaRef &&
           fogMode == o.fogMode &&
           std::memcmp(viewport, o.viewport, sizeof viewport) == 0 && std::memcmp(scissor, o.scissor, sizeof scissor) == 0 &&
           (!fogMode || (std::memcmp(fog, o.fog, sizeof fog) == 0 && std::memcmp(fogColor, o.fogColor, sizeof fogColor) == 0));
}

bool gfxState_Startup()
{
    glGenSamplers(4, g_samplers);
    for (int i = 0; i < 4; ++i) {
        const GLint wrap = i >= 2 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glSamplerParameteri(g_samplers[i], GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glSamplerParameteri(g_samplers[i], GL_TEXTURE_MAG_FILTER, (i & 1) ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(g_samplers[i], GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(g_samplers[i], GL_TEXTURE_WRAP_T, wrap);
    }
    g_vertexStream.Start(GL_ARRAY_BUFFER, gfx.vbo, GFX_STREAM_BYTES);
    // The corners' buffer is part of the vertex array's state: bound with
    // that array bound, as it is again each time it is written.
    glBindVertexArray(gfx.vao);
    g_cornerStream.Start(GL_ELEMENT_ARRAY_BUFFER, gfx.ibo, GFX_STREAM_BYTES / 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    g_batch.Clear();
    g_batch.verts.reserve(GFX_STREAM_BYTES / sizeof(GfxVertex) / 4);
    gfxState_Invalidate();
    return g_samplers[0] && g_samplers[1] && g_samplers[2] && g_samplers[3];
}

void gfxState_Shutdown()
{
    if (g_samplers[0]) glDeleteSamplers(4, g_samplers);
    for (GLuint& s : g_samplers) s = 0;
    g_batch = GfxTriangles();
    g_bins = std::vector<Bin>();
    g_numBins = 0;
    g_key = GfxBatchKey{};
    g_heldVerts = g_sinceHandOff = 0;
    g_vertexStream = GfxStream{};
    g_cornerStream = GfxStream{};
    g_gl = Shadow{};
}

namespace {

void queue(const GfxBatchKey& key, const GfxVertex* pVerts, uint32_t numVerts, const uint32_t* pCorners,
           uint32_t numCorners);

// The held-back triangles into the queue, bin by bin.
void drainBins()
{
    const size_t n = g_numBins;
    g_numBins = 0;
    g_heldVerts = 0;
    for (size_t i = 0; i < n; ++i) {
        Bin& b = g_bins[i];
        if (g_batch.Empty()) {
            g_key = b.key;
            std::swap(g_batch, b.tris);
        } else {
            queue(b.key, b.tris.verts.data(), static_cast<uint32_t>(b.tris.verts.size()), b.tris.corners.data(),
                  static_cast<uint32_t>(b.tris.corners.size()));
        }
        b.tris.Clear();
    }
}

void queue(const GfxBatchKey& key, const GfxVertex* pVerts, uint32_t numVerts, const uint32_t* pCorners,
           uint32_t numCorners)
{
    if (!g_batch.Empty() && !(key == g_key)) {
        gfxState_Flush();
        ++gfx.stats.numStateChanges;
    } else if (!g_batch.Empty() && g_batch.Indexed() != (pCorners != nullptr)) {
        gfxState_Flush();
    }
    if (g_batch.Empty()) g_key = key;
    g_batch.Append(pVerts, numVerts, pCorners, numCorners);
}

// Whether there are corners, they make whole triangles and each names one of
// the vertices: a list that does not would draw what lies past it, or turn
// the triangles queued after it.
bool cornersInside(const uint32_t* pCorners, uint32_t numCorners, uint32_t numVerts)
{
    if (!pCorners || numCorners < 3 || numCorners % 3 != 0) return false;
    uint32_t most = 0;
    for (uint32_t i = 0; i < numCorners; ++i) most = pCorners[i] > most ? pCorners[i] : most;
    return most < numVerts;
}

}  // namespace

void gfxState_Invalidate() { g_gl.bKnown = false; }

void gfxState_SubmitSolid(const GfxBatchKey& key, const GfxVertex* pVerts, uint32_t numVerts,
                          const uint32_t* pCorners, uint32_t numCorners)
{
    if (key.blend != GFX_BLEND_NONE || !key.depthTest || !key.depthWrite || key.alphaRef > 0.0f) {
        gfxState_SubmitIndexed(key, pVerts, numVerts, pCorners, numCorners);
        return;
    }
    if (!pVerts || !cornersInside(pCorners, numCorners, numVerts)) return;
    size_t i = 0;
    while (i < g_numBins && !(g_bins[i].key == key)) ++i;
    if (i == g_numBins) {
        if (g_numBins == g_bins.size()) g_bins.emplace_back();
        g_bins[g_numBins++].key = key;
    }
    g_bins[i].tris.Append(pVerts, numVerts, pCorners, numCorners);
    g_heldVerts += numCorners;
    if (g_heldVerts >= GFX_HANDOFF_VERTS) gfxState_Flush();
}

void gfxState_Submit(const GfxBatchKey& key, const GfxVertex* pVerts, uint32_t count)
{
    ++gfx.orderedEpoch;
    if (g_numBins) drainBins();
    queue(key, pVerts, count, nullptr, 0);
}

void gfxState_SubmitIndexed(const GfxBatchKey& key, const GfxVertex* pVerts, uint32_t numVerts,
                            const uint32_t* pCorners, uint32_t numCorners)
{
    if (!pVerts || !cornersInside(pCorners, numCorners, numVerts)) return;
    ++gfx.orderedEpoch;
    if (g_numBins) drainBins();
    queue(key, pVerts, numVerts, pCorners, numCorners);
}

GLuint gfxState_PendingTexture()
{
    return g_batch.Empty() ? 0 : g_key.texture;
}

void gfxState_Flush()
{
    if (g_numBins) drainBins();
    if (g_batch.Empty()) return;
    if (!gfxMain_Ready()) {
        g_batch.Clear();
        return;
    }
    apply(g_key);
    const size_t vertexAt =
        g_vertexStream.Write(gfx.vbo, g_batch.verts.data(), g_batch.verts.size() * sizeof(GfxVertex));
    const GLint first = static_cast<GLint>(vertexAt / sizeof(GfxVertex));
    if (g_batch.corners.empty()) {
        glDrawArrays(GL_TRIANGLES, first, static_cast<GLsizei>(g_batch.verts.size()));
    } else {
        const size_t cornerAt =
            g_cornerStream.Write(gfx.ibo, g_batch.corners.data(), g_batch.corners.size() * sizeof(uint32_t));
        glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(g_batch.corners.size()), GL_UNSIGNED_INT,
                                 reinterpret_cast<void*>(cornerAt), first);
    }
    g_sinceHandOff += g_batch.Count();
    if (g_sinceHandOff >= GFX_HANDOFF_VERTS) {
        glFlush();
        g_sinceHandOff = 0;
    }
    g_batch.Clear();
}

void gfxState_BindFramebuffer(GLuint fbo)
{
    if (g_gl.bKnown && g_gl.fbo == fbo) return;
    glBindFramebuffer(GL_FRAMEBUFFER, g_gl.fbo = fbo);
}

void gfxState_BindTexture(GLuint texture)
{
    if (g_gl.bKnown && g_gl.texture == texture) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g_gl.texture = texture);
}

void gfxState_Viewport(GLint x, GLint y, GLint w, GLint h)
{
    const GLint v[4] = {x, y, w, h};
    if (g_gl.bKnown && std::memcmp(g_gl.viewport, v, sizeof v) == 0) return;
    std::memcpy(g_gl.viewport, v, sizeof v);
    glViewport(x, y, w, h);
}

void gfxState_Scissor(const int32_t* clip)
{
    setCap(GL_SCISSOR_TEST, true, &g_gl.scissor);
    const GLint box[4] = {clip[0], static_cast<GLint>(gfx.height) - clip[3], clip[2] - clip[0], clip[3] - clip[1]};
    if (g_gl.bKnown && std::memcmp(g_gl.scissorBox, box, sizeof box) == 0) return;
    std::memcpy(g_gl.scissorBox, box, sizeof box);
    glScissor(box[0], box[1], box[2], box[3]);
}

void gfxState_DepthMask(bool on)
{
    if (g_gl.bKnown && g_gl.depthMask == on) return;
    g_gl.depthMask = on;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
}
