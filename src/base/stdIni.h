#pragma once
// A handle on one section of the options file "lirenne.ini" in the current
// folder, with typed reads and writes. It owns nothing: every read and write
// goes to the file.

#include <cstddef>
#include <cstdint>

constexpr size_t STDINI_SECTION_SIZE = 32;  // 31 characters and the terminator

class StdIni {
public:
    explicit StdIni(const char* section);
    StdIni();  // an empty section name

    void SetSection(const char* section);
    const char* GetSection() const { return m_section; }

    int32_t GetInt(const char* key, int32_t defaultValue) const;
    bool GetBool(const char* key, bool defaultValue) const;
    // Copies the value, or the default, into the buffer, cut to fit.
    void GetString(const char* key, char* buffer, size_t size, const char* defaultText) const;
    // The default when the key is missing or its text is not a valid structure of 4 bytes.
    float GetFloat(const char* key, float defaultValue) const;

    void SetInt(const char* key, int32_t value) const;
    void SetBool(const char* key, bool value) const;
    void SetFloat(const char* key, float value) const;
    void SetString(const char* key, const char* text) const;

    // The options file's path, fixed at the first handle made in a run: later
    // changes of the current folder do not move it.
    static const char* GetFilePath();
    // Points every handle at another file (tests) until it is set again;
    // null makes the next handle take the current folder again.
    static void SetFilePath(const char* path);

private:
    char m_section[STDINI_SECTION_SIZE];
};

// While one lives, the reads of every handle take the options file as the
// first of them found it (it is read and parsed once, not once a value);
// writes go to the file as ever, and a read after one finds what it wrote.
class StdIniReadBatch {
public:
    StdIniReadBatch();
    ~StdIniReadBatch();
    StdIniReadBatch(const StdIniReadBatch&) = delete;
    StdIniReadBatch& operator=(const StdIniReadBatch&) = delete;
};

// Forgets the path built from the current folder, so that the first handle of
// the next run takes the current folder as it is then. A path set with
// StdIni::SetFilePath is the caller's and stands.
void stdIni_Shutdown();

// Sets a damaged options file aside as "lirenne.ini.bad" and writes it again
// with its readable lines only (platProfile_RepairFile); the program does it
// once at start.
int stdIni_RepairFile();

// A handle with no section chosen yet.
inline StdIni StdIniDefault()
{
    return StdIni();
}
