/*
 * Maps registry-style calls onto one ini file, with a section for each key and a typed text form
 * for each value. Every call first builds the section name with platRegistry_KeyName, then loads
 * the whole file into a local PlatProfileFile and answers from it. Calls that change something
 * save the whole document before they return, so no state is kept between calls. A value can be
 * set only in a key that already exists, so CreateKey comes before SetValue.
 */
#include "platform/platRegistry.h"

#include "platform/platProfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace {

// Null for a number outside the enum, which platRegistry_KeyName turns into a refusal.
const char* platRegistry_RootName(PlatRegistryRoot root)
{
    switch (root) {
        case PLATREGISTRY_HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
        case PLATREGISTRY_HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
        case PLATREGISTRY_HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
        case PLATREGISTRY_HKEY_USERS: return "HKEY_USERS";
    }
    return nullptr;
}

// "ROOT\sub\key" with any "/" turned into "\" and doubled or trailing
// separators dropped, so equal keys give equal section names.
bool platRegistry_KeyName(PlatRegistryRoot root, const char* subkey, std::string& out)
{
    const char* rootName = platRegistry_RootName(root);
    if (!rootName || !subkey) return false;
    out = rootName;
    std::string part;
    for (const char* p = subkey;; ++p) {
        char c = *p;
        if (c == '\0' || c == '\\' || c == '/') {
            // Comes before the test for the end, so the last part is added even without a
            // separator after it.
            if (!part.empty()) out += "\\" + part;
            part.clear();
            if (c == '\0') break;
        } else if (c == '[' || c == ']' || c == '\r' || c == '\n') {
            return false;  // would break the file's section lines
        } else {
            part += c;
        }
    }
    return true;
}

bool platRegistry_MakeFolders(const std::string& filePath)
{
    // Makes one folder for each '/' after the first character: "/a/b/registry.ini" makes "/a" and
    // then "/a/b", and leaves the file itself alone. Starting at 1 avoids asking for a folder with
    // an empty name.
    for (size_t i = 1; i < filePath.size(); ++i) {
        if (filePath[i] != '/') continue;
        std::string dir = filePath.substr(0, i);
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// These characters would change how the line is read back: '=' would end the name early, a leading
// '[' could turn the line into a section, and a line end would split it. An empty name passes and
// is stored as a line that begins with '='.
bool platRegistry_ValidName(const char* name)
{
    if (!name) return false;
    for (const char* p = name; *p; ++p)
        if (*p == '=' || *p == '\r' || *p == '\n' || *p == '[') return false;
    return true;
}

}  // namespace

std::string platRegistry_GetFilePath()
{
    const char* xdg = getenv("XDG_CONFIG_HOME");
    std::string base;
    // Only an absolute path is taken; a relative or empty one falls back to HOME, and without HOME
    // to the current folder.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.config";
    }
    return base + "/corvane/registry.ini";
}

// An existing key is a success without any write. Only the section of the full path is added; its
// parents get none of their own.
int32_t platRegistry_CreateKey(PlatRegistryRoot root, const char* subkey)
{
    std::string key;
    if (!platRegistry_KeyName(root, subkey, key)) return PLATREGISTRY_ERROR_BAD_ARGUMENT;
    std::string path = platRegistry_GetFilePath();
    PlatProfileFile file;
    file.Load(path.c_str());
    if (file.HasSection(key.c_str())) return PLATREGISTRY_OK;
    if (!platRegistry_MakeFolders(path)) return PLATREGISTRY_ERROR_ACCESS;
    file.AddSection(key.c_str());
    return file.Save(path.c_str()) ? PLATREGISTRY_OK : PLATREGISTRY_ERROR_ACCESS;
}

int32_t platRegistry_OpenKey(PlatRegistryRoot root, const char* subkey)
{
    std::string key;
    if (!platRegistry_KeyName(root, subkey, key)) return PLATREGISTRY_ERROR_BAD_ARGUMENT;
    PlatProfileFile file;
    file.Load(platRegistry_GetFilePath().c_str());
    return file.HasSection(key.c_str()) ? PLATREGISTRY_OK : PLATREGISTRY_ERROR_NOT_FOUND;
}

int32_t platRegistry_DeleteKey(PlatRegistryRoot root, const char* subkey)
{
    std::string key;
    if (!platRegistry_KeyName(root, subkey, key)) return PLATREGISTRY_ERROR_BAD_ARGUMENT;
    std::string path = platRegistry_GetFilePath();
    PlatProfileFile file;
    file.Load(path.c_str());
    if (!file.HasSection(key.c_str())) return PLATREGISTRY_ERROR_NOT_FOUND;
    // The trailing separator limits the match to real subkeys: deleting "Software\Foo" also takes
    // "Software\Foo\Bar" but leaves "Software\Foobar".
    std::string below = key + "\\";
    // Sections gives a list of its own, so removing sections inside the loop does not disturb it.
    for (const std::string& s : file.Sections()) {
        if (s.size() > below.size() && platProfile_NameEquals(s.substr(0, below.size()).c_str(), below.c_str()))
            file.RemoveSection(s.c_str());
    }
    file.RemoveSection(key.c_str());
    return file.Save(path.c_str()) ? PLATREGISTRY_OK : PLATREGISTRY_ERROR_ACCESS;
}

int32_t platRegistry_QueryValue(PlatRegistryRoot root, const char* subkey, const char* name, uint32_t* pType,
                                void* data, uint32_t* pSize)
{
    std::string key;
    if (!platRegistry_KeyName(root, subkey, key) || !name || !pSize) return PLATREGISTRY_ERROR_BAD_ARGUMENT;
    PlatProfileFile file;
    file.Load(platRegistry_GetFilePath().c_str());
    if (!file.HasSection(key.c_str())) return PLATREGISTRY_ERROR_NOT_FOUND;
    const std::string* v = file.Find(key.c_str(), name);
    if (!v) return PLATREGISTRY_ERROR_NOT_FOUND;

    uint32_t type;
    std::vector<uint8_t> bytes;
    // The prefix decides the type and must be in lower case. Text with no known prefix, or damaged
    // after it, is answered as not found, with *pType and *pSize left unset.
    if (v->compare(0, 3, "sz:") == 0) {
        type = PLATREGISTRY_REG_SZ;
        bytes.assign(v->begin() + 3, v->end());
        bytes.push_back(0);
    } else if (v->compare(0, 4, "hex:") == 0) {
        type = PLATREGISTRY_REG_BINARY;
        std::string hex = v->substr(4);
        if (hex.size() % 2) return PLATREGISTRY_ERROR_NOT_FOUND;
        for (size_t i = 0; i < hex.size(); i += 2) {
            char pair[3] = {hex[i], hex[i + 1], 0};
            char* end = nullptr;
            unsigned long b = strtoul(pair, &end, 16);
            // The conversion has to use up both characters; stopping sooner means one of them was
            // no hex digit.
            if (end != pair + 2) return PLATREGISTRY_ERROR_NOT_FOUND;
            bytes.push_back(static_cast<uint8_t>(b));
        }
    } else if (v->compare(0, 6, "dword:") == 0) {
        // Handed out as binary, the same four bytes a "hex:" line would give, so callers cannot
        // tell the two forms apart.
        type = PLATREGISTRY_REG_BINARY;
        const char* text = v->c_str() + 6;
        char* end = nullptr;
        errno = 0;
        long long n = strtoll(text, &end, 0);
        // The range covers signed and unsigned 32-bit numbers, so -1 and 4294967295 both give the
        // bytes FF FF FF FF.
        if (end == text || *end != '\0' || errno != 0 || n < INT32_MIN || n > UINT32_MAX)
            return PLATREGISTRY_ERROR_NOT_FOUND;
        uint32_t u = static_cast<uint32_t>(n);
        // Lowest byte first: 10 becomes 0A 00 00 00.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
    } else {
        return PLATREGISTRY_ERROR_NOT_FOUND;
    }

    if (pType) *pType = type;
    // The buffer size is saved before *pSize is overwritten with the value's size. The caller
    // therefore learns the size needed even when the buffer is too small.
    uint32_t room = *pSize;
    *pSize = static_cast<uint32_t>(bytes.size());
    if (!data) return PLATREGISTRY_OK;
    if (room < bytes.size()) return PLATREGISTRY_ERROR_MORE_DATA;
    if (!bytes.empty()) memcpy(data, bytes.data(), bytes.size());
    return PLATREGISTRY_OK;
}

int32_t platRegistry_SetValue(PlatRegistryRoot root, const char* subkey, const char* name, uint32_t type,
                              const void* data, uint32_t size)
{
    std::string key;
    if (!platRegistry_KeyName(root, subkey, key) || !platRegistry_ValidName(name) || (!data && size))
        return PLATREGISTRY_ERROR_BAD_ARGUMENT;
    std::string path = platRegistry_GetFilePath();
    PlatProfileFile file;
    file.Load(path.c_str());
    if (!file.HasSection(key.c_str())) return PLATREGISTRY_ERROR_NOT_FOUND;
    std::string value;
    if (type == PLATREGISTRY_REG_SZ) {
        const char* text = static_cast<const char*>(data);
        size_t n = 0;
        while (n < size && text[n] != '\0') ++n;
        value = "sz:" + std::string(text ? text : "", n);
        // Refused here because Set would cut the text at the line end and store only its
        // beginning. The prefix also shields the text on reading: leading blanks and a pair of
        // quotes stay, as the value starts with 's'.
        if (value.find_first_of("\r\n") != std::string::npos) return PLATREGISTRY_ERROR_BAD_ARGUMENT;
    } else if (type == PLATREGISTRY_REG_BINARY) {
        std::string hex = platProfile_EncodeStruct(data, size);
        // The encoded text always ends in the two check digits, so there is something to cut even
        // for size 0, which is stored as "hex:".
        value = "hex:" + hex.substr(0, hex.size() - 2);  // no check byte here
    } else {
        return PLATREGISTRY_ERROR_BAD_ARGUMENT;
    }
    file.Set(key.c_str(), name, value.c_str());
    return file.Save(path.c_str()) ? PLATREGISTRY_OK : PLATREGISTRY_ERROR_ACCESS;
}
