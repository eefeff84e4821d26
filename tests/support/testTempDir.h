#pragma once
// A fresh temporary folder for one test, removed with everything in it at the
// end; and a scoped environment variable. Tests point XDG_CONFIG_HOME,
// XDG_RUNTIME_DIR and their data here, never at the real home.

#include <filesystem>
#include <string>

class TestTempDir {
public:
    TestTempDir();
    ~TestTempDir();
    TestTempDir(const TestTempDir&) = delete;
    TestTempDir& operator=(const TestTempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    // Whole-file helpers for fixtures.
    bool Write(const std::string& name, const std::string& text) const;
    std::string Read(const std::string& name) const;

private:
    std::string m_path;
};

class TestScopedEnv {
public:
    TestScopedEnv(const char* name, const char* value);  // null value unsets
    ~TestScopedEnv();
    TestScopedEnv(const TestScopedEnv&) = delete;
    TestScopedEnv& operator=(const TestScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_bHad;
};

// Changes the current folder for the scope.
class TestScopedCwd {
public:
    explicit TestScopedCwd(const std::string& path);
    ~TestScopedCwd();
    TestScopedCwd(const TestScopedCwd&) = delete;
    TestScopedCwd& operator=(const TestScopedCwd&) = delete;

private:
    std::string m_old;
};
