/*
 * Reads text tables of spoken lines into memory and answers lookups by key. Startup creates two
 * hashtables and reserves two vectors; loading a file cuts it into lines, and each usable line is
 * stored as a new entry or written over the one with the same key. The hashtables point into the
 * vectors' records, so startup must come before any load, and shutdown ends every pointer handed
 * out. Keys and file names are lowered before they are stored or searched, which makes both
 * case-blind.
 */
#include "Game/Gamelib/gameVoice.h"

#include <cstring>
#include <vector>

#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdHashtable.h"
#include "base/stdPath.h"
#include "base/stdString.h"

uint32_t gameVoice_bStartup = 0;

namespace {

// 8192 lines of 1023 characters is the most a table can usefully hold.
constexpr size_t GAMEVOICE_MAXFILEBYTES = 16u << 20;

// The hashtable is given the addresses of both members, so a listed entry must neither move nor
// have its key changed.
struct GameVoiceEntry {
    char key[GAMEVOICE_NAMELEN];
    GameVoiceLine line;
};

struct GameVoiceFile {
    char name[GAMEVOICE_NAMELEN];
    uint32_t numLines;
};

StdHashtable* gameVoice_pFiles = nullptr;
StdHashtable* gameVoice_pVoices = nullptr;
// Reserved once at start-up and never grown, so the table's keys and values
// stay where the hashtables point.
std::vector<GameVoiceEntry>* gameVoice_pLines = nullptr;
std::vector<GameVoiceFile>* gameVoice_pFileList = nullptr;
// One record serves every unknown key: the next failed gameVoice_Find overwrites it, so a caller
// that needs the text longer has to copy it.
GameVoiceLine gameVoice_default;
char gameVoice_defaultKey[GAMEVOICE_NAMELEN];

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Copies a field of at most 31 characters; the rest of a longer field is dropped.
void CopyField(char* out, const char* from, size_t length)
{
    if (length >= GAMEVOICE_NAMELEN) length = GAMEVOICE_NAMELEN - 1;
    std::memcpy(out, from, length);
    out[length] = 0;
}

// Splits a line into key, sound and text. The first two end at a blank; the text runs to a
// carriage return or the end and keeps its inner blanks. For example, "Greet1 hello_a Good day"
// gives the key "greet1", the sound "hello_a" and the text "Good day".
void gameVoice_Line(const char* p, size_t length, uint32_t* pCount, const char* pFile, int lineNo)
{
    size_t i = 0;
    while (i < length && IsBlank(p[i])) ++i;
    // Comment marks count only at the start of the first field; further on they belong to the key,
    // sound or text.
    if (i == length || p[i] == '\r' || p[i] == '#' || (p[i] == '/' && i + 1 < length && p[i + 1] == '/')) return;
    size_t keyStart = i;
    while (i < length && !IsBlank(p[i]) && p[i] != '\r') ++i;
    size_t keyEnd = i;
    while (i < length && IsBlank(p[i])) ++i;
    size_t soundStart = i;
    while (i < length && !IsBlank(p[i]) && p[i] != '\r') ++i;
    size_t soundEnd = i;
    while (i < length && IsBlank(p[i])) ++i;
    size_t textStart = i;
    while (i < length && p[i] != '\r') ++i;
    char key[GAMEVOICE_NAMELEN];
    CopyField(key, p + keyStart, keyEnd - keyStart);
    if (soundEnd == soundStart || i == textStart) {
        // The key then stands in for the line where it is spoken: the modder
        // is told which line lacks what.
        stdDebug_Printf(pFile, lineNo, "the line of \"%s\" has no %s; it is not read\n", key,
                        soundEnd == soundStart ? "sound and no text" : "text");
        return;
    }
    stdString_ToLower(key);
    // Searched before the size check, so a full table still accepts a new line for a key it
    // already has.
    GameVoiceLine* line = static_cast<GameVoiceLine*>(stdHashtable_Find(gameVoice_pVoices, key));
    if (!line) {
        // A full table keeps the lines it has.
        if (gameVoice_pLines->size() >= MAX_VOICES) return;
        gameVoice_pLines->emplace_back();
        GameVoiceEntry& e = gameVoice_pLines->back();
        stdString_Copy(e.key, sizeof e.key, key);
        // An entry the table refused is taken off again, else the vector would count a line that
        // no lookup can reach.
        if (!stdHashtable_Insert(gameVoice_pVoices, e.key, &e.line)) {
            gameVoice_pLines->pop_back();
            return;
        }
        line = &e.line;
    }
    // A key met again, here or in a later file, takes the later line.
    CopyField(line->sound, p + soundStart, soundEnd - soundStart);
    line->text.assign(p + textStart, i - textStart);
    // Replaced lines count too, so a file's count can be higher than the number of entries it
    // added.
    ++*pCount;
}

}  // namespace

int gameVoice_Startup()
{
    if (!STD_ASSERT(!gameVoice_bStartup)) return 1;
    gameVoice_pFiles = stdHashtable_Create(8, "gameVoice - Files");
    gameVoice_pVoices = stdHashtable_Create(8192, "gameVoice - Voices");
    // If either table is missing both are given up and the started flag stays 0, so startup can be
    // tried again.
    if (!gameVoice_pFiles || !gameVoice_pVoices) {
        stdHashtable_Destroy(gameVoice_pFiles);
        stdHashtable_Destroy(gameVoice_pVoices);
        gameVoice_pFiles = gameVoice_pVoices = nullptr;
        return 0;
    }
    gameVoice_pLines = new std::vector<GameVoiceEntry>();
    gameVoice_pLines->reserve(MAX_VOICES);
    gameVoice_pFileList = new std::vector<GameVoiceFile>();
    gameVoice_pFileList->reserve(MAX_VOICEFILES);
    gameVoice_default.sound[0] = 0;
    gameVoice_default.text.clear();
    gameVoice_bStartup = 1;
    return 1;
}

void gameVoice_Shutdown()
{
    if (!STD_ASSERT(gameVoice_bStartup)) return;
    // The tables go before the vectors, since they point into the vectors' records.
    stdHashtable_Destroy(gameVoice_pVoices);
    stdHashtable_Destroy(gameVoice_pFiles);
    gameVoice_pVoices = gameVoice_pFiles = nullptr;
    delete gameVoice_pLines;
    delete gameVoice_pFileList;
    gameVoice_pLines = nullptr;
    gameVoice_pFileList = nullptr;
    gameVoice_default.text.clear();
    gameVoice_default.text.shrink_to_fit();
    gameVoice_bStartup = 0;
}

int gameVoice_LoadFile(const char* pName)
{
    if (!STD_ASSERT(gameVoice_bStartup) || !STD_ASSERT(pName)) return 0;
    // An over-long name is refused rather than cut, so two long names can't be taken for the same
    // file.
    if (!*pName || std::strlen(pName) >= GAMEVOICE_NAMELEN) return 0;
    char name[GAMEVOICE_NAMELEN];
    stdString_Copy(name, sizeof name, pName);
    stdString_ToLower(name);
    if (stdHashtable_Find(gameVoice_pFiles, name)) return 1;
    if (gameVoice_pFileList->size() >= MAX_VOICEFILES) return 0;

    // A 31-character name with a dot, "kvo" and the terminator takes 36 of these 40 bytes.
    char path[GAMEVOICE_NAMELEN + 8];
    stdString_Copy(path, sizeof path, pName);
    if (!stdPath_GetExtension(path)) stdPath_AddExtension(path, sizeof path, "kvo");
    StdFileHandle fh = stdFile_Open(path, "r", FILE_CATEGORY_VOICES);
    if (!fh) return 0;
    std::vector<uint8_t> bytes;
    int read = stdFile_ReadAll(fh, bytes, GAMEVOICE_MAXFILEBYTES);
    stdFile_Close(fh);
    // Leaving before the file is listed means that a failed read, too, is tried again on the next
    // request.
    if (!read) return 0;

    uint32_t count = 0;
    const char* text = reinterpret_cast<const char*>(bytes.data());
    size_t pos = 0;
    int lineNo = 0;
    // The last line needs no newline. The step to the next line starts from the newline found, not
    // from the cut length, so the tail of an over-long line is never read as a line of its own.
    while (pos < bytes.size()) {
        size_t end = pos;
        while (end < bytes.size() && text[end] != '\n') ++end;
        size_t length = end - pos;
        if (length > GAMEVOICE_LINELEN) length = GAMEVOICE_LINELEN;  // the rest is thrown away
        gameVoice_Line(text + pos, length, &count, path, ++lineNo);
        pos = end + 1;
    }

    // The record is put in the vector first and filled there, because the hashtable must point at
    // its final place.
    gameVoice_pFileList->push_back({});
    GameVoiceFile& f = gameVoice_pFileList->back();
    stdString_Copy(f.name, sizeof f.name, name);
    f.numLines = count;
    stdHashtable_Insert(gameVoice_pFiles, f.name, &f);
    return 1;
}

namespace {

// The line a voice file gives the key (keys are found without regard to
// case), or null.
const GameVoiceLine* gameVoice_FindListed(const char* pKey)
{
    // Cut to 31 characters as stored keys are, so a longer key still finds its line.
    char key[GAMEVOICE_NAMELEN] = "";
    if (pKey) stdString_Copy(key, sizeof key, pKey);
    stdString_ToLower(key);
    return gameVoice_pVoices ? static_cast<const GameVoiceLine*>(stdHashtable_Find(gameVoice_pVoices, key)) : nullptr;
}

}  // namespace

bool gameVoice_Has(const char* pKey) { return gameVoice_FindListed(pKey) != nullptr; }

// A listed line stays at its address until shutdown, but a file loaded later may change its sound
// and text.
const GameVoiceLine* gameVoice_Find(const char* pKey)
{
    if (const GameVoiceLine* line = gameVoice_FindListed(pKey)) return line;
    // The default line shows the key as it was given, cut to 31 characters.
    stdString_Copy(gameVoice_defaultKey, sizeof gameVoice_defaultKey, pKey ? pKey : "");
    gameVoice_default.sound[0] = 0;
    gameVoice_default.text = gameVoice_defaultKey;
    return &gameVoice_default;
}

// A word is counted at its first character, and only blanks and line ends separate words: "Good
// day, sir" has three and gives 500 + 3 * 350 = 1550. Null or empty text gives 500.
uint32_t gameVoice_EstimateDuration(const char* pText)
{
    uint32_t words = 0;
    if (pText) {
        bool inWord = false;
        for (size_t i = 0; i < GAMEVOICE_LINELEN && pText[i]; ++i) {
            char c = pText[i];
            bool sep = c == ' ' || c == '\t' || c == '\r' || c == '\n';
            if (!sep && !inWord) ++words;
            inWord = !sep;
        }
    }
    return 500 + 350 * words;
}

uint32_t gameVoice_GetNumLines() { return gameVoice_pLines ? static_cast<uint32_t>(gameVoice_pLines->size()) : 0; }
