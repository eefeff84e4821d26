#pragma once
// A temporary data tree for tests: a fresh folder under $TMPDIR (or /tmp),
// files written into it by relative path (either separator; parent folders
// are made), and everything removed when the object goes away.
//
//     TempDataTree tree;
//     tree.WriteText("Ui\\TitleScreen.kui", "menu\n");
//     stdFile_SetRoot(1, tree.Path().c_str(), 1);

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TempDataTree {
public:
    TempDataTree();
    ~TempDataTree();
    TempDataTree(const TempDataTree&) = delete;
    TempDataTree& operator=(const TempDataTree&) = delete;

    // Absolute path of the tree's folder (no trailing separator).
    const std::string& Path() const { return path_; }
    // Absolute path of a relative name, "\" turned into "/".
    std::string Abs(std::string_view relative) const;

    bool Write(std::string_view relative, const void* data, size_t size);
    bool Write(std::string_view relative, const std::vector<uint8_t>& bytes);
    bool WriteText(std::string_view relative, std::string_view text);
    bool MakeDir(std::string_view relative);
    bool Exists(std::string_view relative) const;
    std::vector<uint8_t> Read(std::string_view relative) const;
    std::string ReadText(std::string_view relative) const;

    // Makes the tree the current folder until Leave or destruction.
    bool Enter();
    void Leave();

private:
    std::string path_;
    std::string savedCwd_;
};
