#pragma once
// Folder searches and folder and file removal.
//
// A search's mode decides its pattern: below 0 or above 3 the folder text is
// the pattern itself; 0, 1 and 2 search "folder\*.*" (1 skips folders, 2
// keeps only folders); 3 searches "folder\<ext>" when the extension holds a
// ".", else "folder\*.<ext>". Names match without regard to case.

#include <cstdint>
#include <string>
#include <vector>

struct PlatDirEntry;

constexpr uint32_t STDDIR_ATTRIBUTE_FOLDER = 16;

struct StdDirEntry {
    char name[260];
    uint32_t isFolder;       // 16 for a folder, else 0
    uint32_t lastWriteTime;  // low 32 bits of the 100-ns file time
    // The whole 100-ns file time: the low 32 bits wrap every seven minutes,
    // so anything that orders files by age must use this one.
    uint64_t lastWriteTime64;
};

struct StdDirSearch {
    uint32_t counter;
    bool bStarted;                       // the platform search has run
    std::vector<PlatDirEntry>* pResults;
    char pattern[260];
    int32_t mode;
};

StdDirSearch* stdDir_OpenSearch(const char* folder, int32_t mode, const char* extension);
int stdDir_NextFile(StdDirSearch* search, StdDirEntry* out);
void stdDir_CloseSearch(StdDirSearch* search);
void stdDir_ResetSearch(StdDirSearch* search);
int stdDir_FindFirst(const char* folder, int32_t mode, const char* extension, StdDirEntry* out);
int stdDir_CountFiles(const char* folder, int32_t mode, const char* extension);
int stdDir_Create(const char* path);
int stdDir_Exists(const char* path);
int stdDir_Remove(const char* path);
int stdDir_DeleteFile(const char* path);
int stdDir_RemoveTree(const char* path);
