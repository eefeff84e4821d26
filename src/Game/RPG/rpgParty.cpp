#include "Game/RPG/rpgParty.h"

#include "Game/Gamelib/gamePlayer.h"

RpgParty rpgParty;

bool RpgParty::Add(GamePlayer* p) {
    if (!p || numMembers >= MAX_PARTY_SIZE || InParty(p)) return false;
    aMembers[numMembers++] = p;
    p->actorFlags |= ACTOR_FLAG_INPARTY;
    return true;
}

bool RpgParty::InParty(const GamePlayer* p) const {
    for (uint32_t i = 0; i < numMembers; ++i)
        if (aMembers[i] == p) return true;
    return false;
}

void RpgParty::Remove(GamePlayer* p, int) {
    for (uint32_t i = 0; i < numMembers; ++i) {
        if (aMembers[i] != p) continue;
        for (uint32_t k = i + 1; k < numMembers; ++k) aMembers[k - 1] = aMembers[k];
        aMembers[--numMembers] = nullptr;
        p->actorFlags &= ~ACTOR_FLAG_INPARTY;
        break;
    }
    if (pCurrent == p) pCurrent = numMembers ? aMembers[0] : nullptr;
}

void RpgParty::Clear() {
    for (GamePlayer*& m : aMembers) m = nullptr;
    numMembers = 0;
    pCurrent = nullptr;
}

void RpgParty::AddCash(int32_t amount) {
    int64_t c = static_cast<int64_t>(cash) + amount;
    cash = c < 0 ? 0 : (c > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(c));
}

void RpgParty::CreateDefaultPlayer(const char*) {}

void RpgParty::BeginScene(GameWorld*, int32_t) {}

void RpgParty::EndScene() {}
