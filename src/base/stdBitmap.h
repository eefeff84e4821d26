#pragma once
// In-memory images, the TGA reader and rectangle blits.
//
// A StdBitmap keeps its header and pixels in one heap block; rows are stored
// bottom row first whatever order the file had. The same pixel types are used
// by render bitmaps (renderBitmap) and the driver.

#include <cstddef>
#include <cstdint>

class StdByteReader;
class StdByteWriter;

enum {
    STDBITMAP_RGB565 = 0,
    STDBITMAP_ARGB4444 = 1,
    STDBITMAP_ARGB1555 = 2,
    STDBITMAP_BYTE3 = 3,      // one byte per pixel; no converter makes it
    STDBITMAP_BYTE4 = 4,      // one byte per pixel; no converter makes it
    STDBITMAP_ARGB8888 = 5,   // bytes blue, green, red, alpha
    STDBITMAP_XRGB8888 = 6,   // the same layout, made from a 24-bit image (alpha 255)
    STDBITMAP_NUM_TYPES = 7,
};

enum : uint32_t {
    STDBITMAP_FLAG_NOTCACHED = 0x1,  // owned by whoever made it; freed at its first release
};

constexpr size_t STDBITMAP_TGA_HEADER_SIZE = 18;
constexpr uint8_t STDBITMAP_TGA_TOPFIRST = 0x20;

struct StdTgaHeader {
    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    uint8_t imageType = 0;
    uint16_t colorMapFirst = 0;
    uint16_t colorMapLength = 0;
    uint8_t colorMapEntryBits = 0;
    uint16_t xOrigin = 0;
    uint16_t yOrigin = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t bitsPerPixel = 0;
    uint8_t descriptor = 0;
};

struct StdBitmap {
    char name[32];
    uint16_t refCount;
    uint32_t flags;
    uint32_t pixelType;
    uint16_t width;
    uint16_t height;
    uint8_t* pPixels;   // right after the header, in the same block
};

int stdBitmap_Startup();
void stdBitmap_Shutdown();
extern int stdBitmap_bStartup;
extern uint32_t stdBitmap_numBitmaps;

// Bytes per pixel of a pixel type: 1 for 3 and 4, 4 for 5 and 6, 2 otherwise.
uint32_t stdBitmap_BytesPerPixel(uint32_t pixelType);
// width x height x bytes per pixel, computed without overflow.
size_t stdBitmap_PixelBytes(uint32_t width, uint32_t height, uint32_t pixelType);

StdBitmap* stdBitmap_Find(const char* name);
// A cached bitmap of that name gains a reference; otherwise the file is opened
// by the name as given in the category. Null when it is missing or is not an
// image the reader converts (stdBitmap_IsReadableTga).
StdBitmap* stdBitmap_Load(const char* name, uint32_t pixelType, int category);
int stdBitmap_Release(StdBitmap* bitmap);
StdBitmap* stdBitmap_CreateFilled(int width, int height, int r, int g, int b, int a, uint32_t pixelType);
StdBitmap* stdBitmap_Copy(const StdBitmap* bitmap);

// TGA reading from the bytes of a whole file.
// The header is read from the start; false when the bytes are too short.
bool stdBitmap_ReadTgaHeader(StdTgaHeader* header, StdByteReader& file);
// True for what the reader can convert: an uncompressed true-colour image
// (type 2) of 24 or 32 bits with a non-zero size. Colour-mapped, compressed
// and other depths are refused rather than misread.
bool stdBitmap_IsReadableTga(const StdTgaHeader& header);
// Skips the identification field and any colour map, then reads and converts
// width x height pixels into pixelType, bottom row first. The pixel buffer
// must hold stdBitmap_PixelBytes(width, height, pixelType). False when the
// header is not readable or the file is short.
// True when the bytes after the header hold every pixel it promises: loaders
// ask before they allocate, so a header alone cannot claim gigabytes.
bool stdBitmap_HasTgaPixels(const StdByteReader& file, const StdTgaHeader& header);
bool stdBitmap_ReadTgaPixels(StdByteReader& file, uint8_t* pixels, const StdTgaHeader& header,
                             uint32_t pixelType);
void stdBitmap_WriteTgaHeader(const StdTgaHeader& header, StdByteWriter& file);
// 8 when a 32-bit image has an alpha byte other than 0 and 255, else 0.
int stdBitmap_HasPartialAlpha(StdByteReader& file);

// One colour in a pixel type (types 0, 1, 2, 5 and 6; 0 for the byte types).
uint32_t stdBitmap_ConvertColor(int r, int g, int b, int a, uint32_t pixelType);

// Rectangle copies (destination, x, y, width, height, source, source x, source y).
// Both rectangles are clipped to their bitmaps, negative starts included.
void stdBitmap_Blit32(StdBitmap* dst, int x, int y, int width, int height, const StdBitmap* src, int sx, int sy);
void stdBitmap_Blit16(StdBitmap* dst, int x, int y, int width, int height, const StdBitmap* src, int sx, int sy);
// Skips source pixels whose alpha byte is 0.
void stdBitmap_BlitTransparent32(StdBitmap* dst, int x, int y, int width, int height, const StdBitmap* src,
                                 int sx, int sy);
// Skips source pixels whose top (alpha) bit is clear.
void stdBitmap_BlitTransparent16(StdBitmap* dst, int x, int y, int width, int height, const StdBitmap* src,
                                 int sx, int sy);

// The rectangle a blit copies after clipping; false when nothing is left.
struct StdBlitRect {
    int x, y, width, height, sx, sy;
};
bool stdBitmap_ClipBlit(StdBlitRect* r, int dstWidth, int dstHeight, int srcWidth, int srcHeight);
