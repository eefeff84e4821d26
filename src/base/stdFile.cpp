/*
 * Turns a data name into a numbered handle and sends later calls on that handle to a disk stream
 * or an archive member. Setting a root opens its archives; stdFile_Open joins the name to each
 * category folder and passes it to stdFile_OpenPath, which walks the roots and records what it
 * finds in a slot. The read, seek and end calls go through GetSlot and branch on bLoose, and the
 * whole-file readers are built on them. The tables are globals without locks, and stdFile_Open
 * steers the search through one of them, so calls must not overlap.
 */
#include "base/stdFile.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/stdDebug.h"
#include "base/stdDir.h"
#include "base/stdKob.h"
#include "base/stdPath.h"
#include "base/stdString.h"
#include "platform/platFile.h"

// Index order is search order: a file found under root 0 hides one of the same name under roots 1
// and 2.
StdFileRoot stdFile_aRoots[STDFILE_MAX_ROOTS];
// RootSearched reads this for root 2 only. It rests at 1; stdFile_Open may lower it to 0 for the
// length of one search and then puts it back.
int stdFile_bUseCDRoot = 1;
StdFileCategory stdFile_aCategories[FILE_CATEGORY_COUNT];
StdFileSlot stdFile_aOpenFiles[STDFILE_MAX_OPEN];
// One list shared by all callers. Each stdFile_ListByExtension call starts it afresh, so names
// must be copied out before the next call.
char stdFile_aListNames[STDFILE_MAX_LIST][STDFILE_LIST_NAME_LEN];
uint32_t stdFile_numListNames = 0;
int stdFile_bStartup = 0;

namespace {

// The order within a row is the order of search, so moving a folder can change which of two files
// with the same name is found. Unused places in a row are null and are skipped when the rows are
// copied.
const char* const kCategoryFolders[FILE_CATEGORY_COUNT][10] = {
    /* ANIMS */ {"3D\\Anims"},
    /* MATERIALS */ {"Ui\\Materials", "Ui\\Icons", "Materials", "3D\\Materials", "Materials\\General",
                     "Materials\\Vessany", "Materials\\Orlenz", "Materials\\Harrowgate", "Materials\\New_Caldera"},
    /* MODELS */ {"3D\\Models"},
    /* LEVELS */ {"Levels"},
    /* UI */ {"Ui", "Ui\\Materials", "Ui\\Icons"},
    /* RESERVED */ {},
    /* MOTIONS */ {"3D\\Motions"},
    /* TEMPLATES */ {"Misc\\Templates"},
    /* SCENES */ {"Scenes"},
    /* MISC */ {"Misc"},
    /* CHRONICLES */ {"Chronicles"},
    /* SOUNDS */ {"Sounds\\Objects", "Sounds\\Actors", "Sounds\\Voice", "Sounds\\Environment", "Sounds\\Gameplay",
                  "Misc\\Foley"},
    /* CONVERSATIONS */ {"Conversations"},
    /* STRINGS */ {"Strings", "Misc"},
    /* VOICES */ {"Strings"},
    /* TREASURE */ {"Misc"},
    /* AI */ {"Misc\\AI"},
    /* EXPLOSIONS */ {"Misc\\Explosions"},
    /* QUESTS */ {"Quests"},
    /* STORES */ {"Stores"},
    /* CHRONICLES2 */ {"Chronicles"},
    /* STRINGS2 */ {"Strings"},
    /* CRYPT */ {"Crypt"},
    /* VIDEO */ {"Video"},
    /* STREAMS */ {"Sounds\\Dialog", "Sounds\\StereoAmbient", "Sounds\\Music"},
};

// "r+" counts as writing too, through its "+", while "rb" does not. stdFile_OpenPath relies on
// this to keep modes that may change a file away from the archives.
bool IsWriteMode(const char* mode) { return mode && std::strpbrk(mode, "wa+") != nullptr; }

// A handle is the slot index plus one, so handle 1 is slot 0 and 0 is left to mean failure. The
// assertion's value is also the test: a bad or closed handle gives null here, and the callers turn
// that into their own failure value.
StdFileSlot* GetSlot(StdFileHandle h)
{
    if (!STD_ASSERT(h >= 1 && h <= STDFILE_MAX_OPEN)) return nullptr;
    StdFileSlot* s = &stdFile_aOpenFiles[h - 1];
    if (!STD_ASSERT(s->bInUse)) return nullptr;
    return s;
}

// Clearing the whole slot also clears bInUse, which frees the number for the next open. The member
// pointer may already be null when CloseArchives got there first, and then nothing is left to
// close.
void FreeSlot(StdFileSlot* s)
{
    if (s->bLoose) {
        if (s->pStream) platFile_Close(s->pStream);
    } else if (s->pMember) {
        stdKob_CloseMember(s->pMember);
    }
    std::memset(s, 0, sizeof *s);
}

// Closes a root's archives. A handle still reading a member of one of them
// stays taken but reads nothing more, so its owner's close stays valid.
void CloseArchives(StdFileRoot& root)
{
    for (uint32_t a = 0; a < root.numArchives; ++a) {
        StdKob* k = root.apArchives[a];
        // Members point to their archive, so those still open are closed before it. Their slots
        // keep bInUse set; otherwise the number could go to a new file while the old owner still
        // holds it.
        for (StdFileSlot& s : stdFile_aOpenFiles) {
            if (s.bInUse && !s.bLoose && s.pMember && s.pMember->pArchive == k) {
                stdKob_CloseMember(s.pMember);
                s.pMember = nullptr;
            }
        }
        stdKob_Close(k);
        root.apArchives[a] = nullptr;
    }
    root.numArchives = 0;
}

bool RootSearched(uint32_t r) { return stdFile_aRoots[r].path[0] && (r != 2 || stdFile_bUseCDRoot); }

// The root's copy of a relative path; false when it would not fit.
bool RootPath(char out[STDFILE_PATH_LEN], uint32_t r, const char* path)
{
    const char* root = stdFile_aRoots[r].path;
    // Under the root "." the path stays bare: "Levels" gives "Levels", not ".\Levels". Under
    // another root an empty path means the root's own folder.
    if (!std::strcmp(root, ".")) return stdString_Copy(out, STDFILE_PATH_LEN, path) != 0;
    if (!*path) return stdString_Copy(out, STDFILE_PATH_LEN, root) != 0;
    return stdPath_Join(out, STDFILE_PATH_LEN, root, path) != 0;
}

}  // namespace

void stdFile_InitCategories()
{
    // Earlier copies are freed first, so a repeated call starts over and drops folders added since
    // by stdFile_AddCategoryFolder. On the first call the table is all zero and there is nothing
    // to free.
    for (StdFileCategory& c : stdFile_aCategories) {
        for (uint32_t i = 0; i < c.numFolders; ++i) std::free(c.apFolders[i]);
        std::memset(&c, 0, sizeof c);
    }
    for (int cat = 0; cat < FILE_CATEGORY_COUNT; ++cat)
        for (const char* f : kCategoryFolders[cat])
            if (f) stdFile_AddCategoryFolder(f, cat);
}

// Appends, so a folder added later is tried after the built-in ones. The text is copied and the
// caller keeps its own. A category holds 16 folders; MATERIALS starts with 9 and so has room for 7
// more.
int stdFile_AddCategoryFolder(const char* folder, int category)
{
    if (!STD_ASSERT(category >= 0 && category < FILE_CATEGORY_COUNT) || !folder) return 0;
    StdFileCategory& c = stdFile_aCategories[category];
    if (!STD_ASSERT(c.numFolders < STDFILE_MAX_CATEGORY_FOLDERS)) return 0;
    char* copy = stdString_Dup(folder);
    if (!copy) return 0;
    c.apFolders[c.numFolders++] = copy;
    return 1;
}

int stdFile_SetRoot(uint32_t root, const char* path, int bScan)
{
    if (!STD_ASSERT(root < STDFILE_MAX_ROOTS)) return 0;
    StdFileRoot& r = stdFile_aRoots[root];
    // The old archives and path go before the new path is looked at, so a null path switches the
    // root off, although the result is then 0.
    CloseArchives(r);
    r.path[0] = 0;
    if (!path) return 0;
    // A root that does not fit would search another folder: leave it unused.
    if (!stdString_Copy(r.path, sizeof r.path, path)) {
        r.path[0] = 0;
        return 0;
    }
    if (bScan && r.path[0]) {
        // Opens the .kob files that lie directly in the root's folder. The order in which the
        // search gives them is the order in which they are later asked for a member, so of two
        // archives with the same member the earlier one wins.
        StdDirSearch* s = stdDir_OpenSearch(r.path, 3, "kob");
        StdDirEntry e;
        while (s && stdDir_NextFile(s, &e)) {
            // Tested before the open, so a 65th archive is not opened. One that fails to open
            // takes no place in the table.
            if (r.numArchives >= STDFILE_MAX_ARCHIVES) break;
            if (e.name[0] == '.' || e.isFolder) continue;
            char full[STDFILE_PATH_LEN];
            if (!stdPath_Join(full, sizeof full, r.path, e.name)) continue;
            StdKob* k = stdKob_Open(full, STDFILE_ARCHIVE_MEMBERS);
            if (k) r.apArchives[r.numArchives++] = k;
        }
        stdDir_CloseSearch(s);
    }
    return 1;
}

// A repeated start runs the shutdown first, since clearing the tables over open slots and archives
// would lose the pointers needed to close them. Only root 1 is set here and the others are
// emptied, so the extra and CD roots have to be set after this call.
void stdFile_StartupEx(int bScan)
{
    if (stdFile_bStartup) stdFile_Shutdown();
    stdFile_InitCategories();
    for (StdFileRoot& r : stdFile_aRoots) std::memset(&r, 0, sizeof r);
    std::memset(stdFile_aOpenFiles, 0, sizeof stdFile_aOpenFiles);
    stdFile_bUseCDRoot = 1;
    stdFile_numListNames = 0;
    stdFile_SetRoot(1, ".", bScan);
    stdFile_bStartup = 1;
}

void stdFile_Startup() { stdFile_StartupEx(1); }

void stdFile_Shutdown()
{
    // Handles go before the roots, so their members are closed while the archives are still open.
    for (StdFileSlot& s : stdFile_aOpenFiles)
        if (s.bInUse) FreeSlot(&s);
    // The roots go too: a path opened after this must find no data tree an
    // earlier start pointed at.
    for (StdFileRoot& r : stdFile_aRoots) {
        CloseArchives(r);
        std::memset(&r, 0, sizeof r);
    }
    for (StdFileCategory& c : stdFile_aCategories) {
        for (uint32_t i = 0; i < c.numFolders; ++i) std::free(c.apFolders[i]);
        std::memset(&c, 0, sizeof c);
    }
    stdFile_bUseCDRoot = 1;
    stdFile_numListNames = 0;
    stdFile_bStartup = 0;
}

// A null and an empty path both close root 0's archives and leave it unused.
void stdFile_SetExtraRootEx(const char* path, int bScan)
{
    if (path && *path)
        stdFile_SetRoot(0, path, bScan);
    else
        stdFile_SetRoot(0, nullptr, 0);
}

void stdFile_SetExtraRoot(const char* path) { stdFile_SetExtraRootEx(path, 1); }

void stdFile_SetCDRoot(const char* path, int bScan)
{
    if (path && *path)
        stdFile_SetRoot(2, path, bScan);
    else
        stdFile_SetRoot(2, nullptr, 0);
}

namespace {

// The lowest free slot, or STDFILE_MAX_OPEN when all are taken.
uint32_t FreeSlotIndex()
{
    for (uint32_t i = 0; i < STDFILE_MAX_OPEN; ++i)
        if (!stdFile_aOpenFiles[i].bInUse) return i;
    return STDFILE_MAX_OPEN;
}

// The stream belongs to the slot from here on, and FreeSlot closes it.
StdFileHandle TakeLoose(uint32_t index, PlatFile* f, const char* path)
{
    StdFileSlot& slot = stdFile_aOpenFiles[index];
    slot.bInUse = 1;
    slot.bLoose = 1;
    slot.pStream = f;
    slot.pMember = nullptr;
    stdString_Copy(slot.path, sizeof slot.path, path);
    return index + 1;
}

}  // namespace

// The first root that yields the file ends the search. With a write mode that is the first root
// where the file can be opened, so output goes to root 0 when it is set and accepts the file, else
// to the next one searched.
StdFileHandle stdFile_OpenPath(const char* path, const char* mode)
{
    if (!mode || !stdFile_IsDataName(path)) return 0;
    // The slot is found before anything is opened, so a full table leaves no stream or member to
    // undo.
    const uint32_t free = FreeSlotIndex();
    if (free == STDFILE_MAX_OPEN) return 0;
    StdFileSlot& slot = stdFile_aOpenFiles[free];
    const bool bWrite = IsWriteMode(mode);

    for (uint32_t r = 0; r < STDFILE_MAX_ROOTS; ++r) {
        if (!RootSearched(r)) continue;
        // The joined path serves as the length test and as the slot's record; the open gets the
        // root and the relative path apart. When a 40-character root and a 100-character path do
        // not fit into 127, only the loose file is skipped and the archives are still asked.
        char loose[STDFILE_PATH_LEN];
        if (RootPath(loose, r, path))
            if (PlatFile* f = platFile_OpenWithin(stdFile_aRoots[r].path, path, mode)) return TakeLoose(free, f, loose);
        // A write never lands in an archive: its data would be lost.
        if (bWrite) continue;
        StdFileRoot& root = stdFile_aRoots[r];
        for (uint32_t a = 0; a < root.numArchives; ++a) {
            if (StdKobMember* m = stdKob_OpenMember(root.apArchives[a], path)) {
                slot.bInUse = 1;
                slot.bLoose = 0;
                slot.pStream = nullptr;
                slot.pMember = m;
                // A member's slot records the path without a root, while a loose file's slot has
                // the root in front.
                stdString_Copy(slot.path, sizeof slot.path, path);
                return free + 1;
            }
        }
    }
    return 0;
}

// The length is tested before the open because the slot must hold the path whole.
StdFileHandle stdFile_OpenFullPath(const char* path, const char* mode)
{
    if (!path || !*path || !mode || std::strlen(path) >= STDFILE_PATH_LEN) return 0;
    const uint32_t free = FreeSlotIndex();
    if (free == STDFILE_MAX_OPEN) return 0;
    PlatFile* f = platFile_Open(path, mode);
    return f ? TakeLoose(free, f, path) : 0;
}

// The limit here counts the name alone. Once a folder or root is put in front, the join tests the
// length again.
bool stdFile_IsDataName(const char* name)
{
    return name && std::strlen(name) < STDFILE_PATH_LEN && stdPath_IsContainedPath(name);
}

StdFileHandle stdFile_Open(const char* name, const char* mode, int category)
{
    if (!stdFile_IsDataName(name)) return 0;
    if (!STD_ASSERT(category >= 0 && category < FILE_CATEGORY_COUNT)) return 0;
    // Set only after the checks above, so a refused call leaves the flag at 1. stdFile_OpenPath
    // sees it through RootSearched, which is why it must be put back before returning: paths
    // opened directly and listings search root 2 as well.
    stdFile_bUseCDRoot = (category == FILE_CATEGORY_LEVELS || category == FILE_CATEGORY_VIDEO ||
                          category == FILE_CATEGORY_STREAMS);
    // One lookup: each folder below a root is looked at once for all the names tried.
    PlatFileLookup lookup;
    StdFileHandle h = 0;
    const StdFileCategory& c = stdFile_aCategories[category];
    // Folders are the outer loop and roots the inner one, so an early folder under root 1 beats a
    // later folder under root 0. For sounds, "Sounds\Objects\x.wav" is tried under roots 0 and 1
    // with their archives before "Sounds\Actors\x.wav" is tried at all. A joined path that does
    // not fit skips just that folder.
    for (uint32_t i = 0; i < c.numFolders && !h; ++i) {
        char path[STDFILE_PATH_LEN];
        if (stdPath_Join(path, sizeof path, c.apFolders[i], name)) h = stdFile_OpenPath(path, mode);
    }
    if (!h) h = stdFile_OpenPath(name, mode);
    stdFile_bUseCDRoot = 1;
    return h;
}

void stdFile_Close(StdFileHandle h)
{
    if (StdFileSlot* s = GetSlot(h)) FreeSlot(s);
}

// Counts whole items, as fread does. If 10 items of 4 bytes are asked for and 18 bytes arrive, the
// result is 4, and the 2 odd bytes have been taken from the stream all the same.
size_t stdFile_Read(void* buffer, size_t itemSize, size_t count, StdFileHandle h)
{
    StdFileSlot* s = GetSlot(h);
    if (!s || !buffer || itemSize == 0 || count == 0) return 0;
    if (s->bLoose) {
        // Keeps the product below from wrapping to a small number; the caller sees a short count
        // instead.
        if (count > SIZE_MAX / itemSize) count = SIZE_MAX / itemSize;
        size_t want = itemSize * count;
        return platFile_Read(s->pStream, buffer, want) / itemSize;
    }
    // Members are read with 32-bit sizes. A larger count can be lowered, but a larger item size
    // cannot be split and is refused.
    if (!s->pMember || itemSize > UINT32_MAX) return 0;
    uint32_t n = count > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(count);
    return stdKob_Read(buffer, static_cast<uint32_t>(itemSize), n, s->pMember);
}

size_t stdFile_Write(const void* buffer, size_t itemSize, size_t count, StdFileHandle h)
{
    StdFileSlot* s = GetSlot(h);
    if (!s || !s->bLoose || !buffer || itemSize == 0 || count == 0) return 0;
    // A size that would wrap is refused outright, not lowered as in stdFile_Read.
    if (count > SIZE_MAX / itemSize) return 0;
    return platFile_Write(s->pStream, buffer, itemSize * count) / itemSize;
}

char* stdFile_Gets(char* buffer, int capacity, StdFileHandle h)
{
    StdFileSlot* s = GetSlot(h);
    if (!s) return nullptr;
    if (s->bLoose) return platFile_Gets(s->pStream, buffer, capacity);
    return s->pMember ? stdKob_Gets(buffer, capacity, s->pMember) : nullptr;
}

char16_t* stdFile_GetWs(char16_t* buffer, int capacity, StdFileHandle h)
{
    StdFileSlot* s = GetSlot(h);
    if (!s) return nullptr;
    if (s->bLoose) return platFile_GetWs(s->pStream, buffer, capacity);
    return s->pMember ? stdKob_GetWs(buffer, capacity, s->pMember) : nullptr;
}

// A bad handle and a member whose archive was closed both report the end, so a loop that waits for
// the end stops.
int stdFile_Eof(StdFileHandle h)
{
    StdFileSlot* s = GetSlot(h);
    if (!s) return 1;
    if (s->bLoose) return platFile_Eof(s->pStream);
    return s->pMember ? stdKob_Eof(s->pMember) : 1;
}

// 0 is also the answer for a bad handle, so it does not prove that the file stands at its start.
long stdFile_Tell(StdFileHandle h)
{
    StdFileSlot* s = GetSlot(h);
    if (!s) return 0;
    if (s->bLoose) return static_cast<long>(platFile_Tell(s->pStream));
    return s->pMember ? stdKob_Tell(s->pMember) : 0;
}

int stdFile_Seek(StdFileHandle h, long offset, int origin)
{
    StdFileSlot* s = GetSlot(h);
    if (!s) return 0;
    if (s->bLoose) return platFile_Seek(s->pStream, offset, origin);
    // Where long has 64 bits the cast below would cut the offset: 5368709120 would become
    // 1073741824 and move to the wrong place.
    if (!s->pMember || offset < INT32_MIN || offset > INT32_MAX) return 0;
    return stdKob_Seek(s->pMember, static_cast<int32_t>(offset), origin);
}

int stdFile_Flush(StdFileHandle h)
{
    StdFileSlot* s = GetSlot(h);
    if (!s) return 0;
    return s->bLoose ? platFile_Flush(s->pStream) : 1;
}

int stdFile_Sync(StdFileHandle h)
{
    StdFileSlot* s = GetSlot(h);
    if (!s) return 0;
    return s->bLoose ? platFile_Sync(s->pStream) : 1;
}

// Formats into a fixed buffer, so one call writes at most 2047 characters and longer text is cut.
// Archive members are refused.
int stdFile_Printf(StdFileHandle h, const char* format, ...)
{
    StdFileSlot* s = GetSlot(h);
    if (!s || !s->bLoose || !format) return 0;
    char text[STDFILE_PRINTF_LEN];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    text[sizeof text - 1] = 0;
    platFile_Write(s->pStream, text, std::strlen(text));
    return 0;
}

// The array size in the parameter is not enforced by the language: out must have room for 128
// characters. A bad handle gives an empty text.
void stdFile_GetPath(StdFileHandle h, char out[STDFILE_PATH_LEN])
{
    if (!out) return;
    StdFileSlot* s = GetSlot(h);
    stdString_Copy(out, STDFILE_PATH_LEN, s ? s->path : "");
}

// Finds the file by opening it and reads the path back from the slot, so it needs a free slot and
// fails while all 32 are taken. For an archive member the result is the path inside the archive,
// not one on disk. On failure out is left as it was.
int stdFile_GetFullPath(const char* name, int category, char out[STDFILE_PATH_LEN])
{
    StdFileHandle h = stdFile_Open(name, "rb", category);
    if (!h) return 0;
    stdFile_GetPath(h, out);
    stdFile_Close(h);
    return 1;
}

int stdFile_Exists(const char* name, int category)
{
    StdFileHandle h = stdFile_Open(name, "rb", category);
    if (!h) return 0;
    stdFile_Close(h);
    return 1;
}

int stdFile_ExistsPath(const char* path)
{
    StdFileHandle h = stdFile_OpenPath(path, "rb");
    if (!h) return 0;
    stdFile_Close(h);
    return 1;
}

// Looks only at loose files under the current folder, not at the other roots or the archives. A
// missing file and an empty one both give 0.
long stdFile_GetSize(const char* path)
{
    if (!stdFile_IsDataName(path)) return 0;
    PlatFile* f = platFile_OpenWithin(".", path, "rb");
    int64_t n = f ? platFile_Size(f) : -1;
    platFile_Close(f);
    return n < 0 ? 0 : static_cast<long>(n);
}

// Works under the current folder only and tries the bare name first, the reverse of stdFile_Open.
// The stream takes no slot, so the caller owns it and must close it itself.
PlatFile* stdFile_OpenCategoryFILE(const char* name, const char* mode, int category)
{
    if (!stdFile_IsDataName(name) || !STD_ASSERT(category >= 0 && category < FILE_CATEGORY_COUNT)) return nullptr;
    if (PlatFile* f = platFile_OpenWithin(".", name, mode)) return f;
    const StdFileCategory& c = stdFile_aCategories[category];
    for (uint32_t i = 0; i < c.numFolders; ++i) {
        char path[STDFILE_PATH_LEN];
        if (!stdPath_Join(path, sizeof path, c.apFolders[i], name)) continue;
        if (PlatFile* f = platFile_OpenWithin(".", path, mode)) return f;
    }
    return nullptr;
}

// Returns 0 for a name already listed as well as for a full list. The first spelling met stays, so
// a name from root 0 is kept over the same name in other case from a later root.
int stdFile_AddListName(const char* name)
{
    if (!name || stdFile_numListNames >= STDFILE_MAX_LIST) return 0;
    char base[STDFILE_LIST_NAME_LEN];
    stdString_Copy(base, sizeof base, stdPath_GetBaseName(name));
    for (uint32_t i = 0; i < stdFile_numListNames; ++i)
        if (!stdString_CompareNoCase(stdFile_aListNames[i], base)) return 0;
    std::memcpy(stdFile_aListNames[stdFile_numListNames++], base, sizeof base);
    return 1;
}

int stdFile_ListByExtension(const char* folder, const char* extension)
{
    stdFile_numListNames = 0;
    // stdFile_IsDataName refuses an empty name, so the empty folder, which means the root itself,
    // is let through separately.
    if (!folder || !extension || (*folder && !stdFile_IsDataName(folder))) return 0;
    // The extension becomes part of the search pattern, where a separator or drive mark could
    // point the search at another folder.
    if (std::strpbrk(extension, "\\/:")) return 0;
    const size_t extLen = std::strlen(extension);
    for (uint32_t r = 0; r < STDFILE_MAX_ROOTS; ++r) {
        if (!RootSearched(r)) continue;
        char where[STDFILE_PATH_LEN];
        if (RootPath(where, r, folder)) {
            // Each folder whose name differs only in case is listed.
            std::vector<std::string> spellings;
            if (*folder)
                platFile_SpellingsWithin(stdFile_aRoots[r].path, folder, spellings);
            else
                spellings.push_back(where);
            for (const std::string& at : spellings) {
                StdDirSearch* s = stdDir_OpenSearch(at.c_str(), 3, extension);
                StdDirEntry e;
                while (s && stdDir_NextFile(s, &e)) stdFile_AddListName(e.name);
                stdDir_CloseSearch(s);
            }
        }
        const StdFileRoot& root = stdFile_aRoots[r];
        for (uint32_t a = 0; a < root.numArchives; ++a) {
            const StdKob* k = root.apArchives[a];
            for (uint32_t i = 0; i < k->numEntries; ++i) {
                // The member's folder inside the archive is not looked at.
                const char* ext = stdPath_GetExtension(k->aEntries[i].name);
                if (ext && std::strlen(ext) >= extLen && !stdString_CompareNoCaseN(ext, extension, extLen))
                    stdFile_AddListName(k->aEntries[i].name);
            }
        }
    }
    return static_cast<int>(stdFile_numListNames);
}

namespace {

// The bytes left to read as the file or member tells them, 0 when it cannot:
// only a hint, since a loose file may grow or shrink while it is read.
uint64_t BytesLeft(const StdFileSlot* s)
{
    if (s->bLoose) {
        const int64_t size = platFile_Size(s->pStream), at = platFile_Tell(s->pStream);
        return size > 0 && at >= 0 && size > at ? static_cast<uint64_t>(size - at) : 0;
    }
    if (!s->pMember || !s->pMember->pEntry) return 0;
    // Signed 64-bit arithmetic, since the position may lie past the end: size 100 and position 120
    // give -20, which is returned as 0 and not as a huge count.
    const int64_t left = static_cast<int64_t>(s->pMember->pEntry->size) - s->pMember->position;
    return left > 0 ? static_cast<uint64_t>(left) : 0;
}

}  // namespace

int stdFile_ReadAll(StdFileHandle h, std::vector<uint8_t>& out, size_t maxBytes)
{
    out.clear();
    StdFileSlot* s = GetSlot(h);
    if (!s) return 0;
    // Room for the whole file at once, where it is known: a level of several
    // megabytes otherwise took a dozen regrowths, each a copy of what was read
    // so far into memory not yet touched.
    if (const uint64_t left = BytesLeft(s); left > 0 && left <= maxBytes) out.reserve(static_cast<size_t>(left));
    uint8_t chunk[65536];
    for (;;) {
        size_t got = stdFile_Read(chunk, 1, sizeof chunk, h);
        if (got == 0) break;
        // Tested before the bytes are added, so out stays within the limit. With maxBytes 100000 a
        // first chunk of 65536 is kept, and a second full one would make 131072, so the call fails
        // with out empty. Exactly maxBytes is accepted.
        if (out.size() + got > maxBytes) {
            out.clear();
            return 0;
        }
        out.insert(out.end(), chunk, chunk + got);
    }
    return 1;
}

int stdFile_ReadText(StdFileHandle h, std::string& out, size_t maxBytes)
{
    out.clear();
    // Tells a bad handle from a file with nothing left: both leave out empty, but the latter
    // returns 1.
    if (!GetSlot(h)) return 0;
    char line[4096];
    while (stdFile_Gets(line, sizeof line, h)) {
        // Appends up to the line's first zero byte, so this suits text only; stdFile_ReadAll keeps
        // every byte. The limit is tested after the append, so out can pass it by up to 4095
        // characters before it is emptied.
        out += line;
        if (out.size() > maxBytes) {
            out.clear();
            return 0;
        }
    }
    return 1;
}

int stdFile_LoadFile(const char* name, int category, std::vector<uint8_t>& out, size_t maxBytes)
{
    // Cleared before the open, so a missing file does not leave the caller with older contents.
    out.clear();
    StdFileHandle h = stdFile_Open(name, "rb", category);
    if (!h) return 0;
    int ok = stdFile_ReadAll(h, out, maxBytes);
    stdFile_Close(h);
    return ok;
}
