#pragma once
// Explosion scripts: text files of timed events (spawn debris, drive the
// explosion's light, set and apply blast damage, fade or scale the model,
// leave a wall mark). Each script is read once per location into a record
// shared by every explosion that names it; the records go when the location
// is left.

#include <cstdint>
#include <memory>

class GameExplosion;

constexpr int SIMEXPLOSION_MAX_EXPLOSIONS = 128;
constexpr int SIMEXPLOSION_MAX_EVENTS = 128;
constexpr int SIMEXPLOSION_NAME_LEN = 32;
constexpr int SIMEXPLOSION_LINE_LEN = 1024;
constexpr int SIMEXPLOSION_MAX_WORDS = 16;
constexpr int SIMEXPLOSION_WORD_LEN = 32;  // 31 characters and the end
constexpr uint32_t SIMEXPLOSION_MAX_STYLE = 24;
// The most things one CREATE makes, as many as a particle template's count
// may ask for: a bigger count would stall the frame that runs it.
constexpr uint32_t SIMEXPLOSION_MAX_CREATE = 1000;

enum SimExplosionOpcode : uint32_t {
    SIMEXPLOSION_NOP = 1,
    SIMEXPLOSION_CREATE = 2,
    SIMEXPLOSION_DYNAON = 3,
    SIMEXPLOSION_DYNAOFF = 4,
    SIMEXPLOSION_DYNAINTENSITY = 5,
    SIMEXPLOSION_DYNACOLOR = 7,
    SIMEXPLOSION_DYNASTYLE = 8,
    SIMEXPLOSION_DYNAMATERIAL = 9,
    SIMEXPLOSION_SETDAMAGE = 10,
    SIMEXPLOSION_APPLYDAMAGE = 11,
    SIMEXPLOSION_MODELALPHA = 12,
    SIMEXPLOSION_MODELSCALE = 13,
    SIMEXPLOSION_WALLMARK = 14,
};

// CREATE: which parts of the placement are randomised.
constexpr uint32_t SIMEXPLOSION_CREATE_RANDOM_X = 0x1;
constexpr uint32_t SIMEXPLOSION_CREATE_RANDOM_Y = 0x2;
constexpr uint32_t SIMEXPLOSION_CREATE_RANDOM_Z = 0x4;
constexpr uint32_t SIMEXPLOSION_CREATE_RANDOM_DISTANCE = 0x8;
// SETDAMAGE: which optional arguments were given.
constexpr uint32_t SIMEXPLOSION_DAMAGE_REPEAT = 0x1;
constexpr uint32_t SIMEXPLOSION_DAMAGE_TYPE = 0x2;
constexpr uint32_t SIMEXPLOSION_DAMAGE_RADIUS = 0x4;

enum SimExplosionMode : uint32_t {
    SIMEXPLOSION_MODE_INSTANT = 0,
    SIMEXPLOSION_MODE_RAMP = 1,
    SIMEXPLOSION_MODE_GAUSS = 2,
};

// One timed event. The argument words hold integers or float bit patterns,
// by opcode; args[0] is the third word of the line (w3) and so on. A material
// name (DYNAMATERIAL) fills the words as text.
struct SimExplosionEvent {
    uint32_t time;  // ms after the explosion's start
    uint32_t opcode;
    uint32_t flags;
    uint32_t args[8];

    float Float(int i) const;
    void SetFloat(int i, float v);
    const char* Text() const { return reinterpret_cast<const char*>(args); }
};
static_assert(sizeof(SimExplosionEvent) == 44, "event is eleven words");

// A script as read: shared by the location's table and by every explosion
// made with it, which keeps it for its whole life (an explosion in a world
// that stays loaded outlives the location that read its script).
struct SimExplosionData {
    char name[SIMEXPLOSION_NAME_LEN] = {};  // the script's file name
    uint32_t numEvents = 0;
    std::unique_ptr<SimExplosionEvent[]> aEvents;
    // CREATE's template names, by event: the eight argument words hold the
    // numbers, and a name (31 characters) would not fit beside them.
    std::unique_ptr<char[][SIMEXPLOSION_WORD_LEN]> aTemplateNames;
};
using SimExplosionScript = std::shared_ptr<const SimExplosionData>;

extern int simExplosion_bStartup;
extern int simExplosion_bOpen;

int simExplosion_Startup();
void simExplosion_Shutdown();
void simExplosion_Open();
void simExplosion_Close();

SimExplosionScript simExplosion_GetData(const char* pName);
SimExplosionScript simExplosion_Find(const char* pName);
// Enters a record into the location's table (which holds it from then on).
int simExplosion_Register(std::shared_ptr<SimExplosionData> pExplosionData);
// Parses one line into the next event slot of the load buffer: 1 when it
// made an event, 0 when the line was skipped or refused. A line refused for
// asking too much is told on the error stream with the file and line given.
int simExplosion_ParseLine(const char* pLine, const char* pFile = nullptr, int line = 0);
// The load buffer (tests read what ParseLine made).
int simExplosion_GetNumParsed();
const SimExplosionEvent* simExplosion_GetParsed(int index);
void simExplosion_ClearParsed();
int simExplosion_GetNumRecords();

void simExplosion_Update(GameExplosion* pExplosion);
void simExplosion_RunEvent(GameExplosion* pExplosion);
