#pragma once
// The data tools' reading of their command-line values. A number or a
// colour is the whole argument: a slip ("10x", "GG000000", "FF" for a
// colour) is refused, so the tool says what it wanted rather than making
// something of another size or colour.

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// A whole decimal number from lo to hi.
inline bool toolArgs_Int(const char* pText, long lo, long hi, int* pOut)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(pText, &end, 10);
    if (!*pText || *end || errno == ERANGE || v < lo || v > hi) return false;
    *pOut = static_cast<int>(v);
    return true;
}

// A finite number, the whole argument.
inline bool toolArgs_Float(const char* pText, float* pOut)
{
    char* end = nullptr;
    const float v = std::strtof(pText, &end);
    if (!*pText || *end || !std::isfinite(v)) return false;
    *pOut = v;
    return true;
}

// A colour as 0xAARRGGBB: eight hex digits, no more and no fewer, so a
// colour written without its alpha is not read as a clear one.
inline bool toolArgs_Colour(const char* pText, uint32_t* pOut)
{
    if (std::strlen(pText) != 8 || std::strspn(pText, "0123456789abcdefABCDEF") != 8) return false;
    *pOut = static_cast<uint32_t>(std::strtoul(pText, nullptr, 16));
    return true;
}
