#pragma once
// Writes chronicle files (.ksc) and metafiles (.kmf): one keyword line per
// call, as a chronicle's author writes them, plus raw lines for comments and
// malformed input.

#include <cstdint>
#include <string>

struct KscWriter {
    std::string text;

    KscWriter& Location(const std::string& name, const std::string& level, const std::string& scene,
                        const std::string& map = "map", const std::string& map2 = "map2", int64_t flags = -1);
    // flags < 0 leaves the flags token out.
    KscWriter& Exit(const std::string& from, uint32_t exit, const std::string& to, uint32_t entry, int64_t flags = -1);
    KscWriter& Script(const std::string& className);
    KscWriter& Portal(const std::string& location, uint32_t entry);
    KscWriter& ReviveLoc(const std::string& location, uint32_t entry);
    KscWriter& Metafile(const std::string& name);
    KscWriter& Flags(uint32_t flags);
    KscWriter& Raw(const std::string& line);  // written as it stands, with a newline
};

struct KmfWriter {
    std::string text;

    KmfWriter& Entry(const std::string& key, const std::string& args);
    KmfWriter& Raw(const std::string& line);
};
