#pragma once
// Writer of the multiplayer model lists ("mpcharacters.txt" and the .kpm
// files), for fixtures and fuzz seeds: one line a model, a template name and
// the string key of its title, with comments (";", "#" or "//"), blank lines
// and raw lines for the odd cases (one word, a line longer than the reader
// keeps). Line ends are LF or CRLF.

#include <string>
#include <vector>

class ModelListWriter {
public:
    bool bCrLf = false;
    bool bFinalNewline = true;

    ModelListWriter& Add(const std::string& templateName, const std::string& key);
    ModelListWriter& Comment(const std::string& marker, const std::string& text);  // marker ";", "#" or "//"
    ModelListWriter& Raw(const std::string& line);
    ModelListWriter& Blank();

    std::string Build() const;
    bool WriteFile(const std::string& path) const;

private:
    std::vector<std::string> lines_;
};
