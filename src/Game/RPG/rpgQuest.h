#pragma once
// Quests: tasks the party has been given, each with its quest items (the
// steps under it in the journal). Scripts load them by name from .kqd files
// and set their flags and steps; a quest's GUID is its slot, so it stays the
// same through a saved game.

#include <cstdint>

class UiIcon;
class UiTextBox;

constexpr uint32_t MAX_QUESTS = 64;
constexpr uint32_t RPGQUEST_NAMELEN = 32;     // names, keys and icons: 31 characters
constexpr uint32_t RPGQUEST_MAXITEMS = 64;    // items of one quest
constexpr uint32_t RPGQUEST_LINELEN = 510;    // a .kqd line
constexpr uint32_t RPGQUEST_ICONSIZE = 32;

// Quest and item flags; the other bits are the scripts' own.
constexpr uint32_t RPGQUEST_FLAG_DONE = 0x1;
constexpr uint32_t RPGQUEST_FLAG_HIDDEN = 0x2;   // an item the journal does not list
constexpr uint32_t RPGQUEST_FLAG_SHOWICON = 0x4; // follows the done bit

// Saved-game tags of the quest section, a quest and an item.
constexpr uint32_t RPGQUEST_SAVETAG = 4;
constexpr uint32_t RPGQUEST_SAVETAG_QUEST = 5;
constexpr uint32_t RPGQUEST_SAVETAG_ITEM = 6;

struct RpgQuest;

struct RpgQuestItem {
    uint32_t flags = 0;
    uint32_t numSteps = 1;
    uint32_t curStep = 0;
    RpgQuest* pParentQuest = nullptr;
    char nameKey[RPGQUEST_NAMELEN] = {};
    char descKey[RPGQUEST_NAMELEN] = {};
    const char* pName = "";
    const char* pDesc = "";
    uint32_t value = 0;
    char iconName[RPGQUEST_NAMELEN] = {};
    UiIcon* pIcon = nullptr;

    void SetFlags(uint32_t bits);
    void ClearFlags(uint32_t bits);
    // Tells the journal that a step or a count changed.
    void Changed();
    // The rollover lines (rpgRollover): the name, coloured when done, and
    // the description.
    void FillRollover(UiTextBox* pTitle, UiTextBox* pDetail) const;
};

struct RpgQuest {
    char name[RPGQUEST_NAMELEN] = {};
    uint32_t guid = 0;
    uint32_t flags = 0;
    uint32_t value = 0;
    uint32_t numItems = 0;
    uint32_t extra = 0;
    RpgQuestItem* pItems = nullptr;
    char nameKey[RPGQUEST_NAMELEN] = {};
    char descKey[RPGQUEST_NAMELEN] = {};
    char iconName[RPGQUEST_NAMELEN] = {};
    const char* pName = "";
    const char* pDesc = "";
    UiIcon* pIcon = nullptr;

    // The host's and single play's changes; a network client takes the
    // host's flags through ReceiveFlags.
    void SetFlags(uint32_t bits);
    void ClearFlags(uint32_t bits);
    void ReceiveFlags(uint32_t newFlags);
    void FillRollover(UiTextBox* pTitle, UiTextBox* pDetail) const;
};

extern uint32_t rpgQuest_bStartup;
extern RpgQuest* rpgQuest_apQuests[MAX_QUESTS];

int rpgQuest_Startup();
void rpgQuest_Shutdown();
// Unload every quest: a new game or chronicle, and the end of a game.
void rpgQuest_Reset();
void rpgQuest_Clear();

RpgQuest* rpgQuest_GetQuest(uint32_t guid);
RpgQuest* rpgQuest_Find(const char* pName);
// The quest of that name, loaded from "<name>.kqd" when it is not loaded
// yet. The name must be a plain name (on a client it comes from the host).
// Null when every slot is taken or the file is missing or holds no quest.
RpgQuest* rpgQuest_Load(const char* pName, int bFromHost);
void rpgQuest_Unload(uint32_t guid);

// The quest section of the chronicle's saved section: every loaded quest in
// slot order with its items. Restore refuses (0) a section that does not
// read whole, and then keeps no quest of it.
int rpgQuest_Save(uint32_t file, uint32_t arg);
int rpgQuest_Restore(uint32_t file, uint32_t arg);

// What the status bar's message box was last told of a quest change ("" when none).
const char* rpgQuest_GetLastReport();
