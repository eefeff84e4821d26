// The security manager the scripts were meant to run under. The host does not
// install it: the Java machine it runs no longer lets class-path code put one
// in place. It stays so that a class path holding it matches the interface.
@SuppressWarnings("removal")
public class CodexSecurity extends SecurityManager {
    public CodexSecurity() {}
}
