#pragma once
// The localized string table.
//
// Every text the player sees is looked up by key. Texts come from .kls
// tables (key, blanks, text, one a line); a key given again, in the same
// table or a later one, replaces the earlier text. A key with no text is
// echoed: looking it up gives the key itself, so a missing translation shows
// its key.
//
// gameString_Format fills a text's placeholders, a "%" and a letter, from an
// argument text made of items "%", letter, item text (build items that hold
// outside text, such as a player's name, with gameString_AppendArgument). A
// capital letter inserts the item text as it is, a small letter inserts the
// item text looked up as a key.

#include <cstddef>
#include <cstdint>

constexpr int GAMESTRING_MAX_STRINGS = 4096;
// Echoes of unknown keys have records of their own, so that lookups of
// missing keys never take the room of texts a table loads later.
constexpr int GAMESTRING_MAX_UNKNOWN = 1024;
// Past the echo records a missing key still shows itself: up to this many
// more are kept for good, and past those each shows from a ring of copies.
constexpr size_t GAMESTRING_MAX_OVERFLOW = 16384;
constexpr int GAMESTRING_RING_SIZE = 64;
constexpr int GAMESTRING_MAX_FILES = 16;
constexpr int GAMESTRING_KEY_SIZE = 32;
constexpr int GAMESTRING_LINE_SIZE = 1024;
constexpr int GAMESTRING_RESULT_SIZE = 1024;
constexpr int GAMESTRING_MAX_ITEMS = 16;
constexpr int GAMESTRING_ITEM_SIZE = 128;
// A table larger than this is not a string table (4096 full lines are 4 MB).
constexpr size_t GAMESTRING_MAX_FILE_BYTES = 16u << 20;

struct GameStringRecord {
    char key[GAMESTRING_KEY_SIZE];
    char* pText;
};

struct GameStringFile {
    char name[GAMESTRING_KEY_SIZE];
    uint32_t numStrings;
};

extern GameStringRecord gameString_aStrings[GAMESTRING_MAX_STRINGS];
extern int gameString_numStrings;
extern GameStringRecord gameString_aUnknown[GAMESTRING_MAX_UNKNOWN];
extern int gameString_numUnknown;
extern GameStringFile gameString_aFiles[GAMESTRING_MAX_FILES];
extern int gameString_numFiles;

// Creates the tables and loads "system", "game", "effects" and "chronicles".
int gameString_Startup();
int gameString_Shutdown();
// 1 when the table is loaded now or was earlier, 0 when it is not found (or
// all file records are taken).
int gameString_LoadFile(const char* name);
// Loads a table from text in memory under a name, as gameString_LoadFile
// does with a file's contents.
int gameString_LoadText(const char* name, const char* pData, size_t size);
// Never null; valid until shut-down.
const char* gameString_Get(const char* key);
// The filled text, valid until the next call.
const char* gameString_Format(const char* key, const char* arguments);
int gameString_Add(const char* key, const char* text);

// Appends the item "%", letter, text to an argument text, with every "%" of
// the text doubled so the text stays one item. Returns 0 when it does not fit
// (the buffer is left as it was).
int gameString_AppendArgument(char* arguments, size_t size, char letter, const char* text);
