// kobpack: packs a folder into a .kob archive (a ZIP file of stored members).
//
//     kobpack <folder> <archive.kob>
//
// Every file under the folder becomes a member named by its path relative to
// the folder, with "/" separators, in sorted order so that the same folder
// always gives the same archive. Folders themselves get no entries.

#include <algorithm>
#include <cstdint>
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
    if (names.size() > 0xFFFF) {
        std::fprintf(stderr, "kobpack: too many files (%zu) for one archive\n", names.size());
        return 1;
    }
    // The archive's offsets are 32-bit: a folder that would pass them is
    // refused before any of it is read, not packed into an archive whose
    // later members read as other bytes.
    uint64_t size = KOBWRITER_ENDBYTES;
    for (const std::string& name : names) {
        if (name.size() > 127) {
            std::fprintf(stderr, "kobpack: name too long for an archive: %s\n", name.c_str());
            return 1;
        }
        const uintmax_t bytes = fs::file_size(root / name, ec);
        if (ec) {
            std::fprintf(stderr, "kobpack: cannot read %s: %s\n", name.c_str(), ec.message().c_str());
            return 1;
        }
        size += kobWriter_MemberBytes(name.size(), bytes);
        if (bytes > 0xFFFFFFFFu || size > KOBWRITER_MAXSIZE) {
            std::fprintf(stderr, "kobpack: the archive would pass 4 GB at %s: nothing written\n", name.c_str());
            return 1;
        }
    }
    KobWriter w;
    for (const std::string& name : names) {
        std::ifstream in(root / name, std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "kobpack: cannot read %s\n", name.c_str());
            return 1;
        }
        w.Add(name, data);
    }
    // A file that grew since it was measured.
    if (!w.Fits()) {
        std::fprintf(stderr, "kobpack: the archive would pass 4 GB: nothing written\n");
        return 1;
    }
    if (!w.WriteFile(out.string())) {
        std::fprintf(stderr, "kobpack: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("kobpack: %zu members in %s\n", w.Count(), argv[2]);
    return 0;
}
