/*
 * Copies the locked frame buffer into a TestFrame, turning 32-bit or 16-bit pixels into one format
 * so that tests can compare colours whatever the depth. A null lock fails the test, and then, as
 * with any other depth, the frame comes back empty with width and height 0.
 */
#pragma once
// The frame the raster driver last drew, read back through its lock entry
// as 0xRRGGBB pixels, top row first. Header only: gl suites include it.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Render/rasterLib.h"
#include "Render/renderMain.h"

struct TestFrame {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> rgb;

    uint32_t At(uint32_t x, uint32_t y) const { return rgb[y * width + x]; }
};

inline TestFrame testFrame_Read()
{
    TestFrame f;
    RasterLockInfo info = {};
    const uint8_t* p = static_cast<const uint8_t*>(funcMain_LockBuffer(&info));
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_NE(p, nullptr);
    if (p && (info.depth == 32 || info.depth == 16)) {
        f.width = info.width;
        f.height = info.height;
        f.rgb.resize(static_cast<size_t>(f.width) * f.height);
        for (uint32_t y = 0; y < f.height; ++y)
            for (uint32_t x = 0; x < f.width; ++x) {
                uint32_t c;
                if (info.depth == 32) {
                    // Rows are pitch bytes apart, which need not equal width * 4.
                    const uint8_t* q = p + y * info.pitch + x * 4;
                    c = static_cast<uint32_t>(q[2]) << 16 | q[1] << 8 | q[0];
                } else {
                    const uint8_t* q = p + y * info.pitch + x * 2;
                    const uint32_t v = q[0] | q[1] << 8;
                    // Widens 5-6-5 bits by shifting, with the low bits left zero: white, 0xFFFF,
                    // becomes 0xF8FCF8 and not 0xFFFFFF.
                    c = ((v >> 11) & 31) << 19 | ((v >> 5) & 63) << 10 | (v & 31) << 3;
                }
                f.rgb[y * f.width + x] = c;
            }
    }
    funcMain_UnlockBuffer();
    return f;
}
