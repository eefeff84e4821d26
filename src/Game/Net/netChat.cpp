// Chat: the request, the host's reading of it and its delivery by range,
// team and the session's chat options, and the printed line.

#include "Game/Net/netChat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netMessage.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cuiConsole.h"
#include "Game/UI/cuiSound.h"
#include "Game/UI/cuiStatusBar.h"
#include "Game/UI/cuiStatusBarMP.h"
#include "Gameutil/gameString.h"
#include "UI/uiTextBox.h"
#include "base/stdDebug.h"
#include "base/stdString.h"
#include "math/mathMisc.h"

// A typed line goes from SendChat to the host, where HandleChatRequest checks who speaks and lets
// the first character choose the kind of chat. DeliverChat then works out slot by slot who hears
// it and sends the finished line, which HandleChat prints, sounds and acts out at the receiver.
// The host takes the same road for its own lines, so slot 0 meets the same checks with a few
// exemptions. The two messages order their fields differently, and each writer must stay in step
// with its reader. The text boxes may be null, so they are tested before printing.
UiTextBox* netChat_pLobbyBox = nullptr;

namespace {

constexpr uint32_t NETCHAT_COLOR_SAY = 0xFFDDDDFF;
constexpr uint32_t NETCHAT_COLOR_SHOUT = 0xFFD04040;
constexpr uint32_t NETCHAT_COLOR_WHISPER = 0xFF40D040;
constexpr uint32_t NETCHAT_COLOR_EMOTE = 0xFF40DDDD;
constexpr uint32_t NETCHAT_COLOR_ROLLS = 0xFFD0D040;
constexpr uint32_t NETCHAT_COLOR_TEAMSAY = 0xFFDD80FF;
constexpr uint32_t NETCHAT_COLOR_TRIEDTOSAY = 0xFFDD4040;
constexpr uint32_t NETCHAT_COLOR_NOTFOUND = 0xFFFF4040;
constexpr uint32_t NETCHAT_COLOR_NOTICE = 0xFFFFFFFF;

// The wire's length of a text: its bytes and terminator, at most 120.
uint8_t WireLength(const char* pText)
{
    // The terminator is counted when it fits: "hi" gives 3 and 119 characters give 120. With 120
    // or more characters the sum is 121 and is cut to 120, so the bytes then go without a
    // terminator and the reader has to add one.
    const size_t n = strnlen(pText, NETCHAT_MAXTEXT) + 1;
    return static_cast<uint8_t>(n < NETCHAT_MAXTEXT ? n : NETCHAT_MAXTEXT);
}

// A text of the wire (length bytes, terminated or not) into a terminated
// buffer of NETCHAT_MAXTEXT + 1; false when the payload is short.
bool ReadText(NetMessageReader& r, uint32_t length, char (&out)[NETCHAT_MAXTEXT + 1])
{
    // A length above the limit is cut rather than refused, and the bytes beyond it stay unread.
    // That does no harm to other fields because the text is the last one in both chat messages.
    const uint32_t n = length < NETCHAT_MAXTEXT ? length : NETCHAT_MAXTEXT;
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t c = 0;
        if (!r.U8(c)) return false;
        out[i] = static_cast<char>(c);
    }
    // At the full length of 120 this writes index 120, the extra byte of the buffer. It also ends
    // texts that came without a terminator.
    out[n] = 0;
    return true;
}

// Guid 0, an unknown guid and a thing that is no actor all give null, so a caller that must tell
// "none named" from "not found" has to test the guid as well.
GameActor* ActorOf(uint32_t guid)
{
    GameThing* t = guid ? gameThing_FindByGUID(guid) : nullptr;
    return t && t->IsActor() ? static_cast<GameActor*>(t) : nullptr;
}

// A key's text with the speaker's name and the line filled in (the name and
// line are items of their own, so a "%" in them is only text).
const char* FormatLine(const char* pKey, const char* pName, char letter2, const char* pSecond, const char* pText)
{
    // Room for three items of full text length with 8 spare bytes each: name, optional second item
    // and line. A null pSecond leaves its item out, and letter2 is then not looked at.
    char args[3 * (NETCHAT_MAXTEXT + 8)] = {};
    gameString_AppendArgument(args, sizeof args, 'S', pName);
    if (pSecond) gameString_AppendArgument(args, sizeof args, letter2, pSecond);
    gameString_AppendArgument(args, sizeof args, 'T', pText);
    return gameString_Format(pKey, args);
}

// The box the host's own notices go to: the status bar's, else the lobby's.
UiTextBox* NoticeBox() { return cuiStatusBar_pOutput ? cuiStatusBar_pOutput : netChat_pLobbyBox; }

// The box chat lines go to: the status bar's chat box, else as the notices.
UiTextBox* ChatBox()
{
    UiTextBox* box = cuiStatusBarMP_ChatOutput();
    return box ? box : netChat_pLobbyBox;
}

bool InGame(const NetPlayer& p) { return p.state == NETPLAYER_STATE_INGAME; }

bool Within(const GameActor* a, const GameActor* b)
{
    // Positions are compared within one world only; a missing actor or an actor without a world is
    // out of range.
    if (!a || !b || !a->GetWorld() || a->GetWorld() != b->GetWorld()) return false;
    const Vector3 d = {a->matrix.pos.x - b->matrix.pos.x, a->matrix.pos.y - b->matrix.pos.y,
                       a->matrix.pos.z - b->matrix.pos.z};
    // Squares are compared, which spares the root. A speaker is at distance 0 from itself and so
    // hears its own line.
    return d.x * d.x + d.y * d.y + d.z * d.z <= NETCHAT_SAYRANGE * NETCHAT_SAYRANGE;
}

}  // namespace

void netChat_RollDice(const char* pCount, char* pOut, uint32_t outSize)
{
    uint32_t count = 0;
    // The limit is tested before each further digit, so a long row of digits stops the loop soon
    // after passing it and cannot overflow the count. Reading ends at the first character that is
    // no digit.
    for (const char* p = pCount; *p >= '0' && *p <= '9' && count <= NETCHAT_MAXROLLS; ++p)
        count = count * 10 + static_cast<uint32_t>(*p - '0');
    if (count > NETCHAT_MAXROLLS) count = NETCHAT_MAXROLLS;
    // A text that does not begin with a digit counts as 0 and still rolls one die.
    if (count < 1) count = 1;
    size_t at = 0;
    if (outSize) pOut[0] = 0;
    for (uint32_t i = 0; i < count && at < outSize; ++i) {
        // A ten-sided die: 1 to 10 from the standard random integer, as
        // every other chance of the game is drawn.
        const int r = mathMisc_Rand();
        // The product comes before the division, which scales r to 0 to 9: r = 0 gives 1 and the
        // largest r gives 10.
        const int roll = 1 + 10 * r / (MATHMISC_RAND_MAX + 1);
        const int n = std::snprintf(pOut + at, outSize - at, i ? ", %d" : "%d", roll);
        if (n < 0) break;
        // snprintf returns the length it wanted, not what it wrote, so a cut text pushes at to
        // outSize or beyond and the loop condition ends the rolls before outSize - at can wrap.
        at += static_cast<size_t>(n);
    }
}

int NetGame::SendChat(const char* pText)
{
    if (!pText || !pText[0]) return 0;
    if (pText[0] == '*') {
        // A leading '*' makes the line a console command, run here without a message and without
        // needing a session.
        cuiConsole_ExecutePlayerCommand(pText + 1);
        return 1;
    }
    if (!IsServer() && !IsClient()) return 0;
    const GameActor* pSpeaker = GetCurrentControl();
    const uint8_t n = WireLength(pText);
    NetMessage& m = outMessage;
    m.Begin(NETMSG_CHAT_REQUEST);
    // With no controlled actor guid 0 goes out, which the host takes as lobby talk.
    m.WriteU32(pSpeaker ? pSpeaker->guid : 0);
    m.WriteU8(n);
    // A text cut to 120 bytes goes without its terminator.
    m.WriteBytes(pText, n);
    return SendToHost(m, 1);
}

int NetGame::HandleChatRequest(NetMessage& message)
{
    if (!IsServer()) return 0;
    const int found = FindSlotById(message.senderId);
    // The actor is required here because the lobby branch below passes it to DeliverChat as the
    // speaker, which must not be null.
    if (found < 0 || !aPlayers[found].pActor) return Refuse(message, "chat from no player's slot");
    const uint32_t slot = static_cast<uint32_t>(found);
    NetPlayer& sender = aPlayers[slot];
    NetMessageReader r(message);
    uint32_t guid = 0;
    uint8_t length = 0;
    char text[NETCHAT_MAXTEXT + 1] = {};
    if (!r.U32(guid) || !r.U8(length) || !ReadText(r, length, text)) return Refuse(message, "a chat request that does not read");
    GameActor* pSpeaker = ActorOf(guid);
    if (guid && !pSpeaker) return Refuse(message, "chat of no actor");
    // A client speaks only as its own character.
    if (pSpeaker && slot != 0 && pSpeaker != sender.pActor) return Refuse(message, "chat as another character");

    // Lobby talk is decided before the prefixes are looked at, so "!hello" from the lobby is
    // delivered with its '!'.
    if (!InGame(sender) || !pSpeaker) return DeliverChat(NETCHAT_LOBBYSAY, text, sender.pActor, slot);
    if (slot != 0 && pSpeaker == GetCurrentControl()) {
        // The storyteller has taken the character over: its player is not heard.
        if (UiTextBox* box = cuiStatusBarMP_ChatOutput())
            UiTextBox::PrintfColor(box, NETCHAT_COLOR_TRIEDTOSAY, "%s",
                                   FormatLine("MP_TRIEDTOSAY", pSpeaker->GetName(), 0, nullptr, text));
        TellSlot(slot, "MP_SAYFAILED", NETCHAT_COLOR_NOTICE);
        return 1;
    }
    // For an empty text this points at the zeroed byte after the terminator, still inside the
    // buffer; the switch then takes the default.
    const char* rest = text + 1;
    switch (text[0]) {
    case '!': return DeliverChat(NETCHAT_SHOUT, rest, pSpeaker, 255);
    case ':': return DeliverChat(NETCHAT_EMOTE, rest, pSpeaker, 255);
    // '.' whispers to slot 0, the host. The 255 in the other cases names no slot, and the whisper
    // slot is read for whispers alone.
    case '.': return DeliverChat(NETCHAT_WHISPER, rest, pSpeaker, 0);
    // Speaking to all without a name is kept for the host; from a client the line is ordinary talk
    // and keeps its ';'.
    case ';': return slot == 0 ? DeliverChat(NETCHAT_ALL, rest, pSpeaker, 255) : DeliverChat(NETCHAT_SAY, text, pSpeaker, 255);
    case ',': return DeliverChat(NETCHAT_TEAMSAY, rest, pSpeaker, 255);
    case '%': {
        char rolls[NETCHAT_MAXTEXT + 1];
        netChat_RollDice(rest, rolls, sizeof rolls);
        return DeliverChat(NETCHAT_ROLLS, rolls, pSpeaker, 255);
    }
    case '/': return WhisperByName(slot, pSpeaker, text);
    default: return DeliverChat(NETCHAT_SAY, text, pSpeaker, 255);
    }
}

// Finds the player whose name begins the line after the '/', ignoring case, and whispers the rest
// to that slot. For "/Anna hello" the name takes 4 characters, the blank after it is skipped and
// "hello" is sent. The lowest matching slot wins within a pass.
int NetGame::WhisperByName(uint32_t senderSlot, GameActor* pSpeaker, const char* pLine)
{
    char lower[NETCHAT_MAXTEXT + 1];
    stdString_Copy(lower, sizeof lower, pLine);
    stdString_ToLower(lower);
    const char* after = lower + 1;
    // First the names as they are, then without their trailing blanks.
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t s = 0; s < NETGAME_MAXPLAYERS; ++s) {
            char name[NETPLAYER_NAMELEN + 1] = {};
            // The name field may be filled to its last byte, so it is copied into a zeroed buffer
            // one longer to be sure of a terminator.
            std::memcpy(name, aPlayers[s].name, NETPLAYER_NAMELEN);
            stdString_ToLower(name);
            size_t n = std::strlen(name);
            if (pass == 1)
                while (n && (name[n - 1] == ' ' || name[n - 1] == '\t' || name[n - 1] == '\r' || name[n - 1] == '\n')) --n;
            // An empty name is passed over because a comparison of 0 characters would match any
            // line.
            if (!n || std::strncmp(after, name, n) != 0) continue;
            // The offset found in the lowered copy is used on the original line, so the message
            // keeps its capitals.
            const char* msg = pLine + 1 + n;
            if (*msg == ' ' || *msg == '\r' || *msg == '\t' || *msg == '\n') ++msg;
            if (!*msg) return 0;
            return DeliverChat(NETCHAT_WHISPER, msg, pSpeaker, s);
        }
    }
    TellSlot(senderSlot, "UI_NET_WHISPERNOTFOUND", NETCHAT_COLOR_NOTFOUND);
    return 0;
}

void NetGame::TellSlot(uint32_t slot, const char* pKey, uint32_t color)
{
    if (slot == localSlot) {
        if (UiTextBox* box = NoticeBox()) UiTextBox::PrintfColor(box, color, "%s", gameString_Get(pKey));
        return;
    }
    // A remote player is reached through its actor's guid; a slot out of range or without an actor
    // is told nothing.
    const GameActor* a = slot < NETGAME_MAXPLAYERS ? aPlayers[slot].pActor : nullptr;
    if (a) SendPrintKLS(pKey, a->GetGUID(), color, 0);
}

// Returns 0 when nothing is sent because of a failed check, an unknown mode or a whisper that
// cannot be heard. Once the hearers are settled it returns 1, even if they are none.
int NetGame::DeliverChat(uint32_t mode, const char* pText, GameActor* pSpeaker, uint32_t whisperSlot)
{
    if (!STD_ASSERT(pText) || !STD_ASSERT(pSpeaker) || !STD_ASSERT(IsServer())) return 0;
    const bool locked = (gameFlags & NETGAME_FLAG_COMMSLOCKED) != 0;
    const bool moderated = (gameFlags & NETGAME_FLAG_STMODERATION) != 0;
    bool hears[NETGAME_MAXPLAYERS] = {};
    for (uint32_t s = 0; s < NETGAME_MAXPLAYERS; ++s) {
        const NetPlayer& p = aPlayers[s];
        if (!p.IsConnected()) continue;
        const bool joined = p.state == NETPLAYER_STATE_JOINED;
        switch (mode) {
        case NETCHAT_SAY:
        case NETCHAT_EMOTE:
        case NETCHAT_ROLLS:
            // Players in the lobby hear game talk unless communication is locked; players in the
            // game must be in range. Under moderation slot 0 hears it at any distance.
            hears[s] = p.pActor && ((joined && !locked) || Within(p.pActor, pSpeaker) || (moderated && s == 0));
            break;
        case NETCHAT_SHOUT:
        case NETCHAT_ALL: hears[s] = p.pActor && !(joined && locked); break;
        case NETCHAT_WHISPER: hears[s] = p.pActor && s == whisperSlot; break;
        case NETCHAT_TEAMSAY: hears[s] = p.pActor && p.pActor->team == pSpeaker->team; break;
        // The lock keeps lobby talk from those in the game, except slot 0 under moderation. No
        // actor is needed to hear it.
        case NETCHAT_LOBBYSAY: hears[s] = !locked || !InGame(p) || (moderated && s == 0); break;
        default: return 0;
        }
    }
    // The range test comes first because 255 would index past the array, and the name lookup below
    // relies on it too.
    if (mode == NETCHAT_WHISPER && (whisperSlot >= NETGAME_MAXPLAYERS || !hears[whisperSlot])) return 0;

    // The storyteller follows whispers and team talk it would not hear.
    if (moderated && mode == NETCHAT_WHISPER && whisperSlot != 0) {
        if (UiTextBox* box = ChatBox())
            UiTextBox::PrintfColor(box, NETCHAT_COLOR_WHISPER, "%s",
                                   FormatLine("MP_WHISPERALT", pSpeaker->GetName(), 'R', aPlayers[whisperSlot].name, pText));
    }
    const GameActor* own = aPlayers[0].pActor;
    if (moderated && mode == NETCHAT_TEAMSAY && own && own->team != pSpeaker->team) {
        // Twelve bytes hold the longest int, "-2147483648", with its terminator.
        char team[12];
        std::snprintf(team, sizeof team, "%d", static_cast<int>(pSpeaker->team));
        if (UiTextBox* box = ChatBox())
            UiTextBox::PrintfColor(box, NETCHAT_COLOR_TEAMSAY, "%s",
                                   FormatLine("MP_TEAMSAYALT", pSpeaker->GetName(), 'D', team, pText));
    }

    const uint8_t n = WireLength(pText);
    NetMessage line;
    line.Begin(NETMSG_CHAT);
    line.WriteU8(static_cast<uint8_t>(mode));
    line.WriteU8(n);
    line.WriteU32(pSpeaker->guid);
    line.WriteBytes(pText, n);
    for (uint32_t s = 0; s < NETGAME_MAXPLAYERS; ++s) {
        if (!hears[s]) continue;
        // Each send may hand the host's own copy to its handler at once.
        NetMessage m = line;
        SendToSlot(m, s, 1);
    }
    return 1;
}

int NetGame::HandleChat(NetMessage& message)
{
    // Lines come from the host only; on the host from its own delivery.
    if (IsClient() ? message.senderId != hostId : !(IsServer() && FindSlotById(message.senderId) == 0))
        return Refuse(message, "a chat line not from the host");
    NetMessageReader r(message);
    uint8_t mode = 0, length = 0;
    uint32_t guid = 0;
    char text[NETCHAT_MAXTEXT + 1] = {};
    if (!r.U8(mode) || !r.U8(length) || !r.U32(guid) || !ReadText(r, length, text))
        return Refuse(message, "a chat line that does not read");
    GameActor* pSpeaker = ActorOf(guid);
    const char* name = pSpeaker ? pSpeaker->GetName() : gameString_Get("MP_SOMEONE");
    const bool inLobby = Local().state == NETPLAYER_STATE_JOINED;
    UiTextBox* box = inLobby ? netChat_pLobbyBox : cuiStatusBarMP_ChatOutput();
    // Without a box the line is dropped whole, with neither sound nor motion.
    if (!box) return 0;

    // The usual sound, which the cases below replace or set to 0 for silence.
    uint32_t sound = NETCHAT_SOUND_LINE;
    switch (mode) {
    case NETCHAT_SAY: UiTextBox::PrintfColor(box, NETCHAT_COLOR_SAY, "%s", FormatLine("MP_SAY", name, 0, nullptr, text)); break;
    case NETCHAT_SHOUT: UiTextBox::PrintfColor(box, NETCHAT_COLOR_SHOUT, "%s", FormatLine("MP_SHOUT", name, 0, nullptr, text)); break;
    case NETCHAT_WHISPER:
        UiTextBox::PrintfColor(box, NETCHAT_COLOR_WHISPER, "%s", FormatLine("MP_WHISPER", name, 0, nullptr, text));
        break;
    case NETCHAT_EMOTE:
        UiTextBox::PrintfColor(box, NETCHAT_COLOR_EMOTE, "%s %s", name, text);
        sound = 0;
        break;
    case NETCHAT_ALL:
        UiTextBox::Printf(box, "%s", text);
        sound = 0;
        break;
    case NETCHAT_ROLLS:
        UiTextBox::PrintfColor(box, NETCHAT_COLOR_ROLLS, "%s", FormatLine("MP_ROLLS", name, 0, nullptr, text));
        sound = NETCHAT_SOUND_ROLLS;
        break;
    case NETCHAT_TEAMSAY:
        UiTextBox::PrintfColor(box, NETCHAT_COLOR_TEAMSAY, "%s", FormatLine("MP_TEAMSAY", name, 0, nullptr, text));
        break;
    case NETCHAT_LOBBYSAY:
        if (inLobby) {
            UiTextBox::PrintfColor(box, NETCHAT_COLOR_SAY, "%s: %s", name, text);
            sound = 0;
        } else {
            UiTextBox::PrintfColor(box, NETCHAT_COLOR_SAY, "%s", FormatLine("MP_LOBBYSAY", name, 0, nullptr, text));
        }
        break;
    default: return Refuse(message, "a chat line of no known kind");
    }
    if (sound) cuiSound_Play(sound);

    bool emoted = false;
    if (mode == NETCHAT_EMOTE && pSpeaker) {
        // The order matters: the index is added to the first emote motion, so a text beginning
        // with the fourth word plays NETCHAT_EMOTE_MOTION + 3.
        static const char* const kEmotes[] = {"MP_EMOTE_BOW", "MP_EMOTE_MENACE", "MP_EMOTE_TAUNT", "MP_EMOTE_WAVE"};
        for (uint32_t i = 0; i < 4 && !emoted; ++i) {
            const char* word = gameString_Get(kEmotes[i]);
            const size_t n = std::strlen(word);
            // The text need only begin with the localised word, in any case. An empty word is
            // skipped since it would match everything.
            if (n && stdString_CompareNoCaseN(text, word, n) == 0) {
                pSpeaker->PlayMotion(NETCHAT_EMOTE_MOTION + i, 1, 30.0f);
                emoted = true;
            }
        }
    }
    // A speaker who did not emote talks for a while.
    if (pSpeaker && !emoted) pSpeaker->StartTalk(NETCHAT_TALK_MS);
    return 1;
}
