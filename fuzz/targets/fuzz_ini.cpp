// Profile (ini) text: the document is parsed, written out and parsed again
// (the second text must be the first), then keys are set, found and removed;
// every value is also tried as a stored structure.

#include <cstring>
#include <string>
#include <vector>

#include "fuzzTarget.h"
#include "platform/platProfile.h"

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    PlatProfileFile doc;
    doc.Parse(text);
    std::string first = doc.Text();
    PlatProfileFile again;
    again.Parse(first);
    FUZZ_CHECK(again.Text() == first);

    std::vector<std::string> sections = doc.Sections();
    if (sections.size() > 16) sections.resize(16);
    sections.push_back("fuzz section");
    for (const std::string& s : sections) {
        doc.Set(s.c_str(), "fuzzkey", "value");
        const std::string* v = doc.Find(s.c_str(), "fuzzkey");
        FUZZ_CHECK(v && *v == "value");
        FUZZ_CHECK(doc.HasSection(s.c_str()));
        doc.RemoveKey(s.c_str(), "fuzzkey");
    }
    doc.RemoveSection(sections.front().c_str());
    (void)doc.Text();

    // Values as structures: what decodes encodes to a text that decodes the same.
    size_t pos = 0;
    for (int n = 0; n < 32 && pos < text.size(); ++n) {
        size_t eq = text.find('=', pos);
        if (eq == std::string::npos) break;
        size_t end = text.find_first_of("\r\n", eq);
        std::string value = text.substr(eq + 1, end == std::string::npos ? std::string::npos : end - eq - 1);
        uint8_t a[16], b[16];
        size_t len = value.size() >= 2 ? (value.size() - 2) / 2 : 0;
        if (len > sizeof a) len = sizeof a;
        if (platProfile_DecodeStruct(value, a, len)) {
            FUZZ_CHECK(platProfile_DecodeStruct(platProfile_EncodeStruct(a, len), b, len));
            FUZZ_CHECK(std::memcmp(a, b, len) == 0);
        }
        pos = eq + 1;
    }
    return 0;
}
