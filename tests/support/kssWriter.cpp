/*
 * Both writers send every line through their own Raw, which picks the line ending as it appends.
 * Changing bCrLf therefore affects only later lines, and one file can mix both endings.
 */
#include "support/kssWriter.h"

KssWriter& KssWriter::Raw(const std::string& line)
{
    text += line;
    text += bCrLf ? "\r\n" : "\n";
    return *this;
}

KssWriter& KssWriter::Comment(const std::string& t) { return Raw("; " + t); }

KssWriter& KssWriter::Scene(int32_t a, int32_t b, const std::string& name)
{
    return Raw("scene " + std::to_string(a) + ", " + std::to_string(b) + ", " + name);
}

KstWriter& KstWriter::Raw(const std::string& line)
{
    text += line;
    text += bCrLf ? "\r\n" : "\n";
    return *this;
}

KstWriter& KstWriter::Comment(const std::string& t) { return Raw("; " + t); }

KstWriter& KstWriter::Template(const std::string& name) { return Raw(name); }
