/*
 * Composes motion set lines as text, which then goes to a disk file or, together with empty
 * animations, to the file layer's memory files. Each line maker ends in Line, so the line ends are
 * decided in one place.
 */
#include "support/kmsWriter.h"

#include <cstdio>

#include "platform/platFile.h"
#include "support/kadWriter.h"

static std::string Num(float v) {
    // %g gives at most six significant digits and no trailing zeros: 15.0 becomes "15", 0.25 stays
    // "0.25".
    char b[32];
    std::snprintf(b, sizeof(b), "%g", v);
    return b;
}

KmsWriter& KmsWriter::Line(const std::string& line) {
    text += line;
    // crlf is read at each call, so set it before the first line; lines already added keep their
    // end.
    text += crlf ? "\r\n" : "\n";
    return *this;
}

KmsWriter& KmsWriter::Motion(const std::string& motion, const std::string& anim, const std::vector<std::string>& flags) {
    std::string l = motion + "\t" + anim;
    for (const std::string& f : flags) l += " " + f;
    return Line(l);
}

KmsWriter& KmsWriter::Tag(const std::string& name, int bone) { return Line("tag " + name + " " + std::to_string(bone)); }

KmsWriter& KmsWriter::Tag(const std::string& name, int bone, float x, float y, float z) {
    return Line("tag " + name + " " + std::to_string(bone) + " " + Num(x) + " " + Num(y) + " " + Num(z));
}

KmsWriter& KmsWriter::Mouth(char letter, int bone, float x, float y, float z) {
    return Line(std::string("mouth ") + letter + " " + std::to_string(bone) + " (" + Num(x) + "," + Num(y) + "," +
                Num(z) + ")");
}

bool KmsWriter::WriteFile(const std::string& path) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose runs first, so the file is closed after a short write too, and a failed flush counts
    // as failure.
    return std::fclose(f) == 0 && ok;
}

void kmsWriter_PutAnimation(const std::string& name, float frames) {
    KadAnimation a;
    a.duration = frames;
    const std::vector<uint8_t> bytes = kadWriter_Write(a);
    platFile_AddMemoryFile(("3D/Anims/" + name + ".kad").c_str(), bytes.data(), bytes.size());
}

void kmsWriter_PutSet(const std::string& name, const KmsWriter& w) {
    platFile_AddMemoryFile(("3D/Motions/" + name + ".kms").c_str(), w.text.data(), w.text.size());
}

KmsWriter kmsWriter_OwnAnimations(const std::vector<std::string>& motions) {
    KmsWriter w;
    for (const std::string& m : motions) {
        kmsWriter_PutAnimation(m);
        w.Motion(m, m);
    }
    return w;
}
