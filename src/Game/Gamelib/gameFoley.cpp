/*
 * Loads text files that tie modes to sounds, and plays a random sound of a mode when a thing asks
 * for it. gameFoley_Get finds a set by its lower-case name, or has LoadSet read the file, where
 * each accepted line adds one entry to its mode's list. gameFoley_PlayMode picks an entry and
 * hands it to the mixer. The hash table finds loaded sets by name, while the ring keeps those
 * whose count fell to zero until their slot is needed. gameFoley_Startup must run before
 * gameFoley_Get.
 */
#include "Game/Gamelib/gameFoley.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gameSound.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Services/netServices.h"
#include "Game/Sim/simControl.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdHashtable.h"
#include "base/stdString.h"
#include "math/mathMisc.h"

int gameFoley_bStartup = 0;

namespace {

// Keyed by the set's own lower-case name. FreeSet takes a set out of it before deleting the set.
StdHashtable* gameFoley_pHashtable = nullptr;
// Sets with a count of zero, in order of release. A slot is null until first used, and again when
// gameFoley_Get takes its set back.
GameFoleySet* gameFoley_apRing[GAMEFOLEY_RING_SIZE] = {};
uint32_t gameFoley_ringNext = 0;

// The order counts: a word's place here is its offset within each block of nine modes built from
// it.
const char* const kSurfaces[9] = {"carpet", "dirt", "metal", "puddle", "snow", "stone", "street", "wood", "woodcreaky"};
const char* const kDamage[9] = {"lethal", "aggravated", "electric", "fire", "sun", "holy", "cold", "poison", "disease"};

// A word's position in the list is its mode number and its index in aModes. A word inserted or
// moved shifts the ones after it, and the GAMEFOLEY_ constants would then name other modes.
std::vector<std::string> MakeModeNames()
{
    std::vector<std::string> n = {"create", "activate", "startmove", "stopmove", "moving", "swing", "swing2",
                                  "hitflesh", "hitstone", "hitmetal", "hitleather", "hitcloth", "hitmail",
                                  "hitmagic", "hitkevlar", "hitwood", "hitbone", "outofammo", "drop", "pickup",
                                  "wear", "remove", "use", "kiss", "kissattack", "detach", "suck",
                                  "bloodpointdrain"};
    // Three blocks of nine start at 28, 37 and 46, so "walk_metal" is 28 + 2 = 30.
    for (const char* prefix : {"walk_", "run_", "scuff_"})
        for (const char* s : kSurfaces) n.push_back(std::string(prefix) + s);
    n.push_back("damage");
    // The plain word sits just before its nine variants: "damage" is 55, so "damage_fire" is 55 +
    // 1 + 3 = 59.
    for (const char* d : kDamage) n.push_back(std::string("damage_") + d);
    n.push_back("death");
    for (const char* d : kDamage) n.push_back(std::string("death_") + d);
    for (const char* w : {"death_bodyfall", "death_torpor", "death_awaken", "anim_idle", "anim_idle2", "vox_alert",
                          "vox_greet", "vox_fear", "vox_bored", "vox_taunt", "vox_worried", "vox_attack",
                          "vox_critical", "vox_frenzy", "vox_unfrenzy", "vox_nearfrenzy", "vox_damage"})
        n.push_back(w);
    for (const char* d : kDamage) n.push_back(std::string("vox_damage_") + d);
    n.push_back("vox_death");
    for (const char* d : kDamage) n.push_back(std::string("vox_death_") + d);
    for (const char* w :
         {"staked", "unstaked", "vox_staked", "vox_unstaked", "flap", "vox_losthumanity", "vox_lostallhumanity",
          "vox_gainhumanity", "vox_lowhumanity", "vox_notenoughblood", "vox_lowblood", "vox_endfeed",
          "vox_endfeedwrist", "vox_endfeedkill", "vox_endfeedkillinnocent", "vox_cannotfeed", "vox_sated",
          "vox_feedchase", "vox_partyfeedok", "vox_partyfeedno", "vox_partyfeedstop", "vox_regroup",
          "vox_startfollow", "vox_stopfollow", "vox_gotcash", "vox_attackmode", "vox_neutral", "vox_defendmode",
          "vox_attackmodeok", "vox_neutralok", "vox_defendmodeok", "vox_goodhaven", "vox_badhaven",
          "vox_inventoryfull", "vox_cannotafford", "vox_newquest", "vox_questcomplete", "vox_newplayer",
          "vox_cannotwear", "vox_wakeup"})
        n.push_back(w);
    return n;
}

const std::vector<std::string>& ModeNames()
{
    // Built on the first call and kept, so gameFoley_FindMode works even before gameFoley_Startup.
    static const std::vector<std::string> names = MakeModeNames();
    return names;
}

// These share the low slots of aModes with the thing modes: "BUTTONDEPRESS" and "create" both fill
// slot 0, so one set serves either an interface or a thing.
const char* const kUiModes[GAMEFOLEY_NUM_UI_MODES] = {
    "BUTTONDEPRESS",   "BUTTONRELEASE",  "BUTTONROLLOVER", "LISTSELECTCHANGED", "LISTCURRENTCHANGED", "NEGATIVE",
    "VOLUMETEST",      "AFTERPURCHASEDA", "AFTERPURCHASEMD", "AFTERSELLDA",      "AFTERSELLMD",        "CANTBUY",
    "CHARACTERCHANGE", "NEWDISCIPLINE",  "DISCIPLINESELECT", "MPMESSAGE1",      "MPMESSAGE2",         "STMESSAGE1",
    "STMESSAGE2",      "NEWRANK",        "STPOSSESS",      "STCREATEOBJ",
};

struct OptionWord {
    const char* word;
    uint32_t bit;
};
const OptionWord kOptions[] = {
    {"looping", MIXERCHANNEL_FLAG_LOOPING},     {"hipriority", MIXERCHANNEL_FLAG_HIPRIORITY},
    {"linktothing", MIXERCHANNEL_FLAG_LINKTOTHING}, {"linktopos", MIXERCHANNEL_FLAG_LINKTOPOS},
    {"local", MIXERCHANNEL_FLAG_LOCAL},         {"true3d", MIXERCHANNEL_FLAG_TRUE3D},
    {"voice", MIXERCHANNEL_FLAG_VOICE},
};

// Adds the word's bit to the flags the entry already has, starting from its default. An unknown
// word changes nothing and is not reported.
void ApplyOption(GameFoleyEntry* e, const char* word)
{
    for (const OptionWord& o : kOptions) {
        if (stdString_CompareNoCase(word, o.word)) continue;
        e->flags |= o.bit;
        // "local" and the two links exclude each other; the last word wins.
        if (o.bit == MIXERCHANNEL_FLAG_LOCAL) e->flags &= ~(MIXERCHANNEL_FLAG_LINKTOPOS | MIXERCHANNEL_FLAG_LINKTOTHING);
        if (o.bit == MIXERCHANNEL_FLAG_LINKTOPOS || o.bit == MIXERCHANNEL_FLAG_LINKTOTHING)
            e->flags &= ~MIXERCHANNEL_FLAG_LOCAL;
        return;
    }
}

// A token that reads as a number; non-finite values are not taken.
bool ReadNumber(const char* token, float* out)
{
    float v = 0.0f;
    // A leading number is enough: "0.5x" reads as 0.5. "nan" and "inf" parse too, but are turned
    // away below, so they never reach the volume clamp or the rate.
    if (std::sscanf(token, "%f", &v) != 1) return false;
    if (!std::isfinite(v)) return false;
    *out = v;
    return true;
}

// A line passed over is told with its file and number: the thing would
// otherwise play nothing in that mode and no one would know why.
void ReadLine(GameFoleySet* set, char* line, const char* pFile, int lineNo)
{
    // Only a semicolon in the first column makes a comment; after a space it would be read as a
    // mode word.
    if (line[0] == ';') return;
    const char* delims = " \t\r\n";
    char* save = nullptr;
    // strtok_r cuts the caller's buffer in place, so the words point into it and last only until
    // the next line is read.
    char* modeWord = strtok_r(line, delims, &save);
    if (!modeWord) return;
    const int mode = gameFoley_FindMode(modeWord);
    if (mode < 0) {
        stdDebug_Printf(pFile, lineNo, "unknown mode \"%s\", line ignored\n", modeWord);
        return;
    }
    char* soundName = strtok_r(nullptr, delims, &save);
    if (!soundName) {
        stdDebug_Printf(pFile, lineNo, "no sound after \"%s\", line ignored\n", modeWord);
        return;
    }
    GameSound* sound = gameSound_Get(soundName, 0, 0);
    if (!sound) {
        stdDebug_Printf(pFile, lineNo, "the sound \"%s\" is not there, line ignored\n", soundName);
        return;
    }
    GameFoleyEntry* e = new GameFoleyEntry;
    if (!STD_ASSERT(e)) {
        gameSound_Release(sound, 0);
        return;
    }
    e->pSound = sound;
    // Counts numbers only, so options may stand between them: "0.5 looping 1.2" gives volume 0.5
    // and rate scale 1.2. Numbers after the fourth are ignored.
    int numbers = 0;
    while (char* token = strtok_r(nullptr, delims, &save)) {
        float v = 0.0f;
        if (ReadNumber(token, &v)) {
            switch (numbers++) {
                case 0: e->volume = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); break;
                case 1: e->rateScale = v; break;
                case 2: e->minDistance = v; break;
                case 3: e->maxDistance = v; break;
                default: break;
            }
            continue;
        }
        ApplyOption(e, token);
    }
    GameFoleyEntry*& head = set->aModes[mode];
    // New entries go in front, so the head has the full count: after three lines the counts run 3,
    // 2, 1 down the list.
    e->count = head ? head->count + 1 : 1;
    e->next = head;
    head = e;
}

// The set comes back with a count of zero and outside the hash table; gameFoley_Get sees to both.
// A file without a usable line still gives a set, one that plays nothing.
GameFoleySet* LoadSet(const char* name)
{
    StdFileHandle h = stdFile_Open(name, "rb", FILE_CATEGORY_SOUNDS);
    if (!h) return nullptr;
    GameFoleySet* set = new GameFoleySet;
    stdString_Copy(set->name, sizeof set->name, name);
    stdString_ToLower(set->name);
    char line[GAMEFOLEY_LINE_LEN];
    int lineNo = 0;
    while (stdFile_Gets(line, sizeof line, h)) ReadLine(set, line, name, ++lineNo);
    stdFile_Close(h);
    return set;
}

void FreeSet(GameFoleySet* set)
{
    // head refers to the array slot itself, so the slot ends up null once its list is gone.
    for (GameFoleyEntry*& head : set->aModes) {
        while (head) {
            GameFoleyEntry* next = head->next;
            if (head->pSound) gameSound_Release(head->pSound, 0);
            delete head;
            head = next;
        }
    }
    // A freed set is never found by name again.
    if (gameFoley_pHashtable && stdHashtable_Find(gameFoley_pHashtable, set->name) == set)
        stdHashtable_Remove(gameFoley_pHashtable, set->name);
    delete set;
}

}  // namespace

int gameFoley_FindMode(const char* word)
{
    if (!word) return -1;
    const std::vector<std::string>& names = ModeNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (!stdString_CompareNoCase(word, names[i].c_str())) return static_cast<int>(i);
    // Reached only when no thing mode matches, so a word in both lists would give the thing mode.
    for (uint32_t i = 0; i < GAMEFOLEY_NUM_UI_MODES; ++i)
        if (!stdString_CompareNoCase(word, kUiModes[i])) return static_cast<int>(i);
    return -1;
}

int gameFoley_Startup()
{
    if (gameFoley_bStartup) return 1;
    STD_ASSERT(ModeNames().size() == GAMEFOLEY_NUM_MODES);
    for (GameFoleySet*& s : gameFoley_apRing) s = nullptr;
    gameFoley_ringNext = 0;
    gameFoley_pHashtable = stdHashtable_Create(128, "gameFoley");
    gameFoley_bStartup = 1;
    return 1;
}

void gameFoley_Shutdown()
{
    if (!gameFoley_bStartup) return;
    for (GameFoleySet*& s : gameFoley_apRing) {
        // Frees before the table is destroyed, since FreeSet looks the set up there. Sets still
        // held are left to their holders, whose later release frees them directly while the module
        // is down.
        if (s && s->refCount == 0) FreeSet(s);
        s = nullptr;
    }
    stdHashtable_Destroy(gameFoley_pHashtable);
    gameFoley_pHashtable = nullptr;
    gameFoley_bStartup = 0;
}

GameFoleySet* gameFoley_Get(const char* name)
{
    if (!STD_ASSERT(gameFoley_bStartup)) return nullptr;
    if (!STD_ASSERT(name) || !*name) return nullptr;
    char key[GAMEFOLEY_NAME_LEN];
    stdString_Copy(key, sizeof key, name);
    stdString_ToLower(key);
    if (GameFoleySet* set = static_cast<GameFoleySet*>(stdHashtable_Find(gameFoley_pHashtable, key))) {
        ++set->refCount;
        if (set->IsFreeCandidate()) {
            bool found = false;
            for (GameFoleySet*& s : gameFoley_apRing)
                if (s == set) {
                    // Without this the set would be freed when the ring comes round to its slot,
                    // though it is in use again.
                    s = nullptr;
                    found = true;
                }
            STD_ASSERT(found);
            set->flags &= ~GAMEFOLEY_FLAG_FREECANDIDATE;
        }
        return set;
    }
    // A failed load is not remembered, so the next request tries the file again.
    GameFoleySet* set = LoadSet(key);
    if (!set) return nullptr;
    set->refCount = 1;
    stdHashtable_Insert(gameFoley_pHashtable, set->name, set);
    return set;
}

void gameFoley_Release(GameFoleySet* set, int bFree)
{
    if (!set) return;
    --set->refCount;
    if (set->refCount > 0) return;
    // Without the module there is no ring to wait on.
    if (bFree || !gameFoley_bStartup) {
        FreeSet(set);
        return;
    }
    STD_ASSERT(!set->IsFreeCandidate());
    STD_ASSERT(set->refCount == 0);
    if (set->IsFreeCandidate()) return;
    // Once the ring has gone round, the set released 32 releases ago gives up its place here,
    // unless it was taken back meanwhile.
    GameFoleySet*& slot = gameFoley_apRing[gameFoley_ringNext];
    if (slot && slot->refCount == 0) FreeSet(slot);
    slot = set;
    set->flags |= GAMEFOLEY_FLAG_FREECANDIDATE;
    gameFoley_ringNext = (gameFoley_ringNext + 1) % GAMEFOLEY_RING_SIZE;
}

int gameFoley_PlayMode(GameFoleySet* set, GameThing* pAt, uint32_t mode, uint32_t* pOutHandle)
{
    if (!set || mode >= GAMEFOLEY_NUM_MODES) return 0;
    GameFoleyEntry* e = set->aModes[mode];
    if (!e) return 0;
    if (e->count > 1) {
        // Gives 0 to count - 1 steps from the head: with 3 entries, a random 7 skips 1 and plays
        // the second. The unsigned cast keeps a negative value from giving a negative remainder.
        const uint32_t skip = static_cast<uint32_t>(mathMisc_Rand()) % e->count;
        for (uint32_t i = 0; i < skip && e; ++i) e = e->next;
        if (!STD_ASSERT(e)) return 0;
    }
    GameSound* sound = e->pSound;
    if (!sound) return 0;
    // Worked out in double and bounded before the cast, because converting an out-of-range value
    // to an integer is undefined. A scale of 1.5 on a 22050 sound gives 33075.
    const double scaled = std::floor(static_cast<double>(e->rateScale) * (sound->rate ? sound->rate : GAMEMIXER_RATE_DEFAULT));
    // A rate the channel cannot take is held to the nearest one it can.
    const int32_t rate = scaled < 1.0 ? 1 : (scaled > 1000000.0 ? 1000000 : static_cast<int32_t>(scaled));
    // A thing in another world than the controlled character is out of
    // earshot: the play counts as done and makes no sound.
    if (pAt) {
        const GameActor* control = GetCurrentControl();
        // On this path pOutHandle is not written.
        if (control && control->GetWorld() != pAt->GetWorld()) return 1;
    }
    if (!gameMixer_pMixer) return 0;
    // A linked entry with no thing to follow falls through to the local play, the only one that
    // uses pan.
    if ((e->flags & (MIXERCHANNEL_FLAG_LINKTOPOS | MIXERCHANNEL_FLAG_LINKTOTHING)) && pAt)
        return gameMixer_pMixer->PlayAtThing(sound, pAt, e->maxDistance, e->minDistance, e->volume, e->flags,
                                             pOutHandle, rate);
    return gameMixer_pMixer->PlayLocal(sound, e->volume, e->pan, e->flags, pOutHandle, rate);
}

// The sounds come from this thing's set, the place from pAt.
int GameThing::PlayFoley(uint32_t mode, GameThing* pAt, uint32_t* pOutHandle, int bSend)
{
    if (!pFoley || (flags & THING_FLAG_NOFOLEY)) return 0;
    GameThing* at = pAt ? pAt : this;
    const int result = gameFoley_PlayMode(pFoley, at, mode, pOutHandle);
    // A play skipped because the thing is in another world also returns 1, so it is still sent.
    if (result && bSend && netSession.IsServer()) netSession.SendFoley(this, at, mode);
    return result;
}

int GameThing::SetFoley(const char* name)
{
    if (!name || !*name) return 0;
    if (pFoley) {
        char key[GAMEFOLEY_NAME_LEN];
        stdString_Copy(key, sizeof key, name);
        stdString_ToLower(key);
        // Asking for the set already held succeeds without touching its count.
        if (!std::strcmp(pFoley->name, key)) return 1;
    }
    if (!gameFoley_bStartup) return 0;
    // The new set is fetched before the old one is released, so a failed load leaves the thing
    // with the set it had.
    GameFoleySet* set = gameFoley_Get(name);
    if (!set) return 0;
    if (pFoley) gameFoley_Release(pFoley, 0);
    pFoley = set;
    return 1;
}
