#pragma once
// Writer of shop lists (the "Stores" folder), for fixtures and fuzz seeds:
// one line a ware, "d <template> <count>" for a fixed item or "t <class>
// <count>" for a treasure class (a count of 0 never sells out), with
// comments, blank lines and raw lines for the odd cases. Line ends are LF or
// CRLF.

#include <string>

#include "lineListWriter.h"

class ShopListWriter : public LineListWriter<ShopListWriter> {
public:
    ShopListWriter& Item(const std::string& templateName, unsigned count)
    {
        return Line("d " + templateName + " " + std::to_string(count));
    }
    ShopListWriter& Treasure(unsigned treasureClass, unsigned count)
    {
        return Line("t " + std::to_string(treasureClass) + " " + std::to_string(count));
    }
    ShopListWriter& Comment(const std::string& text) { return Line("; " + text); }  // "; text"

    std::string Build() const { return Join(bCrLf ? "\r\n" : "\n"); }
};
