// The script host without a Java machine: scripts asked of it are not made,
// and it says so at the first of each run, a run started again included.
#include "Game/Codex/codexMain.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platJava.h"

namespace {

int Told(const std::string& err)
{
    int n = 0;
    for (size_t at = err.find("no Java machine"); at != std::string::npos; at = err.find("no Java machine", at + 1)) ++n;
    return n;
}

TEST(CodexMainWithoutAMachine, EachRunSaysOnceThatItsScriptsRunWithoutOne)
{
    ASSERT_EQ(codexMain_bStartup, 0u) << "this suite has no Java machine";
    codexMain_Shutdown();  // a run ended before this test
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        testing::internal::CaptureStderr();
        EXPECT_EQ(codexMain_CreateScript("SampleHall"), nullptr);
        EXPECT_EQ(codexMain_CreateScript("SampleDoor"), nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Told(err), 1) << err;
        EXPECT_NE(err.find("SampleHall"), std::string::npos) << err;
        // The program's own word, not a line of our sources.
        EXPECT_EQ(err.rfind("corvane: no Java machine: script SampleHall", 0), 0u) << err;
        EXPECT_EQ(err.find(".cpp"), std::string::npos) << err;
        codexMain_Shutdown();
    }
}

// A machine that cannot be had is told as the program's own line, as every
// start that lacks something is.
TEST(CodexMainWithoutAMachine, TheMachineNotOpenedIsTheProgramsOwnLine)
{
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(platJava_Create(nullptr, &vm, &env), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "corvane: Java machine not opened: no library\n");
    EXPECT_EQ(vm, nullptr);
}

}  // namespace
