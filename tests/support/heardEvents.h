#pragma once
// The script events the game sends, heard in order by name: set it as the
// message module's listener (codexMessage_SetListener) and read the list.

#include <string>
#include <vector>

#include "Game/Codex/codexMessage.h"

struct HeardEvents : CodexMessageListener {
    std::vector<std::string> list;
    void OnEvent(const char* e, GameThing*, GameThing*, uint32_t) override { list.emplace_back(e); }
    int Count(const std::string& e) const
    {
        int n = 0;
        for (const std::string& s : list) n += s == e;
        return n;
    }
    bool Has(const std::string& e) const { return Count(e) > 0; }
};
