/*
 * Writes an effect table as text, one row per line. The constructor puts a comment naming the
 * columns first; Add then formats a row in that same order and passes it to Line. AddStandard uses
 * both to append a fixed set of rows to whatever the writer already holds.
 */
#include "support/kedWriter.h"

#include <cstdio>

KedWriter::KedWriter()
{
    Comment("name icon column script type index rule flags tick equip use level0..level5");
}

KedWriter& KedWriter::Line(const std::string& line)
{
    text += line;
    text += crlf ? "\r\n" : "\n";
    return *this;
}

KedWriter& KedWriter::Add(const KedRow& r)
{
    char buf[512];
    // %g keeps six significant digits, so a level of 1.0f is written as 1 and 0.9f as 0.9.
    std::snprintf(buf, sizeof buf, "%s\t%s %u %s %u %u %u %x %u %g %g %g %g %g %g %g %g", r.name.c_str(),
                  r.icon.c_str(), r.iconColumn, r.scriptClass.c_str(), r.type, r.index, r.rule, r.flags, r.tickPeriod,
                  r.equipPrice, r.usePrice, r.levels[0], r.levels[1], r.levels[2], r.levels[3], r.levels[4],
                  r.levels[5]);
    return Line(buf);
}

KedWriter& KedWriter::AddStandard()
{
    Line("");
    Comment("wounds");
    // The braces fill KedRow in declaration order: name, icon, column, script, type, index, rule,
    // flags, tick, two prices, levels. A field inserted in the struct would shift these values.
    Add({"ef_dmg_dexterity", "none", 0, "none", 3, 1, 5, 0, 0, 0, 0, {0, -1, -2, -4, -6, -8}});
    Add({"ef_dmg_strength", "none", 0, "none", 3, 0, 5, 0, 0, 0, 0, {0, -1, -2, -4, -6, -8}});
    Add({"ef_dmg_movespeed", "none", 0, "none", 17, 0, 3, 0, 0, 0, 0, {1, 0.9f, 0.8f, 0.6f, 0.4f, 0.2f}});
    Comment("frenzy");
    Add({"ef_increasefrenzy", "none", 0, "none", 1, 8, 5, 0x100, 0, 0, 0, {0, 0, 0, 0, 0, 0}});
    Add({"ef_decreasefrenzy", "none", 0, "none", 2, 8, 5, 0x1, 1000, 0, 0, {-1, -2, -3, -4, -5, -6}});
    Add({"ef_decreasefrenzyfast", "none", 0, "none", 2, 8, 5, 0x1, 500, 0, 0, {-5, -10, -15, -20, -25, -30}});
    Add({"ef_frenzy", "none", 0, "none", 24, 0, 5, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}});
    Add({"ef_frz_strength", "none", 0, "none", 3, 0, 5, 0, 0, 0, 0, {5, 6, 7, 8, 9, 10}});
    Add({"ef_frz_dexterity", "none", 0, "none", 3, 1, 5, 0, 0, 0, 0, {5, 6, 7, 8, 9, 10}});
    Comment("blood and mana");
    Add({"ef_increasebloodot", "none", 0, "none", 2, 6, 5, 0x1, 5000, 0, 0, {1, 2, 3, 4, 5, 6}});
    Add({"ef_increasemanaot", "none", 0, "none", 2, 17, 5, 0x1, 5000, 0, 0, {1, 2, 3, 4, 5, 6}});
    return *this;
}
