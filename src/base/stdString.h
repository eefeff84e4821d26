#pragma once
// 8-bit and 16-bit text helpers. Case folding is ASCII only (A-Z), never the
// locale's, so names compare the same everywhere.

#include <cstddef>
#include <cstdint>

using StdWideChar = char16_t;

// ASCII-only case folding of one character.
inline char stdString_FoldChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// Lower-cases A-Z in place; returns the text.
char* stdString_ToLower(char* text);
// Compares without regard to case (A-Z); <0, 0, >0 like strcmp.
int stdString_CompareNoCase(const char* a, const char* b);
int stdString_CompareNoCaseN(const char* a, const char* b, size_t n);
// Copies at most size - 1 characters and always terminates (size > 0); returns
// 1 when the whole text fit, 0 when it was cut.
int stdString_Copy(char* out, size_t size, const char* text);
char* stdString_Dup(const char* text);   // free() the result; null on failure
int stdString_Printf(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Skips leading delimiters, copies the next token (size - 1 characters at most)
// and returns the delimiter that ended it, or null when the end of the text
// ended it (the last token) or no token is left (out is then empty).
const char* stdString_GetToken(const char* text, char* out, size_t size, const char* delimiters);

size_t stdString_WideLength(const StdWideChar* text);
size_t stdString_ToWide(StdWideChar* out, const char* text, size_t count);
size_t stdString_FromWide(char* out, const StdWideChar* text, size_t count);
StdWideChar* stdString_DupWide(const char* text);     // free() the result
char* stdString_DupNarrow(const StdWideChar* text);   // free() the result
size_t stdString_DeleteWide(StdWideChar* text, size_t position, size_t count);
void stdString_InsertWide(StdWideChar* buffer, size_t capacity, size_t position, const StdWideChar* text);
