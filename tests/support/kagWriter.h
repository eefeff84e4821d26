#pragma once
// Writes foley set files: one line per entry, "MODE SOUND [numbers and options]".

#include <string>

class KagWriter {
public:
    KagWriter& Line(const std::string& line)
    {
        text += line;
        text += "\r\n";
        return *this;
    }
    KagWriter& Comment(const std::string& line) { return Line(";" + line); }
    std::string text;
};
