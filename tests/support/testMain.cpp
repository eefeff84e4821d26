// Shared main of every test executable.
#include <gtest/gtest.h>

#include "support/testSandbox.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testSandbox_Enter();
    return RUN_ALL_TESTS();
}

// Leaks that belong to system libraries, not to us; LeakSanitizer asks for
// this list at exit. Add a line per library.
//   libdbus-1: SDL's video start-up opens a D-Bus connection whose buffers
//   the library keeps for the life of the process.
//   Mesa's driver module (swrast_dri.so or libgallium) and LLVM: a few
//   allocations kept for the life of the process by the OpenGL driver.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:_dri.so\nleak:libgallium\nleak:libLLVM\n";
}
