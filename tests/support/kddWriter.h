#pragma once
// Writers of the discipline tables: groups ("game.kdg") and disciplines
// ("game.kdd"), one row per line, with the comments a hand-kept table has.

#include <array>
#include <string>

struct KdgRow {
    std::string name;
    std::string icon = "discicon";
    unsigned openCost = 0;
    unsigned flags = 0;  // written in hexadecimal
};

class KdgWriter {
public:
    KdgWriter();
    KdgWriter& Add(const KdgRow& row);
    KdgWriter& Line(const std::string& line);

    std::string text;
    bool crlf = false;
};

struct KddRequirement {
    std::string stat = "-";  // a stat index, or "-" for none
    std::string value = "-";
};

struct KddRow {
    std::string name;
    std::string group;
    std::string icon = "discicon";
    std::string scriptClass = "DiscScript";
    std::string castSound = "-";
    unsigned targetFlags = 0x1;  // written in hexadecimal
    unsigned aiCategory = 0;
    float number1 = 0.0f;
    float range = 100.0f;
    float number2 = 0.0f;
    unsigned castMotion = 0;
    unsigned experienceCost = 100;
    std::array<unsigned, 5> costs = {1, 2, 3, 4, 5};
    std::array<unsigned, 5> reloadTimes = {1000, 1000, 1000, 1000, 1000};
    std::array<KddRequirement, 3> requirements = {};
};

class KddWriter {
public:
    KddWriter();
    KddWriter& Add(const KddRow& row);
    KddWriter& Line(const std::string& line);

    std::string text;
    bool crlf = false;
};

// The same row as text, for tests that cut or change its fields.
std::string kddWriter_Row(const KddRow& row);
