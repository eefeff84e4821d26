// The main that replays saved inputs through a fuzz target without libFuzzer,
// so the ordinary test build runs every seed and every past crash input.
// Arguments are files or folders (every regular file inside, sorted); a
// folder that does not exist is skipped, as a target may have no crash
// inputs yet.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "fuzzTarget.h"

extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

// The fuzzer's memory limit, so that a replayed input that asks for gigabytes
// fails here too (read only by AddressSanitizer builds).
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=2560:allocator_may_return_null=0";
}

namespace {

bool ReadWhole(const std::filesystem::path& path, std::vector<uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) {
            for (const auto& e : std::filesystem::directory_iterator(p, ec))
                if (e.is_regular_file()) inputs.push_back(e.path());
        } else if (std::filesystem::is_regular_file(p, ec)) {
            inputs.push_back(p);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    size_t n = 0;
    for (const auto& p : inputs) {
        std::vector<uint8_t> bytes;
        if (!ReadWhole(p, bytes)) {
            std::fprintf(stderr, "cannot read %s\n", p.c_str());
            return 1;
        }
        std::fprintf(stderr, "replaying %s (%zu bytes)\n", p.c_str(), bytes.size());
        // A copy of exactly the input's size, so reads past its end are caught.
        static const uint8_t none = 0;
        std::vector<uint8_t> exact(bytes);
        LLVMFuzzerTestOneInput(exact.empty() ? &none : exact.data(), exact.size());
        ++n;
    }
    std::printf("replayed %zu inputs\n", n);
    return n ? 0 : 1;
}
