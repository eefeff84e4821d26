#pragma once
// Writes particle template files ("game.kpd"): a header line "<type> <name>",
// keyword lines "<keyword> <value>" and "end", plus raw lines for comments
// and malformed input.

#include <string>

struct KpdWriter {
    std::string text;

    KpdWriter& Template(const std::string& type, const std::string& name);
    KpdWriter& Key(const std::string& keyword, const std::string& value);
    KpdWriter& Key(const std::string& keyword, double value);
    KpdWriter& End();
    KpdWriter& Raw(const std::string& line);  // written as it stands, with a newline
    // The keys of a small emitter that every kind reads: a short life, a few
    // particles in a few groups, orange, rising.
    KpdWriter& SmallEmitterKeys();

    // A vector value as the file writes it: "(x,y,z)", without blanks.
    static std::string Vec(double x, double y, double z);
    // A colour or flag word in hexadecimal.
    static std::string Hex(unsigned value);
};
