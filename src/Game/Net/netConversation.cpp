/*
 * Carries the host's cutscene cameras, conversations and shops to the clients and brings the
 * players' answers back. A client checks what it is sent, plays it on its own side and reports a
 * path's end, a conversation event or a trade; the host matches each report against what it keeps
 * for that player in aPlayers (pCamera, pConversation, pShop) before it acts. NETMSG_CAMERA_PATH
 * and NETMSG_SHOP_TRADE carry different payloads in the two directions, so their handlers choose
 * the reader by IsServer. The senders share outMessage, so each message must be sent before the
 * next is written.
 */
#include "Game/Net/netConversation.h"

#include <cmath>
#include <cstring>

#include "Game/Codex/codexMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameVoice.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/RPG/rpgConversation.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cuiInventory.h"
#include "Game/UI/cuiSubtitle.h"
#include "Gameutil/gameString.h"
#include "base/stdDebug.h"
#include "base/stdPath.h"
#include "base/stdString.h"
#include "math/mathVector.h"

// Takes a fixed NETMESSAGE_NAMESIZE bytes, however short the name. It fails when the message runs
// out or no zero is among the bytes, so a name that was read ends inside its array and the string
// calls after it can rely on that.
bool netConversation_Name(NetMessageReader& io, char (&name)[NETMESSAGE_NAMESIZE])
{
    for (char& c : name) {
        uint8_t b = 0;
        if (!io.U8(b)) return false;
        c = static_cast<char>(b);
    }
    return std::memchr(name, 0, sizeof name) != nullptr;
}

namespace {

// A name that becomes a file on this side: terminated (the reader saw to
// that) and plain.
bool PlainFileName(const char* pName)
{
    return pName[0] && stdPath_IsPlainName(pName, NETMESSAGE_NAMESIZE - 1);
}

// The controlled character, when it stands in a world: what the host's
// sequences need on a client.
GameActor* ControlInWorld()
{
    GameActor* a = GetCurrentControl();
    return a && a->GetWorld() ? a : nullptr;
}

bool InVoiceRange(const GameActor* pHearer, const GameActor* pSpeaker)
{
    // Either actor may be null, as for a player whose character is not there yet. The worlds are
    // compared first because positions in different worlds have no distance; the limit itself
    // still counts as in range.
    return pHearer && pSpeaker && pHearer->GetWorld() && pHearer->GetWorld() == pSpeaker->GetWorld() &&
           mathVector_Distance3(pHearer->matrix.pos, pSpeaker->matrix.pos) <= NETCONV_VOICERANGE;
}

// A voice line as either side shows it: the player's own name as given, a
// cast name by its localized text, and the line's text (the key itself
// when no voice line has it).
void ShowVoice(const NetConvVoice& m)
{
    const char* pSpeaker = m.bOwn ? m.speaker : gameString_Get(m.speaker);
    const GameVoiceLine* v = gameVoice_Find(m.key);
    const char* pText = v && !v->text.empty() ? v->text.c_str() : m.key;
    char line[RPGCONV_TEXTLEN];
    stdString_Printf(line, sizeof line, "<%s> %s", pSpeaker ? pSpeaker : "", pText);
    cuiSubtitle_AddTimedLine(line);
}

bool InRange(uint32_t v, uint32_t n) { return v < n; }

}  // namespace

int NetGame::FindClientSlotByGuid(uint32_t actorGuid) const
{
    // Gives the slot of the remote player whose character has this GUID. -1 covers everything
    // else: the host's own character, an unknown GUID, 0, and a call on a client.
    if (!IsServer() || !actorGuid) return -1;
    for (uint32_t s = 1; s < NETGAME_MAXPLAYERS; ++s) {
        const NetPlayer& p = aPlayers[s];
        if (s != localSlot && p.IsConnected() && p.pActor && p.pActor->GetGUID() == actorGuid)
            return static_cast<int>(s);
    }
    return -1;
}

// --- cameras -------------------------------------------------------------------------

int NetGame::SendCameraShot(uint32_t actorGuid, uint32_t type, uint32_t variant, uint32_t distanceIndex,
                            uint32_t bMirror, const SimCamera* pCamera, uint32_t ms, uint32_t slot)
{
    if (!STD_ASSERT(actorGuid) || !STD_ASSERT(pCamera)) return 0;
    // This also serves as the host test, since the lookup gives -1 on a client. A slot that does
    // not play the actor gets no shot.
    if (FindClientSlotByGuid(actorGuid) != static_cast<int>(slot)) return 0;
    NetCameraShot m;
    m.type = static_cast<uint8_t>(type);
    m.variant = static_cast<uint8_t>(variant);
    m.distance = static_cast<uint8_t>(distanceIndex);
    m.mirror = bMirror ? 1 : 0;
    m.ms = ms;
    // A target's GUID is sent only while its pointer is set; otherwise 0 goes out, which the
    // client turns into a null target.
    m.targetA = pCamera->pTargetA ? pCamera->targetAGUID : 0;
    m.targetB = pCamera->pTargetB ? pCamera->targetBGUID : 0;
    NetMessageWriter w(outMessage, NETMSG_CAMERA_SHOT);
    NetCameraShot_Fields(w, m);
    return SendToSlot(outMessage, slot, 1);
}

int NetGame::SendCameraEnd(uint32_t slot, uint32_t flag)
{
    if (!IsServer() || slot == localSlot) return 0;
    NetCameraEnd m;
    m.flag = static_cast<uint8_t>(flag);
    NetMessageWriter w(outMessage, NETMSG_CAMERA_END);
    NetCameraEnd_Fields(w, m);
    return SendToSlot(outMessage, slot, 1);
}

int NetGame::SendCameraPath(const char* pName, float speed, uint32_t scriptGuid, uint32_t slot)
{
    // scriptGuid makes the round trip: the client plays the path under it, and SendPathEnded
    // returns it so the host can tell which script the path belongs to.
    if (!IsServer() || slot == localSlot || !pName) return 0;
    NetCameraPath m;
    stdString_Copy(m.name, sizeof m.name, pName);
    m.speed = speed;
    m.scriptGuid = scriptGuid;
    NetMessageWriter w(outMessage, NETMSG_CAMERA_PATH);
    NetCameraPath_Fields(w, m);
    return SendToSlot(outMessage, slot, 1);
}

void NetGame::SendPathEnded(uint32_t scriptGuid)
{
    // A path without a script has nobody to tell. The report uses the same message number as the
    // path itself, and OnCameraPath reads it as a report because it arrives at the host.
    if (!IsClient() || !scriptGuid) return;
    NetPathEnded m;
    m.slot = static_cast<uint8_t>(localSlot);
    m.scriptGuid = scriptGuid;
    NetMessageWriter w(outMessage, NETMSG_CAMERA_PATH);
    NetPathEnded_Fields(w, m);
    SendToHost(outMessage, 1);
}

int NetGame::OnCameraShot(NetMessage& message)
{
    NetMessageReader r(message);
    NetCameraShot m;
    if (!NetCameraShot_Fields(r, m)) return Refuse(message, "a camera shot that does not read");
    if (!IsClient()) return 0;
    SimCamera* c = simCamera_pWorldCamera;
    if (!c || !ControlInWorld() || m.bShot != 1) return 0;
    // Each index must be below its count. A duration above 0x7FFFFFFF would turn negative as a
    // signed 32-bit number.
    if (!InRange(m.type, SIMCAMERA_NUM_SHOTS) || !InRange(m.variant, SIMCAMERA_NUM_SHOT_VARIANTS) ||
        !InRange(m.distance, SIMCAMERA_NUM_SHOT_DISTANCES) || m.ms > 0x7FFFFFFFu)
        return Refuse(message, "a camera shot out of range");
    GameThing* a = m.targetA ? gameThing_FindByGUID(m.targetA) : nullptr;
    GameThing* b = m.targetB ? gameThing_FindByGUID(m.targetB) : nullptr;
    c->SetupCutscene(a, b, 0);
    c->SetShot(m.type, m.variant, m.distance, m.mirror ? 1 : 0, m.ms, 0);
    return 1;
}

int NetGame::OnCameraEnd(NetMessage& message)
{
    NetMessageReader r(message);
    NetCameraEnd m;
    if (!NetCameraEnd_Fields(r, m)) return Refuse(message, "a cutscene end that does not read");
    SimCamera* c = simCamera_pWorldCamera;
    if (!IsClient() || !c || m.flag != 1) return 0;
    // A cutscene is ended only if the camera is in a path or a shot; in another mode it is put in
    // third person.
    if (c->mode == SIMCAMERA_MODE_PATH || c->mode == SIMCAMERA_MODE_SHOT) c->EndCutscene(0);
    else c->SetThirdPerson();
    return 1;
}

int NetGame::OnCameraPath(NetMessage& message)
{
    NetMessageReader r(message);
    if (IsServer()) {
        // A client's word that the path the host sent it has ended.
        NetPathEnded m;
        if (!NetPathEnded_Fields(r, m)) return Refuse(message, "a path's end that does not read");
        // The sender is known by its transport id, and the slot it wrote must agree: slot 2
        // reporting for slot 3 is refused, as are slot 0 and the host's own.
        const int sender = FindSlotById(message.senderId);
        if (sender <= 0 || static_cast<uint32_t>(sender) == localSlot || m.slot != sender)
            return Refuse(message, "a path's end of another slot");
        NetPlayer& p = aPlayers[sender];
        // The GUID must be that of the path now noted for this player. 0 is refused separately,
        // because a camera whose path has ended also holds 0 and would match.
        if (!p.pCamera || !m.scriptGuid || p.pCamera->pathScriptGUID != m.scriptGuid)
            return Refuse(message, "a path's end of no path sent");
        // Told once: a second report finds no path.
        p.pCamera->pathScriptGUID = 0;
        if (CodexScript* s = codexMain_FindScript(m.scriptGuid))
            codexMessage_SendPathEnded(s, p.pActor ? p.pActor->GetGUID() : 0);
        return 1;
    }
    NetCameraPath m;
    if (!NetCameraPath_Fields(r, m)) return Refuse(message, "a camera path that does not read");
    if (!IsClient()) return 0;
    if (!PlainFileName(m.name) || !std::isfinite(m.speed)) return Refuse(message, "a camera path that is not plain");
    SimCamera* c = simCamera_pWorldCamera;
    if (!c) return 0;
    // GetCurrentControl, not ControlInWorld: a path also plays for a client with no character yet,
    // under GUID 0.
    GameActor* me = GetCurrentControl();
    return c->PlayPath(me ? me->GetGUID() : 0, m.name, m.speed, m.scriptGuid, 0, 80.0f);
}

// --- conversations ---------------------------------------------------------------------

int NetGame::SendConversationStart(const RpgConversationInstance* pConversation, uint32_t id)
{
    if (!IsServer() || !pConversation || !pConversation->pConversation) return 0;
    const int slot = FindSlotById(id);
    if (slot <= 0 || static_cast<uint32_t>(slot) == localSlot) return 0;
    NetConvStart m;
    // File and name travel, not the talk itself: the client finds or loads the conversation on its
    // own side.
    stdString_Copy(m.fileName, sizeof m.fileName, pConversation->pConversation->fileName);
    stdString_Copy(m.name, sizeof m.name, pConversation->pConversation->name);
    m.flags = pConversation->flags;
    NetMessageWriter w(outMessage, NETMSG_CONV_START);
    NetConvStart_Fields(w, m);
    return SendToSlot(outMessage, static_cast<uint32_t>(slot), 1);
}

void NetGame::SendConversationEvent(uint32_t event, uint32_t lineOrResult, uint32_t sectionOrAborted,
                                    uint32_t duration, uint32_t speaker)
{
    if (!IsClient()) return;
    NetConvEvent m;
    // For an ending, line carries the result and section whether the talk was aborted; for the
    // other events they are indexes.
    m.event = static_cast<uint8_t>(event);
    m.line = lineOrResult;
    m.section = sectionOrAborted;
    m.speaker = speaker;
    m.duration = duration;
    NetMessageWriter w(outMessage, NETMSG_CONV_EVENT);
    NetConvEvent_Fields(w, m);
    SendToHost(outMessage, 1);
}

int NetGame::SendConversationVoice(uint32_t slot, const RpgConversation* pConversation, int32_t section,
                                   int32_t line, uint32_t speaker)
{
    if (!IsServer() || slot >= NETGAME_MAXPLAYERS || !pConversation) return 0;
    // Section and line are signed, so negatives are turned away before the unsigned compare, and
    // the section is proved before its lines are reached.
    if (section < 0 || static_cast<uint32_t>(section) >= pConversation->numSections) return 0;
    const RpgConversationSection& sec = pConversation->pSections[section];
    if (line < 0 || static_cast<uint32_t>(line) >= sec.numLines) return 0;
    const NetPlayer& speaking = aPlayers[slot];
    const GameActor* pCharacter = speaking.pActor;
    if (!speaking.IsConnected() || !pCharacter) return 0;
    const RpgConversationLine& l = sec.pLines[line];
    NetConvVoice m;
    // Answers are the player's own lines, and so is a line its character speaks.
    m.bOwn = l.kind != CONVLINE_LINE || (speaker && speaker == pCharacter->GetGUID()) ? 1 : 0;
    // A player's own line goes out under the player's name, which ShowVoice prints as it is.
    // Another line carries arg2, a cast name that ShowVoice looks up. A CONVLINE_LINE with speaker
    // 0 is thus a cast line.
    stdString_Copy(m.speaker, sizeof m.speaker, m.bOwn ? speaking.name : l.arg2);
    stdString_Copy(m.key, sizeof m.key, l.arg1);
    NetMessageWriter w(outMessage, NETMSG_CONV_VOICE);
    NetConvVoice_Fields(w, m);
    // One written message goes to several slots. With slot 2 speaking and the host in slot 0,
    // slots 1 and 3 get it if near; slot 2 is left out because the line comes from its own talk,
    // and the host shows it directly below.
    for (uint32_t s = 1; s < NETGAME_MAXPLAYERS; ++s) {
        const NetPlayer& p = aPlayers[s];
        if (s != slot && s != localSlot && p.IsConnected() && InVoiceRange(p.pActor, pCharacter))
            SendToSlot(outMessage, s, 1);
    }
    // A client's line is heard on the host too when its own character is near.
    if (slot != localSlot && InVoiceRange(Local().pActor, pCharacter)) ShowVoice(m);
    return 1;
}

int NetGame::OnConversationStart(NetMessage& message)
{
    NetMessageReader r(message);
    NetConvStart m;
    if (!NetConvStart_Fields(r, m)) return Refuse(message, "a conversation start that does not read");
    if (!IsClient()) return 0;
    if (!PlainFileName(m.fileName) || !m.name[0]) return Refuse(message, "a conversation file that is not plain");
    GameActor* me = ControlInWorld();
    if (!me) return 0;
    RpgConversation* c = rpgConversation_FindOrLoad(m.fileName, m.name);
    if (!c) return Refuse(message, "a conversation that does not load");
    return rpgConversation_Execute(me->GetGUID(), 0, c, m.flags, nullptr, 1);
}

int NetGame::OnConversationEvent(NetMessage& message)
{
    NetMessageReader r(message);
    NetConvEvent m;
    if (!NetConvEvent_Fields(r, m)) return Refuse(message, "a conversation event that does not read");
    if (!IsServer()) return 0;
    const int sender = FindSlotById(message.senderId);
    if (sender <= 0 || static_cast<uint32_t>(sender) == localSlot) return Refuse(message, "a conversation event of no client");
    const uint32_t slot = static_cast<uint32_t>(sender);
    NetPlayer& p = aPlayers[slot];
    RpgConversationInstance* rec = p.pConversation;
    if (!p.pActor || !rec || !rec->pConversation) return Refuse(message, "a conversation event without a conversation");
    // Handled before the range checks, since here line and section hold a result and a flag and
    // not indexes.
    if (m.event == NETCONV_EVENT_ENDED) {
        // The end frees the record even when its script has gone, so that
        // the player and the owner can talk again.
        rec->result = static_cast<int32_t>(m.line);
        // Cleared before Finish, so that whatever Finish sets going finds the player free to talk.
        p.pConversation = nullptr;
        rec->Finish(m.section ? 1 : 0);
        return 1;
    }
    if (m.event != NETCONV_EVENT_REACHED && m.event != NETCONV_EVENT_CHOSEN) return 0;
    const RpgConversation* c = rec->pConversation;
    // The section is tested first; the || stops there, so pSections is not read beyond its end.
    if (m.section >= c->numSections || m.line >= c->pSections[m.section].numLines || m.duration > 0x7FFFFFFFu)
        return Refuse(message, "a conversation event out of range");
    CodexScript* s = rec->scriptGUID ? codexMain_FindScript(rec->scriptGUID) : nullptr;
    if (!s) return 0;
    GameThing* pSpeaker = m.speaker ? gameThing_FindByGUID(m.speaker) : nullptr;
    const int32_t section = static_cast<int32_t>(m.section), line = static_cast<int32_t>(m.line);
    const int32_t duration = static_cast<int32_t>(m.duration);
    if (rec->flags & CONVFLAG_NOTIFY) {
        if (m.event == NETCONV_EVENT_REACHED)
            codexMessage_SendConvReached(s, p.pActor, section, line, duration, pSpeaker);
        else
            codexMessage_SendConvChosen(s, p.pActor, section, line, duration, pSpeaker);
    }
    // The script may have ended the talk or the session.
    if (!IsServer() || aPlayers[slot].pConversation != rec) return 1;
    // A speaker unknown here is passed as 0, so the line is not taken for the player's own on its
    // account.
    SendConversationVoice(slot, c, section, line, pSpeaker ? m.speaker : 0);
    return 1;
}

int NetGame::OnConversationVoice(NetMessage& message)
{
    NetMessageReader r(message);
    NetConvVoice m;
    if (!NetConvVoice_Fields(r, m)) return Refuse(message, "a voice line that does not read");
    if (!IsClient()) return 0;
    ShowVoice(m);
    return 1;
}

// --- shops -----------------------------------------------------------------------------

int NetGame::SendShopOpen(GameThing* pKeeper, const RpgBuySellPlace* pShop, uint32_t id)
{
    if (!IsServer() || !pKeeper || !pShop) return 0;
    const int slot = FindSlotById(id);
    if (slot <= 0 || static_cast<uint32_t>(slot) == localSlot) return 0;
    NetShopOpen m;
    stdString_Copy(m.listFile, sizeof m.listFile, pShop->listFile);
    stdString_Copy(m.titleKey, sizeof m.titleKey, pShop->titleKey);
    m.keeperGuid = pKeeper->GetGUID();
    // The client builds its shop from the same list file and seed, which lets the stock below be
    // sent as bare numbers in list order, without record ids.
    m.seed = pShop->seed;
    m.flags = pShop->flags;
    m.buyFactor = pShop->buyFactor;
    m.sellFactor = pShop->sellFactor;
    m.sellMask = pShop->sellMask;
    // The stock array holds NETSHOP_MAXENTRIES numbers, so a longer list is cut; the client leaves
    // its own count for the entries beyond.
    const size_t n = pShop->items.size() < NETSHOP_MAXENTRIES ? pShop->items.size() : NETSHOP_MAXENTRIES;
    m.count = static_cast<uint8_t>(n);
    for (size_t i = 0; i < n; ++i) {
        const int32_t left = pShop->items[i].countLeft;
        // Each count has to fit a byte: -1 becomes 0, 12 stays 12, 300 becomes 255.
        m.stock[i] = static_cast<uint8_t>(left < 0 ? 0 : (left > 255 ? 255 : left));
    }
    NetMessageWriter w(outMessage, NETMSG_SHOP_OPEN);
    NetShopOpen_Fields(w, m);
    return SendToSlot(outMessage, static_cast<uint32_t>(slot), 1);
}

namespace {

void SendTradeRequest(uint8_t code, uint32_t value)
{
    if (!netGame.IsClient()) return;
    NetShopTrade m;
    m.code = code;
    // The value is a record id for a purchase and an item GUID for a sale; the field not used
    // keeps its default.
    if (code == NETSHOP_BUY) m.recordId = value;
    else m.itemGuid = value;
    NetMessageWriter w(netGame.outMessage, NETMSG_SHOP_TRADE);
    NetShopRequest_Fields(w, m);
    netGame.SendToHost(netGame.outMessage, 1);
}

// The client slot with that transport id that trades with a shop, or -1.
int TradingSlot(uint32_t id)
{
    const int slot = netGame.FindSlotById(id);
    // A set pShop is what marks a player as trading, so requests and results after the shop has
    // ended find no slot.
    if (slot <= 0 || static_cast<uint32_t>(slot) == netGame.localSlot || !netGame.aPlayers[slot].pShop) return -1;
    return slot;
}

int SendTradeResult(NetShopTrade m, uint32_t id)
{
    if (!netGame.IsServer()) return 0;
    const int slot = TradingSlot(id);
    if (slot < 0) return 0;
    NetMessageWriter w(netGame.outMessage, NETMSG_SHOP_TRADE);
    NetShopResult_Fields(w, m);
    return netGame.SendToSlot(netGame.outMessage, static_cast<uint32_t>(slot), 1);
}

}  // namespace

// These three only ask. For a purchase or sale the client's shop acts when the host's result
// reaches OnShopTrade.
void NetGame::RequestBuy(uint32_t recordId) { SendTradeRequest(NETSHOP_BUY, recordId); }
void NetGame::RequestSell(uint32_t itemGuid) { SendTradeRequest(NETSHOP_SELL, itemGuid); }
void NetGame::RequestShopDone() { SendTradeRequest(NETSHOP_DONE, 0); }

int NetGame::SendBought(uint32_t recordId, uint32_t itemGuid, uint32_t id)
{
    // The bought item's GUID goes back so that DoBuy on the client can use the host's number for
    // it.
    NetShopTrade m;
    m.code = NETSHOP_BUY;
    m.recordId = recordId;
    m.itemGuid = itemGuid;
    return SendTradeResult(m, id);
}

int NetGame::SendSold(uint32_t itemGuid, uint32_t id)
{
    NetShopTrade m;
    m.code = NETSHOP_SELL;
    m.itemGuid = itemGuid;
    return SendTradeResult(m, id);
}

int NetGame::OnShopOpen(NetMessage& message)
{
    NetMessageReader r(message);
    NetShopOpen m;
    if (!NetShopOpen_Fields(r, m)) return Refuse(message, "a shop that does not read");
    if (!IsClient()) return 0;
    if (!PlainFileName(m.listFile) || !m.titleKey[0]) return Refuse(message, "a shop list that is not plain");
    if (!std::isfinite(m.buyFactor) || !std::isfinite(m.sellFactor) || !(m.buyFactor > 0.0f) ||
        !(m.sellFactor > 0.0f))
        return Refuse(message, "a shop's factors out of range");
    GameActor* me = ControlInWorld();
    if (!me) return 0;
    GameThing* keeper = m.keeperGuid ? gameThing_FindByGUID(m.keeperGuid) : nullptr;
    if (!keeper || !keeper->IsActor()) return Refuse(message, "a shop of no keeper");
    if (!rpgBuySell_Add(m.listFile, keeper, m.titleKey, m.flags, m.buyFactor, m.sellFactor, m.sellMask, 1, m.seed))
        return Refuse(message, "a shop that cannot be made");
    RpgBuySellPlace* shop = rpgBuySell_FindByKeeper(keeper);
    if (!shop) return 0;
    // What the host has left of each entry, in list order.
    for (size_t i = 0; i < shop->items.size() && i < m.count; ++i) {
        RpgBuySellItem& e = shop->items[i];
        e.countLeft = m.stock[i];
        // A sold-out entry loses its record, and the pointer is cleared so that it is not deleted
        // again. With stock 0 and a refillCount of 5 the record goes; with BUYSELL_UNLIMITED it
        // stays even at 0.
        if (e.countLeft == 0 && e.refillCount != BUYSELL_UNLIMITED && e.pRecord) {
            delete e.pRecord;
            e.pRecord = nullptr;
        }
    }
    return rpgBuySell_Execute(keeper, m.flags, me->GetGUID(), nullptr, 1);
}

int NetGame::OnShopTrade(NetMessage& message)
{
    NetMessageReader r(message);
    NetShopTrade m;
    if (IsServer()) {
        if (!NetShopRequest_Fields(r, m)) return Refuse(message, "a trade that does not read");
        const int slot = TradingSlot(message.senderId);
        if (slot < 0) return Refuse(message, "a trade from a player without a shop");
        NetPlayer& p = aPlayers[slot];
        RpgBuySellPlace* shop = p.pShop;
        switch (m.code) {
        case NETSHOP_BUY:
            if (!shop->FindEntry(m.recordId)) return Refuse(message, "a purchase of no ware of the shop");
            shop->Buy(m.recordId);
            return 1;
        case NETSHOP_SELL:
            if (!m.itemGuid) return Refuse(message, "a sale of no item");
            shop->Sell(m.itemGuid);
            return 1;
        default:
            // Any code but buy and sell ends the trade, NETSHOP_DONE included. pShop is cleared
            // before End, so the player no longer counts as trading while End runs.
            p.pShop = nullptr;
            shop->End(0);
            return 1;
        }
    }
    if (!NetShopResult_Fields(r, m)) return Refuse(message, "a trade result that does not read");
    RpgBuySellPlace* shop = rpgBuySell_pActive;
    if (!IsClient() || !shop) return 0;
    if (m.code == NETSHOP_BUY) {
        if (!m.itemGuid || !shop->FindEntry(m.recordId)) return Refuse(message, "a purchase of no ware of the shop");
        const int done = shop->DoBuy(m.recordId, m.itemGuid);
        if (GamePlayer* pl = rpgParty.GetCurrentPlayer()) cuiInv_Refresh(pl);
        return done;
    }
    // Every code other than a purchase is taken as a sale here. The item must still exist on this
    // side, because DoSell works on the thing itself.
    GameThing* t = m.itemGuid ? gameThing_FindByGUID(m.itemGuid) : nullptr;
    if (!t || !t->IsItem()) return 0;
    return shop->DoSell(static_cast<GameItem*>(t));
}
