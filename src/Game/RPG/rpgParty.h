#pragma once
// The party: up to four player characters that the local player leads, the
// current one (under control, followed by the camera), one party mode per
// slot for the members' AI, the selection, and the shared purse.

#include <cstdint>

class GamePlayer;
struct GameWorld;
struct GameStartPoint;

constexpr int MAX_PARTY_SIZE = 4;

constexpr uint32_t PARTYMODE_ATTACK = 0;
constexpr uint32_t PARTYMODE_NEUTRAL = 1;
constexpr uint32_t PARTYMODE_DEFENSE = 2;

// Entrance ids that leave the members where they are (a teleporter's
// arrival, a restored game).
constexpr int32_t RPGPARTY_ENTRY_STAY = -1;
constexpr int32_t RPGPARTY_ENTRY_STAY2 = -2;

struct RpgParty {
    uint32_t cash = 0;
    GamePlayer* aMembers[MAX_PARTY_SIZE] = {};
    uint32_t numMembers = 0;
    GamePlayer* pCurrent = nullptr;
    uint32_t aPartyModes[MAX_PARTY_SIZE] = {PARTYMODE_NEUTRAL, PARTYMODE_NEUTRAL, PARTYMODE_NEUTRAL,
                                            PARTYMODE_NEUTRAL};
    uint32_t bSceneActive = 0;

    bool Add(GamePlayer* pPlayer);
    // 1 when removed. Unless bNoNext the next living member takes control;
    // failing that the first remaining member does, revived when dead.
    int Remove(GamePlayer* pPlayer, int bNoNext);
    // Removes and deletes every member.
    void RemoveAll();
    // Forgets every member without touching them.
    void Clear();
    int IndexOf(const GamePlayer* pPlayer) const;
    bool InParty(const GamePlayer* pPlayer) const;
    GamePlayer* GetCurrentPlayer() const { return pCurrent; }

    // The starting character of a new game from the template (null: the
    // default one): made, added, current and selected. 1 when created.
    int CreateDefaultPlayer(const char* pTemplate);
    // The network session's local character: added and made current, its
    // periodic effects ticking at once. 1 when added.
    int AddLocalNetPlayer();

    bool SetCurrentPlayer(GamePlayer* pPlayer);
    bool SetCurrentPlayerByIndex(uint32_t slot);
    // Control passes to the next member (with bSkipDead a living one); with
    // nobody to take it the party is dead and the game ends.
    void NextPlayer(int bSkipDead);

    // Puts the members at the entrance's start points of the world.
    void BeginScene(GameWorld* pWorld, int32_t entry);
    // Takes the members out of the world they stand in.
    void EndScene();
    // A script's party teleport to the start points of the list: 1 when placed.
    int Teleport(uint32_t startId, GamePlayer* pPlayer, int useConversationList);

    void SelectPlayer(int bSelect, GamePlayer* pPlayer, int bQuiet);
    void SelectAll();
    void DeselectAll();
    void StopAll(int bSelectedOnly, int bForce);
    bool IsSelected(const GamePlayer* pPlayer) const;

    void SetPartyMode(uint32_t mode, GamePlayer* pPlayer, int bOne);
    uint32_t GetPartyMode(const GamePlayer* pPlayer) const;

    void SetCash(uint32_t amount);
    void AddCash(int32_t amount);

    // The party's section of a saved game: its purse, modes, members (each
    // a thing record) and which of them is current. 1 on success.
    int Save(uint32_t file, uint32_t arg);
    int Restore(uint32_t file, uint32_t arg);

private:
    // A member's slot byte that no longer points back to its slot is reset.
    bool SlotIsCurrent(GamePlayer* pPlayer);
    void Refresh();
};

extern RpgParty rpgParty;

void rpgParty_AwardPartyExperience(GamePlayer* pGiver, int32_t amount);
