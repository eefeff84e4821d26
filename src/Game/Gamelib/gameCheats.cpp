/*
 * Carries out typed commands that inspect or alter a running game: they spawn things, move between
 * locations, change characters and write small reports. A command takes the rest of its line as
 * text, picks words and numbers out of it with the helpers below, finds its target through the
 * controlled actor, the focus, the party or a network slot, and then calls the engine. The result
 * is an int, 0 where the command could not act, and replies go to the status bar. A few switches
 * live on as globals between commands until gameCheats_Reset clears them.
 */
#include "Game/Gamelib/gameCheats.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Game/AI/aiMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSequence.h"
#include "Game/Services/netServices.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgParty.h"
#include "Game/RPG/rpgText.h"
#include "Game/RPG/rpgTreasure.h"
#include "Game/Sim/simControl.h"
#include "Game/Services/cuiServices.h"
#include "Gameutil/gameString.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdPath.h"

// Either 0 or 0x3: gameCheats_FreeCasting sets and clears both low bits together.
uint32_t gameCheats_dwCasting = 0;
uint32_t gameCheats_bNoItemStatChecks = 0;
// A reference, not a copy: writing here changes mainPlatform_combatFlags itself. Free ammo and
// combat messages share the word, so each command may touch only its own bit.
uint32_t& gameCheats_dwCombat = mainPlatform_combatFlags;

namespace {

constexpr uint32_t kItemCash = 0x80;  // item flag of a bag of cash
// Counts characters without the closing zero, so a buffer for the text needs one byte more.
constexpr int kMaxAura = 128;
// Limits the different template names in an enemy report, not the number of enemies.
constexpr int kMaxEnemyNames = 64;
// Report files are plain names in the folder the game runs in.
constexpr size_t kReportNameLen = 64;

// The text goes through "%s" so that a percent sign in it, for instance one typed into an aura, is
// printed and not read as a format.
void Print(const char* pText) { cuiStatusBar_Print("%s", pText); }

bool Word(const char* pArgs, char* out, size_t size) { return gameCheats_GetWord(pArgs, out, size); }

// On failure *pOut keeps its old value, and null text counts as failure. Callers use the false
// result to tell "no number given" from a number, either to show the present value or to fall back
// to a default. Text after the number is ignored, so "12 abc" reads as 12.
bool ReadInt(const char* pArgs, int* pOut) { return pArgs && std::sscanf(pArgs, "%d", pOut) == 1; }

// "off" (or nothing) switches off, any other word on.
bool SwitchOn(const char* pArgs, const char* pOff)
{
    // Only the word in pOff counts as off, in upper or lower case. With "0" as pOff, even the word
    // "off" switches on.
    char w[32];
    return Word(pArgs, w, sizeof w) && strcasecmp(w, pOff) != 0;
}

GameWorld* CurrentWorld()
{
    // Null while no chronicle is active, so callers must test the result before they walk the
    // world.
    return gameChronicle.bActive ? gameChronicle.GetWorld(gameChronicle.curLocation) : nullptr;
}

// A location of the running chronicle by name or "#index"; -1 when none.
int32_t FindLocation(const char* pName)
{
    if (pName[0] == '#') {
        char* end = nullptr;
        // The whole rest of the word must be digits of a valid index. "#12" gives 12 if there are
        // at least 13 locations, while "#", "#12a" and "#-1" give -1. A number too large for long
        // is held at its limit by strtol and then fails the range test.
        const long i = std::strtol(pName + 1, &end, 10);
        if (end == pName + 1 || *end || i < 0 || i >= static_cast<long>(gameChronicle.numLocations)) return -1;
        return static_cast<int32_t>(i);
    }
    return gameChronicle.FindLocation(pName);
}

// The chronicle flag number of a command's argument, held at the last flag.
bool FlagNumber(const char* pArgs, uint32_t* pOut)
{
    // A missing or negative number is refused with a message. A number above
    // GAMECHRONICLE_NUMFLAGS comes back as GAMECHRONICLE_NUMFLAGS itself, one past the last flag,
    // which a caller can recognise by comparison, as gameCheats_SetChronFlag does.
    int n = 0;
    if (!ReadInt(pArgs, &n) || n < 0) {
        Print("You must pass a chronicle flag number to use this command.");
        return false;
    }
    *pOut = n > static_cast<int>(GAMECHRONICLE_NUMFLAGS) ? GAMECHRONICLE_NUMFLAGS : static_cast<uint32_t>(n);
    return true;
}

GameActor* FocusActor()
{
    // The focus can be any thing, so IsActor must be tested before the cast.
    GameThing* t = GetCurrentFocus();
    return t && t->IsActor() ? static_cast<GameActor*>(t) : nullptr;
}

// Being the server is not enough: the session must also have been set up with the moderation flag.
bool ModeratingHost() { return netSession.IsServer() && (netSession.gameFlags & NETGAME_FLAG_STMODERATION); }

// A report file named by the console or a script: a plain name only, so it
// cannot reach outside the game's folder.
StdFileHandle OpenReport(const char* pArgs, char* name, size_t size)
{
    // No name returns 0 without a message. gameCheats_Totals then goes on without a file, while
    // gameCheats_EnemyCount stops. A handle other than 0 belongs to the caller, who must close it.
    if (!Word(pArgs, name, size)) return 0;
    // This test must come before the open, because the name is then used as a path just as it was
    // typed.
    if (!stdPath_IsPlainName(name, kReportNameLen)) {
        cuiStatusBar_Print("Bad report file name %s.", name);
        name[0] = 0;
        return 0;
    }
    return stdFile_OpenPath(name, "w");
}

void ReportHeader(StdFileHandle f)
{
    // The current location may be missing; the two lines are still written, with empty names, so
    // the report keeps its layout. The file must be open.
    const GameLocation* l = gameChronicle.GetLocation(gameChronicle.curLocation);
    stdFile_Printf(f, "Level : %s\n", l ? l->levelFile : "");
    stdFile_Printf(f, "Scene : %s\n", l ? l->sceneFile : "");
}

bool IsEnemy(const GameThing* t, const GameActor* pControl)
{
    // With no controlled actor there is nobody to be allied with, so every actor counts as an
    // enemy. The caller has to leave out the controlled actor itself.
    if (!t->IsActor()) return false;
    const auto* a = static_cast<const GameActor*>(t);
    return !pControl || !pControl->IsAlly(a);
}

GamePlayer* ControlledPlayer()
{
    // Null when the controlled actor is missing or is not a player, so that the cast is made only
    // on a real player.
    GameActor* a = GetCurrentControl();
    return a && a->IsPlayer() ? static_cast<GamePlayer*>(a) : nullptr;
}

}  // namespace

bool gameCheats_GetWord(const char* pArgs, char* out, size_t size)
{
    // out always ends up as a valid string, empty on failure, so size must be at least 1. Leading
    // blanks are skipped, and only spaces and tabs end a word.
    out[0] = 0;
    if (!pArgs) return false;
    while (*pArgs == ' ' || *pArgs == '\t') ++pArgs;
    size_t n = 0;
    // The test n + 1 < size keeps one byte for the closing zero. With size 4, "abcdef" gives
    // "abc"; the cut is not reported and the result is still true.
    while (pArgs[n] && pArgs[n] != ' ' && pArgs[n] != '\t' && n + 1 < size) {
        out[n] = pArgs[n];
        ++n;
    }
    out[n] = 0;
    return n > 0;
}

void gameCheats_Reset()
{
    // Restores only the global switches and the two limits on open locations. What commands have
    // written into actors, such as invulnerability or the speed effect, is not undone here.
    gameCheats_dwCasting = 0;
    gameCheats_bNoItemStatChecks = 0;
    gameCheats_dwCombat = 0;
    gameChronicle_maxOpenLocations = GAMECHRONICLE_MAXLOADED;
    gameChronicle_maxOpenLocationsHost = GAMECHRONICLE_MAXLOADED_HOST;
}

// --- world and story ---------------------------------------------------------------

int gameCheats_AddThing(const char* pArgs)
{
    GameActor* pControl = GetCurrentControl();
    if (!pControl) {
        Print("No current player to get coordinates from.");
        return 0;
    }
    if (netSession.IsClient()) {
        Print("You don't look like the storyteller to me...");
        return 0;
    }
    if (!pArgs) return 0;
    // strtok_r writes zeros into the text it splits, so it works on a copy and the caller's
    // arguments stay whole.
    std::string names(pArgs);
    char* save = nullptr;
    // Each word is a template name of its own. An unknown one is reported and skipped, the rest
    // are still spawned, and the command returns 1 in either case.
    for (char* name = strtok_r(names.data(), " \t", &save); name; name = strtok_r(nullptr, " \t", &save)) {
        GameTemplate* t = gameutilTemplate_Find(name);
        if (!t) {
            cuiStatusBar_Print("Couldn't find template %s.", name);
            continue;
        }
        if (gameThing_Spawn(pControl, t, 1)) cuiStatusBar_Print("%s added at current player's position.", name);
        else cuiStatusBar_Print("Error while adding %s.", name);
    }
    return 1;
}

int gameCheats_WhereIs(const char* pArgs)
{
    int guid = 0;
    // Without a number the controlled actor is described. A number that matches no thing ends the
    // command silently; it does not fall back to the actor.
    GameThing* t = ReadInt(pArgs, &guid) ? gameThing_FindByGUID(static_cast<uint32_t>(guid)) : GetCurrentControl();
    if (!t) return 0;
    // Only the low 22 bits of the floor's id are shown; -1 stands for no floor.
    const int floor = t->pFloor ? static_cast<int>(t->pFloor->id & 0x3FFFFF) : -1;
    cuiStatusBar_Print("Floor %d: type %d, template %s", floor, static_cast<int>(t->type),
                      t->templateName);
    // The sector number below needs both pointers, so a thing without either one gets only this
    // message.
    if (!t->pSector || !t->pWorld) {
        Print("Outside world");
        return 1;
    }
    // The sector number is not stored but worked out as the distance of pSector from the start of
    // the world's sector array.
    cuiStatusBar_Print("Pos (%.1f,%.1f,%.1f), sector %d", static_cast<double>(t->matrix.pos.x),
                      static_cast<double>(t->matrix.pos.y), static_cast<double>(t->matrix.pos.z),
                      static_cast<int>(t->pSector - t->pWorld->aSectors));
    return 1;
}

int gameCheats_Jump(const char* pArgs)
{
    if (netSession.IsClient()) {
        Print("Bad idea..");
        return 0;
    }
    char name[128];
    if (!Word(pArgs, name, sizeof name) || !gameChronicle.bActive) return 0;
    const int32_t l = FindLocation(name);
    if (l < 0) {
        cuiStatusBar_Print("Location %s not found.", name);
        return 0;
    }
    int entry = 0;
    // name was copied from pArgs and is its first word, so strstr finds it and the search for the
    // entry number starts right after it. With "#3 2", name is "#3", the rest is " 2" and the
    // entry is 2. A missing or negative entry becomes 0.
    const char* pEntry = std::strstr(pArgs, name) + std::strlen(name);
    if (!ReadInt(pEntry, &entry) || entry < 0) entry = 0;
    // A server has to move the whole session, while a single game jumps on its own and returns the
    // sequence's own result.
    if (netSession.IsServer()) {
        netSession.ChangeLocationAll(static_cast<uint32_t>(l), static_cast<uint32_t>(entry));
        return 1;
    }
    return mainSequence.Jump(static_cast<uint32_t>(l), static_cast<uint32_t>(entry), 0, 0);
}

int gameCheats_ChangeScene(const char* pArgs)
{
    // Names longer than the buffers are cut, the location at 127 characters and the scene at 31.
    char name[128], scene[32];
    if (!Word(pArgs, name, sizeof name) || !gameChronicle.bActive) return 0;
    const int32_t l = FindLocation(name);
    if (l < 0) {
        cuiStatusBar_Print("Location %s not found.", name);
        return 0;
    }
    // No scene name leaves the location's scene as it is.
    if (!Word(std::strstr(pArgs, name) + std::strlen(name), scene, sizeof scene)) return 0;
    return gameChronicle.SetLocationScene(static_cast<uint32_t>(l), scene);
}

int gameCheats_SceneList(const char*)
{
    // The active test sits in the loop condition, so with no chronicle nothing is listed and the
    // result is still 1. The printed number is the one FindLocation accepts after "#".
    for (uint32_t i = 0; gameChronicle.bActive && i < gameChronicle.numLocations; ++i)
        cuiStatusBar_Print("Loc %d: %s", static_cast<int>(i), gameChronicle.aLocations[i].name);
    return 1;
}

int gameCheats_ChangeChronicle(const char* pArgs)
{
    char name[64];
    if (!Word(pArgs, name, sizeof name)) return 0;
    // The file is opened only to learn that it exists, and closed again before the switch. The
    // plain name test runs first, so a name with a path in it never gets to the open call. Both
    // failures give the same message.
    StdFileHandle h = stdPath_IsPlainName(name, 32) ? stdFile_Open(name, "rb", FILE_CATEGORY_CHRONICLES) : 0;
    if (!h) {
        cuiStatusBar_Print("Chronicle file %s not found.", name);
        return 0;
    }
    stdFile_Close(h);
    mainSequence.ChangeChronicle(name);
    return 1;
}

int gameCheats_GetCLS(const char*)
{
    // Each step depends on the one before: no chronicle means no location, and no loaded world
    // means no scene. The lines are still printed, with "-" for what is missing.
    const GameLocation* l = gameChronicle.bActive ? gameChronicle.GetLocation(gameChronicle.curLocation) : nullptr;
    const GameScene* s = l && l->pWorld ? l->pWorld->pActiveScene : nullptr;
    // Turns null as well as empty text into "-", since null must not be handed to a %s.
    auto Or = [](const char* p) { return p && *p ? p : "-"; };
    cuiStatusBar_Print("Chronicle   %s (%s)", Or(gameChronicle.bActive ? gameChronicle.name : nullptr),
                      Or(gameChronicle.bActive ? gameChronicle.pTitle : nullptr));
    cuiStatusBar_Print("Location    %s (%s)", Or(l ? l->name : nullptr), Or(l ? l->mapName : nullptr));
    // The scene's title is looked up only when it has a string name; otherwise "-" is shown.
    cuiStatusBar_Print("Scene       %s (%s)", Or(s ? s->fileName : nullptr),
                      Or(s && s->nameA[0] ? gameString_Get(s->nameA) : nullptr));
    return 1;
}

int gameCheats_GetChronFlag(const char* pArgs)
{
    uint32_t n = 0;
    if (!FlagNumber(pArgs, &n)) return 0;
    cuiStatusBar_Print("Chron flag #%d is %s", static_cast<int>(n),
                      gameChronicle.GetChronicleFlag(n) ? "SET" : "CLEAR");
    return 1;
}

int gameCheats_SetChronFlag(const char* pArgs)
{
    uint32_t n = 0;
    if (!FlagNumber(pArgs, &n)) return 0;
    // The last number names no flag: the chronicle refuses it, and so does the message.
    if (n >= GAMECHRONICLE_NUMFLAGS) {
        cuiStatusBar_Print("Chron flag #%d does not exist.", static_cast<int>(n));
        return 0;
    }
    gameChronicle.SetChronicleFlag(n);
    cuiStatusBar_Print("Chron flag #%d is now SET.", static_cast<int>(n));
    return 1;
}

int gameCheats_ClearChronFlag(const char* pArgs)
{
    uint32_t n = 0;
    if (!FlagNumber(pArgs, &n)) return 0;
    gameChronicle.ClearChronicleFlag(n);
    cuiStatusBar_Print("Chron flag #%d is now CLEAR.", static_cast<int>(n));
    return 1;
}

int gameCheats_Advance(const char* pArgs)
{
    int a = 0, b = 0;
    // %i also takes hexadecimal and octal numbers: "0x10 010" gives 16 and 8. Both numbers are
    // required.
    if (!pArgs || std::sscanf(pArgs, "%i %i", &a, &b) != 2) return 0;
    codexMessage_SendAdvance(a, b);
    return 1;
}

int gameCheats_Read(const char* pArgs)
{
    if (!pArgs) {
        Print("You must pass a text fragment to read to this command.");
        return 0;
    }
    GameActor* a = GetCurrentControl();
    char name[64];
    // The whole argument is used, blanks included, and cut to 63 characters.
    std::snprintf(name, sizeof name, "%s", pArgs);
    // Nothing is executed until the text system has started. With no controlled actor the GUID
    // passed is 0.
    return rpgText_bStartup ? rpgText_Execute(0, a ? a->GetGUID() : 0, 0, name, 0) : 0;
}

int gameCheats_EndGame(const char*)
{
    mainSequence.EndGame(MAINSEQUENCE_ENDGAME_FINISHED);
    return 1;
}

int gameCheats_MaxOpenedLocs(const char* pArgs)
{
    const bool bHost = netSession.IsServer();
    // A reference to the host's or the single game's limit, so the code below both shows and
    // changes the right one.
    uint32_t& limit = bHost ? gameChronicle_maxOpenLocationsHost : gameChronicle_maxOpenLocations;
    int n = 0;
    if (!ReadInt(pArgs, &n)) {
        cuiStatusBar_Print("Max opened locations: %d", static_cast<int>(limit));
        return 1;
    }
    // Keeps a host between 4 and 99 and any other game between 2 and 99. A host asking for 2 gets
    // 4, a single game asking for 0 gets 2, and -1 or 500 gives 99.
    if (n < 0 || n > 99) n = 99;
    else if (bHost && n <= 3) n = 4;
    else if (!bHost && n <= 1) n = 2;
    limit = static_cast<uint32_t>(n);
    return 1;
}

namespace {

// The value of an item toward the totals: cash to the cash total, any other
// item's cost to the item total.
void CountItem(const GameThing* t, StdFileHandle f, uint32_t* pCash, uint32_t* pItems, bool bDrop)
{
    // The caller must have checked IsItem before this cast. bDrop changes only the wording of the
    // report line, not the sums, and f may be 0 when no report is wanted.
    const auto* item = static_cast<const GameItem*>(t);
    // A bag of cash counts by the amount it holds, not by its cost, so nothing is added to both
    // totals.
    if (item->itemFlags & kItemCash) {
        *pCash += item->amount;
        if (f) stdFile_Printf(f, bDrop ? "-- drops cash %d\n" : "\nPlaced cash = %d\n", static_cast<int>(item->amount));
    } else {
        const uint32_t cost = item->GetCost();
        *pItems += cost;
        if (f) stdFile_Printf(f, bDrop ? "  drops item %d (%s)\n" : "\nPlaced item = %d (%s)\n", static_cast<int>(cost),
                              item->templateName);
    }
}

}  // namespace

int gameCheats_Totals(const char* pArgs)
{
    GameWorld* w = CurrentWorld();
    if (!w) return 0;
    char name[kReportNameLen + 1];
    // The file is optional here: without one the totals still go to the status bar.
    StdFileHandle f = OpenReport(pArgs, name, sizeof name);
    if (f) ReportHeader(f);
    GameActor* pControl = GetCurrentControl();
    uint32_t xp = 0, cash = 0, items = 0;
    // The world's list is copied first because the loop below creates and deletes things. Walking
    // the copy, it does not depend on links that may change under it.
    std::vector<GameThing*> things;
    for (GameThing* t = w->pWorldThings; t; t = t->pNextInWorld) things.push_back(t);
    for (GameThing* t : things) {
        if (t->IsItem()) {
            CountItem(t, f, &cash, &items, false);
            continue;
        }
        if (!t->IsActor() || t == pControl) continue;
        auto* a = static_cast<GameActor*>(t);
        // Invulnerable actors and allies give no XP here, and their drops are left out too.
        if ((a->actorFlags & ACTOR_FLAG_INVULNERABLE) || (pControl && pControl->IsAlly(a))) continue;
        xp += a->xpValue;
        if (f) stdFile_Printf(f, "\nActor XP %d (%s)\n", static_cast<int>(a->xpValue), a->templateName);
        // The death drop is made once to be counted and deleted again.
        GameThing* drop = a->pDropTemplate ? gameThing_CreateFromTemplate(a->pDropTemplate)
                                           : rpgTreasure_CreateTreasure(a->treasureClass, 1, 0, 0);
        // There may be no drop at all, or one that is not an item. Only items are counted, but any
        // drop made is deleted, so that counting does not leave extra things behind.
        if (drop) {
            if (drop->IsItem()) CountItem(drop, f, &cash, &items, true);
            drop->Delete();
        }
    }
    cuiStatusBar_Print("Total XP value in scene : %d", static_cast<int>(xp));
    cuiStatusBar_Print("Total $$ value in scene : %d", static_cast<int>(cash));
    cuiStatusBar_Print("Total item val in scene : %d", static_cast<int>(items));
    // The only place that closes the report; a return added between the open and this point would
    // leave the file open.
    if (f) {
        stdFile_Printf(f, "\n\nTotal XP value in scene : %d\n", static_cast<int>(xp));
        stdFile_Printf(f, "Total $$ value in scene : %d\n", static_cast<int>(cash));
        stdFile_Printf(f, "Total item val in scene : %d\n", static_cast<int>(items));
        stdFile_Close(f);
    }
    return 1;
}

int gameCheats_EnemyCount(const char* pArgs)
{
    GameWorld* w = CurrentWorld();
    if (!w) return 0;
    char name[kReportNameLen + 1];
    StdFileHandle f = OpenReport(pArgs, name, sizeof name);
    // Unlike the totals, the counts go only to the file, so without one there is nothing to do.
    if (!f) return 0;
    ReportHeader(f);
    struct Count {
        char name[32];
        int n;
    };
    std::vector<Count> counts;
    bool bFull = false;
    GameActor* pControl = GetCurrentControl();
    for (GameThing* t = w->pWorldThings; t && !bFull; t = t->pNextInWorld) {
        if (t == pControl || !IsEnemy(t, pControl)) continue;
        Count* c = nullptr;
        for (Count& e : counts)
            if (!strcasecmp(e.name, t->templateName)) c = &e;
        if (!c) {
            // Trips on the 65th different name. The walk stops there, so later enemies with names
            // already listed are not counted either, and the report ends with the error line.
            if (static_cast<int>(counts.size()) >= kMaxEnemyNames) {
                bFull = true;
                break;
            }
            counts.push_back(Count{});
            // The pointer is taken after push_back, which may move the entries. For the same
            // reason c must not be kept past this round of the loop.
            c = &counts.back();
            std::snprintf(c->name, sizeof c->name, "%s", t->templateName);
        }
        // New entries start at zero, so the first enemy of a name brings its count to 1.
        ++c->n;
    }
    for (const Count& c : counts) stdFile_Printf(f, "%s\t%d\n", c.name, c.n);
    if (bFull)
        stdFile_Printf(f, "\n***ERROR*** There were too many enemies and some were discarded from the list!!! \n");
    stdFile_Close(f);
    cuiStatusBar_Print("Enemy counts dumped to %s", name);
    return 1;
}

int gameCheats_StCmd(const char* pArgs)
{
    // Allowed for a server, or for a machine whose own slot is in the free state.
    if (netSession.Local().state != NETPLAYER_STATE_FREE && !netSession.IsServer()) return 0;
    char word[256];
    int value = 0;
    float v[4] = {};
    GameActor* a = GetCurrentControl();
    // Only the word is required. Reading stops at the first value that is missing or malformed,
    // and the rest stay 0: "foo 3 1.5" gives 3 and 1.5, 0, 0, 0. The width of 255 leaves room for
    // the closing zero in word.
    if (!pArgs || !a || std::sscanf(pArgs, "%255s %d %f %f %f %f", word, &value, &v[0], &v[1], &v[2], &v[3]) < 1)
        return 0;
    codexMessage_SendStCommand(a->pWorld, word, value, v);
    return 1;
}

int gameCheats_StCmd2(const char* pArgs)
{
    if (netSession.Local().state != NETPLAYER_STATE_FREE && !netSession.IsServer()) return 0;
    GameActor* a = GetCurrentControl();
    if (!pArgs || !a) return 0;
    // The text is passed on unparsed, unlike in gameCheats_StCmd.
    codexMessage_SendStCommand2(a->pWorld, pArgs);
    return 1;
}

// --- characters and rules ----------------------------------------------------------

int gameCheats_Cash(const char* pArgs)
{
    GameActor* a = GetCurrentControl();
    if (!a) return 0;
    int amount = 0;
    if (!ReadInt(pArgs, &amount)) {
        cuiStatusBar_Print("Current Cash: %d", static_cast<int>(a->GetCash()));
        return 1;
    }
    // A negative amount becomes 0; cast directly it would turn into a huge unsigned sum.
    a->SetCash(amount < 0 ? 0u : static_cast<uint32_t>(amount));
    return 1;
}

int gameCheats_DropCash(const char* pArgs)
{
    int amount = 1000;
    GamePlayer* p = rpgParty.pCurrent;
    // The bag is dropped by the party's current member, not by the controlled actor, and that
    // member must stand in a world and a sector.
    if (!p || !p->pWorld || !p->pSector) return 0;
    if (!ReadInt(pArgs, &amount)) amount = 1000;
    return gameThing_DropGoldBag(p, amount < 0 ? 0u : static_cast<uint32_t>(amount));
}

int gameCheats_God(const char* pArgs)
{
    int n = 0;
    // The first party member must exist even for 2 and 3, which act on the focus instead.
    if (!ReadInt(pArgs, &n) || rpgParty.numMembers == 0 || !rpgParty.aMembers[0]) return 0;
    GameActor* pFocus = FocusActor();
    // 0 and 1 clear and set invulnerability on the first party member, 3 and 2 do the same on the
    // focused actor. Other numbers change nothing and return 0.
    switch (n) {
    case 0: rpgParty.aMembers[0]->actorFlags &= ~ACTOR_FLAG_INVULNERABLE; return 1;
    case 1: rpgParty.aMembers[0]->actorFlags |= ACTOR_FLAG_INVULNERABLE; return 1;
    case 2:
        if (!pFocus) return 0;
        pFocus->actorFlags |= ACTOR_FLAG_INVULNERABLE;
        cuiStatusBar_Print("%s is now invulnerable.", pFocus->GetName());
        return 1;
    case 3:
        if (!pFocus) return 0;
        pFocus->actorFlags &= ~ACTOR_FLAG_INVULNERABLE;
        cuiStatusBar_Print("%s is now vulnerable.", pFocus->GetName());
        return 1;
    default: return 0;
    }
}

int gameCheats_AI(const char* pArgs)
{
    // Without an argument SwitchOn is false, so the bare command disables the AI.
    if (SwitchOn(pArgs, "off")) {
        aiMain_Enable();
        Print("AI enabled.");
    } else {
        aiMain_Disable();
        Print("AI disabled.");
    }
    return 1;
}

int gameCheats_AITrace(const char* pArgs)
{
    const bool bOn = SwitchOn(pArgs, "0");
    aiMain_SetTrace(bOn ? 1 : 0);
    Print(bOn ? "AI trace enabled." : "AI trace disabled.");
    return 1;
}

int gameCheats_FreeCasting(const char* pArgs)
{
    const bool bOn = SwitchOn(pArgs, "off");
    gameCheats_dwCasting = bOn ? 0x3 : 0;
    Print(bOn ? "Free Casting enabled." : "Free Casting disabled.");
    return 1;
}

int gameCheats_NoItemStatChecks(const char* pArgs)
{
    const bool bOn = SwitchOn(pArgs, "off");
    gameCheats_bNoItemStatChecks = bOn ? 1 : 0;
    Print(bOn ? "No Item Stat Checks enabled." : "No Item Stat Checks disabled.");
    return 1;
}

int gameCheats_FreeAmmo(const char* pArgs)
{
    const bool bOn = SwitchOn(pArgs, "off");
    if (bOn) gameCheats_dwCombat |= GAMECHEATS_COMBAT_FREEAMMO;
    else gameCheats_dwCombat &= ~GAMECHEATS_COMBAT_FREEAMMO;
    Print(bOn ? "Free ammo on." : "Free ammo off.");
    return 1;
}

int gameCheats_CombatMessages(const char* pArgs)
{
    const bool bOn = SwitchOn(pArgs, "off");
    if (bOn) gameCheats_dwCombat |= GAMECHEATS_COMBAT_MESSAGES;
    else gameCheats_dwCombat &= ~GAMECHEATS_COMBAT_MESSAGES;
    Print(bOn ? "Combat messages on." : "Combat messages off.");
    return 1;
}

int gameCheats_AddDiscipline(const char* pArgs)
{
    GameActor* a = GetCurrentControl();
    char name[32];
    if (!a || !Word(pArgs, name, sizeof name)) return 0;
    RpgDisciplineInstance* d = a->AddDiscipline(name, 0);
    // An instance without an entry counts as a failure too, because the message below reads the
    // name from the entry.
    if (!d || !d->pEntry) {
        cuiStatusBar_Print("Couldn't add discipline Discipline '%s' to current player", name);
        return 0;
    }
    a->SetDisciplineLevel(name, 1, 0);
    cuiStatusBar_Print("Discipline '%s' added and set to level 2 for current player",
                      d->pEntry->name);
    return 1;
}

int gameCheats_AddAllDisciplines(const char* pArgs)
{
    GameActor* a = GetCurrentControl();
    if (!a || !rpgDiscipline_pGroups) return 0;
    int level = 2;
    // No number means level 2; a number outside 0 to 4, negative ones included, means 4.
    if (ReadInt(pArgs, &level) && (level < 0 || level > 4)) level = 4;
    // Walks each group's linked list of entries. Those whose requirements the actor does not meet
    // are passed over silently.
    for (uint32_t g = 0; g < DISCIPLINE_MAXGROUPS; ++g)
        for (RpgDisciplineEntry* e = rpgDiscipline_pGroups->aGroups[g].pFirst; e; e = e->pNextInGroup)
            if (e->MeetsRequirements(a)) a->SetDisciplineLevel(e->name, level, 0);
    Print("Added all disciplines to the current control");
    return 1;
}

int gameCheats_CastDiscipline(const char* pArgs)
{
    GameActor* a = GetCurrentControl();
    char name[32];
    if (!a || !Word(pArgs, name, sizeof name)) return 0;
    // Searches the disciplines the actor has, ignoring case, and stops at the first match. Once
    // found the result is 1, but the "Cast" message appears only if the discipline has a codex and
    // the cast was sent.
    for (RpgDisciplineInstance* d = a->pDisciplines; d; d = d->pNext) {
        if (!d->pEntry || strcasecmp(d->pEntry->name, name)) continue;
        if (d->pCodex && codexMessage_SendCast(static_cast<CodexScript*>(d->pCodex), d->level, a))
            cuiStatusBar_Print("Cast '%s'.", d->pEntry->name);
        return 1;
    }
    cuiStatusBar_Print("Current player doesn't have discipline '%s'.", name);
    return 0;
}

int gameCheats_Revive(const char*)
{
    GameActor* a = GetCurrentControl();
    if (!a) return 0;
    // IsPlayer must come first, because InParty takes a GamePlayer.
    if (a->IsPlayer() && rpgParty.InParty(static_cast<GamePlayer*>(a))) mainSequence_ReleaseMessage(0);
    return a->Revive(1.0f, 1.0f, 0, 1);
}

int gameCheats_StakeMe(const char*)
{
    GameActor* a = GetCurrentControl();
    if (!a) return 0;
    // Works as a toggle: the same command stakes the actor and frees it again.
    if (a->actorFlags & ACTOR_FLAG_STAKED) a->Unstake();
    else a->Stake(a);
    return 1;
}

int gameCheats_FrenzyMe(const char*)
{
    GameActor* a = GetCurrentControl();
    // An actor already in frenzy is left alone, so repeating the command does not add the effect
    // again.
    if (!a || a->AIIsFrenzied()) return 0;
    return a->AddEffectByValue("ef_increasefrenzy", 0, 100.0f, a->GetGUID(), 0, 0, 0.0f) ? 1 : 0;
}

int gameCheats_KillMe(const char*)
{
    GameActor* a = GetCurrentControl();
    if (!a) return 0;
    return a->Kill(a, DAMAGEKIND_OTHER, DAMAGE_NORMAL, 0.0f, 0);
}

int gameCheats_DamageMe(const char* pArgs)
{
    int amount = 20, type = 0;
    // Null arguments use the defaults, 20 points of type 0, but an empty string reads no number
    // and prints the usage. "50" keeps type 0, "50 2" sets both.
    if (pArgs && std::sscanf(pArgs, "%d %d", &amount, &type) < 1) {
        Print("Usage: damageme <amount> [<damageType>]");
        return 0;
    }
    GameActor* a = GetCurrentControl();
    if (!a) return 0;
    // Must be tested while type is still signed, before it is cast for the damage call.
    if (type < 0 || type >= DAMAGE_NUMTYPES) {
        Print("Usage: damageme <amount> [<damageType>]");
        return 0;
    }
    a->Damage(a, DAMAGEKIND_OTHER, static_cast<uint32_t>(type), static_cast<float>(amount), 1, 0);
    return 1;
}

namespace {

int EffectMe(const char* pArgs, const char* pEffect, const char* pUsage)
{
    int seconds = 30, level = 0;
    // The same rule as for damage: null means 30 seconds at level 0, an empty string prints the
    // usage.
    if (pArgs && std::sscanf(pArgs, "%d %d", &seconds, &level) < 1) {
        Print(pUsage);
        return 0;
    }
    GameActor* a = GetCurrentControl();
    if (!a) return 0;
    // The command takes seconds and the effect milliseconds, so 30 becomes 30000. Zero or less is
    // passed as 0.
    const uint32_t ms = seconds > 0 ? static_cast<uint32_t>(seconds) * 1000u : 0u;
    return a->AddEffectByLevel(pEffect, ms, level, a->GetGUID(), 0, 0, 0.0f) ? 1 : 0;
}

}  // namespace

int gameCheats_DiseaseMe(const char* pArgs)
{
    return EffectMe(pArgs, "ef_disease", "Usage: diseaseme <duration> [<level>]");
}

int gameCheats_PoisonMe(const char* pArgs)
{
    return EffectMe(pArgs, "ef_poison", "Usage: poisonme <duration> [<level>]");
}

int gameCheats_EmbraceMe(const char*)
{
    GameActor* a = GetCurrentControl();
    if (!a) return 0;
    a->actorType = 0;
    return 1;
}

int gameCheats_ShapeShift(const char* pArgs)
{
    GameActor* a = GetCurrentControl();
    if (!a) return 0;
    char name[32];
    // With a word the actor takes that shape; without one the present shape is ended.
    if (Word(pArgs, name, sizeof name)) return a->ShapeShift(name, 0, 0);
    return a->EndShapeShift();
}

int gameCheats_XP(const char* pArgs)
{
    // On a server the first number is the player slot and the second the amount. In any other game
    // the first number is the amount for the controlled player.
    if (netSession.IsServer() && pArgs) {
        int slot = 0, amount = 0;
        if (std::sscanf(pArgs, "%d %d", &slot, &amount) != 2) {
            Print("Network usage: xp <player> <amount>");
            return 0;
        }
        // Slots are 0 to one below the session's player count.
        if (slot < 0 || slot >= NETGAME_MAXPLAYERS || !netSession.Player(slot).IsConnected() ||
            !netSession.Player(slot).pActor || !netSession.Player(slot).pActor->IsPlayer()) {
            cuiStatusBar_Print("Player %d is not valid.", slot);
            return 0;
        }
        auto* p = static_cast<GamePlayer*>(netSession.Player(slot).pActor);
        p->AwardExperience(amount);
        cuiStatusBar_Print("Added %d XP to player %s.", amount, p->GetName());
        return 1;
    }
    GamePlayer* p = ControlledPlayer();
    if (!p) return 0;
    int amount = 1000;
    // No number awards 1000 to the controlled player.
    if (!ReadInt(pArgs, &amount)) amount = 1000;
    p->AwardExperience(amount);
    return 1;
}

int gameCheats_Speed(const char* pArgs)
{
    int level = 0;
    if (!ReadInt(pArgs, &level)) return 0;
    if (level < 0 || level > 6) level = 6;
    for (uint32_t i = 0; i < rpgParty.numMembers && i < MAX_PARTY_SIZE; ++i) {
        GamePlayer* p = rpgParty.aMembers[i];
        if (!p) continue;
        // The old effect goes first, so a new level replaces it and does not stack on top. Level 0
        // stops here and so switches the cheat off.
        p->RemoveEffectByName("ef_speedcheat");
        // The command counts levels from 1 and the effect from 0, so command level 3 adds effect
        // level 2.
        if (level > 0) p->AddEffectByLevel("ef_speedcheat", 0, level - 1, p->GetGUID(), 0, 0, 0.0f);
    }
    if (level > 0) cuiStatusBar_Print("Speed cheat set to level %d.", level);
    else Print("Speed cheat disabled.");
    return 1;
}

int gameCheats_Advancement(const char* pArgs)
{
    if (netSession.IsServer()) {
        int slot = 0;
        // Without a slot the session's players advance in turn.
        if (!ReadInt(pArgs, &slot)) {
            rpgAdvance_BeginHost();
            return 1;
        }
        if (slot < 0 || slot >= NETGAME_MAXPLAYERS) return 0;
        const NetPlayerSlot& np = netSession.Player(slot);
        // The slot must be in the game and hold a player before its actor is cast. A slot that
        // fails is refused without a message.
        if (np.state != NETPLAYER_STATE_INGAME || !np.pActor || !np.pActor->IsPlayer()) return 0;
        auto* p = static_cast<GamePlayer*>(np.pActor);
        // Another player's character advances on that player's machine.
        if (slot > 0) netSession.SendAdvance(p, 1);
        else rpgAdvance_Begin(p);
        return 1;
    }
    if (!ControlledPlayer()) {
        Print("The current control must be a player.");
        return 0;
    }
    rpgAdvance_Begin(ControlledPlayer());
    return 1;
}

int gameCheats_Aura(const char* pArgs)
{
    // The aura belongs to the party's current member, which need not be the controlled actor.
    GamePlayer* p = rpgParty.pCurrent;
    if (!pArgs || !p) return 0;
    // A longer text is cut to the aura's length.
    char text[kMaxAura + 1];
    std::snprintf(text, sizeof text, "%s", pArgs);
    p->SetAura(text);
    // Holds 264 bytes for a text of at most 128 characters, which leaves room for what
    // gameString_AppendArgument adds around it.
    char args[2 * kMaxAura + 8] = "";
    gameString_AppendArgument(args, sizeof args, 'S', text);
    Print(gameString_Format("MP_SETAURA", args));
    return 1;
}

int gameCheats_Vault(const char*)
{
    GameActor* a = GetCurrentControl();
    if (!a) return 0;
    // The last argument is the lowest bit of the chronicle's infoFlags, turned into 0 or 1.
    cuiVault_Open(a->GetGUID(), 0, (gameChronicle.infoFlags & 0x1) ? 1 : 0);
    return 1;
}

int gameCheats_SetSoak(const char* pArgs)
{
    GameActor* a = GetCurrentControl();
    int index = 0;
    float value = 0.0f;
    if (!a || !pArgs || std::sscanf(pArgs, "%d %f", &index, &value) != 2) return 0;
    // Soak is kept per damage type, so the index must lie below DAMAGE_NUMTYPES.
    if (index < 0 || index >= DAMAGE_NUMTYPES) {
        cuiStatusBar_Print("Soak %d does not exist.", index);
        return 0;
    }
    a->SetSoak(index, value);
    return 1;
}

int gameCheats_SetDetect(const char* pArgs)
{
    GameActor* a = GetCurrentControl();
    int n = 0;
    if (!a || !ReadInt(pArgs, &n)) return 0;
    // Only the low eight bits are kept: 255 stays 255, 256 becomes 0.
    a->perception = static_cast<uint8_t>(n);
    return 1;
}

int gameCheats_SetHide(const char* pArgs)
{
    GameActor* a = GetCurrentControl();
    int n = 0;
    if (!a || !ReadInt(pArgs, &n)) return 0;
    // Narrowed to eight bits in the same way as perception in gameCheats_SetDetect.
    a->stealth = static_cast<uint8_t>(n);
    return 1;
}

int gameCheats_Team(const char* pArgs)
{
    GameActor* a = GetCurrentControl();
    if (!a) return 0;
    int n = 0;
    if (!ReadInt(pArgs, &n)) {
        cuiStatusBar_Print("Current team: %d (original team %d)", static_cast<int>(a->team),
                          static_cast<int>(a->originalTeam));
        return 1;
    }
    // Teams run from 0 to 19 here; any number outside that range, negative ones too, becomes 19.
    if (n < 0 || n >= 20) n = 19;
    a->SetTeam(static_cast<uint8_t>(n), 1);
    return 1;
}

int gameCheats_AutoSwitchTest(const char*)
{
    GameActor* a = GetCurrentControl();
    // The assertion is used for its value, so a missing actor also ends the command with 0.
    if (!STD_ASSERT(a) || !a->IsPlayer()) return 0;
    for (GameItem* i = a->pInventory; i; i = i->pNextInInventory) {
        // Looks for the first weapon in the inventory that is not the one in hand. Only that one
        // is tried, whether or not it can be equipped; with no other weapon the command returns 0
        // without a message.
        if (i->type != THING_TYPE_WEAPON || i == a->pWeapon) continue;
        const int ok = static_cast<GamePlayer*>(a)->EquipWeapon(static_cast<GameWeapon*>(i));
        Print(ok ? "Weapon switch successful." : "Weapon switch unsuccessful.");
        return ok;
    }
    return 0;
}

int gameCheats_Pack(const char*)
{
    GameActor* a = GetCurrentControl();
    if (!a) return 0;
    a->ArrangeInventory();
    return 1;
}

int gameCheats_Rename(const char* pArgs)
{
    GameActor* a = FocusActor();
    // Only a moderating host may rename, and only the focused actor. The whole argument becomes
    // the name, blanks included.
    if (!ModeratingHost() || !a || !pArgs) return 0;
    // A name fits the actor's 32-byte name field.
    char name[32];
    std::snprintf(name, sizeof name, "%s", pArgs);
    // Players and other actors keep their names in different fields. The name and the flag below
    // must both be set before the bar is given its target again.
    if (a->IsPlayer()) std::snprintf(static_cast<GamePlayer*>(a)->playerName, 32, "%s", name);
    else std::snprintf(a->ownName, sizeof a->ownName, "%s", name);
    a->actorState |= ACTOR_STATE_OWNNAME;
    // The storyteller's bar names its target by the new name.
    cuiStatusBar_SetTarget(a);
    return 1;
}

int gameCheats_Humanity(const char* pArgs)
{
    GameActor* a = FocusActor();
    int n = 0;
    if (!ModeratingHost() || !a || !ReadInt(pArgs, &n)) return 0;
    // Held between 0 and 100: -5 becomes 0 and 150 becomes 100.
    n = n < 0 ? 0 : (n > 100 ? 100 : n);
    a->SetBaseStat(RPG_STAT_HUMANITY, static_cast<float>(n), 0);
    // The order matters: the base value is set, the stats are recomputed from it, and only then
    // are they sent, so that the session receives the new values. Actors that are not players are
    // not sent.
    a->RecomputeStats();
    if (a->IsPlayer()) netSession.SendPlayerStats(static_cast<GamePlayer*>(a));
    return 1;
}

int gameCheats_Ping(const char*)
{
    // Elsewhere than on a client nothing is sent, and the result is still 1.
    if (netSession.IsClient()) netSession.SendPing();
    return 1;
}
