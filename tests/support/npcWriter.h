#pragma once
// Writer of character sheets (.npc): keyword lines for a player template.

#include <string>
#include <vector>

class NpcWriter {
public:
    NpcWriter& Line(const std::string& line);
    NpcWriter& Name(const std::string& name) { return Line("name " + name); }
    NpcWriter& Clan(const std::string& clan) { return Line("clan " + clan); }
    NpcWriter& Cash(long amount) { return Line("cash " + std::to_string(amount)); }
    NpcWriter& Stat(const std::string& word, float min, float max, float base);
    NpcWriter& Soak(const std::string& word, float value);
    NpcWriter& Discipline(const std::string& name, int level, int slot = -1);
    NpcWriter& Item(const std::string& templ, const std::string& place) { return Line("item " + templ + " " + place); }

    std::string text;  // lines end in "\n"; set crlf for "\r\n"
    bool crlf = false;

    bool WriteFile(const std::string& path) const;
};
