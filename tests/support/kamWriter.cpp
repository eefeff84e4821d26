/*
 * Collects lines in order and joins them into a material file's text when asked, so the line ends
 * are chosen at output and not as lines are added.
 */
#include "support/kamWriter.h"

#include <cstdio>

KamWriter& KamWriter::Keyword(std::string_view keyword, std::string_view arguments)
{
    std::string line(keyword);
    if (!arguments.empty()) {
        line += ' ';
        line += arguments;
    }
    lines_.push_back(line);
    return *this;
}

KamWriter& KamWriter::Comment(std::string_view text)
{
    lines_.push_back("; " + std::string(text));
    return *this;
}

KamWriter& KamWriter::Raw(std::string_view line)
{
    lines_.emplace_back(line);
    return *this;
}

std::string KamWriter::Text(bool crlf, bool finalNewline) const
{
    std::string out;
    for (size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i];
        // The last line gets its end when finalNewline is set; with no lines the text is empty.
        if (i + 1 < lines_.size() || finalNewline) out += crlf ? "\r\n" : "\n";
    }
    return out;
}

bool KamWriter::Save(const std::string& path, bool crlf) const
{
    std::string text = Text(crlf);
    // Binary mode keeps the chosen line ends from being translated.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}
