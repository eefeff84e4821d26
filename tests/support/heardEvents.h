#pragma once
// The script events the game sends, heard in order by name: set it as the
// message module's listener (codexMessage_SetListener) and read the list.

#include <string>
#include <utility>
#include <vector>

#include "Game/Codex/codexMessage.h"

struct HeardEvents : CodexMessageListener {
    std::vector<std::string> list;
    // The amounts of the events that carry one, in order: {event, amount}.
    std::vector<std::pair<std::string, float>> amounts;
    void OnEvent(const char* e, GameThing*, GameThing*, uint32_t) override { list.emplace_back(e); }
    float OnAmount(const char* e, GameThing*, GameThing*, float amount) override
    {
        amounts.emplace_back(e, amount);
        return amount;
    }
    int Count(const std::string& e) const
    {
        int n = 0;
        for (const std::string& s : list) n += s == e;
        return n;
    }
    bool Has(const std::string& e) const { return Count(e) > 0; }
};
