#pragma once
// Actors: characters, with stats, soaks, health, cash, team, equipment shown
// as model parts, and the links the role-playing rules and the AI work on.

#include <cstdint>

#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gameThing.h"

class GameItem;
struct GameItemRestriction;
class GameWeapon;
class GameArmor;
struct AIClass;
struct AIState;
struct RpgClan;
struct RpgDisciplineEntry;
struct RpgDisciplineGroup;
struct RpgDisciplineInstance;
struct RpgEffectInstance;
struct GameShapeShift;
struct GameSound;

constexpr int ACTOR_NUMSTATS = 19;
constexpr int DAMAGE_NUMTYPES = 10;

enum : uint32_t {
    DAMAGE_NORMAL = 0,
    DAMAGE_LETHAL,
    DAMAGE_AGGRAVATED,
    DAMAGE_ELECTRIC,
    DAMAGE_FIRE,
    DAMAGE_SUN,
    DAMAGE_FAITH,
    DAMAGE_COLD,
    DAMAGE_POISON,
    DAMAGE_DISEASE,
};

// Where damage comes from.
enum : uint32_t {
    DAMAGEKIND_OTHER = 0,
    DAMAGEKIND_MELEE,
    DAMAGEKIND_MISSILE,
    DAMAGEKIND_EXPLOSION,
    DAMAGEKIND_EFFECT,
    DAMAGEKIND_FEED,
};

enum : int {
    RPG_STAT_STRENGTH = 0,
    RPG_STAT_DEXTERITY,
    RPG_STAT_STAMINA,
    RPG_STAT_PERCEPTION,
    RPG_STAT_INTELLIGENCE,
    RPG_STAT_WITS,
    RPG_STAT_BLOOD,
    RPG_STAT_HUMANITY,
    RPG_STAT_FRENZY,
    RPG_STAT_GENERATION,
    RPG_STAT_FAITH,
    RPG_STAT_CHARISMA,
    RPG_STAT_MANIPULATION,
    RPG_STAT_APPEARANCE,
    RPG_STAT_FRENZYRATING,
    RPG_STAT_BLOODRATING,
    RPG_STAT_BLOODPOOL,
    RPG_STAT_MANA,
    RPG_STAT_MANAPOOL,
};

// Actor flags (actorFlags).
constexpr uint32_t ACTOR_FLAG_INVULNERABLE = 0x1;
constexpr uint32_t ACTOR_FLAG_NOPHYSICALDAMAGE = 0x2;  // normal, lethal and aggravated damage do nothing
constexpr uint32_t ACTOR_FLAG_NOFEED = 0x8;  // cannot be fed upon
constexpr uint32_t ACTOR_FLAG_NOBLOODDEATH = 0x10;
constexpr uint32_t ACTOR_FLAG_NOBLEED = ACTOR_FLAG_NOBLOODDEATH;  // the same bit: it never bleeds
constexpr uint32_t ACTOR_FLAG_GIBSALWAYS = 0x20;  // bursts into gibs at every death
constexpr uint32_t ACTOR_FLAG_GIBSHEAVY = 0x40;   // bursts when the killing amount is above 80
constexpr uint32_t ACTOR_FLAG_ACTIVATE = 0x80;      // a click activates it
constexpr uint32_t ACTOR_FLAG_ACTIVATENPC = 0x100;  // the same, for actors that are no players
constexpr uint32_t ACTOR_FLAG_STAKED = 0x200;
constexpr uint32_t ACTOR_FLAG_FEEDFAST = 0x800;  // feeds at twice the rate
constexpr uint32_t ACTOR_FLAG_SUMMONED = 0x1000;  // a summoned pet: it vanishes when released
constexpr uint32_t ACTOR_FLAG_INNOCENT = 0x4000;
constexpr uint32_t ACTOR_FLAG_HUMANITYENDSGAME = 0x8000;  // also: it has a conscience and loses humanity
constexpr uint32_t ACTOR_FLAG_BEHEADABLE = 0x10000;
constexpr uint32_t ACTOR_FLAG_LOCKED = 0x20000;
constexpr uint32_t ACTOR_FLAG_NOCLICK = 0x40000;  // a click on it starts nothing
constexpr uint32_t ACTOR_FLAG_NOTPICKABLE = 0x100000;
constexpr uint32_t ACTOR_FLAG_NOSKELETON = 0x4000000;
constexpr uint32_t ACTOR_FLAG_NOGIBS = 0x8000000;  // throws no gibs when hit or killed
constexpr uint32_t ACTOR_FLAG_DEAD = 0x10000000;
constexpr uint32_t ACTOR_FLAG_INPARTY = 0x20000000;

// Actor state bits (actorState).
constexpr uint32_t ACTOR_STATE_BEHEADED = 0x1;
constexpr uint32_t ACTOR_STATE_WOUNDED = 0x2;
constexpr uint32_t ACTOR_STATE_WEAPONOVERRIDE = 0x4;
constexpr uint32_t ACTOR_STATE_BLOCKED = 0x8;
constexpr uint32_t ACTOR_STATE_FISTS = 0x10;
constexpr uint32_t ACTOR_STATE_KEEPFISTSHAPESHIDDEN = 0x20;
constexpr uint32_t ACTOR_STATE_TALKING = 0x40;
constexpr uint32_t ACTOR_STATE_BUSY = 0x80;
constexpr uint32_t ACTOR_STATE_DISABLED = ACTOR_STATE_BUSY;  // the disabling effect holds the same bit
constexpr uint32_t ACTOR_STATE_FORCEDFRENZY = 0x100;  // only a revival ends it
constexpr uint32_t ACTOR_STATE_JOINED = 0x400;  // a network player whose scripts' joined event is still to come
constexpr uint32_t ACTOR_STATE_OWNNAME = 0x800;
constexpr uint32_t ACTOR_STATE_SELECTED = 0x1000;
constexpr uint32_t ACTOR_STATE_VITALSCHANGED = 0x10000000;

// Action modes (actionMode); the numbers also travel as request codes.
constexpr uint32_t ACTION_NONE = 0;
constexpr uint32_t ACTION_MOVE = 1;
constexpr uint32_t ACTION_ATTACK = 2;
constexpr uint32_t ACTION_PICKUP = 3;
constexpr uint32_t ACTION_ACTIVATE = 4;
constexpr uint32_t ACTION_SWING = 5;
constexpr uint32_t ACTION_FEEDAPPROACH = 7;
constexpr uint32_t ACTION_FEEDING = 8;
constexpr uint32_t ACTION_FEDUPON = 9;
constexpr uint32_t ACTION_REACTING = 10;
constexpr uint32_t ACTION_FEEDINGALLY = 11;
constexpr uint32_t ACTION_FEDUPONALLY = 12;
constexpr uint32_t ACTION_CAST = 13;
constexpr uint32_t ACTION_USEITEMATPOS = 14;
constexpr uint32_t ACTION_UNSTAKE = 15;
constexpr uint32_t ACTION_THROWN = 17;
constexpr uint32_t ACTION_THROWING = 18;
constexpr uint32_t ACTION_STAKED = 19;
constexpr uint32_t ACTION_STILL = 20;
constexpr uint32_t ACTION_CASTAPPROACH = 22;

// Flags of the start operations.
constexpr uint32_t ACTION_FLAG_RUN = 0x1 | 0x10;
constexpr uint32_t ACTION_FLAG_RUNCAST = 0x2;  // passed on to the party's attack order
constexpr uint32_t ACTION_FLAG_ONLYINREACH = 0x8;  // face only / only when within reach; an attack strikes at once
constexpr uint32_t ACTION_FLAG_WALK = 0x20;
constexpr uint32_t ACTION_FLAG_NOSPACETEST = 0x100;
constexpr uint32_t ACTION_FLAG_NOMARKER = 0x200;

constexpr uint32_t ACTION_RESULT_NONE = 0;
constexpr uint32_t ACTION_RESULT_FAILED = 1;
constexpr uint32_t ACTION_RESULT_BUSY = 2;
constexpr uint32_t ACTION_RESULT_STARTED = 4;

class GameActor : public GameThing {
public:
    GameActor();
    void Delete() override;

    int ApplyModifier(const GameTemplateModifier* pModifier);
    int ApplyCastId(const GameTemplateModifier* pModifier);
    int MakeUnarmedWeapon();
    void Update() override;

    void SetWeapon(GameWeapon* pNewWeapon);
    void SetShield(GameArmor* pArmor);
    void SetBodyArmor(GameArmor* pArmor);
    void SetArmorSkin(const char* pArmorModel);
    void GetPartName(char* pName, const char* pSuffix) const;
    void ShowFists(int bShow);
    void HideFistShapes();
    void ShowFistShapes();
    // The wielded weapon's and the shield's model parts shown or hidden
    // (a conversation puts them away); an overriding weapon and fists that
    // must stay hidden keep the weapon part as it is.
    void ShowWeaponModel();
    void HideWeaponModel();
    void ShowShieldModel();
    void HideShieldModel();
    void SetUtilityItem(GameItem* pItem);
    void OverrideWeapon(GameWeapon* pOverride, int bHideShield, int bHideFistShapes);
    void CancelOverrideWeapon();

    void SetStat(int index, float value);
    void SetBaseStat(int index, float value, int bNoSync);
    void SetSoak(int index, float value);
    void SetBaseSoak(int index, float value);
    void SetHealth(float value, int bNoSync);
    uint32_t GetCash() const;
    void SetCash(uint32_t amount);
    void AddCash(int32_t amount);
    void SetTeam(uint8_t newTeam, int bSync);
    void SetOriginalTeam(uint8_t newTeam, int bSync);
    int IsAlly(const GameActor* pOther) const;
    int CanAct() const;
    // Speaks a sound playing on a mixer handle: busy until it ends, the
    // mouth moving with its lip-sync track (gameLipsync).
    void StartLipsync(uint32_t handle, GameSound* pSound);
    // Talks for a time (a chat line): the talk motion and the talk time when
    // it stands still, the talking state, and a white flash of its shell.
    void StartTalk(uint32_t milliseconds);
    // Back from talking to its stance.
    void EndTalk();

    // Services of the role-playing rules and the AI that the object library
    // calls; their modules (src/Game/RPG, src/Game/AI) define them.
    uint32_t AddEffect(const char* pEffect, uint32_t duration, int32_t level, float value, int bByValue,
                       uint32_t sourceGUID, uint32_t effectFlags, int bFromHost, uint32_t id, int32_t intParam,
                       float floatParam);
    uint32_t AddEffectByLevel(const char* pEffect, uint32_t duration, int32_t level, uint32_t sourceGUID,
                              uint32_t effectFlags, int32_t intParam, float floatParam);
    uint32_t AddEffectByValue(const char* pEffect, uint32_t duration, float value, uint32_t sourceGUID,
                              uint32_t effectFlags, int32_t intParam, float floatParam);
    int RemoveEffectInstance(RpgEffectInstance* pInstance, int bTellAI, int bFromHost);
    int RemoveEffect(uint32_t id, int bTellAI);
    // The player ends an effect it may end (its definition allows it): the
    // one whose icon is under the mouse, or the one given; a client asks the
    // host. 1 when ended or asked.
    int CancelSelectedEffect();
    int CancelEffect(RpgEffectInstance* pInstance);
    // Ends the actor's first live effect of that name; 1 when there was one.
    int RemoveEffectByName(const char* pName, int bTellAI = 1);
    void RemoveEffectsByType(uint32_t type, uint32_t index, float limit, int bTellAI);
    RpgEffectInstance* FindEffect(uint32_t id) const;
    RpgEffectInstance* FindEffectByName(const char* pName) const;
    RpgEffectInstance* FindEffectByType(uint32_t type, uint32_t index) const;
    int32_t GetEffectLevel(uint32_t id) const;
    int32_t GetEffectLevelByName(const char* pName) const;
    float GetEffectValue(uint32_t id) const;
    float GetEffectValueByName(const char* pName) const;
    int ExpandEffect(uint32_t id, uint32_t ms, int bExtend);
    int ExpandEffectByName(const char* pName, uint32_t ms, int bExtend);
    void ApplyEffectType(uint32_t type, uint32_t index);
    void UpdateEffects();
    void ClearEffects(int bKeepSurvivors);
    void DestroyEffects();
    void RemoveSourcedEffects(GameWorld* pWorld);
    void ReapplyEffects();
    void RestartEffectTicks();
    void RecomputeStats();
    float ComputeEffectsValue(uint32_t effectType, uint32_t index) const;
    // Damage, soak, wounds, death and revival, frenzy, humanity, shape-shifting.
    float Damage(GameThing* pSource, uint32_t damageKind, uint32_t damageType, float amount, int bNoSoak,
                 int bFromHost);
    float RollSoak(GameThing* pSource, uint32_t damageKind, uint32_t damageType, float amount);
    void Heal(float amount);
    void SetWoundLevel(int level, int bRemoveOnly);
    void UpdateWoundLevel(float earlierHealth);
    int GetWoundLevel() const;
    int Revive(float healthFraction, float bloodFraction, int bFromHost, int bSound);
    void Frenzy(int bForced);
    void Unfrenzy();
    void LoseHumanity(float amount);
    int ShapeShift(const char* pTemplateName, uint32_t shiftFlags, int bForce);
    void SetPredefinedAura(uint8_t id);
    void SetAura(const char* pText);
    const char* GetAuraText() const;
    // Damage and death effects (rpgDamageEffects): hit sounds, the hurt
    // reaction, blood, gibs, beheading, bone visuals, the death motion.
    void PlayDamageEffects(GameThing* pSource, uint32_t damageKind, uint32_t damageType, float amount);
    void PlayDeathEffects(GameThing* pKiller, uint32_t damageKind, uint32_t damageType, float amount);
    int Behead(GameThing* pSource);
    int BurstIntoGibs();
    int SpawnGib(const char* pGibName, int32_t tag);
    int SpawnHitGib();
    int SpawnBlood(GameThing* pSource);
    void PlayHurtReaction();
    int FindHitBone(GameThing* pSource, int32_t* pBone, Vector3* pOffset, Angles3* pAngles);
    int SpawnSkeleton(uint32_t motionId);
    // Drops a bag of that much cash at the actor: 1 when dropped.
    int DropCash(uint32_t amount);
    // The AI (src/Game/AI): its state made once the actor is finalized and
    // freed with its class when the actor goes; the queries are false
    // without a state.
    int CreateAIState();
    void DeleteAIState();
    void AIFindInterestPoints();
    // After a saved world or party is read back: the modes its effects force.
    void AIRestoreForcedModes();
    // The AI mode an effect of that type forces begins or ends.
    void AIEffectStarted(uint32_t type, uint32_t sourceGUID);
    void AIEffectEnded(uint32_t type, uint32_t sourceGUID);
    bool AIIsFrenzied() const;
    bool AIIsMesmerized() const;
    bool AIIsDazed() const;
    bool AIIsAfraid() const;
    bool AIIsPossessing() const;
    bool AIIsPet() const;
    bool AIIsPossessed() const;
    bool AIIsOutOfControl() const;
    // The fighting strength the AI weighs its odds with.
    int32_t GetStrength() const;
    // Disciplines and casting (rpgDiscipline).
    RpgDisciplineInstance* AddDiscipline(const char* pName, int bTemporary);
    int RemoveDiscipline(const char* pName);
    RpgDisciplineInstance* FindDiscipline(const char* pName) const;
    RpgDisciplineInstance* FindDisciplineByEntry(const RpgDisciplineEntry* pEntry) const;
    int32_t GetDisciplineLevel(const char* pName) const;
    int SetDisciplineLevel(const char* pName, int32_t level, int bTemporary);
    RpgDisciplineEntry* GetNextGroupDiscipline(const RpgDisciplineGroup* pGroup) const;
    int SetCurrentDiscipline(RpgDisciplineInstance* pInstance);
    int SetCurrentDisciplineBySlot(int32_t slot);
    void ResetDisciplineTimers();
    void SetActionDiscipline(RpgDisciplineInstance* pInstance);
    bool CanCastDiscipline(const RpgDisciplineInstance* pInstance) const;
    uint32_t ActionCast(GameThing* pTarget, const Vector3* pPoint, RpgDisciplineInstance* pInstance,
                        uint32_t actionFlags, GameItem* pItem);
    uint32_t ActionCastApproach(GameThing* pTarget, RpgDisciplineInstance* pInstance, uint32_t actionFlags);
    void UpdateCastApproach();
    // Clans (rpgClan).
    int SetClan(RpgClan* pNewClan);
    int SetClanByName(const char* pName);
    bool IsClan(uint32_t id) const;
    // Inventory (rpgInventory): an item is in the world, in one actor's list
    // (a wear slot or a grid cell) or in one actor's hand, never two of them.
    int PlaceItemInGrid(GameItem* pItem, uint32_t location, int bSound);
    uint32_t EquipItem(GameItem* pItem, uint32_t slotBits, int bSound, int bFromHost);
    uint32_t Unequip(GameItem* pItem, int bFromHost);
    int CanEquipItem(GameItem* pItem);
    int CanUseItem(GameItem* pItem);
    int MeetsItemRestrictions(const GameItemRestriction* pList) const;
    void MarkUnusableItems();
    int PickUpItem(GameItem* pItem, int bFromHost);
    int AddToInventory(GameItem* pItem, int bFromHost);
    // Puts an item it carries or holds down at a point on the floor.
    int DropItemAt(GameItem* pItem, const Vector3& point, GameSurface* pSurface);
    void LinkInventoryItem(GameItem* pItem, uint32_t location, int bSound);
    int SetHeldItem(GameItem* pItem);
    void ClearHeldItem();
    int HasFreeGridCell(GameItem* pItem, uint32_t location) const;
    GameItem* FindItemInGrid(uint32_t location, int32_t x, int32_t y) const;
    int MoveItemToGrid(GameItem* pItem, uint32_t location);
    int ReturnItemToGrid(GameItem* pItem);
    void ArrangeInventory();
    int CountInventory() const;
    void UseQuickUseItem(int32_t x);
    int FillQuickUseSlot(int32_t x, const char* pTemplate);
    // Actions (rpgAction): every start operation answers ACTION_RESULT_*.
    uint32_t ActionMove(const Vector3& point, GameSurface* pSurface, uint32_t actionFlags);
    uint32_t ActionPickup(GameItem* pItem, uint32_t actionFlags);
    uint32_t ActionActivate(GameThing* pTarget, uint32_t actionFlags);
    uint32_t ActionUseItemAtPos(const Vector3& point, GameSurface* pSurface, GameItem* pItem, uint32_t actionFlags);
    // Attacks (simCombat): on a thing or a point, with the weapon's attack
    // mode attackIndex when it has one (else the mode stays).
    uint32_t ActionAttack(GameThing* pTarget, uint32_t attackIndex, uint32_t actionFlags);
    uint32_t ActionAttackPos(const Vector3& point, uint32_t attackIndex, uint32_t actionFlags);
    void BeginSwing(int bFromNetwork, int bForceThrow);
    uint32_t Throw(GameActor* pVictim, uint32_t throwType, float throwDistance);
    void ContinueAttack(GameThing* pTarget, const Vector3& point);
    void ResolveHit();
    void FireMissile();
    bool HasLineOfFire(GameThing* pTarget);
    void GetFirePos(Vector3* pOut);
    uint32_t ActionStill();
    void UpdateAction();
    void CancelAction(int bNoSync, int bForce);
    // The local player's clicks (simControl), with its click flags.
    uint32_t ClickThing(GameThing* pTarget, uint32_t flags);
    uint32_t ClickGround(uint32_t flags);
    uint32_t RightClickThing(GameThing* pTarget, uint32_t flags);
    uint32_t RightClickGround(uint32_t flags);
    void ClearAction();
    bool CanBeInterrupted() const;
    int ApproachTarget();
    void Restrain();
    void Unrestrain();
    // Dazed for a time: the stun motion, no voices until it passes.
    void Stun(uint32_t milliseconds);
    // The thing the action is aimed at, when it still exists.
    GameThing* GetActionTarget() const;
    void SetActionTarget(GameThing* pTarget);
    int Kill(GameThing* pKiller, uint32_t damageKind, uint32_t damageType, float amount, int bFromHost);
    void CheckFrenzy(float previousFrenzy);
    // Whether the actor's perception reaches what the thing needs to be noticed now.
    bool CanPerceive(const GameThing* pThing) const;
    int EndShapeShift();
    // What a shifted actor is in its own form, for its saved record: the
    // parts the form did not replace are the ones it wears now. Null
    // pointers where it has none.
    void GetOwnForm(RenderModelInstance** ppModel, GameFoleySet** ppFoley, RenderModelInstance** ppHead) const;
    // The form's template and the flags it was taken with; null when not shifted.
    const char* GetShapeShiftTemplate(uint32_t* pFlags) const;
    // Key-frame event services: combat (simCombat), casting and feeding
    // (src/Game/RPG), the stance motion of the kinds.
    void ReleaseWeapon();
    void ShowArrowMesh();
    void RepeatFire();
    void LandThrown();
    void ApplyDisciplineCast();
    void OnFeedAnimEvent();
    // Feeding and staking (rpgFeed).
    uint32_t ActionFeed(GameActor* pVictim, uint32_t actionFlags);
    uint32_t ActionUnstake(GameActor* pTarget);
    void StartFeeding(GameActor* pVictim, int bFromHost);
    void StopFeeding(int bFromHost);
    void DrainVictim(GameActor* pVictim);
    void FeedRefused(GameActor* pVictim);
    void Stake(GameThing* pAttacker);
    void Unstake();
    void DoUnstake(GameActor* pTarget);
    void UpdateFeedApproach();
    void UpdateFeeding();
    void UpdateFedUpon();
    void UpdateUnstake();
    void UpdateStaked();
    int32_t PlayStanceMotion(int bForce);
    void PlayIdleMotion();
    // Plays the current weapon mode's attack motion once: its length in ms, or -1.
    int32_t GetAttackMotion();
    void HideArrowMesh();
    // The stance class added to stance and idle motions.
    uint32_t GetStance() const;

    uint32_t actorFlags = 0;
    uint32_t actorState = 0;
    uint8_t actorType = 0;
    uint8_t gibClass = 0;
    uint8_t aura = 0;
    uint8_t team = 8;
    uint8_t originalTeam = 8;
    char* pAuraText = nullptr;
    // The name the storyteller gave an actor that is no player's character
    // (with ACTOR_STATE_OWNNAME); a player's goes into its player name.
    char ownName[32] = {};
    RpgClan* pClan = nullptr;
    float health = 100.0f;
    float maxHealth = 100.0f;
    float walkSpeed = 0.0f;
    float runSpeed = 0.0f;
    float moveScale = 1.0f;
    float attackScale = 1.0f;
    uint32_t xpValue = 100;
    GameTemplateRef pDropTemplate;
    uint32_t treasureClass = 0;
    uint32_t cash = 0;
    Vector3 firePos = {0.0f, 0.0f, 0.0f};
    float baseStats[ACTOR_NUMSTATS];
    float stats[ACTOR_NUMSTATS];
    float baseSoaks[DAMAGE_NUMTYPES] = {};
    float soaks[DAMAGE_NUMTYPES] = {};
    AIClass* pAIClass = nullptr;
    AIState* pAIState = nullptr;
    GameShapeShift* pShapeShift = nullptr;
    uint32_t actionMode = 0;
    uint32_t busyUntil = 0;
    uint32_t actionStartTime = 0;
    uint32_t nextStepTime = 0;  // 0: the step works at once
    float actionSpeed = 0.0f;
    Vector3 actionPoint = {0.0f, 0.0f, 0.0f};
    uint32_t actionReroutes = 0;  // walks of the running action set out again after one stopped short
    uint32_t actionTarget = 0;  // GUID of the thing the action is aimed at (it has THING_FLAG_HELD)
    RpgDisciplineInstance* pActionItem = nullptr;
    GameTemplateRef pUnarmedWeaponTemplate;
    GameItem* pHandItem = nullptr;
    GameWeapon* pUnarmedWeapon = nullptr;
    GameItem* pInventory = nullptr;
    GameWeapon* pWeapon = nullptr;
    GameWeapon* pOverriddenWeapon = nullptr;
    GameArmor* pBodyArmor = nullptr;
    GameArmor* pShield = nullptr;
    GameArmor* pOverriddenShield = nullptr;
    GameItem* pUtilityItem = nullptr;
    RpgDisciplineInstance* pDisciplines = nullptr;
    RpgDisciplineInstance* pCurDiscipline = nullptr;
    char castId[32] = {};
    const char* pCastName = nullptr;
    uint32_t talkUntil = 0;
    uint32_t lipsyncHandle = GAMEMIXER_HANDLE_NONE;  // the mixer handle of the sound it speaks
    int32_t word0 = -1;
    uint32_t fadeTime = 0;
    uint32_t lastReactionTime = 0;  // game ms of the last hurt reaction; 0: never
    uint32_t rulesTime = 0;
    RpgEffectInstance* pEffects = nullptr;

    // Actor types 0 and 1 speak and react (barks, the humanity-lost motion).
    bool Speaks() const { return actorType == 0 || actorType == 1; }

private:
    bool HoldsUtilityLikeWeapon() const;
    bool IsWalking(float* pSpeed) const;
    // pOrdinary: set when one of the forms without a utility item played.
    int32_t PlayStanceOrIdle(uint32_t base, bool bIdle, bool* pOrdinary);
    void PutOnBladeTrail();
    // Action steps and helpers (rpgAction).
    uint32_t ActionGate() const;
    bool SameAction(uint32_t mode, const GameThing* pTarget) const;
    uint32_t CancelForStart();
    uint32_t SendRequest(uint32_t code, GameThing* pTarget, GameSurface* pSurface, const Vector3& point,
                         uint32_t actionFlags, uint32_t busyMs);
    float ChooseSpeed(const Vector3& goal, uint32_t actionFlags, bool bUseFlags) const;
    bool WalkTo(const Vector3& point, GameSurface* pSurface);
    void ReleaseActionTarget();
    void BeginTargetAction(uint32_t mode, GameThing* pTarget, float speed);
    void UpdateMove();
    void UpdatePickup();
    void UpdateActivate();
    void UpdateUseItemAtPos();
    // The attack steps (simCombat).
    void UpdateAttack();
    void UpdateSwing();
    void UpdateThrown();
    void UpdateThrowing();
    // The refusal of a start while the actor is not free to act.
    uint32_t RefuseBusy();
};

// An actor or player whose killing has set its dead flag; any other thing
// is not a dead actor.
inline bool gameActor_IsDead(const GameThing* pThing)
{
    return pThing && pThing->IsActor() && (static_cast<const GameActor*>(pThing)->actorFlags & ACTOR_FLAG_DEAD) != 0;
}
