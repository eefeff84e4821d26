// Drives the natives of position, motion, tracks, attachments and dynamic
// lights on the thing of one GUID; each answer in order, joined by "|".
public class TestMotionNatives extends Codex {
    static String v(float[] a) {
        return a == null ? "null" : a[0] + "," + a[1] + "," + a[2];
    }

    public static String place(int guid) {
        CodexThing t = new CodexThing(guid);
        return v(t.GetPosition()) + "|" + t.SetPosition(new float[] {150.0f, 50.0f, 0.0f}) + "|" + v(t.GetPosition())
                + "|" + t.SetPosition(new float[] {1.0f}) + "|" + t.SetOrientation(new float[] {0.0f, 0.0f, 90.0f})
                + "|" + Math.round(t.GetOrientation()[2]) + "|" + t.LookAtPos(new float[] {150.0f, 150.0f, 500.0f})
                + "|" + Math.round(t.GetOrientation()[2]) + "|" + Math.round(t.GetOrientation()[0]);
    }

    public static String physics(int guid) {
        CodexThing t = new CodexThing(guid);
        String a = t.SetVelocity(new float[] {0.0f, 0.0f, 0.0005f}) + "|" + t.IsMoving() + "|"
                + t.SetVelocity(new float[] {0.0f, 0.0f, 0.002f}) + "|" + t.IsMoving() + "|"
                + t.SetRotVelocity(new float[] {0.0f, 0.0f, 5.0f}) + "|" + t.Stop() + "|" + v(t.GetVelocity()) + "|"
                + v(t.GetRotVelocity()) + "|" + t.IsMoving();
        return a;
    }

    // A four-frame track built, read back out of range, and driven.
    public static String track(int guid) {
        CodexThing t = new CodexThing(guid);
        String a = t.GetNumFrames() + "|" + t.AllocateFrames(1) + "|" + t.AllocateFrames(513) + "|" + t.AllocateFrames(4)
                + "|" + t.AllocateFrames(4) + "|" + t.GetNumFrames() + "|"
                + v(t.GetFramePosition(3)).equals(v(t.GetPosition())) + "|" + v(t.GetFramePosition(4)) + "|"
                + v(t.GetFramePosition(-1)) + "|" + t.SetFramePosition(3, new float[] {60.0f, 50.0f, 0.0f}) + "|"
                + t.SetFramePosition(4, new float[] {0, 0, 0}) + "|"
                + t.SetFrameOrientation(2, new float[] {0.0f, 0.0f, 1.0f}) + "|" + v(t.GetFrameOrientation(2)) + "|"
                + t.SetFrameOrientation(-1, new float[] {0, 0, 0}) + "|" + t.MoveToFrame(4, 10.0f) + "|"
                + t.MoveToFrame(3, 10.0f) + "|" + t.GetGoalFrame() + "|" + t.IsMoving() + "|" + t.RotatePivot(2, 0.0f)
                + "|" + t.RotatePivot(7, 90.0f);
        return a;
    }

    // A swing about frame 1, then the thing made a walker and back into a tracker.
    public static String retype(int guid) {
        CodexThing t = new CodexThing(guid);
        return t.AllocateFrames(2) + "|" + t.SetFrameOrientation(1, new float[] {0.0f, 0.0f, 1.0f}) + "|"
                + t.SetFramePosition(1, new float[] {30.0f, 70.0f, 5.0f}) + "|" + t.RotatePivot(1, 90.0f) + "|"
                + t.SetMoveType(1) + "|" + t.IsMoving() + "|" + t.SetMoveType(1) + "|" + t.SetMoveType(2) + "|"
                + t.IsMoving();
    }

    public static String clearTrack(int guid) {
        CodexThing t = new CodexThing(guid);
        return t.ClearFrames() + "|" + t.GetNumFrames() + "|" + t.RotatePivot(0, 0.0f) + "|" + t.MoveToFrame(0, 1.0f)
                + "|" + t.AllocateFrames(512) + "|" + t.GetCurFrame();
    }

    public static String light(int guid) {
        CodexThing t = new CodexThing(guid);
        return t.GetDynamicLightIntensity() + "|" + t.GetDynamicLightStyle() + "|" + t.GetDynamicLightMaterial() + "|"
                + t.SetDynamicLightRadius(1.0f) + "|" + t.AllocateDynamicLight() + "|" + t.AllocateDynamicLight() + "|"
                + t.GetDynamicLightIntensity() + "|" + t.GetDynamicLightRadius() + "|" + v(t.GetDynamicLightColor())
                + "|" + t.SetDynamicLightRadius(-300.0f) + "|" + t.GetDynamicLightRadius() + "|"
                + t.SetDynamicLightIntensity(-50.0f) + "|" + t.GetDynamicLightIntensity() + "|"
                + t.SetDynamicLightStyle(30) + "|" + t.GetDynamicLightStyle() + "|" + t.SetDynamicLightStyle(-2) + "|"
                + t.GetDynamicLightStyle() + "|" + t.SetDynamicLightColor(new float[] {1.0f, 2.0f, 3.0f}) + "|"
                + v(t.GetDynamicLightColor()) + "|" + t.SetDynamicLightMaterial("../etc/passwd") + "|"
                + t.GetDynamicLightMaterial() + "|" + t.ClearDynamicLight() + "|" + t.GetDynamicLightRadius();
    }

    // Attaches the thing of the second GUID at the origin, then at a node the carrier has no model for.
    public static String attach(int guid, String other) {
        CodexThing t = new CodexThing(guid);
        int o = Integer.parseInt(other);
        float[] off = {1.0f, 2.0f, 3.0f};
        return t.GetNumAttachments() + "|" + t.AttachThing(o, 3, off, 0) + "|" + t.AttachThing(o, -1, off, 0) + "|"
                + t.AttachThing(o, -1, off, 0) + "|" + t.GetNumAttachments() + "|" + (t.GetNthAttachment(0) == o) + "|"
                + t.GetNthAttachment(1) + "|" + t.GetNthAttachment(-1) + "|"
                + (new CodexThing(o).GetAttachedToThing() == guid) + "|" + t.GetAttachedToThing() + "|"
                + t.DetachThing(o) + "|" + t.DetachThing(o) + "|" + t.DetachAllThings() + "|" + t.GetNumAttachments()
                + "|" + t.FindBone(44) + "|" + t.FindBone(0) + "|" + v(t.FindBoneOffset(1));
    }

    // Shots of "bolt" at the thing of the text and at a point, then shots
    // with no template, a template of no projectile, no target and short arrays.
    public static String fire(int guid, String target) {
        CodexThing t = new CodexThing(guid);
        int at = Integer.parseInt(target);
        float[] muzzle = {0.0f, 10.0f, 0.0f};
        float[] point = {50.0f, 90.0f, 20.0f};
        return t.FireProjectileAtThing("bolt", at, muzzle) + "|" + t.FireProjectileAtPos("bolt", point, muzzle) + "|"
                + t.FireProjectileAtThing("nosuch", at, muzzle) + "|" + t.FireProjectileAtPos("crate", point, muzzle)
                + "|" + t.FireProjectileAtThing("bolt", 987654, muzzle) + "|"
                + t.FireProjectileAtThing("bolt", at, new float[] {1.0f}) + "|"
                + t.FireProjectileAtPos("bolt", new float[] {1.0f, 2.0f}, muzzle) + "|"
                + t.FireProjectileAtPos("bolt", point, null);
    }
}
