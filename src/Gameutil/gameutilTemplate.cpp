#include "Gameutil/gameutilTemplate.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/stdBytes.h"
#include "base/stdDebug.h"
#if __has_include("base/stdFile.h")
#include "base/stdFile.h"
#define GAMETEMPLATE_HAVE_STDFILE 1
#endif

int gameutilTemplate_bStartup = 0;

namespace {

// Keys are folded to lower case with ASCII rules, never the locale's.
std::string FoldKey(const char* s, size_t maxLen) {
    std::string k;
    for (size_t i = 0; i < maxLen && s[i]; ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        k.push_back(c);
    }
    return k;
}

std::unordered_map<std::string, GameTemplateFile*>* g_pFiles = nullptr;  // "gameTemplate - Files"
std::unordered_map<std::string, GameTemplate*>* g_pTemplates = nullptr;  // "gameTemplate - Templates"
GameTemplateFile* g_aSlots[GAMETEMPLATE_MAXFILES] = {};
uint32_t g_numFiles = 0;

void CopyName(char out[GAMETEMPLATE_NAMELEN], const char* in) {
    size_t n = strnlen(in, GAMETEMPLATE_NAMELEN - 1);
    std::memcpy(out, in, n);
    out[n] = 0;
}

// The file name as tables know it: at most 127 characters, "KOT" appended
// when the name has no extension.
std::string MakeFileName(const char* pFilename) {
    std::string n(pFilename, strnlen(pFilename, 127));
    size_t slash = n.find_last_of("\\/");
    size_t dot = n.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) n += ".KOT";
    return n;
}

void FreeFile(GameTemplateFile* f) {
    for (uint32_t i = 0; i < f->numTemplates; ++i) delete[] f->aTemplates[i].aModifiers;
    delete[] f->aTemplates;
    delete f;
}

}  // namespace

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
    g_pFiles = new std::unordered_map<std::string, GameTemplateFile*>();
    g_pTemplates = new std::unordered_map<std::string, GameTemplate*>();
    g_pFiles->reserve(32);
    g_pTemplates->reserve(512);
    std::memset(g_aSlots, 0, sizeof(g_aSlots));
    g_numFiles = 0;
    gameutilTemplate_bStartup = 1;

    // Load failures do not stop start-up: a tree may lack any of these.
    static const char* const kStandard[] = {"global", "darkAges", "modernDay", "multiplayer"};
    for (const char* n : kStandard) gameutilTemplate_LoadFile(n);
#ifdef GAMETEMPLATE_HAVE_STDFILE
    int count = stdFile_ListByExtension("misc\\templates", "kot");
    std::vector<std::string> extra;
    for (int i = 0; i < count && i < STDFILE_MAX_LIST; ++i)
        if (stdFile_aListNames[i][0] == '_') extra.emplace_back(stdFile_aListNames[i]);
    for (const std::string& n : extra) gameutilTemplate_LoadFile(n.c_str());
#endif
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
    for (auto& kv : *g_pFiles) FreeFile(kv.second);
    delete g_pFiles;
    delete g_pTemplates;
    g_pFiles = nullptr;
    g_pTemplates = nullptr;
    g_numFiles = 0;
    gameutilTemplate_bStartup = 0;
    return 1;
}

GameTemplateFile* gameutilTemplate_FindFile(const char* pFilename) {
    if (!gameutilTemplate_bStartup || !pFilename) return nullptr;
    auto it = g_pFiles->find(FoldKey(MakeFileName(pFilename).c_str(), 127));
    return it == g_pFiles->end() ? nullptr : it->second;
}

GameTemplateFile* gameutilTemplate_LoadBuffer(const char* pFilename, const void* data, size_t size) {
    if (!STD_ASSERT(pFilename) || !STD_ASSERT(gameutilTemplate_bStartup)) return nullptr;
    std::string fileName = MakeFileName(pFilename);
    std::string fileKey = FoldKey(fileName.c_str(), 127);
    auto found = g_pFiles->find(fileKey);
    if (found != g_pFiles->end()) return found->second;

    StdByteReader r(data, size);
    r.U32();  // meaning unknown; read and not checked
    uint32_t version = r.U32();
    if (!r.Ok() || version != GAMETEMPLATE_VERSION) return nullptr;
    uint32_t n = r.U32();
    if (!r.Ok() || n == 0) return nullptr;
    // Every index entry must be in the file before anything is allocated.
    if (!r.CanHold(n, GAMETEMPLATE_INDEXSIZE)) return nullptr;

    GameTemplateFile* file = new GameTemplateFile();
    CopyName(file->name, fileName.c_str());
    file->aTemplates = new GameTemplate[n]();
    file->numTemplates = n;

    std::vector<std::string> inserted;
    for (uint32_t i = 0; i < n; ++i) {
        GameTemplate& t = file->aTemplates[i];
        char raw[GAMETEMPLATE_NAMELEN];
        r.FixedString(raw, sizeof(raw), GAMETEMPLATE_NAMELEN);  // cut at 31, NUL or not
        std::string key = FoldKey(raw, GAMETEMPLATE_NAMELEN - 1);
        CopyName(t.name, key.c_str());
        t.fileOffset = r.U32();
        if (!r.Ok()) {
            for (const std::string& k : inserted) g_pTemplates->erase(k);
            FreeFile(file);
            return nullptr;
        }
        // The first template loaded under a name keeps it.
        if (g_pTemplates->emplace(key, &t).second) inserted.push_back(key);
    }

    for (uint32_t i = 0; i < n; ++i) {
        GameTemplate& t = file->aTemplates[i];
        StdByteReader m(data, size);
        if (!m.Seek(t.fileOffset)) continue;
        uint32_t count = m.U32();
        // A list that runs past the end of the file leaves the template empty.
        if (!m.Ok() || count == 0 || !m.CanHold(count, GAMETEMPLATE_MODIFIERSIZE)) continue;
        t.aModifiers = new GameTemplateModifier[count]();
        for (uint32_t k = 0; k < count; ++k) {
            t.aModifiers[k].id = m.U32();
            m.Bytes(t.aModifiers[k].value, sizeof(t.aModifiers[k].value));
        }
        t.numModifiers = count;
    }

    g_pFiles->emplace(fileKey, file);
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
#ifndef GAMETEMPLATE_HAVE_STDFILE
    return nullptr;
#else
    std::string fileName = MakeFileName(pFilename);
    StdFileHandle h = stdFile_Open(fileName.c_str(), "rb", FILE_CATEGORY_TEMPLATES);
    if (!h) return nullptr;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    for (;;) {
        size_t got = stdFile_Read(chunk, 1, sizeof(chunk), h);
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (got < sizeof(chunk)) break;
    }
    stdFile_Close(h);
    return gameutilTemplate_LoadBuffer(fileName.c_str(), bytes.data(), bytes.size());
#endif
}

int gameutilTemplate_UnloadFile(const char* pFilename) {
    if (!gameutilTemplate_bStartup || !pFilename) return 0;
    std::string fileKey = FoldKey(MakeFileName(pFilename).c_str(), 127);
    auto it = g_pFiles->find(fileKey);
    if (it == g_pFiles->end()) return 0;
    GameTemplateFile* file = it->second;
    g_pFiles->erase(it);
    for (GameTemplateFile*& slot : g_aSlots)
        if (slot == file) slot = nullptr;
    // Only names this file owns leave the table: a name another file won
    // stays findable under that file's template.
    for (uint32_t i = 0; i < file->numTemplates; ++i) {
        auto t = g_pTemplates->find(file->aTemplates[i].name);
        if (t != g_pTemplates->end() && t->second == &file->aTemplates[i]) g_pTemplates->erase(t);
    }
    if (g_numFiles) --g_numFiles;
    FreeFile(file);
    return 1;
}

GameTemplate* gameutilTemplate_Find(const char* pName) {
    if (!STD_ASSERT(pName) || !STD_ASSERT(gameutilTemplate_bStartup)) return nullptr;
    auto it = g_pTemplates->find(FoldKey(pName, GAMETEMPLATE_NAMELEN - 1));
    return it == g_pTemplates->end() ? nullptr : it->second;
}
