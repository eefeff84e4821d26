/*
 * Guards that change the disk, the environment or the current folder in the constructor and undo
 * it in the destructor. The last two belong to the whole process, so nested guards on the same
 * thing must end in reverse order.
 */
#include "support/testTempDir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

TestTempDir::TestTempDir()
{
    const char* base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/corvane-test-XXXXXX";
    if (mkdtemp(tmpl.data())) m_path = tmpl;
}

TestTempDir::~TestTempDir()
{
    if (m_path.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

bool TestTempDir::Write(const std::string& name, const std::string& text) const
{
    std::ofstream f(File(name), std::ios::binary);
    f << text;
    return static_cast<bool>(f);
}

std::string TestTempDir::Read(const std::string& name) const
{
    std::ifstream f(File(name), std::ios::binary);
    std::stringstream ss;
    // A file that cannot be opened gives an empty string, just as an empty file does.
    ss << f.rdbuf();
    return ss.str();
}

TestScopedEnv::TestScopedEnv(const char* name, const char* value) : m_name(name)
{
    const char* old = getenv(name);
    // Kept apart from the text, so that a variable set to nothing is restored as empty and not
    // unset.
    m_bHad = old != nullptr;
    if (old) m_old = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
}

TestScopedEnv::~TestScopedEnv()
{
    if (m_bHad) setenv(m_name.c_str(), m_old.c_str(), 1);
    else unsetenv(m_name.c_str());
}

TestScopedCwd::TestScopedCwd(const std::string& path)
{
    std::error_code ec;
    m_old = std::filesystem::current_path(ec).string();
    std::filesystem::current_path(path, ec);
}

TestScopedCwd::~TestScopedCwd()
{
    std::error_code ec;
    if (!m_old.empty()) std::filesystem::current_path(m_old, ec);
}
