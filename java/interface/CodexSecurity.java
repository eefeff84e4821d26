import java.io.FilePermission;
import java.lang.reflect.ReflectPermission;
import java.security.AccessController;
import java.security.Permission;
import java.util.logging.LoggingPermission;
import java.util.PropertyPermission;

// The security manager every script runs under. Scripts come from mods, so
// they may not write, delete or run files, stop the program, read the
// user's own properties (home, name, working folder) or the environment,
// change any property, load native code, reach past Java's access checks or
// put another manager in place. What the game asks of Java itself (its classes, the natives,
// reflection on public members, threads) stays allowed.
@SuppressWarnings("removal")
public class CodexSecurity extends SecurityManager {
    public CodexSecurity() {}

    // Puts the manager in place. It must be called from a Java frame: the
    // machine names the caller of setSecurityManager, and a call straight
    // from the host has none. A second start of the host finds it in place.
    public static void install(SecurityManager manager) {
        if (System.getSecurityManager() instanceof CodexSecurity) return;
        System.setSecurityManager(manager);
    }

    static boolean refused(Permission p) {
        if (p instanceof FilePermission) {
            String actions = p.getActions();
            return actions.contains("write") || actions.contains("delete") || actions.contains("execute");
        }
        if (p instanceof PropertyPermission) {
            if (p.getActions().contains("write")) return true;
            String name = p.getName();
            return name.startsWith("user.") || name.equals("*");
        }
        if (p instanceof RuntimePermission) {
            String name = p.getName();
            return name.startsWith("exitVM") || name.equals("setSecurityManager") || name.startsWith("loadLibrary.")
                    || name.startsWith("getenv.") || name.equals("setIO") || name.equals("setFactory");
        }
        if (p instanceof ReflectPermission) return p.getName().equals("suppressAccessChecks");
        // Control of logging would let a script open log files of its choosing.
        if (p instanceof LoggingPermission) return true;
        return false;
    }

    static final ClassLoader PLATFORM = ClassLoader.getPlatformClassLoader();

    static boolean isSystem(Class<?> c) {
        ClassLoader l = c.getClassLoader();
        return l == null || l == PLATFORM;
    }

    // Whether the request is the Java library's own: no class of the class
    // path on the stack, or only below a privileged block the library opened
    // for itself (a lambda's making reaches past access checks that way). A
    // script's own privileged block gives it nothing.
    boolean fromTheLibrary() {
        Class<?>[] stack = getClassContext();
        int i = 0;
        while (i < stack.length && stack[i] == CodexSecurity.class) ++i;  // this manager's own frames
        for (; i < stack.length; ++i) {
            Class<?> c = stack[i];
            if (c == AccessController.class) {
                while (i < stack.length && stack[i] == AccessController.class) ++i;
                return i >= stack.length || isSystem(stack[i]);
            }
            if (!isSystem(c)) return false;
        }
        return true;
    }

    @Override
    public void checkPermission(Permission p) {
        if (refused(p) && !fromTheLibrary()) throw new SecurityException("refused to a script: " + p);
    }

    @Override
    public void checkPermission(Permission p, Object context) {
        checkPermission(p);
    }
}
