/*
 * Starts child processes, waits for them with a time limit and looks at them through /proc.
 * testProgram_RunTool shows the whole path: find the folder of the running binary, spawn the tool
 * there, then wait or kill. A pid from testProgram_Spawn should be waited for until its exit is
 * collected, or it stays behind as a zombie.
 */
#include "support/testProgram.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

std::string testProgram_BinDir()
{
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    // readlink adds no terminating zero; the size passed above leaves room for it.
    buf[n] = 0;
    std::string s = buf;
    return s.substr(0, s.rfind('/'));
}

// A file that cannot be opened reads as an empty string, so the /proc checks below answer false
// for a process that is gone.
std::string testProgram_ReadFile(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

pid_t testProgram_Spawn(const std::string& exe, const std::vector<std::string>& args,
                        const std::vector<std::string>& env, const std::string& stderrPath)
{
    // The arrays borrow the strings' memory, so exe, args and env must stay unchanged until
    // posix_spawn returns.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // "NAME=" is left out here and still hides the inherited entry below, which together removes
    // the variable. Entries must not be empty.
    for (const std::string& e : env)
        if (e.back() != '=') envp.push_back(const_cast<char*>(e.c_str()));
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const std::string& mine : env) {
            size_t eq = mine.find('=');
            // The comparison includes the '=', so "PATH=/x" replaces PATH but not PATHEXT. Every
            // entry therefore needs its '='.
            if (strncmp(*e, mine.c_str(), eq + 1) == 0) replaced = true;
        }
        if (!replaced) envp.push_back(*e);
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stderrPath.empty())
        posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The program starts as from a terminal, with the interrupt and quit keys'
    // signals at their defaults: a test binary run in the background of a
    // script has them ignored, and a child would keep them ignored.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Without this flag the signal set above would be ignored.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    int r = posix_spawn(&pid, exe.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so anything but 0 is a failure.
    return r == 0 ? pid : -1;
}

int testProgram_WaitExit(pid_t pid, int timeoutMs)
{
    // Polls every 10 ms, and once even for a timeout of 0. A signal death gives 128 plus its
    // number, so SIGKILL reads as 137. The exit can be collected once: a later call for the same
    // pid runs out its time and returns -1.
    for (int waited = 0; waited <= timeoutMs; waited += 10) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

int testProgram_WaitOrKill(pid_t pid, int timeoutMs)
{
    int code = testProgram_WaitExit(pid, timeoutMs);
    if (code == -1) {
        kill(pid, SIGKILL);
        // Collects the killed process; its 137 is dropped so that the caller still sees -1 for the
        // timeout.
        testProgram_WaitExit(pid, 5000);
    }
    return code;
}

bool testProgram_HoldsFlock(pid_t pid)
{
    std::istringstream locks(testProgram_ReadFile("/proc/locks"));
    std::string line;
    // The spaces keep pid 12 from matching inside 123.
    std::string want = " " + std::to_string(pid) + " ";
    while (std::getline(locks, line))
        if (line.find("FLOCK") != std::string::npos && line.find(want) != std::string::npos) return true;
    return false;
}

bool testProgram_Maps(pid_t pid, const std::string& what)
{
    return testProgram_ReadFile("/proc/" + std::to_string(pid) + "/maps").find(what) != std::string::npos;
}

int testProgram_RunTool(const std::string& tool, const std::vector<std::string>& args, const std::string& stderrPath)
{
    const pid_t pid = testProgram_Spawn(testProgram_BinDir() + "/" + tool, args, {}, stderrPath);
    return pid < 0 ? -1 : testProgram_WaitOrKill(pid, 60000);
}
