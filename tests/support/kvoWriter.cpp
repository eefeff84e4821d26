/*
 * Builds voice-table text line by line and lip-sync tracks in one call.
 */
#include "support/kvoWriter.h"

KvoWriter& KvoWriter::Line(const std::string& line) {
    text += line;
    text += crlf ? "\r\n" : "\n";
    return *this;
}

std::string klpWriter_Build(const std::string& letters, bool bLastNewline) {
    std::string out = "lipsync 30\n";
    for (size_t i = 0; i < letters.size(); ++i) {
        // Frames count from 0: "ab" gives "0,a" then "1,b".
        out += std::to_string(i) + "," + letters[i];
        if (i + 1 < letters.size() || bLastNewline) out += "\n";
    }
    return out;
}
