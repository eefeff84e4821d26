/*
 * Turns motion-set text files into shared, reference-counted sets of animations, tags and mouth
 * shapes, and plays them on model instances. Startup comes first, since it fills the motion names
 * and creates the table of loaded sets. A load takes a set from that table or has the reader turn
 * each line's words into ids, then copies the result into the set's arrays. The play methods
 * choose a line by motion id and hand its track to the instance's mixer; the thing methods on top
 * also keep the motion partner and return the playing time in milliseconds.
 */
#include "Game/Gamelib/gameMotion.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Game/Gamelib/gameThing.h"
#include "Render/renderKeyframe.h"
#include "Render/renderModel.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdHashtable.h"
#include "base/stdPath.h"
#include "base/stdString.h"
#include "math/mathMisc.h"

// 1 from a successful startup until shutdown; a failed startup leaves it 0, so startup can be
// tried again.
uint32_t gameMotion_bStartup = 0;

namespace {

// Counts the terminating zero, so motion names and set names have at most 31 characters.
constexpr size_t GAMEMOTION_NAMELEN = 32;
// A motion set is a few hundred short lines; anything far larger is not one.
constexpr size_t GAMEMOTION_MAXFILEBYTES = 1u << 20;

// Loaded sets by the name they were asked for. The table's entry is not counted as a reference; a
// set takes itself out when its last holder releases it.
StdHashtable* gameMotion_pTable = nullptr;
// Indexed by motion id. Entry 0 stays empty because id 0 means no motion, and an empty entry marks
// an id without a name.
char gameMotion_aMotionNames[GAMEMOTION_NUMMOTIONS + 1][GAMEMOTION_NAMELEN];

// A suffix's position is its offset from the family's first id, so the order is fixed: "_gun" is
// 5, which makes "run_gun" 17 + 5 = 22.
const char* const kStanceSuffixes[16] = {"",          "_onehand", "_axe2",     "_sword2",   "_polearm", "_gun",
                                         "_gun2",     "_bow",     "_shotgun",  "_crossbow", "_rocket",  "_chainsaw",
                                         "_chaingun", "_util",    "_util_onehand", "_util_gun"};

// A motion with one id per stance: the name is the stem plus a suffix, and the ids run on from the
// first in suffix order.
struct StanceFamily {
    const char* stem;
    uint32_t first;
    uint32_t numSuffixes;
};
// hurt takes only the first 13 suffixes, up to "_chaingun" at 233; a 14th would land on 234, which
// is frenzy.
const StanceFamily kStanceFamilies[] = {{"walk", 1, 16},    {"run", 17, 16},   {"stand", 33, 16}, {"idle", 49, 16},
                                        {"dodge", 169, 16}, {"limp", 195, 16}, {"hurt", 221, 13}};

// Numbered runs: stem + 1..count from the first id.
struct NumberedRun {
    const char* stem;
    uint32_t first;
    uint32_t count;
    uint32_t from;  // the number of the first id
};
// A stem may come back with a later block of ids, its numbers going on from the block before:
// special14 is in the block from 211 that starts at 11, so its id is 211 + 3 = 214.
const NumberedRun kNumberedRuns[] = {
    {"special", 140, 5, 1},  {"gesture", 152, 5, 1},  {"action", 157, 10, 1},  {"special", 185, 5, 6},
    {"gesture", 190, 5, 6},  {"special", 211, 10, 11}, {"throw", 237, 5, 1},   {"thrown", 242, 5, 1},
    {"special", 251, 5, 21},
};

struct NamedMotion {
    uint32_t id;
    const char* name;
};
const NamedMotion kNamedMotions[] = {
    {65, "claw"},          {66, "swordslash"},      {67, "swordslash2"},     {68, "swordthrust"},
    {69, "swordthrust2"},  {70, "bluntbash"},       {71, "bluntbash2"},      {72, "bow"},
    {73, "crossbow"},      {74, "daggerstab"},      {75, "daggercut"},       {76, "swing"},
    {77, "pistol"},        {78, "rifleaimed"},      {79, "shotgun"},         {80, "machinegun"},
    {81, "rocket"},        {82, "stake"},           {83, "throw"},           {84, "polethrust"},
    {85, "poleslash"},     {86, "bluntslash"},      {87, "bluntslash2"},     {88, "clawspecial"},
    {89, "punch"},         {90, "chainsaw"},        {91, "toss"},            {92, "uzi"},
    {93, "flamethrower"},  {94, "chaingun"},        {95, "util_swordslash"}, {96, "util_swordthrust"},
    {97, "util_bluntbash"}, {98, "util_daggerstab"}, {99, "util_daggercut"}, {100, "util_swing"},
    {101, "util_pistol"},  {102, "util_stake"},     {103, "util_throw"},     {104, "util_bluntslash"},
    {105, "util_punch"},   {106, "util_toss"},      {107, "util_uzi"},       {108, "block1h"},
    {109, "block2h"},      {110, "parry1h"},        {111, "parry2h"},        {112, "shield"},
    {113, "duck"},         {114, "damagelight"},    {115, "damagemed"},      {116, "damageheavy"},
    {117, "talk"},         {118, "listen"},         {119, "feed"},           {120, "embraced"},
    {121, "deathquick"},   {122, "deathslow"},      {123, "deathdramatic"},  {124, "deahtsun"},
    {125, "deathstaked"},  {126, "deathclawed"},    {127, "create"},         {128, "feeding"},
    {129, "draining"},     {130, "feedrelease"},    {131, "feederdrained"},  {132, "deathdrained"},
    {133, "feedreleased"}, {134, "feedwrist"},      {135, "embracedwrist"},  {136, "feedingwrist"},
    {137, "drainingwrist"}, {138, "feedreleasewrist"}, {139, "feedreleasedwrist"}, {145, "spell"},
    {146, "handsspell"},   {147, "throwspell"},     {148, "spitspell"},      {149, "awaken"},
    {150, "unstake"},      {151, "unstaked"},       {167, "confused"},       {168, "crouch"},
    {234, "frenzy"},       {235, "humanitylost"},   {236, "feedfailed"},     {247, "throwmiss"},
    {248, "standup"},      {249, "turnleft"},       {250, "turnright"},      {256, "staked"},
    {257, "hidden"},
};

// Position plus one is the head motion's id, so a new name in the middle would shift the ids after
// it.
const char* const kHeadMotionNames[GAMEMOTION_NUMHEADMOTIONS] = {
    "head_idle", "head_hurt", "head_torpor", "head_feed", "head_staked", "head_frenzy", "head_impact", "head_bite"};

// Position plus one is the tag id: Root is 1 and Head is 19.
const char* const kTagNames[GAMEMOTION_NUMTAGS] = {
    "Root",      "LHip",     "LKnee",  "LAnkle", "LFoot",  "RHip",      "RKnee",  "RAnkle", "RFoot",
    "BTunic1",   "BTunic2",  "BTunic3", "FTunic1", "FTunic2", "Back1",   "Back2",  "Chest",  "Neck",
    "Head",      "Helmet",   "Jaw",    "RShoulder", "RElbow", "RWrist",  "RFingers", "Weapon", "LShoulder",
    "LElbow",    "LWrist",   "LFingers", "Shield", "MCape1", "Scabbard", "User0", "User1",  "User2",
    "User3",     "User4",    "User5",  "User6",  "User7",  "User8",     "User9"};

struct FlagWord {
    const char* word;
    uint32_t bit;
};
// The option words a motion line may carry after its animation; their bits are combined into the
// line's flags.
const FlagWord kFlagWords[GAMEMOTION_NUMFLAGWORDS] = {
    {"noloop", GAMEMOTION_FLAG_NOLOOP},       {"movespeed", GAMEMOTION_FLAG_MOVESPEED},
    {"highpriority", GAMEMOTION_FLAG_HIGHPRIORITY}, {"lowpriority", GAMEMOTION_FLAG_LOWPRIORITY},
    {"endpause", GAMEMOTION_FLAG_ENDPAUSE},   {"endtag", GAMEMOTION_FLAG_ENDTAG},
    {"nofadein", GAMEMOTION_FLAG_NOFADEIN},   {"nofadeout", GAMEMOTION_FLAG_NOFADEOUT},
    {"variable", GAMEMOTION_FLAG_VARIABLE},   {"special", GAMEMOTION_FLAG_SPECIAL},
    {"fidget", GAMEMOTION_FLAG_FIDGET},
};

// Builds the id-to-name array from the three tables. Nothing here checks an id against the array,
// so every id in the tables must stay within GAMEMOTION_NUMMOTIONS.
void gameMotion_FillNames()
{
    std::memset(gameMotion_aMotionNames, 0, sizeof gameMotion_aMotionNames);
    for (const StanceFamily& f : kStanceFamilies)
        for (uint32_t s = 0; s < f.numSuffixes; ++s)
            std::snprintf(gameMotion_aMotionNames[f.first + s], GAMEMOTION_NAMELEN, "%s%s", f.stem,
                          kStanceSuffixes[s]);
    for (const NumberedRun& r : kNumberedRuns)
        for (uint32_t i = 0; i < r.count; ++i)
            std::snprintf(gameMotion_aMotionNames[r.first + i], GAMEMOTION_NAMELEN, "%s%u", r.stem, r.from + i);
    for (const NamedMotion& m : kNamedMotions)
        stdString_Copy(gameMotion_aMotionNames[m.id], GAMEMOTION_NAMELEN, m.name);
}

// The blank-separated tokens of one line.
std::vector<std::string> gameMotion_Tokens(const char* line, size_t length)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < length) {
        while (i < length && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n')) ++i;
        size_t start = i;
        while (i < length && !(line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n')) ++i;
        // Blanks at the end of the line leave an empty last token, which is not kept.
        if (i > start) out.emplace_back(line + start, i - start);
    }
    return out;
}

// A whole token that is an integer.
bool gameMotion_ParseInt(const std::string& token, long* out)
{
    const char* s = token.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would make a
    // good number fail.
    errno = 0;
    long v = std::strtol(s, &end, 10);
    // Refuses a token with no digits, one with text after the number such as "12a", and a value
    // out of range for long. The output is left as it was.
    if (end == s || *end || errno) return false;
    *out = v;
    return true;
}

// A whole token that is a finite number: a NaN or infinity here would spread
// through every pose and matrix built from the bone.
bool gameMotion_ParseFloat(const std::string& token, float* out)
{
    const char* s = token.c_str();
    char* end = nullptr;
    errno = 0;
    float v = std::strtof(s, &end);
    // strtof takes "nan" and "inf" as valid input without an error, so they need the separate
    // finite test.
    if (end == s || *end || errno || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// Collects one file's lines. Motions and tags gather in vectors because their number is known only
// at the end; mouth shapes go straight into the set. A line that cannot be read is dropped without
// a message and the rest still loads.
struct GameMotionReader {
    std::vector<GameMotion> motions;
    std::vector<GameMotionTag> tags;
    GameMotionSet* pSet;

    void TagLine(const std::vector<std::string>& t)
    {
        // tag NAME BONE [X Y Z]
        if (t.size() < 3 || tags.size() >= GAMEMOTION_MAXTAGLINES) return;
        uint32_t id = gameMotion_FindTagId(t[1].c_str());
        // Tag ids start at 1, so 0 from the lookup means an unknown name.
        long bone = 0;
        // A bone is an index into the model's bones.
        if (!id || !gameMotion_ParseInt(t[2], &bone) || bone < 0 || bone > 0xFFFF) return;
        GameMotionTag tag = {id, static_cast<uint32_t>(bone), {0.0f, 0.0f, 0.0f}};
        if (t.size() >= 4) {
            // The offset is all or nothing: 3 tokens leave it zero, 4 or 5 drop the line, and 6 or
            // more read three numbers and ignore what follows.
            if (t.size() < 6) return;  // some but not all of the offset
            if (!gameMotion_ParseFloat(t[3], &tag.offset.x) || !gameMotion_ParseFloat(t[4], &tag.offset.y) ||
                !gameMotion_ParseFloat(t[5], &tag.offset.z))
                return;
        }
        tags.push_back(tag);
    }

    // The vector must be one token without blanks, because the line is already split at them. A
    // second line for the same letter replaces the first.
    void MouthLine(const std::vector<std::string>& t)
    {
        // mouth LETTER BONE (X,Y,Z)
        if (t.size() < 4 || t[1].size() != 1) return;
        char letter = stdString_FoldChar(t[1][0]);
        // The letter picks the shape: a is 0 and i is 8, folded first so that either case works.
        if (letter < 'a' || letter > 'i') return;
        long bone = 0;
        if (!gameMotion_ParseInt(t[2], &bone)) return;
        float v[3];
        // %n is reached only once the closing bracket has matched. For "(1,2,3" sscanf still
        // returns 3, but used stays -1; comparing it with the token's size refuses text after the
        // bracket.
        int used = -1;
        if (std::sscanf(t[3].c_str(), "(%f,%f,%f)%n", &v[0], &v[1], &v[2], &used) != 3 || used < 0 ||
            static_cast<size_t>(used) != t[3].size())
            return;
        for (float f : v)
            if (!std::isfinite(f)) return;
        GameMouthShape& m = pSet->mouth[letter - 'a'];
        m.bone = static_cast<uint8_t>(bone);
        m.a = {v[0], v[1], v[2]};
        // The blend adds a and b together, so a shape read from a file moves its bone by twice the
        // written angles at full weight.
        m.b = m.a;
    }

    void MotionLine(const std::vector<std::string>& t)
    {
        // MOTION ANIM [FLAGWORD ...]
        uint32_t id = gameMotion_FindMotionId(t[0].c_str());
        // Body names are tried first. Head ids are 1 to 8, the same numbers as the first walk ids,
        // so an id alone does not tell which table it came from.
        if (!id) id = gameMotion_FindHeadMotionId(t[0].c_str());
        if (!id || t.size() < 2) return;
        // Lines past the table's size are dropped, before taking an animation.
        if (motions.size() >= GAMEMOTION_MAXMOTIONLINES) return;
        // The reference taken here passes to the motions vector and then to the set, which
        // releases it when it is freed. Every check that can drop the line for other reasons must
        // come before this.
        RenderKeyframe* anim = renderKeyframe_Get(t[1].c_str(), 0);
        if (!anim) return;
        uint32_t flags = 0;
        // An unknown word gives 0 and so changes nothing.
        for (size_t i = 2; i < t.size(); ++i) flags |= gameMotion_FindFlagWord(t[i].c_str());
        motions.push_back({id, anim, flags});
    }

    void Line(const char* line, size_t length)
    {
        // Only a semicolon in the very first column marks a comment line here.
        if (length == 0 || line[0] == ';') return;
        std::vector<std::string> t = gameMotion_Tokens(line, length);
        if (t.empty()) return;
        // "tag" and "mouth" are taken before the motion names, so neither word can serve as a
        // motion name.
        if (stdString_CompareNoCase(t[0].c_str(), "tag") == 0) TagLine(t);
        else if (stdString_CompareNoCase(t[0].c_str(), "mouth") == 0) MouthLine(t);
        else MotionLine(t);
    }
};

// Releases the tracks before the array that holds them. It does not touch the table, so a set that
// is listed there must be removed first.
void gameMotion_Free(GameMotionSet* s)
{
    for (uint32_t i = 0; s->aMotions && i < s->numMotions; ++i)
        if (STD_ASSERT(s->aMotions[i].pTrack)) s->aMotions[i].pTrack->Release();
    delete[] s->aMotions;
    delete[] s->aTags;
    delete s;
}

}  // namespace

// Ignores case and returns 0 for no match. Unnamed ids are skipped, or an empty word would match
// one. Until startup has filled the names, it finds nothing.
uint32_t gameMotion_FindMotionId(const char* pWord)
{
    if (!pWord) return 0;
    for (uint32_t id = 1; id <= GAMEMOTION_NUMMOTIONS; ++id)
        if (gameMotion_aMotionNames[id][0] && stdString_CompareNoCase(gameMotion_aMotionNames[id], pWord) == 0)
            return id;
    return 0;
}

uint32_t gameMotion_FindHeadMotionId(const char* pWord)
{
    if (!pWord) return 0;
    for (uint32_t i = 0; i < GAMEMOTION_NUMHEADMOTIONS; ++i)
        if (stdString_CompareNoCase(kHeadMotionNames[i], pWord) == 0) return i + 1;
    return 0;
}

uint32_t gameMotion_FindTagId(const char* pWord)
{
    if (!pWord) return 0;
    for (uint32_t i = 0; i < GAMEMOTION_NUMTAGS; ++i)
        if (stdString_CompareNoCase(kTagNames[i], pWord) == 0) return i + 1;
    return 0;
}

// Returns the word's bit, or 0 when the word is unknown, so callers can OR the result without a
// test.
uint32_t gameMotion_FindFlagWord(const char* pWord)
{
    if (!pWord) return 0;
    for (const FlagWord& f : kFlagWords)
        if (stdString_CompareNoCase(f.word, pWord) == 0) return f.bit;
    return 0;
}

const char* gameMotion_GetMotionName(uint32_t id)
{
    if (id == 0 || id > GAMEMOTION_NUMMOTIONS || !gameMotion_aMotionNames[id][0]) return nullptr;
    return gameMotion_aMotionNames[id];
}

int gameMotion_Startup()
{
    // A second startup reports success and keeps the existing table with its sets.
    if (!STD_ASSERT(!gameMotion_bStartup)) return 1;
    gameMotion_FillNames();
    gameMotion_pTable = stdHashtable_Create(256, "gameMotion");
    if (!gameMotion_pTable) return 0;
    gameMotion_bStartup = 1;
    return 1;
}

void gameMotion_Shutdown()
{
    if (!STD_ASSERT(gameMotion_bStartup)) return;
    // Sets still referenced stay allocated: their holders keep pointers.
    stdHashtable_Destroy(gameMotion_pTable);
    // A set released after shutdown sees the null pointer and is freed without using the destroyed
    // table.
    gameMotion_pTable = nullptr;
    gameMotion_bStartup = 0;
}

// Each successful call gives the caller one reference, to be given back with Release. The key is
// the name exactly as passed, so asking for one file with and without its extension makes two
// sets.
GameMotionSet* gameMotion_LoadSet(const char* pName)
{
    if (!STD_ASSERT(pName)) return nullptr;
    // The set is kept under its name: a longer one would be kept cut and
    // never be found again by the name it was asked for.
    if (!*pName || std::strlen(pName) >= GAMEMOTION_NAMELEN) return nullptr;
    if (gameMotion_pTable) {
        if (GameMotionSet* s = static_cast<GameMotionSet*>(stdHashtable_Find(gameMotion_pTable, pName))) {
            ++s->refCount;
            return s;
        }
    }

    // A name has up to 31 characters; ".kms" and the terminating zero make 36, within the 40 here.
    char path[GAMEMOTION_NAMELEN + 8];
    stdString_Copy(path, sizeof path, pName);
    if (!stdPath_GetExtension(path)) stdPath_AddExtension(path, sizeof path, "kms");
    std::vector<uint8_t> bytes;
    if (!stdFile_LoadFile(path, FILE_CATEGORY_MOTIONS, bytes, GAMEMOTION_MAXFILEBYTES)) return nullptr;

    GameMotionSet* s = new (std::nothrow) GameMotionSet{};
    if (!s) return nullptr;
    GameMotionReader reader;
    reader.pSet = s;
    // The file's bytes have no terminating zero, so lines are passed on with their length.
    const char* text = reinterpret_cast<const char*>(bytes.data());
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = pos;
        while (end < bytes.size() && text[end] != '\n') ++end;
        // A line is read up to its first 511 characters; the rest is dropped.
        size_t length = end - pos;
        if (length > GAMEMOTION_LINELEN) length = GAMEMOTION_LINELEN;
        reader.Line(text + pos, length);
        // Steps over the newline. A last line without one has already been read, and pos then lies
        // past the end and stops the loop.
        pos = end + 1;
    }

    s->numMotions = static_cast<uint32_t>(reader.motions.size());
    if (s->numMotions) {
        s->aMotions = new (std::nothrow) GameMotion[s->numMotions];
        if (!s->aMotions) {
            // The set has no array yet, so gameMotion_Free could not reach these tracks; they are
            // released here instead.
            for (GameMotion& m : reader.motions) m.pTrack->Release();
            s->numMotions = 0;
            gameMotion_Free(s);
            return nullptr;
        }
        // Moves the track references along with the bytes: the vector does not release its
        // pointers when it goes, so no extra count is taken.
        std::memcpy(s->aMotions, reader.motions.data(), s->numMotions * sizeof(GameMotion));
    }
    s->numTags = static_cast<uint32_t>(reader.tags.size());
    if (s->numTags) {
        s->aTags = new (std::nothrow) GameMotionTag[s->numTags];
        if (!s->aTags) {
            // The motions are already in the set at this point, so gameMotion_Free releases their
            // tracks.
            s->numTags = 0;
            gameMotion_Free(s);
            return nullptr;
        }
        std::memcpy(s->aTags, reader.tags.data(), s->numTags * sizeof(GameMotionTag));
    }
    stdString_Copy(s->name, sizeof s->name, pName);
    s->refCount = 1;
    // Listed only once complete, so a failed load leaves no entry. Without a table the set still
    // works, but each load of the name reads the file again.
    if (gameMotion_pTable) stdHashtable_Insert(gameMotion_pTable, s->name, s);
    return s;
}

// Gives back one reference and frees the set with the last one, after which the caller's pointer
// is dead. The result is 1 in either case.
int GameMotionSet::Release()
{
    if (!STD_ASSERT(refCount > 0)) return 1;
    if (--refCount) return 1;
    // The name may now belong to another set, for instance one loaded after a shutdown and new
    // startup, so only an entry that is this very set is removed. It must happen before the free,
    // since the name is stored in the set.
    if (gameMotion_pTable && stdHashtable_Find(gameMotion_pTable, name) == this)
        stdHashtable_Remove(gameMotion_pTable, name);
    gameMotion_Free(this);
    return 1;
}

// Returns a line's index, or -1 when the id has none. Asking for a special gives the first special
// line with the id, or falls back to the ordinary search. That search picks at random among
// neighbouring lines, so two calls may differ.
int GameMotionSet::FindMotion(uint32_t id, int bSpecial) const
{
    if (bSpecial) {
        for (uint32_t i = 0; i < numMotions; ++i)
            if (aMotions[i].id == id && (aMotions[i].flags & GAMEMOTION_FLAG_SPECIAL)) return static_cast<int>(i);
    }
    uint32_t first = 0;
    while (first < numMotions && aMotions[first].id != id) ++first;
    if (first == numMotions) return -1;
    // The variants are the run of lines with this id from the first one on;
    // a special line ends the run.
    uint32_t n = 0;
    while (first + n < numMotions && aMotions[first + n].id == id && !(aMotions[first + n].flags & GAMEMOTION_FLAG_SPECIAL))
        ++n;
    // n is 0 when the first line with the id is itself special; that line is then returned.
    if (n <= 1) return static_cast<int>(first);
    float r = static_cast<float>(mathMisc_Rand()) / static_cast<float>(MATHMISC_RAND_MAX);
    // With 3 variants and r = 0.5 this is 1.5, cut to 1: the second variant.
    uint32_t pick = static_cast<uint32_t>(r * static_cast<float>(n));
    if (pick >= n) pick = n - 1;  // r = 1 gives the last variant
    return static_cast<int>(first + pick);
}

// Returns 0 when there is no mixer or the index is out of range, otherwise the mixer's own result.
// Extra flags can only add to those of the line, not clear them.
int GameMotionSet::PlayMotionIndex(RenderModelInstance* pInstance, int index, int bBase, float rate,
                                   uint32_t extraFlags) const
{
    if (!pInstance || !pInstance->pMixer) return 0;
    if (index < 0 || static_cast<uint32_t>(index) >= numMotions) return 0;
    const GameMotion& m = aMotions[index];
    uint32_t flags = m.flags | extraFlags;
    return bBase ? pInstance->pMixer->SetMotion(m.pTrack, rate, flags)
                 : pInstance->pMixer->SetAction(m.pTrack, rate, flags);
}

int GameMotionSet::PlayMotion(RenderModelInstance* pInstance, uint32_t id, int bBase, float rate,
                              uint32_t extraFlags) const
{
    if (!pInstance || !pInstance->pMixer) return 0;
    // Id 0 asks for no motion, which counts as success and leaves the mixer alone.
    if (id == 0) return 1;
    int index = FindMotion(id, 0);
    if (index < 0) return 0;
    return PlayMotionIndex(pInstance, index, bBase, rate, extraFlags);
}

// The length in frames, loading the track if needed. A bad index and a failed load both give 0.
float GameMotionSet::GetDuration(int index) const
{
    if (index < 0 || static_cast<uint32_t>(index) >= numMotions) return 0.0f;
    RenderKeyframe* k = aMotions[index].pTrack;
    if (!k || !k->Load()) return 0.0f;
    return k->duration;
}

namespace {
// Frames at a rate in frames per second, as whole milliseconds; 0 for a rate
// that would not give a real length.
uint32_t gameMotion_FramesToMs(float frames, float rate)
{
    // Written as a negated test so that NaN is refused too, along with zero and negative rates.
    if (!(rate > 0.0f)) return 0;
    // 45 frames at a rate of 30 give 1500 ms; 10 frames at 24 give 416.67, cut to 416. A result
    // too large for 32 bits is held at the maximum, because converting it would be undefined.
    double ms = static_cast<double>(frames) * 1000.0 / static_cast<double>(rate);
    if (!(ms >= 0.0)) return 0;
    if (ms >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(ms);
}
}  // namespace

uint32_t GameMotionSet::GetLength(int index, float speed) const
{
    if (!STD_ASSERT(speed != 0.0f)) return 0;
    return gameMotion_FramesToMs(GetDuration(index), speed);
}

// The first line with the tag wins; later ones for the same tag are not reached.
int GameMotionSet::FindTag(uint32_t tagId) const
{
    for (uint32_t i = 0; i < numTags; ++i)
        if (aTags[i].id == tagId) return static_cast<int>(i);
    return -1;
}

int32_t GameMotionSet::GetTagBone(uint32_t tagId) const
{
    int i = FindTag(tagId);
    return i < 0 ? -1 : static_cast<int32_t>(aTags[i].bone);
}

void GameMotionSet::BlendMouth(RenderModelInstance* pModel, uint32_t shape1, uint32_t shape2, float lerp) const
{
    if (!STD_ASSERT(pModel) || !STD_ASSERT(shape1 < MOUTH_NUMSHAPES) || !STD_ASSERT(shape2 < MOUTH_NUMSHAPES))
        return;
    if (!STD_ASSERT(pModel->pMixer) || !STD_ASSERT(lerp >= 0.0f) || !STD_ASSERT(lerp <= 1.0f)) return;
    RenderKeyframeMixer* mixer = pModel->pMixer;
    // Evaluated at most once a frame, so what is added here stays in the pose.
    mixer->Evaluate();
    auto add = [mixer](const GameMouthShape& m, float w) {
        // The file's bone is not checked against the model when it is read.
        if (m.bone >= mixer->numBones) return;
        Angles3& r = mixer->aCurRotation[m.bone];
        for (int k = 0; k < 3; ++k) r[k] += w * (m.a[k] + m.b[k]);
    };
    float w = 1.0f - lerp;
    if (w != 0.0f) add(mouth[shape1], w);
    if (lerp != 0.0f) add(mouth[shape2], lerp);
}

// ---------------------------------------------------------------- things

int32_t GameThing::PlayMotionByIndex(int index, int bBase, float rate)
{
    return PlayMotionIndexWith(index, bBase, rate, 0, nullptr, 0);
}

int32_t GameThing::PlayMotion(uint32_t id, int bBase, float rate)
{
    if (!pMotionSet || !pRenderModel || !pRenderModel->pMixer) return -1;
    // The variant is chosen once and passed on as an index, so the time returned belongs to the
    // variant that plays. Id 0 is on no line and gives -1 here, unlike in the set's own
    // PlayMotion.
    return PlayMotionIndexWith(pMotionSet->FindMotion(id, 0), bBase, rate, 0, nullptr, 0);
}

// Plays a motion shared with another thing. The partner is stored even when it is null or the
// motion is a base one.
int32_t GameThing::PlayActionMotion(GameThing* pPartner, uint32_t id, int bBase, float rate)
{
    if (!pMotionSet || !pRenderModel || !pRenderModel->pMixer) return -1;
    return PlayMotionIndexWith(pMotionSet->FindMotion(id, 0), bBase, rate, GAMEMOTION_ACTIONMOTION_FLAGS, pPartner,
                               1);
}

// Returns the playing time in milliseconds, or -1 if nothing was started. 0 means it was started
// but has no known length, as with a rate of 0.
int32_t GameThing::PlayMotionIndexWith(int index, int bBase, float rate, uint32_t extraFlags, GameThing* pPartner,
                                       int bSetPartner)
{
    if (!pMotionSet || !pRenderModel || !pRenderModel->pMixer || index < 0) return -1;
    if (!pMotionSet->PlayMotionIndex(pRenderModel, index, bBase, rate, extraFlags)) return -1;
    // Reached only after the mixer took the motion, so a failed call keeps the old partner.
    // Without bSetPartner an action clears the partner and a base motion leaves it.
    if (bSetPartner) pMotionPartner = pPartner;
    else if (!bBase) pMotionPartner = nullptr;
    uint32_t ms = gameMotion_FramesToMs(pMotionSet->GetDuration(index), rate);
    // Held at the largest int32_t, as a longer time would turn negative and look like the -1 of a
    // failure.
    return ms > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(ms);
}
