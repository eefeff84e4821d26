// The real program started as a new player starts it, on the sample data
// tree, its window on an X server of its own and its sound written by OpenAL
// Soft's wave writer: the logo plays (its dark red picture on the screen, its
// low tone in the sound), then the trailer (its night blue, its higher tone);
// Escape ends the trailer and the main menu comes up. The screen is looked at
// as the movies play, and the sound's record is read after the program has
// closed.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/testProgram.h"
#include "support/testTempDir.h"
#include "support/testXDisplay.h"

namespace {

constexpr int kScreenW = 640, kScreenH = 480;

enum class Shown { kLogo, kTrailer, kOther };

bool Near(const unsigned char* p, int r, int g, int b)
{
    return std::abs(p[0] - r) <= 24 && std::abs(p[1] - g) <= 24 && std::abs(p[2] - b) <= 24;
}

// A movie's colour as the window shows it: the game's default gamma (1.4)
// lies over the picture on its way to the window.
int OnScreen(int c) { return static_cast<int>(std::lround(255.0 * std::pow(c / 255.0, 1.0 / 1.4))); }

// The logo's ground is 0x701420 over the whole screen; the trailer's
// 0x142048, drawn 25 lines down. Corners and the middle of the left edge,
// clear of the texts.
Shown WhatShows(const TestXScreen& s)
{
    const int pts[][2] = {{20, 40}, {s.w - 20, 40}, {20, s.h / 2}, {s.w - 20, s.h - 80}};
    int logo = 0, trailer = 0;
    for (const auto& pt : pts) {
        const unsigned char* p = s.At(pt[0], pt[1]);
        logo += Near(p, OnScreen(0x70), OnScreen(0x14), OnScreen(0x20));
        trailer += Near(p, OnScreen(0x14), OnScreen(0x20), OnScreen(0x48));
    }
    if (logo == 4) return Shown::kLogo;
    if (trailer == 4) return Shown::kTrailer;
    return Shown::kOther;
}

// The sound the wave writer recorded, mixed to one channel of floats.
struct Recording {
    uint32_t rate = 0;
    std::vector<float> samples;
};

bool ReadWave(const std::string& path, Recording* out)
{
    const std::string bytes = testProgram_ReadFile(path);
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return false;
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    uint32_t format = 0, channels = 0, bits = 0;
    size_t at = 12, data = 0, dataLen = 0;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const uint32_t len = u32(at + 4);
        if (id == "fmt ") {
            format = u16(at + 8);
            channels = u16(at + 10);
            out->rate = u32(at + 12);
            bits = u16(at + 22);
            if (format == 0xFFFE && len >= 40) format = u16(at + 8 + 24);  // the extensible form's sub-format
        } else if (id == "data") {
            data = at + 8;
            // The writer fills the length in when it closes; the file's end counts.
            dataLen = bytes.size() - data;
            break;
        }
        at += 8 + len + (len & 1);
    }
    if (!data || !channels || !out->rate || (bits != 16 && bits != 32)) return false;
    const size_t frameBytes = channels * bits / 8;
    for (size_t f = 0; (f + 1) * frameBytes <= dataLen; ++f) {
        float sum = 0.0f;
        for (uint32_t c = 0; c < channels; ++c) {
            const size_t p = data + f * frameBytes + c * bits / 8;
            if (bits == 16) {
                sum += static_cast<float>(static_cast<int16_t>(u16(p))) / 32768.0f;
            } else if (format == 3) {
                const uint32_t v = u32(p);
                float x;
                std::memcpy(&x, &v, sizeof x);
                sum += x;
            } else {
                sum += static_cast<float>(static_cast<int32_t>(u32(p))) / 2147483648.0f;
            }
        }
        out->samples.push_back(sum / static_cast<float>(channels));
    }
    return true;
}

// Seconds of the recording in which the tone is strong: the Goertzel power
// of each 50 ms block against the block's whole power.
double SecondsOfTone(const Recording& rec, double hz)
{
    const size_t block = rec.rate / 20;
    if (!block) return 0.0;
    size_t hits = 0;
    const double w = 2.0 * M_PI * hz / rec.rate, k = 2.0 * std::cos(w);
    for (size_t b = 0; (b + 1) * block <= rec.samples.size(); ++b) {
        double s1 = 0.0, s2 = 0.0, energy = 0.0;
        for (size_t i = 0; i < block; ++i) {
            const double x = rec.samples[b * block + i];
            const double s0 = x + k * s1 - s2;
            s2 = s1;
            s1 = s0;
            energy += x * x;
        }
        const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
        // A pure tone gives power = energy * block / 2.
        if (energy > 1e-4 * static_cast<double>(block) && power > 0.25 * energy * static_cast<double>(block)) ++hits;
    }
    return static_cast<double>(hits) / 20.0;
}

}  // namespace

TEST(TheBootMovies, TheLogoAndTheTrailerPlayWithTheirSoundAndEscapeEndsThem)
{
    if (!testX_OnPath("Xvfb") || !testX_OnPath("xdotool") || !testX_OnPath("import")) GTEST_SKIP() << "needs Xvfb, xdotool and import";
    TestTempDir dir;
    std::error_code ec;
    std::filesystem::copy(std::string(CORVANE_BINARY_DIR) + "/gamedata", dir.Path(),
                          std::filesystem::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << ec.message();
    ASSERT_TRUE(std::filesystem::exists(dir.File("Video/logo.bik"))) << "the sample has no boot movies";
    ASSERT_TRUE(std::filesystem::exists(dir.File("Video/trailer.bik")));
    std::filesystem::remove(dir.File("lirenne.ini"), ec);
    const std::string wave = dir.File("sound.wav");
    {
        FILE* conf = std::fopen(dir.File("alsoft.conf").c_str(), "w");
        ASSERT_NE(conf, nullptr);
        std::fprintf(conf, "[general]\ndrivers=wave\n[wave]\nfile=%s\n", wave.c_str());
        std::fclose(conf);
    }
    TestXDisplay display;
    ASSERT_TRUE(display.Start(450, 499, kScreenW, kScreenH)) << "no X server could be started";
    TestScopedCwd cwd(dir.Path());
    const std::string exe = testProgram_BinDir() + "/corvane";
    const std::string out = dir.File("out.txt"), err = dir.File("err.txt"), reports = dir.File("sanitizer");
    pid_t pid = testProgram_Spawn(
        "/bin/sh", {"-c", "exec \"$0\" -window >\"$1\"", exe, out},
        {"DISPLAY=" + display.name, "XDG_CONFIG_HOME=" + dir.Path(), "XDG_RUNTIME_DIR=" + dir.Path(),
         "LIBGL_ALWAYS_SOFTWARE=1", "ALSOFT_CONF=" + dir.File("alsoft.conf"), "ALSOFT_DRIVERS=wave",
         std::string("LSAN_OPTIONS=suppressions=") + CORVANE_SOURCE_DIR + "/tests/support/lsan.supp",
         "ASAN_OPTIONS=detect_leaks=0:log_path=" + reports, "UBSAN_OPTIONS=print_stacktrace=1:log_path=" + reports},
        err);
    ASSERT_GT(pid, 0);
    auto running = [&] { return testProgram_WaitExit(pid, 0) < 0; };

    // Look until each movie has shown, and the menu after them.
    const std::string shot = dir.File("screen.ppm");
    bool sawLogo = false, sawTrailer = false, sawMenu = false, pressed = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!sawMenu && running() && std::chrono::steady_clock::now() < until) {
        TestXScreen s;
        if (testX_Grab(display.name, shot, &s) && s.w == kScreenW && s.h == kScreenH) {
            const Shown what = WhatShows(s);
            if (what == Shown::kLogo) sawLogo = true;
            if (what == Shown::kTrailer && sawLogo && !sawTrailer) {
                sawTrailer = true;
                // A player who has seen it before skips it.
                testX_Run(display.name, "xdotool", {"key", "Escape"});
                pressed = true;
            }
            // The menu: neither movie once both have shown, on a screen that
            // is not black (the moment between them).
            const unsigned char* mid = s.At(kScreenW / 2, kScreenH / 2);
            if (what == Shown::kOther && sawTrailer && pressed && (mid[0] | mid[1] | mid[2]) > 8) sawMenu = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const bool stillRunning = running();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(pid, SIGTERM);
    const int code = testProgram_WaitOrKill(pid, 20000);
    const std::string errors = testProgram_ReadFile(err);
    EXPECT_TRUE(stillRunning) << errors;
    EXPECT_EQ(code, 0) << errors;
    EXPECT_TRUE(sawLogo) << errors;
    EXPECT_TRUE(sawTrailer) << errors;
    EXPECT_TRUE(sawMenu) << errors;
    EXPECT_EQ(errors.find("Assert:"), std::string::npos) << errors;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_NE(entry.path().filename().string().rfind("sanitizer", 0), 0u)
            << "a sanitizer report was written: " << testProgram_ReadFile(entry.path().string());

    // The logo's 440 Hz played through (2 s); the trailer's 660 Hz was heard
    // and cut short of its 2.5 s by Escape.
    Recording rec;
    ASSERT_TRUE(ReadWave(wave, &rec)) << "no sound was recorded at " << wave;
    const double logo = SecondsOfTone(rec, 440.0), trailer = SecondsOfTone(rec, 660.0);
    EXPECT_GE(logo, 1.4) << logo << " s of the logo's tone";
    EXPECT_LE(logo, 2.3) << logo << " s of the logo's tone";
    EXPECT_GE(trailer, 0.1) << trailer << " s of the trailer's tone";
    EXPECT_LT(trailer, 2.3) << trailer << " s of the trailer's tone";
}
