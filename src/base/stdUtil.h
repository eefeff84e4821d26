#pragma once
// Small utilities of the base library.

#include <cstddef>
#include <cstdint>

// 1 when a loose file opens for reading (relative to the current folder).
int stdUtil_FileExists(const char* path);
// For each folder of a ";"-separated list (leading blanks skipped, 127
// characters at most), tries folder, a backslash when needed, and the name;
// the first that opens is copied to out and the result is 1.
int stdUtil_FindInPathList(char* out, size_t outSize, const char* fileName, const char* list);
// value = (value rotated left by 1) XOR byte, for each byte, from the seed.
uint32_t stdUtil_Checksum(const void* bytes, size_t count, uint32_t seed);
// Busy-waits until the millisecond counter reaches now + milliseconds.
void stdUtil_Wait(uint32_t milliseconds);
int stdUtil_CountBits(uint32_t value);
