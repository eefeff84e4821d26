#pragma once
// The sample data tree the build makes (gamedata/ in the build folder): the
// bytes of one of its files by relative path, empty when it cannot be read.
// Header only: it needs the build folder the test targets are given.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

inline std::vector<uint8_t> sampleData_Read(const std::string& relative)
{
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen((std::string(CORVANE_BINARY_DIR) + "/gamedata/" + relative).c_str(), "rb");
    if (!f) return bytes;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

// Copies the tree the build made into a folder, so that what a run writes
// (its options) stays in the copy; the error's text, empty when it worked.
// The options and saved games a game played in the built tree left there
// stay behind: a test starts as on a fresh install (a new game asking to
// overwrite a save, or options of that play, would stop it).
inline std::string sampleData_CopyTree(const std::string& folder,
                                       const std::string& from = std::string(CORVANE_BINARY_DIR) + "/gamedata")
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return ec.message();
    for (const auto& entry : std::filesystem::directory_iterator(from, ec)) {
        const std::string name = entry.path().filename().string();
        if (name == "SaveGames" || name == "lirenne.ini") continue;
        std::filesystem::copy(entry.path(), folder + "/" + name, std::filesystem::copy_options::recursive, ec);
        if (ec) return ec.message();
    }
    return ec ? ec.message() : std::string();
}
