// The natives of the story's course: chronicles, scenes, exits, location
// flags, the portal and revive locations, teleporters, jumps and exits, the
// game's save and end, advancement, the chronicle flags, and a script's own
// data in saved games.

#include <cstdio>
#include <cstring>

#include "Game/Codex/codexMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameTeleport.h"
#include "Game/Main/mainSequence.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/Script/scriptNative.h"
#include "Game/UI/cuiInventory.h"
#include "Game/UI/cuiSTScenePane.h"
#include "Game/UI/cuiVault.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdBytes.h"
#include "base/stdFile.h"
#include "base/stdPath.h"

using namespace scriptNative;

namespace {

// A name buffer holds 31 characters and the terminator, which is why the plain-name checks below
// pass NAME_SIZE - 1 as the greatest length.
constexpr size_t NAME_SIZE = 32;
// Sequence_SaveString and Sequence_RestoreString share this size, so a text that was saved, at
// most 255 bytes long, fits whole when it is read back.
constexpr size_t TEXT_SIZE = 256;

// A location named by a script, or -1.
int32_t LocationNamed(JNIEnv* env, jstring name)
{
    char n[NAME_SIZE];
    script_CopyString(env, name, n, sizeof n);
    // An empty name is answered here with -1, without a search of the chronicle. Callers test for
    // a negative index before they cast it to unsigned.
    return n[0] ? gameChronicle.FindLocation(n) : -1;
}

GameLocation* LocationOf(JNIEnv* env, jstring name)
{
    const int32_t i = LocationNamed(env, name);
    // The sign is tested before the cast: -1 would otherwise turn into index 4294967295.
    return i < 0 ? nullptr : gameChronicle.GetLocation(static_cast<uint32_t>(i));
}

// An exit of a named location, or null for an unknown location or an exit
// outside its list.
GameLocationExit* ExitOf(JNIEnv* env, jstring name, jint exit, GameLocation** ppLocation = nullptr)
{
    GameLocation* l = LocationOf(env, name);
    // A negative exit is ruled out first, so the casts are exact. The second bound still holds
    // when a location's numExits is greater than GAMELOCATION_MAXEXITS.
    if (!l || exit < 0 || static_cast<uint32_t>(exit) >= l->numExits ||
        static_cast<uint32_t>(exit) >= GAMELOCATION_MAXEXITS)
        return nullptr;
    // Written only on success, so a caller's pointer keeps its earlier value when null is
    // returned.
    if (ppLocation) *ppLocation = l;
    return &l->aExits[exit];
}

// The kind is checked before the cast because static_cast checks nothing at run time. The GUID of
// a thing that is no actor gives null, just as an unknown GUID does.
GameActor* ActorOfGuid(jint guid)
{
    GameThing* t = gameThing_FindByGUID(static_cast<uint32_t>(guid));
    return t && t->IsActor() ? static_cast<GameActor*>(t) : nullptr;
}

// Stricter than ActorOfGuid: a thing that is not a player gives null even if it is an actor.
GamePlayer* PlayerOfGuid(jint guid)
{
    GameThing* t = gameThing_FindByGUID(static_cast<uint32_t>(guid));
    return t && t->IsPlayer() ? static_cast<GamePlayer*>(t) : nullptr;
}

// ---- chronicle, locations and exits ----

void JNICALL Sequence_ChangeChronicle(JNIEnv* env, jclass, jstring name)
{
    char n[NAME_SIZE];
    script_CopyString(env, name, n, sizeof n);
    // The name is a file of the chronicles folder: a plain name only.
    if (!stdPath_IsPlainName(n, NAME_SIZE - 1)) return;
    // Four more bytes for the extension: 31 characters, ".ksc" and the terminator make 36, so the
    // longest accepted name is not cut.
    char file[NAME_SIZE + 4];
    snprintf(file, sizeof file, "%s.ksc", n);
    // The file may stand under the name as given or with .ksc added. Either way the name without
    // the addition is passed on, and when neither file exists the current chronicle stays.
    if (stdFile_Exists(n, FILE_CATEGORY_CHRONICLES) || stdFile_Exists(file, FILE_CATEGORY_CHRONICLES))
        mainSequence.ChangeChronicle(n);
}
void JNICALL Sequence_ChangeScene(JNIEnv* env, jclass, jstring location, jstring scene)
{
    char l[NAME_SIZE], s[NAME_SIZE];
    script_CopyString(env, location, l, sizeof l);
    script_CopyString(env, scene, s, sizeof s);
    // A scene names a file: a plain name only.
    if (stdPath_IsPlainName(s, NAME_SIZE - 1)) gameChronicle.ChangeScene(l, s);
}
jboolean JNICALL Sequence_ChangeExit(JNIEnv* env, jclass, jstring location, jint exit, jstring to, jint entry)
{
    char l[NAME_SIZE], t[NAME_SIZE];
    script_CopyString(env, location, l, sizeof l);
    script_CopyString(env, to, t, sizeof t);
    // Negative numbers are refused before the casts below would turn them into very large unsigned
    // ones.
    if (exit < 0 || entry < 0) return JNI_FALSE;
    return gameChronicle.ChangeExit(l, static_cast<uint32_t>(exit), t, static_cast<uint32_t>(entry)) ? JNI_TRUE
                                                                                                    : JNI_FALSE;
}
// Does the work of both Sequence_OpenExit and Sequence_CloseExit. An unknown location or exit is
// passed over, and the script gets no answer about it.
void SetExitClosed(JNIEnv* env, jstring name, jint exit, bool bClosed)
{
    GameLocation* l = nullptr;
    GameLocationExit* e = ExitOf(env, name, exit, &l);
    if (!e) return;
    if (bClosed) e->flags |= GAMELOCATION_EXIT_CLOSED;
    else e->flags &= ~GAMELOCATION_EXIT_CLOSED;
    // The message goes out after the flag has changed, and also when the exit already was in the
    // wanted state. A location without a world has nothing to send it for, but its flag is kept.
    if (l->pWorld) codexMessage_SendExitStateChanged(l->pWorld);
}
void JNICALL Sequence_OpenExit(JNIEnv* env, jclass, jstring name, jint exit) { SetExitClosed(env, name, exit, false); }
void JNICALL Sequence_CloseExit(JNIEnv* env, jclass, jstring name, jint exit) { SetExitClosed(env, name, exit, true); }
// False covers an open exit as well as an unknown location or exit; Sequence_IsExitValid helps to
// tell these apart.
jboolean JNICALL Sequence_IsExitClosed(JNIEnv* env, jclass, jstring name, jint exit)
{
    GameLocationExit* e = ExitOf(env, name, exit);
    return e && (e->flags & GAMELOCATION_EXIT_CLOSED) ? JNI_TRUE : JNI_FALSE;
}
jboolean JNICALL Sequence_IsExitValid(JNIEnv* env, jclass, jstring name, jint exit)
{
    GameLocationExit* e = ExitOf(env, name, exit);
    // An exit that is in the list but leads nowhere has a toLocation of -1 and counts as not
    // valid.
    return e && e->toLocation != -1 ? JNI_TRUE : JNI_FALSE;
}
jint JNICALL Sequence_GetNumLocations(JNIEnv*, jclass) { return static_cast<jint>(gameChronicle.numLocations); }
jint JNICALL Sequence_GetCurrentLocation(JNIEnv*, jclass) { return static_cast<jint>(gameChronicle.curLocation); }
jstring JNICALL Sequence_GetLocationName(JNIEnv* env, jclass, jint index)
{
    GameLocation* l = index < 0 ? nullptr : gameChronicle.GetLocation(static_cast<uint32_t>(index));
    // A bad index is answered with a text that says so, not with null, so the script has a string
    // to show in either case.
    return codexMain_NewString(env, l ? l->name : "*** ERROR : Invalid Location ***");
}
jint JNICALL Sequence_GetLocationFlags(JNIEnv* env, jclass, jstring name)
{
    GameLocation* l = LocationOf(env, name);
    return l ? static_cast<jint>(l->flags) : -1;
}
// Answers the word after the change, unlike SetBits of scriptNative.h, which answers the old one.
// With flags 0x4 and bits 0x1 the script gets 0x5; without such a location it gets -1.
jint JNICALL Sequence_SetLocationFlags(JNIEnv* env, jclass, jstring name, jint bits)
{
    GameLocation* l = LocationOf(env, name);
    if (!l) return -1;
    l->flags |= static_cast<uint32_t>(bits);
    return static_cast<jint>(l->flags);
}
// Answers the new word too: flags 0x5 with bits 0x1 cleared give 0x4. Bits that were not set are
// ignored.
jint JNICALL Sequence_ClearLocationFlags(JNIEnv* env, jclass, jstring name, jint bits)
{
    GameLocation* l = LocationOf(env, name);
    if (!l) return -1;
    l->flags &= ~static_cast<uint32_t>(bits);
    return static_cast<jint>(l->flags);
}
jint JNICALL Sequence_GetPortalLocation(JNIEnv*, jclass) { return static_cast<jint>(gameChronicle.portalLocation); }
// A location of the list and one of its entries (compared unsigned, so a
// negative one is none): a saved game whose entry is past them is refused
// when it is read back.
jboolean SetLocationEntry(jint location, jint entry, uint32_t* pLocation, uint32_t* pEntry)
{
    // Both tests come before either write, so a refusal leaves the earlier location and entry
    // together as a pair.
    if (static_cast<uint32_t>(location) >= gameChronicle.numLocations ||
        static_cast<uint32_t>(entry) >= GAMELOCATION_MAXEXITS)
        return JNI_FALSE;
    *pLocation = static_cast<uint32_t>(location);
    *pEntry = static_cast<uint32_t>(entry);
    return JNI_TRUE;
}
jboolean JNICALL Sequence_SetPortalLocation(JNIEnv*, jclass, jint location, jint entry)
{
    return SetLocationEntry(location, entry, &gameChronicle.portalLocation, &gameChronicle.portalEntry);
}
jint JNICALL Sequence_GetReviveLocation(JNIEnv*, jclass) { return static_cast<jint>(gameChronicle.reviveLocation); }
jboolean JNICALL Sequence_SetReviveLocation(JNIEnv*, jclass, jint location, jint entry)
{
    return SetLocationEntry(location, entry, &gameChronicle.reviveLocation, &gameChronicle.reviveEntry);
}
jint JNICALL Sequence_GetChronicleInfoFlags(JNIEnv*, jclass) { return static_cast<jint>(gameChronicle.infoFlags); }
// The storyteller's scene list: only a network host has a storyteller.
jint JNICALL Sequence_GetKSSIndex(JNIEnv*, jclass) { return cuiSTScenePane_GetIndex(); }
void JNICALL Sequence_SetKSSIndex(JNIEnv*, jclass, jint index) { cuiSTScenePane_SetIndex(index); }
jboolean JNICALL Sequence_CreateTeleporter(JNIEnv* env, jclass, jint guid, jstring in, jstring out, jint flags,
                                           jint duration)
{
    GameActor* a = ActorOfGuid(guid);
    if (!a) return JNI_FALSE;
    char i[NAME_SIZE], o[NAME_SIZE];
    script_CopyString(env, in, i, sizeof i);
    script_CopyString(env, out, o, sizeof o);
    // An empty name skips the search and counts as a template that was not found.
    GameTemplate* pIn = i[0] ? gameutilTemplate_Find(i) : nullptr;
    GameTemplate* pOut = o[0] ? gameutilTemplate_Find(o) : nullptr;
    // Both portals must stand where the actor stands; otherwise none is made.
    if (pIn && pOut && a->GetWorld() && a->GetSector())
        gameTeleport_Create(a, pIn, pOut, static_cast<uint32_t>(flags), static_cast<uint32_t>(duration));
    // True means that the actor was found. It is answered as well when a template is unknown or
    // the actor stands in no world or sector, and no portal was made.
    return JNI_TRUE;
}
jboolean JNICALL Sequence_ActivateTeleporter(JNIEnv*, jclass, jint portal, jint player)
{
    // The GUID must be that of a player; another actor is refused with false. The portal's GUID is
    // handed on as it came.
    GamePlayer* p = PlayerOfGuid(player);
    if (!p) return JNI_FALSE;
    gameTeleport_Activate(static_cast<uint32_t>(portal), p);
    return JNI_TRUE;
}

// ---- chronicle flags ----

bool FlagInRange(jint n) { return n >= 0 && static_cast<uint32_t>(n) < GAMECHRONICLE_NUMFLAGS; }

jboolean JNICALL Sequence_GetChronicleFlag(JNIEnv*, jclass, jint n)
{
    // FlagInRange stands first so that the && keeps a bad number from reaching the chronicle. Such
    // a number answers false, the same as a flag that is clear.
    return FlagInRange(n) && gameChronicle.GetChronicleFlag(static_cast<uint32_t>(n)) ? JNI_TRUE : JNI_FALSE;
}
jboolean JNICALL Sequence_SetChronicleFlag(JNIEnv*, jclass, jint n)
{
    // What the chronicle's own method answers is passed on; a number out of range changes nothing
    // and answers false. Clear and toggle below work the same way.
    return FlagInRange(n) && gameChronicle.SetChronicleFlag(static_cast<uint32_t>(n)) ? JNI_TRUE : JNI_FALSE;
}
jboolean JNICALL Sequence_ClearChronicleFlag(JNIEnv*, jclass, jint n)
{
    return FlagInRange(n) && gameChronicle.ClearChronicleFlag(static_cast<uint32_t>(n)) ? JNI_TRUE : JNI_FALSE;
}
jboolean JNICALL Sequence_ToggleChronicleFlag(JNIEnv*, jclass, jint n)
{
    return FlagInRange(n) && gameChronicle.ToggleChronicleFlag(static_cast<uint32_t>(n)) ? JNI_TRUE : JNI_FALSE;
}
void JNICALL Sequence_ClearAllChronicleFlags(JNIEnv*, jclass) { gameChronicle.ClearAllChronicleFlags(); }

// ---- moves and game flow ----

// A network host moves every player; outside a network game the party
// jumps through the main sequence; a client's scripts move no one.
void JNICALL Sequence_Jump(JNIEnv* env, jclass, jstring name, jint entry)
{
    const int32_t l = LocationNamed(env, name);
    // The tests for negative values must come before the casts below. Without an active chronicle
    // there is nowhere to jump, and the call is ignored.
    if (l < 0 || entry < 0 || !gameChronicle.bActive || netGame.IsClient()) return;
    if (netGame.IsServer()) {
        netGame.ChangeLocationAll(static_cast<uint32_t>(l), static_cast<uint32_t>(entry));
        return;
    }
    mainSequence.Jump(static_cast<uint32_t>(l), static_cast<uint32_t>(entry), 0, 0);
}
// One actor or player of a network game, moved by the host.
void JNICALL Sequence_PlayerJump(JNIEnv* env, jclass, jstring name, jint entry, jint guid)
{
    const int32_t l = LocationNamed(env, name);
    GameActor* a = ActorOfGuid(guid);
    // Outside a network game this does nothing, whereas Sequence_Jump then goes through the main
    // sequence.
    if (l < 0 || entry < 0 || !a || !netGame.IsServer()) return;
    netGame.ChangeLocation(a, static_cast<uint32_t>(l), entry, 0, 0);
}
void JNICALL Sequence_TakeExit(JNIEnv*, jclass, jint exit, jint guid)
{
    GameActor* a = ActorOfGuid(guid);
    // Needs a running scene as well as an active chronicle; between scenes the call is dropped
    // without an answer to the script.
    if (a && exit >= 0 && gameChronicle.bActive && mainSequence.bSceneActive)
        mainSequence.TakeExit(static_cast<uint32_t>(exit), a);
}
void JNICALL Sequence_SaveGame(JNIEnv*, jclass)
{
    // Nothing is saved here: a request is left in the main sequence. In a network game neither the
    // host nor a client leaves one.
    if (!netGame.IsClient() && !netGame.IsServer()) mainSequence.request = MAINSEQUENCE_REQUEST_SAVEPANE;
}
void JNICALL Sequence_EndGame(JNIEnv*, jclass) { mainSequence.EndGame(MAINSEQUENCE_ENDGAME_FINISHED); }
void JNICALL Sequence_SetupAdvance(JNIEnv* env, jclass, jstring location, jstring scene, jint entry)
{
    const int32_t l = LocationNamed(env, location);
    char s[NAME_SIZE];
    script_CopyString(env, scene, s, sizeof s);
    // The scene becomes the location's scene file: a plain name only (none
    // keeps the location's own scene).
    if (s[0] && !stdPath_IsPlainName(s, NAME_SIZE - 1)) return;
    // An unknown location or an inactive chronicle ends the call with nothing set up. The scene
    // may be empty here, as the test above lets that through.
    if (l >= 0 && gameChronicle.bActive) mainSequence.SetupAdvance(static_cast<uint32_t>(l), s, entry);
}
void JNICALL Sequence_Advance(JNIEnv*, jclass, jint guid)
{
    // On a host no GUID means every network player in turn, and another
    // player's character advances on that player's machine.
    if (netGame.IsServer() && guid == 0) {
        rpgAdvance_BeginHost();
        return;
    }
    // Players are looked up on a host only; elsewhere p stays null and the call goes straight to
    // the local advance below.
    GamePlayer* p = netGame.IsServer() ? PlayerOfGuid(guid) : nullptr;
    // A slot above 0 belongs to a player on another machine, who is sent the advance. A GUID that
    // names no player, or a player whose slot is not above 0, falls through to the local one.
    if (p && netGame.FindSlotByActor(p) > 0) {
        netGame.SendAdvance(p, 1);
        return;
    }
    mainSequence.Advance(static_cast<uint32_t>(guid));
}
void JNICALL Sequence_Vault(JNIEnv*, jclass, jint guid)
{
    // Bit 0 of the chronicle's info flags is passed as 1 or 0: infoFlags 0x5 gives 1, 0x4 gives 0.
    cuiVault_Open(static_cast<uint32_t>(guid), 0, (gameChronicle.infoFlags & 0x1) ? 1 : 0);
}

// ---- a script's own data in saved games: 32-bit little-endian words ----

bool SaveWord(uint32_t v)
{
    // No stream is open unless a script's data is being saved; without one nothing is written and
    // the native can report it.
    if (!script_pSaveStream) return false;
    // Shifting puts the low byte first whatever the machine's own order: 0x12345678 is stored as
    // 78 56 34 12. No type is stored with a value, so a script must restore its values in the
    // order and with the types it saved them.
    for (int i = 0; i < 4; ++i) script_pSaveStream->push_back(static_cast<uint8_t>(v >> (8 * i)));
    return true;
}

bool RestoreWord(uint32_t* v)
{
    // False means that no stream is open, and it is the only case in which callers give their
    // failure values.
    if (!script_pRestoreStream) return false;
    *v = script_pRestoreStream->U32();
    // A read past the end of the data still answers true, with the word set to 0, so a script that
    // asks for more than it saved gets false, 0 or 0.0.
    if (script_pRestoreStream->Ok()) return true;
    *v = 0;
    return true;
}

// A boolean takes a whole word of four bytes, like an int, and so must be read back by
// Sequence_RestoreBoolean or another reader of one word.
jboolean JNICALL Sequence_SaveBoolean(JNIEnv*, jclass, jboolean v) { return SaveWord(v & 0xFF) ? JNI_TRUE : JNI_FALSE; }

jboolean JNICALL Sequence_RestoreBoolean(JNIEnv*, jclass)
{
    uint32_t v = 0;
    // Any word but 0 is true. False also stands for a missing stream, as a boolean has no value to
    // spare for failure.
    return RestoreWord(&v) && v ? JNI_TRUE : JNI_FALSE;
}

jboolean JNICALL Sequence_SaveInt(JNIEnv*, jclass, jint v) { return SaveWord(static_cast<uint32_t>(v)) ? JNI_TRUE : JNI_FALSE; }

jint JNICALL Sequence_RestoreInt(JNIEnv*, jclass)
{
    uint32_t v = 0;
    // The odd number is the answer without an open stream, chosen by the code in place of 0 or -1,
    // which are ordinary saved values.
    return RestoreWord(&v) ? static_cast<jint>(v) : -987654321;
}

jboolean JNICALL Sequence_SaveFloat(JNIEnv*, jclass, jfloat f)
{
    uint32_t v;
    // The bits of the float are copied, not its value converted: 1.0f becomes 0x3F800000, so
    // fractions and sign come back exactly.
    memcpy(&v, &f, 4);
    return SaveWord(v) ? JNI_TRUE : JNI_FALSE;
}

jfloat JNICALL Sequence_RestoreFloat(JNIEnv*, jclass)
{
    uint32_t v = 0;
    if (!RestoreWord(&v)) return -98765.43f;
    float f;
    memcpy(&f, &v, 4);
    return f;
}

jint JNICALL Sequence_SaveString(JNIEnv* env, jclass, jstring s)
{
    // Tested here because the result of SaveWord below is not looked at, and the insert needs the
    // stream itself.
    if (!script_pSaveStream) return -1;
    char text[TEXT_SIZE];
    script_CopyString(env, s, text, sizeof text);
    // The length is that of the copy, at most 255, not that of the Java string. It is stored ahead
    // of the bytes without a terminator: "abc" becomes 03 00 00 00 61 62 63, and the answer is 3.
    const uint32_t n = static_cast<uint32_t>(strlen(text));
    SaveWord(n);
    script_pSaveStream->insert(script_pSaveStream->end(), text, text + n);
    return static_cast<jint>(n);
}

jstring JNICALL Sequence_RestoreString(JNIEnv* env, jclass)
{
    if (!script_pRestoreStream) return codexMain_NewString(env, "***ERR:Stream not opened***");
    StdByteReader& r = *script_pRestoreStream;
    const uint32_t n = r.U32();
    char text[TEXT_SIZE] = "";
    // Refused when longer than the stream holds; the rest of a long text is passed over.
    if (r.Ok() && r.CanHold(n, 1)) {
        // One byte is left for the terminator. With n at 300, 255 bytes are kept and 45 skipped,
        // so the next value is read from its right place.
        const size_t keep = n < sizeof text - 1 ? n : sizeof text - 1;
        r.Bytes(text, keep);
        r.Skip(n - keep);
        text[keep] = 0;
    }
    // A length that was refused leaves the buffer as it began, and the script gets an empty
    // string.
    return codexMain_NewString(env, text);
}

}  // namespace

// The size must agree with the declaration in scriptNative.h. The table stands at the end of this
// file because its rows name functions of the unnamed namespace above, which no other source file
// can reach.
const JNINativeMethod script_aSequenceNatives[43] = {
#include "scriptNatives/script_aSequenceNatives.inc"
};
