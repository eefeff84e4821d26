// .kob archives: the directory, then every member read by bytes, by lines and
// by 16-bit lines with seeks in between; what was read is written again as an
// archive, which must read back the same.

#include <cstring>
#include <string>
#include <vector>

#include "base/stdKob.h"
#include "fuzzTarget.h"
#include "platform/platFile.h"
#include "support/kobWriter.h"

namespace {

constexpr uint32_t MAX_MEMBERS = 64;  // enough to reach every path; keeps runs fast

StdKob* OpenBytes(const char* name, const uint8_t* data, size_t size)
{
    platFile_AddMemoryFile(name, data, size);
    StdKob* k = stdKob_Open(name, 4);
    platFile_RemoveMemoryFile(name);
    return k;
}

std::vector<uint8_t> ReadWhole(StdKob* k, const char* name, bool* pFound)
{
    std::vector<uint8_t> out;
    StdKobMember* m = stdKob_OpenMember(k, name);
    *pFound = m != nullptr;
    if (!m) return out;
    uint8_t buf[97];
    uint32_t n;
    while ((n = stdKob_Read(buf, 1, sizeof buf, m)) > 0) out.insert(out.end(), buf, buf + n);
    stdKob_CloseMember(m);
    return out;
}

void ReadOtherWays(StdKob* k, const char* name)
{
    StdKobMember* a = stdKob_OpenMember(k, name);
    StdKobMember* b = stdKob_OpenMember(k, name);
    if (!a || !b) {
        stdKob_CloseMember(a);
        stdKob_CloseMember(b);
        return;
    }
    char line[40];
    char16_t wline[20];
    uint32_t words[3];
    for (int i = 0; i < 64 && !stdKob_Eof(a); ++i) {
        if (!stdKob_Gets(line, sizeof line, a)) break;
        // A second reader of the same stream between the first one's reads.
        stdKob_GetWs(wline, 20, b);
        stdKob_Read(words, 4, 3, b);
    }
    stdKob_Seek(a, -3, 2);
    stdKob_Read(line, 1, sizeof line, a);
    stdKob_Seek(a, 1, 0);
    stdKob_Seek(a, -100, 1);
    stdKob_GetWs(wline, 20, a);
    stdKob_Tell(a);
    stdKob_CloseMember(a);
    stdKob_CloseMember(b);
}

}  // namespace

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    StdKob* k = OpenBytes("fuzz.kob", data, size);
    if (!k) return 0;
    std::vector<std::string> names;
    for (uint32_t i = 0; i < k->numEntries && names.size() < MAX_MEMBERS; ++i) names.emplace_back(k->aEntries[i].name);

    KobWriter again;
    std::vector<std::vector<uint8_t>> contents;
    std::vector<bool> found;
    for (const std::string& name : names) {
        bool ok = false;
        contents.push_back(ReadWhole(k, name.c_str(), &ok));
        found.push_back(ok);
        if (ok) again.Add(name, contents.back());
        ReadOtherWays(k, name.c_str());
    }
    stdKob_Close(k);

    // Members that opened make an archive of their own, read by the same rules.
    if (again.Count() == 0) return 0;
    std::vector<uint8_t> bytes = again.Build();
    StdKob* k2 = OpenBytes("again.kob", bytes.data(), bytes.size());
    FUZZ_CHECK(k2 != nullptr);
    for (size_t i = 0; i < names.size(); ++i) {
        if (!found[i]) continue;
        bool ok = false;
        std::vector<uint8_t> back = ReadWhole(k2, names[i].c_str(), &ok);
        FUZZ_CHECK(ok);
        FUZZ_CHECK(back == contents[i]);
    }
    stdKob_Close(k2);
    return 0;
}
