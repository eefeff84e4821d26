// Drives the natives of a thing's look and animation on the thing of one
// GUID; each answer in order, joined by "|".
public class TestLookNatives extends Codex {
    public static String look(int guid) {
        CodexThing t = new CodexThing(guid);
        t.SetAlpha(1.5f, 0.0f);
        t.SetScale(0.0f, -1.0f);
        t.SetShell("../glow", 0, 1.0f, 0.0f, 1.0f, 0.0f);
        t.SetShell("glow", 0, 1.0f, 0.0f, 1.0f, 0.0f);
        t.EndShell();
        return t.SetModel("../guard") + "|" + t.SetModel("guard") + "|" + t.SetModel("guard2") + "|"
                + t.SetModel("nosuchmodel") + "|"
                + t.FreezeAnimations() + "|" + t.SetFoley("../x") + "|" + t.PlayFoleyMode(151) + "|"
                + t.PlayFoleyMode(0) + "|" + t.PlayMotionSetMode(258, false, 1.0f) + "|"
                + t.PlayMotionSetMode(0, false, 1.0f) + "|" + t.PlayMotionSetMode(1, false, 1.0f) + "|"
                + t.GetSurfaceMaterial() + "|" + t.FindBone(0) + "|" + t.FindBone(44) + "|" + t.FindBone(7) + "|"
                + t.FindBone(9) + "|" + v(t.FindBoneOffset(7));
    }

    public static String unfreeze(int guid) {
        CodexThing t = new CodexThing(guid);
        t.SetAlpha(-1.0f, 500.0f);
        t.SetScale(new float[] {2.0f, 3.0f, 4.0f}, -1.0f);
        t.StopMotion();
        t.StopAction();
        return t.UnfreezeAnimations() + "";
    }

    static String v(float[] a) {
        return a == null ? "null" : a[0] + "," + a[1] + "," + a[2];
    }
}
