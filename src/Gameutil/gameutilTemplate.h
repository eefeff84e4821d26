#pragma once
// Template files (.kot): the named recipes every thing is made from.
//
// A template file holds an index of template names, each pointing at a list
// of modifiers {id, 32-byte value}. Every template of every loaded file sits in
// one table by lower-cased name; the first file to define a name keeps it.
// Files are loaded at start-up and when a scene or chronicle names them, and a
// file's templates leave the table when the file is unloaded. Things keep
// templates (what they leave when destroyed, what a weapon fires, ...) past
// the scene that loaded them: they hold them through GameTemplateRef, and an
// unloaded file whose templates are still held stays in memory, out of the
// table, until the last hold goes.

#include <cstddef>
#include <cstdint>

constexpr uint32_t GAMETEMPLATE_VERSION = 1;
constexpr int GAMETEMPLATE_NAMELEN = 32;        // char fields; 31 characters and a NUL
constexpr int GAMETEMPLATE_MAXFILES = 64;
constexpr uint32_t GAMETEMPLATE_MODIFIERSIZE = 36;  // u32 id + char[32] value
constexpr uint32_t GAMETEMPLATE_INDEXSIZE = 36;     // char[32] name + u32 offset

// One modifier as stored in template and scene files. The value is read by
// the modifier's definition: text, int, float, "4 bytes" or vector.
struct GameTemplateModifier {
    uint32_t id = 0;
    char value[32] = {};

    int32_t IntValue() const;
    float FloatValue() const;
    uint32_t RawValue() const;  // the first four bytes, unchanged
    float FloatAt(int index) const;  // index 0..7
    // The value as text, cut at 31 characters even without a terminator.
    void StringValue(char out[GAMETEMPLATE_NAMELEN]) const;
};
static_assert(sizeof(GameTemplateModifier) == 36, "a modifier is 36 bytes in files");

struct GameTemplateFile;

struct GameTemplate {
    char name[GAMETEMPLATE_NAMELEN] = {};  // lower-cased
    uint32_t reserved = 0;
    uint32_t fileOffset = 0;
    uint32_t numModifiers = 0;
    GameTemplateModifier* aModifiers = nullptr;  // its file's; entries of one list share it
    GameTemplateFile* pFile = nullptr;  // the file that owns it; null for a template of no file

    const GameTemplateModifier* GetModifier(uint32_t id) const;
};

struct GameTemplateFile {
    char name[GAMETEMPLATE_NAMELEN] = {};
    GameTemplate* aTemplates = nullptr;  // owned array
    uint32_t numTemplates = 0;
    uint32_t numHolds = 0;  // GameTemplateRefs to its templates
    bool bUnloaded = false;  // out of the tables, kept only for its holds
};

// Holds on a template's file: while any is held, unloading the file keeps
// its memory. Null and templates of no file are held for nothing.
void gameutilTemplate_Hold(GameTemplate* pTemplate);
void gameutilTemplate_Drop(GameTemplate* pTemplate);
// Files unloaded but still held (0 once every hold is gone).
uint32_t gameutilTemplate_NumHeldUnloaded();

// A template pointer that keeps its template alive: a counted hold, taken
// and given back as the pointer is set, copied and destroyed.
class GameTemplateRef {
public:
    GameTemplateRef() = default;
    GameTemplateRef(GameTemplate* t) : p_(t) { gameutilTemplate_Hold(p_); }
    GameTemplateRef(const GameTemplateRef& o) : p_(o.p_) { gameutilTemplate_Hold(p_); }
    GameTemplateRef& operator=(const GameTemplateRef& o) { return *this = o.p_; }
    GameTemplateRef& operator=(GameTemplate* t) {
        gameutilTemplate_Hold(t);
        gameutilTemplate_Drop(p_);
        p_ = t;
        return *this;
    }
    ~GameTemplateRef() { gameutilTemplate_Drop(p_); }
    operator GameTemplate*() const { return p_; }
    GameTemplate* operator->() const { return p_; }
    GameTemplate* Get() const { return p_; }

private:
    GameTemplate* p_ = nullptr;
};

int gameutilTemplate_Startup();
int gameutilTemplate_Shutdown();
GameTemplateFile* gameutilTemplate_LoadFile(const char* pFilename);
// The same from bytes already in memory (the reader behind LoadFile).
GameTemplateFile* gameutilTemplate_LoadBuffer(const char* pFilename, const void* data, size_t size);
int gameutilTemplate_UnloadFile(const char* pFilename);
GameTemplate* gameutilTemplate_Find(const char* pName);
// Calls pfn once for every template the table finds by name (the one that
// keeps each name), in no particular order.
void gameutilTemplate_ForEach(void (*pfn)(GameTemplate* pTemplate, void* pArg), void* pArg);
GameTemplateFile* gameutilTemplate_FindFile(const char* pFilename);

extern int gameutilTemplate_bStartup;
