/*
 * Keeps posted messages in a fixed table of heap objects and prints each to the status bar when
 * its time comes. Both add calls end in gameMessage_Add, which takes the lowest free slot and
 * stamps the message with times from stdClock.gameTime. gameMessage_Update then walks the table
 * each time it is called, printing, counting down, rescheduling or freeing. Scans stop at
 * gameMessage_highestSlot, so adding and freeing must keep that mark at or above the last slot in
 * use.
 */
#include "Game/Gamelib/gameMessage.h"

#include <cstdio>
#include <new>

#include "Game/Services/cuiServices.h"
#include "Gameutil/gameString.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdString.h"

GameMessage* gameMessage_apMessages[GAMEMESSAGE_MAXMESSAGES] = {};
uint32_t gameMessage_lastSerial = 0;
int32_t gameMessage_highestSlot = -1;
uint32_t gameMessage_bStartup = 0;

namespace {

// Game time wraps after 49 days; compare by difference.
bool gameMessage_Reached(uint32_t now, uint32_t when) { return static_cast<int32_t>(now - when) >= 0; }

void gameMessage_Free(uint32_t slot)
{
    delete gameMessage_apMessages[slot];
    gameMessage_apMessages[slot] = nullptr;
    // Only the highest slot lowers the mark; lower empty slots are skipped.
    if (static_cast<int32_t>(slot) == gameMessage_highestSlot) --gameMessage_highestSlot;
}

int gameMessage_Add(uint32_t bUser, const char* pKey, uint32_t number, uint32_t value, uint32_t duration,
                    uint32_t repeats, uint32_t interval)
{
    // Slots freed in the middle are filled first, so slot order is not posting order; the serial
    // tells messages apart.
    uint32_t slot = 0;
    while (slot < GAMEMESSAGE_MAXMESSAGES && gameMessage_apMessages[slot]) ++slot;
    if (slot == GAMEMESSAGE_MAXMESSAGES) return 0;
    // A failed allocation returns before the serial or the table is touched.
    GameMessage* m = new (std::nothrow) GameMessage();
    if (!m) return 0;
    const uint32_t now = stdClock.gameTime;
    m->serial = ++gameMessage_lastSerial;
    m->bUser = bUser;
    m->value = value;
    m->nextTime = now;  // printed at the next update
    // With now at 10000, a duration of 5000 expires at 15000; a duration of 0 stores 0, which the
    // update takes as no expiry.
    m->expireTime = duration ? now + duration : 0;
    m->repeats = repeats;
    m->interval = interval;
    if (bUser) {
        m->text = gameString_Get(pKey);
        stdString_Copy(m->stringId, sizeof m->stringId, pKey);
    } else {
        char key[48];
        // Number 7 looks up "GAMEMESSAGE_SYSTEM7". The buffer holds the prefix and the longest int
        // with room to spare.
        std::snprintf(key, sizeof key, "GAMEMESSAGE_SYSTEM%d", static_cast<int>(number));
        m->text = gameString_Get(key);
        m->systemId = number;
    }
    gameMessage_apMessages[slot] = m;
    if (static_cast<int32_t>(slot) > gameMessage_highestSlot) gameMessage_highestSlot = static_cast<int32_t>(slot);
    return static_cast<int>(slot);
}

}  // namespace

int gameMessage_Startup()
{
    // A second start without a shutdown in between returns 0 and leaves the pending messages
    // alone.
    if (gameMessage_bStartup) return 0;
    // Messages a shutdown left pending are freed, not forgotten.
    gameMessage_Clear();
    gameMessage_lastSerial = 0;
    gameMessage_bStartup = 1;
    return 1;
}

void gameMessage_Shutdown()
{
    // Messages are left as they are: nothing clears them between games.
    gameMessage_bStartup = 0;
}

void gameMessage_Clear()
{
    for (GameMessage*& m : gameMessage_apMessages) {
        // Empty slots need no test, since deleting null does nothing.
        delete m;
        m = nullptr;
    }
    gameMessage_highestSlot = -1;
}

int gameMessage_AddUser(const char* pKey, uint32_t value, uint32_t duration, uint32_t repeats, uint32_t interval)
{
    if (!STD_ASSERT(pKey)) return 0;
    return gameMessage_Add(1, pKey, 0, value, duration, repeats, interval);
}

int gameMessage_AddSystem(uint32_t number, uint32_t value, uint32_t duration, uint32_t repeats, uint32_t interval)
{
    return gameMessage_Add(0, nullptr, number, value, duration, repeats, interval);
}

void gameMessage_RemoveByGuid(uint32_t serial)
{
    for (int32_t i = 0; i <= gameMessage_highestSlot && i < static_cast<int32_t>(GAMEMESSAGE_MAXMESSAGES); ++i)
        if (gameMessage_apMessages[i] && gameMessage_apMessages[i]->serial == serial) {
            // Serials differ between messages, so the search ends at the first match, unlike the
            // removals by key and by number.
            gameMessage_Free(static_cast<uint32_t>(i));
            return;
        }
}

void gameMessage_RemoveByStringId(const char* pKey)
{
    if (!STD_ASSERT(pKey)) return;
    // Keys are kept to 31 characters; compare the given one the same way.
    char key[GAMEMESSAGE_KEYLEN];
    stdString_Copy(key, sizeof key, pKey);
    // Read once, because gameMessage_Free may lower the mark during the scan.
    const int32_t top = gameMessage_highestSlot;
    for (int32_t i = 0; i <= top && i < static_cast<int32_t>(GAMEMESSAGE_MAXMESSAGES); ++i) {
        GameMessage* m = gameMessage_apMessages[i];
        if (m && m->bUser && stdString_CompareNoCase(m->stringId, key) == 0) gameMessage_Free(static_cast<uint32_t>(i));
    }
}

void gameMessage_RemoveBySystemId(uint32_t number)
{
    const int32_t top = gameMessage_highestSlot;
    for (int32_t i = 0; i <= top && i < static_cast<int32_t>(GAMEMESSAGE_MAXMESSAGES); ++i) {
        GameMessage* m = gameMessage_apMessages[i];
        if (m && !m->bUser && m->systemId == number) gameMessage_Free(static_cast<uint32_t>(i));
    }
}

void gameMessage_Update()
{
    const uint32_t now = stdClock.gameTime;
    const int32_t top = gameMessage_highestSlot;
    for (int32_t i = 0; i <= top && i < static_cast<int32_t>(GAMEMESSAGE_MAXMESSAGES); ++i) {
        GameMessage* m = gameMessage_apMessages[i];
        if (!m) continue;
        const uint32_t slot = static_cast<uint32_t>(i);
        // Expiry is tested before printing, so a message that is both due and expired goes without
        // another print.
        if (m->expireTime && gameMessage_Reached(now, m->expireTime)) {
            gameMessage_Free(slot);
            continue;
        }
        if (!gameMessage_Reached(now, m->nextTime)) continue;
        // The text is printed as text: a '%' in a localized line, or in an
        // unknown key shown as itself, must not be read as a format.
        cuiStatusBar_Print("%s", m->text.c_str());
        if (m->repeats) {
            // Only a count above 0 is lowered, so 0 stays unlimited. A count of 1 prints once and
            // is freed, even with an interval set.
            if (--m->repeats == 0) {
                gameMessage_Free(slot);
                continue;
            }
        }
        // The next time counts from the actual print: due at 1000 but printed at 1016, an interval
        // of 500 gives 1516. Without an interval the message ends here, whatever repeats are left.
        if (m->interval) m->nextTime = now + m->interval;
        else gameMessage_Free(slot);
    }
}
