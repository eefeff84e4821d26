#pragma once
// Running the real program from a test: started with its own arguments and
// environment additions (the rest of the environment inherited), its error
// stream kept in a file, its exit waited for with a bound.

#include <string>
#include <sys/types.h>
#include <vector>

// The folder of the running test binary (the program and its driver are built there).
std::string testProgram_BinDir();
// Starts exe; env entries ("NAME=value") replace inherited ones, and a
// "NAME=" with nothing after it removes the variable. stderrPath, when not
// empty, receives the program's error stream. The interrupt and quit
// signals start at their defaults, whatever this process ignores. -1 when it
// could not start.
pid_t testProgram_Spawn(const std::string& exe, const std::vector<std::string>& args,
                        const std::vector<std::string>& env, const std::string& stderrPath = "");
// Waits at most timeoutMs: the exit code (128 + signal when killed), or -1
// when the process still runs.
int testProgram_WaitExit(pid_t pid, int timeoutMs);
// testProgram_WaitExit, and a process still running after timeoutMs is
// killed (and reaped): -1 then.
int testProgram_WaitOrKill(pid_t pid, int timeoutMs);
// Runs one of the build's tools (built beside the test binary) with args to
// its end, its error stream into stderrPath: its exit code, or -1 when it
// could not start or ran past a minute (it is killed then).
int testProgram_RunTool(const std::string& tool, const std::vector<std::string>& args, const std::string& stderrPath);
// True once the process holds an flock (the single-instance lock), read from
// /proc/locks so that looking does not take the lock away from it.
bool testProgram_HoldsFlock(pid_t pid);
// True once the process has a file whose path holds `what` mapped.
bool testProgram_Maps(pid_t pid, const std::string& what);
std::string testProgram_ReadFile(const std::string& path);
