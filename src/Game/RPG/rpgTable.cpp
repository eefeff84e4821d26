/*
 * Splits table text held in memory into lines, hands each to a callback, and gives that callback
 * parsers for the words in a line. A callback returns null to accept its line or a reason to
 * refuse it; the reason is logged with the line number and reading goes on. Word readers move a
 * cursor along the line, while number parsers take one finished word and must consume it whole. On
 * failure the parsers return false and leave the output value unwritten.
 */
#include "Game/RPG/rpgTable.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/stdDebug.h"
#include "base/stdFile.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Cuts pieces of at most maxLine characters, newline included. With maxLine 4, "abcdef\n" arrives
// as "abcd" and "ef\n", both numbered 1.
void ForEachRawLine(const char* pText, size_t size, size_t maxLine, const char* pFileName,
                    const std::function<const char*(char* pLine, uint32_t lineNo)>& onLine)
{
    // With a zero limit, pos would never advance.
    if (!maxLine) return;
    std::vector<char> line(maxLine + 1);
    size_t pos = 0;
    uint32_t lineNo = 1;
    while (pos < size) {
        size_t end = pos;
        while (end < size && end - pos < maxLine && pText[end] != '\n') ++end;
        if (end < size && pText[end] == '\n' && end - pos < maxLine) ++end;
        const size_t len = end - pos;
        // A NUL ends the text the callback sees, yet pos still skips the whole piece.
        const void* nul = std::memchr(pText + pos, 0, len);
        const size_t keep = nul ? static_cast<size_t>(static_cast<const char*>(nul) - (pText + pos)) : len;
        std::memcpy(line.data(), pText + pos, keep);
        line[keep] = 0;
        const uint32_t at = lineNo;
        // Only a newline advances the number, so continuation pieces share it.
        if (pText[end - 1] == '\n') ++lineNo;
        pos = end;
        if (const char* why = onLine(line.data(), at)) stdDebug_Printf(pFileName, static_cast<int>(at), "%s, refused\n", why);
    }
}

}  // namespace

void rpgTable_ForEachLine(const char* pText, size_t size, size_t maxLine, const char* pFileName,
                          const std::function<const char*(char* pLine)>& onLine)
{
    rpgTable_ForEachLine(pText, size, maxLine, pFileName, RpgTableFormat(),
                         [&onLine](char* pLine, uint32_t) { return onLine(pLine); });
}

void rpgTable_ForEachLine(const char* pText, size_t size, size_t maxLine, const char* pFileName,
                          const RpgTableFormat& format,
                          const std::function<const char*(char* pLine, uint32_t lineNo)>& onLine)
{
    if (format.bRawLines) {
        ForEachRawLine(pText, size, maxLine, pFileName, onLine);
        return;
    }
    std::vector<char> line(maxLine + 1);
    size_t pos = 0;
    uint32_t lineNo = 0;
    while (pos < size) {
        size_t end = pos;
        while (end < size && pText[end] != '\n') ++end;
        ++lineNo;
        size_t len = end - pos;
        const bool tooLong = len > maxLine;
        if (tooLong) len = maxLine;
        std::memcpy(line.data(), pText + pos, len);
        line[len] = 0;
        pos = end < size ? end + 1 : end;
        // An embedded NUL would hide the rest of the line from the string functions below.
        for (size_t i = 0; i < len; ++i)
            if (line[i] == 0) line[i] = ' ';

        char* p = line.data();
        while (*p && IsBlank(*p)) ++p;
        // Tested before the length, so an overlong comment is skipped without a complaint.
        if (!*p || (*p == ';' && format.bSemicolonComments) || *p == '#' || (p[0] == '/' && p[1] == '/')) continue;
        if (tooLong) {
            stdDebug_Printf(pFileName, static_cast<int>(lineNo), "line longer than %u characters, refused\n",
                            static_cast<unsigned>(maxLine));
            continue;
        }
        // A "\r\n" ending passes because only blanks follow the '\r'; "a\rb" is refused.
        if (const char* cr = std::strchr(p, '\r')) {
            while (*cr && IsBlank(*cr)) ++cr;
            if (*cr) {
                stdDebug_Printf(pFileName, static_cast<int>(lineNo),
                                "a carriage return inside the line (are its line ends bare carriage returns?), "
                                "refused\n");
                continue;
            }
        }
        if (const char* why = onLine(p, lineNo)) stdDebug_Printf(pFileName, static_cast<int>(lineNo), "%s, refused\n", why);
    }
}

// The word must fit with its terminator: 31 characters for a 32-byte buffer. If it doesn't, p
// stays at its start.
bool rpgTable_Word(const char*& p, char* out, size_t outSize)
{
    while (*p && IsBlank(*p)) ++p;
    if (!*p) return false;
    size_t n = 0;
    while (p[n] && !IsBlank(p[n])) ++n;
    if (n >= outSize) return false;
    std::memcpy(out, p, n);
    out[n] = 0;
    p += n;
    return true;
}

bool rpgTable_Decimal(const char* w, int64_t min, int64_t max, int64_t* out)
{
    const char* d = w + (*w == '-' || *w == '+');
    // strtoll alone would skip leading blanks and read an empty word as 0.
    if (*d < '0' || *d > '9') return false;
    // strtoll reports overflow through errno but never clears it.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(w, &end, 10);
    if (*end || errno || v < min || v > max) return false;
    *out = v;
    return true;
}

bool rpgTable_Fraction(const char* w, float* out)
{
    // Digits, signs, a point and an exponent: strtof alone would also take
    // "0x1p3", "inf" and "nan".
    if (!*w || w[std::strspn(w, "0123456789+-.eE")]) return false;
    char* end = nullptr;
    const float v = std::strtof(w, &end);
    // Refuses "+-" (nothing parsed), "1e" (the 'e' is left over) and "1e99" (infinite as a float).
    if (end == w || *end || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

bool rpgTable_Hex(const char* w, uint32_t* out)
{
    if (w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) w += 2;
    if (!*w || w[std::strspn(w, "0123456789abcdefABCDEF")]) return false;
    while (w[0] == '0' && w[1]) ++w;
    // Leading zeros are already gone, so "0x0000000012" counts as two digits; eight always fit in
    // 32 bits.
    if (std::strlen(w) > 8) return false;
    *out = static_cast<uint32_t>(std::strtoul(w, nullptr, 16));
    return true;
}

// A word that is read but refused as a number has still been consumed from p.
bool rpgTable_U32(const char*& p, uint32_t* out, int base)
{
    char w[32];
    if (!rpgTable_Word(p, w, sizeof w)) return false;
    if (base == 10) {
        int64_t v = 0;
        if (w[0] == '+' || !rpgTable_Decimal(w, 0, 0xFFFFFFFFll, &v)) return false;
        *out = static_cast<uint32_t>(v);
        return true;
    }
    // strtoul accepts a minus sign and wraps, turning "-1" into a huge value.
    if (w[0] == '-') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long v = std::strtoul(w, &end, base);
    // The range test matters where unsigned long has 64 bits and errno stays clear.
    if (*end || errno || v > 0xFFFFFFFFul) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

bool rpgTable_F32(const char*& p, float* out)
{
    char w[48];
    return rpgTable_Word(p, w, sizeof w) && rpgTable_Fraction(w, out);
}

// Failure is reported here, so a caller need not name the file again.
bool rpgTable_LoadMiscFile(const char* pFileName, std::vector<uint8_t>& bytes)
{
    if (!stdFile_LoadFile(pFileName, FILE_CATEGORY_MISC, bytes, 16u << 20)) {
        stdDebug_ReportMissingFile(pFileName, "Misc");
        return false;
    }
    return true;
}
