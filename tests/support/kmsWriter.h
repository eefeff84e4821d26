#pragma once
// Writer of motion sets (.kms): motion, tag and mouth lines, plus any raw
// line a test wants to show a reader fault with.

#include <string>
#include <vector>

class KmsWriter {
public:
    KmsWriter& Line(const std::string& line);
    KmsWriter& Comment(const std::string& text) { return Line(";" + text); }
    // MOTION ANIM [FLAGWORD ...]
    KmsWriter& Motion(const std::string& motion, const std::string& anim, const std::vector<std::string>& flags = {});
    // tag NAME BONE, with the offset when given
    KmsWriter& Tag(const std::string& name, int bone);
    KmsWriter& Tag(const std::string& name, int bone, float x, float y, float z);
    // mouth LETTER BONE (X,Y,Z)
    KmsWriter& Mouth(char letter, int bone, float x, float y, float z);

    std::string text;  // lines end in "\n"; set crlf for "\r\n"
    bool crlf = false;

    bool WriteFile(const std::string& path) const;
};
