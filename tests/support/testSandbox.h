#pragma once
// A private folder for one test process: XDG_CONFIG_HOME and XDG_RUNTIME_DIR
// point into it and the options file lives there, so no test, and nothing a
// module writes at exit, reaches the real home or the folder a test binary
// was started from. Entered by the shared test main; removed at exit.

// Makes the folder and points the environment and the options file at it.
void testSandbox_Enter();
// The sandbox's options file, for fixtures that put the options file back.
const char* testSandbox_IniPath();
