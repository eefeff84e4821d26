#include "platform/platFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstring>
#include <ctime>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

// Bytes of a memory file, shared by the registry and every open stream of it.
// (A plain count: the layer is built without RTTI, and shared_ptr's control
// block is a virtual class the sanitizers check across that boundary.)
struct MemBytes {
    std::vector<uint8_t> bytes;
    int refs = 1;
    size_t size() const { return bytes.size(); }
    const uint8_t* data() const { return bytes.data(); }
    const uint8_t& operator[](size_t i) const { return bytes[i]; }
};

static void Release(MemBytes* m)
{
    if (m && --m->refs == 0) delete m;
}

class PlatFile {
public:
    FILE* fp = nullptr;
    bool bWritable = false;
    bool bWritten = false;
    // A memory file: shared bytes, a position and an end indicator.
    struct MemBytes* mem = nullptr;
    size_t pos = 0;
    bool bEof = false;
};

namespace {

inline char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Tables keyed by text that are looked in with text built on the stack: a
// lookup of a name that is not there then costs no allocation.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <typename V>
using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

// A path built in place when it fits, as most do.
class PathText {
public:
    bool Fits() const { return n_ < sizeof text_; }
    void Add(const char* p, size_t n)
    {
        if (n_ + n < sizeof text_) std::memcpy(text_ + n_, p, n);
        n_ += n;
    }
    void Add(char c) { Add(&c, 1); }
    // The text so far, ended; only when it fits.
    const char* CStr()
    {
        text_[n_] = '\0';
        return text_;
    }
    std::string_view View() const { return {text_, n_}; }
    void Replace(char from, char to)
    {
        char* const pEnd = text_ + n_;
        for (char* p = text_; (p = static_cast<char*>(std::memchr(p, from, static_cast<size_t>(pEnd - p))));) *p++ = to;
    }

private:
    char text_[512];
    size_t n_ = 0;
};

std::string FoldText(const std::string& s)
{
    std::string r(s);
    for (char& c : r) c = Fold(c);
    return r;
}

// ---- per-folder name cache ----

struct FolderCache {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    bool bStable = false;  // read well after the folder last changed
    std::vector<std::string> names;                      // sorted by folded name
    // folded name -> the first index and the number of names that fold to it
    // (names differing only in case lie side by side in the sorted list)
    std::unordered_map<std::string, std::pair<size_t, size_t>> folded;
    std::unordered_set<std::string> exact;
};

// The cache is never destroyed: work done at exit (the render options' save
// among it) may reach it after static objects made later than its own
// registration are gone, whatever order they were made in.
std::unordered_map<std::string, FolderCache>& Cache()
{
    static auto* cache = new std::unordered_map<std::string, FolderCache>;
    return *cache;
}

// File times are kept at the kernel's coarse clock, so a folder changed within
// the same tick as our read would look unchanged. A listing read less than
// this long after the folder's last change is read again next time.
const int64_t STABLE_NS = 2000000000LL;

int64_t ToNs(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec; }

const FolderCache* GetFolder(const std::string& folder, const struct stat* known = nullptr)
{
    struct stat st;
    auto& cache = Cache();
    if (known && S_ISDIR(known->st_mode))
        st = *known;
    else if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        cache.erase(folder);
        return nullptr;
    }
    auto it = cache.find(folder);
    if (it != cache.end()) {
        FolderCache& fc = it->second;
        if (fc.bStable && fc.dev == st.st_dev && fc.ino == st.st_ino && fc.mtime.tv_sec == st.st_mtim.tv_sec &&
            fc.mtime.tv_nsec == st.st_mtim.tv_nsec)
            return &fc;
    }
    DIR* d = opendir(folder.c_str());
    if (!d) {
        cache.erase(folder);
        return nullptr;
    }
    FolderCache fc;
    fc.dev = st.st_dev;
    fc.ino = st.st_ino;
    fc.mtime = st.st_mtim;
    while (dirent* e = readdir(d)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        fc.names.emplace_back(e->d_name);
    }
    closedir(d);
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(fc.names.size());
    for (std::string& n : fc.names) keyed.emplace_back(FoldText(n), std::move(n));
    std::sort(keyed.begin(), keyed.end());
    fc.names.clear();
    for (size_t i = 0; i < keyed.size(); ++i) {
        fc.names.push_back(std::move(keyed[i].second));
        auto [it, bNew] = fc.folded.emplace(std::move(keyed[i].first), std::make_pair(i, size_t(1)));
        if (!bNew) ++it->second.second;
        fc.exact.insert(fc.names[i]);
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    fc.bStable = ToNs(now) - ToNs(st.st_mtim) > STABLE_NS;
    FolderCache& slot = cache[folder];
    slot = std::move(fc);
    return &slot;
}

const std::string* Lookup(const FolderCache* fc, const std::string& name)
{
    if (fc->exact.count(name)) return &name;
    auto it = fc->folded.find(FoldText(name));
    return it == fc->folded.end() ? nullptr : &fc->names[it->second.first];
}

std::string ParentOf(const std::string& resolved)
{
    size_t slash = resolved.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return resolved.substr(0, slash);
}

// Inside a lookup (PlatFileLookup) each folder is looked at once: the
// folders a search of several data folders and roots checks are mostly the
// same one, the root that has none of them. A stat that failed is not kept.
int g_lookupDepth = 0;
std::vector<std::pair<std::string, struct stat>>& LookupSeen()
{
    static auto* seen = new std::vector<std::pair<std::string, struct stat>>;
    return *seen;
}

// A folder we changed is looked at again, inside a lookup too.
void Invalidate(const std::string& resolved)
{
    Cache().erase(ParentOf(resolved));
    LookupSeen().clear();
}

// ---- misses ----

// A name opened for reading that is not there, kept with the listings that
// told so. While none of those folders has changed (the listing cache's own
// test: the same folder, the same modification time, read well after it),
// the name is still not there: looking again costs a stat of each folder
// instead of an open and a walk through the listings. A search through
// several roots and data folders misses far more often than it finds.
struct MissStamp {
    std::string folder;
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
};

// The listings a lookup read; bTrusted stays true while every one was read
// well after its folder last changed.
struct MissStamps {
    std::vector<MissStamp> folders;
    bool bTrusted = true;
    void Add(const std::string& folder, const FolderCache* fc)
    {
        if (!fc->bStable) bTrusted = false;
        if (bTrusted) folders.push_back({folder, fc->dev, fc->ino, fc->mtime});
    }
};

// Never destroyed, like the listing cache.
// Memory files made under a name not taken before: a miss remembered since
// the last of them is no memory file either, and is not looked for as one.
uint64_t g_memoryNamesMade = 0;

struct Miss {
    std::vector<MissStamp> folders;
    uint64_t memoryNamesMade = 0;  // g_memoryNamesMade when last found missing
};

TextMap<Miss>& Misses()
{
    static auto* misses = new TextMap<Miss>;
    return *misses;
}

// Names looked for at random (a fuzzed layout's) must not make the table
// grow without end: past this many it starts again.
const size_t MAX_MISSES = 4096;

bool StatFolder(const std::string& folder, struct stat& st)
{
    if (g_lookupDepth > 0)
        for (const auto& seen : LookupSeen())
            if (seen.first == folder) {
                st = seen.second;
                return true;
            }
    if (stat(folder.c_str(), &st) != 0) return false;
    if (g_lookupDepth > 0) LookupSeen().emplace_back(folder, st);
    return true;
}

bool StillMissing(const std::vector<MissStamp>& folders)
{
    for (const MissStamp& m : folders) {
        struct stat st;
        if (!StatFolder(m.folder, st) || st.st_dev != m.dev || st.st_ino != m.ino ||
            st.st_mtim.tv_sec != m.mtime.tv_sec || st.st_mtim.tv_nsec != m.mtime.tv_nsec)
            return false;
    }
    return true;
}

void Append(std::string& cur, const std::string& e)
{
    if (cur.empty())
        cur = e;
    else if (cur.back() == '/')
        cur += e;
    else
        cur += "/" + e;
}

// ---- memory files ----

// A memory file's key: the path's elements folded to small letters, "."
// elements left out, one separator between them. Into out, which is either
// a std::string or a PathText.
template <typename Out>
void MemoryKeyInto(const char* path, Out& out)
{
    // One pass: every open for reading asks for a memory file first, most of
    // them for a name that is not one.
    const char* p = path ? path : "";
    const size_t n = std::strlen(p);
    if (n && (p[0] == '/' || p[0] == '\\')) out.Add('/');
    bool bElement = false;  // an element is written: the next one goes after a separator
    for (size_t i = 0; i <= n;) {
        size_t j = i;
        while (j < n && p[j] != '/' && p[j] != '\\') ++j;
        if (j > i && !(j - i == 1 && p[i] == '.')) {
            if (bElement) out.Add('/');
            for (size_t k = i; k < j; ++k) out.Add(Fold(p[k]));
            bElement = true;
        }
        i = j + 1;
    }
}

struct StringOut {
    std::string& s;
    void Add(char c) { s += c; }
};

std::string MemoryKey(const char* path)
{
    std::string key;
    StringOut out{key};
    MemoryKeyInto(path, out);
    return key;
}

struct MemoryFiles {
    TextMap<MemBytes*> map;
    ~MemoryFiles()
    {
        for (auto& kv : map) Release(kv.second);
    }
};

TextMap<MemBytes*>& Memory()
{
    static MemoryFiles files;
    return files.map;
}

// The memory file at path, or the end of the table.
TextMap<MemBytes*>::iterator FindMemory(const char* path)
{
    auto& mem = Memory();
    if (mem.empty()) return mem.end();
    PathText key;
    MemoryKeyInto(path, key);
    if (key.Fits()) return mem.find(key.View());
    return mem.find(MemoryKey(path));
}

// ---- failure injection ----

struct Injection {
    bool bActive = false;
    uint32_t ops = 0;
    uint32_t nth = 0;
    bool bSticky = false;
    uint32_t count = 0;
} g_injection;

bool FailOp(uint32_t kind)
{
    Injection& in = g_injection;
    if (!in.bActive || !(in.ops & kind)) return false;
    uint32_t index = in.count++;
    return index == in.nth || (in.bSticky && index > in.nth);
}

uint64_t FileTime(const timespec& t)
{
    const uint64_t EPOCH_1601 = 11644473600ULL;
    return (static_cast<uint64_t>(t.tv_sec) + EPOCH_1601) * 10000000ULL + static_cast<uint64_t>(t.tv_nsec) / 100;
}

}  // namespace

namespace {

// The path's elements, either separator, without empty and "." ones.
std::vector<std::string> Elements(const char* path)
{
    std::string p(path ? path : "");
    std::replace(p.begin(), p.end(), '\\', '/');
    std::vector<std::string> elems;
    size_t i = 0;
    while (i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        std::string e = p.substr(i, j - i);
        if (!e.empty() && e != ".") elems.push_back(std::move(e));
        i = j + 1;
    }
    return elems;
}

// bLeafMissing: the caller has just failed to open the path as written.
bool Resolve(const char* path, std::string& out, bool bLeafMissing)
{
    const bool bAbsolute = path && (path[0] == '/' || path[0] == '\\');
    const std::vector<std::string> elems = Elements(path);
    // The longest leading part that is there as written needs no folder
    // listing: large folders on the way to the data (such as /tmp) are never
    // read, and a miss costs a few stats, walking back from the end.
    std::vector<std::string> prefix(elems.size() + 1);
    prefix[0] = bAbsolute ? "/" : "";
    for (size_t k = 0; k < elems.size(); ++k) {
        prefix[k + 1] = prefix[k];
        Append(prefix[k + 1], elems[k]);
    }
    size_t known = elems.size();
    struct stat st;
    bool bHaveStat = false;
    if (bLeafMissing && known > 0) --known;
    while (known > 0) {
        if (lstat(prefix[known].c_str(), &st) == 0) {
            bHaveStat = true;
            break;
        }
        --known;
    }
    std::string cur = prefix[known];
    bool bExists = true;
    for (size_t k = known; k < elems.size(); ++k) {
        const std::string& e = elems[k];
        if (!bExists || e == "..") {
            Append(cur, e);
            if (bExists) bExists = stat(cur.c_str(), &st) == 0;
            continue;
        }
        if (k > known) {
            std::string exact = cur;
            Append(exact, e);
            if (lstat(exact.c_str(), &st) == 0) {
                cur = std::move(exact);
                continue;
            }
        }
        const FolderCache* fc = GetFolder(cur.empty() ? "." : cur, (k == known && bHaveStat) ? &st : nullptr);
        const std::string* real = fc ? Lookup(fc, e) : nullptr;
        if (!real) {
            bExists = false;
            Append(cur, e);
            continue;
        }
        Append(cur, *real);
    }
    if (cur.empty()) cur = ".";
    out = cur;
    return bExists;
}

}  // namespace

bool platFile_ResolvePath(const char* path, std::string& out) { return Resolve(path, out, false); }

namespace {

PlatFile* OpenMemory(const char* path)
{
    auto it = FindMemory(path);
    if (it == Memory().end()) return nullptr;
    PlatFile* f = new PlatFile;
    f->mem = it->second;
    f->mem->refs++;
    return f;
}

// The C mode without the text/binary letters we do not need; empty when the
// mode is not one.
std::string StdioMode(const char* mode)
{
    std::string m;
    for (const char* c = mode; *c; ++c)
        if (std::strchr("rwa+b", *c)) m += *c;
    if (m.empty() || !std::strchr("rwa", m[0])) m.clear();
    return m;
}

// A stream on a regular file, or null (the stream is closed when it is not one).
PlatFile* Wrap(FILE* fp, bool bWrite)
{
    if (!fp) return nullptr;
    struct stat st;
    if (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(fp);
        return nullptr;
    }
    PlatFile* f = new PlatFile;
    f->fp = fp;
    f->bWritable = bWrite;
    return f;
}

bool IsWrite(const char* mode) { return std::strpbrk(mode, "wa+") != nullptr; }

}  // namespace

PlatFile* platFile_Open(const char* path, const char* mode)
{
    if (!path || !*path || !mode || !*mode) return nullptr;
    bool bWrite = IsWrite(mode);
    if (!bWrite)
        if (PlatFile* f = OpenMemory(path)) return f;
    std::string m = StdioMode(mode);
    if (m.empty()) return nullptr;

    std::string real(path);
    std::replace(real.begin(), real.end(), '\\', '/');
    FILE* fp = nullptr;
    if (!bWrite) {
        fp = std::fopen(real.c_str(), m.c_str());
        if (!fp && (errno == ENOENT || errno == ENOTDIR)) {
            std::string resolved;
            if (Resolve(path, resolved, errno == ENOENT)) fp = std::fopen(resolved.c_str(), m.c_str());
        }
    } else {
        std::string resolved;
        platFile_ResolvePath(path, resolved);
        fp = std::fopen(resolved.c_str(), m.c_str());
        if (fp) Invalidate(resolved);
    }
    return Wrap(fp, bWrite);
}

namespace {

// Every spelling on disk of elems[k, end) below the existing folder cur, as
// the folders spell them: the exact spelling first, then the others in
// listing order, so two folders whose names differ only in case are both
// looked in. At most max results.
void Variants(const std::string& cur, const std::vector<std::string>& elems, size_t k, size_t end,
              std::vector<std::string>& out, size_t max, MissStamps* pStamps = nullptr)
{
    if (out.size() >= max) return;
    if (k == end) {
        out.push_back(cur);
        return;
    }
    const std::string& e = elems[k];
    if (e == "..") return;  // never climbs: callers hand in contained names
    static const std::string kHere = ".";
    const std::string& folder = cur.empty() ? kHere : cur;
    const FolderCache* fc = GetFolder(folder);
    if (!fc) {
        if (pStamps) pStamps->bTrusted = false;
        return;
    }
    if (pStamps) pStamps->Add(folder, fc);
    auto it = fc->folded.find(FoldText(e));
    if (it == fc->folded.end()) return;
    // Copied: a nested listing read may move the cache's entries.
    std::vector<std::string> names(fc->names.begin() + it->second.first,
                                   fc->names.begin() + it->second.first + it->second.second);
    std::stable_partition(names.begin(), names.end(), [&](const std::string& n) { return n == e; });
    for (const std::string& n : names) {
        std::string next = cur;
        Append(next, n);
        if (k + 1 < end) {
            struct stat st;
            if (stat(next.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        }
        Variants(next, elems, k + 1, end, out, max, pStamps);
        if (out.size() >= max) return;
    }
}

// Whether the real location of path (links followed) is the folder realRoot
// or lies below it.
bool LiesWithin(const std::string& path, const std::string& realRoot)
{
    char buf[PATH_MAX];
    if (!realpath(path.c_str(), buf)) return false;
    size_t n = realRoot.size();
    if (realRoot == "/") return true;
    return !std::strncmp(buf, realRoot.c_str(), n) && (buf[n] == 0 || buf[n] == '/');
}

const size_t MAX_SPELLINGS = 16;

}  // namespace

void platFile_SpellingsWithin(const char* root, const char* relative, std::vector<std::string>& out)
{
    out.clear();
    std::string top;
    char realTop[PATH_MAX];
    if (!root || !*root || !relative || !Resolve(root, top, false) || !realpath(top.c_str(), realTop)) return;
    const std::vector<std::string> elems = Elements(relative);
    Variants(top, elems, 0, elems.size(), out, MAX_SPELLINGS);
    const std::string realRoot(realTop);
    out.erase(std::remove_if(out.begin(), out.end(), [&](const std::string& p) { return !LiesWithin(p, realRoot); }),
              out.end());
}

PlatFile* platFile_OpenWithin(const char* root, const char* relative, const char* mode)
{
    if (!root || !*root || !relative || !*relative || !mode || !*mode) return nullptr;
    // The joined path is built in place where it fits: a name that is no
    // memory file and was missing when last looked for, the most common
    // lookup of a search through several folders, costs no allocation.
    const bool bInRoot = std::strcmp(root, ".") != 0;
    PathText quick;
    if (bInRoot) {
        quick.Add(root, std::strlen(root));
        quick.Add('/');
    }
    quick.Add(relative, std::strlen(relative));
    std::string joined;
    if (quick.Fits()) {
        quick.Replace('\\', '/');
    } else {
        joined = bInRoot ? std::string(root) + "/" + relative : std::string(relative);
        std::replace(joined.begin(), joined.end(), '\\', '/');
    }
    const bool bQuick = quick.Fits();
    bool bWrite = IsWrite(mode);
    if (!bWrite) {
        auto& misses = Misses();
        auto it = misses.find(bQuick ? quick.View() : std::string_view(joined));
        const bool bNoNewMemory = it != misses.end() && it->second.memoryNamesMade == g_memoryNamesMade;
        if (!bNoNewMemory)
            if (PlatFile* f = OpenMemory(bQuick ? quick.CStr() : joined.c_str())) return f;
        if (it != misses.end()) {
            if (StillMissing(it->second.folders)) {
                it->second.memoryNamesMade = g_memoryNamesMade;
                return nullptr;
            }
            misses.erase(it);
        }
    }
    if (bQuick) joined.assign(quick.View());
    std::string m = StdioMode(mode);
    if (m.empty()) return nullptr;

    std::string top;
    char realTop[PATH_MAX];
    if (!Resolve(root, top, false)) return nullptr;
    const std::vector<std::string> elems = Elements(relative);
    if (elems.empty()) return nullptr;

    if (!bWrite) {
        // The spelling as given costs no folder listing; the others are
        // looked for when it is not there.
        std::vector<std::string> found;
        FILE* fp = std::fopen(joined.c_str(), m.c_str());
        if (fp) {
            found.push_back(joined);
        } else if (errno == ENOENT || errno == ENOTDIR) {
            MissStamps stamps;
            Variants(top, elems, 0, elems.size(), found, MAX_SPELLINGS, &stamps);
            if (found.empty() && stamps.bTrusted && !stamps.folders.empty()) {
                auto& misses = Misses();
                if (misses.size() >= MAX_MISSES) misses.clear();
                misses[joined] = Miss{std::move(stamps.folders), g_memoryNamesMade};
            }
            for (const std::string& f : found)
                if ((fp = std::fopen(f.c_str(), m.c_str()))) {
                    found = {f};
                    break;
                }
        }
        // The root's real place is needed only for a file that is there:
        // a miss, the common case in a search of several roots, costs none.
        if (fp && (!realpath(top.c_str(), realTop) || !LiesWithin(found.front(), std::string(realTop)))) {
            std::fclose(fp);
            return nullptr;
        }
        return Wrap(fp, false);
    }

    if (!realpath(top.c_str(), realTop)) return nullptr;
    const std::string realRoot(realTop);

    // A write goes to the file where it already is, else into the first
    // existing spelling of its folder under the name as given. Neither may
    // lead out of the root through a link.
    std::vector<std::string> found;
    Variants(top, elems, 0, elems.size(), found, 1);
    std::string target;
    if (!found.empty()) {
        target = found.front();
    } else {
        Variants(top, elems, 0, elems.size() - 1, found, 1);
        if (found.empty()) return nullptr;
        target = found.front();
        Append(target, elems.back());
    }
    struct stat st;
    bool bThere = lstat(target.c_str(), &st) == 0;
    if (bThere ? !LiesWithin(target, realRoot) : !LiesWithin(ParentOf(target), realRoot)) return nullptr;
    FILE* fp = std::fopen(target.c_str(), m.c_str());
    if (fp) Invalidate(target);
    return Wrap(fp, true);
}

int platFile_Close(PlatFile* file)
{
    if (!file) return 1;
    int ok = 1;
    if (file->fp) {
        if (file->bWritten && !platFile_Flush(file)) ok = 0;
        if (std::fclose(file->fp) != 0) ok = 0;
    }
    Release(file->mem);
    delete file;
    return ok;
}

size_t platFile_Read(PlatFile* file, void* buffer, size_t bytes)
{
    if (!file || !buffer || bytes == 0) return 0;
    if (file->fp) return std::fread(buffer, 1, bytes, file->fp);
    size_t size = file->mem->size();
    size_t left = file->pos < size ? size - file->pos : 0;
    size_t n = bytes < left ? bytes : left;
    if (n) std::memcpy(buffer, file->mem->data() + file->pos, n);
    file->pos += n;
    if (n < bytes) file->bEof = true;
    return n;
}

size_t platFile_ReadAt(PlatFile* file, int64_t offset, void* buffer, size_t bytes)
{
    if (!file || !buffer || bytes == 0 || offset < 0) return 0;
    if (!file->fp) {
        size_t size = file->mem->size();
        if (static_cast<uint64_t>(offset) >= size) return 0;
        size_t n = bytes < size - offset ? bytes : size - offset;
        std::memcpy(buffer, file->mem->data() + offset, n);
        return n;
    }
    if (file->bWritable) std::fflush(file->fp);
    int fd = fileno(file->fp);
    size_t done = 0;
    while (done < bytes) {
        ssize_t n = pread(fd, static_cast<uint8_t*>(buffer) + done, bytes - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

size_t platFile_Write(PlatFile* file, const void* buffer, size_t bytes)
{
    if (!file || !file->fp || !file->bWritable || !buffer || bytes == 0) return 0;
    if (FailOp(PLATFILE_OP_WRITE)) return 0;
    file->bWritten = true;
    return std::fwrite(buffer, 1, bytes, file->fp);
}

char* platFile_Gets(PlatFile* file, char* buffer, int capacity, size_t* consumed)
{
    if (consumed) *consumed = 0;
    if (!file || !buffer || capacity <= 0) return nullptr;
    int n = 0;
    if (file->fp) {
        while (n < capacity - 1) {
            int c = getc_unlocked(file->fp);
            if (c == EOF) break;
            buffer[n++] = static_cast<char>(c);
            if (c == '\n') break;
        }
        if (n == 0 && capacity > 1) return nullptr;
        if (std::ferror(file->fp)) return nullptr;
    } else {
        const MemBytes& m = *file->mem;
        while (n < capacity - 1) {
            if (file->pos >= m.size()) {
                file->bEof = true;
                break;
            }
            char c = static_cast<char>(m[file->pos++]);
            buffer[n++] = c;
            if (c == '\n') break;
        }
        if (n == 0 && capacity > 1) return nullptr;
    }
    buffer[n] = 0;
    if (consumed) *consumed = static_cast<size_t>(n);
    return buffer;
}

char16_t* platFile_GetWs(PlatFile* file, char16_t* buffer, int capacity)
{
    if (!file || !buffer || capacity <= 0) return nullptr;
    int n = 0;
    while (n < capacity - 1) {
        uint8_t b[2];
        if (platFile_Read(file, b, 2) != 2) break;
        char16_t c = static_cast<char16_t>(b[0] | (b[1] << 8));
        buffer[n++] = c;
        if (c == u'\n') break;
    }
    if (n == 0 && capacity > 1) return nullptr;
    buffer[n] = 0;
    return buffer;
}

int platFile_Eof(PlatFile* file)
{
    if (!file) return 1;
    if (file->fp) return std::feof(file->fp) ? 1 : 0;
    return file->bEof ? 1 : 0;
}

int64_t platFile_Tell(PlatFile* file)
{
    if (!file) return -1;
    if (file->fp) return ftello(file->fp);
    return static_cast<int64_t>(file->pos);
}

int platFile_Seek(PlatFile* file, int64_t offset, int origin)
{
    if (!file) return 0;
    if (file->fp) {
        int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
        if (whence < 0) return 0;
        return fseeko(file->fp, static_cast<off_t>(offset), whence) == 0 ? 1 : 0;
    }
    int64_t base = origin == 0 ? 0 : origin == 1 ? static_cast<int64_t>(file->pos)
                 : origin == 2 ? static_cast<int64_t>(file->mem->size()) : -1;
    if (base < 0) return 0;
    if (offset < 0 && -offset > base) return 0;
    file->pos = static_cast<size_t>(base + offset);
    file->bEof = false;
    return 1;
}

int platFile_Flush(PlatFile* file)
{
    if (!file) return 0;
    if (!file->fp) return 1;
    if (file->bWritable && FailOp(PLATFILE_OP_FLUSH)) return 0;
    return std::fflush(file->fp) == 0 ? 1 : 0;
}

int platFile_Sync(PlatFile* file)
{
    if (!file) return 0;
    if (!file->fp) return 1;
    if (file->bWritable && FailOp(PLATFILE_OP_FLUSH)) return 0;
    if (std::fflush(file->fp) != 0 || fsync(fileno(file->fp)) != 0) return 0;
    file->bWritten = false;  // nothing left for the close to flush
    return 1;
}

int platFile_SyncFolder(const char* path)
{
    std::string on;
    if (!path || !platFile_ResolvePath(path, on)) return 0;
    const int fd = ::open(on.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return 0;
    const int ok = fsync(fd) == 0 ? 1 : 0;
    ::close(fd);
    return ok;
}

int64_t platFile_Size(PlatFile* file)
{
    if (!file) return -1;
    if (!file->fp) return static_cast<int64_t>(file->mem->size());
    std::fflush(file->fp);
    struct stat st;
    if (fstat(fileno(file->fp), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool platFile_IsMemory(PlatFile* file) { return file && !file->fp; }

int platFile_Exists(const char* path)
{
    if (!path || !*path) return 0;
    if (FindMemory(path) != Memory().end()) return 1;
    std::string resolved;
    return platFile_ResolvePath(path, resolved) ? 1 : 0;
}

int platFile_IsFolder(const char* path)
{
    std::string resolved;
    if (!path || !platFile_ResolvePath(path, resolved)) return 0;
    struct stat st;
    return stat(resolved.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t platFile_GetSize(const char* path)
{
    if (!path) return -1;
    if (!Memory().empty()) {
        auto it = Memory().find(MemoryKey(path));
        if (it != Memory().end()) return static_cast<int64_t>(it->second->size());
    }
    std::string resolved;
    struct stat st;
    if (!platFile_ResolvePath(path, resolved) || stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

int platFile_CreateFolder(const char* path)
{
    if (!path || !*path) return 0;
    std::string resolved;
    if (platFile_ResolvePath(path, resolved)) return 0;  // already there
    if (mkdir(resolved.c_str(), 0777) != 0) return 0;
    Invalidate(resolved);
    return 1;
}

int platFile_RemoveFolder(const char* path)
{
    std::string resolved;
    if (!path || !platFile_ResolvePath(path, resolved)) return 0;
    if (rmdir(resolved.c_str()) != 0) return 0;
    Invalidate(resolved);
    Cache().erase(resolved);
    return 1;
}

int platFile_Delete(const char* path)
{
    std::string resolved;
    if (!path || !platFile_ResolvePath(path, resolved)) return 0;
    struct stat st;
    if (lstat(resolved.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return 0;
    if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) {
        errno = EACCES;
        return 0;
    }
    if (unlink(resolved.c_str()) != 0) return 0;
    Invalidate(resolved);
    return 1;
}

int platFile_Rename(const char* from, const char* to)
{
    if (!from || !to) return 0;
    if (FailOp(PLATFILE_OP_RENAME)) return 0;
    std::string rf, rt;
    if (!platFile_ResolvePath(from, rf)) return 0;
    platFile_ResolvePath(to, rt);
    if (std::rename(rf.c_str(), rt.c_str()) != 0) return 0;
    Invalidate(rf);
    Invalidate(rt);
    return 1;
}

bool platFile_MatchWildcard(const char* pattern, const char* name)
{
    // Iterative match with one backtrack point for the last "*".
    const char *p = pattern, *n = name, *star = nullptr, *resume = nullptr;
    while (*n) {
        if (*p == '*') {
            star = p++;
            resume = n;
        } else if (*p == '?' || (*p && Fold(*p) == Fold(*n))) {
            ++p;
            ++n;
        } else if (star) {
            p = star + 1;
            n = ++resume;
        } else {
            break;
        }
    }
    if (!*n) {
        while (*p == '*') ++p;
        if (!*p) return true;
    }
    // "x.*" also matches a name without a dot that matches "x".
    size_t len = std::strlen(pattern);
    if (len >= 2 && pattern[len - 2] == '.' && pattern[len - 1] == '*' && !std::strchr(name, '.')) {
        std::string stem(pattern, len - 2);
        return platFile_MatchWildcard(stem.c_str(), name);
    }
    return false;
}

bool platFile_Search(const char* pattern, std::vector<PlatDirEntry>& out)
{
    out.clear();
    if (!pattern) return false;
    std::string p(pattern);
    std::replace(p.begin(), p.end(), '\\', '/');
    size_t slash = p.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
    std::string leaf = slash == std::string::npos ? p : p.substr(slash + 1);
    std::string resolved;
    if (!platFile_ResolvePath(folder.c_str(), resolved)) return false;
    const FolderCache* fc = GetFolder(resolved);
    if (!fc) return false;
    std::vector<std::string> names;
    names.push_back(".");
    names.push_back("..");
    names.insert(names.end(), fc->names.begin(), fc->names.end());
    for (const std::string& name : names) {
        if (!platFile_MatchWildcard(leaf.c_str(), name.c_str())) continue;
        std::string full = resolved;
        Append(full, name);
        struct stat st;
        if (stat(full.c_str(), &st) != 0) continue;
        PlatDirEntry e;
        e.name = name;
        e.bFolder = S_ISDIR(st.st_mode);
        e.bReadOnly = !(st.st_mode & S_IWUSR);
        e.writeTime = FileTime(st.st_mtim);
        struct stat lst;
        e.bLink = lstat(full.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);
        out.push_back(std::move(e));
    }
    return true;
}

void platFile_AddMemoryFile(const char* path, const void* data, size_t size)
{
    MemBytes* bytes = new MemBytes;
    if (size) bytes->bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    auto [it, bNew] = Memory().try_emplace(MemoryKey(path), nullptr);
    if (bNew) ++g_memoryNamesMade;
    Release(it->second);
    it->second = bytes;
}

void platFile_RemoveMemoryFile(const char* path)
{
    auto it = Memory().find(MemoryKey(path));
    if (it == Memory().end()) return;
    Release(it->second);
    Memory().erase(it);
}

void platFile_ClearMemoryFiles()
{
    for (auto& kv : Memory()) Release(kv.second);
    Memory().clear();
}

void platFile_InjectFailure(uint32_t ops, uint32_t nth, bool bSticky)
{
    g_injection = Injection{true, ops, nth, bSticky, 0};
}

void platFile_ClearFailure() { g_injection = Injection{}; }
uint32_t platFile_GetOpCount() { return g_injection.count; }
PlatFileLookup::PlatFileLookup() { ++g_lookupDepth; }

PlatFileLookup::~PlatFileLookup()
{
    if (--g_lookupDepth == 0) LookupSeen().clear();
}

void platFile_FlushCache()
{
    Cache().clear();
    Misses().clear();
}
