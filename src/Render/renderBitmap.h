#pragma once
// Textures by name: TGA files converted to a driver pixel format, reduced to
// the render options' size limits and handed to the raster driver. Bitmaps
// are shared by name with a reference count; blank bitmaps are drawing
// targets owned by whoever made them.

#include <cstddef>
#include <cstdint>

#include "Render/rasterLib.h"

// renderBitmap_Get flags (only used when the bitmap is made)
constexpr uint32_t RENDERBITMAP_GET_NOLOAD = 0x1;     // load at the first RenderBitmap::Load
constexpr uint32_t RENDERBITMAP_GET_ALPHA4 = 0x2;     // 16-bit images keep four alpha bits
constexpr uint32_t RENDERBITMAP_GET_NOREDUCE = 0x4;   // never reduced

// RenderBitmap::flags
constexpr uint32_t RENDERBITMAP_FLAG_LOADED = 0x4;    // pixels loaded and owned
constexpr uint32_t RENDERBITMAP_FLAG_ALPHA1 = 0x8;    // 16-bit images as ARGB1555, not ARGB4444
constexpr uint32_t RENDERBITMAP_FLAG_32BIT = 0x10;    // 32-bit textures
constexpr uint32_t RENDERBITMAP_FLAG_NOREDUCE = 0x20;

extern uint32_t renderBitmap_bStartup;
extern uint32_t renderBitmap_numBitmaps;
extern uint32_t renderBitmap_numBytes;
extern uint32_t renderBitmap_peakBytes;

int renderBitmap_Startup();
int renderBitmap_Shutdown();
RenderBitmap* renderBitmap_Get(const char* name, uint32_t flags);
RenderBitmap* renderBitmap_CreateBlank(int width, int height, uint32_t pixelType);
// A level's light maps come by the hundred: their materials and bitmaps
// (pixels and all) are carved from blocks of the heap a few dozen to a
// block, where each would take allocations of its own. A block counts what
// was carved from it and goes when the last of those goes, so each keeps
// its own life (a released material still waits in the ring).
struct RenderBlock;
void renderBlock_Release(RenderBlock* block);

class RenderBlockCarver {
public:
    RenderBlockCarver() = default;
    RenderBlockCarver(const RenderBlockCarver&) = delete;
    RenderBlockCarver& operator=(const RenderBlockCarver&) = delete;
    ~RenderBlockCarver();
    // bytes aligned to 16, counted in *pBlock; null when the heap has no
    // room. A request of a quarter block or more has a block of its own.
    void* Take(size_t bytes, RenderBlock** pBlock);

private:
    RenderBlock* cur_ = nullptr;   // held while carved from
    size_t used_ = 0;
};

// A bitmap like a blank one, carved from the carver's blocks and its pixels
// not zeroed, for a caller that writes every one of them before it is used.
RenderBitmap* renderBitmap_CreateToFillIn(RenderBlockCarver& carver, int width, int height, uint32_t pixelType);

// A driver started afresh has no textures: every bitmap alive forgets its
// handle, so the next use makes a texture in the new driver instead of
// naming a slot the old one emptied (and another bitmap may now hold).
void renderBitmap_ForgetTextures();
