// Shared main of every test executable.
#include <gtest/gtest.h>

#include <string>

#include "platform/platJava.h"
#include "support/testSandbox.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testSandbox_Enter();
    // No suite but the script host's makes a Java machine: the host stays
    // stopped, as on a machine without Java. Its suites set the library back.
    platJava_SetLibraryPath("");
    return RUN_ALL_TESTS();
}

// Leaks that belong to system libraries, not to us; LeakSanitizer asks for
// this list at exit. Add a line per library.
//   libdbus-1: SDL's video start-up opens a D-Bus connection whose buffers
//   the library keeps for the life of the process.
//   Mesa's driver module (swrast_dri.so or libgallium) and LLVM: a few
//   allocations kept for the life of the process by the OpenGL driver.
//   libjvm: the Java machine lives until the process ends and frees nothing.
//   libglib, libsrt-gnutls and the loader's global scope (add_to_global_resize):
//   kept from thread-local storage, which the Java suites do not scan.
//   A suite may name more (see support/lsan/noTls.cpp).
extern "C" __attribute__((weak)) const char* testMain_ExtraLeakSuppressions();

extern "C" const char* __lsan_default_suppressions()
{
    static std::string list =
        std::string("leak:libdbus-1.so\nleak:_dri.so\nleak:libgallium\nleak:libLLVM\nleak:libjvm.so\n"
                    "leak:libglib-2.0.so\nleak:add_to_global_resize\nleak:_dl_map_object_deps\nleak:libsrt-gnutls\n") +
        (testMain_ExtraLeakSuppressions ? testMain_ExtraLeakSuppressions() : "");
    return list.c_str();
}
