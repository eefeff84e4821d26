/*
 * Keeps one scratch folder per object, its path in path_. The constructor makes the folder, every
 * read and write turns its relative name into a path through Abs, and the destructor steps out of
 * the folder before deleting it. When no folder could be made path_ stays empty, which Enter and
 * the destructor check.
 */
#include "support/tempDataTree.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

TempDataTree::TempDataTree()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string base = (tmp && *tmp) ? tmp : "/tmp";
    std::string templ = base + "/corvane-tree-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable buffer with its own
    // terminating zero.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    if (mkdtemp(buf.data())) path_ = buf.data();
}

TempDataTree::~TempDataTree()
{
    Leave();
    if (path_.empty()) return;
    std::error_code ec;
    // Read-only files and folders made by a test must not keep the tree alive.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::string TempDataTree::Abs(std::string_view relative) const
{
    std::string r(relative);
    for (char& c : r)
        if (c == '\\') c = '/';
    return r.empty() ? path_ : path_ + "/" + r;
}

bool TempDataTree::Write(std::string_view relative, const void* data, size_t size)
{
    std::string p = Abs(relative);
    std::error_code ec;
    // The result is not looked at: without its parent folder the file fails to open below, and
    // that is reported.
    fs::create_directories(fs::path(p).parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    // An empty vector may hand over a null pointer, so nothing is written for size 0; the file is
    // still created or emptied.
    if (size) out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

bool TempDataTree::Write(std::string_view relative, const std::vector<uint8_t>& bytes)
{
    return Write(relative, bytes.data(), bytes.size());
}

bool TempDataTree::WriteText(std::string_view relative, std::string_view text)
{
    return Write(relative, text.data(), text.size());
}

bool TempDataTree::MakeDir(std::string_view relative)
{
    std::error_code ec;
    fs::create_directories(Abs(relative), ec);
    // An existing folder counts as success: create_directories returns false for it but leaves ec
    // clear.
    return !ec;
}

bool TempDataTree::Exists(std::string_view relative) const
{
    std::error_code ec;
    return fs::exists(Abs(relative), ec);
}

std::vector<uint8_t> TempDataTree::Read(std::string_view relative) const
{
    std::ifstream in(Abs(relative), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string TempDataTree::ReadText(std::string_view relative) const
{
    std::vector<uint8_t> b = Read(relative);
    return std::string(b.begin(), b.end());
}

bool TempDataTree::Enter()
{
    if (path_.empty()) return false;
    // A second Enter keeps the folder saved first, so Leave returns to where the test began.
    if (savedCwd_.empty()) {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) return false;
        savedCwd_ = cwd;
    }
    return chdir(path_.c_str()) == 0;
}

void TempDataTree::Leave()
{
    if (savedCwd_.empty()) return;
    if (chdir(savedCwd_.c_str()) != 0) std::perror("TempDataTree: chdir back");
    savedCwd_.clear();
}
