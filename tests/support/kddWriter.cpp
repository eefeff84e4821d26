/*
 * Formats the rows of two tables, groups and disciplines, as text. Both writers start with a
 * comment line that names the columns. A row takes the same path as a plain line, so the crlf
 * setting in force when it is added decides its end.
 */
#include "support/kddWriter.h"

#include <cstdio>

KdgWriter::KdgWriter() { Line("; group icon opencost flags"); }

KdgWriter& KdgWriter::Line(const std::string& line)
{
    text += line;
    text += crlf ? "\r\n" : "\n";
    return *this;
}

KdgWriter& KdgWriter::Add(const KdgRow& r)
{
    char buf[256];
    // openCost is decimal and flags hexadecimal: flags of 16 come out as 10.
    std::snprintf(buf, sizeof buf, "%s\t%s %u %x", r.name.c_str(), r.icon.c_str(), r.openCost, r.flags);
    return Line(buf);
}

KddWriter::KddWriter()
{
    Line("; name group icon script sound targets ai n range n motion xp cost0..4 reload0..4 stat value x3");
}

KddWriter& KddWriter::Line(const std::string& line)
{
    text += line;
    text += crlf ? "\r\n" : "\n";
    return *this;
}

std::string kddWriter_Row(const KddRow& r)
{
    char buf[512];
    // Values meet their columns by position, so a column added or moved must change in both the
    // format and the arguments. %g writes 100.0 as 100.
    std::snprintf(buf, sizeof buf, "%s\t%s %s %s %s %x %u %g %g %g %u %u %u %u %u %u %u %u %u %u %u %u %s %s %s %s %s %s",
                  r.name.c_str(), r.group.c_str(), r.icon.c_str(), r.scriptClass.c_str(), r.castSound.c_str(),
                  r.targetFlags, r.aiCategory, r.number1, r.range, r.number2, r.castMotion, r.experienceCost,
                  r.costs[0], r.costs[1], r.costs[2], r.costs[3], r.costs[4], r.reloadTimes[0], r.reloadTimes[1],
                  r.reloadTimes[2], r.reloadTimes[3], r.reloadTimes[4], r.requirements[0].stat.c_str(),
                  r.requirements[0].value.c_str(), r.requirements[1].stat.c_str(), r.requirements[1].value.c_str(),
                  r.requirements[2].stat.c_str(), r.requirements[2].value.c_str());
    return buf;
}

KddWriter& KddWriter::Add(const KddRow& r) { return Line(kddWriter_Row(r)); }
