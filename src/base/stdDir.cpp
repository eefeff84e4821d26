/*
 * Lists folders and creates, tests and removes files and folders on top of the platform layer. A
 * search is opened with a pattern, stepped until it returns 0, then closed. The first step fetches
 * the whole result list and later ones walk it, so changes on disk in between are not seen.
 * Removing a tree uses the same search object but reads the list directly.
 */
#include "base/stdDir.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "base/stdPath.h"
#include "base/stdString.h"
#include "platform/platFile.h"

StdDirSearch* stdDir_OpenSearch(const char* folder, int32_t mode, const char* extension)
{
    StdDirSearch* s = new (std::nothrow) StdDirSearch{};
    if (!s) return nullptr;
    s->pResults = new (std::nothrow) std::vector<PlatDirEntry>();
    if (!s->pResults) {
        delete s;
        return nullptr;
    }
    s->mode = mode;
    const char* f = (folder && *folder) ? folder : ".";
    if (!extension) extension = "";
    // Outside 0 to 3 the path itself is the pattern, which looks up that one entry. Modes 0 to 2
    // list everything and are filtered later. In mode 3 "txt" becomes "*.txt", while text
    // containing a dot is used as it stands.
    if (mode < 0 || mode > 3)
        stdString_Copy(s->pattern, sizeof s->pattern, f);
    else if (mode <= 2)
        stdString_Printf(s->pattern, sizeof s->pattern, "%s\\*.*", f);
    else if (std::strchr(extension, '.'))
        stdString_Printf(s->pattern, sizeof s->pattern, "%s\\%s", f, extension);
    else
        stdString_Printf(s->pattern, sizeof s->pattern, "%s\\*.%s", f, extension);
    return s;
}

int stdDir_NextFile(StdDirSearch* search, StdDirEntry* out)
{
    if (!search || !out) return 0;
    if (!search->bStarted) {
        search->bStarted = true;
        search->counter = 0;
        platFile_Search(search->pattern, *search->pResults);
    }
    while (search->counter < search->pResults->size()) {
        const PlatDirEntry& e = (*search->pResults)[search->counter++];
        // Mode 1 drops folders and mode 2 keeps only folders; other modes pass every entry.
        if (search->mode == 1 && e.bFolder) continue;
        if (search->mode == 2 && !e.bFolder) continue;
        stdString_Copy(out->name, sizeof out->name, e.name.c_str());
        out->isFolder = e.bFolder ? STDDIR_ATTRIBUTE_FOLDER : 0;
        out->lastWriteTime = static_cast<uint32_t>(e.writeTime);
        out->lastWriteTime64 = e.writeTime;
        return 1;
    }
    return 0;
}

void stdDir_CloseSearch(StdDirSearch* search)
{
    if (!search) return;
    delete search->pResults;
    delete search;
}

void stdDir_ResetSearch(StdDirSearch* search)
{
    if (!search) return;
    search->bStarted = false;
    search->counter = 0;
    search->pResults->clear();
}

// Needs no check after opening: stepping a null search returns 0 and closing one does nothing.
int stdDir_FindFirst(const char* folder, int32_t mode, const char* extension, StdDirEntry* out)
{
    StdDirSearch* s = stdDir_OpenSearch(folder, mode, extension);
    int found = stdDir_NextFile(s, out);
    stdDir_CloseSearch(s);
    return found;
}

int stdDir_CountFiles(const char* folder, int32_t mode, const char* extension)
{
    StdDirSearch* s = stdDir_OpenSearch(folder, mode, extension);
    StdDirEntry e;
    int n = 0;
    while (stdDir_NextFile(s, &e)) ++n;
    stdDir_CloseSearch(s);
    return n;
}

int stdDir_Create(const char* path) { return platFile_CreateFolder(path); }

int stdDir_Exists(const char* path)
{
    if (!path) return 0;
    // Separators after the last name (a shell completes a folder with one)
    // name that folder, which must then be one; the search pattern's last
    // element would otherwise be empty and match nothing.
    size_t len = std::strlen(path);
    const size_t full = len;
    while (len > 1 && stdPath_IsSeparator(path[len - 1])) --len;
    StdDirEntry e;
    // Without a trailing separator, a file or a folder will do.
    if (len == full) return stdDir_FindFirst(path, -1, nullptr, &e);
    char folder[sizeof e.name];
    if (len >= sizeof folder) return 0;
    std::memcpy(folder, path, len);
    folder[len] = 0;
    return stdDir_FindFirst(folder, -1, nullptr, &e) && e.isFolder ? 1 : 0;
}

int stdDir_Remove(const char* path) { return platFile_RemoveFolder(path); }

int stdDir_DeleteFile(const char* path) { return platFile_Delete(path); }

int stdDir_RemoveTree(const char* path)
{
    // An empty path must stop here, because stdDir_OpenSearch would turn it into "." and the
    // current folder's contents would be deleted.
    if (!path || !*path) return 0;
    StdDirSearch* s = stdDir_OpenSearch(path, 0, nullptr);
    if (!s) return 0;
    // The search is run here rather than by stdDir_NextFile, which discards its result; a failed
    // listing has to end the removal.
    s->bStarted = true;
    if (!platFile_Search(s->pattern, *s->pResults)) {
        stdDir_CloseSearch(s);
        return 0;
    }
    int ok = 1;
    for (const PlatDirEntry& e : *s->pResults) {
        if (e.name == "." || e.name == "..") continue;
        char child[512];
        if (!stdPath_Join(child, sizeof child, path, e.name.c_str())) {
            ok = 0;  // a path we cannot name is a path we cannot remove
            break;
        }
        // A linked folder is deleted as an entry and not descended into, so the contents it points
        // to are left alone. The first failure stops the loop, and what was already deleted stays
        // deleted.
        ok = (e.bFolder && !e.bLink) ? stdDir_RemoveTree(child) : stdDir_DeleteFile(child);
        if (!ok) break;
    }
    stdDir_CloseSearch(s);
    if (!ok) return 0;
    return stdDir_Remove(path) ? 1 : 0;
}
