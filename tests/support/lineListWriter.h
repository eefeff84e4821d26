#pragma once
// What the writers of line lists (string tables, model lists, shop lists)
// share: lines kept in order, raw and blank lines for the odd cases, and the
// layout with the line end a format's writer picks, the last line's end
// optional. Each writer adds the lines of its own format.

#include <string>
#include <utility>
#include <vector>

// Writes the text whole to the path; false when it cannot.
bool lineListWriter_WriteFile(const std::string& path, const std::string& text);

template <class Self>
class LineListWriter {
public:
    bool bCrLf = false;
    bool bFinalNewline = true;

    Self& Raw(const std::string& line) { return Line(line); }  // the line as given
    Self& Blank() { return Line(std::string()); }

    bool WriteFile(const std::string& path) const
    {
        return lineListWriter_WriteFile(path, static_cast<const Self&>(*this).Build());
    }

protected:
    Self& Line(std::string line)
    {
        lines_.push_back(std::move(line));
        return static_cast<Self&>(*this);
    }
    // The lines after the lead (a byte-order mark, say), each ended by eol.
    std::string Join(const char* eol, std::string lead = std::string()) const
    {
        for (size_t i = 0; i < lines_.size(); ++i) {
            lead += lines_[i];
            if (i + 1 < lines_.size() || bFinalNewline) lead += eol;
        }
        return lead;
    }

private:
    std::vector<std::string> lines_;
};
