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

// Copies the whole tree into a folder, so that what a run writes (its
// options) stays in the copy; the error's text, empty when it worked.
inline std::string sampleData_CopyTree(const std::string& folder)
{
    std::error_code ec;
    std::filesystem::copy(std::string(CORVANE_BINARY_DIR) + "/gamedata", folder,
                          std::filesystem::copy_options::recursive, ec);
    return ec ? ec.message() : std::string();
}
