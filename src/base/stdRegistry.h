#pragma once
// One remembered registry key, with reads and writes of its values.
// Integers and floats are 4-byte binary values, texts string values. Every
// get and set opens the key, does its one read or write and closes it.

#include <cstddef>
#include <cstdint>

#include "platform/platRegistry.h"

// Remembers the key, creates it when missing, and recreates it empty when its
// "Version" value holds another text; then writes "Version". Returns 0, or the
// platform's error code when the key cannot be created.
int32_t stdRegistry_Open(PlatRegistryRoot root, const char* subkey, const char* version);
void stdRegistry_Close();

int32_t stdRegistry_GetInt(const char* name, int32_t defaultValue);
int stdRegistry_SetInt(const char* name, int32_t value);
float stdRegistry_GetFloat(const char* name, float defaultValue);
int stdRegistry_SetFloat(const char* name, float value);
// 1 when the value was read into the buffer; otherwise the default (when not
// null) is copied into the buffer, cut to its size, and the result is 0.
int stdRegistry_GetString(const char* name, char* buffer, size_t size, const char* defaultText);
int stdRegistry_SetString(const char* name, const char* text);

extern uint32_t stdRegistry_bOpen;
