#include "base/stdIni.h"

#include "platform/platFile.h"
#include "platform/platProfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* STDINI_FILE_NAME = "lirenne.ini";

// The path built from the current folder, and one a caller fixed with
// StdIni::SetFilePath, which stands over it until it is fixed again.
std::string stdIni_path;
bool stdIni_bPathBuilt = false;
std::string stdIni_fixedPath;
bool stdIni_bPathFixed = false;

// Built once a run. The current folder may be of any length here: the fixed
// 260-character buffer it once had to fit in would cut a deep folder's path
// and send the options to some other file.
void stdIni_BuildPath()
{
    if (stdIni_bPathFixed || stdIni_bPathBuilt) return;
    std::string cwd;
    std::vector<char> buf(512);
    for (;;) {
        if (getcwd(buf.data(), buf.size())) {
            cwd = buf.data();
            break;
        }
        if (errno != ERANGE) break;
        buf.resize(buf.size() * 2);
    }
    stdIni_path = cwd.empty() ? std::string(STDINI_FILE_NAME) : cwd + "/" + STDINI_FILE_NAME;
    // The file is found without regard to case, as every data file is: an
    // options file saved as "LIRENNE.INI" is read and written in place.
    std::string found;
    if (platFile_ResolvePath(stdIni_path.c_str(), found)) stdIni_path = found;
    stdIni_bPathBuilt = true;
}

void stdIni_Copy(char* dst, const char* src)
{
    snprintf(dst, STDINI_SECTION_SIZE, "%s", src ? src : "");
}

// Every read and write asks for the path: a handle kept across a shutdown
// (a module's settings handle lives as long as the program) then finds the
// options file of the current folder again, where it would read an empty path.
const char* stdIni_Path()
{
    stdIni_BuildPath();
    return stdIni_bPathFixed ? stdIni_fixedPath.c_str() : stdIni_path.c_str();
}

}  // namespace

StdIni::StdIni(const char* section)
{
    stdIni_BuildPath();
    stdIni_Copy(m_section, section);
}

StdIni::StdIni()
{
    stdIni_BuildPath();
    m_section[0] = '\0';
}

void StdIni::SetSection(const char* section)
{
    stdIni_Copy(m_section, section);
}

const char* StdIni::GetFilePath()
{
    return stdIni_Path();
}

void StdIni::SetFilePath(const char* path)
{
    stdIni_fixedPath = path ? path : "";
    stdIni_bPathFixed = path != nullptr;
    stdIni_path.clear();
    stdIni_bPathBuilt = false;
}

void stdIni_Shutdown()
{
    stdIni_path.clear();
    stdIni_bPathBuilt = false;
}

int32_t StdIni::GetInt(const char* key, int32_t defaultValue) const
{
    return platProfile_GetInt(m_section, key, defaultValue, stdIni_Path());
}

bool StdIni::GetBool(const char* key, bool defaultValue) const
{
    return platProfile_GetInt(m_section, key, defaultValue ? 1 : 0, stdIni_Path()) != 0;
}

void StdIni::GetString(const char* key, char* buffer, size_t size, const char* defaultText) const
{
    platProfile_GetString(m_section, key, defaultText, buffer, size, stdIni_Path());
}

float StdIni::GetFloat(const char* key, float defaultValue) const
{
    // Files written before floats were plain numbers hold the struct form;
    // both read, and a text that is neither gives the default.
    float value;
    if (platProfile_GetStruct(m_section, key, &value, sizeof value, stdIni_Path())) return value;
    char text[64];
    platProfile_GetString(m_section, key, "", text, sizeof text, stdIni_Path());
    if (!text[0]) return defaultValue;
    char* end = nullptr;
    value = std::strtof(text, &end);
    if (end == text || *end != '\0') return defaultValue;
    return value;
}

void StdIni::SetInt(const char* key, int32_t value) const
{
    char text[16];
    snprintf(text, sizeof text, "%d", static_cast<int>(value));
    platProfile_WriteString(m_section, key, text, stdIni_Path());
}

void StdIni::SetBool(const char* key, bool value) const
{
    platProfile_WriteString(m_section, key, value ? "1" : "0", stdIni_Path());
}

void StdIni::SetFloat(const char* key, float value) const
{
    // A plain decimal a player can read and edit; nine digits bring every
    // float back bit for bit. It always holds a point (or is inf or nan), so
    // it can never be taken for the ten hex digits of the struct form.
    char text[48];
    snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    if (!strpbrk(text, ".eEin")) strncat(text, ".0", sizeof text - strlen(text) - 1);
    platProfile_WriteString(m_section, key, text, stdIni_Path());
}

void StdIni::SetString(const char* key, const char* text) const
{
    platProfile_WriteString(m_section, key, text ? text : "", stdIni_Path());
}

StdIniReadBatch::StdIniReadBatch()
{
    platProfile_HoldReads();
}

StdIniReadBatch::~StdIniReadBatch()
{
    platProfile_ReleaseReads();
}

int stdIni_RepairFile()
{
    return platProfile_RepairFile(stdIni_Path());
}
