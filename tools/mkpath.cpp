// mkpath: builds a camera path file from a text list of keyframes, fitted
// into a curve as the camera's own path editor fits them.
//
//   mkpath <source.txt> <out>
//
// Each line that is not blank or a '#' comment is one keyframe:
//   <x> <y> <z> <pitch> <roll> <yaw>       (angles in degrees)

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Sim/simCamera.h"
#include "support/camPathWriter.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkpath <source.txt> <out>\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "mkpath: cannot read %s\n", argv[1]);
        return 1;
    }
    SimCamera cam;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A comment runs from '#' to the line's end; a line of blanks alone
        // (an editor's indent, the carriage return of a DOS line) is empty.
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::istringstream words(line);
        float v[6];
        for (float& f : v) words >> f;
        std::string extra;
        if (!words || words >> extra) {
            std::fprintf(stderr, "%s:%d: a keyframe is x y z pitch roll yaw\n", argv[1], number);
            return 1;
        }
        cam.position = {v[0], v[1], v[2]};
        cam.angles = {v[3], v[4], v[5]};
        if (!cam.AddKeyframe()) {
            std::fprintf(stderr, "%s:%d: too many keyframes\n", argv[1], number);
            return 1;
        }
    }
    if (in.bad()) {
        std::fprintf(stderr, "mkpath: cannot read %s\n", argv[1]);
        return 1;
    }
    if (cam.numKeyframes < 2) {
        std::fprintf(stderr, "%s: a path needs two keyframes\n", argv[1]);
        return 1;
    }
    std::vector<CamPathKeyframe> frames(cam.numKeyframes);
    static_assert(sizeof(CamPathKeyframe) == sizeof(SimCameraKeyframe));
    for (uint32_t i = 0; i < cam.numKeyframes; ++i) std::memcpy(&frames[i], &cam.aKeyframes[i], sizeof frames[i]);
    const std::vector<uint8_t> bytes = camPathWriter_Build(cam.numKeyframes, cam.pathLength, frames);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "mkpath: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
