#pragma once
// Builds KAM material files: text lines of keywords and their arguments.

#include <string>
#include <string_view>
#include <vector>

class KamWriter {
public:
    // One keyword line, e.g. Keyword("pass", "1 water.tga rgb_add").
    KamWriter& Keyword(std::string_view keyword, std::string_view arguments = {});
    KamWriter& Comment(std::string_view text);
    // A line as it stands (malformed lines in tests).
    KamWriter& Raw(std::string_view line);
    // The file's text; crlf ends lines with "\r\n" as files from other
    // systems do; the last line may go without an end.
    std::string Text(bool crlf = false, bool finalNewline = true) const;
    bool Save(const std::string& path, bool crlf = false) const;

private:
    std::vector<std::string> lines_;
};
