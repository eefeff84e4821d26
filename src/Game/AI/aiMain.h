#pragma once
// AI state, classes and the think loop; for now the main flags the game options set.

#include <cstdint>

// aiMain_dwMainFlags: what the party's AI may do on its own.
constexpr uint32_t AIMAIN_FLAG_QUICKDISC = 0x100;        // may use quick disciplines
constexpr uint32_t AIMAIN_FLAG_QUICKITEMS = 0x200;       // may use quick items
constexpr uint32_t AIMAIN_FLAG_NOCASTHEALING = 0x800000;
constexpr uint32_t AIMAIN_FLAG_NOCASTBUFF = 0x2000000;
constexpr uint32_t AIMAIN_FLAG_NOCASTDAMAGE = 0x8000000;
constexpr uint32_t AIMAIN_FLAG_NOCASTSPECIAL = 0x20000000;

extern uint32_t aiMain_dwMainFlags;

// Until the module is built these only keep its started flag.
int aiMain_Startup();
void aiMain_Shutdown();
extern uint32_t aiMain_bStartup;

#include <cstdint>

class GameActor;

struct AIClass {
    char name[32];
    uint32_t refCount;

    static void Release(AIClass* pClass);
};

struct AIPetList {
    GameActor* pFirst = nullptr;
    static void ReleaseAll(AIPetList* pList);
};

struct AIState {
    uint32_t mode = 0;
    uint32_t flags = 0;
    AIClass* pClass = nullptr;
    AIPetList pets;
    uint32_t pathBlockedTime = 0;  // game time of the last blocked walk

    // The walker of this state is blocked on its way.
    void OnPathBlocked();
};

constexpr uint32_t AISTATE_POSSESSED = 0x10000000;
constexpr uint32_t AISTATE_MODE_FRENZY = 9;
constexpr uint32_t AISTATE_MODE_AFRAID = 12;

// The class of that name with one more reference, or null when none is known.
AIClass* aiMain_GetClass(const char* pName);
