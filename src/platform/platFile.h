#pragma once
// Files and folders, in place of the Windows file functions.
//
// Game paths use "\" and any case. Every path given here has "\" turned into "/", and each of its
// elements is matched to what is on disk without regard to case (ASCII folding); an exact match wins
// over a case variant. A cache of each folder's names, checked against the folder's modification time,
// means that repeated lookups do not read the folder again; a name opened for reading that is not there
// is remembered with the listings that told so, and is looked for again only once one of those folders
// has changed. A file or folder we create keeps the case it was given; only the elements that already
// exist are matched.
//
// Folder searches match "*" and "?" without regard to case, with the Windows
// rule that a pattern ending in ".*" also matches names without a dot, and
// yield "." and ".." when the pattern matches them. Results come sorted by
// their folded names, so an archive scan is the same on every file system.
//
// Tests and fuzz targets can hold files in memory (platFile_AddMemoryFile):
// an open for reading of such a path yields its bytes and touches no disk.
// Tests can also make writes, flushes and renames fail on purpose
// (platFile_InjectFailure) to prove that a failed save keeps the old one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PlatFile;

// Opens with a C open mode ("r", "rb", "rt", "w", "wb", "a", "r+", ...). Text
// and binary modes are the same here: no line-ending translation.
PlatFile* platFile_Open(const char* path, const char* mode);
// Opens relative (any case, either separator) below the folder root, as
// platFile_Open does root + "/" + relative, with two differences: where
// folders on the way differ only in case ("Sounds" beside "sounds") each is
// looked in, and the file must really lie below root: a link that leads out
// of it is not followed, for reading or for writing. The caller keeps
// relative free of ".." and absolute forms.
PlatFile* platFile_OpenWithin(const char* root, const char* relative, const char* mode);
// Every spelling on disk of relative below root (folders differing only in
// case give one each; the exact spelling first), as on-disk paths.
void platFile_SpellingsWithin(const char* root, const char* relative, std::vector<std::string>& out);
// Flushes (a counted flush when the file was written) and closes; 1 on
// success, 0 when the flush or the close failed. Null is ignored (1).
int platFile_Close(PlatFile* file);
// Bytes read; a short read sets the end indicator.
size_t platFile_Read(PlatFile* file, void* buffer, size_t bytes);
// Reads at an absolute offset without moving the stream's position or
// touching its buffer (large reads of archive members go straight through).
size_t platFile_ReadAt(PlatFile* file, int64_t offset, void* buffer, size_t bytes);
// Bytes written; 0 on failure (injected or real). Memory files are read only.
size_t platFile_Write(PlatFile* file, const void* buffer, size_t bytes);
// One line as the C line reader does: at most capacity - 1 characters, the
// newline kept, terminated; null at the end with nothing read, or on error.
// consumed, when given, receives the bytes taken from the file (a NUL inside
// a line makes the text look shorter than that).
char* platFile_Gets(PlatFile* file, char* buffer, int capacity, size_t* consumed = nullptr);
// The same with 16-bit characters (two bytes each, little-endian).
char16_t* platFile_GetWs(PlatFile* file, char16_t* buffer, int capacity);
int platFile_Eof(PlatFile* file);
int64_t platFile_Tell(PlatFile* file);
// Origin 0 start, 1 current, 2 end; clears the end indicator. 1 on success,
// 0 (position unchanged) when the origin is unknown or the result negative.
int platFile_Seek(PlatFile* file, int64_t offset, int origin);
int platFile_Flush(PlatFile* file);   // 1 on success
// Flushes and asks the disk to keep the bytes (fsync); a counted flush.
int platFile_Sync(PlatFile* file);  // a close after it flushes nothing more
// Makes a folder's entries (files made or renamed in it) durable.
int platFile_SyncFolder(const char* path);
int64_t platFile_Size(PlatFile* file);
bool platFile_IsMemory(PlatFile* file);

// The on-disk path for a game path: "\" made "/", every existing element
// matched without case. True when the whole path exists.
bool platFile_ResolvePath(const char* path, std::string& out);
int platFile_Exists(const char* path);        // file, folder or memory file
int platFile_IsFolder(const char* path);
int64_t platFile_GetSize(const char* path);   // -1 when it does not exist
int platFile_CreateFolder(const char* path);  // nonzero on success
int platFile_RemoveFolder(const char* path);  // an empty folder
// Deletes a file. A file without its owner's write permission is taken as
// read-only and is not deleted, as the game's platform did.
int platFile_Delete(const char* path);
// Renames over an existing target; a counted operation.
int platFile_Rename(const char* from, const char* to);

struct PlatDirEntry {
    std::string name;
    bool bFolder = false;
    bool bReadOnly = false;
    bool bLink = false;      // a symbolic link (removing a tree never follows one)
    uint64_t writeTime = 0;  // 100-ns steps since 1601, as the game's platform counted
};
// Matches pattern against name without case ("*", "?", the ".*" rule).
bool platFile_MatchWildcard(const char* pattern, const char* name);
// Every entry of the pattern's folder whose name matches the pattern's last
// element; false when the folder cannot be read.
bool platFile_Search(const char* pattern, std::vector<PlatDirEntry>& out);

// Memory files: found by the path folded like a lookup ("\" or "/", any
// case, "./" prefixes ignored). The bytes are copied.
void platFile_AddMemoryFile(const char* path, const void* data, size_t size);
void platFile_RemoveMemoryFile(const char* path);
void platFile_ClearMemoryFiles();

// Failure injection. Operations of the kinds in ops are counted from the call
// on; the one numbered nth (0 the first) fails, and with bSticky every later
// one too. platFile_ClearFailure stops it; platFile_GetOpCount tells how many
// were counted, so a test can fail each step of a save in turn.
constexpr uint32_t PLATFILE_OP_WRITE = 0x1;
constexpr uint32_t PLATFILE_OP_FLUSH = 0x2;
constexpr uint32_t PLATFILE_OP_RENAME = 0x4;
constexpr uint32_t PLATFILE_OP_ALL = 0x7;
void platFile_InjectFailure(uint32_t ops, uint32_t nth, bool bSticky);
void platFile_ClearFailure();
uint32_t platFile_GetOpCount();
// Forgets every cached folder listing and every remembered miss.
void platFile_FlushCache();

// One lookup of a name through several folders and roots (a data category's
// search): while one is held, a folder a remembered miss depends on is
// looked at once, not once for each name tried in it. The lookup sees the
// folders as they were when it first looked, as a quicker one would have.
class PlatFileLookup {
public:
    PlatFileLookup();
    ~PlatFileLookup();
    PlatFileLookup(const PlatFileLookup&) = delete;
    PlatFileLookup& operator=(const PlatFileLookup&) = delete;
};
