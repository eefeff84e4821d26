#pragma once
// Writer of the multiplayer model lists ("mpcharacters.txt" and the .kpm
// files), for fixtures and fuzz seeds: one line a model, a template name and
// the string key of its title, with comments (";", "#" or "//"), blank lines
// and raw lines for the odd cases (one word, a line longer than the reader
// keeps). Line ends are LF or CRLF.

#include <string>

#include "lineListWriter.h"

class ModelListWriter : public LineListWriter<ModelListWriter> {
public:
    ModelListWriter& Add(const std::string& templateName, const std::string& key) { return Line(templateName + " " + key); }
    // marker ";", "#" or "//"
    ModelListWriter& Comment(const std::string& marker, const std::string& text) { return Line(marker + " " + text); }

    std::string Build() const { return Join(bCrLf ? "\r\n" : "\n"); }
};
