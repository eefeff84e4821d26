/*
 * Gathers the list one line at a time and joins the lines only in Build, so the line-end flags can
 * be set after lines are added. WriteFile saves exactly what Build returns.
 */
#include "modelListWriter.h"

#include <fstream>

ModelListWriter& ModelListWriter::Add(const std::string& templateName, const std::string& key)
{
    lines_.push_back(templateName + " " + key);
    return *this;
}

ModelListWriter& ModelListWriter::Comment(const std::string& marker, const std::string& text)
{
    lines_.push_back(marker + " " + text);
    return *this;
}

ModelListWriter& ModelListWriter::Raw(const std::string& line)
{
    lines_.push_back(line);
    return *this;
}

ModelListWriter& ModelListWriter::Blank()
{
    lines_.emplace_back();
    return *this;
}

std::string ModelListWriter::Build() const
{
    const char* eol = bCrLf ? "\r\n" : "\n";
    std::string out;
    for (size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i];
        // The last line's end depends on bFinalNewline; an empty list gives an empty string.
        if (i + 1 < lines_.size() || bFinalNewline) out += eol;
    }
    return out;
}

bool ModelListWriter::WriteFile(const std::string& path) const
{
    // Binary mode keeps "\n" from being translated on Windows.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    const std::string text = Build();
    f.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(f);
}
