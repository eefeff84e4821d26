/*
 * Builds chronicle and metafile text, one keyword line per call, each ended by a bare newline.
 * Calls return the writer for chaining, and lines stay in the order of the calls. Names are not
 * checked or quoted, so a comma inside one adds a field.
 */
#include "support/kscWriter.h"

#include <cstdio>

namespace {

std::string Hex(uint64_t v)
{
    char b[20];
    // Lower case with no prefix or padding: 255 gives "ff". A 64-bit value needs at most 16 digits
    // and the NUL, which fits.
    std::snprintf(b, sizeof b, "%llx", static_cast<unsigned long long>(v));
    return b;
}

}  // namespace

KscWriter& KscWriter::Location(const std::string& name, const std::string& level, const std::string& scene,
                               const std::string& map, const std::string& map2, int64_t flags)
{
    text += "location " + name + ", " + level + ", " + scene + ", " + map + ", " + map2;
    // Zero is still written, as ", 0"; only a negative value drops the token. The signed 64-bit
    // parameter lets a full 32-bit flag word such as 0xFFFFFFFF through as a positive number.
    if (flags >= 0) text += ", " + Hex(static_cast<uint64_t>(flags));
    text += '\n';
    return *this;
}

KscWriter& KscWriter::Exit(const std::string& from, uint32_t exit, const std::string& to, uint32_t entry,
                           int64_t flags)
{
    text += "exit " + from + ", " + std::to_string(exit) + ", " + to + ", " + std::to_string(entry);
    if (flags >= 0) text += ", " + Hex(static_cast<uint64_t>(flags));
    text += '\n';
    return *this;
}

KscWriter& KscWriter::Script(const std::string& className)
{
    text += "script " + className + '\n';
    return *this;
}

KscWriter& KscWriter::Portal(const std::string& location, uint32_t entry)
{
    text += "portal " + location + ", " + std::to_string(entry) + '\n';
    return *this;
}

KscWriter& KscWriter::ReviveLoc(const std::string& location, uint32_t entry)
{
    text += "reviveloc " + location + ", " + std::to_string(entry) + '\n';
    return *this;
}

KscWriter& KscWriter::Metafile(const std::string& name)
{
    text += "metafile " + name + '\n';
    return *this;
}

KscWriter& KscWriter::Flags(uint32_t flags)
{
    // Unlike the optional flags of a location or an exit, this value is always written, so 0 gives
    // "flags 0".
    text += "flags " + Hex(flags) + '\n';
    return *this;
}

KscWriter& KscWriter::Raw(const std::string& line)
{
    text += line;
    text += '\n';
    return *this;
}

KmfWriter& KmfWriter::Entry(const std::string& key, const std::string& args)
{
    text += key + ' ' + args + '\n';
    return *this;
}

KmfWriter& KmfWriter::Raw(const std::string& line)
{
    text += line;
    text += '\n';
    return *this;
}
