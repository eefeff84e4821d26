#pragma once
// The native methods the scripts call.

#include <cstdint>

// Registers every native table; 1.
int script_RegisterAllNatives();
