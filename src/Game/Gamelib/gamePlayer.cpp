/*
 * Applies a player's template modifiers and character sheet, and looks after its head model, head
 * motions, experience and weapon changes. ApplyModifier sets the head, its motion set and the
 * default stats, then loads the sheet; ReadSheetText cuts that into lines and ApplySheetLine
 * carries out one line. These two share a global line buffer, which must be filled before
 * ApplySheetLine or ParseStats is called. A refused line gives back a reason, and reading goes on
 * with the next. The player holds its head model, motion set and portrait: a replacement releases
 * the one before, and Delete releases what is left.
 */
#include "Game/Gamelib/gamePlayer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameMotion.h"
#include "Game/Main/mainSave.h"
#include "Game/Services/netServices.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Services/cuiServices.h"
#include "Gameutil/gameutilTemplate.h"
#include "Render/renderBitmap.h"
#include "UI/uiIcon.h"
#include "Render/renderKeyframe.h"
#include "Render/renderModel.h"
#include "base/stdDebug.h"
#include "base/stdString.h"
#include "base/stdFile.h"

// One character more than the longest line kept, for the closing zero.
char gamePlayer_szSheetLine[PLAYER_SHEETLINE + 1];

namespace {

// The words of the sheet, by stat and soak index.
const char* const kStatWords[ACTOR_NUMSTATS] = {
    "strength", "dexterity", "stamina", "perception", "intelligence", "wits", "blood",
    "humanity", "frenzy", "generation", "faith", "charisma", "manipulation", "appearance",
    "frenzyrating", "bloodrating", "bloodpool", "mana", "manapool",
};
// A word's place here is the index handed to SetBaseSoak, so the order must follow the damage
// types; a word moved would set another soak.
const char* const kSoakWords[DAMAGE_NUMTYPES] = {
    "soak_normal", "soak_lethal", "soak_aggravated", "soak_electric", "soak_fire",
    "soak_sun", "soak_faith", "soak_cold", "soak_poison", "soak_disease",
};

// The longest sheet line in use has four words, so words past the sixteenth can be dropped without
// harm to a valid line.
constexpr int SHEET_MAXWORDS = 16;
constexpr int SHEET_WORDLEN = 32;

// The closing zero does not count as white space, so loops that skip spaces stop at the end of the
// string.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Cuts a line at white space into zero-ended words and returns how many there are. "cash  250"
// followed by a carriage return gives "cash" and "250", so 2; an empty or blank line gives 0.
int SplitWords(const char* line, char words[SHEET_MAXWORDS][SHEET_WORDLEN]) {
    int n = 0;
    const char* p = line;
    while (*p && n < SHEET_MAXWORDS) {
        while (*p && IsSpace(*p)) ++p;
        if (!*p) break;
        int len = 0;
        while (*p && !IsSpace(*p)) {
            // A word keeps its first 31 characters. The pointer still moves over the rest, so the
            // tail of a long word is not taken for the next word.
            if (len < SHEET_WORDLEN - 1) words[n][len++] = *p;
            ++p;
        }
        words[n][len] = 0;
        ++n;
    }
    return n;
}

// The whole word must be a number: "3.5" is taken, "3.5x" is refused because the parse stops
// before the end. On failure out is left as it was.
bool ParseFloat(const char* s, float* out) {
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // make a good number look bad.
    errno = 0;
    double v = std::strtod(s, &end);
    if (end == s || *end || errno) return false;
    *out = static_cast<float>(v);
    return true;
}

// Base ten and whole numbers only: "12.5" is refused, since the parse stops at the point.
bool ParseInt(const char* s, int64_t* out) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s, &end, 10);
    if (end == s || *end || errno) return false;
    *out = v;
    return true;
}

// Holds a signed sum in the unsigned range instead of letting it wrap: -5 becomes 0, and
// 5000000000 becomes 4294967295.
uint32_t ClampU32(int64_t v) { return v < 0 ? 0 : (v > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(v)); }

}  // namespace

GamePlayer::GamePlayer() { type = THING_TYPE_PLAYER; }

// Scripts are told first, while the player still has all its parts. The pointers are cleared as
// they are released, so that what runs later finds null and not a freed object.
void GamePlayer::Delete() {
    TellScriptsOfDeletion();
    // A form gives the player's own head back first, so that both go.
    EndShapeShift();
    if (pHeadModel) {
        pHeadModel->Destroy(1);
        pHeadModel = nullptr;
    }
    if (pHeadMotionSet) {
        pHeadMotionSet->Release();
        pHeadMotionSet = nullptr;
    }
    if (pPortrait) {
        pPortrait->Release();
        pPortrait = nullptr;
    }
    // Advancement lets go of it while it still has its disciplines and slot.
    rpgAdvance_PlayerGone(this);
    rpgParty.Remove(this, 0);
    // The base class comes last, because the steps above still work on the actor.
    GameActor::Delete();
}

// Raising the least value pulls the current stat up with it: with a stat of 2, a new minimum of 3
// makes it 3. The maximum is not looked at.
void GamePlayer::SetStatMin(int i, float v) {
    if (!STD_ASSERT(i >= 0 && i < ACTOR_NUMSTATS)) return;
    statMin[i] = v;
    if (stats[i] < v) stats[i] = v;
    cuiChar_RefreshStat(this, i);
}

void GamePlayer::SetStatMax(int i, float v) {
    if (!STD_ASSERT(i >= 0 && i < ACTOR_NUMSTATS)) return;
    statMax[i] = v;
    if (stats[i] > v) stats[i] = v;
    cuiChar_RefreshStat(this, i);
}

// Motion 2 is the wounded idle and 1 the ordinary one. The choice is made when this is called, so
// a change of the wounded state needs another call to show.
void GamePlayer::PlayHeadIdle() {
    if (!pHeadMotionSet || !pHeadModel) return;
    pHeadMotionSet->PlayMotion(pHeadModel, (actorState & ACTOR_STATE_WOUNDED) ? 2 : 1, 1, 30.0f, 0);
}

// Plays a motion once and returns how long it will last at the rate used, or -1 when there is no
// head, no such motion or it would not start.
int32_t GamePlayer::PlayHeadMotion(uint32_t id, uint32_t durationMs) {
    if (!pHeadMotionSet || !pHeadModel) return -1;
    int i = pHeadMotionSet->FindMotion(id, 0);
    if (i < 0) return -1;
    float rate = 30.0f;
    uint32_t natural = pHeadMotionSet->GetLength(i, rate);
    // The rate grows as the time asked for shrinks: a motion of 2000 ms asked to last 1000 plays
    // at 60 instead of 30. A duration of 0 keeps the natural rate, and a natural length of 0 is
    // left out because it would give a rate of 0.
    if (durationMs && natural) rate = 30.0f * static_cast<float>(natural) / static_cast<float>(durationMs);
    if (!pHeadMotionSet->PlayMotionIndex(pHeadModel, i, 0, rate, 0)) return -1;
    // The top bit is masked off so that a length can never come out negative and be mistaken for
    // the -1 of a failure.
    return static_cast<int32_t>(pHeadMotionSet->GetLength(i, rate) & 0x7FFFFFFF);
}

void GamePlayer::StopHeadMotion() {
    if (pHeadModel && pHeadModel->pMixer) pHeadModel->pMixer->StopAction();
}

void GamePlayer::LoopHeadMotion(uint32_t id) {
    if (pHeadMotionSet && pHeadModel) pHeadMotionSet->PlayMotion(pHeadModel, id, 1, 30.0f, 0);
}

// Adds to both the spendable and the total experience; a negative amount takes away from both.
// Clients leave this to the server.
void GamePlayer::AwardExperience(int32_t amount) {
    if (netSession.IsClient()) return;
    uint32_t oldRank = GetRank();
    auto add = [amount](uint32_t v) {
        // The sum is made in 64 bits so that neither end wraps before the clamp: 50 with an amount
        // of -80 gives 0, and the top is 100000000.
        int64_t r = static_cast<int64_t>(v) + amount;
        return static_cast<uint32_t>(r < 0 ? 0 : (r > 100000000 ? 100000000 : r));
    };
    experience = add(experience);
    totalExperience = add(totalExperience);
    uint32_t rank = GetRank();
    // The rank is compared from before and after the change. GainRank is called once with the
    // final rank, even if the award passes several, and a fall in rank calls nothing.
    if (rank > oldRank) GainRank(rank);
    cuiChar_RefreshExperience(this);
    if (netSession.IsServer()) {
        for (int s = 1; s < NETGAME_MAXPLAYERS; ++s)
            if (netSession.Player(s).IsConnected() && netSession.Player(s).pActor == this)
                netSession.SendPlayerStats(this);
    }
}

// Handles ids 57 (head model and portrait), 58 (head motions) and 59 (defaults and sheet). Returns
// 1 when applied and 0 otherwise. Id 58 needs a head model, so 57 has to come before it.
int GamePlayer::ApplyModifier(const GameTemplateModifier* m) {
    if (m->id == 57) {
        char name[GAMETEMPLATE_NAMELEN];
        m->StringValue(name);
        RenderModelInstance* head = renderModel_bStartup ? renderModel_CreateInstanceByName(name) : nullptr;
        // The new head is made before the old one is destroyed, so a name that fails leaves the
        // present head and portrait in place.
        if (!head) return 0;
        if (pHeadModel) pHeadModel->Destroy(1);
        pHeadModel = head;
        // The portrait is the bitmap named like the head model.
        if (char* dot = std::strrchr(name, '.')) *dot = 0;
        if (pPortrait) pPortrait->Release();
        pPortrait = renderBitmap_bStartup ? renderBitmap_Get(name, 0) : nullptr;
        return 1;
    }
    if (m->id == 58) {
        if (!pHeadModel || !gameMotion_bStartup) return 0;
        char name[GAMETEMPLATE_NAMELEN];
        m->StringValue(name);
        GameMotionSet* set = gameMotion_LoadSet(name);
        if (!set) return 0;
        // The motions need a mixer on the head. If none can be made, the newly loaded set is
        // released and the set already held stays.
        if (!pHeadModel->pMixer && !pHeadModel->CreateMixer(guid)) {
            set->Release();
            return 0;
        }
        if (pHeadMotionSet) pHeadMotionSet->Release();
        pHeadMotionSet = set;
        return 1;
    }
    if (m->id != 59) return 0;
    stdString_Copy(playerName, sizeof(playerName), "Fumpfblumen");
    for (int i = 0; i < ACTOR_NUMSTATS; ++i) {
        statMin[i] = 0.0f;
        // The two pools may go up to 1000, where the other stats end at 100.
        statMax[i] = (i == RPG_STAT_BLOODPOOL || i == RPG_STAT_MANAPOOL) ? 1000.0f : 100.0f;
    }
    // Index 6 (blood) and 9 (generation) are left out here, as they get their own values below.
    static const int kTwenty[] = {0, 1, 2, 3, 4, 5, 7, 8, 10};
    for (int i : kTwenty) SetStat(i, 20.0f);
    SetStat(RPG_STAT_GENERATION, 13.0f);
    for (int i = 11; i <= 14; ++i) SetStat(i, 20.0f);
    SetStat(RPG_STAT_BLOODRATING, 1.0f);
    SetStat(RPG_STAT_BLOODPOOL, 100.0f);
    SetStat(RPG_STAT_BLOOD, 100.0f);
    SetStat(RPG_STAT_MANAPOOL, 100.0f);
    SetStat(RPG_STAT_MANA, 100.0f);
    // A sheet adds cash to the party and creates items, so it is not read during a restore, a
    // location load or on a client. The defaults above are still set.
    if (mainSave_bRestoring || mainSave_bLoadingLocation || netSession.IsClient()) return 1;

    // Four characters longer than a template name, to leave room for ".npc".
    char name[GAMETEMPLATE_NAMELEN + 4];
    m->StringValue(name);
    // "hero" becomes "hero.npc", while a name with a dot anywhere is used as it stands.
    if (!std::strchr(name, '.')) std::strcat(name, ".npc");
    // Text mode: a sheet's lines may end in CR LF, which the line splitter
    // treats as white space.
    std::vector<uint8_t> bytes;
    if (!stdFile_LoadFile(name, FILE_CATEGORY_MISC, bytes)) return 1;  // a missing sheet leaves the defaults
    ReadSheetText(reinterpret_cast<const char*>(bytes.data()), bytes.size(), name);
    return 1;
}

void GamePlayer::ReadSheetText(const char* text, size_t size, const char* pFile) {
    size_t pos = 0;
    int lineNo = 0;
    while (pos < size) {
        ++lineNo;
        size_t end = pos;
        while (end < size && text[end] != '\n') ++end;
        // A longer line keeps its first 1024 characters; the rest is skipped.
        size_t len = end - pos;
        if (len > PLAYER_SHEETLINE) len = PLAYER_SHEETLINE;
        std::memcpy(gamePlayer_szSheetLine, text + pos, len);
        gamePlayer_szSheetLine[len] = 0;
        // Steps over the line feed. A last line without one ends exactly at size, which ends the
        // loop.
        pos = end < size ? end + 1 : end;

        const char* p = gamePlayer_szSheetLine;
        while (*p && IsSpace(*p)) ++p;
        // Blank lines and comments starting with # or // are skipped, but they have been counted,
        // so the reported numbers match the file.
        if (!*p || *p == '#' || (p[0] == '/' && p[1] == '/')) continue;
        // Source and target overlap in the same buffer, which memmove allows and memcpy does not.
        std::memmove(gamePlayer_szSheetLine, p, std::strlen(p) + 1);
        // The line changes nothing; the modder is told which and why.
        char keyword[SHEET_WORDLEN];
        // The keyword is copied before the line is applied, because the buffer is global and the
        // message is printed afterwards. The width of 31 leaves room for the closing zero.
        std::sscanf(gamePlayer_szSheetLine, "%31s", keyword);
        if (const char* why = ApplySheetLine()) {
            if (pFile) stdDebug_Printf(pFile, lineNo, "\"%s\": %s, line not taken\n", keyword, why);
            else stdDebug_Printf(nullptr, 0, "character sheet line %d, \"%s\": %s, line not taken\n", lineNo, keyword, why);
        }
    }
    // Done once after the last line; within the sheet just an equip line recomputes the stats
    // earlier.
    RecomputeStats();
    ReapplyEffects();
}

// Matches the first word, without regard to case, against the keywords, then the stat words, then
// the soak words and the two longer forms. The line is first split into local words, so nothing
// after that depends on the global buffer.
const char* GamePlayer::ApplySheetLine() {
    char w[SHEET_MAXWORDS][SHEET_WORDLEN];
    int n = SplitWords(gamePlayer_szSheetLine, w);
    if (n == 0) return "an empty line";
    const char* key = w[0];
    int64_t iv = 0;
    float fv = 0.0f;

    if (stdString_CompareNoCase(key, "name") == 0) {
        // "name John Smith" has three words and is refused, as a name cannot hold a space.
        if (n != 2) return "a name of one word is needed";
        stdString_Copy(playerName, sizeof(playerName), w[1]);
        return nullptr;
    }
    if (stdString_CompareNoCase(key, "clan") == 0) {
        if (n != 2) return "a clan of one word is needed";
        return SetClanByName(w[1]) ? nullptr : "no clan of that name";
    }
    if (stdString_CompareNoCase(key, "cash") == 0) {
        if (n != 2 || !ParseInt(w[1], &iv)) return "one whole number is needed";
        // The sheet's money goes to the party.
        rpgParty.SetCash(ClampU32(static_cast<int64_t>(rpgParty.cash) + iv));
        return nullptr;
    }
    if (stdString_CompareNoCase(key, "experience") == 0) {
        if (n != 2 || !ParseInt(w[1], &iv)) return "one whole number is needed";
        // Replaces the value instead of adding to it, and does not go through AwardExperience, so
        // no rank is gained here.
        experience = ClampU32(iv);
        return nullptr;
    }
    if (stdString_CompareNoCase(key, "totalexperience") == 0) {
        if (n != 2 || !ParseInt(w[1], &iv)) return "one whole number is needed";
        totalExperience = ClampU32(iv);
        return nullptr;
    }
    if (stdString_CompareNoCase(key, "health") == 0) {
        if (n != 2 || !ParseFloat(w[1], &fv)) return "one number is needed";
        SetHealth(fv, 0);
        return nullptr;
    }
    if (stdString_CompareNoCase(key, "maxhealth") == 0) {
        if (n != 2 || !ParseFloat(w[1], &fv)) return "one number is needed";
        maxHealth = fv;
        return nullptr;
    }
    for (int i = 0; i < ACTOR_NUMSTATS; ++i) {
        if (stdString_CompareNoCase(key, kStatWords[i]) != 0) continue;
        float lo, hi, base;
        if (n != 4 || !ParseFloat(w[1], &lo) || !ParseFloat(w[2], &hi) || !ParseFloat(w[3], &base))
            return "three numbers (least, most, base) are needed";
        // The limits go first and the base value last. For "strength 1 5 3" on a stat of 20, the
        // minimum leaves 20, the maximum brings it down to 5, and then the base is set to 3.
        SetStatMin(i, lo);
        SetStatMax(i, hi);
        SetBaseStat(i, base, 0);
        return nullptr;
    }
    for (int i = 0; i < DAMAGE_NUMTYPES; ++i) {
        if (stdString_CompareNoCase(key, kSoakWords[i]) != 0) continue;
        if (n != 2 || !ParseFloat(w[1], &fv)) return "one number is needed";
        SetBaseSoak(i, fv);
        return nullptr;
    }
    if (stdString_CompareNoCase(key, "discipline") == 0) {
        if (n < 3 || !ParseInt(w[2], &iv)) return "a discipline and a whole-number level are needed";
        RpgDisciplineInstance* d = AddDiscipline(w[1], 0);
        if (!d) return "no discipline of that name";
        // The level is held to -1..4, so 9 becomes 4. The fourth word, a hot slot, is optional:
        // one that is no number or out of range is passed over and the line still counts as taken.
        SetDisciplineLevel(w[1], static_cast<int32_t>(iv < -1 ? -1 : (iv > 4 ? 4 : iv)), 0);
        int64_t slot = 0;
        if (n >= 4 && ParseInt(w[3], &slot) && slot >= -1 && slot < DISCIPLINE_NUMHOTSLOTS)
            d->slot = static_cast<int32_t>(slot);
        return nullptr;
    }
    if (stdString_CompareNoCase(key, "item") == 0) {
        if (n != 3) return "a template and a place (main, belt or equip) are needed";
        GameTemplate* t = gameutilTemplate_Find(w[1]);
        if (!t) return "no template of that name";
        GameThing* thing = gameThing_CreateFromTemplate(t);
        if (!thing) return "the template makes no thing";
        thing->Finalize();
        // A refused item is in no world and carried by nobody: once destroyed
        // it goes at the end of the frame.
        if (!thing->IsItem()) {
            thing->Destroy(1);
            return "the template makes no item";
        }
        GameItem* item = static_cast<GameItem*>(thing);
        mathMatrix_Identity(&item->matrix);
        // Stays 0 when the place is neither main nor belt, which sends the item on to the equip
        // test.
        uint32_t grid = 0;
        if (stdString_CompareNoCase(w[2], "main") == 0) grid = ICON_FLAGID_MAIN;
        else if (stdString_CompareNoCase(w[2], "belt") == 0) grid = ICON_FLAGID_BELT;
        if (grid) {
            if (!PlaceItemInGrid(item, grid, 0)) {
                item->Destroy(1);
                return "no room for the item there";
            }
            return nullptr;
        }
        if (stdString_CompareNoCase(w[2], "equip") == 0) {
            // ReadSheetText recomputes only after the last line, so an item worn midway needs this
            // for the stat lines above it to count.
            RecomputeStats();
            // The slot comes from the wear slots the item's icon accepts; an
            // item without an icon has no slot to go to.
            uint32_t accepted = item->pIcon ? item->pIcon->iconGrids : 0;
            uint32_t slot = 0;
            // Takes the lowest accepted slot of the nine: with bits 2 and 4 set (0x14) the item
            // goes to 0x4.
            for (uint32_t bit = 0; bit < 9; ++bit) {
                if (accepted & (1u << bit)) {
                    slot = 1u << bit;
                    break;
                }
            }
            if (!slot || EquipItem(item, slot, 0, 0) != ACTION_RESULT_STARTED) {
                item->RemoveFromInventory(0, 1);
                item->Destroy(1);
                return "the item cannot be worn";
            }
            // The icon cannot be null here, since a slot was found only by way of it.
            item->pIcon->column = 0;
            item->pIcon->row = 0;
            return nullptr;
        }
        // Any other place word leaves the item with nowhere to be: it is
        // freed rather than left unowned.
        item->Destroy(1);
        return "the place is not main, belt or equip";
    }
    return "an unknown keyword";
}

int GamePlayer::ParseStats() { return ApplySheetLine() ? 0 : 1; }

// Swaps a weapon the player already carries into the hand and puts the old one in the inventory.
// Returns 0, with nothing moved, for null, the weapon in hand, one owned by another or one that
// may not be worn.
int GamePlayer::EquipWeapon(GameWeapon* w) {
    if (!w || w == pWeapon || w->pOwner != this || !CanEquipItem(w)) return 0;
    // The new weapon leaves the inventory first, so that the room it took is free for the old one.
    if (!w->RemoveFromInventory(0, 0)) return 0;
    // The unarmed weapon is no carried item, so it is not put away.
    GameWeapon* old = (pWeapon && pWeapon != pUnarmedWeapon) ? pWeapon : nullptr;
    if (old) {
        STD_ASSERT(old->curGrid == ICON_FLAGID_RWEAPON);
        old->RemoveFromInventory(0, 0);
        if (!PickUpItem(old, 0)) {
            // No room for the old weapon: everything goes back as it was.
            STD_ASSERT(PickUpItem(w, 0));
            EquipItem(old, ICON_FLAGID_RWEAPON, 0, 0);
            return 0;
        }
    }
    EquipItem(w, ICON_FLAGID_RWEAPON, 0, 0);
    return 1;
}
