// How much of the machine the real program takes while it shows its main
// menu, on an X server of its own with the software rasterizer: paced as it
// ships, against the same program told to pace nothing (a rate past what
// the machine draws). A display with no vertical sync, as Xvfb is, would
// otherwise have the loop redraw a still menu as fast as it can.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "benchSampleTree.h"
#include "support/testProgram.h"
#include "support/testTempDir.h"
#include "support/testXDisplay.h"

namespace {

// The process's processor time (every thread) in seconds, from /proc.
double ProcessSeconds(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(f, line)) return -1.0;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return -1.0;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Fields after the name: state is the 3rd; utime and stime the 14th and 15th.
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Cores the program keeps busy over `seconds` at its main menu, once it has
// settled; -1 when it could not be run.
double MenuCores(const std::string& display, const std::string& ini, int seconds)
{
    TestTempDir dir;
    std::error_code ec;
    std::filesystem::copy(benchSampleTree_Path(""), dir.Path(), std::filesystem::copy_options::recursive, ec);
    if (ec) return -1.0;
    std::filesystem::remove(dir.File("lirenne.ini"), ec);
    if (!dir.Write("lirenne.ini", ini)) return -1.0;
    TestScopedCwd cwd(dir.Path());
    const pid_t pid = testProgram_Spawn(testProgram_BinDir() + "/corvane", {"-window", "-nocutscenes"},
                                        {"DISPLAY=" + display, "XDG_CONFIG_HOME=" + dir.Path(),
                                         "XDG_RUNTIME_DIR=" + dir.Path(), "LIBGL_ALWAYS_SOFTWARE=1",
                                         "ALSOFT_DRIVERS=null"},
                                        dir.File("err.txt"));
    if (pid <= 0) return -1.0;
    std::this_thread::sleep_for(std::chrono::seconds(4));  // start-up and the first frames
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = ProcessSeconds(pid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double c1 = ProcessSeconds(pid);
    const auto t1 = std::chrono::steady_clock::now();
    kill(pid, SIGTERM);
    testProgram_WaitOrKill(pid, 10000);
    if (c0 < 0.0 || c1 < 0.0) return -1.0;
    return (c1 - c0) / std::chrono::duration<double>(t1 - t0).count();
}

void BM_MainMenuPacedOverUnpacedRatio(benchmark::State& state)
{
    if (!testX_OnPath("Xvfb") || !std::filesystem::exists(testProgram_BinDir() + "/corvane") ||
        !std::filesystem::exists(benchSampleTree_Path("Ui/MainMenu.kui"))) {
        state.SkipWithError("needs Xvfb, the program and the sample tree (a full build)");
        return;
    }
    TestXDisplay display;
    if (!display.Start(600, 699, 1024, 768)) {
        state.SkipWithError("no X server could be started");
        return;
    }
    double paced = 0.0, unpaced = 0.0;
    for (auto _ : state) {
        paced = MenuCores(display.name, "[render]\n", 5);
        unpaced = MenuCores(display.name, "[render]\n[frame]\nrate=1000\nmenuRate=1000\n", 5);
    }
    if (paced < 0.0 || unpaced <= 0.0) {
        state.SkipWithError("the program did not run");
        return;
    }
    state.counters["menu_cores"] = paced;            // aim: below 1
    state.counters["unpaced_cores"] = unpaced;
    state.counters["paced_over_unpaced"] = paced / unpaced;
}
BENCHMARK(BM_MainMenuPacedOverUnpacedRatio)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
