/*
 * Gathers a shop list line by line in lines_, in call order, and Build turns them into one text;
 * the adders return the writer so calls chain.
 */
#include "shopListWriter.h"

ShopListWriter& ShopListWriter::Item(const std::string& templateName, unsigned count)
{
    lines_.push_back("d " + templateName + " " + std::to_string(count));
    return *this;
}

ShopListWriter& ShopListWriter::Treasure(unsigned treasureClass, unsigned count)
{
    lines_.push_back("t " + std::to_string(treasureClass) + " " + std::to_string(count));
    return *this;
}

ShopListWriter& ShopListWriter::Comment(const std::string& text)
{
    lines_.push_back("; " + text);
    return *this;
}

ShopListWriter& ShopListWriter::Raw(const std::string& line)
{
    // Kept exactly as given, with no prefix or check, so malformed lines can be written.
    lines_.push_back(line);
    return *this;
}

ShopListWriter& ShopListWriter::Blank()
{
    lines_.emplace_back();
    return *this;
}

std::string ShopListWriter::Build() const
{
    const char* eol = bCrLf ? "\r\n" : "\n";
    std::string out;
    // The last line gets its end too; no lines give an empty string.
    for (const std::string& line : lines_) out += line + eol;
    return out;
}
