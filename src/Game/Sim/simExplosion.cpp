/*
 * Reads timed explosion scripts into shared records and plays them back, event by event, on
 * running explosions. GetData turns a file into a record: it empties the load buffer, lets
 * ParseLine append one event per accepted line, copies the buffer into a new record and registers
 * it under the file name, so a later request finds it in the table. Update walks an explosion's
 * record by its nextEvent index and hands due events to RunEvent. Startup must come before Open,
 * and lookups return null until Open has succeeded. The load buffer is shared static storage, so
 * one script is loaded at a time.
 */
#include "Game/Sim/simExplosion.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "Game/Gamelib/gameExplosion.h"
#include "Game/Gamelib/gameProjectile.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Sim/simAnimate.h"
#include "Game/Sim/simCombat.h"
#include "Gameutil/gameutilTemplate.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdHashtable.h"
#include "math/mathMisc.h"
#include "math/mathVector.h"

int simExplosion_bStartup = 0;
int simExplosion_bOpen = 0;

namespace {

// Maps a script's file name to its slot in g_aRecords; it exists from a successful Open until
// Close.
StdHashtable* g_pHash = nullptr;
// The location's table; an explosion made with a record keeps its own share.
std::shared_ptr<SimExplosionData> g_aRecords[SIMEXPLOSION_MAX_EXPLOSIONS];
// Slots 0 to g_numRecords - 1 are filled in order of registration and emptied together by Close,
// so a slot number stays good while the location is open.
int g_numRecords = 0;
// Why ParseWords refused its line when the reason is worth telling.
const char* g_pRefusal = nullptr;

// The load buffer. Row i of g_aParsedNames belongs to event i here, so the two must be cleared and
// copied together.
SimExplosionEvent g_aParsed[SIMEXPLOSION_MAX_EVENTS];
int g_numParsed = 0;

// One line cut into words: w[0] is the event's time, w[1] the command, the rest its arguments.
// Words past count are empty strings, which the readers below rely on.
struct Words {
    char w[SIMEXPLOSION_MAX_WORDS][SIMEXPLOSION_WORD_LEN];
    int count;
};

// Splits on white space. A word of 40 characters keeps its first 31 and the rest is consumed, so
// it doesn't spill into the next word; words after the sixteenth are dropped.
void SplitWords(const char* pLine, Words* pOut)
{
    // Zeroing the whole struct ends every word, as the copy below writes no terminator, and makes
    // missing arguments read as empty.
    memset(pOut, 0, sizeof(*pOut));
    const char* p = pLine;
    while (*p && pOut->count < SIMEXPLOSION_MAX_WORDS) {
        while (*p && isspace(static_cast<unsigned char>(*p))) ++p;
        if (!*p) break;
        char* dst = pOut->w[pOut->count++];
        int n = 0;
        while (*p && !isspace(static_cast<unsigned char>(*p))) {
            if (n < SIMEXPLOSION_WORD_LEN - 1) dst[n++] = *p;
            ++p;
        }
    }
}

// An integer word; an empty or non-numeric word reads as 0. Values are held
// to the 32-bit range so the absolute value of any word is defined.
int32_t ReadInt(const char* s)
{
    errno = 0;
    long long v = strtoll(s, nullptr, 10);
    if (v > INT32_MAX) v = INT32_MAX;
    // The lower bound is -INT32_MAX, not INT32_MIN, because ReadAbsInt negates the result:
    // -2147483648 is held to -2147483647, whose negation still fits.
    if (v < -INT32_MAX) v = -INT32_MAX;
    return static_cast<int32_t>(v);
}

// Drops the sign, so a time of -250 reads as 250.
uint32_t ReadAbsInt(const char* s)
{
    int32_t v = ReadInt(s);
    return static_cast<uint32_t>(v < 0 ? -v : v);
}

// A float word; 0 when empty. Returns 0 for a value that is not finite.
int ReadFloat(const char* s, float* pOut)
{
    // A number too large for a float comes back from strtof as infinity and is refused by the next
    // line, as are the words "inf" and "nan".
    float v = strtof(s, nullptr);
    if (!std::isfinite(v)) return 0;
    *pOut = v;
    return 1;
}

// Matches the mode word without regard to case. GAUSS is accepted when bGauss is set, and an empty
// word matches nothing, so a missing mode refuses the line.
int ReadMode(const char* s, int bGauss, uint32_t* pOut)
{
    if (!strcasecmp(s, "INSTANT")) *pOut = SIMEXPLOSION_MODE_INSTANT;
    else if (!strcasecmp(s, "RAMP")) *pOut = SIMEXPLOSION_MODE_RAMP;
    else if (bGauss && !strcasecmp(s, "GAUSS")) *pOut = SIMEXPLOSION_MODE_GAUSS;
    else return 0;
    return 1;
}

// A number that may start with "r" (randomised); a lone "r" is 0.
int ReadRandomFloat(const char* s, uint32_t flag, uint32_t* pFlags, float* pOut)
{
    if (*s == 'r' || *s == 'R') {
        *pFlags |= flag;
        // Stepping past the letter leaves the plain number: "r64" sets the flag and reads 64.
        ++s;
    }
    return ReadFloat(s, pOut);
}

// Fills e from the words of one line. Returns 0 to refuse the line, 1 when the event is complete,
// and 2 for CREATE, whose template name the caller must still store. On 0 the event may be half
// filled and must not be used.
int ParseWords(const Words& words, SimExplosionEvent* e)
{
    const int n = words.count;
    // A line of one word leaves this empty; it then matches no command and falls through to the
    // final refusal.
    const char* cmd = words.w[1];
    // Arguments and flags that a command doesn't set stay 0, which RunEvent sees as "not given".
    memset(e, 0, sizeof(*e));
    e->time = ReadAbsInt(words.w[0]);
    float f = 0.0f;

    if (!strcasecmp(cmd, "NOP") || !strcasecmp(cmd, "DYNAON") || !strcasecmp(cmd, "DYNAOFF")) {
        if (n != 2) return 0;
        e->opcode = !strcasecmp(cmd, "NOP") ? SIMEXPLOSION_NOP
                    : !strcasecmp(cmd, "DYNAON") ? SIMEXPLOSION_DYNAON
                                                 : SIMEXPLOSION_DYNAOFF;
        return 1;
    }
    // The arguments are not stored in word order: args[1..3] hold the direction, args[4] the
    // distance, args[5] the count, args[6] the chance and args[7] the lifetime. "0 CREATE 3 0.5
    // 2000 rock r64 r1 0 1" gives count 3, chance 0.5, lifetime 2000, distance 64 and direction
    // (1, 0, 1), with flags 0x8 and 0x1 for the two randomised values.
    if (!strcasecmp(cmd, "CREATE")) {
        // Six words reach as far as the template name; the distance and direction may be left out
        // and then read as 0.
        if (n < 6) return 0;
        e->opcode = SIMEXPLOSION_CREATE;
        int32_t count = ReadInt(words.w[2]);
        if (count < 0) return 0;
        if (static_cast<uint32_t>(count) > SIMEXPLOSION_MAX_CREATE) {
            g_pRefusal = "CREATE makes at most 1000 things";
            return 0;
        }
        // A count of 0 means one piece, and a chance of 0 or less, below, means certain.
        e->args[5] = static_cast<uint32_t>(count == 0 ? 1 : count);
        if (!ReadFloat(words.w[3], &f)) return 0;
        e->SetFloat(6, f <= 0.0f ? 1.0f : f);
        e->args[7] = ReadAbsInt(words.w[4]);
        // The template must already be known when the script is read, or the line is dropped; w[5]
        // is the same word ParseLine later stores.
        if (!gameutilTemplate_Find(words.w[5])) return 0;
        // The template name is kept beside the event (see TemplateName).
        if (!ReadRandomFloat(words.w[6], SIMEXPLOSION_CREATE_RANDOM_DISTANCE, &e->flags, &f)) return 0;
        e->SetFloat(4, f);
        for (int axis = 0; axis < 3; ++axis) {
            // The shifted bit gives 0x1, 0x2 and 0x4 for x, y and z, matching the
            // SIMEXPLOSION_CREATE_RANDOM flags that RunCreate tests by the same shift.
            if (!ReadRandomFloat(words.w[7 + axis], 1u << axis, &e->flags, &f)) return 0;
            e->SetFloat(1 + axis, f);
        }
        return 2;  // the caller stores the template name
    }
    if (!strcasecmp(cmd, "DYNAINTENSITY")) {
        if (n < 4) return 0;
        e->opcode = SIMEXPLOSION_DYNAINTENSITY;
        // The mode goes to args[0], the target value to args[1] and the ramp's duration to
        // args[2].
        if (!ReadMode(words.w[2], 1, &e->args[0])) return 0;
        if (!ReadFloat(words.w[3], &f)) return 0;
        e->SetFloat(1, f);
        e->args[2] = static_cast<uint32_t>(ReadInt(words.w[4]));
        e->args[3] = static_cast<uint32_t>(ReadInt(words.w[5]));
        e->args[4] = static_cast<uint32_t>(ReadInt(words.w[6]));
        return 1;
    }
    if (!strcasecmp(cmd, "DYNACOLOR")) {
        if (n < 6) return 0;
        e->opcode = SIMEXPLOSION_DYNACOLOR;
        // GAUSS is not accepted for a colour, so such a line is refused.
        if (!ReadMode(words.w[2], 0, &e->args[0])) return 0;
        for (int i = 0; i < 3; ++i) {
            if (!ReadFloat(words.w[3 + i], &f)) return 0;
            e->SetFloat(1 + i, f);
        }
        if (n >= 7) e->args[4] = static_cast<uint32_t>(ReadInt(words.w[6]));
        return 1;
    }
    if (!strcasecmp(cmd, "DYNASTYLE")) {
        if (n < 3) return 0;
        e->opcode = SIMEXPLOSION_DYNASTYLE;
        e->args[0] = ReadAbsInt(words.w[2]);
        // Styles 0 to 23 pass; 24 and above refuse the line rather than being clamped.
        return e->args[0] < SIMEXPLOSION_MAX_STYLE ? 1 : 0;
    }
    if (!strcasecmp(cmd, "DYNAMATERIAL")) {
        if (n < 3) return 0;
        e->opcode = SIMEXPLOSION_DYNAMATERIAL;
        // The eight argument words are 32 bytes, exactly a word of 31 characters and its
        // terminator, so the name fits whole. Text() reads it back.
        snprintf(reinterpret_cast<char*>(e->args), sizeof(e->args), "%s", words.w[2]);
        return 1;
    }
    if (!strcasecmp(cmd, "SETDAMAGE")) {
        if (n < 4) return 0;
        e->opcode = SIMEXPLOSION_SETDAMAGE;
        // The damage type is the fifth argument word of the line's six but is kept in args[0];
        // minimum, maximum, repeat time and radius follow in args[1] to args[4].
        uint32_t minDamage = ReadAbsInt(words.w[2]);
        int32_t maxDamage = ReadInt(words.w[3]);
        e->args[1] = minDamage;
        // A maximum that is negative or below the minimum becomes the minimum plus one: 10 and 5
        // give 10 to 11. A minimum of INT32_MAX is used for both, keeping the sum within the
        // signed range.
        e->args[2] = (maxDamage < 0 || static_cast<uint32_t>(maxDamage) < minDamage)
                         ? (minDamage < INT32_MAX ? minDamage + 1 : minDamage)
                         : static_cast<uint32_t>(maxDamage);
        if (n >= 5) {
            e->args[3] = static_cast<uint32_t>(ReadInt(words.w[4]));
            // The flags record which optional words were present, so that RunEvent can tell a
            // given 0 from an absent word and leave the explosion's own value alone in the latter
            // case.
            e->flags |= SIMEXPLOSION_DAMAGE_REPEAT;
        }
        if (n >= 6) {
            e->args[0] = static_cast<uint32_t>(ReadInt(words.w[5]));
            e->flags |= SIMEXPLOSION_DAMAGE_TYPE;
        }
        if (n >= 7) {
            if (!ReadFloat(words.w[6], &f)) return 0;
            f = std::fabs(f);
            // The sign of the radius is dropped, and a radius of 0 becomes 64.
            e->SetFloat(4, f == 0.0f ? 64.0f : f);
            e->flags |= SIMEXPLOSION_DAMAGE_RADIUS;
        }
        return 1;
    }
    if (!strcasecmp(cmd, "APPLYDAMAGE")) {
        e->opcode = SIMEXPLOSION_APPLYDAMAGE;
        return 1;
    }
    if (!strcasecmp(cmd, "MODELALPHA") || !strcasecmp(cmd, "MODELSCALE")) {
        e->opcode = !strcasecmp(cmd, "MODELALPHA") ? SIMEXPLOSION_MODELALPHA : SIMEXPLOSION_MODELSCALE;
        // No word count is checked here: a missing mode is refused by ReadMode, while a missing
        // value or duration reads as 0.
        if (!ReadMode(words.w[2], 1, &e->args[0])) return 0;
        if (!ReadFloat(words.w[3], &f)) return 0;
        e->SetFloat(1, f);
        e->args[2] = static_cast<uint32_t>(ReadInt(words.w[4]));
        return 1;
    }
    if (!strcasecmp(cmd, "WALLMARK")) {
        e->opcode = SIMEXPLOSION_WALLMARK;
        f = 64.0f;
        // Both arguments are optional, with 64 and 20000 as defaults; a size that isn't finite
        // still refuses the line.
        if (n >= 3 && !ReadFloat(words.w[2], &f)) return 0;
        e->SetFloat(0, f);
        e->args[1] = n >= 4 ? ReadAbsInt(words.w[3]) : 20000u;
        return 1;
    }
    return 0;
}

// CREATE keeps its template name beside the event (SimExplosionData).
char g_aParsedNames[SIMEXPLOSION_MAX_EVENTS][SIMEXPLOSION_WORD_LEN];

// Gives an empty name for a record built without the name array or for an index past its events,
// so the array is not read out of bounds.
const char* TemplateName(const SimExplosionData* pData, uint32_t index)
{
    if (!pData->aTemplateNames || index >= pData->numEvents) return "";
    return pData->aTemplateNames[index];
}

}  // namespace

float SimExplosionEvent::Float(int i) const
{
    // The words are declared as integers, so the bits are copied rather than read through a float
    // pointer, which the aliasing rules forbid.
    float v;
    memcpy(&v, &args[i], sizeof(v));
    return v;
}

void SimExplosionEvent::SetFloat(int i, float v) { memcpy(&args[i], &v, sizeof(v)); }

// Returns 1 on the call that starts the module and 0 if it was already started.
int simExplosion_Startup()
{
    if (simExplosion_bStartup) return 0;
    simExplosion_bStartup = 1;
    return 1;
}

void simExplosion_Shutdown()
{
    if (!simExplosion_bStartup) return;
    // Close asserts that the module is started, so it must run before the startup flag is cleared.
    if (simExplosion_bOpen) simExplosion_Close();
    simExplosion_ClearParsed();
    simExplosion_bStartup = 0;
}

void simExplosion_Open()
{
    if (!STD_ASSERT(simExplosion_bStartup) || !STD_ASSERT(!simExplosion_bOpen)) return;
    g_numRecords = 0;
    g_pHash = stdHashtable_Create(SIMEXPLOSION_MAX_EXPLOSIONS, "simExplosion");
    // If the table could not be created the module stays closed, and Find, GetData and Register
    // then refuse their calls.
    simExplosion_bOpen = g_pHash ? 1 : 0;
}

void simExplosion_Close()
{
    if (!STD_ASSERT(simExplosion_bStartup) || !STD_ASSERT(simExplosion_bOpen)) return;
    // Explosions still running keep the records they were made with.
    for (std::shared_ptr<SimExplosionData>& r : g_aRecords) r.reset();
    g_numRecords = 0;
    stdHashtable_Destroy(g_pHash);
    g_pHash = nullptr;
    simExplosion_bOpen = 0;
}

// Must run before a new script is parsed, since ParseLine appends to whatever the buffer holds.
void simExplosion_ClearParsed()
{
    g_numParsed = 0;
    memset(g_aParsed, 0, sizeof(g_aParsed));
    memset(g_aParsedNames, 0, sizeof(g_aParsedNames));
}

int simExplosion_GetNumParsed() { return g_numParsed; }

const SimExplosionEvent* simExplosion_GetParsed(int index)
{
    if (index < 0 || index >= g_numParsed) return nullptr;
    return &g_aParsed[index];
}

int simExplosion_GetNumRecords() { return g_numRecords; }

int simExplosion_ParseLine(const char* pLine, const char* pFile, int line)
{
    // Once 128 events are held, further lines are dropped and the script keeps those it has.
    if (!pLine || g_numParsed >= SIMEXPLOSION_MAX_EVENTS) return 0;
    while (*pLine && isspace(static_cast<unsigned char>(*pLine))) ++pLine;
    if (!*pLine || pLine[0] == '#' || (pLine[0] == '/' && pLine[1] == '/')) return 0;
    Words words;
    SplitWords(pLine, &words);
    SimExplosionEvent e;
    // Cleared first so that a reason left by an earlier line can't be reported against this one.
    g_pRefusal = nullptr;
    int r = ParseWords(words, &e);
    if (!r) {
        if (g_pRefusal) stdDebug_Printf(pFile, line, "explosion line refused: %s\n", g_pRefusal);
        g_pRefusal = nullptr;
        return 0;
    }
    // The slot is written and the count raised after a successful parse, so refused lines leave no
    // gaps. The name goes in before the count moves on, under the same index as its event.
    g_aParsed[g_numParsed] = e;
    if (r == 2) snprintf(g_aParsedNames[g_numParsed], SIMEXPLOSION_WORD_LEN, "%s", words.w[5]);
    ++g_numParsed;
    return 1;
}

SimExplosionScript simExplosion_Find(const char* pName)
{
    if (!simExplosion_bOpen || !pName) return nullptr;
    // The table holds the slot number (from 1) of the record of a name.
    const uintptr_t slot = reinterpret_cast<uintptr_t>(stdHashtable_Find(g_pHash, pName));
    // Slot 0 is what a null lookup result becomes, which is why numbering starts at 1: the first
    // record is slot 1 and lives at g_aRecords[0].
    if (slot < 1 || slot > static_cast<uintptr_t>(g_numRecords)) return nullptr;
    return g_aRecords[slot - 1];
}

int simExplosion_Register(std::shared_ptr<SimExplosionData> pExplosionData)
{
    if (!STD_ASSERT(pExplosionData) || !simExplosion_bOpen) return 0;
    if (g_numRecords >= SIMEXPLOSION_MAX_EXPLOSIONS) return 0;
    const uintptr_t slot = static_cast<uintptr_t>(g_numRecords) + 1;
    // The name is entered before the record is stored, so a failed insert leaves g_numRecords and
    // the records untouched.
    if (!stdHashtable_Insert(g_pHash, pExplosionData->name, reinterpret_cast<void*>(slot))) return 0;
    g_aRecords[g_numRecords++] = std::move(pExplosionData);
    return 1;
}

// Returns the record for a script, reading the file on first use. Null means the module is closed,
// the name is too long, the table is full, the file can't be opened or it yields no events.
SimExplosionScript simExplosion_GetData(const char* pName)
{
    if (!STD_ASSERT(pName) || !simExplosion_bOpen) return nullptr;
    char fileName[128];
    const char* dot = strrchr(pName, '.');
    const char* slash = strrchr(pName, '/');
    // A dot counts as an extension when it comes after the last slash: "fx.v2/boom" becomes
    // "fx.v2/boom.kex", while "boom.txt" is used as it stands.
    bool hasExt = dot && (!slash || dot > slash);
    int len = snprintf(fileName, sizeof(fileName), hasExt ? "%s" : "%s.kex", pName);
    // The record keeps 31 characters of the name; a longer name could never
    // be found again, and every use would read the file into a new record.
    if (len <= 0 || len >= SIMEXPLOSION_NAME_LEN) return nullptr;

    if (SimExplosionScript pFound = simExplosion_Find(fileName)) return pFound;
    // Checked before the file is opened, since Register would refuse the record after all the work
    // of reading it.
    if (g_numRecords >= SIMEXPLOSION_MAX_EXPLOSIONS) return nullptr;

    StdFileHandle h = stdFile_Open(fileName, "rt", FILE_CATEGORY_EXPLOSIONS);
    if (!h) return nullptr;
    simExplosion_ClearParsed();
    char line[SIMEXPLOSION_LINE_LEN + 1];
    int lineNo = 0;
    while (stdFile_Gets(line, sizeof(line), h)) {
        ++lineNo;
        size_t n = strlen(line);
        // No newline before the end of the file means the buffer filled up mid-line. The part
        // already read is still parsed; without skipping the tail, its remains would be parsed as
        // a line of their own.
        if (n > 0 && line[n - 1] != '\n' && !stdFile_Eof(h)) {
            // Too long: skip the rest of the line up to its newline.
            char rest[128];
            while (stdFile_Gets(rest, sizeof(rest), h)) {
                size_t m = strlen(rest);
                if (m > 0 && rest[m - 1] == '\n') break;
            }
        }
        simExplosion_ParseLine(line, fileName, lineNo);
    }
    stdFile_Close(h);
    // Nothing is registered for a script without events, so the next request for it reads the file
    // again.
    if (g_numParsed == 0) return nullptr;

    auto pData = std::make_shared<SimExplosionData>();
    memcpy(pData->name, fileName, static_cast<size_t>(len) + 1);  // len < 32, checked above
    pData->numEvents = static_cast<uint32_t>(g_numParsed);
    pData->aEvents = std::make_unique<SimExplosionEvent[]>(static_cast<size_t>(g_numParsed));
    memcpy(pData->aEvents.get(), g_aParsed, sizeof(SimExplosionEvent) * g_numParsed);
    pData->aTemplateNames = std::make_unique<char[][SIMEXPLOSION_WORD_LEN]>(static_cast<size_t>(g_numParsed));
    memcpy(pData->aTemplateNames.get(), g_aParsedNames, sizeof(g_aParsedNames[0]) * g_numParsed);
    if (!simExplosion_Register(std::move(pData))) return nullptr;
    // The record was moved into the table, leaving pData empty, so the result is fetched back by
    // name.
    return simExplosion_Find(fileName);
}

// Runs whatever has come due, so one late call can run several events. Events go in file order,
// not sorted by time: with times 500 and 200, the second waits for the first and runs straight
// after it.
void simExplosion_Update(GameExplosion* pExplosion)
{
    if (!STD_ASSERT(pExplosion)) return;
    // An explosion whose script was missing or empty has nothing to run.
    if (!STD_ASSERT(pExplosion->pExplosionData)) return;
    const SimExplosionData* pData = pExplosion->pExplosionData.get();
    for (;;) {
        // When the last event has run, the explosion is destroyed in the same call and must not be
        // touched afterwards.
        if (pExplosion->nextEvent >= pData->numEvents) {
            pExplosion->flags |= THING_FLAG_LOCAL;
            pExplosion->Destroy(0);
            return;
        }
        const SimExplosionEvent& e = pData->aEvents[pExplosion->nextEvent];
        // Event times count from the explosion's start: with a start of 1000, an event at 250 runs
        // once the game time reaches 1250. Until then that moment is left in nextEventTime.
        if (e.time + pExplosion->startTime > stdClock.gameTime) {
            pExplosion->nextEventTime = e.time + pExplosion->startTime;
            return;
        }
        simExplosion_RunEvent(pExplosion);
        // Advanced after the call because RunEvent finds its event through nextEvent.
        ++pExplosion->nextEvent;
    }
}

namespace {

void RunCreate(GameExplosion* pExplosion, const SimExplosionEvent& e, const char* pTemplateName)
{
    // The record keeps the name, not the template, so it is looked up again here; if it is gone,
    // nothing is made.
    GameTemplate* pTemplate = gameutilTemplate_Find(pTemplateName);
    if (!pTemplate) return;
    const float chance = e.Float(6);
    for (uint32_t i = 0; i < e.args[5]; ++i) {
        // The chance is rolled for each piece: a count of 10 with a chance of 0.5 makes about
        // five. A chance of exactly 1 skips the roll.
        if (chance != 1.0f && mathMisc_RandomFraction() > chance) continue;
        Vector3 d = {e.Float(1), e.Float(2), e.Float(3)};
        float* axes[3] = {&d.x, &d.y, &d.z};
        // As the random fraction goes from 0 to 1 the factor goes from 1 to -1, so a randomised
        // axis spans both signs of its written value.
        for (int a = 0; a < 3; ++a)
            if (e.flags & (1u << a)) *axes[a] *= 1.0f - 2.0f * mathMisc_RandomFraction();
        float distance = e.Float(4);
        if (e.flags & SIMEXPLOSION_CREATE_RANDOM_DISTANCE) distance *= mathMisc_RandomFraction();
        // Normalised after the random scaling, so the direction words set the heading and not the
        // reach: (0, 0, 5) places a piece where (0, 0, 1) does.
        mathVector_Normalize3(&d);
        const Matrix34& m = pExplosion->matrix;
        // Turns the direction from the explosion's own axes into the world's, so a script written
        // along z follows the way the explosion faces.
        Vector3 turned = {m.x.x * d.x + m.y.x * d.y + m.z.x * d.z, m.x.y * d.x + m.y.y * d.y + m.z.y * d.z,
                          m.x.z * d.x + m.y.z * d.y + m.z.z * d.z};
        // Starting from a copy of the explosion's matrix gives the piece the same orientation;
        // just the position is moved.
        Matrix34 placed = m;
        placed.pos.x += turned.x * distance;
        placed.pos.y += turned.y * distance;
        placed.pos.z += turned.z * distance;
        // Pieces of an owned explosion are the owner's projectiles (their
        // hits are the owner's); anything else is made plainly.
        GameThing* pThing = nullptr;
        if (pExplosion->ownerGUID)
            pThing = simCombat_CreateProjectile(pTemplate, &placed, pExplosion, pExplosion->ownerGUID);
        if (!pThing) pThing = gameThing_CreateAt(pTemplate, pExplosion->GetWorld(), pExplosion->GetSector(), placed);
        // A lifetime of 0 leaves the expiry that creation gave the thing.
        if (pThing && e.args[7]) pThing->expireTime = stdClock.gameTime + e.args[7];
    }
}

}  // namespace

// Carries out the event at nextEvent without checking its time or moving the index on; both are
// Update's work. Light events do nothing on an explosion without a light, and model events nothing
// on one without a model.
void simExplosion_RunEvent(GameExplosion* pExplosion)
{
    if (!STD_ASSERT(pExplosion) || !STD_ASSERT(pExplosion->pExplosionData)) return;
    const SimExplosionData* pData = pExplosion->pExplosionData.get();
    if (!STD_ASSERT(pExplosion->nextEvent < pData->numEvents)) return;
    const SimExplosionEvent& e = pData->aEvents[pExplosion->nextEvent];
    GameDynamicLight* pLight = pExplosion->pDynamicLight;
    switch (e.opcode) {
    case SIMEXPLOSION_CREATE:
        RunCreate(pExplosion, e, TemplateName(pData, pExplosion->nextEvent));
        break;
    case SIMEXPLOSION_DYNAON:
        if (pLight) pExplosion->flags |= THING_FLAG_LIGHTON;
        break;
    case SIMEXPLOSION_DYNAOFF:
        if (pLight) pExplosion->flags &= ~THING_FLAG_LIGHTON;
        break;
    case SIMEXPLOSION_DYNAINTENSITY:
        if (!pLight) break;
        if (e.args[0] == SIMEXPLOSION_MODE_INSTANT)
            pLight->light.baseIntensity = e.Float(1);
        else if (e.args[0] == SIMEXPLOSION_MODE_RAMP)
            simAnimate_AnimateFloat(pExplosion, &pLight->light.baseIntensity, e.Float(1), static_cast<int32_t>(e.args[2]));
        break;
    case SIMEXPLOSION_DYNACOLOR:
        if (!pLight) break;
        if (e.args[0] == SIMEXPLOSION_MODE_INSTANT) {
            for (int i = 0; i < 3; ++i) pLight->light.color[i] = e.Float(1 + i);
        } else if (e.args[0] == SIMEXPLOSION_MODE_RAMP) {
            // Copied out as floats because the event holds them as bit patterns in integer words.
            const float rgb[3] = {e.Float(1), e.Float(2), e.Float(3)};
            simAnimate_AnimateVector(pExplosion, pLight->light.color, rgb, static_cast<int32_t>(e.args[4]));
        }
        break;
    case SIMEXPLOSION_DYNAMATERIAL:
        if (pLight) {
            // The new material is fetched first, so an unknown name leaves the light's current one
            // in place. The old one is released before its pointer is overwritten.
            if (RenderMaterial* pMaterial = gameThing_GetMaterial(e.Text())) {
                if (pLight->pMaterial) pLight->pMaterial->Release();
                pLight->pMaterial = pMaterial;
            }
        }
        break;
    case SIMEXPLOSION_MODELALPHA:
        if (pExplosion->pRenderModel) {
            if (e.args[0] == SIMEXPLOSION_MODE_INSTANT)
                pExplosion->pRenderModel->SetAlpha(e.Float(1), 0);
            else if (e.args[0] == SIMEXPLOSION_MODE_RAMP)
                pExplosion->pRenderModel->SetAlpha(e.Float(1), e.args[2]);
        }
        break;
    case SIMEXPLOSION_MODELSCALE:
        if (pExplosion->pRenderModel) {
            if (e.args[0] == SIMEXPLOSION_MODE_INSTANT)
                pExplosion->pRenderModel->SetScale(e.Float(1), 0.0f);
            else if (e.args[0] == SIMEXPLOSION_MODE_RAMP)
                pExplosion->pRenderModel->SetScale(e.Float(1), static_cast<float>(e.args[2]) * 0.001f);
        }
        break;
    case SIMEXPLOSION_DYNASTYLE:
        if (pLight) pLight->light.style = e.args[0];
        break;
    case SIMEXPLOSION_SETDAMAGE:
        pExplosion->minDamage = e.args[1];
        pExplosion->maxDamage = e.args[2];
        // Cancels a repeat set by an earlier SETDAMAGE. A non-zero repeat time then makes the next
        // blast due at once, while a repeat time of 0 leaves it cancelled.
        pExplosion->nextBlast = 0;
        if (e.flags & SIMEXPLOSION_DAMAGE_REPEAT) {
            pExplosion->repeatTime = e.args[3];
            if (e.args[3]) pExplosion->nextBlast = stdClock.gameTime;
        }
        // Types 0 to 9 are kept and others become 0. A negative word was stored as a large
        // unsigned value, so -1 also ends as 0.
        if (e.flags & SIMEXPLOSION_DAMAGE_TYPE) pExplosion->damageType = e.args[0] <= 9 ? e.args[0] : 0;
        if (e.flags & SIMEXPLOSION_DAMAGE_RADIUS) pExplosion->damageRadius = e.Float(4);
        break;
    case SIMEXPLOSION_APPLYDAMAGE:
        pExplosion->Explode();
        break;
    case SIMEXPLOSION_WALLMARK:
        pExplosion->PlaceDecal(e.Float(0), e.args[1]);
        break;
    default:
        break;  // NOP
    }
}
