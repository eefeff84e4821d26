#pragma once
// Text documents: the letters, books, notes and signs the player reads. A
// chronicle's metafile names one tagged text file (.ktx); every document of
// it is read when the chronicle opens and kept by name until the next one.

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t RPGTEXT_NAMELEN = 32;          // names and sounds: 31 characters
constexpr uint32_t RPGTEXT_TITLELEN = 128;        // a title: 127 characters
constexpr uint32_t RPGTEXT_LINELEN = 2046;        // a line of the file
constexpr uint32_t RPGTEXT_PARAGRAPHLEN = 8192;   // a paragraph: 8191 characters
constexpr uint32_t RPGTEXT_MAXPARAGRAPHS = 128;

struct RpgTextParagraph {
    std::string text;   // its lines with their line ends
    uint32_t colour = 0;
};

struct RpgTextDocument {
    char name[RPGTEXT_NAMELEN] = {};
    char soundName[RPGTEXT_NAMELEN] = {};
    int32_t value = 0;
    char title[RPGTEXT_TITLELEN] = {};
    std::vector<RpgTextParagraph> paragraphs;   // at least one
    RpgTextDocument* pNext = nullptr;           // newest first
};

extern uint32_t rpgText_bStartup;
// Every document read, newest first.
extern RpgTextDocument* rpgText_pList;

int rpgText_Startup();
void rpgText_Shutdown();
// Frees every document and starts a new table (a chronicle's metafile is read).
void rpgText_Reset();
void rpgText_FreeAll();

RpgTextDocument* rpgText_Find(const char* pName);
// Reads every document of a text file in the strings' folder; the number of
// documents added, 0 when it cannot be opened. The name must be a plain name.
int rpgText_LoadFile(const char* pName);
// Why the last file read dropped something ("" when nothing was dropped).
const char* rpgText_GetLastError();

// Opens a document for a player to read in the reading box: 1, or 0 when it
// cannot be shown (no such document, a box open already). The reading ends
// when the box closes.
int rpgText_Execute(uint32_t scriptGUID, uint32_t playerGUID, int32_t extra, const char* pName, int bFromHost);
// The reading ended: the script that opened it hears textended.
void rpgText_End(uint32_t scriptGUID, uint32_t playerGUID);
