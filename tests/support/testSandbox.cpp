/*
 * Gives the process one private folder, points the environment and the options file into it, and
 * deletes it from an exit handler. A non-empty folder string marks the sandbox as entered, so a
 * second entry changes nothing.
 */
#include "support/testSandbox.h"

#include "base/stdIni.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string testSandbox_dir;
std::string testSandbox_ini;

void testSandbox_Remove()
{
    if (testSandbox_dir.empty()) return;
    std::error_code ec;
    // The error code form does not throw: an exception leaving an exit handler would terminate the
    // process.
    std::filesystem::remove_all(testSandbox_dir, ec);
}

}  // namespace

void testSandbox_Enter()
{
    if (!testSandbox_dir.empty()) return;
    const char* base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/corvane-sandbox-XXXXXX";
    if (!mkdtemp(tmpl.data())) return;
    testSandbox_dir = tmpl;
    testSandbox_ini = tmpl + "/lirenne.ini";
    setenv("XDG_CONFIG_HOME", (tmpl + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (tmpl + "/run").c_str(), 1);
    // The sound layer's null device: no sound card or sound server is asked.
    setenv("ALSOFT_DRIVERS", "null", 0);
    std::error_code ec;
    std::filesystem::create_directories(tmpl + "/config", ec);
    std::filesystem::create_directories(tmpl + "/run", ec);
    StdIni::SetFilePath(testSandbox_ini.c_str());
    atexit(testSandbox_Remove);
}

const char* testSandbox_IniPath()
{
    return testSandbox_ini.c_str();
}
