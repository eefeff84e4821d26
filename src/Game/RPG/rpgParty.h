#pragma once
// The party: up to four player characters, the current one and the cash.

#include <cstdint>

class GamePlayer;

constexpr int MAX_PARTY_SIZE = 4;

struct RpgParty {
    uint32_t cash = 0;
    GamePlayer* aMembers[MAX_PARTY_SIZE] = {};
    uint32_t numMembers = 0;
    GamePlayer* pCurrent = nullptr;

    bool Add(GamePlayer* pPlayer);
    bool InParty(const GamePlayer* pPlayer) const;
    void Remove(GamePlayer* pPlayer, int flag);
    void Clear();
    void SetCash(uint32_t amount) { cash = amount; }
    void AddCash(int32_t amount);
    // The starting player of a new game from the template (null: the default
    // one). Player characters are made with control; until then the party
    // stays empty.
    void CreateDefaultPlayer(const char* pTemplate);
    // Places the members at the scene's start points of the entry; with no
    // members there is nothing to place.
    void BeginScene(struct GameWorld* pWorld, int32_t entry);
    void EndScene();
};

extern RpgParty rpgParty;
