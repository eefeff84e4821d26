#pragma once
// Writer of string tables (.kls), for fixtures and the sample data tree.
//
// KlsWriter collects lines and lays them out as a table file: "key text",
// comments, blank lines, and raw lines for the odd cases (a key alone, a
// line longer than the reader keeps). Line ends are LF, CRLF or a lone CR, as
// editors on different systems save them, and a UTF-8 byte-order mark may
// lead the file.

#include <string>
#include <vector>

class KlsWriter {
public:
    bool bCrLf = false;
    bool bCrOnly = false;  // over bCrLf
    bool bBom = false;
    bool bFinalNewline = true;
    std::string separator = " ";  // between key and text

    KlsWriter& Add(const std::string& key, const std::string& text);
    KlsWriter& Comment(const std::string& text);  // "# text"
    KlsWriter& Raw(const std::string& line);      // the line as given
    KlsWriter& Blank();

    std::string Build() const;
    bool WriteFile(const std::string& path) const;

private:
    std::vector<std::string> lines_;
};
