/*
 * Builds a character sheet in memory, each keyword method formatting one line for Line to append;
 * WriteFile saves the text.
 */
#include "support/npcWriter.h"

#include <cstdio>

static std::string Num(float v) {
    char b[32];
    // Drops trailing zeros: 1.0f gives "1" and 2.5f gives "2.5".
    std::snprintf(b, sizeof(b), "%g", v);
    return b;
}

NpcWriter& NpcWriter::Line(const std::string& line) {
    text += line;
    text += crlf ? "\r\n" : "\n";
    return *this;
}

NpcWriter& NpcWriter::Stat(const std::string& word, float min, float max, float base) {
    return Line(word + " " + Num(min) + " " + Num(max) + " " + Num(base));
}

NpcWriter& NpcWriter::Soak(const std::string& word, float value) { return Line(word + " " + Num(value)); }

NpcWriter& NpcWriter::Discipline(const std::string& name, int level, int slot) {
    std::string l = "discipline " + name + " " + std::to_string(level);
    // A negative slot leaves the word out; slot 0 is written.
    if (slot >= 0) l += " " + std::to_string(slot);
    return Line(l);
}

bool NpcWriter::WriteFile(const std::string& path) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes first so the file is closed even after a short write; its result counts because
    // buffered bytes may fail only then.
    return std::fclose(f) == 0 && ok;
}
