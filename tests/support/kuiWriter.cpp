/*
 * Collects layout lines as typed records and turns them into text only when kuiWriter_Write runs,
 * so one layout can be written several ways by changing the options. The builder methods append in
 * call order and return the layout for chaining.
 */
#include "support/kuiWriter.h"

#include <cctype>

KuiLayout& KuiLayout::Comment(const std::string& text)
{
    lines.push_back({KuiLine::COMMENT, "", {text}});
    return *this;
}

KuiLayout& KuiLayout::Property(const std::string& token)
{
    lines.push_back({KuiLine::PROPERTY, "", {token}});
    return *this;
}

KuiLayout& KuiLayout::Quad(const std::vector<std::string>& tokens)
{
    lines.push_back({KuiLine::QUAD, "", tokens});
    return *this;
}

KuiLayout& KuiLayout::Element(const std::string& type, const std::vector<std::string>& tokens)
{
    lines.push_back({KuiLine::ELEMENT, type, tokens});
    return *this;
}

KuiLayout kuiWriter_MessageBox(const std::string& fontToken)
{
    KuiLayout box;
    box.Property("name=messageBox").Property("dialog=1").Property("ontop=1");
    box.Element("textbox", {"name=mbTitle", "size=60,10", fontToken});
    box.Element("textbox", {"name=mbTextBox", "size=60,10", fontToken});
    box.Element("button", {"name=mbOkButton", "size=4,4"});
    box.Element("button", {"name=mbCancelButton", "size=4,4"});
    return box;
}

std::string kuiWriter_Write(const KuiLayout& layout, const KuiWriteOptions& options)
{
    std::string out;
    const char* eol = options.crlf ? "\r\n" : "\n";
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const KuiLine& l = layout.lines[i];
        std::string line;
        // Comments and properties take only tokens[0], and an empty token list gives a bare ";" or
        // a blank line. Quads and elements get their tokens from the loop below, each after a
        // space.
        switch (l.kind) {
            case KuiLine::COMMENT: line = ";" + (l.tokens.empty() ? std::string() : l.tokens[0]); break;
            case KuiLine::PROPERTY: line = l.tokens.empty() ? std::string() : l.tokens[0]; break;
            case KuiLine::QUAD: line = "quad"; break;
            case KuiLine::ELEMENT: line = "element " + l.type; break;
        }
        if (l.kind == KuiLine::QUAD || l.kind == KuiLine::ELEMENT) {
            for (const std::string& t : l.tokens) line += " " + t;
        }
        if (options.upperCase && l.kind != KuiLine::COMMENT) {
            // The cast matters: toupper is undefined for negative values, which bytes above 127
            // are where char is signed.
            for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        out += line;
        // Lines are always separated; finalNewline decides only the last one's end. A layout with
        // no lines gives an empty string either way.
        if (i + 1 < layout.lines.size() || options.finalNewline) out += eol;
    }
    return out;
}
