#pragma once
// Writer of treasure tables ("game.ktt"): groups of effects, alterations,
// categories of templates and numbered classes of items, with the comments
// and blank lines a hand-kept table has.

#include <string>

struct KttAlterUse {
    std::string name = "none";
    int option = 0;
};

class KttWriter {
public:
    KttWriter();
    KttWriter& Group(const std::string& name, const std::string& effects);
    KttWriter& Alter(const std::string& name, const std::string& kind, const std::string& group, float valueMin,
                     float valueMax, int timeMin, int timeMax, int amountMin, int amountMax);
    KttWriter& Categ(const std::string& name, const std::string& templates);
    KttWriter& Class(int number);
    KttWriter& Item(const std::string& categ, float percent, KttAlterUse a = {}, KttAlterUse b = {},
                    KttAlterUse c = {});
    KttWriter& Comment(const std::string& t) { return Line("# " + t); }
    KttWriter& Line(const std::string& line);

    std::string text;
    bool crlf = false;
};
