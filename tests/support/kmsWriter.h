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

// Test data in the file layer's memory files, as the data tree holds it: an
// empty animation of the given length as "3D/Anims/NAME.kad", and a set as
// "3D/Motions/NAME.kms".
void kmsWriter_PutAnimation(const std::string& name, float frames = 15.0f);
void kmsWriter_PutSet(const std::string& name, const KmsWriter& w);
// A set of the named motions, each playing an animation of its own name, of
// 15 frames, put in the memory files as above.
KmsWriter kmsWriter_OwnAnimations(const std::vector<std::string>& motions);
