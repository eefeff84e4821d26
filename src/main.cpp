// The program's entry: everything happens in WinMain, which takes the
// command line as one text, its tokens separated by blanks.
#include "Game/Main/mainPlatform.h"

#include <string>

int main(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return WinMain(nullptr, nullptr, line.c_str(), 1);
}
