import java.lang.reflect.Constructor;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.Arrays;
import java.util.Comparator;

// Calls every native a class declares with arguments a script should never
// pass: null texts and arrays, short arrays, texts that would name a file
// elsewhere, GUIDs and indexes out of range, non-finite numbers. The natives
// must refuse them with their failure values: no exception reaches Java and
// the game goes on. Answers how many calls were made and how many threw.
public class TestBadArguments extends Codex {
    static final String[] TEXTS = {null, "", "../../../../etc/passwd", "/etc/passwd", "..\\..\\x",
                                   "a_name_of_forty_characters_or_more_xxxxx"};
    static final int[] INTS = {0, -1, 0x7FFFFFFF, 0x80000000, 12345678, 1024, 256, 1, 2, 3};
    static final float[] FLOATS = {Float.NaN, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY, -1.0e30f, 0.0f};

    static Object value(Class<?> type, int round, int good) {
        if (type == int.class) return round == 0 ? good : INTS[round % INTS.length];
        if (type == float.class) return FLOATS[round % FLOATS.length];
        if (type == boolean.class) return (round & 1) == 1;
        if (type == String.class) return TEXTS[round % TEXTS.length];
        if (type == float[].class) {
            switch (round % 4) {
                case 0: return null;
                case 1: return new float[] {1.0f};
                case 2: return new float[] {Float.NaN, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY};
                default: return new float[] {1.0e30f, -1.0e30f, 1.0e30f};
            }
        }
        return null;
    }

    // Every native of the class, on an object of that guid (static natives on
    // none), round by round; the calls that threw are named in the answer.
    public static String sweep(int guid, String className) {
        int calls = 0, threw = 0;
        StringBuilder names = new StringBuilder();
        try {
            Class<?> c = Class.forName(className);
            Object target = null;
            for (Constructor<?> k : c.getConstructors()) {
                if (k.getParameterCount() == 1 && k.getParameterTypes()[0] == int.class) target = k.newInstance(guid);
            }
            Method[] methods = c.getDeclaredMethods();
            Arrays.sort(methods, Comparator.comparing(Method::getName).thenComparing(Method::toString));
            for (Method m : methods) {
                if (!Modifier.isNative(m.getModifiers())) continue;
                // These leave the game or its story, which the sweep must not.
                String n = m.getName();
                if (n.equals("EndGame") || n.equals("Execute") || n.equals("ChangeChronicle")) continue;
                Class<?>[] types = m.getParameterTypes();
                for (int round = 0; round < 10; ++round) {
                    Object[] args = new Object[types.length];
                    for (int i = 0; i < types.length; ++i) args[i] = value(types[i], round + i, guid);
                    ++calls;
                    try {
                        m.invoke(Modifier.isStatic(m.getModifiers()) ? null : target, args);
                    } catch (Throwable e) {
                        ++threw;
                        names.append(" ").append(n);
                    }
                }
            }
        } catch (Throwable e) {
            return "sweep failed: " + e;
        }
        return calls + "|" + threw + names;
    }
}
