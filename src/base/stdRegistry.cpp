/*
 * Reads and writes values under one root and subkey held in file-wide state, which Open fills and
 * the other calls share. Integers and floats pass through a common pair of helpers as four raw
 * bytes, while texts are stored with their terminator. Open has to come first: while the flag is 0
 * a get falls back to its default and a set returns 0. A second Open redirects all later calls to
 * its key.
 */
#include "base/stdRegistry.h"

#include <cstdio>
#include <cstring>
#include <string>

uint32_t stdRegistry_bOpen = 0;

namespace {

PlatRegistryRoot stdRegistry_root = PLATREGISTRY_HKEY_LOCAL_MACHINE;
std::string stdRegistry_subkey;

constexpr uint32_t STDREGISTRY_VERSION_SIZE = 128;

// The value counts only when the query succeeds and reports exactly 4 bytes, so a shorter one
// gives the caller its default. The stored type is not compared.
bool stdRegistry_Read4(const char* name, uint8_t out[4])
{
    if (!stdRegistry_bOpen || !name) return false;
    uint32_t type = 0;
    uint32_t size = 4;
    if (platRegistry_QueryValue(stdRegistry_root, stdRegistry_subkey.c_str(), name, &type, out, &size) !=
        PLATREGISTRY_OK)
        return false;
    return size == 4;
}

int stdRegistry_Write(const char* name, uint32_t type, const void* data, uint32_t size)
{
    if (!stdRegistry_bOpen || !name) return 0;
    if (platRegistry_OpenKey(stdRegistry_root, stdRegistry_subkey.c_str()) != PLATREGISTRY_OK) return 0;
    platRegistry_SetValue(stdRegistry_root, stdRegistry_subkey.c_str(), name, type, data, size);
    return 1;
}

}  // namespace

// A key without "Version" keeps its values and gains one; with "1" stored and "2" wanted, the key
// is deleted and created again before "2" is written. A null version counts as the empty text.
int32_t stdRegistry_Open(PlatRegistryRoot root, const char* subkey, const char* version)
{
    stdRegistry_root = root;
    stdRegistry_subkey = subkey ? subkey : "";
    stdRegistry_bOpen = 1;

    int32_t err = platRegistry_CreateKey(root, stdRegistry_subkey.c_str());
    if (err != PLATREGISTRY_OK) return err;

    const char* want = version ? version : "";
    char have[STDREGISTRY_VERSION_SIZE];
    uint32_t size = sizeof have;
    uint32_t type = 0;
    if (platRegistry_QueryValue(root, stdRegistry_subkey.c_str(), "Version", &type, have, &size) ==
        PLATREGISTRY_OK) {
        // strcmp needs a terminator inside the array, and the stored bytes need not bring one.
        have[sizeof have - 1] = '\0';
        if (strcmp(have, want) != 0) {
            platRegistry_DeleteKey(root, stdRegistry_subkey.c_str());
            err = platRegistry_CreateKey(root, stdRegistry_subkey.c_str());
            if (err != PLATREGISTRY_OK) return err;
        }
    }

    if (platRegistry_OpenKey(root, stdRegistry_subkey.c_str()) == PLATREGISTRY_OK)
        platRegistry_SetValue(root, stdRegistry_subkey.c_str(), "Version", PLATREGISTRY_REG_SZ, want,
                              static_cast<uint32_t>(strlen(want) + 1));
    return PLATREGISTRY_OK;
}

void stdRegistry_Close()
{
    stdRegistry_bOpen = 0;
    stdRegistry_subkey.clear();
}

int32_t stdRegistry_GetInt(const char* name, int32_t defaultValue)
{
    uint8_t b[4];
    if (!stdRegistry_Read4(name, b)) return defaultValue;
    // The first byte is the lowest, whatever the machine's order: 2C 01 00 00 gives 44 + 256 =
    // 300.
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

int stdRegistry_SetInt(const char* name, int32_t value)
{
    uint32_t u = static_cast<uint32_t>(value);
    uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                    static_cast<uint8_t>(u >> 24)};
    return stdRegistry_Write(name, PLATREGISTRY_REG_BINARY, b, 4);
}

float stdRegistry_GetFloat(const char* name, float defaultValue)
{
    uint8_t b[4];
    if (!stdRegistry_Read4(name, b)) return defaultValue;
    float f;
    // Copies the bit pattern in the machine's own byte order, as the setter does, so a float comes
    // back bit for bit.
    memcpy(&f, b, 4);
    return f;
}

int stdRegistry_SetFloat(const char* name, float value)
{
    uint8_t b[4];
    memcpy(b, &value, 4);
    return stdRegistry_Write(name, PLATREGISTRY_REG_BINARY, b, 4);
}

int stdRegistry_GetString(const char* name, char* buffer, size_t size, const char* defaultText)
{
    if (!buffer || size == 0) return 0;
    if (stdRegistry_bOpen && name) {
        // The query fills a scratch text, so a failed read or a value of another type leaves the
        // caller's buffer untouched when there is no default.
        std::string text(size, '\0');
        uint32_t n = static_cast<uint32_t>(size > UINT32_MAX ? UINT32_MAX : size);
        uint32_t type = 0;
        if (platRegistry_QueryValue(stdRegistry_root, stdRegistry_subkey.c_str(), name, &type, text.data(), &n) ==
                PLATREGISTRY_OK &&
            type == PLATREGISTRY_REG_SZ) {
            memcpy(buffer, text.data(), n < size ? n : size);
            buffer[size - 1] = '\0';
            return 1;
        }
    }
    if (defaultText) snprintf(buffer, size, "%s", defaultText);
    return 0;
}

int stdRegistry_SetString(const char* name, const char* text)
{
    const char* t = text ? text : "";
    return stdRegistry_Write(name, PLATREGISTRY_REG_SZ, t, static_cast<uint32_t>(strlen(t) + 1));
}
