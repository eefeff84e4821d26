#pragma once
// A registry of keys and typed values, kept in one file:
// $XDG_CONFIG_HOME/corvane/registry.ini ($HOME/.config when XDG_CONFIG_HOME is
// not set). Each key is a section named by its root and path
// ("HKEY_LOCAL_MACHINE\Software\..."); each value a line
//     Name=sz:text          a string value
//     Name=hex:0A000000     a binary value, two hex digits a byte
//     Name=dword:10         a 4-byte integer (decimal, or 0x... hex) for hand editing
// Names of keys and values are matched without regard to case, as the
// registry does.

#include <cstddef>
#include <cstdint>
#include <string>

enum PlatRegistryRoot : uint32_t {
    PLATREGISTRY_HKEY_CLASSES_ROOT = 0,
    PLATREGISTRY_HKEY_CURRENT_USER = 1,
    PLATREGISTRY_HKEY_LOCAL_MACHINE = 2,
    PLATREGISTRY_HKEY_USERS = 3,
};

constexpr uint32_t PLATREGISTRY_REG_SZ = 1;
constexpr uint32_t PLATREGISTRY_REG_BINARY = 3;

// Result codes, the numbers of the system errors they stand for.
constexpr int32_t PLATREGISTRY_OK = 0;
constexpr int32_t PLATREGISTRY_ERROR_NOT_FOUND = 2;
constexpr int32_t PLATREGISTRY_ERROR_ACCESS = 5;
constexpr int32_t PLATREGISTRY_ERROR_BAD_ARGUMENT = 87;
constexpr int32_t PLATREGISTRY_ERROR_MORE_DATA = 234;

// The file the registry lives in (computed from the environment at each call,
// so tests can point XDG_CONFIG_HOME elsewhere).
std::string platRegistry_GetFilePath();

// Creates the key (and the folder of the file) when missing.
int32_t platRegistry_CreateKey(PlatRegistryRoot root, const char* subkey);
// PLATREGISTRY_OK when the key exists.
int32_t platRegistry_OpenKey(PlatRegistryRoot root, const char* subkey);
// Removes the key with its values and every key below it.
int32_t platRegistry_DeleteKey(PlatRegistryRoot root, const char* subkey);

// Reads a value: on entry *pSize is the buffer size, on return the value's
// size. A string's size counts its terminator. A buffer too small gives
// PLATREGISTRY_ERROR_MORE_DATA and nothing copied. data may be null to ask
// the size.
int32_t platRegistry_QueryValue(PlatRegistryRoot root, const char* subkey, const char* name, uint32_t* pType,
                                void* data, uint32_t* pSize);
// Writes a value into an existing key. A string's size may include its terminator.
int32_t platRegistry_SetValue(PlatRegistryRoot root, const char* subkey, const char* name, uint32_t type,
                              const void* data, uint32_t size);
