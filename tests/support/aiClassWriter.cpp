/*
 * Builds the text of an AI class file one line at a time. The typed calls format a key and a value
 * and hand the finished line to Line, which appends it with the line end chosen by crlf and
 * returns the writer, so calls can be chained. crlf is read as a line is added, so a change
 * affects later lines alone.
 */
#include "support/aiClassWriter.h"

#include <cstdio>

AiClassWriter::AiClassWriter() { Comment("AI class"); }

AiClassWriter& AiClassWriter::Line(const std::string& line)
{
    text += line;
    text += crlf ? "\r\n" : "\n";
    return *this;
}

AiClassWriter& AiClassWriter::Int(const std::string& key, long value)
{
    return Line(key + " " + std::to_string(value));
}

AiClassWriter& AiClassWriter::Hex(const std::string& key, unsigned long value)
{
    // The digits go out without a 0x prefix: 255 becomes "ff".
    char b[32];
    std::snprintf(b, sizeof b, "%lx", value);
    return Line(key + "\t" + b);
}

AiClassWriter& AiClassWriter::Seconds(const std::string& key, double seconds) { return Number(key, seconds); }

AiClassWriter& AiClassWriter::Number(const std::string& key, double value)
{
    char b[64];
    std::snprintf(b, sizeof b, "%g", value);
    return Line(key + " " + b);
}

AiClassWriter& AiClassWriter::Discipline(const std::string& name, int level)
{
    return Line("discipline " + name + " " + std::to_string(level));
}

AiClassWriter& AiClassWriter::Discipline(const std::string& name) { return Line("discipline " + name); }

AiClassWriter AiClassWriter::Brute()
{
    AiClassWriter w;
    w.Int("behaviorClass", 0).Int("searchStyle", 0).Hex("attackFlags", 1);
    w.Seconds("attackRate", 1.0).Number("attackAlt", 0.0).Seconds("moveRate", 0.5);
    w.Number("searchDist", 600).Number("chaseDist", 150);
    w.Comment("flees when hurt");
    w.Number("lowhealth", 0.25).Number("verylowhealth", 0.3);
    return w;
}
