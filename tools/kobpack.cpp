// kobpack: packs a folder into a .kob archive (a ZIP file of stored members).
//
//     kobpack <folder> <archive.kob>
//
// Every file under the folder becomes a member named by its path relative to
// the folder, with "/" separators, in sorted order so that the same folder
// always gives the same archive. Folders themselves get no entries.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "support/kobWriter.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <folder> <archive.kob>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        std::fprintf(stderr, "kobpack: %s is not a folder\n", argv[1]);
        return 1;
    }
    const fs::path out = fs::absolute(argv[2], ec);
    std::vector<std::string> names;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        if (fs::equivalent(it->path(), out, ec)) continue;  // never pack the archive into itself
        names.push_back(fs::relative(it->path(), root).generic_string());
    }
    if (ec) {
        std::fprintf(stderr, "kobpack: cannot read %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    std::sort(names.begin(), names.end());
    KobWriter w;
    for (const std::string& name : names) {
        if (name.size() > 127) {
            std::fprintf(stderr, "kobpack: name too long for an archive: %s\n", name.c_str());
            return 1;
        }
        std::ifstream in(root / name, std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "kobpack: cannot read %s\n", name.c_str());
            return 1;
        }
        if (data.size() > 0xFFFFFFFFu) {
            std::fprintf(stderr, "kobpack: %s is too large for an archive\n", name.c_str());
            return 1;
        }
        w.Add(name, data);
    }
    if (w.Count() > 0xFFFF) {
        std::fprintf(stderr, "kobpack: too many files (%zu) for one archive\n", w.Count());
        return 1;
    }
    if (!w.WriteFile(out.string())) {
        std::fprintf(stderr, "kobpack: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("kobpack: %zu members in %s\n", w.Count(), argv[2]);
    return 0;
}
