/*
 * Copies, compares, splits and converts terminated texts, in 8-bit and 16-bit form. The no-case
 * functions share one folding helper, and the duplicating ones measure the text, allocate room for
 * it and its terminator, then copy or convert into that. Sizes and capacities count characters
 * including the terminator, not bytes.
 */
#include "base/stdString.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

char* stdString_ToLower(char* text)
{
    if (!text) return text;
    for (char* p = text; *p; ++p) *p = stdString_FoldChar(*p);
    return text;
}

// Characters are compared as unsigned, so bytes above 127 sort after ASCII. Stopping at a shared
// terminator is what lets the unbounded form pass SIZE_MAX.
int stdString_CompareNoCaseN(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        int ca = static_cast<unsigned char>(stdString_FoldChar(a[i]));
        int cb = static_cast<unsigned char>(stdString_FoldChar(b[i]));
        if (ca != cb) return ca - cb;
        if (ca == 0) return 0;
    }
    return 0;
}

int stdString_CompareNoCase(const char* a, const char* b) { return stdString_CompareNoCaseN(a, b, SIZE_MAX); }

// With size 4, "abcd" becomes "abc" and gives 0. A null text empties the buffer and counts as
// whole.
int stdString_Copy(char* out, size_t size, const char* text)
{
    if (!out || size == 0) return 0;
    size_t n = text ? std::strlen(text) : 0;
    int whole = n < size;
    if (!whole) n = size - 1;
    if (n) std::memcpy(out, text, n);
    out[n] = 0;
    return whole;
}

char* stdString_Dup(const char* text)
{
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* p = static_cast<char*>(std::malloc(n));
    if (p) std::memcpy(p, text, n);
    return p;
}

// The result is vsnprintf's: the length the full text needs, so a value of size or more means it
// was cut, and a negative one a format error.
int stdString_Printf(char* buffer, size_t size, const char* format, ...)
{
    if (!buffer || size == 0) return 0;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    buffer[size - 1] = 0;
    return n;
}

// With "," as delimiter, "a,b" gives "a" and returns ",b"; the next call gives "b" and returns
// null. A caller must therefore look at out before stopping on null. A token too long for out is
// still skipped to its end.
const char* stdString_GetToken(const char* text, char* out, size_t size, const char* delimiters)
{
    if (out && size) out[0] = 0;
    if (!text) return nullptr;
    while (*text && std::strchr(delimiters, *text)) ++text;
    if (!*text) return nullptr;
    size_t n = 0;
    while (*text && !std::strchr(delimiters, *text)) {
        if (out && n + 1 < size) out[n++] = *text;
        ++text;
    }
    if (out && size) out[n] = 0;
    // The last token: no delimiter ended it.
    return *text ? text : nullptr;
}

size_t stdString_WideLength(const StdWideChar* text)
{
    size_t n = 0;
    while (text && text[n]) ++n;
    return n;
}

// No terminator is written when the text fills all count places; the result leaves the terminator
// out.
size_t stdString_ToWide(StdWideChar* out, const char* text, size_t count)
{
    size_t i = 0;
    // Going through unsigned char makes byte 0xE9 the character 0x00E9 instead of a sign-extended
    // 0xFFE9.
    for (; i < count && text[i]; ++i) out[i] = static_cast<unsigned char>(text[i]);
    if (i < count) out[i] = 0;
    return i;
}

size_t stdString_FromWide(char* out, const StdWideChar* text, size_t count)
{
    size_t i = 0;
    for (; i < count && text[i]; ++i) out[i] = text[i] > 255 ? '?' : static_cast<char>(text[i]);
    if (i < count) out[i] = 0;
    return i;
}

StdWideChar* stdString_DupWide(const char* text)
{
    if (!text) return nullptr;
    size_t n = std::strlen(text);
    StdWideChar* p = static_cast<StdWideChar*>(std::malloc((n + 1) * sizeof(StdWideChar)));
    if (p) stdString_ToWide(p, text, n + 1);
    return p;
}

char* stdString_DupNarrow(const StdWideChar* text)
{
    if (!text) return nullptr;
    size_t n = stdString_WideLength(text);
    char* p = static_cast<char*>(std::malloc(n + 1));
    if (p) stdString_FromWide(p, text, n + 1);
    return p;
}

size_t stdString_DeleteWide(StdWideChar* text, size_t position, size_t count)
{
    size_t len = stdString_WideLength(text);
    if (position > len) return len;
    // Clamping by subtraction cannot overflow, even for a huge count. Deleting 2 at 1 from
    // "abcdef" then moves "def" and its terminator, leaves "adef" and returns 3.
    if (count > len - position) count = len - position;
    std::memmove(text + position, text + position + count, (len - position - count + 1) * sizeof(StdWideChar));
    return position + count;
}

// The inserted text has priority over the tail: capacity 6, "abcd" and "XY" at 1 give "aXYbc",
// dropping the "d". The text must lie outside the buffer, since the tail is moved before it is
// copied.
void stdString_InsertWide(StdWideChar* buffer, size_t capacity, size_t position, const StdWideChar* text)
{
    if (!buffer || capacity == 0) return;
    size_t len = stdString_WideLength(buffer);
    if (len > capacity - 1) len = capacity - 1;
    if (position > len) position = len;
    size_t add = stdString_WideLength(text);
    size_t room = capacity - 1 - position;  // characters that fit from the position on
    if (add > room) add = room;
    size_t tail = len - position;
    if (tail > room - add) tail = room - add;
    std::memmove(buffer + position + add, buffer + position, tail * sizeof(StdWideChar));
    std::memcpy(buffer + position, text, add * sizeof(StdWideChar));
    buffer[position + add + tail] = 0;
}
