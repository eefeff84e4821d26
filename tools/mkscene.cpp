// mkscene: builds a scene file (.ksd) from a short text description of
// placed things, start points and the environment.
//
//   mkscene <source.txt> <out.ksd>
//
// The source's lines are described at the top of data/sources/level01.scene.txt.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/kotWriter.h"
#include "support/ksdWriter.h"

namespace {

int Fail(const std::string& file, int line, const std::string& why)
{
    std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, why.c_str());
    return 1;
}

KsdModifier FromKot(const KotModifier& k)
{
    KsdModifier m;
    m.id = k.id;
    std::memcpy(m.value.data(), k.value, m.value.size());
    return m;
}

// A point facing yaw degrees about z (0 faces +y).
KsdStartPoint Point(uint32_t id, uint32_t order, uint32_t sector, float x, float y, float z, float yaw)
{
    KsdStartPoint p;
    p.id = id;
    p.order = order;
    p.sector = sector;
    const float a = yaw * 3.14159265f / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    p.matrix = {c, s, 0, -s, c, 0, 0, 0, 1, x, y, z};
    return p;
}

// An id, order or sector read whole and never below 0: into an unsigned
// "-1" read as 4294967295, a sector no level has, and the game refused the
// whole scene.
struct Index {
    uint32_t& value;
};
std::istream& operator>>(std::istream& in, Index i)
{
    long long v = 0;
    if (!(in >> v)) return in;
    if (v < 0 || v > 0xFFFFFFFFLL) in.setstate(std::ios::failbit);
    else i.value = static_cast<uint32_t>(v);
    return in;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkscene <source.txt> <out.ksd>\n");
        return 2;
    }
    const std::string src = argv[1];
    std::ifstream in(src);
    if (!in) {
        std::fprintf(stderr, "mkscene: cannot read %s\n", src.c_str());
        return 1;
    }
    KsdScene scene;
    std::string text;
    int lineNo = 0;
    bool inThing = false;
    while (std::getline(in, text)) {
        ++lineNo;
        size_t hash = text.find('#');
        if (hash != std::string::npos) text.resize(hash);
        const bool indented = !text.empty() && (text[0] == ' ' || text[0] == '\t');
        std::istringstream ls(text);
        std::string word;
        if (!(ls >> word)) continue;
        if (indented) {
            if (!inThing) return Fail(src, lineNo, "a modifier outside a thing");
            if (word == "frame") {
                // A stop of the thing's track: angles x, y, z, then position.
                std::array<float, 6> f{};
                for (float& v : f)
                    if (!(ls >> v)) return Fail(src, lineNo, "frame <ax ay az> <x y z>");
                if (std::string extra; ls >> extra)
                    return Fail(src, lineNo, "unexpected " + extra + " at the end of the frame line");
                scene.things.back().frames.push_back(f);
                continue;
            }
            std::string value, part;
            while (ls >> part) value += (value.empty() ? "" : " ") + part;
            bool ok = false;
            KotModifier k = kotWriter_Make(word, value, &ok);
            if (!ok) return Fail(src, lineNo, "bad modifier " + word);
            if (scene.things.back().modifiers.size() >= 128) return Fail(src, lineNo, "more than 128 modifiers");
            scene.things.back().modifiers.push_back(FromKot(k));
            continue;
        }
        inThing = false;
        if (word == "thing") {
            std::string base;
            if (!(ls >> base)) return Fail(src, lineNo, "thing <template>");
            bool ok = false;
            KotModifier k = kotWriter_Make("basedon", base, &ok);
            if (!ok) return Fail(src, lineNo, "bad template name");
            scene.things.push_back({});
            scene.things.back().modifiers.push_back(FromKot(k));
            inThing = true;
        } else if (word == "start" || word == "conversation") {
            uint32_t id, order, sector;
            float x, y, z, yaw;
            if (!(ls >> Index{id} >> Index{order} >> Index{sector} >> x >> y >> z >> yaw))
                return Fail(src, lineNo, word + " <id> <order> <sector> <x y z> <yaw>");
            (word == "start" ? scene.startPoints : scene.conversationPoints)
                .push_back(Point(id, order, sector, x, y, z, yaw));
        } else if (word == "interest") {
            // The points of one key are kept together, as the game looks
            // for them: a key seen before goes after its last point.
            KsdPlacedPoint p;
            if (!(ls >> p.key >> Index{p.sector} >> p.position[0] >> p.position[1] >> p.position[2]))
                return Fail(src, lineNo, "interest <key> <sector> <x y z>");
            auto at = scene.placedPoints.end();
            for (auto it = scene.placedPoints.begin(); it != scene.placedPoints.end(); ++it)
                if (it->key == p.key) at = it + 1;
            scene.placedPoints.insert(at, p);
        } else if (word == "fog") {
            if (!(ls >> scene.fogMode >> scene.fogStart >> scene.fogEnd >> scene.fogColour[0] >> scene.fogColour[1] >>
                  scene.fogColour[2]))
                return Fail(src, lineNo, "fog <mode> <start> <end> <r g b>");
        } else if (word == "far") {
            if (!(ls >> scene.farDistance)) return Fail(src, lineNo, "far <distance>");
        } else if (word == "music") {
            if (!(ls >> scene.musicName)) return Fail(src, lineNo, "music <name>");
        } else if (word == "ambient") {
            if (!(ls >> scene.ambientName)) return Fail(src, lineNo, "ambient <name>");
        } else {
            return Fail(src, lineNo, "unknown line " + word);
        }
        if (std::string extra; ls >> extra)
            return Fail(src, lineNo, "unexpected " + extra + " at the end of the " + word + " line");
    }
    // A folder opens but does not read: it is no empty scene.
    if (in.bad()) {
        std::fprintf(stderr, "mkscene: cannot read %s\n", src.c_str());
        return 1;
    }
    KsdFile f = ksdWriter_Write(scene);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
    if (!out) {
        std::fprintf(stderr, "mkscene: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
