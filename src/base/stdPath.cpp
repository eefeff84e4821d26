#include "base/stdPath.h"

#include <cctype>
#include <cstring>

#include "base/stdString.h"
#include "platform/platFile.h"

#include <string>

namespace {

size_t BaseOffset(const char* path)
{
    size_t base = 0;
    for (size_t i = 0; path[i]; ++i)
        if (stdPath_IsSeparator(path[i])) base = i + 1;
    return base;
}

// Index of the base name's last ".", or npos.
size_t LastDot(const char* path)
{
    const char* base = path + BaseOffset(path);
    const char* dot = std::strrchr(base, '.');
    return dot ? static_cast<size_t>(dot - path) : std::string_view::npos;
}

}  // namespace

const char* stdPath_GetBaseName(const char* path) { return path + BaseOffset(path); }
char* stdPath_GetBaseName(char* path) { return path + BaseOffset(path); }

const char* stdPath_GetExtension(const char* path)
{
    size_t dot = LastDot(path);
    return dot == std::string_view::npos ? nullptr : path + dot + 1;
}

int stdPath_AddExtension(char* path, size_t size, const char* extension)
{
    if (LastDot(path) != std::string_view::npos) return 0;
    size_t len = std::strlen(path), ext = std::strlen(extension);
    if (len + 1 + ext + 1 > size) return 0;
    path[len] = '.';
    std::memcpy(path + len + 1, extension, ext + 1);
    return 1;
}

char* stdPath_StripExtension(char* path)
{
    size_t dot = LastDot(path);
    if (dot == std::string_view::npos) return nullptr;
    path[dot] = 0;
    return path + dot + 1;
}

void stdPath_ClearExtension(char* path)
{
    size_t dot = LastDot(path);
    if (dot != std::string_view::npos) path[dot + 1] = 0;
}

int stdPath_ChangeExtension(char* path, size_t size, const char* extension)
{
    size_t dot = LastDot(path);
    size_t stem = dot == std::string_view::npos ? std::strlen(path) : dot;
    size_t ext = std::strlen(extension);
    if (stem + 1 + ext + 1 > size) return 0;
    path[stem] = '.';
    std::memcpy(path + stem + 1, extension, ext + 1);
    return 1;
}

size_t stdPath_GetTitle(char* path)
{
    size_t start = 0;
    for (size_t i = 0; path[i]; ++i)
        if (path[i] == ':' || stdPath_IsSeparator(path[i])) start = i + 1;
    std::memmove(path, path + start, std::strlen(path + start) + 1);
    char* dot = std::strrchr(path, '.');
    if (dot) *dot = 0;
    return std::strlen(path) + 1;
}

void stdPath_CopyBaseName(char* out, size_t size, const char* path)
{
    stdString_Copy(out, size, stdPath_GetBaseName(path));
}

void stdPath_CopyForMessage(char* out, size_t size, const char* path)
{
    stdString_Copy(out, size, path ? path : "");
    if (!size) return;
    for (char* p = out; *p; ++p)
        if (*p == '\\') *p = '/';
    // Files are found without regard to case, so the program's name for one
    // ("ui\buySellPane.kui", "level01.KIL") need not be the tree's: a file
    // that is there is named as its folder has it, which is what a modder
    // looks for. A member of an archive, or a name cut to fit, stays as given.
    std::string found;
    if (out[0] && platFile_ResolvePath(out, found)) {
        stdString_Copy(out, size, found.c_str());
        return;
    }
    // A name not found so (one a search root or an archive holds) may still
    // carry the extension a reader looked it up by, in capitals; the modder's
    // file ends in small letters, as a name in small letters tells. A name in
    // capitals throughout, or an extension of mixed case, is told as given.
    char* base = out;
    for (char* p = out; *p; ++p)
        if (*p == '/' || *p == ':') base = p + 1;
    char* dot = std::strrchr(base, '.');
    if (!dot || dot == base) return;
    bool bSmallName = false;
    for (const char* p = base; p < dot; ++p)
        if (std::islower(static_cast<unsigned char>(*p))) bSmallName = true;
    bool bCapitalExtension = false;
    for (const char* p = dot + 1; *p; ++p) {
        if (std::islower(static_cast<unsigned char>(*p))) return;
        if (std::isupper(static_cast<unsigned char>(*p))) bCapitalExtension = true;
    }
    if (bSmallName && bCapitalExtension) stdString_ToLower(dot);
}

void stdPath_CopyDirectory(char* out, size_t size, const char* path)
{
    stdString_Copy(out, size, path);
    if (!size) return;
    char* cut = nullptr;
    for (char* p = out; *p; ++p)
        if (stdPath_IsSeparator(*p)) cut = p;
    if (cut) *cut = 0;
}

void stdPath_CopyTitle(char* out, size_t size, const char* path)
{
    stdString_Copy(out, size, stdPath_GetBaseName(path));
    if (!size) return;
    char* dot = std::strrchr(out, '.');
    if (dot) *dot = 0;
}

// Puts a separator after what the buffer holds, unless it is empty or ends
// in one, then the name; 0 when either had to be cut.
static int stdPath_AppendName(char* out, size_t size, const char* name)
{
    int whole = 1;
    size_t len = std::strlen(out);
    if (len && !stdPath_IsSeparator(out[len - 1])) {
        if (len + 1 < size) {
            out[len++] = '\\';
            out[len] = 0;
        } else {
            whole = 0;
        }
    }
    if (!stdString_Copy(out + len, size - len, name)) whole = 0;
    return whole;
}

int stdPath_Join(char* out, size_t size, const char* folder, const char* name)
{
    if (!out || size == 0) return 0;
    int whole = stdString_Copy(out, size, folder);
    if (!stdPath_AppendName(out, size, name)) whole = 0;
    return whole;
}

int stdPath_Join3(char* out, size_t size, const char* a, const char* b, const char* c)
{
    int whole = stdPath_Join(out, size, a, b);
    if (!out || size == 0) return 0;
    if (!stdPath_AppendName(out, size, c)) whole = 0;
    return whole;
}

bool stdPath_IsPlainName(std::string_view name, size_t maxLength)
{
    if (name.empty() || name.size() >= maxLength) return false;
    if (name == "." || name == "..") return false;
    if (name.find("..") != std::string_view::npos) return false;
    for (char c : name)
        if (c == 0 || c == '/' || c == '\\' || c == ':') return false;
    return true;
}

bool stdPath_IsContainedPath(std::string_view path)
{
    if (path.empty() || stdPath_IsSeparator(path[0])) return false;
    if (path.find(':') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
    // Without two dots together no element can be "..".
    if (path.find("..") == std::string_view::npos) return true;
    size_t p = 0;
    while (p <= path.size()) {
        size_t e = p;
        while (e < path.size() && !stdPath_IsSeparator(path[e])) ++e;
        if (path.substr(p, e - p) == "..") return false;
        p = e + 1;
    }
    return true;
}
