#pragma once
// Writer of shop lists (the "Stores" folder), for fixtures and fuzz seeds:
// one line a ware, "d <template> <count>" for a fixed item or "t <class>
// <count>" for a treasure class (a count of 0 never sells out), with
// comments, blank lines and raw lines for the odd cases. Line ends are LF or
// CRLF.

#include <string>
#include <vector>

class ShopListWriter {
public:
    bool bCrLf = false;

    ShopListWriter& Item(const std::string& templateName, unsigned count);
    ShopListWriter& Treasure(unsigned treasureClass, unsigned count);
    ShopListWriter& Comment(const std::string& text);  // "; text"
    ShopListWriter& Raw(const std::string& line);
    ShopListWriter& Blank();

    std::string Build() const;

private:
    std::vector<std::string> lines_;
};
