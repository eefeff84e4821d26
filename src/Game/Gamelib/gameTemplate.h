#pragma once
// Thing templates: the modifier definitions and the making of things.
//
// A template's modifiers, merged with those of the templates it is based on,
// name the kind of thing to make and fill its fields in order. Each modifier
// id is a row of gameTemplate_aModifierTypes, whose category picks the kinds
// the modifier applies to and the apply step that reads it.

#include <cstdint>

#include "Gameutil/gameutilTemplate.h"

class GameThing;
struct GameWorld;

constexpr uint32_t TEMPLATE_MODIFIERTYPES = 250;
constexpr uint32_t MAX_TEMPLATE_MODIFIERS = 128;

enum : uint32_t {
    MODIFIER_CATEGORY_THING = 0,
    MODIFIER_CATEGORY_ITEM = 1,
    MODIFIER_CATEGORY_SCRIPT = 2,
    MODIFIER_CATEGORY_WEAPON = 3,
    MODIFIER_CATEGORY_ACTOR = 4,
    MODIFIER_CATEGORY_PARTICLE = 5,
    MODIFIER_CATEGORY_ARMOR = 6,
    MODIFIER_CATEGORY_CASTID = 7,
    MODIFIER_CATEGORY_PHYSICS = 8,
    MODIFIER_CATEGORY_PROJECTILE = 9,
    MODIFIER_CATEGORY_PLAYER = 10,
    MODIFIER_CATEGORY_CONTAINER = 11,
    MODIFIER_CATEGORY_EXPLOSION = 12,
};

// Modifier ids used by code outside the apply steps.
enum : uint32_t {
    TEMPLATE_MOD_BASEDON = 0,
    TEMPLATE_MOD_ORIENTATION = 1,
    TEMPLATE_MOD_POSITION = 2,
    TEMPLATE_MOD_SECTOR = 3,
    TEMPLATE_MOD_MODEL = 4,
    TEMPLATE_MOD_FOLEY = 6,
    TEMPLATE_MOD_THINGFLAGS = 7,
    TEMPLATE_MOD_MOTIONSET = 9,
    TEMPLATE_MOD_TYPE = 16,
    TEMPLATE_MOD_ACTOR_WEAPON = 93,
    TEMPLATE_MOD_PLAYER_HEADMODEL = 57,
    TEMPLATE_MOD_PLAYER_HEADMOTION = 58,
    TEMPLATE_MOD_PLAYER_RPGSTATS = 59,
};

// How a modifier's 32-byte value is read (for writers and tools; the apply
// steps know their own).
enum GameModifierValue : uint8_t {
    MODIFIER_VALUE_NONE = 0,
    MODIFIER_VALUE_STRING,
    MODIFIER_VALUE_INT,
    MODIFIER_VALUE_FLOAT,
    MODIFIER_VALUE_RAW,  // the first four bytes copied unchanged (written as a float)
    MODIFIER_VALUE_VECTOR,
    MODIFIER_VALUE_FLOAT4,
};

struct GameModifierType {
    char name[32];
    uint32_t category;
};

extern const GameModifierType gameTemplate_aModifierTypes[TEMPLATE_MODIFIERTYPES];

GameModifierValue gameTemplate_GetValueKind(uint32_t id);
// The id of a modifier by name, compared without regard to case; -1 when none.
int gameTemplate_FindModifierType(const char* pName);

GameThing* gameTemplate_CreateThing(const GameTemplate* pTemplate, GameWorld* pWorld);
GameThing* gameTemplate_MakeThing(const GameTemplateModifier* aModifiers, uint32_t count, GameWorld* pWorld);
// The kind of thing gameTemplate_CreateThing makes of the template, found
// without making it; -1 when it makes nothing.
int gameTemplate_KindOf(const GameTemplate* pTemplate);
// The template whose thing is being made while its modifiers apply (the one
// asked for), or null.
const char* gameTemplate_MakingName();
// Gathers a template's modifiers with those of the templates it is based on
// (first position, last value) into apModifiers; 0 when a parent is missing,
// a template is its own ancestor, or a chain has more than 32 ancestors (a
// bound far above any real chain, which keeps the merge's stack small; the
// refused chain is written to the error stream).
uint32_t gameTemplate_MergeModifiers(const GameTemplateModifier* aModifiers, const GameTemplateModifier** apModifiers,
                                     uint32_t thisSize, uint32_t totalSize);
// A time in seconds from a template (a weapon's reload) kept as whole
// milliseconds in *pMs: 0 for one that is no number or not above 0; one past
// what the count holds is left out, *pMs as it was, and 0 returned.
int gameTemplate_SetMilliseconds(uint32_t* pMs, float seconds);
void gameTemplate_ApplyModifiers(GameThing* pThing, const GameTemplateModifier* const* apModifiers, uint32_t count,
                                 GameWorld* pWorld);
const GameTemplateModifier* gameTemplate_FindModifier(uint32_t id, const GameTemplateModifier* const* apModifiers,
                                                      uint32_t count);
// Item icons whose picture was missing and templates whose basedon chain
// cannot be merged are told once each; things stopping forgets them, so a
// new start tells them again.
void gameTemplate_ForgetTold();
