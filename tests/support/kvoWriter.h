#pragma once
// Writers of voice tables (.kvo: KEY SOUND TEXT lines) and of lip-sync
// tracks (a header line, then "frame,letter" lines).

#include <string>
#include <vector>

class KvoWriter {
public:
    KvoWriter& Line(const std::string& line);
    KvoWriter& Voice(const std::string& key, const std::string& sound, const std::string& text) {
        return Line(key + "\t" + sound + " " + text);
    }

    std::string text;  // lines end in "\n"; set crlf for "\r\n"
    bool crlf = false;
};

// One letter per 1/30 second; bLastNewline false leaves the last line unended.
std::string klpWriter_Build(const std::string& letters, bool bLastNewline = true);
