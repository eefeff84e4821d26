#pragma once
// The AI: shared classes read from their text files, the per-actor state,
// the table of modes, the think loop and the global switches word.
//
// The AI runs only where the game is authoritative (single play and the
// network host), on game time, and draws its chances from the seedable
// 15-bit generator, so a fight replays the same from a seed.

#include <cstddef>
#include <cstdint>

#include "math/mathVector.h"

class GameActor;
class GameThing;
class GameItem;
struct GameSurface;
struct RpgDisciplineEntry;
struct RpgDisciplineInstance;

// aiMain_dwMainFlags bits.
constexpr uint32_t AIMAIN_DISABLED = 0x1;
constexpr uint32_t AIMAIN_TRACE = 0x2;
constexpr uint32_t AIMAIN_STDISABLED = 0x4;
constexpr uint32_t AIMAIN_QUICKDISC = 0x100;
constexpr uint32_t AIMAIN_QUICKITEMS = 0x200;
constexpr uint32_t AIMAIN_NOPEDWANDER = 0x2000;
constexpr uint32_t AIMAIN_NOPEDFLY = 0x4000;
constexpr uint32_t AIMAIN_NOHUNT = 0x8000;
constexpr uint32_t AIMAIN_NOGUARD = 0x10000;
constexpr uint32_t AIMAIN_NOPARTYSEEK = 0x20000;
constexpr uint32_t AIMAIN_NOENEMYATTACK = 0x40000;
constexpr uint32_t AIMAIN_NOPARTYATTACK = 0x80000;
constexpr uint32_t AIMAIN_NONPCCAST = 0x100000;
constexpr uint32_t AIMAIN_NOPARTYCAST = 0x200000;
constexpr uint32_t AIMAIN_NONPCHEAL = 0x400000;
constexpr uint32_t AIMAIN_NOPARTYHEAL = 0x800000;
constexpr uint32_t AIMAIN_NONPCBUFF = 0x1000000;
constexpr uint32_t AIMAIN_NOPARTYBUFF = 0x2000000;
constexpr uint32_t AIMAIN_NONPCDAMAGE = 0x4000000;
constexpr uint32_t AIMAIN_NOPARTYDAMAGE = 0x8000000;
constexpr uint32_t AIMAIN_NONPCSPECIAL = 0x10000000;
constexpr uint32_t AIMAIN_NOPARTYSPECIAL = 0x20000000;

// The game options' names for the bits they write.
constexpr uint32_t AIMAIN_FLAG_QUICKDISC = AIMAIN_QUICKDISC;
constexpr uint32_t AIMAIN_FLAG_QUICKITEMS = AIMAIN_QUICKITEMS;
constexpr uint32_t AIMAIN_FLAG_NOCASTHEALING = AIMAIN_NOPARTYHEAL;
constexpr uint32_t AIMAIN_FLAG_NOCASTBUFF = AIMAIN_NOPARTYBUFF;
constexpr uint32_t AIMAIN_FLAG_NOCASTDAMAGE = AIMAIN_NOPARTYDAMAGE;
constexpr uint32_t AIMAIN_FLAG_NOCASTSPECIAL = AIMAIN_NOPARTYSPECIAL;

extern uint32_t aiMain_dwMainFlags;
extern uint32_t aiMain_bStartup;

// Modes.
enum : uint32_t {
    AIMODE_NONE = 0,
    AIMODE_PARTY = 1,
    AIMODE_PET = 2,
    AIMODE_ENEMY = 3,
    AIMODE_ENEMYSEARCH = 4,
    AIMODE_ASLEEP = 5,
    AIMODE_NEUTRAL = 6,
    AIMODE_PEDWANDER = 7,
    AIMODE_PEDFLY = 8,
    AIMODE_FRENZIED = 9,
    AIMODE_MESMERIZED = 10,
    AIMODE_DAZED = 11,
    AIMODE_AFRAID = 12,
    AIMODE_POSSESSING = 13,
    AIMODE_MAJESTY = 14,
    AIMODE_DONOTHING = 15,
    AIMODE_PURSUE = 16,
    AIMODE_NUMMODES = 17,
};
constexpr uint32_t AISTATE_MODE_FRENZY = AIMODE_FRENZIED;
constexpr uint32_t AISTATE_MODE_AFRAID = AIMODE_AFRAID;

// The mode's name for the trace line; a value outside the table has one too.
const char* aiMain_GetModeName(uint32_t mode);

// Search styles.
constexpr int32_t AISEARCH_HUNTER = 0;
constexpr int32_t AISEARCH_GUARD = 1;

// Mind flag bits of a class: what it cannot be made, and how it walks.
constexpr uint32_t AIMIND_NOFEAR = 0x1;
constexpr uint32_t AIMIND_NODAZE = 0x2;
constexpr uint32_t AIMIND_NOMESMERIZE = 0x4;
constexpr uint32_t AIMIND_NOPOSSESS = 0x8;
constexpr uint32_t AIMIND_NOMAJESTY = 0x10;
constexpr uint32_t AIMIND_RUNS = 0x1000;  // a pedestrian runs between its points and waits less

// AIState flags.
constexpr uint32_t AISTATE_LOCKED = 0x1;
constexpr uint32_t AISTATE_ALERTED = 0x2;
constexpr uint32_t AISTATE_PET = 0x4;
constexpr uint32_t AISTATE_POSSESSED = 0x10000000;

// Limits of the class file.
constexpr uint32_t AICLASS_MAXDISCIPLINES = 64;
constexpr int AICLASS_LINELEN = 512;
constexpr uint32_t AICLASS_NUMKEYS = 39;
// A class file is a few dozen short lines; more than this is no class file.
constexpr size_t AICLASS_MAXFILEBYTES = 1u << 20;
// The longest time a class may give (seconds in the file): about eleven days,
// far beyond any rate, and well inside 32-bit milliseconds.
constexpr float AICLASS_MAXSECONDS = 1.0e6f;
// Distances are bounded to the size of any level.
constexpr float AICLASS_MAXDISTANCE = 1.0e6f;

struct AIClassDiscipline {
    RpgDisciplineEntry* pEntry;
    int32_t level;  // 0..4
};

struct AIClass {
    char name[32];
    uint32_t refCount;
    int32_t behaviorClass;
    int32_t attackType;
    uint32_t attackFlags;
    uint32_t attackRate;
    float attackAlt;
    int32_t moveType;
    uint32_t moveFlags;
    uint32_t moveRate;
    float moveDist;
    uint32_t chaseRate;
    float chaseDist;
    int32_t searchStyle;
    float searchDist;
    uint32_t searchRate;
    float breakDist;
    int32_t interestNum;
    float wanderRadius;
    uint32_t wakeupDelay;
    uint32_t mindFlags;
    uint32_t discHealRate;
    uint32_t discBuffRate;
    uint32_t discDamageRate;
    uint32_t discFeedRate;
    float discBuffPercent;
    float discDamagePercent;
    float discFeedPercent;
    uint32_t itemHealRate;
    uint32_t itemBuffRate;
    uint32_t itemDamageRate;
    float itemBuffPercent;
    float itemDamagePercent;
    uint32_t itemBloodRate;
    float itemBloodPercent;
    float veryLowHealth;
    float lowHealth;
    float lowBlood;
    float highDamage;
    uint32_t feedDuration;
    uint32_t numDisciplines;
    AIClassDiscipline* aDisciplines;

    // Drops one reference; the last one frees the class.
    static void Release(AIClass* pClass);
    void SetDefaults();
    // Applies one line of a class file: null, or why it is refused (an
    // unknown key, a value not of its kind or outside its bounds), in which
    // case the class is left as it was.
    const char* ApplyLine(const char* pLine, AIClassDiscipline* aStaging, uint32_t* pNumStaged);
};

constexpr uint32_t AIPET_MAXPETS = 4;
// How far a master's target is passed down to pets of pets.
constexpr uint32_t AIPET_MAXDEPTH = 4;

// The pets of a master: made at the master's first domination, owned by its
// state and freed with it. A slot holds a pet's GUID, 0 when free.
struct AIPetList {
    GameActor* pMaster = nullptr;
    uint32_t aPets[AIPET_MAXPETS] = {};

    explicit AIPetList(GameActor* master) : pMaster(master) {}
    // 1 when the pet took a slot and became the master's; 0 when all are taken.
    int Add(GameActor* pPet);
    // 1 when the list held the pet, which is then released.
    int Remove(GameActor* pPet);
    void ReleaseAll();
    // The pets that are their own masters now take the thing as their target.
    void SetTarget(GameThing* pTarget);
    uint32_t Count() const;
};

struct AIState {
    uint32_t mode = AIMODE_NONE;
    uint32_t defaultMode = AIMODE_NONE;
    GameActor* pActor = nullptr;
    AIClass* pClass = nullptr;
    uint32_t nextThink = 0;
    uint32_t flags = 0;
    uint32_t target = 0;
    uint32_t targetTime = 0;
    uint32_t lastAttackTime = 0;
    uint32_t outOfAmmoTime = 0;
    uint32_t idleMotionTime = 0;
    uint32_t alarmTime = 0;
    uint32_t screamTime = 0;
    uint32_t frenzyCallTime = 0;
    uint32_t healTime = 0;
    uint32_t bloodItemTime = 0;
    uint32_t buffTime = 0;
    uint32_t damageTime = 0;
    uint32_t feedCastTime = 0;
    uint32_t category4Time = 0;
    uint32_t category3Time = 0;
    uint32_t category5Time = 0;
    uint32_t makeWayRequester = 0;
    uint32_t pursueDeadline = 0;
    uint32_t numInterestPoints = 0;
    uint32_t firstInterestPoint = 0;
    uint32_t cacheFlags = 0;
    Vector3 targetDir = {0.0f, 0.0f, 0.0f};
    float targetDist = 0.0f;
    uint32_t master = 0;
    AIPetList* pPets = nullptr;
    Vector3 home = {0.0f, 0.0f, 0.0f};
    GameSurface* pHomeSurface = nullptr;
    uint32_t odds = 0;
    uint32_t usedSomething = 0;
    uint32_t attacked = 0;
    uint32_t pathBlockedTime = 0;  // game time of the last blocked walk

    // The think loop and mode changes (aiMain).
    void Think();
    void SetMode(uint32_t newMode, int bDefaultToo);
    void SetTarget(GameThing* pThing, int bQuiet);
    void Alert(GameThing* pThing);
    void RestoreDefaultMode();
    bool IsGuard() const;
    bool IsPedestrian() const;

    // Events and reactions (aiEvent).
    void Broadcast(uint32_t event, GameThing* pThing, float radius);
    void ReceiveEvent(uint32_t event, AIState* pSender, GameThing* pThing);
    void OnAttacked(GameThing* pAttacker);
    void OnDamaged(GameThing* pSource, uint32_t damageType, float amount);
    void OnKilled(GameThing* pKiller, uint32_t damageType, float amount);
    void OnPathBlocked();
    void OnFedUpon(GameThing* pFeeder);
    void OnFeedTick();
    void OnFeedEnd();
    void OnAlarm(AIState* pSender);
    void OnDamagedEvent(AIState* pSender, GameThing* pThing);
    void OnAttackingEvent(AIState* pSender);
    void OnHostile(AIState* pSender);
    // Where a call to arms for the party goes; the party's AI answers it.
    void PartyAttack(GameActor* pEnemy, int bForce);

    // Combat, disciplines and items (aiCombat).
    float PartyScale(int test) const;
    bool IsBloodLow() const;
    bool IsVeryLowHealth() const;
    bool IsLowHealth() const;
    bool IsHighDamage(float amount) const;
    uint32_t EvaluateOdds();
    int Attack(GameThing* pTarget);
    void CombatParty();
    void CombatPet();
    void CombatEnemy();
    bool UseDisciplinesAndItems(GameThing* pTarget);
    bool CastHeal(int bForce);
    bool CastBuff(int bForce);
    bool CastDamage(GameThing* pTarget, int bForce);
    bool CastFeed(GameThing* pTarget, int bForce);
    bool CastCategory4(int bForce);
    bool CastCategory3(int bForce);
    bool CastCategory5(int bForce);
    // reserve: the blood a player keeps back (0 for none).
    RpgDisciplineInstance* PickDiscipline(uint32_t category, GameThing* pTarget);
    GameItem* PickItem(uint32_t kind);
    bool UseHealItem(int bForce);
    bool UseBloodItem(int bForce);

    // Targets, the fighter's think, searches and pursuit (aiEnemy).
    GameActor* GetTarget() const;
    bool IsValidTarget(const GameThing* pThing) const;
    bool CanSeeTarget(int bWithinSearch, GameThing* pThing);
    bool IsLeaveAlone(const GameActor* pOther) const;
    void UpdateTargetVector();
    void EnemyThink();
    void HunterSearch();
    void GuardSearch();
    void PursueThink();
    void Strafe(GameThing* pTarget);
    void GoHome();

    // Modes forced by effects and rules (aiForced).
    bool EnterMajesty(GameThing* pSource, int bForce);
    void MajestyThink();
    void LeaveMajesty();
    bool EnterAfraid(GameThing* pSource, int bForce);
    void AfraidThink();
    void LeaveAfraid();
    bool EnterDazed(GameThing* pSource, int bForce);
    void DazedThink();
    void LeaveDazed();
    bool EnterMesmerized(GameThing* pSource, int bForce);
    void MesmerizedThink();
    void LeaveMesmerized();
    bool EnterFrenzy();
    void FrenziedThink();
    void LeaveFrenzy();
    // On the possessor's state: the target is taken over.
    bool EnterPossessing(GameActor* pTarget);
    void PossessingThink();
    void LeavePossessing(uint32_t possessedGUID);
    void CommonLeave();

    // The party members' own AI (aiParty).
    void PartyThink();
    // True when a move toward the place behind the leader started.
    bool FollowLeader(GameActor* pLeader);
    bool PartyTooFarFromLeader();
    bool PartyFindEnemy();

    // Pedestrians, fliers and pets (aiParty).
    void PedWanderThink();
    void PedFlyThink();
    void PetThink();
    bool PetTooFarFromMaster();
    void MakePet(GameActor* pMaster);
    void ReleasePet(GameActor* pMaster);
};

int aiMain_Startup();
int aiMain_Shutdown();
// The class of that name (cut to 31 characters, compared without regard to
// case) with one more reference, read on first use; null when it cannot be read.
AIClass* aiMain_GetClass(const char* pName);
// Reads a class file from the data category of AI classes; null on failure.
AIClass* aiMain_LoadClass(const char* pName);
// The same from text in memory, as the file holds it; a refused line is told
// under the file name given.
AIClass* aiMain_LoadClassText(const char* pText, size_t size, const char* pFileName = "AI class");
// The classes held now.
uint32_t aiMain_CountClasses();

uint32_t aiMain_GetMainFlags();
uint32_t aiMain_SetMainFlags(uint32_t bits);
uint32_t aiMain_ClearMainFlags(uint32_t bits);
void aiMain_Disable();
void aiMain_Enable();
void aiMain_STDisable();
void aiMain_STEnable();
void aiMain_SetTrace(int bOn);

// A standard random value: the 15-bit generator's draw over 32767, 0 and 1 included.
float aiMain_Random();
