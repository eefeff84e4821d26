/*
 * Marks things as props and passes a blast's damage on to the codex.
 */
#include "Game/Gamelib/gameProp.h"

#include "Game/Codex/codexMessage.h"

GameProp::GameProp() { type = THING_TYPE_PROP; }

void GameProp::Damaged(GameThing* pAttacker, uint32_t damageType, float amount)
{
    codexMessage_SendDamaged(this, pAttacker, amount, static_cast<int32_t>(damageType));
}
