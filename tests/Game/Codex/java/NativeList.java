import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;

// Lists the native methods a class declares, as "name signature".
public class NativeList {
    static String descriptor(Class<?> c) {
        if (c.isArray()) return c.getName().replace('.', '/');
        if (c == int.class) return "I";
        if (c == float.class) return "F";
        if (c == boolean.class) return "Z";
        if (c == void.class) return "V";
        if (c == long.class) return "J";
        if (c == short.class) return "S";
        if (c == double.class) return "D";
        if (c == byte.class) return "B";
        if (c == char.class) return "C";
        return "L" + c.getName().replace('.', '/') + ";";
    }

    public static String[] of(Class<?> c) {
        ArrayList<String> out = new ArrayList<>();
        for (Method m : c.getDeclaredMethods()) {
            if (!Modifier.isNative(m.getModifiers())) continue;
            StringBuilder sig = new StringBuilder("(");
            for (Class<?> p : m.getParameterTypes()) sig.append(descriptor(p));
            sig.append(")").append(descriptor(m.getReturnType()));
            out.add(m.getName() + " " + sig);
        }
        return out.toArray(new String[0]);
    }

    public static long usedHeap() {
        Runtime r = Runtime.getRuntime();
        System.gc();
        return r.totalMemory() - r.freeMemory();
    }
}
