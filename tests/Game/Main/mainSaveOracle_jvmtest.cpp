// Saved games checked by the state they bring back, not by their bytes: the
// sample is played for a while (a trade at the shop, an amulet worn, a guard
// renamed, the townsfolk strolling, a message waiting to be told, the party
// in the crypt and back, its lead down in the cellar), then every field a
// thing record, a location state and the main file keep is taken from the
// live game, and taken again after a save and a load, and after the party
// has left and come back; the two must agree field by field. A field both
// the writer and the reader left out would pass a byte comparison; here it
// shows as a difference.

#include <gtest/gtest.h>

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Game/Codex/codexMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameArmor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameContainer.h"
#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameMessage.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameProp.h"
#include "Game/Gamelib/gameRegion.h"
#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameTeleport.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSave.h"
#include "Game/Main/mainSequence.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/RPG/rpgClan.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgParty.h"
#include "Game/RPG/rpgQuest.h"
#include "Game/UI/cuiBuySell.h"
#include "Game/UI/cuiStatusBar.h"
#include "Game/World/worldSave.h"
#include "Gameutil/gameString.h"
#include "Gameutil/gameutilTemplate.h"
#include "support/kqdWriter.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"
#include "base/stdString.h"
#include "platform/platFile.h"
#include "support/sampleGameTest.h"

namespace {

using State = std::map<std::string, std::string>;

// The fields the oracle takes, by the record that keeps them: a field of the
// record tables with no entry here is not compared, and every entry must be
// taken from the sample (a kind the sample lacks would leave it unchecked).
struct Covered {
    const char* record;
    const char* field;
};
const Covered kCovered[] = {
    {"base", "kind"}, {"base", "template"}, {"base", "description"}, {"base", "sector"}, {"base", "scene"},
    {"base", "position"}, {"base", "start"}, {"base", "flags"}, {"base", "collide"}, {"base", "moveType"},
    {"base", "frames"}, {"base", "foley"}, {"base", "model"}, {"base", "script"}, {"base", "light"},
    {"actor", "actorFlags"}, {"actor", "actorType"}, {"actor", "treasureClass"}, {"actor", "cash"},
    {"actor", "clan"}, {"actor", "ownName"}, {"actor", "team"}, {"actor", "health"}, {"actor", "speeds"},
    {"actor", "xpValue"}, {"actor", "baseStats"}, {"actor", "stats"}, {"actor", "soaks"}, {"actor", "effects"},
    {"actor", "disciplines"}, {"actor", "carried"}, {"actor", "worn"},
    {"player", "playerName"}, {"player", "experience"}, {"player", "totalExperience"}, {"player", "head"},
    {"player", "sheet"},
    {"item", "itemFlags"}, {"item", "amount"}, {"item", "cost"}, {"item", "curGrid"}, {"item", "restrictions"},
    {"item", "itemEffects"},
    // The sample has no armor and no region: their sections are compared
    // when a location holds one, and the table does not ask for them.
    {"weapon", "modes"}, {"prop", "propFlags"}, {"container", "containerFlags"},
    {"location", "sectorFlags"}, {"location", "regions"}, {"location", "startPoints"}, {"location", "placedPoints"},
    {"location", "placedFloors"}, {"location", "scene"}, {"location", "timers"}, {"location", "captures"},
    {"main", "chronicleFlags"}, {"main", "locations"}, {"main", "quests"}, {"main", "shops"}, {"main", "party"},
};

std::string F(float v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", std::fabs(v) < 0.005f ? 0.0f : v);
    return b;
}
std::string V(const Vector3& v) { return F(v.x) + " " + F(v.y) + " " + F(v.z); }

class Taker {
public:
    explicit Taker(State& s) : s_(s) {}
    void Put(const std::string& key, const std::string& field, const std::string& value)
    {
        s_[key + "/" + field] = value;
        taken.insert(field);
    }
    void Thing(const GameThing* t);
    void World(uint32_t location, const GameWorld* w);
    std::set<std::string> taken;

private:
    State& s_;
};

void Taker::Thing(const GameThing* t)
{
    const std::string k = "thing " + std::to_string(t->GetGUID()) + " " + t->templateName;
    Put(k, "kind", std::to_string(t->GetType()));
    Put(k, "template", t->templateName);
    Put(k, "description", t->descriptionKey);
    Put(k, "sector", t->pSector ? std::to_string(t->pSector->id) : "none");
    Put(k, "scene", !t->pScene ? "none" : t->pWorld && t->pScene == t->pWorld->pStaticScene ? "static " : "location " +
                                                                                                   std::to_string(t->sceneIndex));
    Put(k, "position", V(t->matrix.pos));
    Put(k, "start", V(t->startMatrix.pos));
    // The flags a frame sets afresh (what it saw, what it drew) are not kept.
    Put(k, "flags", std::to_string(t->flags & ~THING_FLAG_LIGHTON));
    Put(k, "collide", std::to_string(t->collide) + " " + F(t->radius) + " " + F(t->height));
    Put(k, "moveType", std::to_string(t->moveType));
    Put(k, "frames", std::to_string(t->numFrames));
    const GameActor* a = t->IsActor() ? static_cast<const GameActor*>(t) : nullptr;
    GameFoleySet* foley = t->pFoley;
    RenderModelInstance* model = t->pRenderModel;
    if (a) a->GetOwnForm(&model, &foley, nullptr);
    Put(k, "foley", foley ? foley->name : "none");
    Put(k, "model", model && model->pModel ? model->pModel->name : "none");
    const GameDynamicLight* l = t->pDynamicLight;
    Put(k, "light", !l ? std::string("none")
                       : F(l->light.color[0]) + " " + F(l->light.color[1]) + " " + F(l->light.color[2]) + " " +
                             F(l->light.baseIntensity) + " " + F(l->light.range) + " style " + std::to_string(l->light.style) +
                             " " + (l->pMaterial ? l->pMaterial->name : "-") + ((t->flags & THING_FLAG_LIGHTON) ? " on" : " off"));
    Put(k, "script", t->pCodex && t->pCodex->pClass ? std::string(t->pCodex->pClass->name) + " " + std::to_string(t->pCodex->guid)
                                                   : "none");
    if (a) {
        Put(k, "actorFlags", std::to_string(a->actorFlags));
        Put(k, "actorType", std::to_string(a->actorType) + " aura " + std::to_string(a->aura));
        Put(k, "treasureClass", std::to_string(a->treasureClass));
        Put(k, "cash", std::to_string(a->cash));
        Put(k, "clan", a->pClan ? a->pClan->name : "none");
        Put(k, "ownName", (a->actorState & ACTOR_STATE_OWNNAME) ? a->ownName : "-");
        Put(k, "team", std::to_string(a->team) + " " + std::to_string(a->originalTeam));
        Put(k, "health", F(a->health) + " of " + F(a->maxHealth));
        Put(k, "speeds", F(a->walkSpeed) + " " + F(a->runSpeed) + " " + F(a->moveScale) + " " + F(a->attackScale));
        Put(k, "xpValue", std::to_string(a->xpValue));
        std::string base, stats, soaks;
        for (float v : a->baseStats) base += F(v) + " ";
        for (float v : a->stats) stats += F(v) + " ";
        for (int i = 0; i < DAMAGE_NUMTYPES; ++i) soaks += F(a->baseSoaks[i]) + "/" + F(a->soaks[i]) + " ";
        Put(k, "baseStats", base);
        Put(k, "stats", stats);
        Put(k, "soaks", soaks);
        std::string effects;
        for (const RpgEffectInstance* e = a->pEffects; e; e = e->pNext)
            if (e->IsLive() && e->pEffect)
                effects += std::string(e->pEffect->name) + " level " + std::to_string(e->level) + " from " +
                           std::to_string(e->source) + "; ";
        Put(k, "effects", effects);
        std::string disciplines;
        for (const RpgDisciplineInstance* d = a->pDisciplines; d; d = d->pNext)
            disciplines += std::to_string(d->level) + "/" + std::to_string(d->slot) + " ";
        Put(k, "disciplines", disciplines);
        std::string carried;
        for (const GameItem* i = a->pInventory; i; i = i->pNextInInventory) {
            carried += std::to_string(i->GetGUID()) + " ";
            Thing(i);
        }
        Put(k, "carried", carried);
        auto g = [](const GameThing* x) { return x ? std::string(x->templateName) : std::string("-"); };
        Put(k, "worn", g(a->pWeapon) + " " + g(a->pBodyArmor) + " " + g(a->pShield) + " " + g(a->pUtilityItem));
    }
    if (t->IsPlayer()) {
        const GamePlayer* p = static_cast<const GamePlayer*>(t);
        Put(k, "playerName", p->playerName);
        Put(k, "experience", std::to_string(p->experience));
        Put(k, "totalExperience", std::to_string(p->totalExperience) + " rank " + std::to_string(p->GetRank()));
        RenderModelInstance* head = nullptr;
        p->GetOwnForm(nullptr, nullptr, &head);
        Put(k, "head", head && head->pModel ? head->pModel->name : "none");
        Put(k, "sheet", p->sheetText);
    }
    if (t->IsItem()) {
        const GameItem* i = static_cast<const GameItem*>(t);
        Put(k, "itemFlags", std::to_string(i->itemFlags));
        Put(k, "amount", std::to_string(i->amount));
        Put(k, "cost", std::to_string(i->baseCost) + " " + std::to_string(i->sellFlags) + " " +
                           std::to_string(i->minPerception));
        Put(k, "curGrid", std::to_string(i->curGrid) + " owner " + std::to_string(i->pOwner ? i->pOwner->GetGUID() : 0));
        std::string r, e;
        for (const GameItemRestriction* x = i->pRestrictions; x; x = x->pNext)
            r += std::to_string(x->type) + "=" + std::to_string(x->value) + " ";
        for (const GameItemEffect* x = i->pItemEffects; x; x = x->pNext)
            e += std::string(x->name) + " " + std::to_string(x->level) + " " + std::to_string(x->value) + " " +
                 std::to_string(x->time) + (x->word ? " worn" : "") + "; ";
        Put(k, "restrictions", r);
        Put(k, "itemEffects", e);
    }
    if (t->IsWeapon()) {
        const GameWeapon* w = static_cast<const GameWeapon*>(t);
        std::string m = std::to_string(w->numModes) + " cur " + std::to_string(w->curMode);
        for (uint32_t i = 0; i < w->numModes && i < 2; ++i) m += " " + std::to_string(w->modes[i].ammo);
        Put(k, "modes", m);
    }
    if (t->GetType() == THING_TYPE_ARMOR) {
        const GameArmor* x = static_cast<const GameArmor*>(t);
        Put(k, "armorType", std::to_string(x->word) + " " + std::to_string(x->armorType));
    }
    if (t->GetType() == THING_TYPE_PROP) {
        const GameProp* x = static_cast<const GameProp*>(t);
        Put(k, "propFlags", std::to_string(x->propFlags) + " " + std::to_string(x->ownerGUID));
    }
    if (t->GetType() == THING_TYPE_REGION) Put(k, "regionFlags", std::to_string(static_cast<const GameRegion*>(t)->regionFlags));
    if (t->GetType() == THING_TYPE_CONTAINER) {
        const GameContainer* c = static_cast<const GameContainer*>(t);
        Put(k, "containerFlags", std::to_string(c->containerFlags) + " " + F(c->containerHealth) + " " +
                                     std::to_string(c->treasureClass));
    }
}

void Taker::World(uint32_t location, const GameWorld* w)
{
    const std::string k = "location " + std::to_string(location);
    std::string flags, regions;
    for (uint32_t i = 0; i < w->numSectors; ++i) {
        flags += std::to_string(w->aSectors[i].flags) + " ";
        for (const GameThing* r : w->aSectors[i].aRegions) regions += r ? std::to_string(r->GetGUID()) + " " : "";
        regions += "| ";
    }
    Put(k, "sectorFlags", flags);
    Put(k, "regions", regions);
    std::string starts;
    for (uint32_t i = 0; i < w->numStartPoints; ++i)
        starts += V(w->aStartPoints[i].matrix.pos) + " " + std::to_string(w->aStartPoints[i].id) + "; ";
    Put(k, "startPoints", starts);
    std::string placed, floors;
    for (uint32_t i = 0; i < w->numPlacedPoints; ++i) {
        const GamePlacedPoint& p = w->aPlacedPoints[i];
        placed += std::to_string(p.Key()) + " " + V(p.position) + " " + (p.pInSector ? std::to_string(p.pInSector->id) : "-") + "; ";
        floors += p.pFloor ? std::to_string(p.pFloor->id) + " " : "none ";
    }
    Put(k, "placedPoints", placed);
    Put(k, "placedFloors", floors);
    const GameScene* s = w->pActiveScene;
    Put(k, "scene", s ? std::string(s->fileName) + " " + std::to_string(s->numThings) + " fog " + std::to_string(s->fogMode) +
                            " " + s->musicName
                      : "none");
    for (const GameThing* t = w->pWorldThings; t; t = t->pNextInWorld) {
        if (!worldSave_ShouldSaveThing(const_cast<GameThing*>(t))) continue;
        Thing(t);
        std::string captures;
        for (const CodexCapture* c = t->pCaptures; c; c = c->pNext)
            if (!c->bEnded) captures += std::to_string(c->pScript ? c->pScript->guid : 0) + ":" + std::to_string(c->argument) + " ";
        if (!captures.empty()) Put("capture of " + std::to_string(t->GetGUID()), "captures", captures);
    }
}

// Everything a saved game keeps, from the live game.
State Take(std::set<std::string>* pTaken = nullptr, uint32_t location = gameChronicle.curLocation, bool bArrival = false)
{
    State s;
    Taker take(s);
    // The location played in: the others are read again only when the party
    // goes there, and are compared then.
    if (const GameWorld* w = gameChronicle.GetWorld(location)) take.World(location, w);
    // An arrival puts the party at its entry; a load puts it where it stood.
    for (uint32_t i = 0; i < rpgParty.numMembers; ++i)
        if (rpgParty.aMembers[i]) take.Thing(rpgParty.aMembers[i]);
    if (location != gameChronicle.curLocation || bArrival)
        for (uint32_t i = 0; i < rpgParty.numMembers; ++i) {
            const std::string k = "thing " + std::to_string(rpgParty.aMembers[i]->GetGUID()) + " " + rpgParty.aMembers[i]->templateName;
            s.erase(k + "/position");
            s.erase(k + "/sector");
        }
    std::string party = std::to_string(rpgParty.cash) + " lead " + std::to_string(rpgParty.pCurrent ? rpgParty.pCurrent->guid : 0);
    for (uint32_t i = 0; i < rpgParty.numMembers; ++i) party += " " + std::to_string(rpgParty.aMembers[i]->guid);
    take.Put("party", "party", party);
    std::string timers;
    for (const CodexTimer* t = codexMain_pTimers; t; t = t->pNext)
        timers += std::to_string(t->pCodex ? t->pCodex->guid : 0) + ":" + std::to_string(t->id) + " " + F(t->values[0]) + "; ";
    take.Put("scripts", "timers", timers);
    std::string flags;
    for (uint32_t f : gameChronicle.aFlags) flags += std::to_string(f) + " ";
    take.Put("chronicle", "chronicleFlags", flags);
    std::string locations;
    for (uint32_t i = 0; i < gameChronicle.numLocations; ++i)
        locations += std::to_string(gameChronicle.aLocations[i].flags & ~GAMELOCATION_FLAG_LOADED) + " " +
                     gameChronicle.aLocations[i].sceneFile + "; ";
    take.Put("chronicle", "locations", locations);
    std::string quests;
    for (const RpgQuest* q : rpgQuest_apQuests) {
        if (!q) continue;
        quests += std::string(q->name) + " " + std::to_string(q->flags);
        for (uint32_t i = 0; i < q->numItems; ++i) quests += " " + std::to_string(q->pItems[i].flags);
        quests += "; ";
    }
    take.Put("quests", "quests", quests);
    std::string shops;
    for (uint32_t i = 0; i < gameChronicle.numLocations; ++i)
        for (const GameThing* t = gameChronicle.GetWorld(i) ? gameChronicle.GetWorld(i)->pWorldThings : nullptr; t;
             t = t->pNextInWorld)
            if (const RpgBuySellPlace* p = rpgBuySell_FindByKeeper(t)) {
                shops += std::string(p->listFile) + " " + std::to_string(p->keeperGUID);
                for (const RpgBuySellItem& w : p->items) shops += " " + std::to_string(w.countLeft);
                shops += "; ";
            }
    take.Put("shops", "shops", shops);
    if (pTaken) *pTaken = take.taken;
    return s;
}

// The differences, one a line, for the failure message.
std::string Differences(const State& was, const State& now)
{
    std::string out;
    for (const auto& [key, value] : was) {
        auto it = now.find(key);
        if (it == now.end()) out += "  lost  " + key + " = " + value + "\n";
        else if (it->second != value) out += "  " + key + ": " + value + "  ->  " + it->second + "\n";
    }
    for (const auto& [key, value] : now)
        if (!was.count(key)) out += "  new   " + key + " = " + value + "\n";
    return out;
}

// The messages waiting to be told again, with their next time.
std::string Messages()
{
    std::string out;
    for (const GameMessage* m : gameMessage_apMessages)
        if (m) out += m->stringId + std::string(" @") + std::to_string(m->nextTime) + " x" + std::to_string(m->repeats) + "; ";
    return out;
}

class SaveOracle : public SampleClockedGameTest {
protected:
    static GameThing* FindThing(uint32_t location, const char* name)
    {
        GameWorld* w = gameChronicle.GetWorld(location);
        for (GameThing* t = w ? w->pWorldThings : nullptr; t; t = t->pNextInWorld)
            if (!t->IsDestroyed() && !strcasecmp(t->templateName, name)) return t;
        return nullptr;
    }
    static void Go(uint32_t location)
    {
        ASSERT_EQ(mainSequence.Jump(location, 0, 0, 0), 1);
        Frames(1);
        ASSERT_EQ(gameChronicle.curLocation, location);
    }
    static int Told(const char* key)
    {
        int n = 0;
        const std::string line = gameString_Get(key);
        for (UiTextItem* i = cuiStatusBar_pOutput ? cuiStatusBar_pOutput->pFirstItem : nullptr; i; i = i->pNext)
            n += i->pText && line == i->pText;
        return n;
    }

    // A stretch of play through the hall and the crypt, ending in the hall.
    void Play()
    {
        GamePlayer* anna = rpgParty.pCurrent;
        ASSERT_NE(anna, nullptr);
        // A vial bought at the keeper's shop.
        GameActor* keeper = static_cast<GameActor*>(FindThing(0, "shopkeeper"));
        ASSERT_NE(keeper, nullptr);
        anna->ClickThing(keeper, 0);
        for (int i = 0; i < 600 && !cuiBuySell_bOpen; ++i) Frames(1);
        ASSERT_TRUE(cuiBuySell_bOpen);
        RpgBuySellPlace* shop = rpgBuySell_FindByKeeper(keeper);
        ASSERT_TRUE(shop && !shop->items.empty() && shop->items[0].pRecord);
        anna->cash = 500;
        ASSERT_EQ(shop->Buy(shop->items[0].pRecord->treasureId), 1);
        rpgBuySell_EndActive();
        // The amulet worn at the neck: its ward is on her while she wears it.
        GameTemplate* tpl = gameutilTemplate_Find("amulet");
        ASSERT_NE(tpl, nullptr);
        GameThing* made = gameThing_CreateFromTemplate(tpl);
        ASSERT_TRUE(made && made->IsItem());
        amulet = static_cast<GameItem*>(made);
        ASSERT_NE(amulet->pItemEffects, nullptr);
        // What a rules module may ask of its wearer: a strength of 1.
        amulet->pRestrictions = new GameItemRestriction{1, 1, nullptr};
        ASSERT_EQ(anna->PickUpItem(amulet, 0), 1);
        ASSERT_EQ(anna->EquipItem(amulet, ITEM_SLOT_NECK, 0, 0), static_cast<uint32_t>(ACTION_RESULT_STARTED));
        ASSERT_NE(anna->FindEffectByName("ef_armour"), nullptr);
        amuletGuid = amulet->GetGUID();
        // Experience enough for a rank.
        anna->AwardExperience(3000);
        ASSERT_GT(anna->totalExperience, 0u);
        // The storyteller's name for the townsman.
        GameActor* townsman = static_cast<GameActor*>(FindThing(0, "townsman"));
        ASSERT_NE(townsman, nullptr);
        stdString_Copy(townsman->ownName, sizeof townsman->ownName, "Old Tomas");
        townsman->actorState |= ACTOR_STATE_OWNNAME;
        renamedGuid = townsman->GetGUID();
        // A light a script gives the chest, as the natives give one.
        GameThing* chest = FindThing(0, "chest");
        ASSERT_NE(chest, nullptr);
        ASSERT_EQ(chest->AllocateDynamicLight(1), 1);
        chest->pDynamicLight->light.color[1] = 40.0f;
        chest->pDynamicLight->light.range = 321.0f;
        chest->pDynamicLight->light.style = 3;
        litGuid = chest->GetGUID();
        // To the crypt and back, then the townsfolk stroll a while.
        Go(1);
        Go(0);
        Frames(90);
        // The lead goes down into the cellar, the hall's other room.
        GamePlayer* lead = rpgParty.pCurrent;
        GameWorld* hall = gameChronicle.GetWorld(0);
        ASSERT_TRUE(lead && hall && hall->numSectors > 1);
        Matrix34 at = lead->matrix;
        at.pos = Vector3{300.0f, 220.0f, 0.0f};
        lead->TeleportTo(hall, GamePlacement{&hall->aSectors[1], at});
        lead->UpdateFloor(1);
        Frames(1);
        ASSERT_EQ(lead->pSector, &hall->aSectors[1]);
        // A message to be told again in a while, and the chronicle's script
        // watching the brigand.
        gameMessage_AddUser("hall_hint", 0, 0, 0, 60000);
        Frames(1);
        ASSERT_NE(Messages(), "");
        GameThing* brigand = FindThing(0, "brigand");
        ASSERT_TRUE(brigand && gameChronicle.numScripts && gameChronicle.aScripts[0]);
        ASSERT_EQ(codexMain_Capture(gameChronicle.aScripts[0], brigand, 5), 1);
    }

    GameItem* amulet = nullptr;
    uint32_t amuletGuid = 0, renamedGuid = 0, litGuid = 0;
};

TEST_F(SaveOracle, ASaveAndALoadAndAReturnBringBackEveryFieldThePlayerSaw)
{
    Play();
    // Taken as the save is written, at the end of its frame.
    mainSequence.RequestSave(2);
    Frames(1);
    std::set<std::string> taken;
    const State played = Take(&taken);
    // Every field of the table is one the sample's play gives a value.
    for (const Covered& c : kCovered) EXPECT_TRUE(taken.count(c.field)) << c.record << " " << c.field << " is never taken";
    for (const std::string& f : taken) {
        bool listed = false;
        for (const Covered& c : kCovered) listed |= f == c.field;
        EXPECT_TRUE(listed) << f << " is taken but not in the table";
    }
    EXPECT_EQ(played.at("thing " + std::to_string(renamedGuid) + " townsman/ownName"), "Old Tomas");
    EXPECT_NE(played.at("thing " + std::to_string(litGuid) + " chest/light"), "none");
    // Played on, then the save loaded: what was saved comes back.
    rpgParty.pCurrent->cash = 1;
    mainSequence.RequestRestore(2);
    Frames(1);
    ASSERT_EQ(gameChronicle.curLocation, 0u);
    EXPECT_EQ(Differences(played, Take()), "") << "after a load";

    // The amulet is worn still, its ward is its own and comes off with it.
    GamePlayer* anna = rpgParty.pCurrent;
    ASSERT_NE(anna, nullptr);
    GameThing* worn = gameThing_FindByGUID(amuletGuid);
    ASSERT_TRUE(worn && worn->IsItem());
    ASSERT_NE(anna->FindEffectByName("ef_armour"), nullptr);
    anna->Unequip(static_cast<GameItem*>(worn), 0);
    EXPECT_EQ(anna->FindEffectByName("ef_armour"), nullptr) << "the ward stays when the amulet is taken off";
    anna->EquipItem(static_cast<GameItem*>(worn), ITEM_SLOT_NECK, 0, 0);
    Frames(30);

    // Leaving and coming back brings back the hall as it was left, read
    // from its state file; the message waiting is still waiting.
    const std::string waiting = Messages();
    Go(1);
    const State left = Take(nullptr, 0);
    ASSERT_EQ(gameChronicle.UnloadLocation(0), 1);
    Go(0);
    EXPECT_EQ(Differences(left, Take(nullptr, 0, true)), "") << "after a return";
    EXPECT_EQ(Messages(), waiting);
}

// A location left while its state cannot be written: the party stays where
// it is, told so, and the state file the location had is kept.
TEST_F(SaveOracle, AFailedWriteWhileLeavingKeepsThePartyAndTheFileBeforeIt)
{
    Go(1);
    Go(0);
    const std::string file = dir.File("SaveGames/__Current__/location_0.ksw");
    ASSERT_TRUE(std::filesystem::exists(file));
    mainSequence.RequestSave(3);
    Frames(1);
    const std::string slot = dir.File("SaveGames/SP3/location_0.ksw");
    const auto slotSize = std::filesystem::file_size(slot);
    for (uint32_t op : {PLATFILE_OP_WRITE, PLATFILE_OP_FLUSH, PLATFILE_OP_RENAME}) {
        SCOPED_TRACE(op);
        platFile_InjectFailure(op, 0, true);
        ASSERT_EQ(mainSequence.Jump(1, 0, 0, 0), 1);
        Frames(1);
        platFile_ClearFailure();
        EXPECT_EQ(gameChronicle.curLocation, 0u);
        EXPECT_EQ(mainSequence.bSceneActive, 1u);
        EXPECT_GE(Told("UI_LOCATIONNOTSAVED"), 1);
        ASSERT_TRUE(std::filesystem::exists(file));
        EXPECT_GT(std::filesystem::file_size(file), 0u);
        EXPECT_FALSE(std::filesystem::exists(file + ".new"));
        EXPECT_EQ(std::filesystem::file_size(slot), slotSize);
    }
    // With the disk back the party goes.
    Go(1);
}

// A teleporter is made only once both its ends are written where they
// stand: a portal whose location cannot be written is made in neither, the
// player is told, and the end written already is written again without it.
TEST_F(SaveOracle, ATeleporterWhoseEndCannotBeWrittenIsNotMadeAndThePlayerIsTold)
{
    Go(1);
    GamePlayer* anna = rpgParty.pCurrent;
    ASSERT_NE(anna, nullptr);
    GameTemplate* crate = gameutilTemplate_Find("crate");  // any prop makes a portal
    ASSERT_NE(crate, nullptr);
    ASSERT_EQ(gameChronicle.portalLocation, 0u);
    // How many writes, flushes and renames one location's state takes: the
    // portal's end, the hall, is written first, then the crypt the party is in.
    platFile_InjectFailure(PLATFILE_OP_ALL, 1u << 30, false);
    ASSERT_EQ(gameChronicle.SaveLocation(0, 0), 1);
    const uint32_t perLocation = platFile_GetOpCount();
    platFile_ClearFailure();
    ASSERT_GT(perLocation, 0u);
    for (uint32_t nth : {0u, perLocation}) {
        SCOPED_TRACE(nth);
        const State hall = Take(nullptr, 0), crypt = Take(nullptr, 1);
        const uint32_t firstNew = gameThing_PeekNextGUID();
        platFile_InjectFailure(PLATFILE_OP_ALL, nth, false);
        EXPECT_EQ(gameTeleport_Create(anna, crate, crate, 0, 0), 0);
        platFile_ClearFailure();
        for (const GameTeleport& t : gameTeleport_aTeleports) EXPECT_EQ(t.owner, 0u);
        for (uint32_t guid = firstNew; guid < gameThing_PeekNextGUID(); ++guid) {
            GameThing* t = gameThing_FindByGUID(guid);
            EXPECT_TRUE(!t || t->IsDestroyed()) << "a portal stays";
        }
        EXPECT_GE(Told("UI_LOCATIONNOTSAVED"), 1);
        EXPECT_EQ(gameChronicle.curLocation, 1u);
        EXPECT_EQ(Differences(hall, Take(nullptr, 0)), "") << "the hall";
        EXPECT_EQ(Differences(crypt, Take(nullptr, 1)), "") << "the crypt";
        // The hall's file holds no portal: read back, it is the hall as it was.
        ASSERT_EQ(gameChronicle.UnloadLocation(0), 1);
        ASSERT_EQ(gameChronicle.LoadLocation(0, 0), 1);
        EXPECT_EQ(Differences(hall, Take(nullptr, 0)), "") << "the hall read back";
    }
    // With the disk back the teleporter is made, and the party can take it.
    ASSERT_EQ(gameTeleport_Create(anna, crate, crate, 0, 0), 1);
    EXPECT_EQ(gameTeleport_aTeleports[0].owner, anna->GetGUID());
}

// Every file of a folder, by name, with its bytes.
std::map<std::string, std::string> Files(const std::string& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        std::FILE* f = std::fopen(e.path().c_str(), "rb");
        std::string bytes;
        char b[4096];
        for (size_t n; f && (n = std::fread(b, 1, sizeof b, f)) > 0;) bytes.append(b, n);
        if (f) std::fclose(f);
        out[e.path().filename().string()] = bytes;
    }
    return out;
}

// The lines of the message box, oldest first.
std::vector<std::string> Lines()
{
    std::vector<std::string> out;
    for (UiTextItem* i = cuiStatusBar_pOutput ? cuiStatusBar_pOutput->pFirstItem : nullptr; i; i = i->pNext)
        out.push_back(i->pText ? i->pText : "");
    return out;
}

void Poke(const std::string& path, long at, uint32_t value)
{
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                          static_cast<uint8_t>(value >> 24)};
    ASSERT_EQ(std::fseek(f, at, SEEK_SET), 0);
    ASSERT_EQ(std::fwrite(b, 1, 4, f), 4u);
    std::fclose(f);
}

std::string Slurp(const std::string& path)
{
    std::string bytes(std::filesystem::file_size(path), 0);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
    std::fclose(f);
    return bytes;
}

void PokeBytes(const std::string& path, long at, const void* p, size_t n)
{
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fseek(f, at, SEEK_SET), 0);
    ASSERT_EQ(std::fwrite(p, 1, n, f), n);
    std::fclose(f);
}

// The level (at 0) or scene (at 32) of the location the party stands in,
// named anew in the main file: the two lie side by side in its record.
void RenamePlace(const std::string& path, long at, const char* pName)
{
    const GameLocation& l = gameChronicle.aLocations[gameChronicle.curLocation];
    char place[64] = {};
    stdString_Copy(place, 32, l.levelFile);
    stdString_Copy(place + 32, 32, l.sceneFile);
    ASSERT_NE(place[0], 0);
    ASSERT_NE(place[32], 0);
    const std::string bytes = Slurp(path);
    const size_t found = bytes.find(std::string(place, sizeof place));
    ASSERT_NE(found, std::string::npos);
    ASSERT_EQ(bytes.find(std::string(place, sizeof place), found + 1), std::string::npos);
    char name[32] = {};
    stdString_Copy(name, sizeof name, pName);
    PokeBytes(path, static_cast<long>(found) + at, name, sizeof name);
}

// Where the first party member's record starts in a main file: the party's
// tag and its fixed fields, then the member's kind.
long FirstMember(const std::string& bytes)
{
    const std::string tag("\x0c\0\0\0", 4);
    const size_t fixed = 4 + 4 * (5 + MAX_PARTY_SIZE);
    long party = -1;
    for (size_t i = bytes.find(tag); i != std::string::npos; i = bytes.find(tag, i + 1))
        if (i + fixed + 8 < bytes.size() && bytes[i + fixed + 8] == THING_TYPE_PLAYER &&
            static_cast<uint8_t>(bytes[i + fixed]) == rpgParty.numMembers)
            party = static_cast<long>(i + fixed + 8);
    return party;
}

// A saved game refused, whichever of its files is at fault and however, is
// refused whole before the running game is touched: the live state after it
// is the live state before it, field by field, with the message still
// waiting, the script timers and lights as they were, the lines of the
// message box kept and one more that tells the player; the slot and the
// working folder keep every byte.
TEST_F(SaveOracle, ARefusedLoadLeavesTheRunningGameAndEverySlotAsTheyWere)
{
    Play();
    constexpr long HEADER = MAINSAVE_TITLE_SIZE + 4 + 4 + 4 + 4 + 32;
    struct Case {
        const char* name;
        const char* file;
        void (*damage)(const std::string& path);
        const char* why;
        // Set just before the load and cleared after it.
        void (*arm)() = nullptr;
    };
    const Case cases[] = {
        {"a main file cut short", "!main.ksg",
         [](const std::string& p) { std::filesystem::resize_file(p, std::filesystem::file_size(p) - 7); },
         "SPLOADSAVE_WHYDAMAGED"},
        {"a main file of another version", "!main.ksg", [](const std::string& p) { Poke(p, MAINSAVE_TITLE_SIZE + 4, 99); },
         "SPLOADSAVE_WHYVERSION"},
        // The chronicle's count of locations, past what a chronicle holds.
        {"a main file with a damaged chronicle", "!main.ksg", [](const std::string& p) { Poke(p, HEADER + 4 + 32 + 8, 999); },
         "SPLOADSAVE_WHYDAMAGED"},
        // The party's section, the last but one, given a member of no kind.
        {"a main file with a damaged party", "!main.ksg",
         [](const std::string& p) {
             const long member = FirstMember(Slurp(p));
             ASSERT_GE(member, 0);
             Poke(p, member, 200);
         },
         "SPLOADSAVE_WHYDAMAGED"},
        // Whole records the reader refuses only on looking further: a member
        // whose template this game no longer has, ...
        {"a party member whose template is gone", "!main.ksg",
         [](const std::string& p) {
             const long member = FirstMember(Slurp(p));
             ASSERT_GE(member, 0);
             char name[32] = "no_such_template";
             // kind, length, the base tag and the GUID come before it
             PokeBytes(p, member + 16, name, sizeof name);
         },
         "SPLOADSAVE_WHYDAMAGED"},
        // ... two quests whose names differ only in case, ...
        {"two quests of one name but for case", "!main.ksg",
         [](const std::string& p) {
             // The stretch of play takes no quest: the empty section, before
             // the chronicle's scripts, is given two quests in its place.
             std::string bytes = Slurp(p);
             const std::string empty("\x04\0\0\0\0\0\0\0\x07\0\0\0", 12);
             const size_t at = bytes.find(empty);
             ASSERT_NE(at, std::string::npos);
             ASSERT_EQ(bytes.find(empty, at + 1), std::string::npos);
             std::vector<SaveQuestRecord> quests(2);
             quests[0].name = "crypt";
             quests[1].name = "Crypt";
             quests[1].slot = quests[1].guid = 1;
             for (SaveQuestRecord& q : quests) q.nameKey = q.descKey = "crypt";
             const std::vector<uint8_t> section = kqdWriter_SaveSection(quests);
             bytes.replace(at, 8, reinterpret_cast<const char*>(section.data()), section.size());
             std::FILE* f = std::fopen(p.c_str(), "wb");
             ASSERT_NE(f, nullptr);
             ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
             std::fclose(f);
         },
         "SPLOADSAVE_WHYDAMAGED"},
        // ... and a chronicle script's GUID given to two of them: the
        // chronicle's one script is there twice, under one GUID.
        {"a script GUID given twice", "!main.ksg",
         [](const std::string& p) {
             ASSERT_EQ(gameChronicle.numScripts, 1u);
             ASSERT_NE(gameChronicle.aScripts[0], nullptr);
             std::string bytes = Slurp(p);
             // No quests, then the scripts' tag and their count of one; the
             // teleporters' tag and their count follow the script.
             const std::string head("\x04\0\0\0\0\0\0\0\x07\0\0\0\x01\0\0\0", 16);
             const std::string next("\x08\0\0\0\x10\0\0\0", 8);
             const size_t at = bytes.find(head);
             ASSERT_NE(at, std::string::npos);
             const size_t from = at + head.size(), to = bytes.find(next, from);
             ASSERT_NE(to, std::string::npos);
             const std::string script = bytes.substr(from, to - from);
             // The GUIDs' section is last: its tag, its count, the one GUID.
             const std::string guids("\x0d\0\0\0\x01\0\0\0", 8);
             ASSERT_EQ(bytes.compare(bytes.size() - 12, 8, guids), 0);
             const std::string guid = bytes.substr(bytes.size() - 4);
             bytes.replace(bytes.size() - 12, 12, std::string("\x0d\0\0\0\x02\0\0\0", 8) + guid + guid);
             bytes.insert(to, script);
             bytes[at + 12] = 2;
             std::FILE* f = std::fopen(p.c_str(), "wb");
             ASSERT_NE(f, nullptr);
             ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
             std::fclose(f);
         },
         "SPLOADSAVE_WHYDAMAGED"},
        {"a damaged file of another location", "location_1.ksw",
         [](const std::string& p) { std::filesystem::resize_file(p, std::filesystem::file_size(p) - 7); },
         "SPLOADSAVE_WHYDAMAGED"},
        {"a current location's file of another format", "location_0.ksw", [](const std::string& p) { Poke(p, 4, 99); },
         "SPLOADSAVE_WHYDAMAGED"},
        // Records damaged past their heads, deep inside: a thing the lead
        // carries, ...
        {"a party member's carried thing damaged", "!main.ksg",
         [](const std::string& p) {
             const std::string bytes = Slurp(p);
             const long member = FirstMember(bytes);
             ASSERT_GE(member, 0);
             uint32_t length = 0;
             std::memcpy(&length, bytes.data() + member + 4, 4);
             const long end = member + 8 + static_cast<long>(length);
             // The member's own pair of empty tags, then its first carried item's.
             const std::string empty("\x21\0\0\0\x22\0\0\0", 8);
             const size_t own = bytes.find(empty, static_cast<size_t>(member));
             ASSERT_NE(own, std::string::npos);
             const size_t carried = bytes.find(empty, own + 1);
             ASSERT_NE(carried, std::string::npos);
             ASSERT_LT(static_cast<long>(carried), end) << "the lead carries nothing";
             Poke(p, static_cast<long>(carried) + 4, 99);
         },
         "SPLOADSAVE_WHYDAMAGED"},
        // ... the last thing of the location the party stands in, ...
        {"a thing of the current location damaged", "location_0.ksw",
         [](const std::string& p) {
             const std::string empty("\x21\0\0\0\x22\0\0\0", 8);
             const size_t at = Slurp(p).rfind(empty);
             ASSERT_NE(at, std::string::npos);
             Poke(p, static_cast<long>(at) + 4, 99);
         },
         "SPLOADSAVE_WHYDAMAGED"},
        // ... a location file with one sector more than its level has, ...
        {"a sector more than the level has", "location_0.ksw",
         [](const std::string& p) {
             std::string bytes = Slurp(p);
             // The file's tag and version, the sectors' tag, then the first sector.
             ASSERT_EQ(bytes.compare(8, 8, std::string("\x15\0\0\0\x16\0\0\0", 8)), 0);
             bytes.insert(12, std::string("\x16\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16));
             std::FILE* f = std::fopen(p.c_str(), "wb");
             ASSERT_NE(f, nullptr);
             ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
             std::fclose(f);
         },
         "SPLOADSAVE_WHYDAMAGED"},
        // ... a place whose level, or scene, the data does not have, ...
        {"a level the data lacks", "!main.ksg", [](const std::string& p) { RenamePlace(p, 0, "nosuchlevel.kil"); },
         "SPLOADSAVE_WHYPLACE"},
        {"a scene the data lacks", "!main.ksg", [](const std::string& p) { RenamePlace(p, 32, "nosuchscene.ksd"); },
         "SPLOADSAVE_WHYPLACE"},
        // ... and a location file that cannot be copied: every write fails.
        {"a location file that cannot be copied", "location_0.ksw", [](const std::string&) {}, "SPLOADSAVE_WHYMISSING",
         [] { platFile_InjectFailure(PLATFILE_OP_WRITE, 0, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mainSequence.RequestSave(4);
        Frames(1);
        const std::string slot = dir.File("SaveGames/SP4");
        ASSERT_TRUE(std::filesystem::exists(slot + "/location_1.ksw"));
        c.damage(slot + "/" + c.file);
        const auto slotFiles = Files(slot);
        const auto currentFiles = Files(dir.File("SaveGames/__Current__"));
        const State was = Take();
        const std::string waiting = Messages();
        const std::vector<std::string> lines = Lines();
        ASSERT_FALSE(lines.empty());
        const uint32_t lastGuid = gameThing_PeekNextGUID();
        // The load the request runs, between two frames.
        mainSequence.restoreSlotRequested = 4;
        if (c.arm) c.arm();
        EXPECT_EQ(mainSequence.RestoreGame(), 0);
        platFile_ClearFailure();
        EXPECT_EQ(mainSequence.bSceneActive, 1u);
        EXPECT_EQ(Differences(was, Take()), "");
        EXPECT_EQ(Messages(), waiting);
        EXPECT_EQ(gameThing_PeekNextGUID(), lastGuid) << "things were made again";
        EXPECT_EQ(std::string(mainSequence.restoreRefusedWhy ? mainSequence.restoreRefusedWhy : ""), c.why);
        EXPECT_NE(std::string(mainSave_lastError).find(c.file), std::string::npos) << mainSave_lastError;
        EXPECT_EQ(Lines(), lines) << "the message box changed";
        mainSequence.TellRestoreRefused(1);
        // The lines before are there still, and the refusal after them.
        const std::vector<std::string> now = Lines();
        ASSERT_GE(now.size(), 2u);
        EXPECT_EQ(now.back(), mainSequence.RestoreRefusedText(4));
        EXPECT_EQ(now[now.size() - 2], lines.back()) << "the message box was emptied";
        EXPECT_TRUE(Files(slot) == slotFiles) << "the slot changed";
        EXPECT_TRUE(Files(dir.File("SaveGames/__Current__")) == currentFiles) << "the working folder changed";
        EXPECT_FALSE(std::filesystem::exists(dir.File("SaveGames/__Undo__")));
        EXPECT_FALSE(std::filesystem::exists(dir.File("SaveGames/__Current__.new")));
    }
    // The same slot saved again loads, and what it brings back is the game.
    mainSequence.RequestSave(4);
    Frames(1);
    const State saved = Take();
    mainSequence.RequestRestore(4);
    Frames(1);
    EXPECT_EQ(Differences(saved, Take()), "") << "after a load";
    // A staged folder that will not be renamed into the working folder's
    // place is copied into it instead.
    platFile_InjectFailure(PLATFILE_OP_RENAME, 0, true);
    mainSequence.RequestRestore(4);
    Frames(1);
    platFile_ClearFailure();
    EXPECT_EQ(Differences(saved, Take()), "") << "after a load that could not rename";
    const auto working = Files(dir.File("SaveGames/__Current__"));
    for (const auto& [name, bytes] : Files(dir.File("SaveGames/SP4")))
        if (name.rfind("location_", 0) == 0) {
            EXPECT_TRUE(working.count(name) && working.at(name) == bytes) << name;
        }
    EXPECT_FALSE(std::filesystem::exists(dir.File("SaveGames/__Current__.new")));
}

}  // namespace
