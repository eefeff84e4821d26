#include "Game/Gamelib/gameContainer.h"

#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gameMotion.h"
#include "Game/Gamelib/gameTemplate.h"
#include "Game/Services/netServices.h"
#include "Game/RPG/rpgTreasure.h"
#include "Game/Codex/codexMessage.h"

GameContainer::GameContainer() { type = THING_TYPE_CONTAINER; }

float GameContainer::Damage(float amount) {
    if ((containerFlags & CONTAINER_FLAG_OPENED) || !(containerFlags & CONTAINER_FLAG_BREAKABLE)) return 0.0f;
    containerHealth -= amount;
    if (containerHealth <= 0.0f) Open(nullptr);
    return containerHealth;
}

int GameContainer::Open(GameThing* pOpener) {
    if (containerFlags & CONTAINER_FLAG_OPENED) return 0;
    if (!netSession.IsClient()) {
        GameThing* contents = nullptr;
        if (pContentsTemplate) contents = gameThing_CreateFromTemplate(pContentsTemplate);
        else if (treasureClass) contents = rpgTreasure_CreateTreasure(treasureClass, 0, 0, 0);
        // Contents that find no place go with the end of the frame.
        if (contents && (!pWorld || !pSector || !gameThing_PlaceNear(contents, this))) contents->Destroy(1);
    }
    containerFlags |= CONTAINER_FLAG_OPENED;
    flags |= THING_FLAG_NOTPICKABLE;
    PlayFoley(GAMEFOLEY_ACTIVATE, nullptr, nullptr, 0);
    if (!pDestroyTemplate) {
        PlayMotion(GAMEMOTION_DEATHQUICK, 0, 30.0f);
        if (netSession.IsServer()) {
            netSession.SendMotion(this, GAMEMOTION_DEATHQUICK, 0, 30.0f, 0);
            netSession.SendThingStatus(this, -1, 0);
        }
    } else {
        Destroy(0);
    }
    // Destroy only marks: the record is good for the script's event, which
    // its captures hear too, though it has no script of its own.
    codexMessage_SendKilled(this, pOpener);
    return 1;
}
