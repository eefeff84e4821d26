/*
 * Backs the Java script classes with native methods for the console, panes, clock, things, items,
 * props, regions and projectiles, and registers these and further tables of natives with the JVM.
 * A native turns its Java object into a live engine thing through the GUID the object holds,
 * checks the kind where that matters, acts, and answers a neutral value such as 0, -1 or a zero
 * vector when there is no such thing. On a network host many changes are also sent or flagged for
 * the clients, as a rule after they have succeeded locally. aTables ties class names to rows and
 * is shared by registration, by the counts read through script_GetTable and by the messages that
 * name a refused native. Registration needs a running script host with its class references filled
 * in, and it picks tables by fixed index, so table order and index numbers must change together.
 */
#include "Game/Script/script.h"
#include "Game/Script/scriptNative.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unordered_set>

#include "Game/Codex/codexMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameProjectile.h"
#include "Game/Gamelib/gameProp.h"
#include "Game/Gamelib/gameRegion.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgCastList.h"
#include "Game/Sim/simCombat.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/RPG/rpgTreasure.h"
#include "Game/Gamelib/gameWorld.h"
#include "Gameutil/gameutilTemplate.h"
#include "Render/renderWorld.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiCharacter.h"
#include "Game/UI/cuiConsole.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiInventory.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "base/stdBytes.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdPath.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "Render/renderKeyframe.h"
#include "Game/Gamelib/gameMotion.h"
#include "math/mathMatrix.h"
#include <cmath>
#include <new>

// These two streams are borrowed: script_Shutdown sets the pointers to null and deletes nothing,
// so whoever sets them keeps ownership.
std::vector<uint8_t>* script_pSaveStream = nullptr;
StdByteReader* script_pRestoreStream = nullptr;

using namespace scriptNative;

namespace {

// Counts the terminating zero, so a name has room for 31 characters. The plain name checks below
// pass NAME_SIZE - 1 for that reason.
constexpr size_t NAME_SIZE = 32;
constexpr size_t TEXT_SIZE = 256;
// An exclusive bound: damage types 0 to 9 are accepted by Projectile_SetProjectileDamageType.
constexpr jint SCRIPT_NUM_DAMAGETYPES = 10;


// The typed lookups are all built on this. A non-null answer proves both that the thing exists and
// that its type passed the test, which is what makes the downcasts in ItemOf, PropOf and the like
// valid. The test is a plain function pointer, so a lambda given here cannot capture anything.
GameThing* KindOf(JNIEnv* env, jobject o, bool (*test)(uint32_t))
{
    GameThing* t = script_ThingOf(env, o);
    return t && test(t->GetType()) ? t : nullptr;
}

// ---- natives with their bodies ----

// The line goes to the program's output as well: before the status bar
// has its message box it would be lost, and a run that nobody watches (a
// headless test, a log) reads the story there.
void EchoLine(const char* line)
{
    printf("%s\n", line);
    // Output to a pipe or a log file is held back in blocks. Flushing after each line lets a
    // watcher read it at once and keeps it if the process ends abruptly.
    fflush(stdout);
}

// A line to the status bar's message box in a 24-bit colour, shown opaque.
// A client prints only what the host did not keep for itself (mode 1).
void PrintLine(jint mode, const char* line, jint color)
{
    // Leaving here skips the echo as well, so such a line appears neither in the message box nor
    // in the client's output.
    if (netGame.IsClient() && mode == 1) return;
    // The text goes in as an argument of "%s", so a percent sign in a script's line is printed and
    // not taken for a conversion. The OR fills the top byte: colour 0x00FF00 becomes 0xFF00FF00.
    if (cuiStatusBar_pOutput)
        UiTextBox::PrintfColor(cuiStatusBar_pOutput, 0xFF000000u | static_cast<uint32_t>(color), "%s", line);
    EchoLine(line);
}

// On the host every mode but its own (1) goes through the session.
bool ThroughSession(jint mode) { return netGame.IsServer() && mode != 1; }

// A print takes one of two routes. On a host every mode but 1 is handed to the session, and
// everything else goes to PrintLine; both routes echo the line to the output once.
void JNICALL Console_Print(JNIEnv* env, jclass, jint player, jint mode, jstring text, jint color)
{
    char line[TEXT_SIZE];
    script_CopyString(env, text, line, sizeof line);
    if (ThroughSession(mode)) {
        // The session prints the host's own copy where the mode reaches it.
        netGame.SendPrint(line, static_cast<uint32_t>(player), static_cast<uint32_t>(color), static_cast<uint32_t>(mode));
        // PrintLine is bypassed on this route, so the echo it would have made is made here.
        EchoLine(line);
        return;
    }
    PrintLine(mode, line, color);
}

// What goes over the network is the key and not the finished text. The local route looks the key
// up with gameString_Get and prints the result. A player found in slot 0, or not found at all, is
// served locally, because only a slot above 0 counts as another machine.
void JNICALL Console_PrintKLS(JNIEnv* env, jclass, jint player, jint mode, jstring key, jint color)
{
    char k[TEXT_SIZE];
    script_CopyString(env, key, k, sizeof k);
    // A localized print reaches one player: another machine's is sent there.
    if (ThroughSession(mode) && netGame.FindClientSlotByGuid(static_cast<uint32_t>(player)) > 0) {
        netGame.SendPrintKLS(k, static_cast<uint32_t>(player), static_cast<uint32_t>(color), 0);
        return;
    }
    PrintLine(mode, gameString_Get(k), color);
}

// The key and its arguments travel apart and are joined only for a local print. On a host the send
// comes first, and its answer decides whether the line is printed here too: 1 ends the call, any
// other answer goes on to the local print.
void JNICALL Console_PrintFormatKLS(JNIEnv* env, jclass, jint player, jint mode, jstring key, jstring arguments,
                                    jint color)
{
    char k[NAME_SIZE];
    char args[1024];
    script_CopyString(env, key, k, sizeof k);
    script_CopyString(env, arguments, args, sizeof args);
    // 1: the host's own character is not among those who were sent it.
    if (ThroughSession(mode) &&
        netGame.SendPrintFormatKLS(k, args, static_cast<uint32_t>(player), static_cast<uint32_t>(color),
                                   static_cast<uint32_t>(mode)) == 1)
        return;
    char line[1024];
    // No arguments are passed as null and not as an empty string. The formatted text is copied
    // into a buffer of this call and cut at 1023 characters.
    snprintf(line, sizeof line, "%s", gameString_Format(k, args[0] ? args : nullptr));
    PrintLine(mode, line, color);
}

// The player and the mode are ignored: the message box of the machine running the script is
// emptied, and nothing is sent.
void JNICALL Console_Clear(JNIEnv*, jclass, jint, jint)
{
    if (cuiStatusBar_pOutput) cuiStatusBar_pOutput->Clear();
}

// A console line of at most 255 characters, run as if typed at the console.
jboolean JNICALL Console_Execute(JNIEnv* env, jclass, jstring text)
{
    char line[TEXT_SIZE];
    script_CopyString(env, text, line, sizeof line);
    // A script may run before the console exists. The line is then refused with false, the same
    // answer a failed command gives.
    if (!cuiConsole_bStartup) return JNI_FALSE;
    return cuiConsole_Execute(line) ? JNI_TRUE : JNI_FALSE;
}

// A pane is shown while its menu is open in the top or the on-top layer.
bool PaneShown(const UiMenu* pMenu) { return pMenu && (pMenu->flags & UIMENU_OPEN) && pMenu->IsOpen(); }

// Opens or closes the pane's menu when it is not as wanted; the state before.
jboolean SetPaneShown(UiMenu* pMenu, jboolean wanted)
{
    // Read before anything is changed, because the script is given the earlier state. A pane
    // already as wanted is left alone, so its menu is not opened or closed twice. Without a menu
    // the answer is false and nothing happens.
    const bool before = PaneShown(pMenu);
    if (pMenu && before != (wanted != JNI_FALSE)) {
        if (wanted) pMenu->Open();
        else pMenu->Close();
    }
    return before ? JNI_TRUE : JNI_FALSE;
}

// Asked anew on each call and not kept, since the status bar may not exist yet and its current
// menu is a pointer that can change.
UiMenu* StatusPane() { return pStatusBar ? pStatusBar->pCurMenu : nullptr; }

jboolean JNICALL System_GetInventoryPaneState(JNIEnv*, jclass) { return PaneShown(cuiInv_pMenu) ? JNI_TRUE : JNI_FALSE; }
jboolean JNICALL System_SetInventoryPaneState(JNIEnv*, jclass, jboolean wanted)
{
    return SetPaneShown(cuiInv_pMenu, wanted);
}
jboolean JNICALL System_GetCharacterPaneState(JNIEnv*, jclass) { return PaneShown(cuiChar_pMenu) ? JNI_TRUE : JNI_FALSE; }
jboolean JNICALL System_SetCharacterPaneState(JNIEnv*, jclass, jboolean wanted)
{
    return SetPaneShown(cuiChar_pMenu, wanted);
}
jboolean JNICALL System_GetStatusPaneState(JNIEnv*, jclass) { return PaneShown(StatusPane()) ? JNI_TRUE : JNI_FALSE; }
jboolean JNICALL System_SetStatusPaneState(JNIEnv*, jclass, jboolean wanted)
{
    return SetPaneShown(StatusPane(), wanted);
}

// The game's message box titled "Note!" with OK alone and the script's text
// (79 characters at most); false when a box is open already.
jboolean JNICALL System_MessageBox(JNIEnv* env, jclass, jstring text)
{
    char message[80];
    script_CopyString(env, text, message, sizeof message);
    // The box is made with no text of its own and the script's message is added afterwards. True
    // means that the box was opened; it does not tell which button was pressed, as the call does
    // not wait.
    CuiDialog* d = cuiDialog_MessageBox("Note!", 1, 0, nullptr);
    if (!d) return JNI_FALSE;
    if (d->pTextBox) d->pTextBox->AddText(message, 0);
    return JNI_TRUE;
}

jfloat JNICALL System_GetTimeScale(JNIEnv*, jclass) { return stdClock.gameScale; }
jfloat JNICALL System_SetTimeScale(JNIEnv*, jclass, jfloat scale) { return stdClock.SetGameScale(scale); }

// The machine's local calendar and clock; null when the array cannot be made.
jfloatArray JNICALL System_GetPlatformDate(JNIEnv* env, jclass)
{
    const time_t now = time(nullptr);
    struct tm t {};
    // The _r form fills the caller's own struct, where plain localtime would hand out a static one
    // shared with the rest of the process.
    if (!localtime_r(&now, &t)) return nullptr;
    // The C library counts years from 1900 and months from 0, so tm_year 100 with tm_mon 0 becomes
    // 2000 and 1. The vector holds year, month and day in that order.
    const float v[3] = {static_cast<float>(t.tm_year + 1900), static_cast<float>(t.tm_mon + 1),
                        static_cast<float>(t.tm_mday)};
    return script_NewVector(env, v);
}

jfloatArray JNICALL System_GetPlatformTime(JNIEnv* env, jclass)
{
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm t {};
    if (!localtime_r(&ts.tv_sec, &t)) return nullptr;
    // Seconds carry a fraction cut to whole milliseconds: 5 s and 123456789 ns give 123 ms and so
    // 5.123. The integer division comes first, which drops the finer digits before the value
    // becomes a float.
    const float v[3] = {static_cast<float>(t.tm_hour), static_cast<float>(t.tm_min),
                        static_cast<float>(t.tm_sec) + static_cast<float>(ts.tv_nsec / 1000000) / 1000.0f};
    return script_NewVector(env, v);
}

jint JNICALL System_GetGameTime(JNIEnv*, jclass) { return static_cast<jint>(stdClock.gameTime); }

// ---- thing natives: life, names, kinds and flags ----





GameTemplate* TemplateNamed(JNIEnv* env, jstring name)
{
    // An empty name answers null without a search, so callers need a single null test for both an
    // empty and an unknown name.
    char n[NAME_SIZE];
    script_CopyString(env, name, n, sizeof n);
    return n[0] ? gameutilTemplate_Find(n) : nullptr;
}

// True says that the message was handed to codexMessage_SendTriggered for an existing thing. It
// says nothing about whether a script reacted to it.
jboolean JNICALL Thing_Trigger(JNIEnv* env, jobject o, jint a, jint b, jfloat f0, jfloat f1, jfloat f2, jfloat f3)
{
    GameThing* t = script_ThingOf(env, o);
    if (!t) return JNI_FALSE;
    const float values[4] = {f0, f1, f2, f3};
    codexMessage_SendTriggered(t, a, b, values);
    return JNI_TRUE;
}

// The template is looked up only when the spawning thing exists, so one null test covers a missing
// thing, an empty name and an unknown template. A spawn that fails also ends as 0 through
// GuidOrZero.
jint JNICALL Thing_SpawnThing(JNIEnv* env, jobject o, jstring name)
{
    GameThing* t = script_ThingOf(env, o);
    GameTemplate* tpl = t ? TemplateNamed(env, name) : nullptr;
    return tpl ? GuidOrZero(gameThing_Spawn(t, tpl, 1)) : 0;
}

// Creates the thing unplaced, then places it, then tells the clients. Keeping that order means
// they hear only of a thing that found room. The answer is the new GUID, or 0 after any failure.
jint JNICALL Thing_SpawnThingNear(JNIEnv* env, jobject o, jstring name, jfloat distance, jint placeFlags)
{
    GameThing* t = script_ThingOf(env, o);
    GameTemplate* tpl = t ? TemplateNamed(env, name) : nullptr;
    // Placing next to a thing needs the room it stands in.
    if (!tpl || !t->GetSector()) return 0;
    GameThing* n = gameThing_CreateFromTemplate(tpl);
    if (!n) return 0;
    // The script's flags are kept and two are forced on top, so a script cannot leave them out
    // whatever it passes.
    const uint32_t f = static_cast<uint32_t>(placeFlags) | GAMETHING_PLACE_PLACE | GAMETHING_PLACE_NOOUTPUT;
    if (!n->PlaceNear(t, distance, nullptr, nullptr, f)) {
        // Nothing else refers to the new thing yet. If it were not destroyed here, a failed
        // placement would leave it behind outside any room, with its GUID unknown to the script.
        n->Destroy(1);
        return 0;
    }
    if (netGame.IsServer()) netGame.SendThingCreate(n, 0);
    return static_cast<jint>(n->GetGUID());
}

// Works like Thing_SpawnThingNear, but the thing is an item rolled from a treasure class and it
// takes over the spawner's matrix, so it lands at the same point with the same facing.
jint JNICALL Thing_SpawnTreasure(JNIEnv* env, jobject o, jint treasureClass, jboolean first)
{
    GameThing* t = script_ThingOf(env, o);
    // 0 to 255 are the indices that fit MAX_TREASURECLASSES. The negative test comes before the
    // cast to unsigned, and world and room are required up front because the placement uses both.
    if (!t || treasureClass < 0 || treasureClass > 255 || !t->GetWorld() || !t->GetSector()) return 0;
    // The last two arguments say that no seed is given, so the pick draws from the shared
    // generator and repeated calls can differ.
    GameThing* item = rpgTreasure_CreateTreasure(static_cast<uint32_t>(treasureClass), first ? 1 : 0, 0, 0);
    if (!item) return 0;
    if (!item->PlaceInWorld(t->GetWorld(), t->GetSector(), t->matrix)) {
        item->Destroy(1);
        return 0;
    }
    if (netGame.IsServer()) netGame.SendThingCreate(item, 0);
    return static_cast<jint>(item->GetGUID());
}

// The actor cast under a conversation's name, or 0; a name longer than the
// cast list keeps is nobody's, not a cut one's.
jint JNICALL Thing_GuidFromCastID(JNIEnv* env, jobject, jstring castId)
{
    // Twice the size a valid name needs, on purpose. A name of 40 characters arrives whole and
    // fails the length test, where a buffer of 32 would have cut it to 31 characters that might
    // match another actor.
    char name[64];
    script_CopyString(env, castId, name, sizeof name);
    if (!name[0] || std::strlen(name) > 31) return 0;
    GameActor* a = rpgCastList_FindActor(name);
    return a ? static_cast<jint>(a->GetGUID()) : 0;
}

jboolean JNICALL Thing_Remove(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    if (!t) return JNI_FALSE;
    t->Destroy(0);
    return JNI_TRUE;
}

void JNICALL Thing_ReleaseAllCaptures(JNIEnv* env, jobject o)
{
    if (GameThing* t = script_ThingOf(env, o)) codexMain_ReleaseAllCaptures(t);
}

jint JNICALL Thing_GetExpireTime(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return t ? static_cast<jint>(t->expireTime) : 0;
}
// Answers the previous time so that a script can put it back later. A missing thing also answers
// 0, which cannot be told from an earlier time of 0.
jint JNICALL Thing_SetExpireTime(JNIEnv* env, jobject o, jint when)
{
    GameThing* t = script_ThingOf(env, o);
    if (!t) return 0;
    const jint old = static_cast<jint>(t->expireTime);
    t->expireTime = static_cast<uint32_t>(when);
    return old;
}


// A missing thing yields the marker text BAD_THING and not null, so a script that prints or joins
// the result shows the problem and does not fail on a null reference.
jstring JNICALL Thing_GetName(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return codexMain_NewString(env, t ? t->GetName() : BAD_THING);
}
jstring JNICALL Thing_GetTemplateName(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return codexMain_NewString(env, t ? t->templateName : BAD_THING);
}
// An existing thing without a description key gives the same marker as a missing thing, so this
// answer does not prove that the thing is gone.
jstring JNICALL Thing_GetDescriptionID(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return codexMain_NewString(env, t && t->descriptionKey[0] ? t->descriptionKey : BAD_THING);
}
jboolean JNICALL Thing_SetDescriptionID(JNIEnv* env, jobject o, jstring key)
{
    GameThing* t = script_ThingOf(env, o);
    if (!t) return JNI_FALSE;
    // The key is written into the thing's own buffer first, and the lookup then uses that buffer.
    // An unknown key is its own text, so the pointer kept in pName needs storage that outlives
    // this call. Changing the key without refreshing pName would leave the old text showing.
    script_CopyString(env, key, t->descriptionKey, sizeof t->descriptionKey);
    // The rollover shows the key's text; an unknown key is its own text.
    t->pName = gameString_Get(t->descriptionKey);
    return JNI_TRUE;
}

jint JNICALL Thing_GetLocationNum(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return t && t->GetWorld() ? static_cast<jint>(t->GetWorld()->locationNumber) : -1;
}
jint JNICALL Thing_GetSector(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return t && t->GetSector() ? static_cast<jint>(t->GetSector()->id) : 0;
}
// Starts a walk over the things of a room: take this one, then follow Thing_NextInSector until it
// answers 0. The links belong to the room a thing is in now, so a loop that moves or removes
// things should fetch the next one before touching the current one.
jint JNICALL Thing_FirstInSector(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return t && t->GetSector() ? GuidOrZero(t->GetSector()->pThings) : 0;
}
jint JNICALL Thing_NextInSector(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return t ? GuidOrZero(t->pNextInSector) : 0;
}
jint JNICALL Thing_PrevInSector(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return t ? GuidOrZero(t->pPrevInSector) : 0;
}
// The same walk over the whole world, through Thing_NextInWorld and Thing_PrevInWorld. These links
// are separate from those of the room, so the two walks must not be mixed.
jint JNICALL Thing_FirstInWorld(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return t && t->GetWorld() ? GuidOrZero(t->GetWorld()->pWorldThings) : 0;
}
jint JNICALL Thing_NextInWorld(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return t ? GuidOrZero(t->pNextInWorld) : 0;
}
jint JNICALL Thing_PrevInWorld(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return t ? GuidOrZero(t->pPrevInWorld) : 0;
}

jint JNICALL Thing_GetThingType(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return t ? static_cast<jint>(t->GetType()) : -1;
}
// Three answers: 1 for a thing with a model, 0 for one without, -1 for no thing at all.
jint JNICALL Thing_GetRenderType(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return t ? (t->pRenderModel ? 1 : 0) : -1;
}
jint JNICALL Thing_GetMoveType(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return t ? static_cast<jint>(t->moveType) : -1;
}
// Types 0 to 3 are accepted, and a refusal answers -1, which is no valid type. Setting the type a
// thing already has keeps its motion state, since the block is cleared only on a real change.
jint JNICALL Thing_SetMoveType(JNIEnv* env, jobject o, jint type)
{
    GameThing* t = script_ThingOf(env, o);
    if (!t || type < 0 || type > 3) return -1;
    const jint old = static_cast<jint>(t->moveType);
    // The three movers share one block: a new type starts from a clear one,
    // or a tracker's figures would be read as a walker's route and freed.
    if (t->moveType != static_cast<uint32_t>(type)) {
        // The walker's route hangs on the block, so it must be freed while the block still holds
        // it. Clearing first would lose the route without releasing it. From walk to physics the
        // steps are: free the route, clear the block, store the new type.
        if (t->moveType == THING_MOVE_WALK) t->WalkState().Free();
        t->move = {};
    }
    t->moveType = static_cast<uint32_t>(type);
    return old;
}
jint JNICALL Thing_GetCollideType(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return t ? static_cast<jint>(t->collide) : -1;
}
jint JNICALL Thing_SetCollideType(JNIEnv* env, jobject o, jint type)
{
    GameThing* t = script_ThingOf(env, o);
    if (!t || type < 0 || type > 3) return -1;
    const jint old = static_cast<jint>(t->collide);
    t->collide = static_cast<uint32_t>(type);
    Mark(t);
    return old;
}
// A collide size is never negative; the old one is answered.
jfloat SetSize(float& size, jfloat value)
{
    // Written as a negated test so that NaN is refused too: every ordered comparison with NaN is
    // false, and a plain value < 0.0f would let it in. The answer -1 cannot be mistaken for an old
    // size, as sizes set here are 0 or more.
    if (!(value >= 0.0f)) return -1.0f;
    const float old = size;
    size = value;
    return old;
}
jfloat JNICALL Thing_GetCollideRadius(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return t ? t->radius : -1.0f;
}
jfloat JNICALL Thing_SetCollideRadius(JNIEnv* env, jobject o, jfloat r)
{
    GameThing* t = script_ThingOf(env, o);
    return t ? SetSize(t->radius, r) : -1.0f;
}
jfloat JNICALL Thing_GetCollideHeight(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return t ? t->height : -1.0f;
}
jfloat JNICALL Thing_SetCollideHeight(JNIEnv* env, jobject o, jfloat h)
{
    GameThing* t = script_ThingOf(env, o);
    return t ? SetSize(t->height, h) : -1.0f;
}

jint JNICALL Thing_GetThingFlags(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return t ? static_cast<jint>(t->flags) : 0;
}
// The change is made in place and the script gets the flags as they were before it. A missing
// thing answers 0, which is also what a thing without flags gives.
jint JNICALL Thing_SetThingFlags(JNIEnv* env, jobject o, jint bits)
{
    GameThing* t = script_ThingOf(env, o);
    if (!t) return 0;
    const jint old = SetBits(t->flags, bits);
    Mark(t);
    return old;
}
jint JNICALL Thing_ClearThingFlags(JNIEnv* env, jobject o, jint bits)
{
    GameThing* t = script_ThingOf(env, o);
    if (!t) return 0;
    const jint old = ClearBits(t->flags, bits);
    Mark(t);
    return old;
}
jint JNICALL Thing_GetRenderFlags(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return t ? static_cast<jint>(t->renderFlags) : 0;
}
jint JNICALL Thing_SetRenderFlags(JNIEnv* env, jobject o, jint bits)
{
    GameThing* t = script_ThingOf(env, o);
    if (!t) return 0;
    const jint old = SetBits(t->renderFlags, bits);
    Mark(t);
    return old;
}
jint JNICALL Thing_ClearRenderFlags(JNIEnv* env, jobject o, jint bits)
{
    GameThing* t = script_ThingOf(env, o);
    if (!t) return 0;
    const jint old = ClearBits(t->renderFlags, bits);
    Mark(t);
    return old;
}
// Only a physics mover has physics flags; any other answers as missing.
GameThing* PhysicsOf(JNIEnv* env, jobject o)
{
    // The physics fields lie in the block that all movers share. Without the type test a walker's
    // or tracker's data would be read, or overwritten, as flags and velocities.
    GameThing* t = script_ThingOf(env, o);
    return t && t->moveType == THING_MOVE_PHYSICS ? t : nullptr;
}
jint JNICALL Thing_GetPhysicsFlags(JNIEnv* env, jobject o)
{
    GameThing* t = PhysicsOf(env, o);
    return t ? static_cast<jint>(t->move.physics.flags) : 0;
}
jint JNICALL Thing_SetPhysicsFlags(JNIEnv* env, jobject o, jint bits)
{
    GameThing* t = PhysicsOf(env, o);
    if (!t) return 0;
    const jint old = SetBits(t->move.physics.flags, bits);
    Mark(t);
    return old;
}
jint JNICALL Thing_ClearPhysicsFlags(JNIEnv* env, jobject o, jint bits)
{
    GameThing* t = PhysicsOf(env, o);
    if (!t) return 0;
    const jint old = ClearBits(t->move.physics.flags, bits);
    Mark(t);
    return old;
}
// ---- thing natives: position, motion and tracks ----


jfloatArray JNICALL Thing_GetPosition(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return t ? Vec(env, t->matrix.pos) : Zero(env);
}
// Moves a thing and keeps its facing: the angles are taken from the present matrix and a new one
// is built from them at the new point.
jboolean JNICALL Thing_SetPosition(JNIEnv* env, jobject o, jfloatArray a)
{
    GameThing* t = script_ThingOf(env, o);
    Vector3 p;
    // The sector search starts from the thing's own room: one in none (an
    // item carried in an inventory, a thing not placed yet) cannot move. A
    // script reaches such things in play, so the call is refused, not asserted.
    if (!t || !GetVec(env, a, &p) || !t->GetSector()) return JNI_FALSE;
    Angles3 ang;
    mathMatrix_ToAngles(t->matrix, &ang);
    Matrix34 m;
    mathMatrix_FromAnglesPos(&m, ang, p);
    // The position changes, so this goes through SetMatrix, which finds the room of the new point.
    // Writing the matrix directly would leave the thing listed in its old room.
    t->SetMatrix(m);
    if (netGame.IsServer()) netGame.SendThingPosition(t, 0);
    return JNI_TRUE;
}
jfloatArray JNICALL Thing_GetOrientation(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    if (!t) return Zero(env);
    Angles3 ang;
    mathMatrix_ToAngles(t->matrix, &ang);
    return Ang(env, ang);
}
jboolean JNICALL Thing_SetOrientation(JNIEnv* env, jobject o, jfloatArray a)
{
    GameThing* t = script_ThingOf(env, o);
    Vector3 v;
    if (!t || !GetVec(env, a, &v)) return JNI_FALSE;
    // A turn leaves the position alone, so no room has to be searched and the matrix is written
    // directly. That is why a thing in no room can be turned though Thing_SetPosition refuses to
    // move it.
    mathMatrix_FromAnglesPos(&t->matrix, {v.x, v.y, v.z}, t->matrix.pos);
    if (netGame.IsServer()) netGame.SendThingPosition(t, 0);
    return JNI_TRUE;
}
jfloatArray JNICALL Thing_GetVelocity(JNIEnv* env, jobject o)
{
    GameThing* t = PhysicsOf(env, o);
    return t ? Vec(env, t->move.physics.velocity) : Zero(env);
}
// The array is read straight into the mover's field. A thing with any other move type has no
// velocity to set and answers false.
jboolean JNICALL Thing_SetVelocity(JNIEnv* env, jobject o, jfloatArray a)
{
    GameThing* t = PhysicsOf(env, o);
    return t && GetVec(env, a, &t->move.physics.velocity) ? JNI_TRUE : JNI_FALSE;
}
jfloatArray JNICALL Thing_GetRotVelocity(JNIEnv* env, jobject o)
{
    GameThing* t = PhysicsOf(env, o);
    return t ? Vec(env, t->move.physics.rotVelocity) : Zero(env);
}
jboolean JNICALL Thing_SetRotVelocity(JNIEnv* env, jobject o, jfloatArray a)
{
    GameThing* t = PhysicsOf(env, o);
    return t && GetVec(env, a, &t->move.physics.rotVelocity) ? JNI_TRUE : JNI_FALSE;
}
jboolean JNICALL Thing_IsMoving(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    if (!t) return JNI_FALSE;
    if (t->moveType != THING_MOVE_PHYSICS) return t->IsMoving() ? JNI_TRUE : JNI_FALSE;
    // A drift too small to see does not count as moving.
    const Vector3& v = t->move.physics.velocity;
    const Vector3& r = t->move.physics.rotVelocity;
    // Each of the six components is held against the limit by itself, not the length of the
    // vector. A velocity of (0.0009, 0.0009, 0) therefore counts as standing still, and a thing
    // that only spins counts as moving.
    for (float c : {v.x, v.y, v.z, r.x, r.y, r.z})
        if (std::fabs(c) > 0.001f) return JNI_TRUE;
    return JNI_FALSE;
}
jboolean JNICALL Thing_Stop(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    if (!t) return JNI_FALSE;
    // Each mover stops in its own way. A tracker loses just its moving flag, so its current and
    // target frames stay readable. A physics mover loses its linear velocity and keeps its spin,
    // so Thing_IsMoving can still answer true afterwards. Other move types have nothing to stop
    // and answer true.
    if (t->moveType == THING_MOVE_WALK) t->StopWalk();
    else if (t->moveType == THING_MOVE_TRACK) t->TrackState().trackFlags &= ~THING_TRACK_MOVING;
    else if (t->moveType == THING_MOVE_PHYSICS) t->move.physics.velocity = {0.0f, 0.0f, 0.0f};
    return JNI_TRUE;
}

jint JNICALL Thing_GetNumFrames(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return t ? static_cast<jint>(t->numFrames) : -1;
}
// -1 means no thing. 0 is given both for a tracker at frame 0 and for a thing that is not on a
// track.
jint JNICALL Thing_GetCurFrame(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    if (!t) return -1;
    return t->moveType == THING_MOVE_TRACK ? static_cast<jint>(t->TrackState().currentFrame) : 0;
}
jint JNICALL Thing_GetGoalFrame(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    if (!t) return -1;
    return t->moveType == THING_MOVE_TRACK ? static_cast<jint>(t->TrackState().targetFrame) : 0;
}
// Frame n of the thing's track, or none for a missing thing or a bad n.
GameFrame* FrameOf(JNIEnv* env, jobject o, jint n, GameThing** ppThing = nullptr)
{
    GameThing* t = script_ThingOf(env, o);
    // The sign is tested before the cast, since -1 as unsigned would be 4294967295. The result
    // points into the thing's own array and is good only until Thing_ClearFrames deletes it, so
    // callers use it within one call. ppThing is written on success alone.
    if (!t || !t->aFrames || n < 0 || static_cast<uint32_t>(n) >= t->numFrames) return nullptr;
    if (ppThing) *ppThing = t;
    return &t->aFrames[n];
}
jfloatArray JNICALL Thing_GetFramePosition(JNIEnv* env, jobject o, jint n)
{
    GameFrame* f = FrameOf(env, o, n);
    return f ? script_NewVector(env, f->position) : Zero(env);
}
jboolean JNICALL Thing_SetFramePosition(JNIEnv* env, jobject o, jint n, jfloatArray a)
{
    GameThing* t = nullptr;
    GameFrame* f = FrameOf(env, o, n, &t);
    float v[3];
    if (!f || !script_GetVector(env, a, v)) return JNI_FALSE;
    memcpy(f->position, v, sizeof v);
    t->flags |= THING_FLAG_SENDPATH;
    return JNI_TRUE;
}
jfloatArray JNICALL Thing_GetFrameOrientation(JNIEnv* env, jobject o, jint n)
{
    GameFrame* f = FrameOf(env, o, n);
    return f ? script_NewVector(env, f->angles) : Zero(env);
}
jboolean JNICALL Thing_SetFrameOrientation(JNIEnv* env, jobject o, jint n, jfloatArray a)
{
    GameFrame* f = FrameOf(env, o, n);
    float v[3];
    if (!f || !script_GetVector(env, a, v)) return JNI_FALSE;
    memcpy(f->angles, v, sizeof v);
    return JNI_TRUE;
}
jboolean JNICALL Thing_ClearFrames(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    if (!t) return JNI_FALSE;
    // Pairs with the new[] in Thing_AllocateFrames. The pointer and the count are reset together
    // because FrameOf relies on both, and Thing_AllocateFrames refuses a thing where either is
    // still set.
    delete[] t->aFrames;
    t->aFrames = nullptr;
    t->numFrames = 0;
    return JNI_TRUE;
}
// Gives a thing a track of 2 to 512 frames. A thing that already has one is refused, so a script
// that wants another length calls Thing_ClearFrames first.
jboolean JNICALL Thing_AllocateFrames(JNIEnv* env, jobject o, jint n)
{
    GameThing* t = script_ThingOf(env, o);
    if (!t || t->aFrames || t->numFrames || n < 2 || n > 512) return JNI_FALSE;
    // Memory is taken before the thing is touched, so a failed allocation leaves its movement
    // exactly as it was. The nothrow form answers null, where an exception must not pass through
    // the JVM's call.
    GameFrame* frames = new (std::nothrow) GameFrame[n];
    if (!frames) return JNI_FALSE;
    // The move block is shared by every kind of mover: a walker lets go of its route first.
    if (t->moveType == THING_MOVE_WALK) t->WalkState().Free();
    // Whatever the earlier mover kept here, such as a velocity, is gone after this. The track
    // angles are filled in afterwards because the clearing would wipe them.
    t->move = {};
    Angles3 ang;
    mathMatrix_ToAngles(t->matrix, &ang);
    t->TrackState().angles = ang;
    // All frames start at the thing's present place and facing, so a script only has to set those
    // that differ. With n = 3 and the thing at (1, 2, 0), frames 0, 1 and 2 all hold (1, 2, 0).
    for (jint i = 0; i < n; ++i) {
        frames[i] = {{ang.pitch, ang.roll, ang.yaw}, {t->matrix.pos.x, t->matrix.pos.y, t->matrix.pos.z}};
    }
    t->aFrames = frames;
    t->numFrames = static_cast<uint32_t>(n);
    t->flags |= THING_FLAG_SENDPATH;
    return JNI_TRUE;
}
jboolean JNICALL Thing_MoveToFrame(JNIEnv* env, jobject o, jint n, jfloat speed)
{
    GameThing* t = nullptr;
    // FrameOf is called for its checks and for the thing. After it, n is known to be in range and
    // can be passed on as unsigned.
    if (!FrameOf(env, o, n, &t)) return JNI_FALSE;
    return t->MoveToFrame(static_cast<uint32_t>(n), speed, 0) ? JNI_TRUE : JNI_FALSE;
}
jboolean JNICALL Thing_RotatePivot(JNIEnv* env, jobject o, jint n, jfloat angle)
{
    GameThing* t = nullptr;
    GameFrame* f = FrameOf(env, o, n, &t);
    if (!f) return JNI_FALSE;
    // No turn is wanted, so this counts as done. A bad frame has already been refused above.
    if (angle == 0.0f) return JNI_TRUE;
    // The frame's triple is the axis; a negative angle turns about the negated axis.
    const float sign = angle < 0.0f ? -1.0f : 1.0f;
    // Turning by a negative angle about an axis is the same as turning by the positive angle about
    // the opposite axis. With axis (0, 0, 1) and angle -90, the call gets (0, 0, -1) and 90, so
    // RotatePivot sees no negative angle.
    const Angles3 axis = {sign * f->angles[0], sign * f->angles[1], sign * f->angles[2]};
    t->RotatePivot(static_cast<uint32_t>(n), axis, sign * angle, 0);
    return JNI_TRUE;
}
jboolean JNICALL Thing_LookAtThing(JNIEnv* env, jobject o, jint other)
{
    GameThing* t = script_ThingOf(env, o);
    GameThing* target = gameThing_FindByGUID(static_cast<uint32_t>(other));
    if (!t || !target) return JNI_FALSE;
    // Aims at the other thing's matrix position, with no half height added as the projectile
    // natives do.
    t->LookAtPos(target->matrix.pos, 1);
    return JNI_TRUE;
}
jboolean JNICALL Thing_LookAtPos(JNIEnv* env, jobject o, jfloatArray a)
{
    GameThing* t = script_ThingOf(env, o);
    Vector3 p;
    if (!t || !GetVec(env, a, &p)) return JNI_FALSE;
    t->LookAtPos(p, 1);
    return JNI_TRUE;
}
// Half the height a shot leaves from or aims at: a cylinder's half height,
// else half its radius.
float HalfHeight(const GameThing* t) { return 0.5f * (t->collide == 2 ? t->height : t->radius); }

// A projectile of the template from the shooter's middle, moved by the muzzle
// offset in the shooter's own axes, looking at the aim point; its GUID, or 0.
jint FireProjectile(GameThing* shooter, GameTemplate* tpl, const Vector3& aim, const Vector3& muzzle)
{
    Vector3 offset;
    // The offset is given in the shooter's own axes and must be turned into world axes before it
    // is added, or the muzzle would stay on one side of the world while the shooter turns.
    mathMatrix_RotateVector(&offset, muzzle, shooter->matrix);
    Vector3 start = shooter->matrix.pos;
    // The height is added along the world's z axis before the offset, so the muzzle is measured
    // from the middle and not from the origin. A cylinder 1.8 high gives 0.9.
    start.z += HalfHeight(shooter);
    start = {start.x + offset.x, start.y + offset.y, start.z + offset.z};
    // A shot at its own muzzle keeps the shooter's facing.
    Matrix34 m = shooter->matrix;
    m.pos = start;
    mathMatrix_LookAt(&m, start, aim, 0.0f);
    GameProjectile* p = simCombat_CreateProjectile(tpl, &m, shooter, shooter->GetGUID());
    if (!p) return 0;
    // The clients are told of the shot once; they fly it on their own.
    if (netGame.IsServer()) {
        // The shot is announced first and flagged after. THING_FLAG_LOCAL marks a thing whose
        // later status is not sent, as the test in SendItemFlags shows.
        netGame.SendThingCreate(p, 0);
        p->flags |= THING_FLAG_LOCAL;
    }
    return static_cast<jint>(p->GetGUID());
}

jint JNICALL Thing_FireProjectileAtThing(JNIEnv* env, jobject o, jstring name, jint target, jfloatArray muzzle)
{
    GameThing* t = script_ThingOf(env, o);
    GameThing* at = gameThing_FindByGUID(static_cast<uint32_t>(target));
    GameTemplate* tpl = t && at ? TemplateNamed(env, name) : nullptr;
    Vector3 off;
    if (!tpl || !GetVec(env, muzzle, &off)) return 0;
    // The aim point is taken once, at the target's middle as it stands now. FireProjectile gets a
    // fixed point and not the target, so a target that moves on is not followed from here.
    Vector3 aim = at->matrix.pos;
    aim.z += HalfHeight(at);
    return FireProjectile(t, tpl, aim, off);
}

jint JNICALL Thing_FireProjectileAtPos(JNIEnv* env, jobject o, jstring name, jfloatArray point, jfloatArray muzzle)
{
    GameThing* t = script_ThingOf(env, o);
    GameTemplate* tpl = t ? TemplateNamed(env, name) : nullptr;
    Vector3 aim, off;
    if (!tpl || !GetVec(env, point, &aim) || !GetVec(env, muzzle, &off)) return 0;
    return FireProjectile(t, tpl, aim, off);
}
// ---- thing natives: appearance and animation ----

RenderModelInstance* ModelOf(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return t ? t->pRenderModel : nullptr;
}
void JNICALL Thing_SetAlpha(JNIEnv* env, jobject o, jfloat alpha, jfloat ms)
{
    RenderModelInstance* m = ModelOf(env, o);
    if (!m) return;
    const float a = alpha < 0.0f ? 0.0f : (alpha >= 1.0f ? 1.0f : alpha);
    // 4294967040 is the largest float below 2^32. Converting a float beyond the range of uint32_t
    // is undefined in C++, so a negative or too long time is passed as 0.
    m->SetAlpha(a, ms > 0.0f && ms < 4294967040.0f ? static_cast<uint32_t>(ms) : 0);
}
void JNICALL Thing_SetScale(JNIEnv* env, jobject o, jfloat scale, jfloat seconds)
{
    RenderModelInstance* m = ModelOf(env, o);
    if (!m) return;
    // The scale is held between 0.0001 and 10000. The lower bound keeps it from becoming zero or
    // negative: both 0 and -3 end up as 0.0001.
    const float s = scale < 0.0001f ? 0.0001f : (scale > 10000.0f ? 10000.0f : scale);
    m->SetScale(s, seconds < 0.0f ? -1.0f : seconds);
}
void JNICALL Thing_SetScale_2(JNIEnv* env, jobject o, jfloatArray scale, jfloat seconds)
{
    RenderModelInstance* m = ModelOf(env, o);
    Vector3 v;
    if (!m || !GetVec(env, scale, &v)) return;
    // The time is converted to milliseconds, so 1.5 becomes 1500. A negative time is passed as -1
    // and is not multiplied.
    m->SetScaleVector(&v, seconds < 0.0f ? -1.0f : seconds * 1000.0f);
}
void JNICALL Thing_SetShell(JNIEnv* env, jobject o, jstring material, jint flags, jfloat start, jfloat end,
                            jfloat seconds, jfloat)
{
    RenderModelInstance* m = ModelOf(env, o);
    if (!m) return;
    char n[NAME_SIZE];
    script_CopyString(env, material, n, sizeof n);
    // A material name names a file: a plain name only.
    if (stdPath_IsPlainName(n, NAME_SIZE - 1)) m->SetShell(n, static_cast<uint32_t>(flags), start, end, seconds, 0);
}
void JNICALL Thing_EndShell(JNIEnv* env, jobject o)
{
    if (RenderModelInstance* m = ModelOf(env, o)) m->EndShell();
}
jboolean JNICALL Thing_SetModel(JNIEnv* env, jobject o, jstring name)
{
    GameThing* t = script_ThingOf(env, o);
    char n[NAME_SIZE];
    script_CopyString(env, name, n, sizeof n);
    // script_SwapModel reads the current instance without a check, so a thing with no model has to
    // be turned away here. The name is limited to a plain one because it names a file.
    if (!t || !t->pRenderModel || !stdPath_IsPlainName(n, NAME_SIZE - 1)) return JNI_FALSE;
    return script_SwapModel(&t->pRenderModel, n) ? JNI_TRUE : JNI_FALSE;
}
jboolean JNICALL Thing_SetFoley(JNIEnv* env, jobject o, jstring name)
{
    GameThing* t = script_ThingOf(env, o);
    char n[NAME_SIZE];
    script_CopyString(env, name, n, sizeof n);
    if (!t || !stdPath_IsPlainName(n, NAME_SIZE - 1)) return JNI_FALSE;
    return t->SetFoley(n) ? JNI_TRUE : JNI_FALSE;
}
jint JNICALL Thing_PlayFoleyMode(JNIEnv* env, jobject o, jint mode)
{
    return script_PlayFoleyMode(script_ThingOf(env, o), mode);
}
jint JNICALL Thing_PlayMotionSetMode(JNIEnv* env, jobject o, jint id, jboolean flags, jfloat speed)
{
    return script_PlayMotion(script_ThingOf(env, o), id, flags, speed);
}
// Motions and actions are separate in the mixer: false stops the motion, true the action that lies
// over it, and each leaves the other running.
void JNICALL Thing_StopMotion(JNIEnv* env, jobject o) { script_StopMotion(script_ThingOf(env, o), false); }
void JNICALL Thing_StopAction(JNIEnv* env, jobject o) { script_StopMotion(script_ThingOf(env, o), true); }
jboolean FreezeModel(JNIEnv* env, jobject o, bool bFrozen)
{
    RenderModelInstance* m = ModelOf(env, o);
    if (!m) return JNI_FALSE;
    if (bFrozen) m->flags |= RENDERINSTANCE_PAUSED;
    else m->flags &= ~RENDERINSTANCE_PAUSED;
    return JNI_TRUE;
}
jboolean JNICALL Thing_FreezeAnimations(JNIEnv* env, jobject o) { return FreezeModel(env, o, true); }
jboolean JNICALL Thing_UnfreezeAnimations(JNIEnv* env, jobject o) { return FreezeModel(env, o, false); }
// The marker texts tell the cases apart: no thing, a thing with no floor under it, and a floor
// whose group or material is missing. A script has to compare against them, as they arrive in
// place of a material name.
jstring JNICALL Thing_GetSurfaceMaterial(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    if (!t) return codexMain_NewString(env, BAD_THING);
    if (!t->pFloor) return codexMain_NewString(env, "***ERR:No Floor***");
    const RenderMaterial* m = t->pFloor->pGroup ? t->pFloor->pGroup->pMaterial : nullptr;
    return codexMain_NewString(env, m ? m->name : "***ERR:No Material***");
}
// ---- thing natives: attachments and dynamic lights ----

jboolean JNICALL Thing_AttachThing(JNIEnv* env, jobject o, jint other, jint node, jfloatArray offset, jint attachFlags)
{
    GameThing* t = script_ThingOf(env, o);
    GameThing* a = gameThing_FindByGUID(static_cast<uint32_t>(other));
    Vector3 off;
    if (!t || !a || !GetVec(env, offset, &off)) return JNI_FALSE;
    // A node other than the origin is one of the model's.
    if (node != -1 && !t->pRenderModel) return JNI_FALSE;
    // The angles handed over are those the other thing has at this moment. They go to the clients
    // as well, so both sides attach it with the same figures.
    Angles3 ang;
    mathMatrix_ToAngles(a->matrix, &ang);
    if (!t->Attach(a, node, off, ang, static_cast<uint32_t>(attachFlags))) return JNI_FALSE;
    // Sent only after the local attachment has worked, so clients are not told of one the host
    // refused.
    if (netGame.IsServer()) netGame.SendAttach(a, t, node, off, ang, static_cast<uint32_t>(attachFlags), 0);
    return JNI_TRUE;
}
jboolean JNICALL Thing_DetachThing(JNIEnv* env, jobject o, jint other)
{
    GameThing* t = script_ThingOf(env, o);
    GameThing* a = gameThing_FindByGUID(static_cast<uint32_t>(other));
    return t && a && t->Detach(a) ? JNI_TRUE : JNI_FALSE;
}
jboolean JNICALL Thing_DetachAllThings(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    if (!t) return JNI_FALSE;
    t->DetachAll();
    return JNI_TRUE;
}
jint JNICALL Thing_GetNumAttachments(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return t ? static_cast<jint>(t->GetNumAttachments()) : -1;
}
jint JNICALL Thing_GetNthAttachment(JNIEnv* env, jobject o, jint n)
{
    GameThing* t = script_ThingOf(env, o);
    return t && n >= 0 ? GuidOrZero(t->GetNthAttachment(static_cast<uint32_t>(n))) : 0;
}
// -1 means that the asking thing does not exist, and 0 that it is attached to nothing.
jint JNICALL Thing_GetAttachedToThing(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return t ? GuidOrZero(t->pAttachedTo) : -1;
}
// The tag of a tag id 1-43 in the thing's motion set, or none.
const GameMotionTag* TagOf(JNIEnv* env, jobject o, jint id)
{
    GameThing* t = script_ThingOf(env, o);
    if (!t || !t->pMotionSet || id < 1 || id > 43) return nullptr;
    // FindTag answers an index, negative when the set has no such tag, so it is tested before it
    // is used. The pointer returned belongs to the motion set, and callers read it at once.
    const int i = t->pMotionSet->FindTag(static_cast<uint32_t>(id));
    return i < 0 ? nullptr : &t->pMotionSet->aTags[i];
}
jint JNICALL Thing_FindBone(JNIEnv* env, jobject o, jint id)
{
    const GameMotionTag* tag = TagOf(env, o, id);
    return tag ? static_cast<jint>(tag->bone) : -1;
}
jfloatArray JNICALL Thing_FindBoneOffset(JNIEnv* env, jobject o, jint id)
{
    const GameMotionTag* tag = TagOf(env, o, id);
    return tag ? Vec(env, tag->offset) : Zero(env);
}

jboolean JNICALL Thing_ClearDynamicLight(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    if (!t) return JNI_FALSE;
    t->ClearDynamicLight();
    return JNI_TRUE;
}
jboolean JNICALL Thing_AllocateDynamicLight(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return t && t->AllocateDynamicLight(1) ? JNI_TRUE : JNI_FALSE;
}
// Null stands for both a missing thing and a thing without a light, which is enough for the
// setters. The number getters look at the thing themselves, because they answer -1 for the first
// case and 0 for the second.
GameDynamicLight* LightOf(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return t ? t->pDynamicLight : nullptr;
}
// A light's colour, reach and intensity travel with its thing's status, so a
// change after the light was given is news for a host's clients too.
jboolean LightChanged(JNIEnv* env, jobject o)
{
    if (GameThing* t = script_ThingOf(env, o)) t->MarkLightNews();
    return JNI_TRUE;
}
jfloat JNICALL Thing_GetDynamicLightIntensity(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    if (!t) return -1.0f;
    return t->pDynamicLight ? t->pDynamicLight->light.baseIntensity : 0.0f;
}
jboolean JNICALL Thing_SetDynamicLightIntensity(JNIEnv* env, jobject o, jfloat v)
{
    GameDynamicLight* l = LightOf(env, o);
    if (!l) return JNI_FALSE;
    // Both values are set so that they agree from the start; the getter reads baseIntensity. A
    // negative intensity loses its sign: -2 becomes 2.
    l->light.baseIntensity = l->light.intensity = std::fabs(v);
    return LightChanged(env, o);
}
jfloat JNICALL Thing_GetDynamicLightRadius(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    if (!t) return -1.0f;
    return t->pDynamicLight ? t->pDynamicLight->light.range : 0.0f;
}
jboolean JNICALL Thing_SetDynamicLightRadius(JNIEnv* env, jobject o, jfloat v)
{
    GameDynamicLight* l = LightOf(env, o);
    if (!l) return JNI_FALSE;
    l->light.range = std::fabs(v);
    return LightChanged(env, o);
}
jfloatArray JNICALL Thing_GetDynamicLightColor(JNIEnv* env, jobject o)
{
    GameDynamicLight* l = LightOf(env, o);
    return l ? script_NewVector(env, l->light.color) : Zero(env);
}
jboolean JNICALL Thing_SetDynamicLightColor(JNIEnv* env, jobject o, jfloatArray a)
{
    GameDynamicLight* l = LightOf(env, o);
    // The colour is written in place. script_GetVector checks the array's length before it writes,
    // so a null or short array leaves the old colour whole.
    if (!l || !script_GetVector(env, a, l->light.color)) return JNI_FALSE;
    return LightChanged(env, o);
}
jstring JNICALL Thing_GetDynamicLightMaterial(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    if (!t) return codexMain_NewString(env, BAD_THING);
    if (!t->pDynamicLight) return codexMain_NewString(env, "***ERR:Bad DynaLight***");
    if (!t->pDynamicLight->pMaterial) return codexMain_NewString(env, "***ERR:Bad Material***");
    return codexMain_NewString(env, t->pDynamicLight->pMaterial->name);
}
jboolean JNICALL Thing_SetDynamicLightMaterial(JNIEnv* env, jobject o, jstring name)
{
    GameDynamicLight* l = LightOf(env, o);
    if (!l) return JNI_FALSE;
    char n[NAME_SIZE];
    script_CopyString(env, name, n, sizeof n);
    // A material name from a script names a file: a plain name only.
    if (!stdPath_IsPlainName(n, NAME_SIZE - 1)) return JNI_FALSE;
    // The new material is fetched before the old one is released, so an unknown name leaves the
    // light with the material it had. From then on the light holds the new one, and the next
    // change releases it.
    RenderMaterial* m = gameThing_GetMaterial(n);
    if (!m) return JNI_FALSE;
    if (l->pMaterial) l->pMaterial->Release();
    l->pMaterial = m;
    return JNI_TRUE;
}
jint JNICALL Thing_GetDynamicLightStyle(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    if (!t) return -1;
    return t->pDynamicLight ? static_cast<jint>(t->pDynamicLight->light.style) : 0;
}
jboolean JNICALL Thing_SetDynamicLightStyle(JNIEnv* env, jobject o, jint style)
{
    GameDynamicLight* l = LightOf(env, o);
    if (!l) return JNI_FALSE;
    // Out of range styles are moved to the nearest end and not refused: -5 becomes 0 and 30
    // becomes 23. The bounds are checked on the signed value, since a negative style cast first
    // would end up at 23.
    l->light.style = static_cast<uint32_t>(style < 0 ? 0 : (style > 23 ? 23 : style));
    return JNI_TRUE;
}
// ---- item, prop, region and projectile natives ----

GameItem* ItemOf(JNIEnv* env, jobject o) { return static_cast<GameItem*>(script_ItemOf(env, o)); }
// The casts in this group need no check of their own: the lookups they wrap let through only
// things whose type matches the class.
GameProp* PropOf(JNIEnv* env, jobject o) { return static_cast<GameProp*>(script_PropOf(env, o)); }
GameRegion* RegionOf(JNIEnv* env, jobject o) { return static_cast<GameRegion*>(script_RegionOf(env, o)); }
GameProjectile* ProjectileOf(JNIEnv* env, jobject o)
{
    return static_cast<GameProjectile*>(script_ProjectileOf(env, o));
}

// An item's flags are replicated at once from the host; bit 0x2 changes what
// the rollover tells of it, which is shown again.
void SendItemFlags(GameItem* item, jint bits)
{
    if (bits & static_cast<jint>(ITEM_FLAG_IDENTIFIED)) cui_RefreshRollover();
    // The rollover above is local display, so it is refreshed on any machine. What follows is for
    // the host alone, and a thing flagged local is left out of the immediate send.
    if (!netGame.IsServer()) return;
    if (!(item->flags & THING_FLAG_LOCAL)) netGame.SendThingStatus(item, -1, 0);
    item->flags |= THING_FLAG_ACTORCHANGED;
}

jint JNICALL Item_GetItemFlags(JNIEnv* env, jobject o)
{
    GameItem* i = ItemOf(env, o);
    return i ? static_cast<jint>(i->itemFlags) : 0;
}
jint JNICALL Item_SetItemFlags(JNIEnv* env, jobject o, jint bits)
{
    GameItem* i = ItemOf(env, o);
    if (!i) return 0;
    const jint old = SetBits(i->itemFlags, bits);
    SendItemFlags(i, bits);
    return old;
}
jint JNICALL Item_ClearItemFlags(JNIEnv* env, jobject o, jint bits)
{
    GameItem* i = ItemOf(env, o);
    if (!i) return 0;
    const jint old = ClearBits(i->itemFlags, bits);
    SendItemFlags(i, bits);
    return old;
}
// Links run through the owner's inventory as the world links run through a world: follow them
// until 0. An item that is moved out should have its next one read beforehand.
jint JNICALL Item_GetNextInventoryItem(JNIEnv* env, jobject o)
{
    GameItem* i = ItemOf(env, o);
    return i && i->pNextInInventory ? static_cast<jint>(i->pNextInInventory->GetGUID()) : 0;
}
jint JNICALL Item_GetPrevInventoryItem(JNIEnv* env, jobject o)
{
    GameItem* i = ItemOf(env, o);
    return i && i->pPrevInInventory ? static_cast<jint>(i->pPrevInInventory->GetGUID()) : 0;
}
// Out of the owner's inventory or hand and onto the ground where the owner stands.
jint JNICALL Item_RemoveItemFromInventory(JNIEnv* env, jobject o)
{
    GameItem* i = ItemOf(env, o);
    if (!i) return 0;
    // Two links can lead to the actor: pOwner is tried first and pHolder after it. An item with
    // neither is not carried, so there is nothing to take it out of.
    GameActor* owner = i->pOwner ? i->pOwner : i->pHolder;
    if (!owner) return 0;
    // An owner that is no actor, or stands in no room, has no ground to put it on.
    if (!STD_ASSERT(owner->IsActor()) || !owner->GetWorld() || !owner->GetSector()) return 0;
    // World, room and place are noted before the item is removed, so the placement below does not
    // depend on links that the removal may change.
    GameWorld* world = owner->GetWorld();
    GameSector* sector = owner->GetSector();
    const Matrix34 m = owner->matrix;
    // An owner a script moved out of every room has no ground under it: the
    // item stays with it, where it would have been lost out of both.
    if (!sector->ContainsPoint(m.pos) && !world->FindSectorOfPoint(m.pos)) return 0;
    // The order matters: the item has to leave the inventory before it can stand in a world. All
    // checks on the ground are done above, while a refusal still leaves the item where it was.
    if (!i->RemoveFromInventory(1, 0)) return 0;
    if (!i->PlaceInWorld(world, sector, m)) return 0;
    // The answer is the GUID of the actor who carried the item, not that of the item.
    return static_cast<jint>(owner->GetGUID());
}

jint JNICALL Prop_GetPropFlags(JNIEnv* env, jobject o)
{
    GameProp* p = PropOf(env, o);
    return p ? static_cast<jint>(p->propFlags) : 0;
}
jint JNICALL Prop_SetPropFlags(JNIEnv* env, jobject o, jint bits)
{
    GameProp* p = PropOf(env, o);
    return p ? SetBits(p->propFlags, bits) : 0;
}
jint JNICALL Prop_ClearPropFlags(JNIEnv* env, jobject o, jint bits)
{
    GameProp* p = PropOf(env, o);
    return p ? ClearBits(p->propFlags, bits) : 0;
}

jint JNICALL Projectile_GetProjectileFlags(JNIEnv* env, jobject o)
{
    GameProjectile* p = ProjectileOf(env, o);
    return p ? static_cast<jint>(p->projectFlags) : 0;
}
jint JNICALL Projectile_SetProjectileFlags(JNIEnv* env, jobject o, jint bits)
{
    GameProjectile* p = ProjectileOf(env, o);
    return p ? SetBits(p->projectFlags, bits) : 0;
}
jint JNICALL Projectile_ClearProjectileFlags(JNIEnv* env, jobject o, jint bits)
{
    GameProjectile* p = ProjectileOf(env, o);
    return p ? ClearBits(p->projectFlags, bits) : 0;
}
jint JNICALL Projectile_GetProjectileDamage(JNIEnv* env, jobject o)
{
    GameProjectile* p = ProjectileOf(env, o);
    return p ? static_cast<jint>(p->damage) : 0;
}
jint JNICALL Projectile_SetProjectileDamage(JNIEnv* env, jobject o, jint damage)
{
    GameProjectile* p = ProjectileOf(env, o);
    if (!p) return 0;
    const jint old = static_cast<jint>(p->damage);
    p->damage = static_cast<uint32_t>(damage);
    return old;
}
jint JNICALL Projectile_GetProjectileDamageType(JNIEnv* env, jobject o)
{
    GameProjectile* p = ProjectileOf(env, o);
    return p ? static_cast<jint>(p->damageType) : -1;
}
jint JNICALL Projectile_SetProjectileDamageType(JNIEnv* env, jobject o, jint type)
{
    GameProjectile* p = ProjectileOf(env, o);
    // 0 is a valid damage type, so a refusal is told by -1. The old type is kept then.
    if (!p || type < 0 || type >= SCRIPT_NUM_DAMAGETYPES) return -1;
    const jint old = static_cast<jint>(p->damageType);
    p->damageType = static_cast<uint32_t>(type);
    return old;
}
jint JNICALL Projectile_GetProjectileOwner(JNIEnv* env, jobject o)
{
    GameProjectile* p = ProjectileOf(env, o);
    return p ? static_cast<jint>(p->ownerGUID) : 0;
}
// The GUID is stored as given and no thing is looked up for it.
jint JNICALL Projectile_SetProjectileOwner(JNIEnv* env, jobject o, jint owner)
{
    GameProjectile* p = ProjectileOf(env, o);
    if (!p) return 0;
    const jint old = static_cast<jint>(p->ownerGUID);
    p->ownerGUID = static_cast<uint32_t>(owner);
    return old;
}

jint JNICALL Region_GetRegionFlags(JNIEnv* env, jobject o)
{
    GameRegion* r = RegionOf(env, o);
    return r ? static_cast<jint>(r->regionFlags) : 0;
}
jint JNICALL Region_SetRegionFlags(JNIEnv* env, jobject o, jint bits)
{
    GameRegion* r = RegionOf(env, o);
    return r ? SetBits(r->regionFlags, bits) : 0;
}
jint JNICALL Region_ClearRegionFlags(JNIEnv* env, jobject o, jint bits)
{
    GameRegion* r = RegionOf(env, o);
    return r ? ClearBits(r->regionFlags, bits) : 0;
}

// Each row pairs a Java method's name and signature with its function. JNI keeps the function as
// an untyped pointer, so the compiler cannot tell when its parameters disagree with the signature.
// Whoever changes the arguments of a native has to change its row and the Java declaration with
// it.
const JNINativeMethod g_aConsoleNatives[] = {
#include "scriptNatives/g_aConsoleNatives.inc"
};
const JNINativeMethod g_aSystemNatives[] = {
#include "scriptNatives/g_aSystemNatives.inc"
};
const JNINativeMethod g_aThingNatives[] = {
#include "scriptNatives/g_aThingNatives.inc"
};
const JNINativeMethod g_aItemNatives[] = {
#include "scriptNatives/g_aItemNatives.inc"
};
const JNINativeMethod g_aPropNatives[] = {
#include "scriptNatives/g_aPropNatives.inc"
};
const JNINativeMethod g_aProjectileNatives[] = {
#include "scriptNatives/g_aProjectileNatives.inc"
};
const JNINativeMethod g_aRegionNatives[] = {
#include "scriptNatives/g_aRegionNatives.inc"
};


// Expands to two initialisers, the array and its row count. The division works on a true array
// whose size is known here; given a pointer, it would produce a wrong count.
#define SCRIPT_ROWS(a) a, static_cast<int>(sizeof(a) / sizeof((a)[0]))
// The position in this list is the index that the script_Register functions pass to Register, from
// 0 for the console to 17 for the last. A row inserted in the middle would bind natives to the
// wrong class. CodexThing stands here twice, at 3 and 10, because the emitter natives belong to
// the same Java class. The two zeros are the counts that Register fills in.
ScriptTable aTables[SCRIPT_NUM_TABLES] = {
    {"CodexConsole", SCRIPT_ROWS(g_aConsoleNatives), 0, 0},
    {"CodexSystem", SCRIPT_ROWS(g_aSystemNatives), 0, 0},
    {"CodexSequence", SCRIPT_ROWS(script_aSequenceNatives), 0, 0},
    {"CodexThing", SCRIPT_ROWS(g_aThingNatives), 0, 0},
    {"CodexActor", SCRIPT_ROWS(script_aActorNatives), 0, 0},
    {"CodexPlayer", SCRIPT_ROWS(script_aPlayerNatives), 0, 0},
    {"CodexItem", SCRIPT_ROWS(g_aItemNatives), 0, 0},
    {"CodexProp", SCRIPT_ROWS(g_aPropNatives), 0, 0},
    {"CodexProjectile", SCRIPT_ROWS(g_aProjectileNatives), 0, 0},
    {"CodexRegion", SCRIPT_ROWS(g_aRegionNatives), 0, 0},
    {"CodexThing", SCRIPT_ROWS(script_aEmitterNatives), 0, 0},
    {"CodexWorld", SCRIPT_ROWS(script_aWorldNatives), 0, 0},
    {"CodexSector", SCRIPT_ROWS(script_aSectorNatives), 0, 0},
    {"CodexCamera", SCRIPT_ROWS(script_aCameraNatives), 0, 0},
    {"CodexQuest", SCRIPT_ROWS(script_aQuestNatives), 0, 0},
    {"CodexSound", SCRIPT_ROWS(script_aSoundNatives), 0, 0},
    {"CodexCollision", SCRIPT_ROWS(script_aCollisionNatives), 0, 0},
    {"Codex", SCRIPT_ROWS(script_aCodexNatives), 0, 0},
};
#undef SCRIPT_ROWS

int Register(uint32_t index, jclass classRef)
{
    ScriptTable& t = aTables[index];
    if (!classRef) return 0;
    // registered is the number of rows offered and accepted is what the JVM call answered. The
    // return value 1 says only that there was a class to register with, so a shortfall has to be
    // read from the two counts through script_GetTable.
    t.registered = t.numRows;
    t.accepted = codexMain_RegisterNatives(classRef, t.pRows, t.numRows);
    return 1;
}

}  // namespace

namespace {

// What the shared entry has told this run, one line a native, so a script
// that calls a native badly every frame does not flood the output.
std::mutex toldMutex;
// Keyed by the native's entry address. Two sets are kept so that a native already reported as
// refused can still be reported once for a bad number.
std::unordered_set<const void*> toldRefused;
std::unordered_set<const void*> toldNonFinite;

// The class and name of the native whose entry is pEntry.
void NameOfEntry(const void* pEntry, const char** ppClass, const char** ppName)
{
    *ppClass = "?";
    *ppName = "?";
    // A search through all the rows of all the tables. That is affordable because it runs only the
    // first time a native is told of. An entry in no table keeps the "?" names, and one listed
    // twice gets the first match.
    for (const ScriptTable& t : aTables) {
        for (int i = 0; i < t.numRows; ++i) {
            if (t.pRows[i].fnPtr == pEntry) {
                *ppClass = t.className;
                *ppName = t.pRows[i].name;
                return;
            }
        }
    }
}

bool FirstTelling(std::unordered_set<const void*>& told, const void* pEntry)
{
    // The lock is needed because EntryAllowed may be reached from threads a script started itself,
    // and two inserts at once would corrupt the set. insert reports in second whether the address
    // was new.
    std::lock_guard<std::mutex> lock(toldMutex);
    return told.insert(pEntry).second;
}

}  // namespace

int scriptNative::EntryAllowed(const void* pEntry)
{
    // The thread is asked first: nothing of the game's is read from another.
    const bool bMain = codexMain_OnMainThread();
    // The one way to be admitted: the game's own thread, with the script host running.
    if (bMain && codexMain_bStartup) return 1;
    if (FirstTelling(toldRefused, pEntry)) {
        const char* pClass = nullptr;
        const char* pName = nullptr;
        NameOfEntry(pEntry, &pClass, &pName);
        // Sorts the refusals into two messages. With the host stopped the first is given on
        // whichever thread; the second is for a call from another thread while the host runs.
        if (bMain || !codexMain_bStartup)
            stdDebug_Printf(nullptr, 0, "script native %s.%s called with the script host stopped: refused\n", pClass,
                            pName);
        else
            stdDebug_Printf(nullptr, 0, "script native %s.%s called from a thread of the script's own: refused (natives "
                                        "run only on the game's thread)\n", pClass, pName);
    }
    return 0;
}

// Only reports, and only once for each native. It returns nothing, so turning the call down is up
// to the caller.
void scriptNative::TellNonFinite(const void* pEntry)
{
    if (!FirstTelling(toldNonFinite, pEntry)) return;
    const char* pClass = nullptr;
    const char* pName = nullptr;
    NameOfEntry(pEntry, &pClass, &pName);
    stdDebug_Printf(nullptr, 0, "script native %s.%s given a number that is not finite (NaN or infinity): refused\n",
                    pClass, pName);
}

// The caller must pass an existing instance, since its model name is read at once. On success the
// pointer is replaced, so copies of the old one must not be used afterwards.
int script_SwapModel(RenderModelInstance** ppModel, const char* pName)
{
    RenderModelInstance* old = *ppModel;
    // Asking for the model already shown is a success without a new instance, so the running
    // animation and the other state of the instance are kept.
    if (std::strncmp(old->pModel->name, pName, 32) == 0) return 1;
    // A swap gives a new instance and frees the old; a refused one keeps the old.
    *ppModel = old->SetModel(pName);
    // The old instance may be freed by now. Its address is compared, but it is not read.
    return *ppModel != old;
}

// Modes 0 to 150 are accepted. The answer is the handle of the sound, and 0 stands for nothing
// played: no thing, no foley set, a bad mode or a failed start.
jint script_PlayFoleyMode(GameThing* t, jint mode)
{
    if (!t || !t->pFoley || mode < 0 || mode > 150) return 0;
    uint32_t h = 0;
    return t->PlayFoley(static_cast<uint32_t>(mode), t, &h, 0) ? static_cast<jint>(h) : 0;
}

// Ids 1 to 257 are accepted. The answer is the length that PlayMotion reports, with -1 for a bad
// thing or id; a length below 1 means that no motion started and is passed back as it is.
jint script_PlayMotion(GameThing* t, jint id, jboolean flags, jfloat speed)
{
    if (!t || id < 1 || id > 257) return -1;
    const int length = t->PlayMotion(static_cast<uint32_t>(id), flags ? 1 : 0, speed);
    // The clients are told only of a motion that really plays here.
    if (length >= 1 && netGame.IsServer()) netGame.SendMotion(t, static_cast<uint32_t>(id), flags ? 1 : 0, speed, 0);
    return length;
}

void script_StopMotion(GameThing* t, bool bOverlay)
{
    // A thing can be without a model and a model without a mixer, so the whole chain is tested
    // before anything is stopped.
    RenderKeyframeMixer* m = t && t->pRenderModel ? t->pRenderModel->pMixer : nullptr;
    if (!m) return;
    if (bOverlay) m->StopAction();
    else m->StopMotion();
}

// The number in each of these functions is the position of its table in aTables and must match the
// class beside it. The class reference is read when the function is called, so a class not yet
// looked up gives 0 and leaves its table unregistered.
int script_RegisterConsoleNatives() { return Register(0, codexConsole_class.classRef); }
int script_RegisterSystemNatives() { return Register(1, codexSystem_class.classRef); }
int script_RegisterSequenceNatives() { return Register(2, codexSequence_class.classRef); }
int script_RegisterThingNatives() { return Register(3, codexThing_aClasses[CODEX_CLASS_THING].classRef); }
int script_RegisterActorNatives() { return Register(4, codexThing_aClasses[CODEX_CLASS_ACTOR].classRef); }
int script_RegisterPlayerNatives() { return Register(5, codexThing_aClasses[CODEX_CLASS_PLAYER].classRef); }
int script_RegisterItemNatives() { return Register(6, codexThing_aClasses[CODEX_CLASS_ITEM].classRef); }
int script_RegisterPropNatives() { return Register(7, codexThing_aClasses[CODEX_CLASS_PROP].classRef); }
int script_RegisterProjectileNatives() { return Register(8, codexThing_aClasses[CODEX_CLASS_PROJECTILE].classRef); }
int script_RegisterRegionNatives() { return Register(9, codexThing_aClasses[CODEX_CLASS_REGION].classRef); }
// The second table for the thing class. JNI allows further natives to be registered with the same
// class, and this adds to those of script_RegisterThingNatives.
int script_RegisterEmitterNatives() { return Register(10, codexThing_aClasses[CODEX_CLASS_THING].classRef); }
int script_RegisterWorldNatives() { return Register(11, codexWorld_class.classRef); }
int script_RegisterSectorNatives() { return Register(12, codexSector_class.classRef); }
int script_RegisterCameraNatives() { return Register(13, codexCamera_class.classRef); }
int script_RegisterQuestNatives() { return Register(14, codexQuest_class.classRef); }
int script_RegisterSoundNatives() { return Register(15, codexSound_class.classRef); }
int script_RegisterCollisionNatives() { return Register(16, codexCollision_class.classRef); }
int script_RegisterCodexNatives() { return Register(17, codexCodex_class.classRef); }

int script_RegisterAllNatives()
{
    // With no script host running there is nothing to bind, and that counts as success, so the
    // game can start without scripts. The single results below are not gathered either; which
    // tables were bound shows in their counts.
    if (!codexMain_bStartup) return 1;
    script_RegisterConsoleNatives();
    script_RegisterSystemNatives();
    script_RegisterSequenceNatives();
    script_RegisterThingNatives();
    script_RegisterActorNatives();
    script_RegisterPlayerNatives();
    script_RegisterItemNatives();
    script_RegisterPropNatives();
    script_RegisterProjectileNatives();
    script_RegisterRegionNatives();
    script_RegisterEmitterNatives();
    script_RegisterWorldNatives();
    script_RegisterSectorNatives();
    script_RegisterCameraNatives();
    script_RegisterQuestNatives();
    script_RegisterSoundNatives();
    script_RegisterCollisionNatives();
    script_RegisterCodexNatives();
    return 1;
}

void script_Shutdown()
{
    script_FreeQueries();
    // The tables themselves are static and stay. Their counts go back to 0, so they do not claim a
    // registration from the host that has ended.
    for (ScriptTable& t : aTables) t.registered = t.accepted = 0;
    {
        // Forgetting what was told lets the next run report each native once more. The lock is the
        // one FirstTelling takes.
        std::lock_guard<std::mutex> lock(toldMutex);
        toldRefused.clear();
        toldNonFinite.clear();
    }
    script_pSaveStream = nullptr;
    script_pRestoreStream = nullptr;
}

const ScriptTable* script_GetTable(uint32_t index)
{
    // The index is unsigned, so this single comparison is enough. A caller can walk the tables
    // upwards from 0 until it gets null.
    return index < SCRIPT_NUM_TABLES ? &aTables[index] : nullptr;
}

// A script object holds a GUID and no pointer, and the thing is looked up again on every call. One
// that has been destroyed is therefore simply not found, and the natives give their neutral answer
// where a kept pointer would dangle. Objects of the derived kinds come through here too, read with
// the thing class's GUID field.
GameThing* script_ThingOf(JNIEnv* env, jobject o)
{
    if (!o) return nullptr;
    return gameThing_FindByGUID(static_cast<uint32_t>(GuidOf(env, o, codexThing_aClasses[CODEX_CLASS_THING].guid)));
}

GameThing* script_ActorOf(JNIEnv* env, jobject o)
{
    // A player passes as an actor, but script_PlayerOf does not accept other actors.
    return KindOf(env, o, [](uint32_t k) { return k == THING_TYPE_ACTOR || k == THING_TYPE_PLAYER; });
}
GameThing* script_PlayerOf(JNIEnv* env, jobject o)
{
    return KindOf(env, o, [](uint32_t k) { return k == THING_TYPE_PLAYER; });
}
GameThing* script_ItemOf(JNIEnv* env, jobject o)
{
    // Weapons and armour are items too, so the item natives work on all three types.
    // script_WeaponOf and script_ArmorOf are narrower.
    return KindOf(env, o, [](uint32_t k) { return k == THING_TYPE_ITEM || k == THING_TYPE_WEAPON || k == THING_TYPE_ARMOR; });
}
GameThing* script_WeaponOf(JNIEnv* env, jobject o)
{
    return KindOf(env, o, [](uint32_t k) { return k == THING_TYPE_WEAPON; });
}
GameThing* script_ArmorOf(JNIEnv* env, jobject o)
{
    return KindOf(env, o, [](uint32_t k) { return k == THING_TYPE_ARMOR; });
}
GameThing* script_ProjectileOf(JNIEnv* env, jobject o)
{
    return KindOf(env, o, [](uint32_t k) { return k == THING_TYPE_PROJECTILE; });
}
GameThing* script_PropOf(JNIEnv* env, jobject o)
{
    return KindOf(env, o, [](uint32_t k) { return k == THING_TYPE_PROP; });
}
GameThing* script_RegionOf(JNIEnv* env, jobject o)
{
    return KindOf(env, o, [](uint32_t k) { return k == THING_TYPE_REGION; });
}

GameWorld* script_WorldOf(JNIEnv* env, jobject o)
{
    if (!o) return nullptr;
    const int32_t guid = GuidOf(env, o, codexWorld_class.guid);
    uint32_t index = static_cast<uint32_t>(guid);
    // One special value stands for the world now played and is replaced by its index. Any other
    // value is taken as an index into the chronicle's locations, so despite the field's name it is
    // no thing GUID.
    if (guid == SCRIPT_CURRENT_WORLD) index = gameChronicle.curLocation;
    // Compared unsigned, so a negative index finds nothing.
    if (index >= gameChronicle.numLocations || index >= GAMECHRONICLE_MAXLOCATIONS) return nullptr;
    return gameChronicle.aLocations[index].pWorld;
}

GameWorld* script_FindWorld(GameThing* pThing, uint32_t scriptGuid)
{
    // An item carried by an actor may stand in no world itself, so its owner's world is used, or
    // its holder's. Anything else without a world gives null.
    auto worldOf = [](GameThing* t) -> GameWorld* {
        if (!t) return nullptr;
        if (t->GetWorld()) return t->GetWorld();
        if (t->IsItem()) {
            auto* item = static_cast<GameItem*>(t);
            GameThing* owner = item->pOwner ? static_cast<GameThing*>(item->pOwner) : static_cast<GameThing*>(item->pHolder);
            return owner ? owner->GetWorld() : nullptr;
        }
        return nullptr;
    };
    // The thing given is asked first. Only if it leads to no world is the calling script's own
    // thing asked, by the same rule, so an item whose script runs while it is carried still finds
    // its carrier's world.
    if (GameWorld* w = worldOf(pThing)) return w;
    CodexScript* s = codexMain_FindScript(scriptGuid);
    return s ? worldOf(s->pThing) : nullptr;
}

void script_CopyString(JNIEnv* env, jstring s, char* out, size_t size)
{
    codexMain_CopyString(env, s, out, size);
}

int script_GetVector(JNIEnv* env, jfloatArray a, float out[3])
{
    // Length is checked first because reading past the end of a Java array raises an exception and
    // would leave out unfilled. Elements after the third are ignored, so a longer array is
    // accepted.
    if (!a || env->GetArrayLength(a) < 3) return 0;
    env->GetFloatArrayRegion(a, 0, 3, out);
    return 1;
}

jfloatArray script_NewVector(JNIEnv* env, const float v[3])
{
    jfloatArray a = env->NewFloatArray(3);
    if (!a) {
        // A failed allocation leaves an OutOfMemoryError pending. It would be thrown in the script
        // on return, and most JNI calls are not allowed while it waits. It is cleared, and the
        // script gets null.
        env->ExceptionClear();
        return nullptr;
    }
    env->SetFloatArrayRegion(a, 0, 3, v);
    return a;
}
