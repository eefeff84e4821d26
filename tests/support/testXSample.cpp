/*
 * Finds things on a captured screen by testing each pixel's colour. The search for a figure goes
 * over the screen three times: once for the mean and lowest rows, once for the centre of the lower
 * half, and once for the matching pixel nearest that centre. The counters tally pixels in a box.
 */
#include "support/testXSample.h"

#include <algorithm>
#include <cstdlib>

// Green must be over 1.6 times the stronger other channel, plus a margin: (9,18,9) passes with 90
// over 87, (10,18,10) fails with 90 against 95.
bool testX_Brigand(int r, int g, int b) { return g >= 18 && 5 * g > 8 * std::max(r, b) + 15; }
bool testX_Townsman(int r, int g, int b) { return std::min(r, b) >= 30 && 5 * std::min(r, b) > 8 * g + 40; }

bool testX_FindColour(const TestXScreen& s, bool (*is)(int, int, int), int bottom, int* x, int* y, int* low)
{
    long sx = 0, sy = 0, n = 0;
    int lowest = 0;
    bottom = std::min(bottom, s.h);
    for (int j = 0; j < bottom; ++j)
        for (int i = 0; i < s.w; ++i) {
            const unsigned char* p = s.At(i, j);
            if (is(p[0], p[1], p[2])) {
                sx += i;
                sy += j;
                ++n;
                lowest = j;
            }
        }
    // Fewer than 25 matches count as not found; the outputs stay untouched and the divisions below
    // never meet zero.
    if (n < 25) return false;
    // The aim is the middle of the lower half: what stands behind the one
    // looked for shows above it on the screen, the floor nearer the camera
    // below, so a click that misses because it moved meanwhile lands on the
    // floor by it.
    const int middle = static_cast<int>(sy / n), top = (middle + lowest) / 2;
    long hx = 0, hy = 0, hn = 0;
    for (int j = top; j <= lowest; ++j)
        for (int i = 0; i < s.w; ++i) {
            const unsigned char* p = s.At(i, j);
            if (is(p[0], p[1], p[2])) {
                hx += i;
                hy += j;
                ++hn;
            }
        }
    const int mx = static_cast<int>(hn ? hx / hn : sx / n), my = hn ? static_cast<int>(hy / hn) : middle;
    long best = -1;
    for (int j = top; j <= lowest; ++j)
        for (int i = 0; i < s.w; ++i) {
            const unsigned char* p = s.At(i, j);
            const long d = static_cast<long>(i - mx) * (i - mx) + static_cast<long>(j - my) * (j - my);
            if (is(p[0], p[1], p[2]) && (best < 0 || d < best)) {
                best = d;
                *x = i;
                *y = j;
            }
        }
    *low = lowest;
    // The lowest row holds a match, so x and y are set by now.
    return true;
}

int testX_TextPixels(const TestXScreen& s, int left, int top, int right, int bottom)
{
    int n = 0;
    for (int y = top; y < bottom && y < s.h; ++y)
        for (int x = left; x < right && x < s.w; ++x) {
            const unsigned char* p = s.At(x, y);
            if (p[0] > 170 && p[1] > 170 && p[2] > 150) ++n;
        }
    return n;
}

int testX_PanePixels(const TestXScreen& s, int bottom)
{
    int n = 0;
    for (int y = 0; y < bottom && y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            const unsigned char* p = s.At(x, y);
            const int r = p[0], g = p[1], b = p[2];
            if (std::abs(r - g) <= 3 && b - r >= 5 && b - r <= 14 && r >= 65 && r <= 100) ++n;
        }
    return n;
}
