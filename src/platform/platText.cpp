#include "platform/platText.h"

#include <cstdint>

std::string platText_Utf8ToLatin1(const char* pText)
{
    std::string out;
    if (!pText) return out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pText);
    while (*p) {
        uint32_t cp;
        int len;
        if (*p < 0x80) {
            cp = *p;
            len = 1;
        } else if ((*p & 0xE0) == 0xC0) {
            cp = *p & 0x1F;
            len = 2;
        } else if ((*p & 0xF0) == 0xE0) {
            cp = *p & 0x0F;
            len = 3;
        } else if ((*p & 0xF8) == 0xF0) {
            cp = *p & 0x07;
            len = 4;
        } else {
            ++p;
            continue;
        }
        int i = 1;
        for (; i < len; ++i) {
            if ((p[i] & 0xC0) != 0x80) break;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        p += i;
        if (i != len) continue;
        // An overlong form ("\xC0\x80" for a NUL) is malformed: decoding it
        // would let a byte through that its short form says is not there.
        static const uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[len]) continue;
        if (cp < 256) out.push_back(static_cast<char>(cp));
    }
    return out;
}
