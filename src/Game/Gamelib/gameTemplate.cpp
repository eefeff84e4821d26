/*
 * Turns lists of modifiers, each an id with a value, into things. A list is flattened first:
 * wherever it names a base, that base's own list is merged in, until an array holds one pointer
 * per id. The type modifier in that array picks the class to make, and the array is then applied
 * in order, each entry sent by its category to the class that keeps the value. Order matters,
 * since some handlers need what an earlier one set up. Global sets remember which faults in the
 * data were already told, and a global pointer names the template being made. While a save or a
 * location is read, handlers that would make extra objects hold back.
 */
#include "Game/Gamelib/gameTemplate.h"
#include "Game/Sim/simParticle.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>

#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameArmor.h"
#include "Game/Gamelib/gameContainer.h"
#include "Game/Gamelib/gameExplosion.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameMotion.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameProjectile.h"
#include "Game/Gamelib/gameRegion.h"
#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSave.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgText.h"
#include "Game/Sim/simExplosion.h"
#include "Game/Codex/codexMain.h"
#include "Game/Services/cuiServices.h"
#include "Gameutil/gameString.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "UI/uiIcon.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdString.h"

// A modifier's id is its position here, and the switch cases further down use those positions as
// plain numbers. Reordering, or inserting in the middle, would shift them: an entry put before
// "radius" would make 13 mean something else. A new one goes at the end, with a larger
// TEMPLATE_MODIFIERTYPES and a matching entry in kValueKinds. The category picks the handler in
// gameTemplate_ApplyModifiers and does not always follow the name: ITEM_FIREPOS is a weapon
// modifier.
const GameModifierType gameTemplate_aModifierTypes[TEMPLATE_MODIFIERTYPES] = {
    {"basedon", MODIFIER_CATEGORY_THING},  // 0
    {"orientation", MODIFIER_CATEGORY_THING},  // 1
    {"position", MODIFIER_CATEGORY_THING},  // 2
    {"sector", MODIFIER_CATEGORY_THING},  // 3
    {"model", MODIFIER_CATEGORY_THING},  // 4
    {"editorcategory", MODIFIER_CATEGORY_THING},  // 5
    {"foley", MODIFIER_CATEGORY_THING},  // 6
    {"thingflags", MODIFIER_CATEGORY_THING},  // 7
    {"renderflags", MODIFIER_CATEGORY_THING},  // 8
    {"motionset", MODIFIER_CATEGORY_THING},  // 9
    {"modelflags", MODIFIER_CATEGORY_THING},  // 10
    {"script", MODIFIER_CATEGORY_SCRIPT},  // 11
    {"collide", MODIFIER_CATEGORY_THING},  // 12
    {"radius", MODIFIER_CATEGORY_THING},  // 13
    {"height", MODIFIER_CATEGORY_THING},  // 14
    {"movespeed", MODIFIER_CATEGORY_THING},  // 15
    {"type", MODIFIER_CATEGORY_THING},  // 16
    {"iconsize", MODIFIER_CATEGORY_ITEM},  // 17
    {"icontype", MODIFIER_CATEGORY_ITEM},  // 18
    {"icon", MODIFIER_CATEGORY_ITEM},  // 19
    {"item_type", MODIFIER_CATEGORY_ITEM},  // 20
    {"item_flags", MODIFIER_CATEGORY_ITEM},  // 21
    {"item_amount", MODIFIER_CATEGORY_ITEM},  // 22
    {"ITEM_MINPERCEPTION", MODIFIER_CATEGORY_ITEM},  // 23
    {"ITEM_ID", MODIFIER_CATEGORY_ITEM},  // 24
    {"ITEM_TAG", MODIFIER_CATEGORY_ITEM},  // 25
    {"ACTOR_CLAN", MODIFIER_CATEGORY_ACTOR},  // 26
    {"ACTOR_AURA", MODIFIER_CATEGORY_ACTOR},  // 27
    {"ITEM_SCROLLDISC", MODIFIER_CATEGORY_ITEM},  // 28
    {"ITEM_SCROLLLEVEL", MODIFIER_CATEGORY_ITEM},  // 29
    {"ITEM_TEXT", MODIFIER_CATEGORY_ITEM},  // 30
    {"STAT_MANA", MODIFIER_CATEGORY_ACTOR},  // 31
    {"STAT_MANAPOOL", MODIFIER_CATEGORY_ACTOR},  // 32
    {"ITEM_IDENTIFIEDDESC", MODIFIER_CATEGORY_ITEM},  // 33
    {"ITEM_SPECIALDESC", MODIFIER_CATEGORY_ITEM},  // 34
    {"editorsizemins", MODIFIER_CATEGORY_THING},  // 35
    {"editorsizemaxs", MODIFIER_CATEGORY_THING},  // 36
    {"editorcolor", MODIFIER_CATEGORY_THING},  // 37
    {"codexclass", MODIFIER_CATEGORY_SCRIPT},  // 38
    {"WEAPON_FLAGS", MODIFIER_CATEGORY_WEAPON},  // 39
    {"WEAPON_TYPE1", MODIFIER_CATEGORY_WEAPON},  // 40
    {"WEAPON_TYPE2", MODIFIER_CATEGORY_WEAPON},  // 41
    {"WEAPON_DEFENSETYPE", MODIFIER_CATEGORY_WEAPON},  // 42
    {"WEAPON_DAMAGE1", MODIFIER_CATEGORY_WEAPON},  // 43
    {"WEAPON_DAMAGE2", MODIFIER_CATEGORY_WEAPON},  // 44
    {"WEAPON_STRIKETIME1", MODIFIER_CATEGORY_WEAPON},  // 45
    {"WEAPON_STRIKETIME2", MODIFIER_CATEGORY_WEAPON},  // 46
    {"WEAPON_RELOADTIME", MODIFIER_CATEGORY_WEAPON},  // 47
    {"WEAPON_MINDISTANCE", MODIFIER_CATEGORY_WEAPON},  // 48
    {"WEAPON_MAXDISTANCE", MODIFIER_CATEGORY_WEAPON},  // 49
    {"WEAPON_PROJECTILE", MODIFIER_CATEGORY_WEAPON},  // 50
    {"WEAPON_MODEL", MODIFIER_CATEGORY_WEAPON},  // 51
    {"ACTOR_HEALTH", MODIFIER_CATEGORY_ACTOR},  // 52
    {"ACTOR_XP", MODIFIER_CATEGORY_ACTOR},  // 53
    {"ACTOR_WALKSPEED", MODIFIER_CATEGORY_ACTOR},  // 54
    {"ACTOR_RUNSPEED", MODIFIER_CATEGORY_ACTOR},  // 55
    {"ACTOR_AI", MODIFIER_CATEGORY_ACTOR},  // 56
    {"PLAYER_HEADMODEL", MODIFIER_CATEGORY_PLAYER},  // 57
    {"PLAYER_HEADMOTION", MODIFIER_CATEGORY_PLAYER},  // 58
    {"PLAYER_RPGSTATS", MODIFIER_CATEGORY_PLAYER},  // 59
    {"ACTOR_MAXHEALTH", MODIFIER_CATEGORY_ACTOR},  // 60
    {"TEMPLATE_PARTICLE_TYPE", MODIFIER_CATEGORY_PARTICLE},  // 61
    {"TEMPLATE_PARTICLE_BITMAP", MODIFIER_CATEGORY_PARTICLE},  // 62
    {"TEMPLATE_PARTICLE_LIFESPAN", MODIFIER_CATEGORY_PARTICLE},  // 63
    {"TEMPLATE_PARTICLE_RATE", MODIFIER_CATEGORY_PARTICLE},  // 64
    {"TEMPLATE_PARTICLE_SIZE", MODIFIER_CATEGORY_PARTICLE},  // 65
    {"TEMPLATE_PARTICLE_MINDIST", MODIFIER_CATEGORY_PARTICLE},  // 66
    {"TEMPLATE_PARTICLE_MAXDIST", MODIFIER_CATEGORY_PARTICLE},  // 67
    {"TEMPLATE_PARTICLE_VECA", MODIFIER_CATEGORY_PARTICLE},  // 68
    {"TEMPLATE_PARTICLE_VECB", MODIFIER_CATEGORY_PARTICLE},  // 69
    {"TEMPLATE_PARTICLE_FLOATA", MODIFIER_CATEGORY_PARTICLE},  // 70
    {"TEMPLATE_PARTICLE_FLOATB", MODIFIER_CATEGORY_PARTICLE},  // 71
    {"TEMPLATE_PARTICLE_FLOATC", MODIFIER_CATEGORY_PARTICLE},  // 72
    {"TEMPLATE_PARTICLE_FLOATD", MODIFIER_CATEGORY_PARTICLE},  // 73
    {"TEMPLATE_PARTICLE_INTA", MODIFIER_CATEGORY_PARTICLE},  // 74
    {"TEMPLATE_PARTICLE_INTB", MODIFIER_CATEGORY_PARTICLE},  // 75
    {"TEMPLATE_PARTICLE_INTC", MODIFIER_CATEGORY_PARTICLE},  // 76
    {"TEMPLATE_PARTICLE_INTD", MODIFIER_CATEGORY_PARTICLE},  // 77
    {"TEMPLATE_MOVETYPE", MODIFIER_CATEGORY_THING},  // 78
    {"ARMOR_MODEL", MODIFIER_CATEGORY_ARMOR},  // 79
    {"ARMOR_TYPE", MODIFIER_CATEGORY_ARMOR},  // 80
    {"CASTID", MODIFIER_CATEGORY_CASTID},  // 81
    {"DESCRIPTIONID", MODIFIER_CATEGORY_THING},  // 82
    {"TIMER", MODIFIER_CATEGORY_THING},  // 83
    {"PROJECT_FLAGS", MODIFIER_CATEGORY_PROJECTILE},  // 84
    {"PROJECT_DAMAGE", MODIFIER_CATEGORY_PROJECTILE},  // 85
    {"PROJECT_DAMAGETYPE", MODIFIER_CATEGORY_PROJECTILE},  // 86
    {"PHYSICS_FLAGS", MODIFIER_CATEGORY_PHYSICS},  // 87
    {"PHYSICS_VELOCITY", MODIFIER_CATEGORY_PHYSICS},  // 88
    {"PHYSICS_ROTVEL", MODIFIER_CATEGORY_PHYSICS},  // 89
    {"ITEM_BASECOST", MODIFIER_CATEGORY_ITEM},  // 90
    {"REGION_FLAGS", MODIFIER_CATEGORY_THING},  // 91
    {"TREASURECLASS", MODIFIER_CATEGORY_THING},  // 92
    {"ACTOR_WEAPON", MODIFIER_CATEGORY_ACTOR},  // 93
    {"ACTOR_FIREPOS", MODIFIER_CATEGORY_ACTOR},  // 94
    {"ITEM_FIREPOS", MODIFIER_CATEGORY_WEAPON},  // 95
    {"HALO_MATERIAL", MODIFIER_CATEGORY_THING},  // 96
    {"HALO_SIZE", MODIFIER_CATEGORY_THING},  // 97
    {"HALO_COLOR", MODIFIER_CATEGORY_THING},  // 98
    {"STAT_STRENGTH", MODIFIER_CATEGORY_ACTOR},  // 99
    {"STAT_DEXTERITY", MODIFIER_CATEGORY_ACTOR},  // 100
    {"STAT_STAMINA", MODIFIER_CATEGORY_ACTOR},  // 101
    {"STAT_PERCEPTION", MODIFIER_CATEGORY_ACTOR},  // 102
    {"STAT_INTELLIGENCE", MODIFIER_CATEGORY_ACTOR},  // 103
    {"STAT_WITS", MODIFIER_CATEGORY_ACTOR},  // 104
    {"STAT_BLOOD", MODIFIER_CATEGORY_ACTOR},  // 105
    {"STAT_HUMANITY", MODIFIER_CATEGORY_ACTOR},  // 106
    {"STAT_FRENZY", MODIFIER_CATEGORY_ACTOR},  // 107
    {"STAT_GENERATION", MODIFIER_CATEGORY_ACTOR},  // 108
    {"STAT_FAITH", MODIFIER_CATEGORY_ACTOR},  // 109
    {"SOUND_TYPE", MODIFIER_CATEGORY_THING},  // 110
    {"ITEM_MODDUR1", MODIFIER_CATEGORY_ITEM},  // 111
    {"ITEM_MODDUR2", MODIFIER_CATEGORY_ITEM},  // 112
    {"ITEM_MODDUR3", MODIFIER_CATEGORY_ITEM},  // 113
    {"ACTOR_FLAGS", MODIFIER_CATEGORY_ACTOR},  // 114
    {"DROPITEM", MODIFIER_CATEGORY_THING},  // 115
    {"CONTAINERHEALTH", MODIFIER_CATEGORY_CONTAINER},  // 116
    {"DESTROYTEMPLATE", MODIFIER_CATEGORY_THING},  // 117
    {"SKELETON_ID", MODIFIER_CATEGORY_THING},  // 118
    {"PARTICLENAME", MODIFIER_CATEGORY_THING},  // 119
    {"ITEM_SELLFLAGS", MODIFIER_CATEGORY_ITEM},  // 120
    {"DYNA_INTENSITY", MODIFIER_CATEGORY_THING},  // 121
    {"DYNA_MATERIAL", MODIFIER_CATEGORY_THING},  // 122
    {"DYNA_COLOR", MODIFIER_CATEGORY_THING},  // 123
    {"DYNA_BONE", MODIFIER_CATEGORY_THING},  // 124
    {"DYNA_FLAGS", MODIFIER_CATEGORY_THING},  // 125
    {"DYNA_STYLE", MODIFIER_CATEGORY_THING},  // 126
    {"DYNA_RADIUS", MODIFIER_CATEGORY_THING},  // 127
    {"EXPLOSION", MODIFIER_CATEGORY_PROJECTILE},  // 128
    {"EXPLOSION_NAME", MODIFIER_CATEGORY_EXPLOSION},  // 129
    {"EXPLOSION_FLAGS", MODIFIER_CATEGORY_EXPLOSION},  // 130
    {"WEAPON_DAMAGETYPE1", MODIFIER_CATEGORY_WEAPON},  // 131
    {"WEAPON_DAMAGETYPE2", MODIFIER_CATEGORY_WEAPON},  // 132
    {"WEAPON_MUZZLEFLASH1", MODIFIER_CATEGORY_WEAPON},  // 133
    {"WEAPON_MUZZLEFLASH2", MODIFIER_CATEGORY_WEAPON},  // 134
    {"DYNA_OFFSET", MODIFIER_CATEGORY_THING},  // 135
    {"PROJECT_MAXDIST", MODIFIER_CATEGORY_PROJECTILE},  // 136
    {"EDITOR_SUBCATEGORY", MODIFIER_CATEGORY_THING},  // 137
    {"ACTOR_TYPE", MODIFIER_CATEGORY_ACTOR},  // 138
    {"ACTOR_SIZE", MODIFIER_CATEGORY_ACTOR},  // 139
    {"ARMOR_SOAKVALUE", MODIFIER_CATEGORY_ARMOR},  // 140
    {"ARMOR_SOAKFLAGS", MODIFIER_CATEGORY_ARMOR},  // 141
    {"STAT_CHARISMA", MODIFIER_CATEGORY_ACTOR},  // 142
    {"STAT_MANIPULATION", MODIFIER_CATEGORY_ACTOR},  // 143
    {"STAT_APPEARANCE", MODIFIER_CATEGORY_ACTOR},  // 144
    {"STAT_FRENZYRATING", MODIFIER_CATEGORY_ACTOR},  // 145
    {"STAT_BLOODRATING", MODIFIER_CATEGORY_ACTOR},  // 146
    {"STAT_BLOODPOOL", MODIFIER_CATEGORY_ACTOR},  // 147
    {"SOAK_NORMAL", MODIFIER_CATEGORY_ACTOR},  // 148
    {"SOAK_LETHAL", MODIFIER_CATEGORY_ACTOR},  // 149
    {"SOAK_AGGRAVATED", MODIFIER_CATEGORY_ACTOR},  // 150
    {"SOAK_ELECTRIC", MODIFIER_CATEGORY_ACTOR},  // 151
    {"SOAK_FIRE", MODIFIER_CATEGORY_ACTOR},  // 152
    {"SOAK_SUN", MODIFIER_CATEGORY_ACTOR},  // 153
    {"SOAK_FAITH", MODIFIER_CATEGORY_ACTOR},  // 154
    {"SOAK_COLD", MODIFIER_CATEGORY_ACTOR},  // 155
    {"SOAK_POISON", MODIFIER_CATEGORY_ACTOR},  // 156
    {"SOAK_DISEASE", MODIFIER_CATEGORY_ACTOR},  // 157
    {"WEAPON_AMMOTYPE1", MODIFIER_CATEGORY_WEAPON},  // 158
    {"WEAPON_AMMOTYPE2", MODIFIER_CATEGORY_WEAPON},  // 159
    {"WEAPON_MAXAMMO1", MODIFIER_CATEGORY_WEAPON},  // 160
    {"WEAPON_MAXAMMO2", MODIFIER_CATEGORY_WEAPON},  // 161
    {"WEAPON_RELOADTIME2", MODIFIER_CATEGORY_WEAPON},  // 162
    {"WEAPON_PROJECTILE2", MODIFIER_CATEGORY_WEAPON},  // 163
    {"WEAPON_MINDIST2", MODIFIER_CATEGORY_WEAPON},  // 164
    {"WEAPON_MAXDIST2", MODIFIER_CATEGORY_WEAPON},  // 165
    {"ITEM_EFFECTNAME0", MODIFIER_CATEGORY_ITEM},  // 166
    {"ITEM_EFFECTLEVEL0", MODIFIER_CATEGORY_ITEM},  // 167
    {"ITEM_EFFECTVALUE0", MODIFIER_CATEGORY_ITEM},  // 168
    {"ITEM_EFFECTTIME0", MODIFIER_CATEGORY_ITEM},  // 169
    {"ITEM_EFFECTNAME1", MODIFIER_CATEGORY_ITEM},  // 170
    {"ITEM_EFFECTLEVEL1", MODIFIER_CATEGORY_ITEM},  // 171
    {"ITEM_EFFECTVALUE1", MODIFIER_CATEGORY_ITEM},  // 172
    {"ITEM_EFFECTTIME1", MODIFIER_CATEGORY_ITEM},  // 173
    {"ITEM_EFFECTNAME2", MODIFIER_CATEGORY_ITEM},  // 174
    {"ITEM_EFFECTLEVEL2", MODIFIER_CATEGORY_ITEM},  // 175
    {"ITEM_EFFECTVALUE2", MODIFIER_CATEGORY_ITEM},  // 176
    {"ITEM_EFFECTTIME2", MODIFIER_CATEGORY_ITEM},  // 177
    {"ITEM_EFFECTNAME3", MODIFIER_CATEGORY_ITEM},  // 178
    {"ITEM_EFFECTLEVEL3", MODIFIER_CATEGORY_ITEM},  // 179
    {"ITEM_EFFECTVALUE3", MODIFIER_CATEGORY_ITEM},  // 180
    {"ITEM_EFFECTTIME3", MODIFIER_CATEGORY_ITEM},  // 181
    {"ITEM_EFFECTNAME4", MODIFIER_CATEGORY_ITEM},  // 182
    {"ITEM_EFFECTLEVEL4", MODIFIER_CATEGORY_ITEM},  // 183
    {"ITEM_EFFECTVALUE4", MODIFIER_CATEGORY_ITEM},  // 184
    {"ITEM_EFFECTTIME4", MODIFIER_CATEGORY_ITEM},  // 185
    {"ITEM_EFFECTNAME5", MODIFIER_CATEGORY_ITEM},  // 186
    {"ITEM_EFFECTLEVEL5", MODIFIER_CATEGORY_ITEM},  // 187
    {"ITEM_EFFECTVALUE5", MODIFIER_CATEGORY_ITEM},  // 188
    {"ITEM_EFFECTTIME5", MODIFIER_CATEGORY_ITEM},  // 189
    {"ITEM_EFFECTNAME6", MODIFIER_CATEGORY_ITEM},  // 190
    {"ITEM_EFFECTLEVEL6", MODIFIER_CATEGORY_ITEM},  // 191
    {"ITEM_EFFECTVALUE6", MODIFIER_CATEGORY_ITEM},  // 192
    {"ITEM_EFFECTTIME6", MODIFIER_CATEGORY_ITEM},  // 193
    {"ITEM_EFFECTNAME7", MODIFIER_CATEGORY_ITEM},  // 194
    {"ITEM_EFFECTLEVEL7", MODIFIER_CATEGORY_ITEM},  // 195
    {"ITEM_EFFECTVALUE7", MODIFIER_CATEGORY_ITEM},  // 196
    {"ITEM_EFFECTTIME7", MODIFIER_CATEGORY_ITEM},  // 197
    {"ITEM_EFFECTNAME8", MODIFIER_CATEGORY_ITEM},  // 198
    {"ITEM_EFFECTLEVEL8", MODIFIER_CATEGORY_ITEM},  // 199
    {"ITEM_EFFECTVALUE8", MODIFIER_CATEGORY_ITEM},  // 200
    {"ITEM_EFFECTTIME8", MODIFIER_CATEGORY_ITEM},  // 201
    {"ITEM_EFFECTNAME9", MODIFIER_CATEGORY_ITEM},  // 202
    {"ITEM_EFFECTLEVEL9", MODIFIER_CATEGORY_ITEM},  // 203
    {"ITEM_EFFECTVALUE9", MODIFIER_CATEGORY_ITEM},  // 204
    {"ITEM_EFFECTTIME9", MODIFIER_CATEGORY_ITEM},  // 205
    {"ITEM_RESTRTYPE0", MODIFIER_CATEGORY_ITEM},  // 206
    {"ITEM_RESTRVALUE0", MODIFIER_CATEGORY_ITEM},  // 207
    {"ITEM_RESTRTYPE1", MODIFIER_CATEGORY_ITEM},  // 208
    {"ITEM_RESTRVALUE1", MODIFIER_CATEGORY_ITEM},  // 209
    {"ITEM_RESTRTYPE2", MODIFIER_CATEGORY_ITEM},  // 210
    {"ITEM_RESTRVALUE2", MODIFIER_CATEGORY_ITEM},  // 211
    {"ITEM_RESTRTYPE3", MODIFIER_CATEGORY_ITEM},  // 212
    {"ITEM_RESTRVALUE3", MODIFIER_CATEGORY_ITEM},  // 213
    {"ITEM_RESTRTYPE4", MODIFIER_CATEGORY_ITEM},  // 214
    {"ITEM_RESTRVALUE4", MODIFIER_CATEGORY_ITEM},  // 215
    {"ITEM_RESTRTYPE5", MODIFIER_CATEGORY_ITEM},  // 216
    {"ITEM_RESTRVALUE5", MODIFIER_CATEGORY_ITEM},  // 217
    {"ITEM_RESTRTYPE6", MODIFIER_CATEGORY_ITEM},  // 218
    {"ITEM_RESTRVALUE6", MODIFIER_CATEGORY_ITEM},  // 219
    {"ITEM_RESTRTYPE7", MODIFIER_CATEGORY_ITEM},  // 220
    {"ITEM_RESTRVALUE7", MODIFIER_CATEGORY_ITEM},  // 221
    {"ITEM_RESTRTYPE8", MODIFIER_CATEGORY_ITEM},  // 222
    {"ITEM_RESTRVALUE8", MODIFIER_CATEGORY_ITEM},  // 223
    {"ITEM_RESTRTYPE9", MODIFIER_CATEGORY_ITEM},  // 224
    {"ITEM_RESTRVALUE9", MODIFIER_CATEGORY_ITEM},  // 225
    {"WEAPON_MELEETYPE2", MODIFIER_CATEGORY_WEAPON},  // 226
    {"WEAPON_AMMOUSE1", MODIFIER_CATEGORY_WEAPON},  // 227
    {"WEAPON_AMMOUSE2", MODIFIER_CATEGORY_WEAPON},  // 228
    {"PHYSICS_VELDRAG", MODIFIER_CATEGORY_PHYSICS},  // 229
    {"PHYSICS_ROTDRAG", MODIFIER_CATEGORY_PHYSICS},  // 230
    {"PHYSICS_MASS", MODIFIER_CATEGORY_PHYSICS},  // 231
    {"PHYSICS_ELASTICITY", MODIFIER_CATEGORY_PHYSICS},  // 232
    {"PHYSICS_THRUST", MODIFIER_CATEGORY_PHYSICS},  // 233
    {"PROXRADIUS", MODIFIER_CATEGORY_THING},  // 234
    {"MODELSCALE", MODIFIER_CATEGORY_THING},  // 235
    {"WEAPON_ACCURACY1", MODIFIER_CATEGORY_WEAPON},  // 236
    {"WEAPON_ACCURACY2", MODIFIER_CATEGORY_WEAPON},  // 237
    {"WEAPON_FLAGS1", MODIFIER_CATEGORY_WEAPON},  // 238
    {"WEAPON_FLAGS2", MODIFIER_CATEGORY_WEAPON},  // 239
    {"WEAPON_BLADESTART", MODIFIER_CATEGORY_WEAPON},  // 240
    {"WEAPON_BLADEEND", MODIFIER_CATEGORY_WEAPON},  // 241
    {"WEAPON_BLADETRAIL", MODIFIER_CATEGORY_WEAPON},  // 242
    {"PHYSICS_GRAVITY", MODIFIER_CATEGORY_PHYSICS},  // 243
    {"WALLMARK", MODIFIER_CATEGORY_THING},  // 244
    {"WEAPON_THROWTYPE", MODIFIER_CATEGORY_WEAPON},  // 245
    {"ACTOR_GIBCLASS", MODIFIER_CATEGORY_ACTOR},  // 246
    {"WEAPON_THROWDIST", MODIFIER_CATEGORY_WEAPON},  // 247
    {"WEAPON_THROWCHANCE", MODIFIER_CATEGORY_WEAPON},  // 248
    {"ACTOR_TEAM", MODIFIER_CATEGORY_ACTOR},  // 249
};

// Runs parallel to gameTemplate_aModifierTypes, five ids to a row, so row r counted from 0 starts
// at id 5r. HALO_COLOR, id 98, is the fourth entry of row 19: MODIFIER_VALUE_FLOAT4. The apply
// handlers below do not look here but choose for themselves how to read a value, so a change to a
// kind and a change to its handler have to be made together.
const GameModifierValue kValueKinds[TEMPLATE_MODIFIERTYPES] = {
    MODIFIER_VALUE_STRING, MODIFIER_VALUE_VECTOR, MODIFIER_VALUE_VECTOR, MODIFIER_VALUE_INT, MODIFIER_VALUE_STRING,
    MODIFIER_VALUE_INT, MODIFIER_VALUE_STRING, MODIFIER_VALUE_INT, MODIFIER_VALUE_INT, MODIFIER_VALUE_STRING,
    MODIFIER_VALUE_INT, MODIFIER_VALUE_STRING, MODIFIER_VALUE_INT, MODIFIER_VALUE_FLOAT, MODIFIER_VALUE_FLOAT,
    MODIFIER_VALUE_FLOAT, MODIFIER_VALUE_INT, MODIFIER_VALUE_INT, MODIFIER_VALUE_NONE, MODIFIER_VALUE_STRING,
    MODIFIER_VALUE_INT, MODIFIER_VALUE_INT, MODIFIER_VALUE_INT, MODIFIER_VALUE_RAW, MODIFIER_VALUE_INT,
    MODIFIER_VALUE_INT, MODIFIER_VALUE_STRING, MODIFIER_VALUE_INT, MODIFIER_VALUE_STRING, MODIFIER_VALUE_INT,
    MODIFIER_VALUE_STRING, MODIFIER_VALUE_RAW, MODIFIER_VALUE_RAW, MODIFIER_VALUE_STRING, MODIFIER_VALUE_STRING,
    MODIFIER_VALUE_NONE, MODIFIER_VALUE_NONE, MODIFIER_VALUE_NONE, MODIFIER_VALUE_STRING, MODIFIER_VALUE_INT,
    MODIFIER_VALUE_INT, MODIFIER_VALUE_INT, MODIFIER_VALUE_INT, MODIFIER_VALUE_INT, MODIFIER_VALUE_INT,
    MODIFIER_VALUE_FLOAT, MODIFIER_VALUE_FLOAT, MODIFIER_VALUE_FLOAT, MODIFIER_VALUE_FLOAT, MODIFIER_VALUE_FLOAT,
    MODIFIER_VALUE_STRING, MODIFIER_VALUE_STRING, MODIFIER_VALUE_INT, MODIFIER_VALUE_INT, MODIFIER_VALUE_RAW,
    MODIFIER_VALUE_RAW, MODIFIER_VALUE_STRING, MODIFIER_VALUE_STRING, MODIFIER_VALUE_STRING, MODIFIER_VALUE_STRING,
    MODIFIER_VALUE_INT, MODIFIER_VALUE_NONE, MODIFIER_VALUE_NONE, MODIFIER_VALUE_NONE, MODIFIER_VALUE_NONE,
    MODIFIER_VALUE_NONE, MODIFIER_VALUE_NONE, MODIFIER_VALUE_NONE, MODIFIER_VALUE_NONE, MODIFIER_VALUE_NONE,
    MODIFIER_VALUE_NONE, MODIFIER_VALUE_NONE, MODIFIER_VALUE_NONE, MODIFIER_VALUE_NONE, MODIFIER_VALUE_NONE,
    MODIFIER_VALUE_NONE, MODIFIER_VALUE_NONE, MODIFIER_VALUE_NONE, MODIFIER_VALUE_INT, MODIFIER_VALUE_STRING,
    MODIFIER_VALUE_INT, MODIFIER_VALUE_STRING, MODIFIER_VALUE_STRING, MODIFIER_VALUE_INT, MODIFIER_VALUE_INT,
    MODIFIER_VALUE_INT, MODIFIER_VALUE_INT, MODIFIER_VALUE_INT, MODIFIER_VALUE_VECTOR, MODIFIER_VALUE_VECTOR,
    MODIFIER_VALUE_INT, MODIFIER_VALUE_INT, MODIFIER_VALUE_INT, MODIFIER_VALUE_STRING, MODIFIER_VALUE_VECTOR,
    MODIFIER_VALUE_VECTOR, MODIFIER_VALUE_STRING, MODIFIER_VALUE_FLOAT, MODIFIER_VALUE_FLOAT4, MODIFIER_VALUE_RAW,
    MODIFIER_VALUE_RAW, MODIFIER_VALUE_RAW, MODIFIER_VALUE_RAW, MODIFIER_VALUE_RAW, MODIFIER_VALUE_RAW,
    MODIFIER_VALUE_RAW, MODIFIER_VALUE_RAW, MODIFIER_VALUE_RAW, MODIFIER_VALUE_RAW, MODIFIER_VALUE_RAW,
    MODIFIER_VALUE_INT, MODIFIER_VALUE_NONE, MODIFIER_VALUE_NONE, MODIFIER_VALUE_NONE, MODIFIER_VALUE_INT,
    MODIFIER_VALUE_STRING, MODIFIER_VALUE_INT, MODIFIER_VALUE_STRING, MODIFIER_VALUE_INT, MODIFIER_VALUE_STRING,
    MODIFIER_VALUE_INT, MODIFIER_VALUE_FLOAT, MODIFIER_VALUE_STRING, MODIFIER_VALUE_VECTOR, MODIFIER_VALUE_INT,
    MODIFIER_VALUE_INT, MODIFIER_VALUE_INT, MODIFIER_VALUE_FLOAT, MODIFIER_VALUE_STRING, MODIFIER_VALUE_STRING,
    MODIFIER_VALUE_INT, MODIFIER_VALUE_INT, MODIFIER_VALUE_INT, MODIFIER_VALUE_STRING, MODIFIER_VALUE_STRING,
    MODIFIER_VALUE_VECTOR, MODIFIER_VALUE_FLOAT, MODIFIER_VALUE_NONE, MODIFIER_VALUE_INT, MODIFIER_VALUE_NONE,
    MODIFIER_VALUE_NONE, MODIFIER_VALUE_NONE, MODIFIER_VALUE_RAW, MODIFIER_VALUE_RAW, MODIFIER_VALUE_RAW,
    MODIFIER_VALUE_RAW, MODIFIER_VALUE_RAW, MODIFIER_VALUE_RAW, MODIFIER_VALUE_RAW, MODIFIER_VALUE_RAW,
    MODIFIER_VALUE_RAW, MODIFIER_VALUE_RAW, MODIFIER_VALUE_RAW, MODIFIER_VALUE_RAW, MODIFIER_VALUE_RAW,
    MODIFIER_VALUE_RAW, MODIFIER_VALUE_RAW, MODIFIER_VALUE_RAW, MODIFIER_VALUE_INT, MODIFIER_VALUE_INT,
    MODIFIER_VALUE_INT, MODIFIER_VALUE_INT, MODIFIER_VALUE_FLOAT, MODIFIER_VALUE_STRING, MODIFIER_VALUE_FLOAT,
    MODIFIER_VALUE_FLOAT, MODIFIER_VALUE_STRING, MODIFIER_VALUE_INT, MODIFIER_VALUE_RAW, MODIFIER_VALUE_INT,
    MODIFIER_VALUE_STRING, MODIFIER_VALUE_INT, MODIFIER_VALUE_RAW, MODIFIER_VALUE_INT, MODIFIER_VALUE_STRING,
    MODIFIER_VALUE_INT, MODIFIER_VALUE_RAW, MODIFIER_VALUE_INT, MODIFIER_VALUE_STRING, MODIFIER_VALUE_INT,
    MODIFIER_VALUE_RAW, MODIFIER_VALUE_INT, MODIFIER_VALUE_STRING, MODIFIER_VALUE_INT, MODIFIER_VALUE_RAW,
    MODIFIER_VALUE_INT, MODIFIER_VALUE_STRING, MODIFIER_VALUE_INT, MODIFIER_VALUE_RAW, MODIFIER_VALUE_INT,
    MODIFIER_VALUE_STRING, MODIFIER_VALUE_INT, MODIFIER_VALUE_RAW, MODIFIER_VALUE_INT, MODIFIER_VALUE_STRING,
    MODIFIER_VALUE_INT, MODIFIER_VALUE_RAW, MODIFIER_VALUE_INT, MODIFIER_VALUE_STRING, MODIFIER_VALUE_INT,
    MODIFIER_VALUE_RAW, MODIFIER_VALUE_INT, MODIFIER_VALUE_STRING, MODIFIER_VALUE_INT, MODIFIER_VALUE_RAW,
    MODIFIER_VALUE_INT, MODIFIER_VALUE_INT, MODIFIER_VALUE_RAW, MODIFIER_VALUE_INT, MODIFIER_VALUE_RAW,
    MODIFIER_VALUE_INT, MODIFIER_VALUE_RAW, MODIFIER_VALUE_INT, MODIFIER_VALUE_RAW, MODIFIER_VALUE_INT,
    MODIFIER_VALUE_RAW, MODIFIER_VALUE_INT, MODIFIER_VALUE_RAW, MODIFIER_VALUE_INT, MODIFIER_VALUE_RAW,
    MODIFIER_VALUE_INT, MODIFIER_VALUE_RAW, MODIFIER_VALUE_INT, MODIFIER_VALUE_RAW, MODIFIER_VALUE_INT,
    MODIFIER_VALUE_RAW, MODIFIER_VALUE_INT, MODIFIER_VALUE_INT, MODIFIER_VALUE_INT, MODIFIER_VALUE_NONE,
    MODIFIER_VALUE_NONE, MODIFIER_VALUE_NONE, MODIFIER_VALUE_RAW, MODIFIER_VALUE_NONE, MODIFIER_VALUE_FLOAT,
    MODIFIER_VALUE_FLOAT, MODIFIER_VALUE_RAW, MODIFIER_VALUE_RAW, MODIFIER_VALUE_INT, MODIFIER_VALUE_INT,
    MODIFIER_VALUE_VECTOR, MODIFIER_VALUE_VECTOR, MODIFIER_VALUE_STRING, MODIFIER_VALUE_RAW, MODIFIER_VALUE_STRING,
    MODIFIER_VALUE_INT, MODIFIER_VALUE_INT, MODIFIER_VALUE_FLOAT, MODIFIER_VALUE_FLOAT, MODIFIER_VALUE_INT,
};

GameModifierValue gameTemplate_GetValueKind(uint32_t id) {
    // The bound is tested before the table is indexed, so an id past the last type gets the same
    // answer as one that has no value kind.
    return id < TEMPLATE_MODIFIERTYPES ? kValueKinds[id] : MODIFIER_VALUE_NONE;
}

// The position found is the id that the apply switches test. Callers must check for -1, given for
// a null or unknown name, before using the result as an unsigned id.
int gameTemplate_FindModifierType(const char* pName) {
    if (!pName) return -1;
    // Case is ignored because the table itself mixes styles, "collide" beside "ITEM_ID", so a name
    // matches however it is written.
    for (uint32_t i = 0; i < TEMPLATE_MODIFIERTYPES; ++i)
        if (stdString_CompareNoCase(gameTemplate_aModifierTypes[i].name, pName) == 0) return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------------------
// Merging.

namespace {

// Both the size of MergeState::chain and the limit tested before each push. A chain of 32
// ancestors still merges; the 33rd is refused.
constexpr int MERGE_MAXDEPTH = 32;

// True while either flag is set. The item and actor handlers ask it before they make effects,
// restrictions or the unarmed weapon.
bool Reading() { return mainSave_bRestoring || mainSave_bLoadingLocation; }

// Item icons whose picture the data lacks, told once each (template and
// picture) until things stop: such an item shows as an empty square in the
// panes, and the modder is told which picture to make.
std::unordered_set<std::string> g_missingIconsTold;
// The template whose thing is being made, or null.
const char* g_pMakingName = nullptr;

void TellMissingIcon(const char* pTemplate, const char* pPicture)
{
    // A null or empty name is told as "?", so all unnamed templates share one entry for each
    // picture.
    const char* pName = pTemplate && pTemplate[0] ? pTemplate : "?";
    // The insert tests and marks in one step: its second member is false when the pair was there
    // already. The newline keeps the two names apart, so "ab" with "c" and "a" with "bc" remain
    // different keys.
    if (!g_missingIconsTold.insert(std::string(pName) + '\n' + pPicture).second) return;
    // The template is looked up only to learn its file. When it is not found, or has no file, the
    // message goes out with a null file name.
    const GameTemplate* t = pTemplate && pTemplate[0] ? gameutilTemplate_Find(pTemplate) : nullptr;
    stdDebug_Printf(t && t->pFile ? t->pFile->name : nullptr, 0,
                    "template \"%s\" names the icon picture \"%s\", which no file of the data is: its item shows none\n",
                    pName, pPicture);
}

// A chain that cannot be merged is the template's for good: told once per
// template (and its base) until things stop, not again at every thing asked
// of it.
std::unordered_set<std::string> g_brokenChainsTold;

// Asks and marks in one call: the first call for a template, reason and base gives true, each
// later one false until gameTemplate_ForgetTold. It should therefore be called only where the
// message follows at once.
bool FirstTellOfChain(const GameTemplate* pTemplate, const char* pWhy, const char* pBase)
{
    // The reason is part of the key, so a "missing" and a "loop" told of the same two names count
    // separately.
    return g_brokenChainsTold.insert(std::string(pTemplate ? pTemplate->name : "?") + '\n' + pWhy + '\n' + pBase)
        .second;
}

// The chain is the path of bases now being merged, not every template seen. A base is taken off
// when its list is done, so one list may name the same base twice in a row without that passing
// for a loop. pTop is kept apart from the path and serves the messages only.
struct MergeState {
    const GameTemplate* chain[MERGE_MAXDEPTH];
    int depth = 0;
    bool failed = false;
    const GameTemplate* pTop = nullptr;  // the template whose own modifiers are merged first, when known
};

// Keeps one pointer per id in out. A base is merged at the spot where it is named, so modifiers
// after it override the base's and those before it are overridden. A base with radius 10 and
// height 20, under a list of basedon, radius 15 and model, gives radius 15, height 20, model. The
// pointers lead into the lists themselves, so those must stay in place while out is used. total is
// the filled length and comes back grown; once st.failed is set, the whole merge is void.
uint32_t MergeInto(const GameTemplateModifier* list, uint32_t count, const GameTemplateModifier** out, uint32_t total,
                   MergeState& st) {
    // Testing failed here ends the outer levels too, once a base further down the recursion could
    // not be merged.
    for (uint32_t i = 0; i < count && !st.failed; ++i) {
        const GameTemplateModifier* m = &list[i];
        // The basedon modifier itself is not put into out; the base's modifiers stand in its
        // place.
        if (m->id == TEMPLATE_MOD_BASEDON) {
            char name[GAMETEMPLATE_NAMELEN];
            m->StringValue(name);
            const GameTemplate* parent = gameutilTemplate_Find(name);
            // A template of a file whose base is missing, or that is its own
            // ancestor, makes no thing: its file and name are told, since the
            // scene or script that asked for it names only the template it
            // asked for. (A first base that is missing is the asker's to tell.)
            const GameTemplate* child = st.depth > 0 ? st.chain[st.depth - 1] : st.pTop;
            // A template without a file is told under its own name instead.
            const char* childFile = child && child->pFile ? child->pFile->name : nullptr;
            if (!parent) {
                if (child && FirstTellOfChain(child, "missing", name))
                    stdDebug_Printf(childFile ? childFile : child->name, 0,
                                    "template \"%s\" is based on \"%s\", which no loaded template is: it makes nothing\n",
                                    child->name, name);
                st.failed = true;
                return 0;
            }
            // A template that is its own ancestor would merge for ever.
            for (int d = 0; d < st.depth; ++d) {
                // The top template is not on the path, so a loop through it shows one round later.
                // With A based on B and B based on A, making A pushes B, then A, and finds B again
                // at chain[0].
                if (st.chain[d] == parent) {
                    // child cannot be null here: this loop runs only when depth is above 0, and
                    // child is then the last template on the path.
                    if (FirstTellOfChain(child, "loop", parent->name))
                        stdDebug_Printf(
                            childFile ? childFile : child->name, 0,
                            "template \"%s\" is based on \"%s\", which is based on it again: it makes nothing\n",
                            child->name, parent->name);
                    st.failed = true;
                    return 0;
                }
            }
            // A chain longer than any real one would be refused silently by
            // a bound alone: say which chain it was.
            if (st.depth >= MERGE_MAXDEPTH) {
                std::string chain;
                for (int d = 0; d < st.depth; ++d) chain += std::string(st.chain[d]->name) + " > ";
                chain += parent->name;
                // Told under the file of the template asked for, where the chain starts.
                const GameTemplateFile* pFile = st.chain[0]->pFile;
                // depth equals MERGE_MAXDEPTH at this point, so chain[0] is set. It is the first
                // base reached, which may itself be based on many others.
                if (FirstTellOfChain(st.chain[0], "long", parent->name))
                    stdDebug_Printf(pFile ? pFile->name : st.chain[0]->name, 0,
                                    "basedon chain of more than %d ancestors refused: %s\n", MERGE_MAXDEPTH,
                                    chain.c_str());
                st.failed = true;
                return 0;
            }
            // The push must come after the bound test above, since the array has no slot for a
            // 33rd ancestor.
            st.chain[st.depth++] = parent;
            total = MergeInto(parent->aModifiers, parent->numModifiers, out, total, st);
            // Taking the base off again lets a later basedon in this same list name it, or one of
            // its ancestors, once more.
            --st.depth;
            continue;
        }
        // A plain search through what is merged so far; k ends equal to total when the id is new.
        uint32_t k = 0;
        while (k < total && out[k]->id != m->id) ++k;
        // Because the first position is kept, the base decides the order of applying. If a base
        // gives TEMPLATE_MOVETYPE before PHYSICS_GRAVITY, a derived template's own
        // TEMPLATE_MOVETYPE still applies before that gravity and does not wipe it.
        if (k < total) {
            out[k] = m;  // last value, first position
        } else {
            // A new id that finds the array full ends this list. failed stays unset, so the result
            // is what was merged up to then.
            if (total >= MAX_TEMPLATE_MODIFIERS) return total;
            out[total++] = m;
        }
    }
    return total;
}

// thisSize counts the entries of aModifiers, while totalSize tells how many pointers apModifiers
// already holds, so a list can be laid over an earlier merge. apModifiers needs room for
// MAX_TEMPLATE_MODIFIERS pointers whatever the sizes passed, as bases can fill it that far.
uint32_t MergeOf(const GameTemplate* pTop, const GameTemplateModifier* aModifiers,
                 const GameTemplateModifier** apModifiers, uint32_t thisSize, uint32_t totalSize) {
    if (!STD_ASSERT(apModifiers) || !STD_ASSERT(totalSize <= MAX_TEMPLATE_MODIFIERS)) return 0;
    // No list is not a failure: what the array held before still counts.
    if (!aModifiers) return totalSize;
    MergeState st;
    st.pTop = pTop;
    uint32_t total = MergeInto(aModifiers, thisSize, apModifiers, totalSize, st);
    // After a failure the array may hold pointers from the part that did merge, so a caller that
    // gets 0 must not read it. An empty list merged into an empty array gives 0 as well.
    return st.failed ? 0 : total;
}

// The common path of gameTemplate_MakeThing and gameTemplate_CreateThing. pTop is the template
// asked for, or null for a bare list. The result is null when the list is empty, the chain is
// broken, no type is given or the type cannot be made.
GameThing* MakeThingOf(const GameTemplate* pTop, const GameTemplateModifier* aModifiers, uint32_t count,
                       GameWorld* pWorld) {
    if (!STD_ASSERT(aModifiers) || count == 0) return nullptr;
    char name[GAMETEMPLATE_NAMELEN] = {};
    // Only a list that opens with its base has a name to give; for any other the buffer stays
    // zeroed and the thing starts unnamed.
    if (aModifiers[0].id == TEMPLATE_MOD_BASEDON) aModifiers[0].StringValue(name);
    const GameTemplateModifier* merged[MAX_TEMPLATE_MODIFIERS];
    uint32_t total = MergeOf(pTop, aModifiers, merged, count, 0);
    if (total == 0) return nullptr;
    // The type is looked for in the merged list because it may be given by any ancestor rather
    // than by the list itself.
    const GameTemplateModifier* type = gameTemplate_FindModifier(TEMPLATE_MOD_TYPE, merged, total);
    if (!type) return nullptr;
    int32_t kind = type->IntValue();
    // Tested while still signed: the cast below would turn -1 into 4294967295.
    if (kind < 0) return nullptr;
    GameThing* t = gameThing_CreateByType(static_cast<uint32_t>(kind));
    if (!t) return nullptr;
    // Copied before any modifier is applied, so handlers already find templateName filled. The
    // copy takes the whole buffer, so templateName must hold at least GAMETEMPLATE_NAMELEN bytes.
    std::memcpy(t->templateName, name, sizeof(name));
    // A thing made from a template takes its name only once made; what is
    // told while its modifiers apply names the template asked for.
    const char* pWasMaking = g_pMakingName;
    // For a bare list this points at the local buffer, which ends with this call. Putting the
    // earlier pointer back below prevents a stale one, and gives an outer make its own name again
    // if applying a modifier made another thing.
    g_pMakingName = pTop ? pTop->name : name;
    gameTemplate_ApplyModifiers(t, merged, total, pWorld);
    g_pMakingName = pWasMaking;
    return t;
}

}  // namespace

// Past what the count holds (a damaged template or scene) the conversion
// gave whatever the processor made of it, so such a time is left out.
int gameTemplate_SetMilliseconds(uint32_t* pMs, float seconds) {
    // A negative time becomes 0, and so does NaN, which fails every comparison. The fraction of a
    // millisecond is later cut off: 1.5 seconds give 1500, and 0.0015 give 1.
    const float v = seconds > 0.0f ? seconds * 1000.0f : 0.0f;
    // 4294967296 is 2 to the 32nd, one more than a uint32_t can hold. 5,000,000 seconds would be
    // 5,000,000,000 milliseconds, so 0 is returned and *pMs keeps the value it had.
    if (!STD_ASSERT(pMs) || !(v < 4294967296.0f)) return 0;
    *pMs = static_cast<uint32_t>(v);
    return 1;
}

uint32_t gameTemplate_MergeModifiers(const GameTemplateModifier* aModifiers, const GameTemplateModifier** apModifiers,
                                     uint32_t thisSize, uint32_t totalSize) {
    // With no top template known, a missing first base is not told from here; the caller sees only
    // the 0 and has to name the asker itself.
    return MergeOf(nullptr, aModifiers, apModifiers, thisSize, totalSize);
}

// Gives the first entry with that id, which in a merged array is the only one. Null entries are
// passed over, so an array with gaps can be searched too.
const GameTemplateModifier* gameTemplate_FindModifier(uint32_t id, const GameTemplateModifier* const* apModifiers,
                                                      uint32_t count) {
    if (!apModifiers) return nullptr;
    for (uint32_t i = 0; i < count; ++i)
        if (apModifiers[i] && apModifiers[i]->id == id) return apModifiers[i];
    return nullptr;
}

// Works through the array in order and ignores what the handlers return, so a modifier that cannot
// be applied does not stop the ones after it. The kind of thing is tested before each cast,
// because static_cast itself checks nothing; a modifier meant for another kind has no effect.
void gameTemplate_ApplyModifiers(GameThing* t, const GameTemplateModifier* const* apModifiers, uint32_t count,
                                 GameWorld* pWorld) {
    if (!STD_ASSERT(t) || !apModifiers) return;
    for (uint32_t i = 0; i < count; ++i) {
        const GameTemplateModifier* m = apModifiers[i];
        // An id no modifier has (a damaged template or scene file) is left out.
        if (!m || m->id >= TEMPLATE_MODIFIERTYPES) continue;
        switch (gameTemplate_aModifierTypes[m->id].category) {
            case MODIFIER_CATEGORY_THING: t->ApplyModifier(m, pWorld); break;
            case MODIFIER_CATEGORY_ITEM:
                if (t->IsItem()) static_cast<GameItem*>(t)->ApplyModifier(m);
                break;
            case MODIFIER_CATEGORY_SCRIPT:
                // Skipped only when both flags are set. This differs from Reading(), which is true
                // for either one: with a single flag set the script is still made.
                if (!(mainSave_bRestoring && mainSave_bLoadingLocation)) codexMain_CreateFromModifier(t, m, pWorld);
                break;
            case MODIFIER_CATEGORY_WEAPON:
                if (t->IsWeapon()) static_cast<GameWeapon*>(t)->ApplyModifier(m);
                break;
            case MODIFIER_CATEGORY_ACTOR:
                if (t->IsActor()) static_cast<GameActor*>(t)->ApplyModifier(m);
                break;
            case MODIFIER_CATEGORY_PARTICLE: t->ApplyParticleModifier(m); break;
            case MODIFIER_CATEGORY_ARMOR:
                if (t->IsArmor()) static_cast<GameArmor*>(t)->ApplyModifier(m);
                break;
            case MODIFIER_CATEGORY_CASTID:
                if (t->IsActor()) static_cast<GameActor*>(t)->ApplyCastId(m);
                break;
            case MODIFIER_CATEGORY_PHYSICS:
                // moveType is what TEMPLATE_MOVETYPE sets, so a physics modifier standing before
                // it in the array is dropped unless the thing already moves by physics.
                if (t->moveType == THING_MOVE_PHYSICS) t->ApplyPhysicsModifier(m);
                break;
            case MODIFIER_CATEGORY_PLAYER:
                if (t->IsPlayer()) static_cast<GamePlayer*>(t)->ApplyModifier(m);
                break;
            case MODIFIER_CATEGORY_CONTAINER:
                if (t->type == THING_TYPE_CONTAINER) static_cast<GameContainer*>(t)->ApplyModifier(m);
                break;
            case MODIFIER_CATEGORY_PROJECTILE:
                if (t->type == THING_TYPE_PROJECTILE) static_cast<GameProjectile*>(t)->ApplyModifier(m);
                break;
            case MODIFIER_CATEGORY_EXPLOSION:
                if (t->type == THING_TYPE_EXPLOSION) static_cast<GameExplosion*>(t)->ApplyModifier(m);
                break;
            default: break;
        }
    }
}

// Null when no thing is being made. The pointer can lead into a buffer that lives only as long as
// the make, so it should be used at once and not kept.
const char* gameTemplate_MakingName() { return g_pMakingName; }

// For a list that belongs to no template. The thing is named after the base that the list opens
// with.
GameThing* gameTemplate_MakeThing(const GameTemplateModifier* aModifiers, uint32_t count, GameWorld* pWorld) {
    return MakeThingOf(nullptr, aModifiers, count, pWorld);
}

GameThing* gameTemplate_CreateThing(const GameTemplate* pTemplate, GameWorld* pWorld) {
    if (!STD_ASSERT(pTemplate)) return nullptr;
    // A template without a list makes nothing; this is an ordinary result and raises no assertion.
    if (!pTemplate->aModifiers) return nullptr;
    GameThing* t = MakeThingOf(pTemplate, pTemplate->aModifiers, pTemplate->numModifiers, pWorld);
    // MakeThingOf named the thing after the template's base. A template B that opens with basedon
    // A comes back as A and is renamed B here.
    if (t) stdString_Copy(t->templateName, sizeof(t->templateName), pTemplate->name);
    return t;
}

// Answers from the merged chain without making a thing. A broken chain met here is told and
// marked, so a later attempt to make the thing does not tell it again.
int gameTemplate_KindOf(const GameTemplate* pTemplate) {
    if (!pTemplate || !pTemplate->aModifiers || pTemplate->numModifiers == 0) return -1;
    const GameTemplateModifier* merged[MAX_TEMPLATE_MODIFIERS];
    const uint32_t total = MergeOf(pTemplate, pTemplate->aModifiers, merged, pTemplate->numModifiers, 0);
    const GameTemplateModifier* type = total ? gameTemplate_FindModifier(TEMPLATE_MOD_TYPE, merged, total) : nullptr;
    if (!type) return -1;
    const int32_t kind = type->IntValue();
    // Besides numbers outside the known types, the base type is turned away, so a caller that gets
    // 0 or more has a concrete kind.
    if (kind < 0 || kind >= static_cast<int32_t>(THING_TYPE_NUMTYPES) || kind == static_cast<int32_t>(THING_TYPE_BASE)) return -1;
    return kind;
}

// ---------------------------------------------------------------------------
// Apply steps.

namespace {

// Takes the stored 32 bits as a float instead of converting the number: 0x3F800000 gives 1.0, not
// 1065353216. memcpy does this without breaking the aliasing rules a pointer cast would.
float RawFloat(const GameTemplateModifier* m) {
    uint32_t u = m->RawValue();
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

Vector3 VectorValue(const GameTemplateModifier* m) { return {m->FloatAt(0), m->FloatAt(1), m->FloatAt(2)}; }

// Null for an empty name and for one no template has. Most callers store the result as it is, so
// such a name clears a template set by an earlier modifier.
GameTemplate* TemplateValue(const GameTemplateModifier* m) {
    char name[GAMETEMPLATE_NAMELEN];
    m->StringValue(name);
    return name[0] ? gameutilTemplate_Find(name) : nullptr;
}

uint32_t ColorByte(float v) {
    // Written as a negated test so that NaN ends up as 0 along with negative values.
    if (!(v > 0.0f)) return 0;
    if (v > 255.0f) return 255;
    // Rounds to nearest with halves away from zero, so 127.5 gives 128. The two tests above keep
    // the result within 0 to 255.
    return static_cast<uint32_t>(std::lround(v));
}

}  // namespace

// Takes the modifiers any thing can have. It returns 1 when the modifier was taken and 0 when it
// could not be, mostly because something it depends on is not there. Since merged modifiers come
// in array order, a model has to come before its motion set, flags and scale.
int GameThing::ApplyModifier(const GameTemplateModifier* m, GameWorld* pWorldGiven) {
    switch (m->id) {
        // A merge has already replaced basedon by the base's own modifiers, so it is met only when
        // an unmerged list is applied.
        case 0: return 0;
        case 1: {
            Angles3 a = {m->FloatAt(0), m->FloatAt(1), m->FloatAt(2)};
            mathMatrix_FromAngles(&matrix, a);
            return 1;
        }
        case 2:
            // The position is added to the present one, unlike most values here: a thing at x 10
            // given 5 ends at 15. Applying the same modifier twice moves the thing twice.
            matrix.pos.x += m->FloatAt(0);
            matrix.pos.y += m->FloatAt(1);
            matrix.pos.z += m->FloatAt(2);
            return 1;
        case 3: {
            int32_t v = m->IntValue();
            // The negative test has to come before the cast, and a sector can be found only when a
            // world is given.
            if (!pWorldGiven || v < 0 || static_cast<uint32_t>(v) >= pWorldGiven->numSectors) return 0;
            return SetSector(&pWorldGiven->aSectors[v]);
        }
        case 4: {
            char name[GAMETEMPLATE_NAMELEN];
            m->StringValue(name);
            // Before the renderer has started no instance can be made, and the modifier counts as
            // not applied.
            RenderModelInstance* inst = renderModel_bStartup ? renderModel_CreateInstanceByName(name) : nullptr;
            if (!inst) return 0;
            // The new instance exists by now, so a model name that fails leaves the thing with its
            // old model and motion set.
            if (pRenderModel) pRenderModel->Destroy(1);
            pRenderModel = inst;
            // The set belonged to the old model's skeleton.
            if (pMotionSet) pMotionSet->Release();
            pMotionSet = nullptr;
            return 1;
        }
        // Taken as applied, though none of them changes the thing.
        case 5: case 35: case 36: case 37: case 137: return 1;
        case 6: {
            char name[GAMETEMPLATE_NAMELEN];
            m->StringValue(name);
            return SetFoley(name);
        }
        case 7: flags = m->RawValue(); return 1;
        case 8: renderFlags = m->RawValue(); return 1;
        case 9: {
            // The set plays on a model, so MODEL must have been applied first. A later MODEL drops
            // the set again.
            if (!pRenderModel || !gameMotion_bStartup) return 0;
            char name[GAMETEMPLATE_NAMELEN];
            m->StringValue(name);
            GameMotionSet* set = gameMotion_LoadSet(name);
            if (!set) return 0;
            // The mixer is made only when the model has none. If that fails, the set just loaded
            // is released here, since the thing has not taken it over and keeps its old one.
            if (!pRenderModel->pMixer && !pRenderModel->CreateMixer(guid)) {
                set->Release();
                return 0;
            }
            // Done last, so the old set goes only when nothing can fail any more.
            if (pMotionSet) pMotionSet->Release();
            pMotionSet = set;
            return 1;
        }
        case 10:
            if (!pRenderModel) return 0;
            pRenderModel->flags = m->RawValue();
            return 1;
        case 12: {
            uint32_t v = m->RawValue();
            // Values 0 to 3 are kept; a larger one falls back to 0 instead of the nearest, so 7
            // gives 0.
            collide = v <= 3 ? v : 0;
            return 1;
        }
        case 13: radius = m->FloatValue() < 0.0f ? 0.0f : m->FloatValue(); return 1;
        case 14: height = m->FloatValue() < 0.0f ? 0.0f : m->FloatValue(); return 1;
        case 15: return (m->FloatValue() > 0.0f && moveType == THING_MOVE_WALK) ? 1 : 0;
        // The thing was already made as this type, so the value can only be checked; its class
        // cannot change afterwards.
        case 16: STD_ASSERT(static_cast<uint32_t>(m->IntValue()) == GetType()); return 1;
        case 78: {
            uint32_t v = m->RawValue();
            // Tested before moveType changes, so an unknown kind of movement leaves the old one
            // and its state alone.
            if (v > THING_MOVE_PHYSICS) return 0;
            moveType = v;
            // The state of the old kind of movement means nothing to the new one, so it is
            // cleared. This also wipes physics values applied earlier, so PHYSICS modifiers must
            // follow this one.
            std::memset(&move, 0, sizeof(move));
            if (v == THING_MOVE_PHYSICS) {
                // Starting values for a physics thing, needed because the clearing left both at 0.
                // PHYSICS_ELASTICITY and PHYSICS_GRAVITY replace them when the template gives
                // them.
                move.physics.elasticity = 1.0f;
                move.physics.gravity = 200.0f;
            }
            return 1;
        }
        case 82:
            m->StringValue(descriptionKey);
            // Looked up by the copy kept in the thing, not by a temporary buffer.
            pName = gameString_Get(descriptionKey);
            return 1;
        case 83:
            // The timer counts from now: 3000 applied at game time 10000 expires at 13000. A value
            // of 0 leaves expireTime as it was, so it cannot cancel a timer set before.
            if (m->IntValue() != 0) expireTime = stdClock.gameTime + m->RawValue();
            return 1;
        case 91:
            // The type is tested because REGION_FLAGS is in the thing category, so every kind of
            // thing is handed this modifier.
            if (type != THING_TYPE_REGION) return 0;
            static_cast<GameRegion*>(this)->regionFlags = m->RawValue();
            return 1;
        case 92:
            // The exact type is compared here, whereas DROPITEM below asks IsActor().
            if (type == THING_TYPE_ACTOR) static_cast<GameActor*>(this)->treasureClass = m->RawValue();
            else if (type == THING_TYPE_CONTAINER) static_cast<GameContainer*>(this)->treasureClass = m->RawValue();
            else return 0;
            return 1;
        case 96: {
            char name[GAMETEMPLATE_NAMELEN];
            m->StringValue(name);
            // The old material goes before the new one is looked up, so an unknown name leaves the
            // thing without a halo material. DYNA_MATERIAL below works the other way and keeps the
            // old one.
            if (pHaloMaterial) pHaloMaterial->Release();
            pHaloMaterial = gameThing_GetMaterial(name);
            return pHaloMaterial ? 1 : 0;
        }
        case 97: haloSize = m->FloatValue(); return 1;
        case 98:
            // The fourth value goes into the top byte and the first three into the bytes below it,
            // in order. The values 255, 128, 0, 255 pack to 0xFFFF8000.
            haloColor = (ColorByte(m->FloatAt(3)) << 24) | (ColorByte(m->FloatAt(0)) << 16) |
                        (ColorByte(m->FloatAt(1)) << 8) | ColorByte(m->FloatAt(2));
            return 1;
        case 110: soundType = m->RawValue(); return 1;
        case 115:
            // The same modifier fills a different field for an actor and for a container. It
            // counts as applied even when the name matches no template, which leaves the field
            // null.
            if (IsActor()) static_cast<GameActor*>(this)->pDropTemplate = TemplateValue(m);
            else if (type == THING_TYPE_CONTAINER) static_cast<GameContainer*>(this)->pContentsTemplate = TemplateValue(m);
            else return 0;
            return 1;
        case 117: pDestroyTemplate = TemplateValue(m); return 1;
        case 118: skeletonId = m->RawValue(); return 1;
        case 119: {
            char name[GAMETEMPLATE_NAMELEN];
            m->StringValue(name);
            // A later PARTICLENAME of the chain replaces the emitter.
            if (pEmitter) {
                // pEmitter is cleared before the release, so nothing that runs during it can reach
                // the old emitter through the thing.
                SimEmitter* old = pEmitter;
                pEmitter = nullptr;
                old->Release();
            }
            pEmitter = simParticle_CreateEmitter(this, name);
            return pEmitter != nullptr;
        }
        case 121:
            // The only modifier here that makes the light, so DYNA_INTENSITY has to stand before
            // the other DYNA ones in the array.
            if (!pDynamicLight && !AllocateDynamicLight(0)) return 0;
            pDynamicLight->light.intensity = m->FloatValue();
            pDynamicLight->light.baseIntensity = m->FloatValue();
            // Until DYNA_RADIUS says otherwise the light reaches as far as its intensity number:
            // 300 gives range 300 with falloff 1. Applying an intensity again resets both.
            pDynamicLight->light.range = m->FloatValue();
            pDynamicLight->light.falloff = 1.0f;
            return 1;
        // The other light modifiers need the light DYNA_INTENSITY makes; one
        // that comes first has nothing to change.
        case 122: {
            if (!pDynamicLight) return 0;
            char name[GAMETEMPLATE_NAMELEN];
            m->StringValue(name);
            RenderMaterial* mat = gameThing_GetMaterial(name);
            if (!mat) return 0;
            // The old material is let go only once the new one was found, so an unknown name
            // changes nothing.
            if (pDynamicLight->pMaterial) pDynamicLight->pMaterial->Release();
            pDynamicLight->pMaterial = mat;
            return 1;
        }
        case 123:
            if (!pDynamicLight) return 0;
            pDynamicLight->light.color[0] = m->FloatAt(0);
            pDynamicLight->light.color[1] = m->FloatAt(1);
            pDynamicLight->light.color[2] = m->FloatAt(2);
            return 1;
        case 124: {
            if (!pDynamicLight || !pRenderModel || !pRenderModel->pModel) return 0;
            int32_t v = m->IntValue();
            // The bone is an index into the present model, so MODEL must come first; a number
            // outside that model's bones is refused and the light keeps its bone.
            if (v < 0 || v >= pRenderModel->pModel->numBones) return 0;
            pDynamicLight->bone = v;
            return 1;
        }
        case 125:
            if (!pDynamicLight) return 0;
            pDynamicLight->flags = m->RawValue();
            return 1;
        case 126:
            if (!pDynamicLight) return 0;
            pDynamicLight->light.style = m->RawValue();
            return 1;
        case 127: {
            if (!pDynamicLight) return 0;
            float v = m->FloatValue();
            // A radius above 5 sets the range, and the falloff becomes intensity over radius:
            // intensity 300 and radius 150 give range 150 and falloff 2. With 5 or less the range
            // returns to the intensity and the falloff is left alone. The test also keeps 0 out of
            // the division.
            if (v > 5.0f) {
                pDynamicLight->light.range = v;
                pDynamicLight->light.falloff = pDynamicLight->light.intensity / v;
            } else {
                pDynamicLight->light.range = pDynamicLight->light.intensity;
            }
            return 1;
        }
        case 135:
            if (!pDynamicLight || !pRenderModel) return 0;
            pDynamicLight->offset = VectorValue(m);
            return 1;
        case 234: proxRadius = m->FloatValue() < 0.0f ? 0.0f : m->FloatValue(); return 1;
        case 235:
            if (!pRenderModel) return 0;
            pRenderModel->SetScale(m->FloatValue(), -1.0f);  // at once
            return 1;
        case 244: {
            // Projectiles and explosions each have their own pWallmark. Pointing at the right
            // field lets one path release and replace it; any other type has none and the modifier
            // is refused.
            RenderMaterial** slot = type == THING_TYPE_PROJECTILE  ? &static_cast<GameProjectile*>(this)->pWallmark
                                    : type == THING_TYPE_EXPLOSION ? &static_cast<GameExplosion*>(this)->pWallmark
                                                                   : nullptr;
            if (!slot) return 0;
            char name[GAMETEMPLATE_NAMELEN];
            m->StringValue(name);
            // The old material is released first, so a name that is not found leaves the slot null
            // instead of keeping the earlier mark.
            if (*slot) (*slot)->Release();
            *slot = gameThing_GetMaterial(name);
            return *slot ? 1 : 0;
        }
        default: return 0;
    }
}

int GameThing::ApplyParticleModifier(const GameTemplateModifier*) { return 0; }

int GameThing::ApplyPhysicsModifier(const GameTemplateModifier* m) {
    // Repeats the test made in gameTemplate_ApplyModifiers so that a direct call is covered too:
    // move.physics means something only for this kind of movement.
    if (moveType != THING_MOVE_PHYSICS) return 0;
    GamePhysicsState& p = move.physics;
    switch (m->id) {
        case 87: p.flags = m->RawValue(); return 1;
        case 88: p.velocity = VectorValue(m); return 1;
        case 89: p.rotVelocity = VectorValue(m); return 1;
        // Elasticity and gravity are read by their bits through RawFloat, while the vectors above
        // go through FloatAt.
        case 232: p.elasticity = RawFloat(m); return 1;
        case 243: p.gravity = RawFloat(m); return 1;
        default: return 0;
    }
}

// Two runs of numbered ids build linked lists of effects and restrictions and are handled by
// arithmetic on the id; the rest are single fields in the switch. Whether an effect or restriction
// gets its details depends on its name or type coming first in the array.
int GameItem::ApplyModifier(const GameTemplateModifier* m) {
    uint32_t id = m->id;
    if (id >= 166 && id <= 205) {
        // No effect is made while a save or a location is read, so applying the template adds
        // nothing to the item's list then.
        if (Reading()) return 0;
        // Each effect has four ids in a row: name, level, value, time. Id 172, ITEM_EFFECTVALUE1,
        // gives (172 - 166) % 4 = 2, the value.
        uint32_t which = (id - 166) % 4;
        if (which == 0) {
            GameItemEffect* e = new GameItemEffect();
            m->StringValue(e->name);
            // New effects go to the front, so the list runs opposite to the order of naming, and
            // the head is the effect that the next level, value or time belongs to.
            e->pNext = pItemEffects;
            pItemEffects = e;
            return 1;
        }
        // Level, value and time go to the effect named last, whatever its number.
        if (!pItemEffects) return 0;
        // An override of a base's level keeps the base's position in the array, so it still
        // follows the right name.
        if (which == 1) pItemEffects->level = m->IntValue();
        else if (which == 2) pItemEffects->value = m->RawValue();
        else pItemEffects->time = m->RawValue();
        return 1;
    }
    if (id >= 206 && id <= 225) {
        if (Reading()) return 0;
        // Restrictions come in pairs, the type at even distances from 206 and the value at odd
        // ones: 208 is the type of restriction 1 and 209 its value.
        if ((id - 206) % 2 == 0) {
            GameItemRestriction* r = new GameItemRestriction();
            r->type = m->RawValue();
            r->pNext = pRestrictions;
            pRestrictions = r;
            return 1;
        }
        // A value with no type before it has nothing to go to. Otherwise it goes to the head of
        // the list, the restriction made last.
        if (!pRestrictions) return 0;
        pRestrictions->value = m->FloatValue();
        return 1;
    }
    switch (id) {
        case 17:
            // The icon is made by the size modifier, so "iconsize" must stand before "icon". A
            // second size changes the icon that is already there.
            if (!pIcon) {
                pIcon = new UiIcon();
                pIcon->pItemThing = this;
            }
            cuiIcon_SetSize(pIcon, m->IntValue());
            return 1;
        case 18: return 0;
        case 19: {
            if (!pIcon) return 0;
            char name[GAMETEMPLATE_NAMELEN];
            m->StringValue(name);
            // The picture is asked for at the full size of the icon: one 2 cells wide and 3 high
            // wants 2 * CUIICON_CELLWIDTH by 3 * CUIICON_CELLHEIGHT. That is why the size must be
            // known by now.
            if (!pIcon->Load(name, CUIICON_CELLWIDTH * pIcon->cellsWide, CUIICON_CELLHEIGHT * pIcon->cellsHigh,
                             CUIICON_CELLWIDTH, CUIICON_CELLHEIGHT)) {
                // The thing itself may still carry its base's name at this point, so the name of
                // the running make is preferred. templateName serves when the modifier is applied
                // outside a make.
                TellMissingIcon(g_pMakingName ? g_pMakingName : templateName, name);
                return 0;
            }
            pIcon->pItemThing = this;
            cuiIcon_BindItemHandler(pIcon);
            return 1;
        }
        case 20:
            itemType = m->RawValue();
            // What the icon accepts follows from the item type, so an icon that already exists is
            // brought in line with the new type.
            if (pIcon) {
                cuiIcon_SetPixelSize(pIcon);
                cuiIcon_SetAcceptFlags(pIcon, itemType);
                cuiIcon_BindItemHandler(pIcon);
            }
            return 1;
        case 21: itemFlags = m->RawValue(); return 1;
        case 22: amount = m->RawValue(); return 1;
        case 23: minPerception = m->RawValue(); return 1;
        case 24: itemId = m->RawValue(); return 1;
        // A tag out of range becomes 0 and is not cut down to the highest one.
        case 25: itemTag = m->RawValue() < ITEM_MAXTAG ? m->RawValue() : 0; return 1;
        case 28: {
            char name[GAMETEMPLATE_NAMELEN];
            m->StringValue(name);
            pScrollDiscipline = rpgDiscipline_FindEntry(name);
            // Naming a discipline resets the level, so ITEM_SCROLLLEVEL has an effect only when it
            // comes after ITEM_SCROLLDISC.
            scrollLevel = 0;
            return 1;
        }
        case 29: {
            int32_t v = m->IntValue();
            // Held within 0 to 4, so 7 becomes 4 and -2 becomes 0; the negative case is taken out
            // before the cast to unsigned.
            scrollLevel = v < 0 ? 0 : (v > 4 ? 4 : static_cast<uint32_t>(v));
            return 1;
        }
        case 30: {
            char name[GAMETEMPLATE_NAMELEN];
            m->StringValue(name);
            pText = rpgText_Find(name);
            return 1;
        }
        case 33:
        case 34: {
            char key[GAMETEMPLATE_NAMELEN];
            m->StringValue(key);
            (id == 33 ? pIdentifiedDesc : pSpecialDesc) = gameString_Get(key);
            return 1;
        }
        case 90: baseCost = m->RawValue(); return 1;
        case 120: sellFlags = m->RawValue(); return 1;
        default: return 0;
    }
}

// Fills the two modes of a weapon, modes[0] and modes[1], and the fields both share. Ids that came
// into the table later serve the second mode, so the two halves of a pair are often far apart.
int GameWeapon::ApplyModifier(const GameTemplateModifier* m) {
    if (!STD_ASSERT(GetType() == THING_TYPE_WEAPON)) return 0;
    GameWeaponMode& m0 = modes[0];
    GameWeaponMode& m1 = modes[1];
    // The one stored value is read both ways in advance; each case uses the reading that fits its
    // field and ignores the other.
    uint32_t u = m->RawValue();
    float f = m->FloatValue();
    switch (m->id) {
        case 39:
            m0.flags = u;
            // The second mode gets the same flags, with 0x80 added when 0x100 is set: 0x100 gives
            // 0x100 for the first mode and 0x180 for the second. WEAPON_FLAGS1 and WEAPON_FLAGS2
            // replace these when they come later in the array, and are overwritten when they come
            // earlier.
            m1.flags = u | ((u & 0x100) ? 0x80u : 0u);
            return 1;
        case 40: stance = u; return 1;
        // The digits in WEAPON_TYPE1 and WEAPON_TYPE2 do not stand for the modes: the first is the
        // stance of the whole weapon, the second the attack type of modes[0]. The attack type of
        // modes[1] is WEAPON_MELEETYPE2, id 226.
        case 41: m0.attackType = u; return 1;
        case 42: defenseType = u; return 1;
        case 43: m0.damage = u; return 1;
        case 44: m1.damage = u; return 1;
        case 45: m0.strikeTime = f; return 1;
        case 46: m1.strikeTime = f; return 1;
        // Given in seconds and kept in milliseconds. A time too large for the field returns 0 and
        // leaves the reload time as it was.
        case 47: return gameTemplate_SetMilliseconds(&m0.reloadTime, f);
        case 48: m0.minDistance = f; return 1;
        case 49: m0.maxDistance = f; return 1;
        case 50: m0.pProjectile = TemplateValue(m); return 1;
        case 51: m->StringValue(weaponModel); return 1;
        case 95: firePos = VectorValue(m); return 1;
        case 131: m0.damageType = u; return 1;
        case 132: m1.damageType = u; return 1;
        case 133: m0.pMuzzleFlash = TemplateValue(m); return 1;
        case 134: m1.pMuzzleFlash = TemplateValue(m); return 1;
        case 158: m0.ammoType = u; return 1;
        case 159: m1.ammoType = u; return 1;
        // The ammunition is set along with its maximum, so a weapon starts full, and applying this
        // again fills it up.
        case 160: m0.maxAmmo = m0.ammo = u; return 1;
        case 161: m1.maxAmmo = m1.ammo = u; return 1;
        case 162: return gameTemplate_SetMilliseconds(&m1.reloadTime, f);
        case 163: m1.pProjectile = TemplateValue(m); return 1;
        case 164: m1.minDistance = f; return 1;
        case 165: m1.maxDistance = f; return 1;
        case 226: m1.attackType = u; return 1;
        case 227: m0.ammoUse = u; return 1;
        case 228: m1.ammoUse = u; return 1;
        case 236: m0.accuracy = u; return 1;
        case 237: m1.accuracy = u; return 1;
        case 238: m0.flags = u; return 1;
        case 239: m1.flags = u; return 1;
        case 240: bladeStart = VectorValue(m); return 1;
        case 241: bladeEnd = VectorValue(m); return 1;
        case 242: m->StringValue(bladeTrail); return 1;
        case 245: {
            int32_t v = m->IntValue();
            // Limited to 0 to 3 while still signed, because narrowing first would turn -1 into 255
            // and then into 3 instead of 0.
            throwType = static_cast<uint8_t>(v < 0 ? 0 : (v > 3 ? 3 : v));
            return 1;
        }
        case 247: throwDist = f < 0.0f ? 0.0f : f; return 1;
        // Kept between 0 and 1, so 1.5 becomes 1.
        case 248: throwChance = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); return 1;
        default: return 0;
    }
}

int GameArmor::ApplyModifier(const GameTemplateModifier* m) {
    switch (m->id) {
        case 79: m->StringValue(armorModel); return 1;
        case 80: armorType = m->RawValue(); return 1;
        default: return 0;
    }
}

// The unarmed weapon made from its template, owned by the actor; one made
// before goes.
int GameActor::MakeUnarmedWeapon() {
    if (!pUnarmedWeaponTemplate) return 0;
    // The new weapon is made before the old one is touched, so when making it fails the actor
    // keeps what it had.
    GameThing* w = gameThing_CreateFromTemplate(pUnarmedWeaponTemplate);
    if (!w) return 0;
    if (!w->IsWeapon()) {
        // The template may describe some other kind of thing. Nothing else holds the thing just
        // made, so it is deleted here.
        w->Delete();
        return 0;
    }
    if (pUnarmedWeapon) {
        // An actor holding its old unarmed weapon would be left with a pointer to a deleted one.
        // The new weapon is not put in its hand here: pWeapon stays null.
        if (pWeapon == pUnarmedWeapon) pWeapon = nullptr;
        pUnarmedWeapon->Delete();
    }
    pUnarmedWeapon = static_cast<GameWeapon*>(w);
    pUnarmedWeapon->pOwner = this;
    return 1;
}

// Stats and soaks come in runs of ids laid out in the order of their arrays, so they are stored by
// offset; the rest have cases of their own. Base and current values are set together, so an actor
// starts with no difference between them.
int GameActor::ApplyModifier(const GameTemplateModifier* m) {
    uint32_t id = m->id;
    if (id >= 99 && id <= 109) {
        // Ids 99 to 109 fill stats 0 to 10, so STAT_STAMINA, id 101, is stat 2. The order in the
        // type table must therefore match the order of the stats.
        baseStats[id - 99] = stats[id - 99] = RawFloat(m);
        return 1;
    }
    if (id >= 142 && id <= 147) {
        // This run continues after the first eleven stats: STAT_APPEARANCE, id 144, is stat 144 -
        // 142 + 11 = 13.
        baseStats[id - 142 + 11] = stats[id - 142 + 11] = RawFloat(m);
        return 1;
    }
    if (id >= 148 && id <= 157) {
        // Ids 148 to 157 fill soaks 0 to 9; SOAK_FIRE, id 152, is soak 4.
        baseSoaks[id - 148] = soaks[id - 148] = RawFloat(m);
        return 1;
    }
    switch (id) {
        case 26: {
            char name[GAMETEMPLATE_NAMELEN];
            m->StringValue(name);
            return SetClanByName(name) ? 1 : 0;
        }
        // The cast keeps the low 8 bits and does not limit the value, so 258 is stored as 2. The
        // actor type and gib class below are cut the same way.
        case 27: aura = static_cast<uint8_t>(m->RawValue()); return 1;
        // Mana and its pool have ids outside the two runs, so they are placed by name instead of
        // by offset.
        case 31: baseStats[RPG_STAT_MANA] = stats[RPG_STAT_MANA] = RawFloat(m); return 1;
        case 32: baseStats[RPG_STAT_MANAPOOL] = stats[RPG_STAT_MANAPOOL] = RawFloat(m); return 1;
        // Health and maximum are separate modifiers and neither limits the other here.
        case 52: health = static_cast<float>(m->IntValue()); return 1;
        case 53: xpValue = m->RawValue(); return 1;
        case 54: walkSpeed = RawFloat(m); return 1;
        case 55: runSpeed = RawFloat(m); return 1;
        case 56: {
            char name[GAMETEMPLATE_NAMELEN];
            m->StringValue(name);
            // The old class is released before the new one is asked for, so an unknown name leaves
            // the actor without an AI class.
            if (pAIClass) AIClass::Release(pAIClass);
            pAIClass = aiMain_GetClass(name);
            return pAIClass ? 1 : 0;
        }
        case 60: maxHealth = static_cast<float>(m->IntValue()); return 1;
        case 93:
            pUnarmedWeaponTemplate = TemplateValue(m);
            // The template is remembered in any case, but while a save or a location is read no
            // weapon is made from it. A name without a template also ends here and counts as
            // applied; an unarmed weapon made earlier then stays.
            if (Reading() || !pUnarmedWeaponTemplate) return 1;
            return MakeUnarmedWeapon();
        case 94: firePos = VectorValue(m); return 1;
        case 114: actorFlags = m->RawValue(); return 1;
        case 138: actorType = static_cast<uint8_t>(m->RawValue()); return 1;
        case 246: gibClass = static_cast<uint8_t>(m->RawValue()); return 1;
        case 249: {
            int32_t v = m->IntValue();
            // Limited to 0 to 19 before narrowing, so 25 becomes 19. The original team is set
            // along with the present one.
            team = originalTeam = static_cast<uint8_t>(v < 0 ? 0 : (v > 19 ? 19 : v));
            return 1;
        }
        default: return 0;
    }
}

int GameActor::ApplyCastId(const GameTemplateModifier* m) {
    if (m->id != 81) return 0;
    m->StringValue(castId);
    // The key is put into lower case in place before the lookup, so the stored castId is the
    // lower-case form as well.
    stdString_ToLower(castId);
    pCastName = gameString_Get(castId);
    return 1;
}

int GameContainer::ApplyModifier(const GameTemplateModifier* m) {
    if (m->id != 116) return 0;
    containerHealth = static_cast<float>(m->IntValue());
    // Only health above 0 makes the container breakable. A later modifier with 0 lowers the health
    // but does not take the flag away again.
    if (containerHealth > 0.0f) containerFlags |= CONTAINER_FLAG_BREAKABLE;
    return 1;
}

int GameProjectile::ApplyModifier(const GameTemplateModifier* m) {
    switch (m->id) {
        case 84: projectFlags = m->RawValue(); return 1;
        case 85: damage = m->RawValue(); return 1;
        case 86: damageType = m->RawValue(); return 1;
        case 128: pExplosionTemplate = TemplateValue(m); return 1;
        // A negative distance is stored as 0.
        case 136: maxDist = m->FloatValue() < 0.0f ? 0.0f : m->FloatValue(); return 1;
        default: return 0;
    }
}

int GameExplosion::ApplyModifier(const GameTemplateModifier* m) {
    switch (m->id) {
        case 129: {
            char name[GAMETEMPLATE_NAMELEN];
            m->StringValue(name);
            // An empty name is not looked up but clears the data. That returns 0, just as a name
            // without data does.
            pExplosionData = name[0] ? simExplosion_GetData(name) : nullptr;
            return pExplosionData ? 1 : 0;
        }
        case 130: explosionFlags = m->RawValue(); return 1;
        default: return 0;
    }
}

void gameTemplate_ForgetTold()
{
    // Emptying both sets means that a fault still in the data is told once more the next time it
    // is met.
    g_missingIconsTold.clear();
    g_brokenChainsTold.clear();
}
