/*
 * Builds a treasure table line by line; each call formats its fields and hands them to Line, which
 * adds the ending. Items carry no class number, so they must follow the Class call they belong to.
 */
#include "support/kttWriter.h"

#include <cstdio>

// Runs while crlf is still false, so this first line ends in a bare newline even if crlf is set
// afterwards.
KttWriter::KttWriter() { Comment("treasure table: groups, alterations, categories, classes"); }

KttWriter& KttWriter::Line(const std::string& line)
{
    text += line;
    text += crlf ? "\r\n" : "\n";
    return *this;
}

KttWriter& KttWriter::Group(const std::string& name, const std::string& effects)
{
    return Line("GROUP:\t" + name + "\t" + effects);
}

KttWriter& KttWriter::Alter(const std::string& name, const std::string& kind, const std::string& group,
                            float valueMin, float valueMax, int timeMin, int timeMax, int amountMin, int amountMax)
{
    char buf[256];
    // The finished line must fit in 255 characters, as snprintf cuts off the rest.
    std::snprintf(buf, sizeof buf, "ALTER:\t%s %s %s %g %g %d %d %d %d", name.c_str(), kind.c_str(), group.c_str(),
                  valueMin, valueMax, timeMin, timeMax, amountMin, amountMax);
    return Line(buf);
}

KttWriter& KttWriter::Categ(const std::string& name, const std::string& templates)
{
    return Line("CATEG:\t" + name + "\t" + templates);
}

KttWriter& KttWriter::Class(int number)
{
    Line("");
    return Line("CLASS:\t" + std::to_string(number));
}

KttWriter& KttWriter::Item(const std::string& categ, float percent, KttAlterUse a, KttAlterUse b, KttAlterUse c)
{
    char buf[256];
    // All three alteration pairs are always written; one left out becomes "none 0".
    std::snprintf(buf, sizeof buf, "  CITEM:\t%s %g %s %d %s %d %s %d", categ.c_str(), percent, a.name.c_str(),
                  a.option, b.name.c_str(), b.option, c.name.c_str(), c.option);
    return Line(buf);
}
