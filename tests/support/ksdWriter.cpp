/*
 * Turns a scene description into the bytes of a scene file and records where named fields begin.
 * ksdWriter_Write makes one pass from the header through things, sounds and points to the
 * environment, taking each count from its list. A caller then patches the resulting KsdFile by
 * field name to make a variant. The remaining functions build ready-made things and scenes to pass
 * to the writer.
 */
#include "support/ksdWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Game/Gamelib/gameTemplate.h"
#include "base/stdBytes.h"

size_t KsdFile::Offset(const std::string& field) const
{
    auto it = at.find(field);
    if (it == at.end()) {
        // A misspelt field name, or one the scene never wrote, stops the program here instead of
        // letting a test patch the wrong bytes.
        std::fprintf(stderr, "ksdWriter: no field \"%s\"\n", field.c_str());
        std::abort();
    }
    return it->second;
}

void KsdFile::PatchU32(const std::string& field, uint32_t v)
{
    size_t o = Offset(field);
    // Overwrites four bytes in place, lowest first, and never changes the file's size. The field
    // needs four bytes after it, so "end", which marks the size of the file, is for Offset only.
    for (int i = 0; i < 4; ++i) bytes[o + i] = (v >> (8 * i)) & 0xFF;
}

KsdModifier KsdModifier::Int(uint32_t id, int32_t v)
{
    KsdModifier m;
    m.id = id;
    // Going through unsigned gives a negative number its two's complement bytes: -1 becomes four
    // FF bytes. The other 28 bytes of the value stay zero.
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) m.value[i] = static_cast<uint8_t>(u >> (8 * i));
    return m;
}

KsdModifier KsdModifier::Floats(uint32_t id, float a, float b, float c)
{
    KsdModifier m;
    m.id = id;
    float f[3] = {a, b, c};
    std::memcpy(m.value.data(), f, sizeof f);  // little-endian, as the files are
    return m;
}

KsdModifier KsdModifier::Text(uint32_t id, const std::string& s)
{
    KsdModifier m;
    m.id = id;
    // The value starts zeroed, so copying at most 31 bytes always leaves a closing NUL.
    std::memcpy(m.value.data(), s.data(), s.size() < 31 ? s.size() : 31);
    return m;
}

namespace {

void WriteStart(StdByteWriter& w, const KsdStartPoint& p)
{
    // Start points and conversation points share this 60-byte record: the sector, twelve floats,
    // the id and the order.
    w.U32(p.sector);
    for (float f : p.matrix) w.F32(f);
    w.U32(p.id);
    w.U32(p.order);
}

}  // namespace

KsdFile ksdWriter_Write(const KsdScene& s)
{
    KsdFile f;
    StdByteWriter w;
    // Stores the offset of the next byte to be written, so a mark must stand directly before its
    // field. "version" lands at 4, after the tag, and "numTemplateFiles" at 76. A repeated name
    // would replace the earlier offset, which is why names inside lists carry an index.
    auto mark = [&](const std::string& name) { f.at[name] = w.Size(); };

    w.U32(s.tag);
    mark("version");
    w.U32(s.version);
    w.FixedString(s.nameA, 32);
    w.FixedString(s.nameB, 32);
    w.U32(s.sceneWord);
    mark("numTemplateFiles");
    w.U32(static_cast<uint32_t>(s.templateFiles.size()));
    for (const std::string& t : s.templateFiles) w.FixedString(t, 32);

    mark("numThings");
    w.U32(static_cast<uint32_t>(s.things.size()));
    for (size_t ti = 0; ti < s.things.size(); ++ti) {
        const KsdThing& t = s.things[ti];
        // Gives names such as "thing0.numFrames"; the index is the thing's place in the scene's
        // list.
        std::string p = "thing" + std::to_string(ti) + ".";
        mark(p + "numModifiers");
        w.U32(static_cast<uint32_t>(t.modifiers.size()));
        for (const KsdModifier& m : t.modifiers) {
            w.U32(m.id);
            w.Bytes(m.value.data(), m.value.size());
        }
        mark(p + "numFrames");
        w.U32(static_cast<uint32_t>(t.frames.size()));
        for (const auto& fr : t.frames)
            for (float v : fr) w.F32(v);
        mark(p + "numParams");
        w.U32(static_cast<uint32_t>(t.params.size()));
        for (size_t pi = 0; pi < t.params.size(); ++pi) {
            const KsdParam& pa = t.params[pi];
            mark(p + "param" + std::to_string(pi) + ".type");
            w.U32(pa.type);
            if (pa.type == 7) {
                mark(p + "param" + std::to_string(pi) + ".length");
                // The length counts the bytes of the text and no NUL follows: "hello" is stored as
                // 5 and then five bytes.
                w.U32(static_cast<uint32_t>(pa.text.size()));
                w.Bytes(pa.text.data(), pa.text.size());
            } else if ((pa.type >= 1 && pa.type <= 5) || (pa.type >= 8 && pa.type <= 11)) {
                w.U32(pa.value);
            }
        }
        mark(p + "hasModel");
        // Only a flag precedes the model, not its size, so a reader has to find the end from the
        // model's own contents. A model of the wrong length shifts every field after it.
        w.U32(t.model.empty() ? 0 : 1);
        if (!t.model.empty()) w.Bytes(t.model.data(), t.model.size());
        mark(p + "numRegionSectors");
        w.U32(static_cast<uint32_t>(t.regionSectors.size()));
        for (uint32_t r : t.regionSectors) w.U32(r);
        mark(p + "numLightValues");
        w.U32(static_cast<uint32_t>(t.lightValues.size()));
        for (uint32_t v : t.lightValues) w.U32(v);
    }

    mark("hasSounds");
    // Without sounds both lists are left out, counts included, and their names are not marked, so
    // Offset on "numPointSounds" would abort.
    w.U32(s.hasSounds ? 1 : 0);
    if (s.hasSounds) {
        mark("numSectorSounds");
        w.U32(static_cast<uint32_t>(s.sectorSounds.size()));
        for (size_t i = 0; i < s.sectorSounds.size(); ++i) {
            const KsdSectorSound& so = s.sectorSounds[i];
            w.FixedString(so.name, 32);
            w.I32(so.volume);
            w.I32(so.pan);
            w.U32(so.flags);
            mark("sectorSound" + std::to_string(i) + ".numSectors");
            w.U32(static_cast<uint32_t>(so.sectors.size()));
            for (size_t k = 0; k < so.sectors.size(); ++k) {
                mark("sectorSound" + std::to_string(i) + ".sector" + std::to_string(k));
                w.U32(so.sectors[k]);
            }
        }
        mark("numPointSounds");
        w.U32(static_cast<uint32_t>(s.pointSounds.size()));
        for (size_t i = 0; i < s.pointSounds.size(); ++i) {
            const KsdPointSound& so = s.pointSounds[i];
            w.FixedString(so.name, 32);
            w.I32(so.volume);
            w.I32(so.pan);
            w.U32(so.flags);
            for (float v : so.position) w.F32(v);
            w.F32(so.minDistance);
            w.F32(so.maxDistance);
            mark("pointSound" + std::to_string(i) + ".numSectors");
            w.U32(static_cast<uint32_t>(so.sectors.size()));
            for (size_t k = 0; k < so.sectors.size(); ++k) {
                mark("pointSound" + std::to_string(i) + ".sector" + std::to_string(k));
                w.U32(so.sectors[k]);
            }
        }
    }

    mark("numStartPoints");
    w.U32(static_cast<uint32_t>(s.startPoints.size()));
    for (size_t i = 0; i < s.startPoints.size(); ++i) {
        mark("startPoint" + std::to_string(i) + ".sector");
        WriteStart(w, s.startPoints[i]);
    }
    mark("numPlacedPoints");
    w.U32(static_cast<uint32_t>(s.placedPoints.size()));
    for (size_t i = 0; i < s.placedPoints.size(); ++i) {
        const KsdPlacedPoint& p = s.placedPoints[i];
        mark("placedPoint" + std::to_string(i) + ".sector");
        w.U32(p.sector);
        w.U32(0);  // the floor: found again on loading
        // The cast keeps the bits of a negative key. With the zeroed stretches the record comes to
        // 72 bytes.
        w.U32(static_cast<uint32_t>(p.key));
        w.Zeros(32);
        for (float v : p.position) w.F32(v);
        w.Zeros(16);
    }
    mark("numConversationPoints");
    w.U32(static_cast<uint32_t>(s.conversationPoints.size()));
    for (size_t i = 0; i < s.conversationPoints.size(); ++i) {
        mark("conversationPoint" + std::to_string(i) + ".sector");
        WriteStart(w, s.conversationPoints[i]);
    }

    // This block has no counts and a fixed size, so one mark serves for all of it: a field is
    // reached by adding its distance, for instance 80 bytes to fogMode.
    mark("environment");
    w.FixedString(s.musicName, 32);
    w.FixedString(s.ambientName, 32);
    w.U32(s.musicWord);
    w.U32(s.musicVolume);
    w.U32(s.ambientVolume);
    w.U32(s.roomType);
    w.U32(s.fogMode);
    for (float v : s.fogColour) w.F32(v);
    w.F32(s.fogStart);
    w.F32(s.fogEnd);
    w.F32(s.farDistance);
    w.U32(s.environmentWord);
    w.FixedString(s.skyModel, 32);
    w.FixedString(s.skyAnim, 32);
    mark("end");
    f.bytes = w.Data();
    return f;
}

void ksdWriter_AddTwoRoomSurroundings(KsdScene& s)
{
    // The values follow the order of the struct's members: volume 50, pan -100, flags 1, then
    // sectors 0 and 1. Reordering those members would change what is set here.
    s.sectorSounds = {{"wind.wav", 50, -100, 1, {0, 1}}};
    s.pointSounds = {{"drip.wav", 100, 100, 0, {150, 50, 10}, 5, 50, {1}}};
    KsdStartPoint p1, p2;
    p1.sector = 1;
    // Elements 9 to 11 are the position, after three axes of three floats, so this moves the point
    // to x 150 and leaves its axes alone.
    p1.matrix[9] = 150;
    p1.id = 4;
    p1.order = 1;
    // Both points have id 4, but the first in the list has order 1 and the second order 0, so list
    // position and order disagree.
    p2.id = 4;
    s.startPoints = {p1, p2};
    KsdPlacedPoint pl;
    pl.sector = 1;
    pl.position = {150, 60, 0};
    s.placedPoints = {pl};
    s.conversationPoints = {p2};
    s.musicName = "theme.mp3";
    s.ambientName = "hum.wav";
    s.roomType = 3;
    s.fogMode = 1;
    s.fogColour = {10, 20, 30};
    s.fogStart = 100;
    s.fogEnd = 900;
}

KsdThing ksdWriter_Thing(uint32_t kind, int32_t sector, float x)
{
    KsdThing t;
    t.modifiers = {KsdModifier::Int(TEMPLATE_MOD_TYPE, static_cast<int32_t>(kind)),
                   KsdModifier::Int(TEMPLATE_MOD_SECTOR, sector), KsdModifier::Floats(TEMPLATE_MOD_POSITION, x, 50, 0)};
    return t;
}

KsdThing ksdWriter_Placed(const char* templateName, int32_t sector, float x)
{
    KsdThing t;
    // The kind modifier is not written; the template's name stands in its place.
    t.modifiers = {KsdModifier::Text(TEMPLATE_MOD_BASEDON, templateName), KsdModifier::Int(TEMPLATE_MOD_SECTOR, sector),
                   KsdModifier::Floats(TEMPLATE_MOD_POSITION, x, 50, 0)};
    return t;
}

KsdThing ksdWriter_FullProp(int32_t sector, float x)
{
    KsdThing t = ksdWriter_Thing(2, sector, x);
    t.frames = {{0, 0, 90, x, 50, 0}, {0, 0, 0, x + 10, 50, 0}};
    // Types 0 and 6 store the type word alone, 1 and 11 add a value, and 7 adds a length and text.
    // Together the five take 4 + 8 + 13 + 4 + 8 = 37 bytes.
    t.params = {{0, 0, ""}, {1, 42, ""}, {7, 0, "hello"}, {6, 0, ""}, {11, 3, ""}};
    t.lightValues = {0xFFFFFFFF, 0x80808080, 0};
    return t;
}

std::vector<uint8_t> ksdWriter_BoxModel()
{
    StdByteWriter m;
    m.U32(1);
    m.FixedString("box", 32);
    m.U32(3);
    m.U32(1);
    m.U16(1);
    m.U32(0);
    // The contents are zeros, but their length has to agree with the counts above: the 3 written
    // there is the 3 multiplied here. The whole model is 264 bytes.
    m.Zeros(3 * 40 + 6 + 28 + 24);
    m.U32(2);
    m.Zeros(32);
    return m.Data();
}

KsdScene ksdWriter_TwoRoomScene()
{
    KsdScene s;
    s.version = 9;
    s.nameA = "hall";
    s.nameB = "night";
    KsdThing region = ksdWriter_Thing(3, 0, 100);
    region.regionSectors = {0, 1};
    // The order fixes the field names: the region is "thing1", so its sector count is patched as
    // "thing1.numRegionSectors".
    s.things = {ksdWriter_FullProp(1, 150), region, ksdWriter_Thing(2, 0, 20)};
    ksdWriter_AddTwoRoomSurroundings(s);
    return s;
}
