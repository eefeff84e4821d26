/*
 * Builds a clan table as text, headed by a comment line that names the columns; a row is formatted
 * first and then added like a plain line.
 */
#include "support/kcdWriter.h"

#include <cstdio>

KcdWriter::KcdWriter() { Line("; name icon templateA templateB flags flags2 flags3 group x3 cap x19"); }

KcdWriter& KcdWriter::Line(const std::string& line)
{
    text += line;
    text += crlf ? "\r\n" : "\n";
    return *this;
}

std::string kcdWriter_Row(const KcdRow& r)
{
    char buf[512];
    int n = std::snprintf(buf, sizeof buf, "%s\t%s %s %s %x %x %x %s %s %s", r.name.c_str(), r.icon.c_str(),
                          r.templateA.c_str(), r.templateB.c_str(), r.flags, r.flags2, r.flags3, r.groups[0].c_str(),
                          r.groups[1].c_str(), r.groups[2].c_str());
    std::string line(buf, n > 0 ? static_cast<size_t>(n) : 0);
    // The row so far is already copied out, so buf is reused for one cap at a time; -1 appends "
    // -1".
    for (float c : r.caps) {
        std::snprintf(buf, sizeof buf, " %g", c);
        line += buf;
    }
    return line;
}

KcdWriter& KcdWriter::Add(const KcdRow& r) { return Line(kcdWriter_Row(r)); }
