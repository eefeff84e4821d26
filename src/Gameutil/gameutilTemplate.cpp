#include "Gameutil/gameutilTemplate.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/stdBytes.h"
#include "base/stdDebug.h"
#include "base/stdHashtable.h"
#include "base/stdString.h"
#include "base/stdFile.h"

int gameutilTemplate_bStartup = 0;

namespace {

// Names are folded to lower case with ASCII rules, never the locale's.
std::string FoldKey(const char* s, size_t maxLen) {
    std::string k;
    for (size_t i = 0; i < maxLen && s[i]; ++i) k.push_back(stdString_FoldChar(s[i]));
    return k;
}

// Both tables are keyed by the names inside the records they hold.
StdHashtable* g_pFiles = nullptr;
StdHashtable* g_pTemplates = nullptr;
GameTemplateFile* g_aSlots[GAMETEMPLATE_MAXFILES] = {};
uint32_t g_numFiles = 0;
// Every loaded file, in the order it was loaded: the first file loaded that
// defines a name is the one whose template the name finds.
std::vector<GameTemplateFile*> g_loadOrder;
// Unloaded files kept for their holds. Not reset by shutdown: a thing that
// outlives the module still gives its hold back safely.
std::vector<GameTemplateFile*> g_heldUnloaded;
// Each file's modifier lists, each distinct list once (index entries that
// point at one list share it); they go when their file is freed, so like
// the held files they may outlive shutdown.
std::unordered_map<const GameTemplateFile*, std::vector<std::unique_ptr<GameTemplateModifier[]>>> g_lists;

void CopyName(char out[GAMETEMPLATE_NAMELEN], const char* in) {
    size_t n = strnlen(in, GAMETEMPLATE_NAMELEN - 1);
    std::memcpy(out, in, n);
    out[n] = 0;
}

// The file name: at most 127 characters, "KOT" appended when the name has
// no extension.
std::string MakeFileName(const char* pFilename) {
    std::string n(pFilename, strnlen(pFilename, 127));
    size_t slash = n.find_last_of("\\/");
    size_t dot = n.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) n += ".KOT";
    return n;
}

// The files table knows a file by the name its record keeps (31 characters).
std::string FileKey(const char* pFilename) {
    std::string n = MakeFileName(pFilename);
    if (n.size() > GAMETEMPLATE_NAMELEN - 1) n.resize(GAMETEMPLATE_NAMELEN - 1);
    return n;
}

void FreeFile(GameTemplateFile* f) {
    g_lists.erase(f);
    delete[] f->aTemplates;
    delete f;
}

}  // namespace

void gameutilTemplate_Hold(GameTemplate* t) {
    if (t && t->pFile) ++t->pFile->numHolds;
}

void gameutilTemplate_Drop(GameTemplate* t) {
    if (!t || !t->pFile) return;
    GameTemplateFile* f = t->pFile;
    if (!STD_ASSERT(f->numHolds > 0)) return;
    if (--f->numHolds || !f->bUnloaded) return;
    for (size_t i = 0; i < g_heldUnloaded.size(); ++i) {
        if (g_heldUnloaded[i] != f) continue;
        g_heldUnloaded.erase(g_heldUnloaded.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    FreeFile(f);
}

uint32_t gameutilTemplate_NumHeldUnloaded() { return static_cast<uint32_t>(g_heldUnloaded.size()); }

int32_t GameTemplateModifier::IntValue() const { return static_cast<int32_t>(RawValue()); }

uint32_t GameTemplateModifier::RawValue() const {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(value);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

float GameTemplateModifier::FloatAt(int index) const {
    if (index < 0 || index >= 8) return 0.0f;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(value) + 4 * index;
    uint32_t u = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                 (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

float GameTemplateModifier::FloatValue() const { return FloatAt(0); }

void GameTemplateModifier::StringValue(char out[GAMETEMPLATE_NAMELEN]) const {
    size_t n = strnlen(value, GAMETEMPLATE_NAMELEN - 1);
    std::memcpy(out, value, n);
    out[n] = 0;
}

const GameTemplateModifier* GameTemplate::GetModifier(uint32_t id) const {
    for (uint32_t i = 0; i < numModifiers; ++i)
        if (aModifiers[i].id == id) return &aModifiers[i];
    return nullptr;
}

int gameutilTemplate_Startup() {
    STD_ASSERT(!gameutilTemplate_bStartup);
    if (gameutilTemplate_bStartup) return 1;
    g_pFiles = stdHashtable_Create(32, "gameTemplate - Files");
    g_pTemplates = stdHashtable_Create(512, "gameTemplate - Templates");
    if (!g_pFiles || !g_pTemplates) {
        stdHashtable_Destroy(g_pFiles);
        stdHashtable_Destroy(g_pTemplates);
        g_pFiles = g_pTemplates = nullptr;
        return 0;
    }
    std::memset(g_aSlots, 0, sizeof(g_aSlots));
    g_numFiles = 0;
    g_loadOrder.clear();
    gameutilTemplate_bStartup = 1;

    // Load failures do not stop start-up: a tree may lack any of these.
    static const char* const kStandard[] = {"global", "darkAges", "modernDay", "multiplayer"};
    for (const char* n : kStandard) gameutilTemplate_LoadFile(n);
    int count = stdFile_ListByExtension("misc\\templates", "kot");
    std::vector<std::string> extra;
    for (int i = 0; i < count && i < static_cast<int>(STDFILE_MAX_LIST); ++i)
        if (stdFile_aListNames[i][0] == '_') extra.emplace_back(stdFile_aListNames[i]);
    for (const std::string& n : extra) gameutilTemplate_LoadFile(n.c_str());
    return 1;
}

int gameutilTemplate_Shutdown() {
    STD_ASSERT(gameutilTemplate_bStartup);
    if (!gameutilTemplate_bStartup) return 1;
    for (GameTemplateFile*& slot : g_aSlots) {
        if (slot) gameutilTemplate_UnloadFile(slot->name);
        slot = nullptr;
    }
    // Files past the 64 slots stay untracked until here; free them too so
    // nothing outlives the tables.
    std::vector<GameTemplateFile*> left;
    for (uint32_t b = 0; b < g_pFiles->numBuckets; ++b)
        for (StdHashtableNode* n = g_pFiles->apBuckets[b]; n; n = n->pNext)
            left.push_back(static_cast<GameTemplateFile*>(n->pValue));
    for (GameTemplateFile* f : left) gameutilTemplate_UnloadFile(f->name);
    stdHashtable_Destroy(g_pFiles);
    stdHashtable_Destroy(g_pTemplates);
    g_pFiles = nullptr;
    g_pTemplates = nullptr;
    g_numFiles = 0;
    g_loadOrder.clear();
    gameutilTemplate_bStartup = 0;
    return 1;
}

GameTemplateFile* gameutilTemplate_FindFile(const char* pFilename) {
    if (!gameutilTemplate_bStartup || !pFilename) return nullptr;
    return static_cast<GameTemplateFile*>(stdHashtable_Find(g_pFiles, FileKey(pFilename).c_str()));
}

namespace {

GameTemplateFile* Refuse(const char* pFilename, const char* pWhy)
{
    stdDebug_Printf(pFilename, 0, "template file refused: %s\n", pWhy);
    return nullptr;
}

}  // namespace

GameTemplateFile* gameutilTemplate_LoadBuffer(const char* pFilename, const void* data, size_t size) {
    if (!STD_ASSERT(pFilename) || !STD_ASSERT(gameutilTemplate_bStartup)) return nullptr;
    if (GameTemplateFile* loaded = gameutilTemplate_FindFile(pFilename)) return loaded;
    std::string fileName = FileKey(pFilename);

    StdByteReader r(data, size);
    r.U32();  // meaning unknown; read and not checked
    uint32_t version = r.U32();
    if (!r.Ok() || version != GAMETEMPLATE_VERSION)
        return Refuse(pFilename, "no header of the template version");
    uint32_t n = r.U32();
    if (!r.Ok() || n == 0) return Refuse(pFilename, "no templates");
    // Every index entry must be in the file before anything is allocated.
    if (!r.CanHold(n, GAMETEMPLATE_INDEXSIZE)) return Refuse(pFilename, "the index runs past the end of the file");

    GameTemplateFile* file = new GameTemplateFile();
    CopyName(file->name, fileName.c_str());
    file->aTemplates = new GameTemplate[n]();
    file->numTemplates = n;

    std::vector<GameTemplate*> inserted;
    for (uint32_t i = 0; i < n; ++i) {
        GameTemplate& t = file->aTemplates[i];
        t.pFile = file;
        char raw[GAMETEMPLATE_NAMELEN];
        r.FixedString(raw, sizeof(raw), GAMETEMPLATE_NAMELEN);  // cut at 31, NUL or not
        std::string key = FoldKey(raw, GAMETEMPLATE_NAMELEN - 1);
        CopyName(t.name, key.c_str());
        t.fileOffset = r.U32();
        if (!r.Ok()) {
            for (GameTemplate* k : inserted) stdHashtable_Remove(g_pTemplates, k->name);
            FreeFile(file);
            return Refuse(pFilename, "the index is cut short");
        }
        // The first template loaded under a name keeps it.
        if (stdHashtable_Insert(g_pTemplates, t.name, &t)) inserted.push_back(&t);
    }

    // Many index entries may point at one list: each distinct list is read
    // once and its entries share it. All lists together never hold more
    // modifiers than the file has room for, so a small file cannot make the
    // reader take gigabytes.
    uint64_t budget = size / GAMETEMPLATE_MODIFIERSIZE;
    std::unordered_map<uint32_t, std::pair<GameTemplateModifier*, uint32_t>> read;  // by offset
    for (uint32_t i = 0; i < n; ++i) {
        GameTemplate& t = file->aTemplates[i];
        if (auto it = read.find(t.fileOffset); it != read.end()) {
            t.aModifiers = it->second.first;
            t.numModifiers = it->second.second;
            continue;
        }
        StdByteReader m(data, size);
        uint32_t count = m.Seek(t.fileOffset) ? m.U32() : 0;
        // A list that runs past the end of the file (or past what the file
        // can hold in all) leaves the template empty, and says so.
        if (!m.Ok() || (count && (!m.CanHold(count, GAMETEMPLATE_MODIFIERSIZE) || count > budget))) {
            stdDebug_Printf(pFilename, 0, "template file: the modifier list of %s lies past the end; the template is empty\n",
                            t.name);
            continue;
        }
        if (count == 0) continue;
        budget -= count;
        g_lists[file].emplace_back(new GameTemplateModifier[count]());
        t.aModifiers = g_lists[file].back().get();
        for (uint32_t k = 0; k < count; ++k) {
            t.aModifiers[k].id = m.U32();
            m.Bytes(t.aModifiers[k].value, sizeof(t.aModifiers[k].value));
        }
        t.numModifiers = count;
        read.emplace(t.fileOffset, std::make_pair(t.aModifiers, count));
    }

    stdHashtable_Insert(g_pFiles, file->name, file);
    g_loadOrder.push_back(file);
    for (GameTemplateFile*& slot : g_aSlots) {
        if (!slot) {
            slot = file;
            break;
        }
    }
    ++g_numFiles;
    return file;
}

GameTemplateFile* gameutilTemplate_LoadFile(const char* pFilename) {
    if (!STD_ASSERT(pFilename) || !STD_ASSERT(gameutilTemplate_bStartup)) return nullptr;
    if (GameTemplateFile* f = gameutilTemplate_FindFile(pFilename)) return f;
    std::string fileName = MakeFileName(pFilename);
    std::vector<uint8_t> bytes;
    if (!stdFile_LoadFile(fileName.c_str(), FILE_CATEGORY_TEMPLATES, bytes)) return nullptr;
    return gameutilTemplate_LoadBuffer(fileName.c_str(), bytes.data(), bytes.size());
}

int gameutilTemplate_UnloadFile(const char* pFilename) {
    if (!gameutilTemplate_bStartup || !pFilename) return 0;
    GameTemplateFile* file = gameutilTemplate_FindFile(pFilename);
    if (!file) return 0;
    stdHashtable_Remove(g_pFiles, file->name);
    for (GameTemplateFile*& slot : g_aSlots)
        if (slot == file) slot = nullptr;
    // Only names this file owns leave the table: a name another file won
    // stays findable under that file's template.
    for (uint32_t i = 0; i < file->numTemplates; ++i) {
        GameTemplate* t = &file->aTemplates[i];
        if (stdHashtable_Find(g_pTemplates, t->name) == t) stdHashtable_Remove(g_pTemplates, t->name);
    }
    for (size_t i = 0; i < g_loadOrder.size(); ++i) {
        if (g_loadOrder[i] != file) continue;
        g_loadOrder.erase(g_loadOrder.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    // A name it gave up passes to the first file still loaded that defines
    // it, as if that file had been the first to load it: a scene's files
    // going away leave a chronicle's templates of the same names findable.
    for (GameTemplateFile* other : g_loadOrder)
        for (uint32_t i = 0; i < other->numTemplates; ++i)
            stdHashtable_Insert(g_pTemplates, other->aTemplates[i].name, &other->aTemplates[i]);
    if (g_numFiles) --g_numFiles;
    // Things still holding its templates keep the memory until they let go.
    if (file->numHolds) {
        file->bUnloaded = true;
        g_heldUnloaded.push_back(file);
        return 1;
    }
    FreeFile(file);
    return 1;
}

GameTemplate* gameutilTemplate_Find(const char* pName) {
    if (!STD_ASSERT(pName) || !STD_ASSERT(gameutilTemplate_bStartup)) return nullptr;
    return static_cast<GameTemplate*>(stdHashtable_Find(g_pTemplates, FoldKey(pName, GAMETEMPLATE_NAMELEN - 1).c_str()));
}

void gameutilTemplate_ForEach(void (*pfn)(GameTemplate*, void*), void* pArg) {
    if (!gameutilTemplate_bStartup || !pfn) return;
    for (uint32_t b = 0; b < g_pTemplates->numBuckets; ++b)
        for (StdHashtableNode* n = g_pTemplates->apBuckets[b]; n; n = n->pNext)
            pfn(static_cast<GameTemplate*>(n->pValue), pArg);
}
