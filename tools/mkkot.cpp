// mkkot: builds a template file (.kot) from its text source.
//
//   mkkot SOURCE.txt OUT.kot
//
// The source has "template <name>" lines, each followed by modifier lines
// "<modifier name> <value>"; '#' starts a comment.

#include <cstdio>
#include <fstream>
#include <string>

#include "support/kotWriter.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkkot SOURCE.txt OUT.kot\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "mkkot: cannot read %s\n", argv[1]);
        return 1;
    }
    // Read line by line: a folder opens but does not read, and is told so
    // rather than taken for a source holding no template.
    std::string text, read;
    while (std::getline(in, read)) text += read + '\n';
    if (in.bad()) {
        std::fprintf(stderr, "mkkot: cannot read %s\n", argv[1]);
        return 1;
    }
    KotWriter w;
    std::string error;
    int line = 0;
    if (!kotWriter_ParseSource(text, w, error, &line)) {
        // file:line: as the other tools and the compilers say it, so an
        // editor goes to the line.
        std::fprintf(stderr, "%s:%d: %s\n", argv[1], line, error.c_str());
        return 1;
    }
    if (w.templates.empty()) {
        std::fprintf(stderr, "mkkot: %s holds no template\n", argv[1]);
        return 1;
    }
    if (!w.WriteFile(argv[2])) {
        std::fprintf(stderr, "mkkot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
