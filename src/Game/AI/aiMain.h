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
