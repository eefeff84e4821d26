#pragma once
// Writers of the storyteller's two list files: the scene list (.kss), one
// "scene A, B, name" line a scene, and the short list of templates (.kst),
// one template name a line; comments and raw lines for the odd cases.

#include <cstdint>
#include <string>

class KssWriter {
public:
    bool bCrLf = false;

    KssWriter& Scene(int32_t a, int32_t b, const std::string& name);
    KssWriter& Comment(const std::string& text);
    KssWriter& Raw(const std::string& line);

    std::string text;
};

class KstWriter {
public:
    bool bCrLf = false;

    KstWriter& Template(const std::string& name);
    KstWriter& Comment(const std::string& text);
    KstWriter& Raw(const std::string& line);

    std::string text;
};
