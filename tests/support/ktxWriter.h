#pragma once
// Writer of tagged text files (.ktx): documents opened by "<text name sound
// value>", an optional "<title ...>", paragraphs opened by "<p colour>" with
// their lines, and "</text>"; comments and raw lines for the odd cases.

#include <cstdint>
#include <string>

class KtxWriter {
public:
    bool bCrLf = false;

    KtxWriter& Raw(const std::string& line);
    KtxWriter& Comment(const std::string& text);
    KtxWriter& Text(const std::string& name, const std::string& sound, int value);
    KtxWriter& Title(const std::string& title);
    // The colour written in hexadecimal, as the reader takes it.
    KtxWriter& Paragraph(uint32_t colour);
    KtxWriter& End();

    std::string text;
};
