/*
 * Collects the lines of a string table in memory and joins them into one file text. The adders
 * append to lines_ and return the writer, so calls chain.
 */
#include "klsWriter.h"

#include <fstream>

KlsWriter& KlsWriter::Add(const std::string& key, const std::string& text)
{
    lines_.push_back(key + separator + text);
    return *this;
}

KlsWriter& KlsWriter::Comment(const std::string& text)
{
    lines_.push_back("# " + text);
    return *this;
}

KlsWriter& KlsWriter::Raw(const std::string& line)
{
    lines_.push_back(line);
    return *this;
}

KlsWriter& KlsWriter::Blank()
{
    lines_.emplace_back();
    return *this;
}

std::string KlsWriter::Build() const
{
    const char* eol = bCrOnly ? "\r" : bCrLf ? "\r\n" : "\n";
    std::string out = bBom ? "\xEF\xBB\xBF" : "";
    for (size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i];
        // The last line gets its end if bFinalNewline is set.
        if (i + 1 < lines_.size() || bFinalNewline) out += eol;
    }
    return out;
}

bool KlsWriter::WriteFile(const std::string& path) const
{
    // Binary mode keeps the chosen line ends as they are on Windows.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    std::string text = Build();
    f.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(f);
}
