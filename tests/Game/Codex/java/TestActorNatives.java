// Drives the natives of actors and players; each answer in order, joined by "|".
public class TestActorNatives extends Codex {
    // Kind, flag words, team, aura and experience value.
    public static String kind(int guid) {
        CodexActor a = new CodexActor(guid);
        return a.GetActorType() + "|" + a.SetActorType(2) + "|" + a.SetActorType(4) + "|" + a.GetActorType() + "|"
                + a.SetActorFlags(0x80) + "|" + a.ClearActorFlags(0x1) + "|" + a.GetActorFlags() + "|"
                + a.SetActorFlags2(0x2) + "|" + a.ClearActorFlags2(0x2) + "|" + a.GetActorFlags2() + "|"
                + a.SetActorTeam(3) + "|" + a.GetActorTeam() + "|" + a.SetActorOriTeam(5) + "|" + a.GetActorOriTeam()
                + "|" + a.SetActorXPValue(250) + "|" + a.GetActorXPValue() + "|" + a.GetActorClan() + "|"
                + a.SetActorClan("nosuchclan") + "|" + a.GetActorClanId() + "|" + a.GetActorClanBeckoningTemplate()
                + "|" + a.GetActorClanShapeTemplate();
    }

    // Health and max health, speeds, stats and soaks with their index checks.
    public static String vitals(int guid) {
        CodexActor a = new CodexActor(guid);
        return a.GetActorHealth() + "|" + a.SetActorMaxHealth(60.0f) + "|" + a.GetActorHealth() + "|"
                + a.SetActorHealth(30.0f) + "|" + a.GetActorHealth() + "|" + a.SetActorWalkSpeed(70.0f) + "|"
                + a.GetActorWalkSpeed() + "|" + a.SetActorRunSpeed(140.0f) + "|" + a.GetActorRunSpeed() + "|"
                + a.SetActorStat(0, 3.0f) + "|" + a.GetActorStat(0) + "|" + a.GetActorStat(19) + "|"
                + a.SetActorStat(-1, 1.0f) + "|" + a.SetActorBaseStat(1, 4.0f) + "|" + a.GetActorBaseStat(1) + "|"
                + a.SetActorSoak(9, 2.0f) + "|" + a.GetActorSoak(9) + "|" + a.GetActorSoak(10) + "|"
                + a.SetActorBaseSoak(0, 1.5f) + "|" + a.GetActorBaseSoak(0) + "|" + a.HealActor(0.0f) + "|"
                + a.HealActor(20.0f) + "|" + a.GetActorHealth() + "|" + a.DamageActor(0.0f, 0, 0) + "|"
                + a.DamageActor(5.0f, 10, 0) + "|" + a.GetActorHealth();
    }

    // Health 0 leaves the actor living; below 0 kills it.
    public static String kill(int guid) {
        CodexActor a = new CodexActor(guid);
        String s = a.SetActorHealth(0.0f) + "|" + ((a.GetActorFlags() & 0x10000000) != 0) + "|";
        return s + a.SetActorHealth(-1.0f) + "|" + ((a.GetActorFlags() & 0x10000000) != 0) + "|"
                + a.SetActorMaxHealth(0.0f);
    }

    public static String humanity(int guid) {
        CodexActor a = new CodexActor(guid);
        return a.SetActorStat(7, 5.0f) + "|" + a.SetActorStat(7, 5.0f) + "|" + a.GetActorStat(7);
    }

    // Effects by id and by name, restraint and frenzy by effect.
    public static String effects(int guid) {
        CodexActor a = new CodexActor(guid);
        int id = a.AddActorEffectByValue("ef_test", 5000, 2.5f, 0, 0, 7, 1.5f);
        String s = (id != 0) + "|" + (a.FindActorEffect(id) == id) + "|" + (a.FindActorEffect("ef_test") == id) + "|"
                + a.GetActorEffectValue(id) + "|" + a.GetActorEffectValue("ef_test") + "|" + a.GetActorEffectIntParam(id)
                + "|" + a.GetActorEffectFloatParam("ef_test") + "|" + a.ExpandActorEffect(id, 1000, false) + "|"
                + a.RemoveActorEffect(id) + "|" + a.FindActorEffect(id) + "|" + a.GetActorEffectLevel(id) + "|"
                + a.GetActorEffectValue(id) + "|" + a.GetActorEffectIntParam("ef_test") + "|"
                + a.GetActorEffectFloatParam(id) + "|" + a.RemoveActorEffect("ef_test") + "|"
                + a.AddActorEffectByLevel("nosuch", 0, 1, 0, 0, 0, 0.0f);
        return s;
    }

    // Disciplines by name: levels -1 to 4 and hot-key slots -1 to 5.
    public static String disciplines(int guid) {
        CodexActor a = new CodexActor(guid);
        return a.GetActorDisciplineLevel("celerity") + "|" + a.SetActorDisciplineLevel("celerity", 5) + "|"
                + a.SetActorDisciplineLevel("celerity", 2) + "|" + a.GetActorDisciplineLevel("celerity") + "|"
                + a.SetActorDisciplineLevel("celerity", -1) + "|" + a.GetActorDisciplineLevel("celerity") + "|"
                + a.SetActorDisciplineSlot("celerity", 6) + "|" + a.SetActorDisciplineSlot("celerity", 5) + "|"
                + a.SetActorDisciplineSlot("nosuch", 1);
    }

    // Actions, animation, shape, equipment and AI; the GUID of another thing after the comma.
    public static String actions(int guid, String other) {
        CodexActor a = new CodexActor(guid);
        int o = Integer.parseInt(other);
        return a.CancelActorAction() + "|" + a.IsActorRestrained() + "|" + a.IsActorShapeShifted() + "|"
                + a.ActorEndShapeShift() + "|" + a.ActorShapeShift("nosuchform", 0) + "|"
                + a.OverrideActorWeapon("nosuchweapon", false, false) + "|" + a.CancelOverrideActorWeapon() + "|"
                + a.PlayActorFoleyMode(151) + "|" + a.PlayActorMotionSetMode(0, true, 1.0f) + "|"
                + a.PlayActorMotionSetMode(258, true, 1.0f) + "|" + a.GetActorFirstInventoryItem() + "|"
                + a.GetActorHeldItem() + "|" + a.DestroyActorHeldItem() + "|" + a.AddToActorInventory(987654) + "|"
                + a.ActorActionAttack(987654, 0, 0) + "|" + a.ActorActionPickup(o, 0) + "|"
                + a.SendActorToPos(new float[] {1.0f}, 0.0f) + "|" + a.AIGetMode() + "|" + a.AIIsFrenzied() + "|"
                + a.AIIsPossessed() + "|" + a.AILockMode() + "|" + a.AIUnlockMode() + "|" + a.Feed(o) + "|"
                + a.ActorActionCast(o, "celerity");
    }

    // A weapon shown for a while, then a second one asked for while the first is shown.
    public static String overrides(int guid) {
        CodexActor a = new CodexActor(guid);
        return a.OverrideActorWeapon("torch", true, false) + "|" + a.OverrideActorWeapon("club", false, false);
    }

    // The AI of an actor: its target (the GUID after the comma), lock and moods.
    public static String ai(int guid, String other) {
        CodexActor a = new CodexActor(guid);
        int o = Integer.parseInt(other);
        return a.AIGetMode() + "|" + a.AIGetTarget() + "|" + a.AISetTarget(987654) + "|" + a.AISetTarget(o) + "|"
                + (a.AIGetTarget() == o) + "|" + a.AIGetMode() + "|" + a.AIIsModeLocked() + "|" + a.AILockMode() + "|"
                + a.AILockMode() + "|" + a.AIIsModeLocked() + "|" + a.AIUnlockMode() + "|" + a.AIUnlockMode() + "|"
                + a.AIIsAfraid() + "|" + a.AIIsPet() + "|" + a.AIGetNumPets() + "|" + a.AIGetMindFlags();
    }

    // A feed on the actor of the GUID after the comma, on itself and on no one, then ended; a stake pulled from it.
    public static String feed(int guid, String other) {
        CodexActor a = new CodexActor(guid);
        int o = Integer.parseInt(other);
        String s = a.Feed(o) + "|" + a.Feed(guid) + "|" + a.Feed(987654) + "|" + a.ActorActionUnstake(o);
        a.StopFeeding();
        return s;
    }

    public static String afraid(int guid) {
        CodexActor a = new CodexActor(guid);
        return a.AIIsAfraid() + "|" + a.AIIsDazed() + "|" + a.AIIsFrenzied() + "|" + a.AIIsPossessed();
    }

    // Aura, frenzy and restraint by their effects, stands and shown parts.
    public static String rest(int guid) {
        CodexActor a = new CodexActor(guid);
        a.SetActorAura("glows faintly");
        a.SetActorPredefinedAura(35);
        String s = a.GetActorAura() + "|" + a.GetActorMaxHealth() + "|" + a.ActorFrenzy() + "|"
                + (a.FindActorEffect("ef_increasefrenzy") != 0) + "|" + a.ActorUnfrenzy() + "|" + a.ActorRestrain() + "|"
                + (a.FindActorEffect("ef_restrain") != 0) + "|" + a.ActorUnrestrain() + "|"
                + (a.FindActorEffect("ef_restrain") != 0) + "|" + a.ComputeActorEffectsValue(3, 0) + "|"
                + a.ActorActionActivate(987654, 0) + "|" + a.ActorActionUnstake(987654) + "|"
                + a.ActorActionCastPos(new float[] {0.0f, 0.0f, 0.0f}, "celerity") + "|" + a.AIIsMesmerized() + "|"
                + a.AIIsPossessing();
        a.StopFeeding();
        a.StopActorMotion();
        a.StopActorAction();
        a.SetActorNoItemArmor("");
        a.EnableActorArmor(false);
        a.EnableActorWeapon(false);
        a.EnableActorShield(true);
        return s + "|" + a.ActorStill();
    }

    // The party's current player, teleports and experience, and what the
    // discipline rules keep for players.
    public static String party(int guid) {
        CodexPlayer p = new CodexPlayer(guid);
        p.AwardPartyExperience(-30);
        return (p.GetCurrentPlayer() == guid) + "|" + p.SetPlayerGroupLevel("animal", 300) + "|"
                + p.TeleportPartyToEntrance(guid, 0) + "|" + p.TeleportPartyToConversation(guid, 0) + "|"
                + p.TeleportPartyToEntrance(987654, 0) + "|" + p.GetPlayerDisciplineState("celerity") + "|"
                + p.SetPlayerDisciplineState("celerity", true) + "|" + p.GetPlayerDisciplineReloadTime(0);
    }

    // The clan's id and the templates its line names.
    public static String clan(int guid) {
        CodexActor a = new CodexActor(guid);
        return a.GetActorClanId() + "|" + a.GetActorClanBeckoningTemplate() + "|" + a.GetActorClanShapeTemplate();
    }

    // Casts by name at the actor of the GUID after the comma and at a point;
    // then the reload left on the target's discipline.
    public static String cast(int guid, String other) {
        CodexActor a = new CodexActor(guid);
        int o = Integer.parseInt(other);
        return a.ActorActionCast(o, "bolt") + "|" + a.ActorActionCast(o, "nosuch") + "|"
                + a.ActorActionCast(987654, "bolt") + "|" + a.ActorActionCastPos(new float[] {1.0f, 2.0f, 0.0f}, "mend")
                + "|" + a.ActorActionCastPos(new float[] {1.0f}, "mend") + "|"
                + a.ActorActionCastPos(new float[] {1.0f, 2.0f, 0.0f}, "nosuch");
    }

    // A player's levels in discipline groups and its disciplines' states and reload times.
    public static String groups(int guid) {
        CodexPlayer p = new CodexPlayer(guid);
        return p.GetPlayerGroupLevel("blood") + "|" + p.SetPlayerGroupLevel("Blood", 300) + "|"
                + p.GetPlayerGroupLevel("blood") + "|" + p.SetPlayerGroupLevel("blood", -1) + "|"
                + p.GetPlayerGroupLevel("blood") + "|" + p.GetPlayerGroupLevel("nosuch") + "|"
                + p.SetPlayerGroupLevel("nosuch", 1) + "|" + p.GetPlayerGroupLevel("") + "|"
                + p.GetPlayerDisciplineState("mend") + "|" + p.SetPlayerDisciplineState("mend", true) + "|"
                + p.GetPlayerDisciplineState("mend") + "|" + p.SetPlayerDisciplineState("mend", false) + "|"
                + p.GetPlayerDisciplineState("mend") + "|" + p.SetPlayerDisciplineState("nosuch", true) + "|"
                + p.GetPlayerDisciplineReloadTime(0) + "|" + p.GetPlayerDisciplineReloadTime(4) + "|"
                + p.GetPlayerDisciplineReloadTime(5) + "|" + p.GetPlayerDisciplineReloadTime(-1);
    }

    public static String inventory(int guid, String item) {
        CodexActor a = new CodexActor(guid);
        int i = Integer.parseInt(item);
        return a.AddToActorInventory(i) + "|" + (a.GetActorFirstInventoryItem() == i) + "|" + a.AddToActorInventory(i);
    }

    public static String held(int guid) {
        CodexActor a = new CodexActor(guid);
        return a.GetActorHeldItem() + "|" + a.DestroyActorHeldItem() + "|" + a.GetActorHeldItem();
    }

    // The player's name, experience and the party.
    public static String player(int guid) {
        CodexPlayer p = new CodexPlayer(guid);
        return p.GetPlayerName() + "|" + p.SetPlayerName("Anna-Lena the Very Long Named Wanderer") + "|"
                + p.GetPlayerName() + "|" + p.AwardPlayerExperience(-50) + "|" + p.GetNumPartyPlayers() + "|"
                + p.AddToParty() + "|" + p.AddToParty() + "|" + p.GetNumPartyPlayers() + "|"
                + (p.GetPartyPlayer(0) == guid) + "|" + p.GetPartyPlayer(1) + "|" + p.GetPartyPlayer(-1) + "|"
                + p.SetCurrentPlayer() + "|" + p.GetMaxMPPlayers() + "|" + p.GetNumMPPlayers() + "|" + p.GetMPPlayer(0)
                + "|" + p.GetPlayerGroupLevel("animal") + "|" + p.SetPlayerHeadModel("head.kmd") + "|"
                + p.RemoveFromParty() + "|" + p.RemoveFromParty() + "|" + p.GetNumPartyPlayers();
    }
}
