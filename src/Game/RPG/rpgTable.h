#pragma once
// The role-playing rules' and the AI's text tables (effects, disciplines,
// clans, treasure, AI classes, conversations): lines of white-space
// separated words, with "#" and "//" comments (and ";" where the format has
// it) and blank lines. Every word is read into a bounded field: a word
// longer than its field refuses the line rather than running over it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Calls onLine for every line that is neither blank nor a comment, with its
// leading blanks skipped (inner NULs read as spaces). A line longer than
// maxLine characters is refused with its number, and so is a line onLine
// refuses (it returns the reason; null keeps the line). A carriage return
// with more of the line after it (a file of bare carriage-return line ends
// reads as one line) refuses the line too.
void rpgTable_ForEachLine(const char* pText, size_t size, size_t maxLine, const char* pFileName,
                          const std::function<const char*(char* pLine)>& onLine);

struct RpgTableFormat {
    bool bSemicolonComments = true;  // a line starting with ";" is a comment
    // A tagged text reads its own lines: each is handed over as the file has
    // it, with its line end and leading blanks, ended at an inner NUL, and
    // comments left to the reader; a line longer than maxLine characters goes
    // on as the next piece of the same line rather than being refused.
    bool bRawLines = false;
};
// The same in a format, telling onLine each line's number too.
void rpgTable_ForEachLine(const char* pText, size_t size, size_t maxLine, const char* pFileName,
                          const RpgTableFormat& format,
                          const std::function<const char*(char* pLine, uint32_t lineNo)>& onLine);

// The next word, number or hexadecimal/decimal whole number of a line;
// false when there is none, it does not parse or does not fit. Numbers are
// decimal ("010" is ten) unless a field is hexadecimal by name, and a
// fraction is a finite decimal one ("2", "-0.5", "1e3"), never a
// hexadecimal or named value.
bool rpgTable_Word(const char*& p, char* pOut, size_t outSize);
bool rpgTable_U32(const char*& p, uint32_t* pOut, int base);
bool rpgTable_F32(const char*& p, float* pOut);

// One word read whole as a decimal whole number in [min, max], or as a
// decimal fraction; false when it is not one or lies outside.
bool rpgTable_Decimal(const char* pWord, int64_t min, int64_t max, int64_t* pOut);
bool rpgTable_Fraction(const char* pWord, float* pOut);
// A word read whole as a hexadecimal 32-bit word, with or without "0x";
// false for a sign, another character or more than 32 bits.
bool rpgTable_Hex(const char* pWord, uint32_t* pOut);

// Reads a table of the Misc folder whole; false (and a note) when it is missing.
bool rpgTable_LoadMiscFile(const char* pFileName, std::vector<uint8_t>& bytes);
