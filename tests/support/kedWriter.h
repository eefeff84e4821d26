#pragma once
// Writer of effect tables ("effects.ked"): one row per effect, with the
// comments and blank lines a hand-kept table has.

#include <array>
#include <string>

struct KedRow {
    std::string name;
    std::string icon = "none";
    unsigned iconColumn = 0;
    std::string scriptClass = "none";
    unsigned type = 0;
    unsigned index = 0;
    unsigned rule = 5;
    unsigned flags = 0;  // written in hexadecimal
    unsigned tickPeriod = 0;
    float equipPrice = 0.0f;
    float usePrice = 0.0f;
    std::array<float, 6> levels = {0, 0, 0, 0, 0, 0};
};

class KedWriter {
public:
    KedWriter();
    KedWriter& Add(const KedRow& row);
    KedWriter& Comment(const std::string& text) { return Line("; " + text); }
    KedWriter& Line(const std::string& line);
    // The rows the game itself relies on (wounds, frenzy, blood and mana),
    // as a real table has them.
    KedWriter& AddStandard();

    std::string text;
    bool crlf = false;
};
