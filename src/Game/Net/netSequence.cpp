// Texts, prints, the vault and quests: the host sends a player's program
// what its stories show that player, and keeps every client's quests as
// its own.

#include "Game/Net/netSequence.h"

#include <cmath>
#include <cstring>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgQuest.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cuiInventory.h"
#include "Game/UI/cuiQuest.h"
#include "Game/UI/cuiStatusBar.h"
#include "Game/UI/cuiVault.h"
#include "Gameutil/gameString.h"
#include "UI/uiFloatText.h"
#include "UI/uiResource.h"
#include "UI/uiTextBox.h"
#include "base/stdString.h"

namespace {

// Who a print of a mode reaches: client slots, and whether the host's own
// character (or, for every client and the host alone, the host) is among them.
struct Reach {
    // Indexed like the session's player records. SendToReach sends one copy for each slot set
    // here.
    bool slots[NETGAME_MAXPLAYERS] = {};
    bool host = false;
};

// Any mode without a range of its own falls to 500 units, so an unknown mode from a script still
// reaches someone near the thing.
float RangeOf(uint32_t mode)
{
    switch (mode) {
    case NETPRINT_NEAR: return NETPRINT_NEARRANGE;
    case NETPRINT_FAR: return NETPRINT_FARRANGE;
    default: return NETPRINT_RANGE;
    }
}

// Null things, a thing in no world and things in two different worlds are never within range,
// since positions compare only inside one world. Squares are compared, so no root is taken, and
// the edge counts as inside: 60 and 80 units apart on two axes gives 10000, which is within a
// range of 100.
bool Within(const GameThing* a, const GameThing* b, float range)
{
    if (!a || !b || !a->GetWorld() || a->GetWorld() != b->GetWorld()) return false;
    const float dx = a->matrix.pos.x - b->matrix.pos.x, dy = a->matrix.pos.y - b->matrix.pos.y,
                dz = a->matrix.pos.z - b->matrix.pos.z;
    return dx * dx + dy * dy + dz * dz <= range * range;
}

// Works out the receivers without sending anything. The host's own character is kept apart from
// the client slots because its copy is printed directly and does not travel as a message.
Reach ReachOf(uint32_t mode, uint32_t thingGuid)
{
    Reach r;
    const GameActor* own = netGame.Local().pActor;
    if (mode == NETPRINT_HOST) {
        r.host = true;
        return r;
    }
    if (mode == NETPRINT_THING) {
        // A thing that is no client's character leaves every slot unset, and the print then
        // reaches the host at most.
        const int slot = netGame.FindClientSlotByGuid(thingGuid);
        if (slot >= 0) r.slots[slot] = true;
        // The test for 0 keeps a print without a thing from being taken for one about the host's
        // character.
        r.host = own && thingGuid && own->GetGUID() == thingGuid;
        return r;
    }
    // A thing that is not found stays null. The ranged modes then reach nobody, while the mode for
    // all needs no thing and skips the distance test.
    const GameThing* pThing = thingGuid ? gameThing_FindByGUID(thingGuid) : nullptr;
    for (uint32_t s = 0; s < NETGAME_MAXPLAYERS; ++s) {
        const NetPlayer& p = netGame.aPlayers[s];
        // The host's own slot is left out here and answered by the host flag below. A player still
        // joining is passed over until its state is in game.
        if (s == netGame.localSlot || !p.IsConnected() || p.state != NETPLAYER_STATE_INGAME) continue;
        r.slots[s] = mode == NETPRINT_ALL || Within(p.pActor, pThing, RangeOf(mode));
    }
    r.host = mode == NETPRINT_ALL || Within(own, pThing, RangeOf(mode));
    return r;
}

// The built message to each slot the print reaches; true when any.
bool SendToReach(NetMessage& built, const Reach& r)
{
    bool any = false;
    for (uint32_t s = 0; s < NETGAME_MAXPLAYERS; ++s) {
        if (!r.slots[s]) continue;
        // Each slot is sent a copy of its own, so the built message stays as it was written for
        // the slots that follow.
        NetMessage m = built;
        // The send stands first in the expression: with the operands swapped, the first success
        // would short-circuit the sends to the remaining slots.
        any = netGame.SendToSlot(m, s, 1) || any;
    }
    return any;
}

// Gives 0 while there is no message box to print to. The text goes in as an argument of "%s", so a
// percent sign in it is printed and not read as a format.
int PrintHere(uint32_t color, const char* pText)
{
    if (!cuiStatusBar_pOutput) return 0;
    UiTextBox::PrintfColor(cuiStatusBar_pOutput, color, "%s", pText);
    return 1;
}

// A key fits its field with its terminator, or it is not sent: cut, it
// would name another text.
bool CopyKey(char (&out)[NETMESSAGE_NAMESIZE], const char* pKey)
{
    // The longest key that passes has 31 characters, which with the terminator fill the 32 bytes.
    // Null and empty keys fail as well.
    if (!pKey || !pKey[0] || strnlen(pKey, NETMESSAGE_NAMESIZE) >= NETMESSAGE_NAMESIZE) return false;
    stdString_Copy(out, sizeof out, pKey);
    return true;
}

// The first NETSEQUENCE_MAXQUESTS quests in slot order.
uint32_t FirstQuests(RpgQuest* (&out)[NETSEQUENCE_MAXQUESTS])
{
    uint32_t n = 0;
    for (uint32_t slot = 0; slot < MAX_QUESTS && n < NETSEQUENCE_MAXQUESTS; ++slot)
        if (RpgQuest* q = rpgQuest_GetQuest(slot)) out[n++] = q;
    return n;
}

}  // namespace

// --- the host's sends ---------------------------------------------------------------

int NetGame::SendFloatText(const char* pKey, uint32_t playerGuid, uint32_t fontSize, uint32_t life, uint32_t fadeIn,
                           uint32_t fadeOut, uint32_t lines, uint32_t x, float y)
{
    if (!IsServer() || !std::isfinite(y)) return 0;
    const int slot = FindClientSlotByGuid(playerGuid);
    NetFloatText m;
    if (slot < 0 || !CopyKey(m.key, pKey)) return 0;
    m.life = life;
    m.fadeIn = fadeIn;
    m.fadeOut = fadeOut;
    m.lines = lines;
    m.x = x;
    // Without the limit the cast would wrap: a size of 266 would arrive as 10 and choose the font
    // meant for 10.
    m.y = y;
    // A size past the byte is no size of a font of its own.
    m.fontSize = static_cast<uint8_t>(fontSize > 0xFF ? 0xFF : fontSize);
    NetMessageWriter w(outMessage, NETMSG_FLOAT_TEXT);
    if (!NetFloatText_Fields(w, m)) return 0;
    return SendToSlot(outMessage, static_cast<uint32_t>(slot), 1);
}

// Goes to the one client whose character is the thing, whatever the unnamed last argument says.
// The key travels, not the text, so the receiver looks it up in its own strings.
int NetGame::SendPrintKLS(const char* pKey, uint32_t thingGuid, uint32_t color, uint32_t)
{
    if (!IsServer()) return 0;
    const int slot = FindClientSlotByGuid(thingGuid);
    NetPrintKLS m;
    if (slot < 0 || !CopyKey(m.key, pKey)) return 0;
    m.color = color;
    NetMessageWriter w(outMessage, NETMSG_PRINT_KLS);
    if (!NetPrintKLS_Fields(w, m)) return 0;
    return SendToSlot(outMessage, static_cast<uint32_t>(slot), 1);
}

int NetGame::SendPrint(const char* pText, uint32_t thingGuid, uint32_t color, uint32_t mode)
{
    if (!IsServer() || !pText || !pText[0]) return 0;
    NetPrint m;
    // The text with its terminator, or its first 200 bytes.
    const size_t n = strnlen(pText, NETSEQUENCE_MAXTEXT) + 1;
    // "Hello" gives n = 6 and length 6: five bytes are copied and the sixth is the zero the field
    // began with. A text of 200 or more gives n = 201 and length 200, and its first 200 bytes are
    // copied.
    m.length = static_cast<uint8_t>(n < NETSEQUENCE_MAXTEXT ? n : NETSEQUENCE_MAXTEXT);
    std::memcpy(m.text, pText, m.length < n ? m.length : n - 1);
    m.color = color;
    const Reach r = ReachOf(mode, thingGuid);
    NetMessage built;
    NetMessageWriter w(built, NETMSG_PRINT);
    if (!NetPrint_Fields(w, m)) return 0;
    const bool sent = SendToReach(built, r);
    // The host's own copy is whole, and opaque.
    if (r.host) PrintHere(color | NETPRINT_HOSTALPHA, pText);
    return sent || r.host ? 1 : 0;
}

int NetGame::SendPrintFormatKLS(const char* pKey, const char* pArguments, uint32_t thingGuid, uint32_t color,
                                uint32_t mode)
{
    if (!IsServer() || !pArguments || !pArguments[0] || mode == NETPRINT_HOST) return 0;
    NetPrintFormatKLS m;
    if (!CopyKey(m.key, pKey)) return 0;
    // One byte is kept back for the terminator, so the length, n + 1, runs from 2 to 200 and never
    // passes the field.
    const size_t n = strnlen(pArguments, NETSEQUENCE_MAXTEXT - 1);
    std::memcpy(m.arguments, pArguments, n);
    m.length = static_cast<uint8_t>(n + 1);
    m.color = color;
    const Reach r = ReachOf(mode, thingGuid);
    NetMessage built;
    NetMessageWriter w(built, NETMSG_PRINT_FORMAT_KLS);
    if (!NetPrintFormatKLS_Fields(w, m)) return 0;
    SendToReach(built, r);
    // The result speaks of the host and not of delivery: 0 when the host's own character is in
    // reach, whose copy is not printed here, otherwise 1, even if no client was reached.
    return r.host ? 0 : 1;
}

int NetGame::SendVault(uint32_t actorGuid)
{
    if (!IsServer()) return 0;
    const int slot = FindClientSlotByGuid(actorGuid);
    if (slot < 0) return 0;
    // The type alone is the message. The receiver opens the vault for the character it controls,
    // so no GUID is sent.
    outMessage.Begin(NETMSG_VAULT);
    return SendToSlot(outMessage, static_cast<uint32_t>(slot), 1);
}

int NetGame::SendQuestAdd(const char* pName)
{
    NetQuestAdd m;
    if (!IsServer() || !CopyKey(m.name, pName)) return 0;
    NetMessageWriter w(outMessage, NETMSG_QUEST_ADD);
    if (!NetQuestAdd_Fields(w, m)) return 0;
    return SendToAll(outMessage, Local().id, 1);
}

namespace {

// A quest's flags and its items' state as they travel.
bool WriteQuestFlags(NetMessage& out, const char* pName, uint32_t flags)
{
    NetQuestFlags m;
    if (!CopyKey(m.name, pName)) return false;
    m.flags = flags;
    // A quest not loaded here still travels, with the caller's flags and an item count of 0. Items
    // past the eighteenth are left out.
    if (const RpgQuest* q = rpgQuest_Find(m.name)) {
        m.numItems = static_cast<uint8_t>(q->numItems < NETSEQUENCE_MAXQUESTITEMS ? q->numItems
                                                                                 : NETSEQUENCE_MAXQUESTITEMS);
        for (uint32_t i = 0; i < m.numItems; ++i) {
            m.items[i].flags = q->pItems[i].flags;
            m.items[i].numSteps = q->pItems[i].numSteps;
            m.items[i].curStep = q->pItems[i].curStep;
        }
    }
    NetMessageWriter w(out, NETMSG_QUEST_FLAGS);
    return NetQuestFlags_Fields(w, m);
}

}  // namespace

int NetGame::SendQuestFlags(const char* pName, uint32_t flags)
{
    if (!IsServer() || !WriteQuestFlags(outMessage, pName, flags)) return 0;
    return SendToAllInGame(outMessage, Local().id, 1);
}

// Brings one joining player up to date, and gives up with 0 at the first message that fails. With
// eight quests it sends the list of seven, a flags message for each of those, then the eighth
// quest's add and its flags: ten messages.
int NetGame::SendQuestList(uint32_t id)
{
    if (!IsServer() || !id) return 0;
    RpgQuest* quests[NETSEQUENCE_MAXQUESTS] = {};
    const uint32_t n = FirstQuests(quests);
    NetQuestList list;
    list.count = static_cast<uint8_t>(n < NETSEQUENCE_QUESTSPERLIST ? n : NETSEQUENCE_QUESTSPERLIST);
    for (uint32_t i = 0; i < list.count; ++i) {
        stdString_Copy(list.entries[i].name, sizeof list.entries[i].name, quests[i]->name);
        // Only the low byte fits in an entry: flags of 0x0102 go as 0x02 until the flags message
        // below brings the rest.
        list.entries[i].flags = static_cast<uint8_t>(quests[i]->flags);
    }
    NetMessageWriter w(outMessage, NETMSG_QUEST_LIST);
    if (!NetQuestList_Fields(w, list) || !outMessage.SendToId(id, 1)) return 0;
    // The list holds a flags byte per quest: the whole flags and the items'
    // steps follow. What the list could not hold is loaded first.
    for (uint32_t i = 0; i < n; ++i) {
        // The add must go before the flags, because the receiver refuses flags for a quest it has
        // not loaded.
        if (i >= list.count) {
            NetQuestAdd add;
            stdString_Copy(add.name, sizeof add.name, quests[i]->name);
            NetMessageWriter wa(outMessage, NETMSG_QUEST_ADD);
            if (!NetQuestAdd_Fields(wa, add) || !outMessage.SendToId(id, 1)) return 0;
        }
        if (!WriteQuestFlags(outMessage, quests[i]->name, quests[i]->flags) || !outMessage.SendToId(id, 1)) return 0;
    }
    return 1;
}

// --- where they arrive ----------------------------------------------------------------

int NetGame::ReceiveSequenceMessage(NetMessage& message)
{
    // Checked before any field is read, so a message from another client can neither print, open
    // the vault nor change quests.
    if (!IsClient() || message.senderId != hostId) return Refuse(message, "a story message not from the host");
    NetMessageReader r(message);
    switch (message.type) {
    case NETMSG_FLOAT_TEXT: {
        NetFloatText m;
        if (!NetFloatText_Fields(r, m)) return Refuse(message, "a floating text that does not read");
        // The place is a whole pixel on the screen.
        if (!(m.y >= 0.0f && m.y < 4294967296.0f)) return Refuse(message, "a floating text off the screen");
        uint32_t font = 0;
        if (m.fontSize == 10) font = 1;
        else if (m.fontSize == 15) font = 2;
        else if (m.fontSize == 20) font = 3;
        StdFont* pFont = uiResource_GetFont(font);
        if (!pFont) return 0;
        return uiFloatText_Display(pFont, gameString_Get(m.key), m.life, m.fadeIn, m.fadeOut, m.lines, m.x,
                                   static_cast<uint32_t>(m.y), 0.0f)
                   ? 1
                   : 0;
    }
    case NETMSG_PRINT_KLS: {
        NetPrintKLS m;
        if (!NetPrintKLS_Fields(r, m)) return Refuse(message, "a localized print that does not read");
        return PrintHere(m.color, gameString_Get(m.key));
    }
    case NETMSG_PRINT: {
        NetPrint m;
        if (!NetPrint_Fields(r, m)) return Refuse(message, "a print that does not read");
        return PrintHere(m.color, m.text);
    }
    case NETMSG_PRINT_FORMAT_KLS: {
        NetPrintFormatKLS m;
        if (!NetPrintFormatKLS_Fields(r, m)) return Refuse(message, "a formatted print that does not read");
        // An arguments text of length 1 is empty once its last byte is ended, and is passed on as
        // no arguments at all.
        return PrintHere(m.color, gameString_Format(m.key, m.arguments[0] ? m.arguments : nullptr));
    }
    case NETMSG_VAULT: {
        GameActor* pControl = GetCurrentControl();
        if (!pControl) return Refuse(message, "a vault with no character to open it");
        cuiVault_Open(pControl->GetGUID(), 1, 0);
        return 1;
    }
    case NETMSG_QUEST_ADD: {
        NetQuestAdd m;
        if (!NetQuestAdd_Fields(r, m)) return Refuse(message, "a quest that does not read");
        return rpgQuest_Load(m.name, 1) ? 1 : Refuse(message, "a quest that does not load");
    }
    case NETMSG_QUEST_FLAGS: {
        NetQuestFlags m;
        if (!NetQuestFlags_Fields(r, m)) return Refuse(message, "quest flags that do not read");
        RpgQuest* q = m.name[0] ? rpgQuest_Find(m.name) : nullptr;
        if (!q) return Refuse(message, "flags of a quest not loaded");
        // Items this side's file does not have are not made up; a step is
        // kept inside its count, as a loaded item's is.
        for (uint32_t i = 0; i < m.numItems && i < q->numItems; ++i) {
            RpgQuestItem& it = q->pItems[i];
            it.flags = m.items[i].flags;
            // At least one step is kept, so the subtraction on the next line cannot wrap below
            // zero. A current step of 5 out of 3 becomes 2, and a count of 0 becomes one step with
            // the current step at 0.
            it.numSteps = m.items[i].numSteps ? m.items[i].numSteps : 1;
            it.curStep = m.items[i].curStep < it.numSteps ? m.items[i].curStep : it.numSteps - 1;
        }
        q->ReceiveFlags(m.flags);
        return 1;
    }
    case NETMSG_QUEST_LIST: {
        // The list is read whole before the quests held here go.
        NetQuestList m;
        if (!NetQuestList_Fields(r, m)) return Refuse(message, "a quest list that does not read");
        rpgQuest_Clear();
        // A quest that does not load is skipped and the others are still taken, unlike a single
        // added quest, whose failure refuses the message.
        for (uint32_t i = 0; i < m.count; ++i)
            if (RpgQuest* q = rpgQuest_Load(m.entries[i].name, 1)) q->ReceiveFlags(m.entries[i].flags);
        cuiQuest_Refresh();
        return 1;
    }
    default: return 0;
    }
}
