// The credits file (credits.kls): its text is read into the credits table as
// the credits screen reads it, a line at a time through the file layer; every
// kept entry has a label and a text, each ended inside its field.

#include <cstring>
#include <string>

#include "Game/UI/cuiCredits.h"
#include "Game/UI/cuiMainMenu.h"
#include "fuzzTarget.h"

namespace {

CuiCreditsEntry g_entries[CREDITS_MAXENTRIES];

}  // namespace

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    // The screen's reader stops a line at a NUL, as a C string does.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::memset(g_entries, 0x5A, sizeof g_entries);
    const uint32_t n = cuiCredits_Parse(text.c_str(), g_entries, CREDITS_MAXENTRIES);
    FUZZ_CHECK(n <= CREDITS_MAXENTRIES);
    for (uint32_t i = 0; i < n; ++i) {
        const CuiCreditsEntry& e = g_entries[i];
        FUZZ_CHECK(std::memchr(e.label, 0, sizeof e.label) != nullptr);
        FUZZ_CHECK(std::memchr(e.text, 0, sizeof e.text) != nullptr);
        FUZZ_CHECK(e.label[0] != 0 && e.text[0] != 0);
        FUZZ_CHECK(std::strpbrk(e.label, " \t\r\n") == nullptr);
        FUZZ_CHECK(std::strpbrk(e.text, "\r\n") == nullptr);
    }
    return 0;
}
