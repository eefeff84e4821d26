#pragma once
// Writer of string tables (.kls), for fixtures and the sample data tree.
//
// KlsWriter collects lines and lays them out as a table file: "key text",
// comments, blank lines, and raw lines for the odd cases (a key alone, a
// line longer than the reader keeps). Line ends are LF, CRLF or a lone CR, as
// editors on different systems save them, and a UTF-8 byte-order mark may
// lead the file.

#include <string>

#include "lineListWriter.h"

class KlsWriter : public LineListWriter<KlsWriter> {
public:
    bool bCrOnly = false;  // over bCrLf
    bool bBom = false;
    std::string separator = " ";  // between key and text

    KlsWriter& Add(const std::string& key, const std::string& text) { return Line(key + separator + text); }
    KlsWriter& Comment(const std::string& text) { return Line("# " + text); }

    std::string Build() const { return Join(bCrOnly ? "\r" : bCrLf ? "\r\n" : "\n", bBom ? "\xEF\xBB\xBF" : ""); }
};
