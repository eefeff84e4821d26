#pragma once
// Data files: search roots, data categories and open files.
//
// A name is looked for under up to three roots (0 the extra "-user" folder,
// 1 the current folder, 2 the install medium, which only the levels, video
// and streamed-sound categories search), in each root first as a loose file
// and then in the root's .kob archives. A name opened in a category is tried
// in each of its folders before it is tried bare. Open files are handles
// 1-32 (0 is failure); reads, lines, seeks and the end test work alike for
// loose files and archive members, writes work on loose files only.
//
// Paths are held in 128-byte fields: a path that would not fit is refused,
// never opened cut. Every name given to an open is a data name and stays
// inside the roots (stdFile_IsDataName): absolute names, "\"-rooted names,
// drives, ".." elements and names longer than 127 characters are refused, and
// a loose file reached through a link that leads out of its root is not
// opened. Paths the program made itself (a slot's path, a test's temporary
// folder) are opened with stdFile_OpenFullPath.
//
// The end test: a loose file reports its end once a read has hit the end of
// the file, and a seek clears it. A member reports its end once a read starts
// at or past the member's end, or a seek lands there, and no seek clears it.
// So after a last line without a newline, a loose file reports its end and a
// member does not yet; both report it after the next read, which gives
// nothing. After a seek back from the end a member still reports its end,
// though its reads go on from the new position. Readers loop on what the
// reads return and look at the end test only to tell a line cut for length
// from a last line, which both answer alike.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PlatFile;
struct StdKob;
struct StdKobMember;

using StdFileHandle = uint32_t;

constexpr uint32_t STDFILE_MAX_OPEN = 32;
constexpr uint32_t STDFILE_MAX_ARCHIVES = 64;
constexpr uint32_t STDFILE_MAX_LIST = 1024;
constexpr uint32_t STDFILE_MAX_ROOTS = 3;
constexpr uint32_t STDFILE_MAX_CATEGORY_FOLDERS = 16;
constexpr uint32_t STDFILE_PATH_LEN = 128;
constexpr uint32_t STDFILE_LIST_NAME_LEN = 32;
constexpr uint32_t STDFILE_ARCHIVE_MEMBERS = 32;
constexpr uint32_t STDFILE_PRINTF_LEN = 2048;

enum {
    FILE_CATEGORY_ANIMS = 0,
    FILE_CATEGORY_MATERIALS = 1,
    FILE_CATEGORY_MODELS = 2,
    FILE_CATEGORY_LEVELS = 3,
    FILE_CATEGORY_UI = 4,
    FILE_CATEGORY_RESERVED = 5,
    FILE_CATEGORY_MOTIONS = 6,
    FILE_CATEGORY_TEMPLATES = 7,
    FILE_CATEGORY_SCENES = 8,
    FILE_CATEGORY_MISC = 9,
    FILE_CATEGORY_CHRONICLES = 10,
    FILE_CATEGORY_SOUNDS = 11,
    FILE_CATEGORY_CONVERSATIONS = 12,
    FILE_CATEGORY_STRINGS = 13,
    FILE_CATEGORY_VOICES = 14,
    FILE_CATEGORY_TREASURE = 15,
    FILE_CATEGORY_AI = 16,
    FILE_CATEGORY_EXPLOSIONS = 17,
    FILE_CATEGORY_QUESTS = 18,
    FILE_CATEGORY_STORES = 19,
    FILE_CATEGORY_CHRONICLES2 = 20,
    FILE_CATEGORY_STRINGS2 = 21,
    FILE_CATEGORY_CRYPT = 22,
    FILE_CATEGORY_VIDEO = 23,
    FILE_CATEGORY_STREAMS = 24,
    FILE_CATEGORY_COUNT = 25
};

struct StdFileRoot {
    char path[STDFILE_PATH_LEN];  // empty: not in use
    uint32_t numArchives;
    StdKob* apArchives[STDFILE_MAX_ARCHIVES];
};

struct StdFileCategory {
    uint32_t numFolders;
    char* apFolders[STDFILE_MAX_CATEGORY_FOLDERS];  // owned copies, backslashes
};

struct StdFileSlot {
    uint32_t bInUse;
    char path[STDFILE_PATH_LEN];
    uint8_t bLoose;
    PlatFile* pStream;
    StdKobMember* pMember;  // null after its archive was closed under it
};

extern StdFileRoot stdFile_aRoots[STDFILE_MAX_ROOTS];
extern int stdFile_bUseCDRoot;
extern StdFileCategory stdFile_aCategories[FILE_CATEGORY_COUNT];
extern StdFileSlot stdFile_aOpenFiles[STDFILE_MAX_OPEN];
extern char stdFile_aListNames[STDFILE_MAX_LIST][STDFILE_LIST_NAME_LEN];
extern uint32_t stdFile_numListNames;
extern int stdFile_bStartup;

void stdFile_Startup();
void stdFile_StartupEx(int bScan);
void stdFile_Shutdown();
void stdFile_InitCategories();
int stdFile_AddCategoryFolder(const char* folder, int category);
// 1 when the root was set; 0 (root left unused) when the path does not fit.
int stdFile_SetRoot(uint32_t root, const char* path, int bScan);
void stdFile_SetExtraRoot(const char* path);
void stdFile_SetExtraRootEx(const char* path, int bScan);
void stdFile_SetCDRoot(const char* path, int bScan);

StdFileHandle stdFile_Open(const char* name, const char* mode, int category);
StdFileHandle stdFile_OpenPath(const char* path, const char* mode);
// Opens a path the program made itself (never a name from data), as it
// stands: no roots, no archives, no checks beyond its length.
StdFileHandle stdFile_OpenFullPath(const char* path, const char* mode);
// A name that may be looked for in the roots: relative, not empty, shorter
// than 128 characters, no drive or ":" form and no ".." element.
bool stdFile_IsDataName(const char* name);
void stdFile_Close(StdFileHandle h);
size_t stdFile_Read(void* buffer, size_t itemSize, size_t count, StdFileHandle h);
size_t stdFile_Write(const void* buffer, size_t itemSize, size_t count, StdFileHandle h);
char* stdFile_Gets(char* buffer, int capacity, StdFileHandle h);
char16_t* stdFile_GetWs(char16_t* buffer, int capacity, StdFileHandle h);
int stdFile_Eof(StdFileHandle h);
long stdFile_Tell(StdFileHandle h);
int stdFile_Seek(StdFileHandle h, long offset, int origin);  // 1 moved, 0 refused
int stdFile_Flush(StdFileHandle h);                          // 1 flushed (or a member)
int stdFile_Sync(StdFileHandle h);                           // flushed and fsynced
int stdFile_Printf(StdFileHandle h, const char* format, ...) __attribute__((format(printf, 2, 3)));
void stdFile_GetPath(StdFileHandle h, char out[STDFILE_PATH_LEN]);
int stdFile_GetFullPath(const char* name, int category, char out[STDFILE_PATH_LEN]);
int stdFile_Exists(const char* name, int category);
int stdFile_ExistsPath(const char* path);
long stdFile_GetSize(const char* path);
PlatFile* stdFile_OpenCategoryFILE(const char* name, const char* mode, int category);
int stdFile_ListByExtension(const char* folder, const char* extension);
int stdFile_AddListName(const char* name);

// Reads the rest of an open file into out (replacing its contents); 1 on
// success, 0 on a bad handle, a read error or more than maxBytes.
int stdFile_ReadAll(StdFileHandle h, std::vector<uint8_t>& out, size_t maxBytes = 1u << 30);
// Reads the rest of an open text file a line at a time into out (replacing
// its contents); 1 on success, 0 on a bad handle or more than maxBytes (out
// is then empty).
int stdFile_ReadText(StdFileHandle h, std::string& out, size_t maxBytes);
// Opens the name in the category, reads it whole and closes it; 1 or 0.
int stdFile_LoadFile(const char* name, int category, std::vector<uint8_t>& out, size_t maxBytes = 1u << 30);
