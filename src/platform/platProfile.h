#pragma once
// Profile (ini) files with the rules of the Windows profile functions.
//
// Lines may end in LF, CR LF or a lone CR, and a UTF-8 byte-order mark may
// lead the file; both are kept as they were when the file is written.
// Section and key names are matched without regard to ASCII case and with
// surrounding blanks ignored; values are returned with surrounding blanks
// removed (and one pair of matching quotes). Writing a key replaces its value
// in place, keeping every other line of the file as it was; a new key goes
// after the last entry of its section, a new section at the end of the file.
// Files are rewritten through a temporary file renamed over the old one, so a
// failed write leaves the old file whole.
//
// PlatProfileFile is the document; the platProfile_* functions below are the
// one-call forms (read the file, do one read or write, save it). The reads
// parse a file again only when its bytes are not those they parsed last, so a
// module reading its many settings one by one reads the file many times but
// parses it once.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class PlatProfileFile {
public:
    // Reads the file; a missing or unreadable file gives an empty document.
    bool Load(const char* path);
    // Writes the document to path through a temporary file and a rename.
    bool Save(const char* path) const;
    void Parse(const std::string& text);
    std::string Text() const;

    bool HasSection(const char* section) const;
    // Null when the section or the key is missing.
    const std::string* Find(const char* section, const char* key) const;
    void Set(const char* section, const char* key, const char* value);
    // Adds "[section]" when it is missing.
    void AddSection(const char* section);
    void RemoveKey(const char* section, const char* key);
    void RemoveSection(const char* section);
    // Names of the sections, in file order.
    std::vector<std::string> Sections() const;
    // Numbers (from 1) of the lines that are not blank, not a comment (";"
    // or "#"), not a section header and not key=value: they are kept when the
    // file is written but read as nothing. Load reports them on the error
    // stream with the file's path.
    std::vector<int> UnreadableLines() const;
    void RemoveUnreadableLines();
    // Calls visit, in file order, for every value Find can give: the first
    // key of each name in the first section of each name (names trimmed, as
    // read).
    void ForEachFindable(
        const std::function<void(const std::string& section, const std::string& key, const std::string& value)>& visit)
        const;

private:
    struct Line {
        std::string raw;     // the line as read, without its end
        int kind = 0;        // 0 other, 1 section header, 2 key=value
        std::string name;    // section or key name, trimmed
        std::string value;   // trimmed value, quotes removed
    };
    int FindSection(const char* section) const;      // index of the header line or -1
    int SectionEnd(int header) const;                // index past the section's last line
    int FindKey(int header, const char* key) const;  // index of the key line or -1
    static Line MakeLine(const std::string& raw);

    std::vector<Line> m_lines;
    std::string m_eol = "\n";  // the file's own line end, kept when it is written
    bool m_bBom = false;
    bool m_bEndsWithNewline = true;
};

// A file with lines that are no settings (damaged, or not an options file at
// all) is copied to "<path>.bad" and written again with only its readable
// lines, so that what is written later does not pile up after the damage.
// 1 when it was repaired, 0 when there was nothing to do (or no file), -1
// when the copy or the rewrite failed (the file is then left as it was).
int platProfile_RepairFile(const char* path);

// Forgets which options file's unreadable lines were told, so the next start
// tells them again as the first did, and the file the reads last parsed.
void platProfile_Shutdown();

// While reads are held (the calls nest), the one-call reads take a file as
// the first of them found it, without reading it again: a module reading its
// many settings in one go reads the file once. A write to the file ends what
// they hold of it, so a read after it finds what was written.
void platProfile_HoldReads();
void platProfile_ReleaseReads();

// Compares two names without regard to ASCII case (never the locale's).
bool platProfile_NameEquals(const char* a, const char* b);

// Copies the value (or the default) into buffer, cut to size - 1 characters;
// returns the number of characters copied.
size_t platProfile_GetString(const char* section, const char* key, const char* defaultText, char* buffer,
                             size_t size, const char* path);
// The value's leading decimal integer (optional sign); the default when the
// key is missing or empty, or when its text does not start with a number.
int32_t platProfile_GetInt(const char* section, const char* key, int32_t defaultValue, const char* path);
// True when the value is exactly 2*size hex digits followed by two hex digits
// of the bytes' sum modulo 256; then the bytes are copied to data.
bool platProfile_GetStruct(const char* section, const char* key, void* data, size_t size, const char* path);

bool platProfile_WriteString(const char* section, const char* key, const char* value, const char* path);
bool platProfile_WriteStruct(const char* section, const char* key, const void* data, size_t size,
                             const char* path);

// The text forms of the struct values, for callers that store them elsewhere.
std::string platProfile_EncodeStruct(const void* data, size_t size);
bool platProfile_DecodeStruct(const std::string& text, void* data, size_t size);
