/*
 * Keeps ini text as a list of lines, each holding its raw text beside the section or key parsed
 * from it, so an edit touches single lines and the rest is written back from the raw text. Parse
 * sorts the lines through MakeLine, the finding and editing methods work on line indexes, and Text
 * joins the raw lines again for Save. The one-call reads go through CachedFind, which shares one
 * global cache of the file parsed last and looks names up in a map. The one-call writes load a
 * fresh document, change it and save it, and Save ends what held reads keep of that path. Hold and
 * release calls belong in pairs around a run of reads.
 */
#include "platform/platProfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only the 26 ASCII capitals change. Bytes of a UTF-8 name pass through untouched, so letters
// outside ASCII must match byte for byte.
char platProfile_Fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool platProfile_IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Both loops stop where b meets e, so a string of nothing but blanks gives an empty one.
std::string platProfile_Trim(const std::string& s)
{
    size_t b = 0;
    size_t e = s.size();
    while (b < e && platProfile_IsBlank(s[b])) ++b;
    while (e > b && platProfile_IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// A null name becomes the empty name, so the lookups need no null check of their own.
std::string platProfile_TrimName(const char* name)
{
    return platProfile_Trim(name ? std::string(name) : std::string());
}

// A name as the reads compare it: up to its first NUL, ASCII letters in
// lower case.
std::string FoldedName(const char* name)
{
    std::string out;
    for (const char* p = name; *p; ++p) out += platProfile_Fold(*p);
    return out;
}

// Gives -1 for anything that is not a hex digit; DecodeStruct relies on that to refuse the text.
int platProfile_HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool platProfile_NameEquals(const char* a, const char* b)
{
    // Two null names are equal; a null and a real name are not.
    if (!a || !b) return a == b;
    while (*a && *b) {
        if (platProfile_Fold(*a) != platProfile_Fold(*b)) return false;
        ++a;
        ++b;
    }
    // The loop ends at the shorter name, so the names are equal only if both ended there: "ab"
    // against "abc" compares NUL with 'c' and fails.
    return *a == *b;
}

// Sorts one line into section header, key or other. The raw text is kept beside the parsed parts
// because Text writes only raw; a changed line therefore has to be made anew here, not edited in
// its fields.
PlatProfileFile::Line PlatProfileFile::MakeLine(const std::string& raw)
{
    Line line;
    line.raw = raw;
    std::string t = platProfile_Trim(raw);
    // Text after the first ']' is ignored: "[ Video ] x" is the section "Video". A line that opens
    // with '[' but has no ']' goes on to the key test below.
    if (!t.empty() && t[0] == '[') {
        size_t close = t.find(']');
        if (close != std::string::npos) {
            line.kind = 1;
            line.name = platProfile_Trim(t.substr(1, close - 1));
            return line;
        }
    }
    // The first '=' divides the line, so a value may contain more of them: "a=b=c" is key "a" with
    // value "b=c".
    size_t eq = t.find('=');
    if (eq != std::string::npos) {
        line.kind = 2;
        line.name = platProfile_Trim(t.substr(0, eq));
        std::string v = platProfile_Trim(t.substr(eq + 1));
        // The length test keeps a value that is a single quote mark from counting as its own pair.
        // Blanks inside the quotes survive, since trimming came first and is not repeated.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        line.value = v;
    }
    return line;
}

void PlatProfileFile::Parse(const std::string& text)
{
    m_lines.clear();
    m_eol = "\n";
    // A UTF-8 byte-order mark, as some editors write one, is not part of the
    // first line; it is written back as it was.
    m_bBom = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    size_t pos = m_bBom ? 3 : 0;
    // An empty text counts as ending with a line end, so lines added to a new document are closed
    // properly when written.
    m_bEndsWithNewline = text.size() <= pos || text.back() == '\n' || text.back() == '\r';
    bool first = true;
    while (pos < text.size()) {
        // Lines end in LF, CR LF or a lone CR; the file keeps its first kind.
        size_t end = text.find_first_of("\r\n", pos);
        std::string raw = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (end == std::string::npos) {
            // The last line has no line end and so does not settle m_eol; a file of one unended
            // line keeps the "\n" set above.
            pos = text.size();
        } else if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
            // CR LF is taken as one end and skipped as two characters; taken singly, the LF would
            // add an empty line after every real one.
            if (first) m_eol = "\r\n";
            pos = end + 2;
        } else {
            if (first) m_eol = text[end] == '\r' ? "\r" : "\n";
            pos = end + 1;
        }
        if (end != std::string::npos) first = false;
        m_lines.push_back(MakeLine(raw));
    }
}

// Each line is ended with m_eol, so a file that mixed its line ends comes out with the first kind
// throughout. The last line gets an end only if the text had one: "a\nb" parses to two lines and
// comes back as "a\nb".
std::string PlatProfileFile::Text() const
{
    std::string out = m_bBom ? "\xEF\xBB\xBF" : "";
    for (size_t i = 0; i < m_lines.size(); ++i) {
        out += m_lines[i].raw;
        if (i + 1 < m_lines.size() || m_bEndsWithNewline) out += m_eol;
    }
    return out;
}

std::vector<int> PlatProfileFile::UnreadableLines() const
{
    std::vector<int> out;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& l = m_lines[i];
        if (l.kind != 0) continue;
        std::string t = platProfile_Trim(l.raw);
        // Indexes start at 0 and the reported numbers at 1; RemoveUnreadableLines takes the 1 off
        // again.
        if (!t.empty() && t[0] != ';' && t[0] != '#') out.push_back(static_cast<int>(i) + 1);
    }
    return out;
}

namespace {

// The file and version whose unreadable lines were last told.
std::string platProfile_reported;

// The hash of the bytes is part of the key, so a file that was edited but still has unreadable
// lines is reported again.
std::string ReportKey(const char* path, const std::string& text)
{
    return std::string(path) + '\n' + std::to_string(std::hash<std::string>{}(text));
}

// Tells about the lines of an options file that are neither a section, a
// key and its value, a comment nor blank: once for each version of the file,
// though every read loads it again.
void TellUnreadable(const char* path, const std::string& key, const std::vector<int>& lines)
{
    if (lines.empty() || key == platProfile_reported) return;
    platProfile_reported = key;
    for (int n : lines) fprintf(stderr, "%s(%d): not a section or a key=value line; it is not read\n", path, n);
}

void ReportUnreadable(const char* path, const std::string& text, const PlatProfileFile& file)
{
    const std::vector<int> lines = file.UnreadableLines();
    // The whole text is hashed only when there is something to report.
    if (!lines.empty()) TellUnreadable(path, ReportKey(path, text), lines);
}

// The file the one-call reads parsed last, its bytes, and each value a
// lookup can give under its folded section and key names.
struct ProfileCache {
    bool bFilled = false;
    bool bReadInHold = false;  // read from the file in the reads held now
    std::string path;
    std::string text;
    PlatProfileFile file;
    std::vector<int> unreadable;
    std::string reportKey;
    // The pointers lead into the lines of the file member above. They hold only while that
    // document is unchanged, so the map has to be cleared whenever the file is replaced.
    std::unordered_map<std::string, const std::string*> values;
};
ProfileCache platProfile_cache;
uint32_t platProfile_nHolds = 0;

// The text is emptied first, so a file that cannot be opened leaves no bytes of an earlier one
// behind.
bool ReadWholeFile(const char* path, std::string& text)
{
    text.clear();
    if (!path) return false;
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    fclose(f);
    return true;
}

// The value a read of section and key gives from the file at path as it is
// now, or null.
const std::string* CachedFind(const char* section, const char* key, const char* path)
{
    if (!path) return nullptr;  // no file: an empty document, as Load leaves it
    ProfileCache& c = platProfile_cache;
    // Within a hold the file is not even opened, provided this same path was already read since
    // the hold began. Reading another path in between replaces the cache, and the first path is
    // then read again.
    const bool bHeld = platProfile_nHolds > 0 && c.bReadInHold && c.bFilled && c.path == path;
    std::string text;
    const bool bRead = bHeld || ReadWholeFile(path, text);
    // Outside a hold the file is read at every call, but parsed again only if the path or the
    // bytes differ. A file that has vanished reads as empty text, which replaces the old values.
    if (!bHeld && (!c.bFilled || c.path != path || c.text != text)) {
        // Cleared until the rebuild is done, so a rebuild broken off by an exception is started
        // afresh by the next read. The map goes before the document its pointers lead into.
        c.bFilled = false;
        c.values.clear();
        c.path = path;
        c.text = std::move(text);
        c.file = PlatProfileFile();
        if (bRead) c.file.Parse(c.text);
        c.unreadable = c.file.UnreadableLines();
        c.reportKey = c.unreadable.empty() ? std::string() : ReportKey(path, c.text);
        c.file.ForEachFindable([](const std::string& section, const std::string& key, const std::string& value) {
            std::string name = FoldedName(section.c_str());
            // A NUL divides section from key. Folded names stop at their first NUL and so cannot
            // contain one, which keeps "ab" with "c" apart from "a" with "bc".
            name += '\0';
            name += FoldedName(key.c_str());
            platProfile_cache.values.emplace(std::move(name), &value);
        });
        c.bFilled = true;
    }
    // Set after each read: the first read in a hold lets the following ones skip the file, while a
    // read outside leaves the flag off.
    c.bReadInHold = platProfile_nHolds > 0;
    TellUnreadable(path, c.reportKey, c.unreadable);
    std::string want = FoldedName(platProfile_TrimName(section).c_str());
    want += '\0';
    want += FoldedName(platProfile_TrimName(key).c_str());
    auto it = c.values.find(want);
    return it == c.values.end() ? nullptr : it->second;
}

}  // namespace

void PlatProfileFile::RemoveUnreadableLines()
{
    const std::vector<int> lines = UnreadableLines();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) m_lines.erase(m_lines.begin() + (*it - 1));
}

int platProfile_RepairFile(const char* path)
{
    if (!path || !*path) return 0;
    FILE* f = fopen(path, "rb");
    if (!f) return 0;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    fclose(f);
    // Parsing the text directly, not through Load, leaves out Load's report of each unreadable
    // line.
    PlatProfileFile file;
    file.Parse(text);
    if (file.UnreadableLines().empty()) return 0;
    // The player's file is kept whole beside the new one before anything is
    // dropped: what was in it is never lost, only no longer read.
    const std::string copy = std::string(path) + ".bad";
    FILE* c = fopen(copy.c_str(), "wb");
    const bool copied = c && fwrite(text.data(), 1, text.size(), c) == text.size();
    // Buffered bytes may fail to reach the disk only at the close, so its result counts as much as
    // the write's. The original has not been touched at this point.
    if (c && fclose(c) != 0) return -1;
    if (!copied) {
        fprintf(stderr, "%s: lines that are no settings could not be set aside (%s not written); the file is left as it is\n",
                path, copy.c_str());
        return -1;
    }
    file.RemoveUnreadableLines();
    if (!file.Save(path)) {
        fprintf(stderr, "%s: could not be written again without its unreadable lines\n", path);
        return -1;
    }
    fprintf(stderr, "%s: written again without the lines that are no settings; the file as it was is kept as %s\n",
            path, copy.c_str());
    return 1;
}

// Also drops any holds still open, so a release that comes later finds the count at 0 and does
// nothing.
void platProfile_Shutdown()
{
    platProfile_reported.clear();
    platProfile_cache = ProfileCache();
    platProfile_nHolds = 0;
}

void platProfile_HoldReads()
{
    // Only the outermost hold forgets the earlier reading, so each new run begins with a fresh
    // look at the file; a nested hold goes on with what the outer one has read.
    if (platProfile_nHolds++ == 0) platProfile_cache.bReadInHold = false;
}

void platProfile_ReleaseReads()
{
    if (platProfile_nHolds > 0) --platProfile_nHolds;
}

void PlatProfileFile::ForEachFindable(
    const std::function<void(const std::string& section, const std::string& key, const std::string& value)>& visit) const
{
    // Names are compared folded, which gives the same answers as the scans of FindSection and
    // FindKey. Keys ahead of the first header are skipped, as Find cannot reach them either.
    std::unordered_set<std::string> sections;
    std::unordered_set<std::string> keys;
    const Line* pSection = nullptr;
    for (const Line& l : m_lines) {
        if (l.kind == 1) {
            // A later section of a name is never reached: the first one is.
            pSection = sections.insert(FoldedName(l.name.c_str())).second ? &l : nullptr;
            // Key names need to be unique only within their section, so the set starts over at
            // each header.
            keys.clear();
        } else if (l.kind == 2 && pSection && keys.insert(FoldedName(l.name.c_str())).second) {
            visit(pSection->name, l.name, l.value);
        }
    }
}

bool PlatProfileFile::Load(const char* path)
{
    // Reset before anything can fail, so a document that is loaded again never keeps lines of the
    // previous file.
    m_lines.clear();
    m_eol = "\n";
    m_bBom = false;
    m_bEndsWithNewline = true;
    if (!path) return false;
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    bool ok = !ferror(f);
    fclose(f);
    Parse(text);
    ReportUnreadable(path, text, *this);
    return ok;
}

bool PlatProfileFile::Save(const char* path) const
{
    if (!path || !*path) return false;
    // The temporary file lies in the same folder as the target, because rename replaces a file in
    // one step only within one file system.
    std::string tmp = std::string(path) + ".XXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return false;
    // Keep the permissions of the file being replaced (mkstemp makes 0600).
    struct stat st {};
    if (stat(path, &st) == 0) fchmod(fd, st.st_mode & 07777);
    else fchmod(fd, 0644);
    std::string text = Text();
    const char* p = text.data();
    size_t left = text.size();
    bool ok = true;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped; a call
    // interrupted by a signal is simply repeated.
    while (left > 0) {
        ssize_t w = write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += w;
        left -= static_cast<size_t>(w);
    }
    // The data is flushed before the rename, so that after a crash the name does not lead to a
    // file whose contents never reached the disk.
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    if (ok && rename(name.data(), path) != 0) ok = false;
    // On any failure the temporary file is removed, and the target still has its old contents.
    if (!ok) unlink(name.data());
    // What the reads hold of this file is no longer what it holds.
    if (platProfile_cache.path == path) platProfile_cache.bReadInHold = false;
    return ok;
}

// Gives the first section of that name; a second one further down is not reached by Find or Set.
int PlatProfileFile::FindSection(const char* section) const
{
    std::string want = platProfile_TrimName(section);
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == 1 && platProfile_NameEquals(m_lines[i].name.c_str(), want.c_str()))
            return static_cast<int>(i);
    return -1;
}

// A section runs to the next header or the end of the file, so the comments and blank lines before
// the next header belong to it.
int PlatProfileFile::SectionEnd(int header) const
{
    size_t i = static_cast<size_t>(header) + 1;
    while (i < m_lines.size() && m_lines[i].kind != 1) ++i;
    return static_cast<int>(i);
}

int PlatProfileFile::FindKey(int header, const char* key) const
{
    std::string want = platProfile_TrimName(key);
    int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (m_lines[i].kind == 2 && platProfile_NameEquals(m_lines[i].name.c_str(), want.c_str())) return i;
    return -1;
}

bool PlatProfileFile::HasSection(const char* section) const
{
    return FindSection(section) >= 0;
}

// The pointer leads into the document and is good only until the document is changed or loaded
// again.
const std::string* PlatProfileFile::Find(const char* section, const char* key) const
{
    int header = FindSection(section);
    if (header < 0) return nullptr;
    int k = FindKey(header, key);
    return k < 0 ? nullptr : &m_lines[k].value;
}

void PlatProfileFile::AddSection(const char* section)
{
    if (FindSection(section) >= 0) return;
    // A blank line before a new section, as the Windows functions leave it.
    if (!m_lines.empty() && !platProfile_Trim(m_lines.back().raw).empty()) m_lines.push_back(MakeLine(""));
    m_lines.push_back(MakeLine("[" + platProfile_TrimName(section) + "]"));
    // The new header is the last line now and needs its line end, even if the file had none
    // before.
    m_bEndsWithNewline = true;
}

void PlatProfileFile::Set(const char* section, const char* key, const char* value)
{
    std::string k = platProfile_TrimName(key);
    std::string v = value ? value : "";
    // A line end inside a value would start a new line of the file (and could
    // plant keys of its own), so the value ends there.
    size_t cut = v.find_first_of("\r\n");
    if (cut != std::string::npos) v.resize(cut);
    int header = FindSection(section);
    if (header < 0) {
        AddSection(section);
        // Searched again because AddSection may have put a blank line before the header, so its
        // index is not simply the old line count.
        header = FindSection(section);
    }
    int at = FindKey(header, key);
    if (at >= 0) {
        // Keep the key's own spelling; only the value changes.
        m_lines[at] = MakeLine(m_lines[at].name + "=" + v);
        return;
    }
    int end = SectionEnd(header);
    int insert = end;
    while (insert - 1 > header && platProfile_Trim(m_lines[insert - 1].raw).empty()) --insert;
    m_lines.insert(m_lines.begin() + insert, MakeLine(k + "=" + v));
    // A new key that became the last line gets a line end; one put in further up leaves the file's
    // ending as it was.
    if (insert == static_cast<int>(m_lines.size()) - 1) m_bEndsWithNewline = true;
}

void PlatProfileFile::RemoveKey(const char* section, const char* key)
{
    int header = FindSection(section);
    if (header < 0) return;
    int at = FindKey(header, key);
    if (at >= 0) m_lines.erase(m_lines.begin() + at);
}

// Takes out everything up to the next header, comments and blank lines included, and only for the
// first section of that name.
void PlatProfileFile::RemoveSection(const char* section)
{
    int header = FindSection(section);
    if (header < 0) return;
    int end = SectionEnd(header);
    m_lines.erase(m_lines.begin() + header, m_lines.begin() + end);
}

std::vector<std::string> PlatProfileFile::Sections() const
{
    std::vector<std::string> out;
    for (const Line& l : m_lines)
        if (l.kind == 1) out.push_back(l.name);
    return out;
}

// With size 4 the value "hello" gives "hel" and returns 3. A null default counts as empty text,
// and the buffer is always ended with a NUL unless it is null or has size 0.
size_t platProfile_GetString(const char* section, const char* key, const char* defaultText, char* buffer,
                             size_t size, const char* path)
{
    if (!buffer || size == 0) return 0;
    const std::string* v = CachedFind(section, key, path);
    const char* src = v ? v->c_str() : (defaultText ? defaultText : "");
    size_t n = strlen(src);
    if (n > size - 1) n = size - 1;
    memcpy(buffer, src, n);
    buffer[n] = '\0';
    return n;
}

// Reads an optional sign and the digits after it, and ignores the rest: "-12px" gives -12, while
// "-" alone gives the default.
int32_t platProfile_GetInt(const char* section, const char* key, int32_t defaultValue, const char* path)
{
    const std::string* v = CachedFind(section, key, path);
    if (!v || v->empty()) return defaultValue;
    const char* p = v->c_str();
    bool negative = false;
    if (*p == '-' || *p == '+') negative = (*p++ == '-');
    // A value with no number in it ("banana") is no setting at all: the
    // caller's default holds, not a 0 that may mean the opposite.
    if (*p < '0' || *p > '9') return defaultValue;
    uint32_t value = 0;
    while (*p >= '0' && *p <= '9') value = value * 10u + static_cast<uint32_t>(*p++ - '0');
    // Wraps like the 32-bit conversion it stands for.
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// Two upper-case digits a byte, then the low byte of the sum. The bytes 0A FF sum to 0x109 and
// give "0AFF09"; no bytes at all give "00".
std::string platProfile_EncodeStruct(const void* data, size_t size)
{
    static const char HEX[] = "0123456789ABCDEF";
    const uint8_t* b = static_cast<const uint8_t*>(data);
    std::string out;
    uint32_t sum = 0;
    for (size_t i = 0; i < size; ++i) {
        out += HEX[b[i] >> 4];
        out += HEX[b[i] & 15];
        sum += b[i];
    }
    out += HEX[(sum >> 4) & 15];
    out += HEX[sum & 15];
    return out;
}

bool platProfile_DecodeStruct(const std::string& text, void* data, size_t size)
{
    if (text.size() != 2 * size + 2) return false;
    // Everything is decoded into a buffer of its own, with one extra place for the check byte, so
    // data stays untouched unless the length, the digits and the sum are all right.
    std::vector<uint8_t> bytes(size + 1);
    for (size_t i = 0; i <= size; ++i) {
        int hi = platProfile_HexDigit(text[2 * i]);
        int lo = platProfile_HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    uint32_t sum = 0;
    for (size_t i = 0; i < size; ++i) sum += bytes[i];
    if ((sum & 0xFF) != bytes[size]) return false;
    if (size) memcpy(data, bytes.data(), size);
    return true;
}

bool platProfile_GetStruct(const char* section, const char* key, void* data, size_t size, const char* path)
{
    const std::string* v = CachedFind(section, key, path);
    return v && platProfile_DecodeStruct(*v, data, size);
}

// A missing file loads as an empty document, so the first write creates it; its folder must
// already exist. A null value is stored as an empty one.
bool platProfile_WriteString(const char* section, const char* key, const char* value, const char* path)
{
    if (!section || !key) return false;
    PlatProfileFile file;
    file.Load(path);
    file.Set(section, key, value);
    return file.Save(path);
}

bool platProfile_WriteStruct(const char* section, const char* key, const void* data, size_t size,
                             const char* path)
{
    return platProfile_WriteString(section, key, platProfile_EncodeStruct(data, size).c_str(), path);
}
