#include "Gameutil/gameString.h"

#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdHashtable.h"
#include "base/stdPath.h"
#include "base/stdString.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

GameStringRecord gameString_aStrings[GAMESTRING_MAX_STRINGS];
int gameString_numStrings = 0;
GameStringRecord gameString_aUnknown[GAMESTRING_MAX_UNKNOWN];
int gameString_numUnknown = 0;
GameStringFile gameString_aFiles[GAMESTRING_MAX_FILES];
int gameString_numFiles = 0;

static StdHashtable* gameString_pStrings = nullptr;
static StdHashtable* gameString_pFiles = nullptr;
static int gameString_bStartup = 0;
static int gameString_bEchoesFullSaid = 0;

static char gameString_aResult[GAMESTRING_RESULT_SIZE];
static char gameString_aTemplate[GAMESTRING_RESULT_SIZE];

// Returned when a text cannot be stored.
static const char gameString_aBlank[] = " ";

// Keys asked for once the echo records are full: each still shows itself,
// kept here (cut lower-cased key -> the key as given) outside the table, so
// that the table never fills with them.
static std::unordered_map<std::string, std::string> gameString_overflow;
// Past even that, a key shows itself from one of a ring of copies, each
// valid until the ring comes round to it again.
static char gameString_aRing[GAMESTRING_RING_SIZE][GAMESTRING_LINE_SIZE];
static int gameString_ringNext = 0;

namespace {

struct Item {
    char letter;
    char text[GAMESTRING_ITEM_SIZE];
};

Item gameString_aItems[GAMESTRING_MAX_ITEMS];

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The first 31 characters, lower-cased.
void CopyKey(char (&out)[GAMESTRING_KEY_SIZE], const char* key, size_t length)
{
    size_t n = length < GAMESTRING_KEY_SIZE - 1 ? length : GAMESTRING_KEY_SIZE - 1;
    for (size_t i = 0; i < n; ++i) out[i] = stdString_FoldChar(key[i]);
    out[n] = '\0';
}

void CopyKey(char (&out)[GAMESTRING_KEY_SIZE], const char* key)
{
    CopyKey(out, key, strnlen(key, GAMESTRING_KEY_SIZE - 1));
}

bool IsEcho(const GameStringRecord* rec)
{
    return rec >= gameString_aUnknown && rec < gameString_aUnknown + GAMESTRING_MAX_UNKNOWN;
}

GameStringRecord* Find(const char (&key)[GAMESTRING_KEY_SIZE])
{
    if (!gameString_pStrings) return nullptr;
    return static_cast<GameStringRecord*>(stdHashtable_Find(gameString_pStrings, key));
}

// Stores a record in one of the two pools and makes it the key's text.
GameStringRecord* Store(GameStringRecord* pool, int& count, int capacity, const char (&key)[GAMESTRING_KEY_SIZE],
                        const char* text, size_t length)
{
    if (!gameString_pStrings || count >= capacity) return nullptr;
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    GameStringRecord* rec = &pool[count];
    std::memcpy(rec->key, key, sizeof rec->key);
    rec->pText = copy;
    // The replaced record stays in its pool, unreachable, so texts handed out
    // earlier stay valid.
    if (stdHashtable_Find(gameString_pStrings, rec->key)) stdHashtable_Remove(gameString_pStrings, rec->key);
    if (!stdHashtable_Insert(gameString_pStrings, rec->key, rec)) {
        std::free(copy);
        rec->pText = nullptr;
        return nullptr;
    }
    ++count;
    return rec;
}

GameStringRecord* StoreText(const char (&key)[GAMESTRING_KEY_SIZE], const char* text, size_t length)
{
    return Store(gameString_aStrings, gameString_numStrings, GAMESTRING_MAX_STRINGS, key, text, length);
}

// The record of a key, echoing the key as its own text when it has none.
const GameStringRecord* Lookup(const char* key)
{
    char folded[GAMESTRING_KEY_SIZE];
    CopyKey(folded, key);
    if (const GameStringRecord* rec = Find(folded)) return rec;
    const GameStringRecord* echo =
        Store(gameString_aUnknown, gameString_numUnknown, GAMESTRING_MAX_UNKNOWN, folded, key, std::strlen(key));
    if (!echo && gameString_numUnknown >= GAMESTRING_MAX_UNKNOWN && !gameString_bEchoesFullSaid) {
        // Said once: a further missing key still shows itself, from a store
        // kept outside the table.
        stdDebug_Printf("gameString", 0, "%d keys without a text have been asked for; %.31s and later ones are kept apart\n",
                        GAMESTRING_MAX_UNKNOWN, folded);
        gameString_bEchoesFullSaid = 1;
    }
    return echo;
}

// The key shown as its own text when no echo record is left for it.
const char* OverflowEcho(const char* key)
{
    char folded[GAMESTRING_KEY_SIZE];
    CopyKey(folded, key);
    const size_t length = strnlen(key, GAMESTRING_LINE_SIZE - 1);
    auto it = gameString_overflow.find(folded);
    if (it != gameString_overflow.end()) return it->second.c_str();
    if (gameString_overflow.size() < GAMESTRING_MAX_OVERFLOW)
        return gameString_overflow.emplace(folded, std::string(key, length)).first->second.c_str();
    char* slot = gameString_aRing[gameString_ringNext];
    gameString_ringNext = (gameString_ringNext + 1) % GAMESTRING_RING_SIZE;
    std::memcpy(slot, key, length);
    slot[length] = '\0';
    return slot;
}

enum class LineResult { Added, Nothing, NoText, NoRoom };

// One line of a table, without its line end.
LineResult ParseLine(const char* line, const char*& keyStart, size_t& keyLength)
{
    const char* p = line;
    while (IsBlank(*p)) ++p;
    keyStart = p;
    keyLength = 0;
    if (*p == '\0' || *p == '#' || (p[0] == '/' && p[1] == '/')) return LineResult::Nothing;
    while (*p && !IsBlank(*p)) ++p;
    keyLength = static_cast<size_t>(p - keyStart);
    char key[GAMESTRING_KEY_SIZE];
    // A longer key is cut; the rest of its token is not part of the text.
    CopyKey(key, keyStart, keyLength);
    while (IsBlank(*p)) ++p;
    const char* textStart = p;
    while (*p) ++p;
    if (p == textStart) return LineResult::NoText;
    return StoreText(key, textStart, static_cast<size_t>(p - textStart)) ? LineResult::Added : LineResult::NoRoom;
}

// Lines end in a line feed, a carriage return and line feed, or a carriage
// return alone, as editors on any system save them; a UTF-8 byte-order mark
// in front of the first key is not part of it. A line that gives nothing it
// seems meant to give is reported with the table's name and its number.
uint32_t ParseTable(const char* fileName, const char* pData, size_t size)
{
    uint32_t added = 0;
    char line[GAMESTRING_LINE_SIZE];
    size_t pos = (size >= 3 && !std::memcmp(pData, "\xEF\xBB\xBF", 3)) ? 3 : 0;
    for (int number = 1; pos < size; ++number) {
        // A line holds at most 1023 characters; the rest of a longer one is dropped.
        size_t n = 0;
        bool bLong = false, bNul = false;
        for (; pos < size && pData[pos] != '\n' && pData[pos] != '\r'; ++pos) {
            if (n == GAMESTRING_LINE_SIZE - 1) {
                bLong = true;
                continue;
            }
            if (pData[pos] == '\0') bNul = true;
            line[n++] = pData[pos];
        }
        line[n] = '\0';
        if (pos < size && pData[pos] == '\r') {
            ++pos;
            if (pos < size && pData[pos] == '\n') ++pos;  // CR LF is one line end
        } else if (pos < size) {
            ++pos;  // LF
        }
        const char* key = line;
        size_t keyLength = 0;
        if (bNul) {
            stdDebug_Printf(fileName, number, "a NUL byte in the line: the line is not read\n");
            continue;
        }
        const LineResult r = ParseLine(line, key, keyLength);
        const int shown = static_cast<int>(keyLength < 64 ? keyLength : 64);
        if (r == LineResult::Added) ++added;
        if (r == LineResult::NoText) stdDebug_Printf(fileName, number, "key %.*s has no text\n", shown, key);
        if (r == LineResult::NoRoom) stdDebug_Printf(fileName, number, "no room left for key %.*s\n", shown, key);
        if (bLong) stdDebug_Printf(fileName, number, "the line is longer than %d characters; the rest is dropped\n",
                                   GAMESTRING_LINE_SIZE - 1);
    }
    return added;
}

bool IsLoaded(const char (&name)[GAMESTRING_KEY_SIZE])
{
    return gameString_pFiles && stdHashtable_Find(gameString_pFiles, name) != nullptr;
}

void RecordFile(const char (&name)[GAMESTRING_KEY_SIZE], uint32_t added)
{
    GameStringFile* file = &gameString_aFiles[gameString_numFiles];
    std::memcpy(file->name, name, sizeof file->name);
    file->numStrings = added;
    // The value is the file's record, never null, so a table that added no
    // texts is still known as loaded and is not read again.
    if (stdHashtable_Insert(gameString_pFiles, file->name, file)) ++gameString_numFiles;
}

// No room for another table: said on the error stream, so a chronicle's
// texts that never show are not a mystery.
bool TablesFull(const char* name)
{
    if (gameString_numFiles < GAMESTRING_MAX_FILES) return false;
    stdDebug_Printf(name, 0, "not loaded: %d string tables are loaded already\n", GAMESTRING_MAX_FILES);
    return true;
}

void Append(char* out, size_t& pos, const char* text)
{
    while (*text && pos < GAMESTRING_RESULT_SIZE - 1) out[pos++] = *text++;
}

int ParseItems(const char* arguments)
{
    int count = 0;
    Item* current = nullptr;
    size_t length = 0;
    const char* p = arguments;
    while (*p) {
        if (p[0] == '%' && p[1] == '%') {
            // A doubled "%" is a "%" inside an item's text.
            if (current && length < GAMESTRING_ITEM_SIZE - 1) current->text[length++] = '%';
            p += 2;
        } else if (p[0] == '%') {
            if (p[1] == '\0') break;
            if (current) current->text[length] = '\0';
            current = count < GAMESTRING_MAX_ITEMS ? &gameString_aItems[count++] : nullptr;
            if (current) current->letter = p[1];
            length = 0;
            p += 2;
        } else {
            if (current && length < GAMESTRING_ITEM_SIZE - 1) current->text[length++] = *p;
            ++p;
        }
    }
    if (current) current->text[length] = '\0';
    return count;
}

}  // namespace

int gameString_Startup()
{
    if (gameString_bStartup) return 1;
    gameString_pStrings = stdHashtable_Create(GAMESTRING_MAX_STRINGS, "gameString - Strings");
    gameString_pFiles = stdHashtable_Create(24, "gameString - Files");
    if (!gameString_pStrings || !gameString_pFiles) {
        if (gameString_pStrings) stdHashtable_Destroy(gameString_pStrings);
        if (gameString_pFiles) stdHashtable_Destroy(gameString_pFiles);
        gameString_pStrings = nullptr;
        gameString_pFiles = nullptr;
        return 0;
    }
    gameString_numStrings = 0;
    gameString_numUnknown = 0;
    gameString_numFiles = 0;
    gameString_overflow.clear();
    gameString_ringNext = 0;
    gameString_bEchoesFullSaid = 0;
    gameString_bStartup = 1;
    gameString_LoadFile("system");
    gameString_LoadFile("game");
    gameString_LoadFile("effects");
    gameString_LoadFile("chronicles");
    return 1;
}

int gameString_Shutdown()
{
    if (!gameString_bStartup) return 1;
    for (int i = 0; i < gameString_numStrings; ++i) {
        std::free(gameString_aStrings[i].pText);
        gameString_aStrings[i] = GameStringRecord{};
    }
    for (int i = 0; i < gameString_numUnknown; ++i) {
        std::free(gameString_aUnknown[i].pText);
        gameString_aUnknown[i] = GameStringRecord{};
    }
    gameString_numStrings = 0;
    gameString_numUnknown = 0;
    gameString_numFiles = 0;
    gameString_overflow.clear();
    gameString_ringNext = 0;
    stdHashtable_Destroy(gameString_pStrings);
    stdHashtable_Destroy(gameString_pFiles);
    gameString_pStrings = nullptr;
    gameString_pFiles = nullptr;
    gameString_bEchoesFullSaid = 0;
    gameString_bStartup = 0;
    return 1;
}

int gameString_LoadText(const char* name, const char* pData, size_t size)
{
    if (!STD_ASSERT(gameString_bStartup) || !name || (!pData && size)) return 0;
    char folded[GAMESTRING_KEY_SIZE];
    CopyKey(folded, name);
    if (IsLoaded(folded)) return 1;
    if (TablesFull(name)) return 0;
    uint32_t added = ParseTable(name, pData, size);
    RecordFile(folded, added);
    return 1;
}

int gameString_LoadFile(const char* name)
{
    if (!gameString_bStartup || !name) return 0;
    char folded[GAMESTRING_KEY_SIZE];
    CopyKey(folded, name);
    if (IsLoaded(folded)) return 1;
    if (TablesFull(name)) return 0;
    char path[GAMESTRING_KEY_SIZE + 8];
    std::memcpy(path, folded, sizeof folded);
    stdPath_AddExtension(path, sizeof path, "kls");
    StdFileHandle h = stdFile_Open(path, "rt", FILE_CATEGORY_STRINGS);
    if (!h) return 0;
    char where[STDFILE_PATH_LEN];
    stdFile_GetPath(h, where);
    std::vector<uint8_t> bytes;
    int bRead = stdFile_ReadAll(h, bytes, GAMESTRING_MAX_FILE_BYTES);
    stdFile_Close(h);
    if (!bRead) return 0;
    uint32_t added = ParseTable(where, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    RecordFile(folded, added);
    return 1;
}

const char* gameString_Get(const char* key)
{
    if (!key) return gameString_aBlank;
    const GameStringRecord* rec = Lookup(key);
    if (rec) return rec->pText;
    // The key itself, as a missing translation shows; blank only before the
    // tables are made.
    return gameString_pStrings ? OverflowEcho(key) : gameString_aBlank;
}

const char* gameString_Format(const char* key, const char* arguments)
{
    if (!arguments) return gameString_Get(key);
    if (!key) return gameString_aBlank;
    int numItems = ParseItems(arguments);

    const GameStringRecord* rec = Lookup(key);
    size_t o = 0;
    if (!rec || IsEcho(rec)) {
        // A key with no text is shown as it was given (also when no echo
        // could be stored); it came from a caller, not from a table, so its
        // "%" signs are not placeholders.
        Append(gameString_aResult, o, key);
        gameString_aResult[o] = '\0';
        return gameString_aResult;
    }
    stdString_Copy(gameString_aTemplate, sizeof gameString_aTemplate, rec->pText);

    for (const char* t = gameString_aTemplate; *t && o < GAMESTRING_RESULT_SIZE - 1;) {
        if (t[0] != '%' || !IsLetter(t[1])) {
            // A "%" that is not followed by a letter is an ordinary character.
            gameString_aResult[o++] = *t++;
            continue;
        }
        char letter = t[1];
        t += 2;
        for (int i = 0; i < numItems; ++i) {
            if (gameString_aItems[i].letter != letter) continue;
            const char* text = gameString_aItems[i].text;
            if (letter >= 'a' && letter <= 'z') {
                // Looked up without storing: a text that is no key comes out unchanged.
                char folded[GAMESTRING_KEY_SIZE];
                CopyKey(folded, text);
                if (const GameStringRecord* found = Find(folded)) text = found->pText;
            }
            Append(gameString_aResult, o, text);
            break;
        }
    }
    gameString_aResult[o] = '\0';
    return gameString_aResult;
}

int gameString_Add(const char* key, const char* text)
{
    if (!gameString_bStartup || !key || !text) return 0;
    char folded[GAMESTRING_KEY_SIZE];
    CopyKey(folded, key);
    if (Find(folded)) return 0;
    return StoreText(folded, text, std::strlen(text)) ? 1 : 0;
}

int gameString_AppendArgument(char* arguments, size_t size, char letter, const char* text)
{
    if (!arguments || !text || letter == '\0' || letter == '%') return 0;
    size_t used = strnlen(arguments, size);
    if (used >= size) return 0;
    size_t need = used + 2;
    for (const char* p = text; *p; ++p) need += *p == '%' ? 2 : 1;
    if (need + 1 > size) return 0;
    char* out = arguments + used;
    *out++ = '%';
    *out++ = letter;
    for (const char* p = text; *p; ++p) {
        *out++ = *p;
        if (*p == '%') *out++ = '%';
    }
    *out = '\0';
    return 1;
}
