// The combat messages on both sides. The host alone rolls: the clients
// replay its swings, missiles, hits and deaths with its numbers, and the
// host casts for a client only what that client's own character may cast.

#include "Game/Net/netCombat.h"

#include <cmath>
#include <cstring>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameArmor.h"
#include "Game/Gamelib/gameContainer.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameProjectile.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/Sim/simCombat.h"
#include "base/stdDebug.h"
#include "base/stdString.h"
#include "math/mathMisc.h"
#include "platform/platTime.h"

namespace {

// The weapon an actor shows others: its own, not its bare hands, and the
// one an override only lends it stays out of it.
GameWeapon* ShownWeapon(const GameActor* a)
{
    // While an override is on, pWeapon holds the lent weapon and the actor's own waits in
    // pOverriddenWeapon. Null stands for bare hands. SendEquipment and OnEquipment both go through
    // here, so sender and receiver mean the same weapon when they compare.
    GameWeapon* w = (a->actorState & ACTOR_STATE_WEAPONOVERRIDE) ? a->pOverriddenWeapon : a->pWeapon;
    return w && w != a->pUnarmedWeapon ? w : nullptr;
}

bool Finite(const float* v, int n) { return netGame_Finite(v, n); }
GameActor* FindActor(uint32_t guid) { return netGame_FindActor(guid); }
uint32_t GuidOf(const GameThing* t) { return netGame_GuidOf(t); }

}  // namespace

// --- the host's news ---------------------------------------------------------------

void NetGame::SendAttack(GameActor* pAttacker, GameThing* pTarget, const Vector3& targetPos, int bThrow)
{
    if (!IsServer() || !pAttacker) return;
    NetAttack m;
    m.attackerGuid = pAttacker->GetGUID();
    m.targetGuid = GuidOf(pTarget);
    if (GameWeapon* w = pAttacker->pWeapon) {
        // Bare hands travel as 0 although they are a weapon object with a mode of their own; on 0
        // OnAttack lends nothing and swings with what the attacker holds there.
        m.weaponGuid = w != pAttacker->pUnarmedWeapon ? w->GetGUID() : 0;
        m.attackIndex = w->curMode;
    }
    m.point[0] = targetPos.x;
    m.point[1] = targetPos.y;
    m.point[2] = targetPos.z;
    m.flag = bThrow ? 1 : 0;
    // outMessage is one buffer shared by the senders here: the writer begins the message in it,
    // the field list fills it, and it must be sent before the next one is begun.
    NetMessageWriter w(outMessage, NETMSG_ATTACK);
    NetAttack_Fields(w, m);
    SendToLocation(outMessage, pAttacker->GetWorld(), Local().id, 0);
}

int NetGame::SendMissile(GameActor* pShooter, GameThing* pProjectile, const Vector3& firePos, const Vector3& aimPos,
                         const Angles3& angles)
{
    if (!IsServer() || !pShooter || !pProjectile || !pShooter->pWeapon) return 0;
    NetMissile m;
    m.shooterGuid = pShooter->GetGUID();
    m.weaponGuid = pShooter->pWeapon->GetGUID();
    // The client gives its own copy of the projectile this GUID, so both sides know the missile by
    // one number.
    m.projectileGuid = pProjectile->GetGUID();
    m.start[0] = firePos.x, m.start[1] = firePos.y, m.start[2] = firePos.z;
    m.aim[0] = aimPos.x, m.aim[1] = aimPos.y, m.aim[2] = aimPos.z;
    // OnMissile hands the three back to Angles3 in this same order, so pitch, roll and yaw must
    // not be reordered on one side alone.
    m.angles[0] = angles.pitch, m.angles[1] = angles.roll, m.angles[2] = angles.yaw;
    m.attackIndex = pShooter->pWeapon->curMode;
    NetMessageWriter w(outMessage, NETMSG_MISSILE);
    NetMissile_Fields(w, m);
    return SendToLocation(outMessage, pShooter->GetWorld(), Local().id, 1);
}

void NetGame::SendDamage(GameThing* pAttacker, GameActor* pVictim, float amount, uint32_t damageType,
                         uint32_t damageKind)
{
    if (!IsServer() || !pVictim) return;
    // The rolls that follow the hit draw the same numbers on every side.
    NetDamage m;
    // The clock gives the seed, which goes into the host's own generator and into the message;
    // OnDamage loads it before it applies the hit. The call therefore has to come before the host
    // draws anything for this hit, or the two sides draw from different states.
    m.seed = platTime_GetHourMilliseconds();
    mathMisc_dwRandomState = m.seed;
    m.attackerGuid = GuidOf(pAttacker);
    m.victimGuid = pVictim->GetGUID();
    m.amount = amount;
    m.damageType = static_cast<uint8_t>(damageType);
    m.damageKind = static_cast<uint8_t>(damageKind);
    NetMessageWriter w(outMessage, NETMSG_DAMAGE);
    NetDamage_Fields(w, m);
    SendToLocation(outMessage, pVictim->GetWorld(), Local().id, pVictim->IsPlayer() ? 1 : 0);
}

void NetGame::SendActorHealth(GameActor* pVictim, GameThing* pKiller, uint32_t damageKind, uint32_t damageType,
                              float amount)
{
    // No health level is sent: OnActorHealth answers with Kill, and amount, type and kind describe
    // the blow that did it.
    if (!IsServer() || !pVictim) return;
    NetActorHealth m;
    m.victimGuid = pVictim->GetGUID();
    m.killerGuid = GuidOf(pKiller);
    m.amount = amount;
    m.damageType = static_cast<uint8_t>(damageType);
    m.damageKind = static_cast<uint8_t>(damageKind);
    NetMessageWriter w(outMessage, NETMSG_ACTOR_HEALTH);
    NetActorHealth_Fields(w, m);
    SendToLocation(outMessage, pVictim->GetWorld(), Local().id, 1);
}

void NetGame::SendEquipment(GameActor* pActor, uint32_t id)
{
    // Both sides come here. A client tells the host and id is ignored; the host tells the one
    // machine id names, or everyone in the game when id is 0.
    if (!pActor || (!IsServer() && !IsClient())) return;
    NetEquipment m;
    m.actorGuid = pActor->GetGUID();
    m.weaponGuid = GuidOf(ShownWeapon(pActor));
    m.bodyArmorGuid = GuidOf(pActor->pBodyArmor);
    GameArmor* shield = (pActor->actorState & ACTOR_STATE_WEAPONOVERRIDE) && pActor->pOverriddenShield
                            ? pActor->pOverriddenShield
                            : pActor->pShield;
    m.shieldGuid = GuidOf(shield);
    m.utilityGuid = GuidOf(pActor->pUtilityItem);
    NetMessageWriter w(outMessage, NETMSG_ACTOR_EQUIPMENT);
    NetEquipment_Fields(w, m);
    if (IsClient()) SendToHost(outMessage, 1);
    else if (id) outMessage.SendToId(id, 1);
    else SendToAllInGame(outMessage, Local().id, 1);
}

void NetGame::RequestDiscipline(GameActor* pCaster, GameThing* pTarget, const Vector3* pPoint,
                                RpgDisciplineInstance* pInstance, uint32_t actionFlags, GameItem* pItem)
{
    if (!IsClient() || !pCaster) return;
    NetDisciplineRequest m;
    m.casterGuid = pCaster->GetGUID();
    m.targetGuid = GuidOf(pTarget);
    // A cast from a scroll names the scroll; the host makes its own
    // instance of the scroll's discipline.
    if (!pItem && pInstance && (pInstance->flags & DISCINST_FLAG_FROMITEM)) {
        GameThing* t = gameThing_FindByGUID(pInstance->itemGUID);
        if (t && t->IsItem()) pItem = static_cast<GameItem*>(t);
    }
    if (pItem && pItem->itemType == ITEM_TYPE_SCROLL) m.itemGuid = pItem->GetGUID();
    m.flags = actionFlags;
    if (pPoint) m.point[0] = pPoint->x, m.point[1] = pPoint->y, m.point[2] = pPoint->z;
    // A given instance wins over the caster's current discipline. The name is sent with a scroll
    // too, because the host falls back on it when it does not accept the scroll.
    const RpgDisciplineInstance* d = pInstance ? pInstance : pCaster->pCurDiscipline;
    if (d && d->pEntry) stdString_Copy(m.name, sizeof m.name, d->pEntry->name);
    NetMessageWriter w(outMessage, NETMSG_DISCIPLINE_REQUEST);
    NetDisciplineRequest_Fields(w, m);
    SendToHost(outMessage, 1);
}

// --- where they arrive -----------------------------------------------------------

int NetGame::OnAttack(NetMessage& message)
{
    if (!STD_ASSERT(!IsServer())) return 0;
    NetMessageReader r(message);
    NetAttack m;
    if (!NetAttack_Fields(r, m) || !Finite(m.point, 3)) return Refuse(message, "an attack that does not read");
    GameActor* a = FindActor(m.attackerGuid);
    if (!a) return 0;
    if (m.weaponGuid) {
        GameThing* t = gameThing_FindByGUID(m.weaponGuid);
        // A weapon that is unknown here, or is in the attacker's hands already, needs no loan, and
        // the swing goes on with a->pWeapon.
        if (t && t->IsWeapon() && t != a->pWeapon) {
            // The host names the weapon its attacker wields. One the attacker
            // does not carry here (lying in the hall, another's) is not lent:
            // the actor would keep pointing at a thing that goes on its own.
            if (!CheckHeldItem(a, m.weaponGuid))
                return Refuse(message, "a swing with a weapon the attacker does not carry");
            // An earlier loan ends first, so that loans do not stack and the attacker's own weapon
            // stays the one put aside.
            if (a->pWeapon && (a->actorState & ACTOR_STATE_WEAPONOVERRIDE)) a->CancelOverrideWeapon();
            a->OverrideWeapon(static_cast<GameWeapon*>(t), 1, 1);
        }
    }
    GameWeapon* w = a->pWeapon;
    if (!w) return 0;
    // Two steps keep the mode in range: an index of 5 becomes 1, and on a weapon with a single
    // mode 1 is not below numModes, so curMode stays as it was.
    const uint8_t index = m.attackIndex > 1 ? 1 : m.attackIndex;
    if (index < w->numModes) w->curMode = index;
    // Without a target the swing goes to the point. The old target is cleared first, since it
    // would otherwise still be set when the swing begins, and the throw flag is not used.
    if (!m.targetGuid) {
        a->SetActionTarget(nullptr);
        a->actionPoint = {m.point[0], m.point[1], m.point[2]};
        a->BeginSwing(1, 0);
        return 1;
    }
    GameThing* t = gameThing_FindByGUID(m.targetGuid);
    if (!t || (!t->IsActor() && t->type != THING_TYPE_CONTAINER)) return 0;
    a->SetActionTarget(t);  // marks it as aimed at
    a->BeginSwing(1, m.flag);
    return 1;
}

int NetGame::OnMissile(NetMessage& message)
{
    NetMessageReader r(message);
    NetMissile m;
    if (!NetMissile_Fields(r, m) || !Finite(m.start, 3) || !Finite(m.aim, 3) || !Finite(m.angles, 3))
        return Refuse(message, "a missile that does not read");
    if (!IsClient()) return 0;
    GameActor* a = FindActor(m.shooterGuid);
    GameThing* wt = m.weaponGuid ? gameThing_FindByGUID(m.weaponGuid) : nullptr;
    if (!a || !a->GetWorld() || !wt || !wt->IsWeapon()) return 0;
    // The host names the weapon its shooter wields. One the shooter does not
    // carry here (lying in the hall, another's) is not fired: the shot would
    // spend the ammunition of a weapon that is not the shooter's.
    if (wt != a->pWeapon && !CheckHeldItem(a, m.weaponGuid))
        return Refuse(message, "a missile from a weapon the shooter does not carry");
    auto* w = static_cast<GameWeapon*>(wt);
    if (m.attackIndex < w->numModes) w->curMode = m.attackIndex;
    const Vector3 start = {m.start[0], m.start[1], m.start[2]};
    const Vector3 aim = {m.aim[0], m.aim[1], m.aim[2]};
    a->LookAtPos(aim, 0);
    Matrix34 at;
    // The order matters: LookAt gives the plain direction from start to aim, the position is set,
    // and then the host's spread turns the matrix about its own axes. A turn made before LookAt
    // would be overwritten.
    mathMatrix_LookAt(&at, start, aim, 0.0f);
    at.pos = start;
    mathMatrix_RotateLocal(&at, Angles3{m.angles[0], m.angles[1], m.angles[2]});
    // The local projectile takes the host's GUID; if none was made or the host sent 0, nothing is
    // renamed.
    if (GameProjectile* p = simCombat_FireWeapon(w, &at, a); p && m.projectileGuid) p->SetGUID(m.projectileGuid);
    a->HideArrowMesh();
    return 1;
}

int NetGame::OnDamage(NetMessage& message)
{
    if (!STD_ASSERT(!IsServer())) return 0;
    NetMessageReader r(message);
    NetDamage m;
    if (!NetDamage_Fields(r, m) || std::isnan(m.amount) || m.damageType >= DAMAGE_NUMTYPES)
        return Refuse(message, "a hit that does not read");
    GameThing* v = gameThing_FindByGUID(m.victimGuid);
    if (!v || !v->GetWorld() || (!v->IsActor() && v->type != THING_TYPE_CONTAINER)) return 0;
    // Loaded before the amount is looked at, so that even a hit of no damage leaves the generator
    // where the host's was set.
    mathMisc_dwRandomState = m.seed;
    if (!(m.amount > 0.0f)) return 1;
    if (v->type == THING_TYPE_CONTAINER) {
        static_cast<GameContainer*>(v)->Damage(m.amount);
        return 1;
    }
    GameThing* attacker = m.attackerGuid ? gameThing_FindByGUID(m.attackerGuid) : nullptr;
    static_cast<GameActor*>(v)->Damage(attacker, m.damageKind, m.damageType, m.amount, 1, 1);
    return 1;
}

int NetGame::OnActorHealth(NetMessage& message)
{
    NetMessageReader r(message);
    NetActorHealth m;
    if (!NetActorHealth_Fields(r, m) || std::isnan(m.amount)) return Refuse(message, "a death that does not read");
    if (!IsClient()) return 0;
    GameActor* v = FindActor(m.victimGuid);
    if (!v) return 0;
    GameThing* killer = m.killerGuid ? gameThing_FindByGUID(m.killerGuid) : nullptr;
    v->Kill(killer, m.damageKind, m.damageType, m.amount, 1);
    return 1;
}

int NetGame::OnEquipment(NetMessage& message)
{
    NetMessageReader r(message);
    NetEquipment m;
    if (!NetEquipment_Fields(r, m)) return Refuse(message, "equipment that does not read");
    // A client speaks only for its own character (which may not stand in a
    // world yet while it joins); the host for anyone.
    GameActor* a = FindActor(m.actorGuid);
    // On the host an actor other than the sender's own is treated as not found, which becomes a
    // refusal below; on a client an unknown actor is passed over quietly.
    if (IsServer() && a && a != ClientCharacter(static_cast<uint32_t>(message.senderSlot))) a = nullptr;
    if (!a) return IsServer() ? Refuse(message, "equipment of an actor the sender does not play") : 0;
    // Every part the message names must be the actor's own, of its kind,
    // or none of them is taken.
    auto part = [&](uint32_t guid, bool (*kindOk)(const GameItem*), GameItem** out) {
        *out = nullptr;
        // GUID 0 succeeds with a null item: the slot is empty, and the setters below then take off
        // what is worn there.
        if (!guid) return true;
        GameItem* it = CheckHeldItem(a, guid);
        if (!it || !kindOk(it)) return false;
        *out = it;
        return true;
    };
    GameItem *weapon, *body, *shield, *utility;
    // All four are looked up before the first setter runs, so a bad utility item leaves the weapon
    // untouched too. The kind tests are also what makes the casts to GameWeapon and GameArmor
    // below valid.
    if (!part(m.weaponGuid, [](const GameItem* i) { return i->IsWeapon(); }, &weapon) ||
        !part(m.bodyArmorGuid, [](const GameItem* i) { return i->IsArmor(); }, &body) ||
        !part(m.shieldGuid, [](const GameItem* i) { return i->IsArmor(); }, &shield) ||
        !part(m.utilityGuid, [](const GameItem* i) { return i->itemType == ITEM_TYPE_UTILITY; }, &utility))
        return Refuse(message, "equipment the actor does not carry");
    if (IsServer()) {
        // A copy is passed on with its cursor put at the end, as reading has moved it. This stands
        // after the checks, so a refused message goes no further.
        NetMessage relay = message;
        relay.SetCursorToEnd();
        SendToAllInGame(relay, Local().id, 1);
    }
    // Setters run where something differs. The weapon is compared through ShownWeapon, so a lent
    // weapon or bare hands do not count as a change.
    if (weapon != ShownWeapon(a)) a->SetWeapon(static_cast<GameWeapon*>(weapon));
    if (shield != a->pShield) a->SetShield(static_cast<GameArmor*>(shield));
    if (body != a->pBodyArmor) a->SetBodyArmor(static_cast<GameArmor*>(body));
    if (utility != a->pUtilityItem) a->SetUtilityItem(utility);
    return 1;
}

int NetGame::OnDisciplineRequest(NetMessage& message)
{
    NetMessageReader r(message);
    NetDisciplineRequest m;
    if (!NetDisciplineRequest_Fields(r, m) || !Finite(m.point, 3)) return Refuse(message, "a cast that does not read");
    if (!IsServer()) return 0;
    GameActor* a = CheckSenderActor(static_cast<uint32_t>(message.senderSlot), m.casterGuid);
    if (!a) return Refuse(message, "a cast by an actor the sender does not play");
    GameThing* target = nullptr;
    if (m.targetGuid && !(target = CheckTarget(a, m.targetGuid))) return Refuse(message, "a cast at no thing here");
    const Vector3 point = {m.point[0], m.point[1], m.point[2]};
    // Bits outside NETGAME_CLIENT_ACTIONFLAGS are dropped without a refusal; the cast goes on with
    // the rest.
    const uint32_t flags = m.flags & NETGAME_CLIENT_ACTIONFLAGS;
    // The item must be held, be a scroll with a discipline, and be usable by the caster. It then
    // decides the cast and the name is ignored; if a condition fails, the request goes on by name.
    if (GameItem* it = m.itemGuid ? CheckHeldItem(a, m.itemGuid) : nullptr) {
        if (it->itemType == ITEM_TYPE_SCROLL && it->pScrollDiscipline && a->CanUseItem(it)) {
            a->ActionCast(target, &point, nullptr, flags, it);
            return 1;
        }
    }
    const RpgDisciplineEntry* e = m.name[0] ? rpgDiscipline_FindEntry(m.name) : nullptr;
    if (!e) return Refuse(message, "a cast of no known discipline");
    // The cast below names neither item nor discipline, so the wanted one has to be current
    // beforehand. It is taken from the host's own record of the caster; a discipline the caster
    // lacks ends the request with the current one unchanged.
    if (!a->pCurDiscipline || a->pCurDiscipline->pEntry != e) {
        RpgDisciplineInstance* d = a->FindDisciplineByEntry(e);
        if (!d) return Refuse(message, "a cast of a discipline the caster lacks");
        a->SetCurrentDiscipline(d);
    }
    a->ActionCast(target, &point, nullptr, flags, nullptr);
    return 1;
}
