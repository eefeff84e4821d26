// The program's entry: everything happens in WinMain, which takes the
// command line as one text, its tokens separated by blanks. An argument that
// holds a blank, a tab, a line end or a quote is quoted so that it stays one
// token ("-user '/tmp/a b'" keeps its folder whole).
#include "Game/Main/mainPlatform.h"

#include <cstring>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// In a sanitizer build, LeakSanitizer's scan of thread-local storage faults on
// the Java machine's threads, so it is left out of the scan at exit.
extern "C" const char* __lsan_default_options()
{
    return "use_tls=0";
}
#endif

int main(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        const char* a = argv[i];
        if (*a && !strpbrk(a, " \t\r\n\"")) {
            line += a;
            continue;
        }
        line += '"';
        for (const char* p = a; *p; ++p) {
            if (*p == '"' || *p == '\\') line += '\\';
            line += *p;
        }
        line += '"';
    }
    return WinMain(nullptr, nullptr, line.c_str(), 1);
}
