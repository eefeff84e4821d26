#pragma once
// Writer of clan tables ("game.kcd"): one clan per line.

#include <array>
#include <string>

struct KcdRow {
    std::string name;
    std::string icon = "none";
    std::string templateA = "none";
    std::string templateB = "none";
    unsigned flags = 0, flags2 = 0, flags3 = 0;  // written in hexadecimal
    std::array<std::string, 3> groups = {"none", "none", "none"};
    std::array<float, 19> caps;  // -1: no cap

    KcdRow() { caps.fill(-1.0f); }
};

class KcdWriter {
public:
    KcdWriter();
    KcdWriter& Add(const KcdRow& row);
    KcdWriter& Line(const std::string& line);

    std::string text;
    bool crlf = false;
};

std::string kcdWriter_Row(const KcdRow& row);
