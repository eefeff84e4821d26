#pragma once
// Writes layout files (.kui) as the game's screens have them: comment lines,
// menu properties, background quads and elements of a named class, each a
// line of key=value tokens; plus the variants a reader must cope with (upper
// case, CRLF line ends, no newline at the end, over-long lines).

#include <string>
#include <vector>

struct KuiLine {
    enum Kind { COMMENT, PROPERTY, QUAD, ELEMENT } kind = PROPERTY;
    std::string type;                 // the element class ("static", "textbox", ...)
    std::vector<std::string> tokens;  // key=value tokens (a comment's text is tokens[0])
};

struct KuiLayout {
    std::vector<KuiLine> lines;

    KuiLayout& Comment(const std::string& text);
    KuiLayout& Property(const std::string& token);
    KuiLayout& Quad(const std::vector<std::string>& tokens);
    KuiLayout& Element(const std::string& type, const std::vector<std::string>& tokens);
};

struct KuiWriteOptions {
    bool crlf = false;
    bool finalNewline = true;
    bool upperCase = false;  // every line but comments written in upper case
};

std::string kuiWriter_Write(const KuiLayout& layout, const KuiWriteOptions& options = {});

// The least message box the dialogs open ("messageBox"): its title and text
// boxes in the font token given ("font=..."), and its OK and Cancel buttons.
KuiLayout kuiWriter_MessageBox(const std::string& fontToken);
