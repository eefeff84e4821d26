#pragma once
// A list of calls a script makes into the game, as the script fuzz target
// reads it: for each call its table, its row and the object it is called
// on, then for each argument of the row's signature a selector byte and what
// the selector needs. Missing bytes read as 0, so a cut list still calls.
//
//   self:    thing 0-7 of the world (actor, item, prop, region, weapon,
//            armor, player, container), 8 GUID 0, 9 a deleted thing, 10 the
//            current world, 11 location 1 (none); thing k carries an
//            emitter of kind SCRIPTCALL_EMITTERS[k]
//   int:     selector & 7: 0-2 the GUID of thing (selector >> 3) % 8, 3 a
//            small number (selector >> 3) - 4, 4 four raw bytes, 5 an
//            extreme (selector >> 3 picks), 6 the current world, 7 the
//            selector's high bits
//   boolean: the byte as it stands
//   float:   selector & 3: 0 four raw bytes, 1 (selector >> 2) - 8, 2 a
//            special (NaN, infinities, huge, tiny), 3 10 * (selector >> 2)
//   String:  selector & 3: 0 null, 1 template or known name (next byte
//            picks), 2 a length byte and that many bytes as characters,
//            3 a length byte and that many UTF-16 units (two bytes each)
//   float[]: 0 null, otherwise (selector - 1) % 6 elements, each a float
//            as above

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

constexpr uint8_t SCRIPTCALL_SELF_ACTOR = 0;
constexpr uint8_t SCRIPTCALL_SELF_PLAYER = 6;
constexpr uint8_t SCRIPTCALL_SELF_WORLD = 10;
// The particle emitter each thing of the world carries, by self: the three
// kinds with fields of their own (gas, fire, liquid) and shapes of the other
// families.
constexpr const char* SCRIPTCALL_EMITTERS[8] = {"gas", "fire", "liquid", "spurt", "trail", "rain", "ring", "beam"};

class ScriptCallWriter {
public:
    ScriptCallWriter& Call(uint8_t table, uint8_t row, uint8_t self)
    {
        bytes_.insert(bytes_.end(), {table, row, self});
        return *this;
    }
    ScriptCallWriter& Guid(uint8_t thing) { return U8(static_cast<uint8_t>(thing << 3)); }
    ScriptCallWriter& Small(int value) { return U8(static_cast<uint8_t>(((value + 4) << 3) | 3)); }
    ScriptCallWriter& RawInt(int32_t v)
    {
        U8(4);
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        bytes_.insert(bytes_.end(), b, b + 4);
        return *this;
    }
    ScriptCallWriter& Bool(bool b) { return U8(b ? 1 : 0); }
    ScriptCallWriter& Float(float v)
    {
        U8(0);
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        bytes_.insert(bytes_.end(), b, b + 4);
        return *this;
    }
    ScriptCallWriter& Name(uint8_t which) { return U8(1).U8(which); }
    ScriptCallWriter& Text(const std::string& s)
    {
        U8(2).U8(static_cast<uint8_t>(s.size()));
        bytes_.insert(bytes_.end(), s.begin(), s.begin() + static_cast<long>(s.size() & 0xFF));
        return *this;
    }
    ScriptCallWriter& Vector(float x, float y, float z) { return U8(4).Float(x).Float(y).Float(z); }
    ScriptCallWriter& U8(uint8_t v)
    {
        bytes_.push_back(v);
        return *this;
    }

    // An ordinary value for each argument of a signature: the actor's GUID
    // for an int, false, 1.0, the first known name, a vector of three.
    ScriptCallWriter& Ordinary(const char* signature)
    {
        for (const char* p = signature + 1; *p && *p != ')'; ++p) {
            switch (*p) {
                case 'I': Guid(0); break;
                case 'Z': Bool(false); break;
                case 'F': Float(1.0f); break;
                case 'L':
                    Name(0);
                    while (*p && *p != ';') ++p;
                    break;
                case '[':
                    Vector(10.0f, 20.0f, 0.0f);
                    ++p;
                    break;
                default: break;
            }
        }
        return *this;
    }

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};
