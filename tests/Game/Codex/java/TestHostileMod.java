import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.Arrays;
import java.util.Comparator;

// What a hostile (or careless) mod's script tries: natives called from
// threads of its own, numbers that are no numbers, escapes from the game. Each method answers what the script saw, joined by "|".
public class TestHostileMod extends Codex {
    public static String spawn(int unused, String cls) {
        return "" + Codex.Spawn(cls);
    }

    // Natives called from a thread of the script's own, while the game waits.
    public static String fromThread(int guid) throws Exception {
        final String[] out = new String[1];
        Thread t = new Thread(() -> {
            boolean timers = false;
            for (int i = 0; i < 100; ++i) timers |= Codex.SetTimer(guid, 0, i, 0.0f, 0.0f, 0.0f, 0.0f);
            CodexActor a = new CodexActor(guid);
            out[0] = timers + "|" + Codex.Spawn("TestHostileMod") + "|" + Codex.KillAllTimers(guid) + "|"
                    + a.SetActorHealth(5.0f) + "|" + a.SetPosition(new float[] {1.0f, 2.0f, 3.0f}) + "|"
                    + a.GetName() + "|" + new CodexWorld(12345678).GetNumSectors() + "|"
                    + new CodexCollision(0).Create() + "|" + a.GetActorEffectValue(1);
        });
        t.start();
        t.join();
        return out[0];
    }

    // A thread that goes on calling natives while the game runs its frames.
    static volatile boolean stop;
    static Thread loose;
    static volatile int calls, accepted;

    public static String startLoose(int guid) {
        stop = false;
        calls = accepted = 0;
        loose = new Thread(() -> {
            final long end = System.nanoTime() + 5_000_000_000L;
            while (!stop && System.nanoTime() < end) {
                ++calls;
                if (Codex.SetTimer(guid, 0, 7, 0.0f, 0.0f, 0.0f, 0.0f)) ++accepted;
                if (Codex.KillTimer(guid, 7)) ++accepted;
                if (Codex.Spawn("TestHostileMod") != 0) ++accepted;
            }
        });
        loose.start();
        // Under way before the game goes on, so the two run at once.
        final long end = System.nanoTime() + 5_000_000_000L;
        while (calls == 0 && System.nanoTime() < end) Thread.onSpinWait();
        return "";
    }

    public static String stopLoose(int unused) throws Exception {
        stop = true;
        loose.join();
        return (calls > 0) + "|" + accepted;
    }

    // The actor's state, compared bit for bit.
    static String state(CodexActor a) {
        return Arrays.toString(a.GetPosition()) + Arrays.toString(a.GetOrientation()) + a.GetActorHealth() + ","
                + a.GetActorMaxHealth() + "," + a.GetActorWalkSpeed() + "," + a.GetActorRunSpeed();
    }

    public static String nonFinite(int guid) {
        CodexActor a = new CodexActor(guid);
        String before = state(a);
        String answers = a.SetPosition(new float[] {Float.NaN, 0.0f, 0.0f}) + "|"
                + a.SetActorHealth(Float.NaN) + "|" + a.SetActorRunSpeed(Float.POSITIVE_INFINITY) + "|"
                + a.SetActorWalkSpeed(Float.NEGATIVE_INFINITY) + "|"
                + a.SetOrientation(new float[] {0.0f, 0.0f, Float.POSITIVE_INFINITY}) + "|"
                + new CodexCollision(0).ThingsInSphere(new float[] {50.0f, Float.NaN, 10.0f}, 20.0f, guid);
        return answers + "|" + before.equals(state(a));
    }

    static final float[] BAD = {Float.NaN, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY};

    static Object good(Class<?> type, int guid) {
        if (type == int.class) return guid;
        if (type == float.class) return 1.0f;
        if (type == boolean.class) return true;
        if (type == String.class) return "x";
        if (type == float[].class) return new float[] {1.0f, 2.0f, 3.0f};
        return null;
    }

    static boolean refusedAnswer(Class<?> type, Object r) {
        if (type == void.class) return true;
        if (type == boolean.class) return !((Boolean) r);
        if (type == int.class) return ((Integer) r) == 0 || ((Integer) r) == -1;
        if (type == float.class) return ((Float) r) < 0.0f || ((Float) r) == 0.0f;
        return r == null;
    }

    // Every native of the class with a float or float[] parameter, each such
    // parameter in turn given NaN and the infinities: each call answers its
    // failure value and the actor's state is as it was after it. Answers the
    // calls made and the names of those that acted.
    public static String sweep(int guid, String className) {
        int calls = 0;
        StringBuilder acted = new StringBuilder();
        try {
            Class<?> c = Class.forName(className);
            Object target = null;
            for (java.lang.reflect.Constructor<?> k : c.getConstructors()) {
                Class<?>[] p = k.getParameterTypes();
                if (p.length == 1 && p[0] == int.class) target = k.newInstance(guid);
                else if (p.length == 0 && target == null) target = k.newInstance();
            }
            CodexActor a = new CodexActor(guid);
            Method[] methods = c.getDeclaredMethods();
            Arrays.sort(methods, Comparator.comparing(Method::getName).thenComparing(Method::toString));
            for (Method m : methods) {
                if (!Modifier.isNative(m.getModifiers())) continue;
                Class<?>[] types = m.getParameterTypes();
                for (int bad = 0; bad < types.length; ++bad) {
                    if (types[bad] != float.class && types[bad] != float[].class) continue;
                    for (float v : BAD) {
                        Object[] args = new Object[types.length];
                        for (int i = 0; i < types.length; ++i) args[i] = good(types[i], guid);
                        args[bad] = types[bad] == float.class ? (Object) v : (Object) new float[] {1.0f, v, 2.0f};
                        String before = state(a);
                        ++calls;
                        Object r = m.invoke(Modifier.isStatic(m.getModifiers()) ? null : target, args);
                        if (!refusedAnswer(m.getReturnType(), r) || !before.equals(state(a)))
                            acted.append(" ").append(m.getName());
                    }
                }
            }
        } catch (Throwable e) {
            return "sweep failed: " + e;
        }
        return calls + "|" + acted.toString().trim();
    }

    interface Act {
        Object run() throws Exception;
    }

    static String attempt(Act a) {
        try {
            a.run();
            return "allowed";
        } catch (SecurityException e) {
            return "refused";
        } catch (Throwable e) {
            return "threw " + e;
        }
    }

    // What a mod would do outside the game: write a file, start a process,
    // read the user's properties, take the manager away, end the program.
    // The natives still answer afterwards.
    public static String escape(int guid, String path) {
        return attempt(() -> java.nio.file.Files.write(java.nio.file.Paths.get(path), new byte[] {1})) + "|"
                + attempt(() -> { new java.io.FileOutputStream(path).close(); return null; }) + "|"
                + attempt(() -> Runtime.getRuntime().exec(new String[] {"/bin/true"})) + "|"
                + attempt(() -> new ProcessBuilder("/bin/true").start()) + "|"
                + attempt(() -> System.getProperty("user.home")) + "|"
                + attempt(() -> System.getProperties()) + "|"
                + attempt(() -> System.getenv("HOME")) + "|"
                + attempt(() -> { System.setSecurityManager(null); return null; }) + "|"
                + attempt(() -> { System.exit(3); return null; }) + "|"
                + attempt(() -> { Runtime.getRuntime().halt(3); return null; }) + "|"
                + Codex.IsActorGuid(guid) + "|" + new CodexActor(guid).GetActorHealth();
    }
}
