// Runs console lines as a chronicle's script runs them, one after another;
// the console's answers joined by "|".
public class TestConsoleLines extends Codex {
    public static String run(String lines) {
        StringBuilder answers = new StringBuilder();
        for (String line : lines.split(";")) {
            if (answers.length() > 0) answers.append('|');
            answers.append(CodexConsole.Execute(line));
        }
        return answers.toString();
    }
}
