/*
 * Appends tagged lines to one growing string. Tag methods format a line and pass it to Raw, which
 * ends it as bCrLf stands at that call, so set the flag first.
 */
#include "support/ktxWriter.h"

#include <cstdio>

KtxWriter& KtxWriter::Raw(const std::string& line)
{
    text += line + (bCrLf ? "\r\n" : "\n");
    return *this;
}

KtxWriter& KtxWriter::Comment(const std::string& t) { return Raw("; " + t); }

KtxWriter& KtxWriter::Text(const std::string& name, const std::string& sound, int value)
{
    return Raw("<text " + name + " " + sound + " " + std::to_string(value) + ">");
}

KtxWriter& KtxWriter::Title(const std::string& title) { return Raw("<title " + title + ">"); }

KtxWriter& KtxWriter::Paragraph(uint32_t colour)
{
    char hex[16];
    // Lower-case digits without prefix or padding: 0x00FF00 becomes "ff00".
    std::snprintf(hex, sizeof hex, "%x", colour);
    return Raw(std::string("<p ") + hex + ">");
}

KtxWriter& KtxWriter::End() { return Raw("</text>"); }
