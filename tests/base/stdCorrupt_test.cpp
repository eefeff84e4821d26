// The library's readers handed damaged files: archives, bitmaps, fonts and
// profile text, each made by its writer and then cut, flipped and given
// impossible counts, offsets and lengths.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/stdBitmap.h"
#include "base/stdBytes.h"
#include "base/stdFile.h"
#include "base/stdFont.h"
#include "base/stdKob.h"
#include "platform/platFile.h"
#include "platform/platProfile.h"
#include "support/kfdWriter.h"
#include "support/kobWriter.h"
#include "support/testCorrupt.h"
#include "support/tgaWriter.h"

namespace {

// The third member holds zero bytes and a newline, an extra field and a comment, so that parts of
// variable length are there to be damaged.
std::vector<uint8_t> Archive()
{
    KobWriterMember extra;
    extra.name = "x.bin";
    extra.data = {0, 1, 2, 3, 0, 'a', '\n', 0, 0};
    extra.extra = {0x55, 0x54, 0x01, 0x00, 0x07};
    extra.comment = "comment";
    return KobWriter()
        .AddText("Materials/Stone.kam", "texture stone.tga\n")
        .AddText("strings\\game.kls", "KEY text\r\nOTHER more text\r\n")
        .Add(extra)
        .Build();
}

// Opens the archive and reads every member it lists to its end.
bool ReadArchive(const std::vector<uint8_t>& bytes)
{
    // The name is needed for the open alone: the members are read through k after the memory file
    // is gone.
    platFile_AddMemoryFile("dmg.kob", bytes.data(), bytes.size());
    StdKob* k = stdKob_Open("dmg.kob", 4);
    platFile_RemoveMemoryFile("dmg.kob");
    if (!k) return false;
    bool ok = true;
    // A damaged count can claim far more than the three members written; 16 bounds the work.
    for (uint32_t i = 0; i < k->numEntries && i < 16; ++i) {
        StdKobMember* m = stdKob_OpenMember(k, k->aEntries[i].name);
        if (!m) {
            // One member that does not open makes the result false, and the rest are still read.
            ok = false;
            continue;
        }
        uint8_t buf[64];
        uint32_t total = 0, n;
        while ((n = stdKob_Read(buf, 1, sizeof buf, m)) > 0 && total < (1u << 20)) total += n;
        // A stored member cannot be longer than the archive around it, so a larger total would
        // mean bytes from elsewhere.
        EXPECT_LE(total, bytes.size());
        stdKob_CloseMember(m);
    }
    stdKob_Close(k);
    return ok;
}

// Both bitmap readers: each pixel type of the library's loader.
bool ReadTga(const std::vector<uint8_t>& bytes)
{
    platFile_AddMemoryFile("Ui/Materials/dmg.tga", bytes.data(), bytes.size());
    bool ok = true;
    // A type that fails does not end the loop, so the damaged file goes through the loader once
    // for each pixel type.
    for (uint32_t type = 0; type < STDBITMAP_NUM_TYPES; ++type) {
        StdBitmap* bm = stdBitmap_Load("dmg.tga", type, FILE_CATEGORY_MATERIALS);
        ok = ok && bm;
        if (bm) stdBitmap_Release(bm);
    }
    platFile_RemoveMemoryFile("Ui/Materials/dmg.tga");
    return ok;
}

std::vector<uint8_t> Font()
{
    KfdFontSource f;
    f.lineHeight = 9;
    f.glyphs['A'] = kfdWriter_MakeGlyph(3, 5, 200, 4);
    f.glyphs['b'] = kfdWriter_MakeGlyph(2, 7, 90, 3, -1, -2);
    f.glyphs[' '].advance = 3;
    return kfdWriter_Write(f);
}

bool ReadFont(const std::vector<uint8_t>& bytes)
{
    StdByteReader r(bytes.data(), bytes.size());
    StdFont* f = stdFont_Read(r);
    if (f) stdFont_Free(f);
    return f != nullptr;
}

// Accepts whatever it is given and checks a fixed point instead: the text written from the first
// parse must parse and write back to itself.
bool ReadProfile(const std::vector<uint8_t>& bytes)
{
    PlatProfileFile doc;
    doc.Parse(std::string(bytes.begin(), bytes.end()));
    for (const std::string& s : doc.Sections()) doc.Find(s.c_str(), "width");
    PlatProfileFile again;
    again.Parse(doc.Text());
    EXPECT_EQ(again.Text(), doc.Text());
    return true;
}

class StdCorrupt : public testing::TestWithParam<TestCorruptReader> {
protected:
    void SetUp() override
    {
        // Bitmaps are loaded through file categories, so the files start first and shut down last.
        stdFile_Startup();
        stdBitmap_Startup();
    }
    void TearDown() override
    {
        stdBitmap_Shutdown();
        stdFile_Shutdown();
    }
};

// Unlike the plain pattern, this one has its top row first and an identification field, whose
// length decides where the pixels begin.
std::vector<uint8_t> TopFirst24()
{
    TgaWriteOptions top;
    top.bits = 24;
    top.topFirst = true;
    top.id = "identification";
    return tgaWriter_Write(tgaWriter_MakePattern(6, 4), top);
}

// Puts CRLF line ends, spaces round an equals sign and a quoted value before the parser.
std::vector<uint8_t> Profile()
{
    const std::string t = "[Options]\r\nwidth=640\r\nheight = 480\r\nname=\"Quoted Name\"\r\n[Keys]\r\nkey=0A0B0C\r\n";
    return std::vector<uint8_t>(t.begin(), t.end());
}

// Each row pairs a maker of good bytes with the reader that takes them; both bitmap rows share
// ReadTga.
const TestCorruptReader kReaders[] = {
    {"archive", Archive, ReadArchive},
    {"bitmap", [] { return tgaWriter_Write(tgaWriter_MakePattern(5, 3)); }, ReadTga},
    {"24-bit bitmap", TopFirst24, ReadTga},
    {"font", Font, ReadFont},
    {"profile", Profile, ReadProfile, false, false},
};

}  // namespace

TEST_P(StdCorrupt, IsReadWithinItsBytes) { testCorrupt_Check(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Readers, StdCorrupt, testing::ValuesIn(kReaders), testCorrupt_TestName);
