#pragma once
// Writer of template files (.kot), for fixtures and the sample data tree.
//
// KotWriter collects templates with their modifiers and lays the file out as
// the game reads it: header, index, then each modifier list. Helpers break a
// file on purpose (a wrong version, an offset past the end) for tests of the
// reader's refusals.

#include <cstdint>
#include <string>
#include <vector>

#include "Gameutil/gameutilTemplate.h"

struct KotModifier {
    uint32_t id = 0;
    uint8_t value[32] = {};

    static KotModifier Int(uint32_t id, int32_t v);
    static KotModifier Float(uint32_t id, float v);
    static KotModifier Vector(uint32_t id, float x, float y, float z);
    static KotModifier Floats4(uint32_t id, float a, float b, float c, float d);
    static KotModifier String(uint32_t id, const std::string& s);  // cut to 31 + NUL
    static KotModifier RawString(uint32_t id, const std::string& s);  // 32 bytes, no NUL when full
};

struct KotTemplate {
    std::string name;  // written as 32 bytes; a 32-character name has no NUL
    std::vector<KotModifier> modifiers;
    int64_t offsetOverride = -1;  // when >= 0, the index points here instead
};

class KotWriter {
public:
    uint32_t firstWord = 0;
    uint32_t version = 1;
    std::vector<KotTemplate> templates;

    KotTemplate& Add(const std::string& name);
    std::vector<uint8_t> Build() const;
    bool WriteFile(const std::string& path) const;
};

// A modifier by its name, the value given as text and read by the modifier's
// definition: "7.5", "1 2 3", "guard.kod". Sets ok false for an unknown name
// or a value that does not read.
KotModifier kotWriter_Make(const std::string& name, const std::string& value, bool* ok = nullptr);

// The same as the game's own modifier record.
struct GameTemplateModifier;
GameTemplateModifier kotWriter_MakeMod(const std::string& name, const std::string& value);

// Parses the text source of the sample tree: "template <name>" opens a
// template; "<modifier name> <value...>" adds a modifier, its value read by
// the modifier's definition (text, int, float, vector, 4 floats). '#' starts a
// comment. Returns false on the first bad line with what is wrong in error
// and the line's number in errorLine (when one is given).
bool kotWriter_ParseSource(const std::string& text, KotWriter& out, std::string& error, int* errorLine = nullptr);
