#pragma once
// Writer of AI class files (in "Misc\AI", named after the class): a key and
// its value per line, with the comments a hand-kept class file has. Times
// are written in seconds, flag words in hexadecimal.

#include <string>

class AiClassWriter {
public:
    AiClassWriter();
    AiClassWriter& Int(const std::string& key, long value);
    AiClassWriter& Hex(const std::string& key, unsigned long value);
    AiClassWriter& Seconds(const std::string& key, double seconds);
    AiClassWriter& Number(const std::string& key, double value);
    // A discipline the class knows, at a level (none: the line has no level).
    AiClassWriter& Discipline(const std::string& name, int level);
    AiClassWriter& Discipline(const std::string& name);
    AiClassWriter& Comment(const std::string& text) { return Line("; " + text); }
    AiClassWriter& Line(const std::string& line);

    // A hunter that runs at its target, fights from a short reach and flees at a quarter of its health.
    static AiClassWriter Brute();

    std::string text;
    bool crlf = false;
};
