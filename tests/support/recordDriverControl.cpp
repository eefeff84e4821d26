/*
 * Loads the recording driver's shared library and binds its control functions to the struct's
 * pointers. Open takes the path from Path, looks up each entry by name, and resets the driver
 * last. Calls and CallsStartingWith go through the bound pointers, so Open must have returned true
 * first.
 */
#include "recordDriverControl.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

// The library is built into the folder of the test executables.
std::string RecordDriverControl::Path()
{
    char buf[4096];
    // readlink writes no terminator, so one byte is held back for the zero added below.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    std::string dir = ".";
    if (n > 0) {
        buf[n] = 0;
        dir = buf;
        dir = dir.substr(0, dir.rfind('/'));
    }
    return dir + "/librecorddriver.so";
}

template <typename T>
static void recordDriverControl_Bind(void* h, const char* name, T& out)
{
    void* sym = dlsym(h, name);
    // The bytes are copied because a direct cast from an object pointer to a function pointer is
    // not portable C++.
    std::memcpy(&out, &sym, sizeof(out));
}

bool RecordDriverControl::Open()
{
    void* h = dlopen(Path().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return false;
    recordDriverControl_Bind(h, "recordDriver_SetVersion", SetVersion);
    recordDriverControl_Bind(h, "recordDriver_SetNullEntry", SetNullEntry);
    recordDriverControl_Bind(h, "recordDriver_SetFailStartup", SetFailStartup);
    recordDriverControl_Bind(h, "recordDriver_SetFailOpen", SetFailOpen);
    recordDriverControl_Bind(h, "recordDriver_SetShutdownHook", SetShutdownHook);
    recordDriverControl_Bind(h, "recordDriver_SetQuiet", SetQuiet);
    recordDriverControl_Bind(h, "recordDriver_NumQuietCalls", NumQuietCalls);
    recordDriverControl_Bind(h, "recordDriver_Reset", Reset);
    recordDriverControl_Bind(h, "recordDriver_NumCalls", NumCalls);
    recordDriverControl_Bind(h, "recordDriver_GetCall", GetCall);
    // A name missing from the library leaves its pointer null, which fails the whole open before
    // Reset is called.
    if (!SetVersion || !SetNullEntry || !SetFailStartup || !SetFailOpen || !SetShutdownHook || !SetQuiet ||
        !NumQuietCalls || !Reset || !NumCalls || !GetCall)
        return false;
    Reset();
    return true;
}

std::vector<std::string> RecordDriverControl::Calls() const
{
    std::vector<std::string> out;
    // Each text is copied into a string at once, since a later reset frees the driver's own.
    for (uint32_t i = 0; i < NumCalls(); ++i) out.emplace_back(GetCall(i));
    return out;
}

std::vector<std::string> RecordDriverControl::CallsStartingWith(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& c : Calls()) {
        if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    }
    return out;
}
