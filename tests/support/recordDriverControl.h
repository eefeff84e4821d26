#pragma once
// Reaches the recording raster driver's control entries from a test. The
// library is opened by its path beside the test executables; renderMain_LoadDll
// given the same path shares the one loaded copy, so what the test sets here
// is what the front end binds.

#include <cstdint>
#include <string>
#include <vector>

struct RecordDriverControl
{
    void (*SetVersion)(uint32_t) = nullptr;
    void (*SetNullEntry)(uint32_t) = nullptr;
    void (*SetFailStartup)(uint32_t) = nullptr;
    void (*SetFailOpen)(uint32_t) = nullptr;
    void (*SetShutdownHook)(void (*)()) = nullptr;
    void (*SetQuiet)(uint32_t) = nullptr;
    uint32_t (*NumQuietCalls)() = nullptr;
    void (*Reset)() = nullptr;
    uint32_t (*NumCalls)() = nullptr;
    const char* (*GetCall)(uint32_t) = nullptr;

    // Opens the library and resets it; false when it is missing.
    bool Open();
    std::vector<std::string> Calls() const;
    // The calls whose text starts with the prefix.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const;

    static std::string Path();
};
