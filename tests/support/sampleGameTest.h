#pragma once
// The running sample chronicle with its scripts on a real Java machine, as
// the run script starts it (without its cutscenes and sound), on a copy of
// the sample data tree, with the recording raster driver. A suite may add to
// the command line, or start it without the test classes and the Java
// machine (pClassPath null, in a suite that has none), by setting the members
// in its constructor. No assertion may fire in a test.

#include <gtest/gtest.h>

#include <memory>

#include "Game/Codex/codexMain.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netMessage.h"
#include "Render/renderOptions.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdIni.h"
#include "platform/platTime.h"
#include "support/recordDriverControl.h"
#include "support/sampleData.h"
#include "support/testGame.h"
#include "support/testSandbox.h"
#include "support/testTempDir.h"

class SampleGameTest : public testing::Test {
protected:
    // The test classes come first on the class path, the sample's own after
    // them. One Java machine serves the whole process, made before the first
    // test in the built tree with this same folder, so every suite names it.
    void SetUp() override
    {
        ASSERT_TRUE(sampleData_CopyTree(dir.Path()).empty());
        cwd = std::make_unique<TestScopedCwd>(dir.Path());
        StdIni::SetFilePath(dir.File("lirenne.ini").c_str());
        ASSERT_TRUE(driver.Open()) << RecordDriverControl::Path();
        stdDebug_nAssertions = 0;
        // A program starts with no network traffic counted; tests before this
        // one in the process may have sent messages without a session.
        netMessage_Reset();
        // The start names the recording driver in the render options, and a
        // test may change them: the tests after get them back.
        savedOptions = renderOptions;
        ASSERT_TRUE(testGame_StartSample(pCommandLine, pClassPath, pfnBeforeFrame));
        if (pClassPath) {
            ASSERT_EQ(codexMain_bStartup, 1u);
        }
    }
    void TearDown() override
    {
        testGame_StopSample();
        renderOptions = savedOptions;
        StdIni::SetFilePath(testSandbox_IniPath());
        EXPECT_EQ(stdDebug_nAssertions, 0u);
    }

    TestTempDir dir;
    TestScopedEnv xdg{"XDG_CONFIG_HOME", dir.Path().c_str()};
    std::unique_ptr<TestScopedCwd> cwd;
    RecordDriverControl driver;
    const char* pCommandLine = "-chron sample.ksc -window -nocutscenes -nosound";
    const char* pClassPath = CORVANE_BINARY_DIR "/tests/jvm";
    void (*pfnBeforeFrame)() = nullptr;  // before each of the start's frames
    RenderOptions savedOptions{};
};

// The sample on a clock of the test's own, from the same time in every run:
// each frame is 33 milliseconds of it, the start's frames too, so that a
// loaded machine's slow start changes nothing of what the test sees (the
// random numbers, seeded by the start, are the same in every run too).
class SampleClockedGameTest : public SampleGameTest {
protected:
    SampleClockedGameTest() { pfnBeforeFrame = [] { clockMs += 33; }; }
    void SetUp() override
    {
        clockMs = 100000;
        platTime_SetSource(Clock);
        SampleGameTest::SetUp();
    }
    void TearDown() override
    {
        platTime_SetSource(nullptr);
        SampleGameTest::TearDown();
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            clockMs += 33;
            mainSequence.Frame(0);
        }
    }

    // Frames of ms milliseconds each: a slow machine's long frames.
    static void FramesOf(int n, uint32_t ms)
    {
        for (int i = 0; i < n; ++i) {
            clockMs += ms;
            mainSequence.Frame(0);
        }
    }

private:
    static uint32_t Clock() { return clockMs; }
    static inline uint32_t clockMs = 100000;
};
