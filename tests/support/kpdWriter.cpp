/*
 * The chained calls append finished lines to text and return the writer, so a template reads as
 * one expression: Template, its keys, then End. Neither the order nor the keywords are checked
 * here.
 */
#include "support/kpdWriter.h"

#include <cstdio>

KpdWriter& KpdWriter::Template(const std::string& type, const std::string& name)
{
    text += type + " " + name + "\n";
    return *this;
}

KpdWriter& KpdWriter::Key(const std::string& keyword, const std::string& value)
{
    text += "\t" + keyword + " " + value + "\n";
    return *this;
}

KpdWriter& KpdWriter::Key(const std::string& keyword, double value)
{
    char buf[64];
    // Nine significant digits are enough to bring any float back exactly, and a whole number
    // prints without a point, so 800 gives "800".
    std::snprintf(buf, sizeof buf, "%.9g", value);
    return Key(keyword, std::string(buf));
}

KpdWriter& KpdWriter::End()
{
    text += "end\n";
    return *this;
}

KpdWriter& KpdWriter::SmallEmitterKeys()
{
    // The numbers go through the double overload; the colour and the vector arrive as ready text,
    // "FFFF8000" and "(0,0,10)".
    return Key("lifespan", 800)
        .Key("birthrate", 50)
        .Key("maxparticles", 40)
        .Key("count", 3)
        .Key("numgroups", 2)
        .Key("mingroup", 1)
        .Key("maxgroup", 4)
        .Key("numsegs", 12)
        .Key("size", 8)
        .Key("startcolor", Hex(0xFFFF8000))
        .Key("velocity", Vec(0, 0, 10));
}

KpdWriter& KpdWriter::Raw(const std::string& line)
{
    text += line + "\n";
    return *this;
}

std::string KpdWriter::Vec(double x, double y, double z)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.9g,%.9g,%.9g)", x, y, z);
    return buf;
}

std::string KpdWriter::Hex(unsigned value)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", value);
    return buf;
}
