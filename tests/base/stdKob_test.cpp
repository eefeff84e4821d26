/*
 * Exercises the reader of zip-format archives: which archives open, which members are listed, and
 * how reads, lines, seeks and the end flag behave on stored and deflated members. Most tests build
 * an archive in memory with KobWriter, spoil chosen header fields at the offsets KobLayout
 * reports, and open the result through OpenBytes; the sparse 2 GiB archive and those of the zip
 * tool go through real files. The order of calls is open the archive, open members, read, close
 * the members, close the archive. What the reader logs is caught from stderr, so a capture has to
 * begin before the call that reports.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/stdDebug.h"
#include "base/stdKob.h"
#include "platform/platFile.h"
#include "support/kobWriter.h"
#include "support/tempDataTree.h"

namespace {

// The bytes come without a terminating NUL, so Bytes("AAAA") is four bytes long.
std::vector<uint8_t> Bytes(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Archives under test are handed over as memory files: no disk involved.
StdKob* OpenBytes(const std::vector<uint8_t>& bytes, uint32_t slots = 32)
{
    // The name is registered just long enough to be opened. The archive has to stay readable after
    // the removal, and after the caller's bytes are gone too, since many callers pass a temporary
    // vector that dies before the first member is read. Removing the name also lets the next test
    // use it again.
    platFile_AddMemoryFile("test.kob", bytes.data(), bytes.size());
    StdKob* k = stdKob_Open("test.kob", slots);
    platFile_RemoveMemoryFile("test.kob");
    return k;
}

std::string ReadMember(StdKob* k, const char* name)
{
    StdKobMember* m = stdKob_OpenMember(k, name);
    // A marker, not an empty string, so that a member that is missing can be told from one that is
    // there and holds nothing.
    if (!m) return "<none>";
    std::string s;
    // A small odd size makes longer members take several reads, the last of them usually short:
    // "torch" fits in one, "second" too, but "other member" would need two.
    char buf[7];
    uint32_t n;
    while ((n = stdKob_Read(buf, 1, sizeof buf, m)) > 0) s.append(buf, n);
    stdKob_CloseMember(m);
    return s;
}

}  // namespace

TEST(StdKob, MembersAreFoundWithoutCaseAndWithEitherSeparator)
{
    StdKob* k = OpenBytes(KobWriter()
                              .AddText("ui/Materials/Torch.kam", "torch")
                              .AddText("misc/dup.txt", "first")
                              .AddText("MISC/DUP.TXT", "second")
                              .Build());
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->numEntries, 3u);
    // Names are kept in lower case with backslashes, whatever the archive holds; a lookup gets the
    // same treatment, so both spellings below match.
    EXPECT_STREQ(k->aEntries[0].name, "ui\\materials\\torch.kam");
    EXPECT_EQ(ReadMember(k, "UI\\MATERIALS\\torch.KAM"), "torch");
    EXPECT_EQ(ReadMember(k, "ui/materials/torch.kam"), "torch");
    EXPECT_EQ(ReadMember(k, "Misc\\Dup.txt"), "first");  // the first of equal names
    EXPECT_STREQ(k->aEntries[2].name, "misc\\dup.txt");  // the second stays listed
    EXPECT_EQ(ReadMember(k, "torch.kam"), "<none>");
    // A name longer than any that can be listed is simply not found.
    EXPECT_EQ(stdKob_OpenMember(k, std::string(200, 'x').c_str()), nullptr);
    stdKob_Close(k);
}

TEST(StdKob, DataStartsAfterTheLocalHeadersOwnExtraField)
{
    KobWriterMember a;
    a.name = "a.bin";
    a.data = Bytes("AAAA");
    a.extra = {0x55, 0x54, 0x01, 0x00, 0x07};                       // central: 5 bytes
    // The data starts 30 bytes of header, 5 of name and 11 of extra field after the local header,
    // at 46. Going by the central record's 5 bytes of extra field would give 40, and the member
    // would read as 1, 2, 3, 4 from inside the extra field.
    a.localExtra = {0x55, 0x54, 0x05, 0x00, 0x07, 1, 2, 3, 4, 9, 9}; // local: 11 bytes
    a.bOwnLocalExtra = true;
    // The comment lies between this central record and the next, so b.bin is found only if both
    // the extra field and the comment are stepped over.
    a.comment = "member comment";
    KobWriterMember b;
    b.name = "b.bin";
    b.data = Bytes("BBBBBB");
    b.extra = {1, 2, 3};
    StdKob* k = OpenBytes(KobWriter().Add(a).Add(b).Build());
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(ReadMember(k, "a.bin"), "AAAA");
    EXPECT_EQ(ReadMember(k, "b.bin"), "BBBBBB");
    stdKob_Close(k);
}

TEST(StdKob, TwoMembersReadAlternatelyYieldTheirOwnBytes)
{
    std::string x, y;
    for (int i = 0; i < 300; ++i) {
        x += static_cast<char>('a' + i % 26);
        y += static_cast<char>('0' + i % 10);
    }
    StdKob* k = OpenBytes(KobWriter().AddText("x", x).AddText("y", y).Build());
    ASSERT_NE(k, nullptr);
    StdKobMember* mx = stdKob_OpenMember(k, "x");
    StdKobMember* my = stdKob_OpenMember(k, "y");
    ASSERT_TRUE(mx && my);
    std::string gx, gy;
    for (int i = 0; i < 100; ++i) {
        char c[3];
        // One item of three bytes here and three items of one byte below move the same distance;
        // the result counts items, not bytes, hence 1 and 3.
        ASSERT_EQ(stdKob_Read(c, 3, 1, mx), 1u);
        gx.append(c, 3);
        ASSERT_EQ(stdKob_Read(c, 1, 3, my), 3u);
        gy.append(c, 3);
    }
    EXPECT_EQ(gx, x);
    EXPECT_EQ(gy, y);
    char c;
    // Both members have now given exactly their 300 bytes. Only the one that is asked for more
    // gets its end flag set, which shows that the flag belongs to the member and not to the
    // archive.
    EXPECT_EQ(stdKob_Read(&c, 1, 1, mx), 0u);
    EXPECT_EQ(stdKob_Eof(mx), 1);
    EXPECT_EQ(stdKob_Eof(my), 0);
    stdKob_CloseMember(mx);
    stdKob_CloseMember(my);
    stdKob_Close(k);
}

TEST(StdKob, LinesAndTheEndFlag)
{
    StdKob* k = OpenBytes(KobWriter().AddText("t.txt", "first\nz").AddText("one", "Q").Build());
    ASSERT_NE(k, nullptr);
    StdKobMember* m = stdKob_OpenMember(k, "t.txt");
    char line[64];
    ASSERT_NE(stdKob_Gets(line, sizeof line, m), nullptr);
    EXPECT_STREQ(line, "first\n");
    ASSERT_NE(stdKob_Gets(line, sizeof line, m), nullptr);
    EXPECT_STREQ(line, "z");  // a last line of one character, no newline
    // The flag is still clear although the line ended for want of more bytes; the C library's
    // fgets would have set it here. A loop that tests the flag before using the line therefore
    // keeps its last line.
    EXPECT_EQ(stdKob_Eof(m), 0);
    EXPECT_EQ(stdKob_Gets(line, sizeof line, m), nullptr);
    EXPECT_EQ(stdKob_Eof(m), 1);
    stdKob_CloseMember(m);

    m = stdKob_OpenMember(k, "one");
    char c = 0;
    EXPECT_EQ(stdKob_Read(&c, 1, 1, m), 1u);
    EXPECT_EQ(c, 'Q');
    // Taking the last byte is not yet the end: the flag needs a read that comes up short.
    EXPECT_EQ(stdKob_Eof(m), 0);
    EXPECT_EQ(stdKob_Read(&c, 1, 1, m), 0u);
    EXPECT_EQ(stdKob_Eof(m), 1);
    stdKob_CloseMember(m);
    stdKob_Close(k);
}

TEST(StdKob, WideLinesStayInsideTheMember)
{
    // "hi\n" in 16-bit characters, then one odd byte.
    std::vector<uint8_t> wide = {'h', 0, 'i', 0, '\n', 0, 'x', 0, '!'};
    StdKob* k = OpenBytes(KobWriter().Add("w.txt", wide).Build());
    StdKobMember* m = stdKob_OpenMember(k, "w.txt");
    char16_t line[16];
    ASSERT_NE(stdKob_GetWs(line, 16, m), nullptr);
    EXPECT_EQ(std::u16string(line), u"hi\n");
    ASSERT_NE(stdKob_GetWs(line, 16, m), nullptr);
    EXPECT_EQ(std::u16string(line), u"x");
    // Three characters of line one and the x make 8 bytes. The ninth byte is half a character, so
    // the next call returns null and must not borrow the other half from what follows the member
    // in the archive.
    EXPECT_EQ(stdKob_Tell(m), 8);
    EXPECT_EQ(stdKob_GetWs(line, 16, m), nullptr);  // a lone byte is no character
    EXPECT_EQ(stdKob_Eof(m), 1);
    stdKob_CloseMember(m);
    stdKob_Close(k);
}

TEST(StdKob, SeeksKeepTheEndFlagAndRefuseBadTargets)
{
    StdKob* k = OpenBytes(KobWriter().AddText("pad", "PPPP").AddText("m", "0123456789").Build());
    StdKobMember* m = stdKob_OpenMember(k, "m");
    char b[4] = {};
    EXPECT_EQ(stdKob_Seek(m, 0, 2), 1);
    // Unlike a read that takes exactly the last byte, a seek to the end sets the flag at once.
    EXPECT_EQ(stdKob_Eof(m), 1);
    EXPECT_EQ(stdKob_Seek(m, 0, 0), 1);
    EXPECT_EQ(stdKob_Eof(m), 1);  // a seek never clears the flag
    EXPECT_EQ(stdKob_Read(b, 1, 2, m), 2u);
    EXPECT_EQ(std::string(b, 2), "01");

    // Origins are 0 for the start, 1 for the current position and 2 for the end. Any other is
    // refused with 0, and the position stays where it was.
    EXPECT_EQ(stdKob_Seek(m, 5, 3), 0);
    EXPECT_EQ(stdKob_Tell(m), 2);
    // Before the member lie another member's bytes: never reachable.
    EXPECT_EQ(stdKob_Seek(m, -3, 1), 0);
    // Both targets are one byte before the start: 2 - 3 and 10 - 11 give -1. The member "pad" is
    // there so that such a position would hold real bytes of the archive.
    EXPECT_EQ(stdKob_Seek(m, -11, 2), 0);
    EXPECT_EQ(stdKob_Tell(m), 2);
    EXPECT_EQ(stdKob_Seek(m, -3, 2), 1);
    EXPECT_EQ(stdKob_Read(b, 1, 4, m), 3u);
    EXPECT_EQ(std::string(b, 3), "789");
    // A target past the end is accepted, unlike one before the start; the read after it just gives
    // nothing.
    EXPECT_EQ(stdKob_Seek(m, 20, 0), 1);
    EXPECT_EQ(stdKob_Read(b, 1, 1, m), 0u);
    stdKob_CloseMember(m);
    stdKob_Close(k);
}

TEST(StdKob, MemberSlotsRunOut)
{
    StdKob* k = OpenBytes(KobWriter().AddText("a", "a").Build(), 2);
    // Each open takes a slot of its own, even for the same member, so two opens use up an archive
    // opened with two slots.
    StdKobMember* m1 = stdKob_OpenMember(k, "a");
    StdKobMember* m2 = stdKob_OpenMember(k, "a");
    ASSERT_TRUE(m1 && m2);
    EXPECT_EQ(stdKob_OpenMember(k, "a"), nullptr);
    stdKob_CloseMember(m1);
    StdKobMember* m3 = stdKob_OpenMember(k, "a");
    // The closed slot is handed out again at the same address, so a pointer kept after the close
    // would refer to somebody else's open member.
    EXPECT_EQ(m3, m1);
    stdKob_CloseMember(m2);
    stdKob_CloseMember(m3);
    stdKob_Close(k);
}

TEST(StdKob, AnEndRecordAnnouncing25000EntriesKeepsTheFirst20000)
{
    KobWriter w;
    for (int i = 0; i < 25000; ++i) w.AddText("f" + std::to_string(i), "");
    StdKob* k = OpenBytes(w.Build());
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->numEntries, 20000u);
    EXPECT_EQ(ReadMember(k, "f19999"), "");
    EXPECT_EQ(stdKob_OpenMember(k, "f20000"), nullptr);
    stdKob_Close(k);
}

TEST(StdKob, WhatIsLeftOutIsReportedWithTheArchiveAndTheMember)
{
    KobWriterMember packed;
    packed.name = "Sounds/packed.wav";
    packed.data = Bytes("xxxx");
    packed.method = 12;  // bzip2: not read
    KobWriter w;
    w.Add(packed).AddText(std::string(130, 'n'), "long").AddText("after", "kept");
    testing::internal::CaptureStderr();
    StdKob* k = OpenBytes(w.Build());
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(k, nullptr);
    // Members left out take no entry, so the one that is kept is also the only one counted.
    EXPECT_EQ(k->numEntries, 1u);
    EXPECT_EQ(ReadMember(k, "after"), "kept");  // records after them are still read whole
    stdKob_Close(k);
    // The report spells the name as the archive does, capital and slash included, not in the
    // lower-case form used for lookups.
    EXPECT_NE(log.find("test.kob(0): member Sounds/packed.wav is compressed (method 12)"), std::string::npos) << log;
    EXPECT_NE(log.find("test.kob(0): a member's name is longer than 127 characters"), std::string::npos) << log;
    EXPECT_EQ(log.find("stdKob.cpp"), std::string::npos) << "the line starts with the archive, not our source: " << log;

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* logged;
    };
    KobWriter commented;
    commented.AddText("a.txt", "alpha");
    commented.SetArchiveComment("packed by hand");
    const Case refused[] = {
        {"a comment", commented.Build(), "test.kob(0): the archive ends in a comment"},
        {"no archive", Bytes("plain text, renamed to .kob by mistake"), "test.kob(0): not an archive"},
    };
    for (const Case& c : refused) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(OpenBytes(c.bytes), nullptr) << c.what;
        log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << ": " << log;
    }
}

TEST(StdKob, MembersOfTwoGibibytesOrMoreAreLeftOut)
{
    // Member positions are signed 32-bit. The archive is a sparse file: the
    // big member's bytes are a hole the size of the member.
    const uint32_t bigSize = 0x80000000u;
    KobLayout lay;
    std::vector<uint8_t> b = KobWriter().AddText("small.txt", "small").AddText("big.bin", "").Build(&lay);
    // In a central record the packed size is at offset 20 and the full size at 24. For a stored
    // member they are the same, so both are changed. The member was built empty and last, so its
    // data would begin exactly where the directory now stands, which is where the hole goes.
    kobWriter_Patch32(b, lay.central[1] + 20, bigSize);
    kobWriter_Patch32(b, lay.central[1] + 24, bigSize);
    // The end record holds the directory's offset at 16; it has to move by the size of the hole or
    // the archive would be refused as a whole, not just this member.
    kobWriter_Patch32(b, lay.endRecord + 16, static_cast<uint32_t>(lay.directory + bigSize));
    TempDataTree tree;
    const std::string path = tree.Abs("big.kob");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(b.data(), 1, lay.directory, f), lay.directory);
    // Seeking ahead and writing there leaves the hole. The patched directory and the end record go
    // behind it, so the file is over 2 GiB long while few bytes are really written.
    ASSERT_EQ(fseeko(f, static_cast<off_t>(lay.directory) + bigSize, SEEK_SET), 0);
    ASSERT_EQ(std::fwrite(b.data() + lay.directory, 1, b.size() - lay.directory, f), b.size() - lay.directory);
    ASSERT_EQ(std::fclose(f), 0);

    testing::internal::CaptureStderr();
    StdKob* k = stdKob_Open(path.c_str(), 32);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->numEntries, 1u);
    EXPECT_EQ(ReadMember(k, "small.txt"), "small");
    EXPECT_EQ(stdKob_OpenMember(k, "big.bin"), nullptr);
    stdKob_Close(k);
    EXPECT_NE(log.find("big.kob(0): member big.bin is 2 GiB or larger"), std::string::npos) << log;
}

TEST(StdKob, MalformedArchivesAreRefusedWhole)
{
    auto base = [](KobLayout* lay) {
        return KobWriter().AddText("a.txt", "alpha").AddText("b.txt", "bravo").Build(lay);
    };
    KobLayout lay;
    const std::vector<uint8_t> good = base(&lay);
    struct Case {
        const char* what;
        // Changes a fresh copy of the good archive in place. The layout describes the unspoilt
        // bytes, so its offsets hold as long as nothing is inserted ahead of them.
        void (*patch)(std::vector<uint8_t>&, const KobLayout&);
    };
    const Case cases[] = {
        {"trailing comment", [](std::vector<uint8_t>& b, const KobLayout& l) {
             // The length field and the bytes agree, so this is a well-formed zip file with a
             // comment, and it is refused all the same.
             kobWriter_Patch16(b, l.endRecord + 20, 3);
             b.insert(b.end(), {'a', 'b', 'c'});
         }},
        {"no end signature", [](std::vector<uint8_t>& b, const KobLayout& l) { b[l.endRecord] = 'X'; }},
        {"directory past the end", [](std::vector<uint8_t>& b, const KobLayout& l) {
             kobWriter_Patch32(b, l.endRecord + 16, 0x7FFFFFFF);
         }},
        {"more records than the directory holds", [](std::vector<uint8_t>& b, const KobLayout& l) {
             // The end record's entry count goes from 2 to 500 while the directory still holds two
             // records.
             kobWriter_Patch16(b, l.endRecord + 8, 500);
         }},
        {"member data past the end", [](std::vector<uint8_t>& b, const KobLayout& l) {
             // The packed size becomes 256 MiB in an archive of a few hundred bytes.
             kobWriter_Patch32(b, l.central[1] + 20, 0x10000000);
         }},
        {"local header past the end", [](std::vector<uint8_t>& b, const KobLayout& l) {
             kobWriter_Patch32(b, l.central[0] + 42, 0xFFFFFFF0);
         }},
        {"name running past the directory", [](std::vector<uint8_t>& b, const KobLayout& l) {
             kobWriter_Patch16(b, l.central[1] + 28, 60000);
         }},
        {"extra field running past the directory", [](std::vector<uint8_t>& b, const KobLayout& l) {
             kobWriter_Patch16(b, l.central[1] + 30, 200);
         }},
        {"empty name", [](std::vector<uint8_t>& b, const KobLayout& l) {
             kobWriter_Patch16(b, l.central[0] + 28, 0);
         }},
        {"NUL inside a name", [](std::vector<uint8_t>& b, const KobLayout& l) { b[l.central[0] + 46 + 1] = 0; }},
        {"shorter than an end record", [](std::vector<uint8_t>& b, const KobLayout&) { b.resize(10); }},
    };
    {
        // The unspoilt bytes must open first; otherwise a refusal below could come from something
        // other than the patch.
        StdKob* k = OpenBytes(good);
        ASSERT_NE(k, nullptr);
        stdKob_Close(k);
    }
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.patch(bytes, lay);
        StdKob* k = OpenBytes(bytes);
        EXPECT_EQ(k, nullptr) << c.what;
        if (k) stdKob_Close(k);
    }
    EXPECT_EQ(stdKob_Open("no such archive.kob", 32), nullptr);
}

TEST(StdKob, AMemberWhoseLocalHeaderIsWrongDoesNotOpen)
{
    KobLayout lay;
    std::vector<uint8_t> b = KobWriter().AddText("a.txt", "alpha").AddText("b.txt", "bravo").Build(&lay);
    b[lay.local[1]] = 'Q';                                // no local signature
    kobWriter_Patch16(b, lay.local[0] + 28, 0xFFF0);      // local extra runs past the file
    StdKob* k = OpenBytes(b);
    // Opening the archive succeeds because the damage is in the local headers alone; it comes to
    // light when a member is opened.
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(stdKob_OpenMember(k, "a.txt"), nullptr);
    EXPECT_EQ(stdKob_OpenMember(k, "b.txt"), nullptr);
    stdKob_Close(k);
}

// The same bytes stored and deflated answer every read, line, wide line and
// seek alike: the stored member is the deflated one's oracle. The members are
// larger than the inflate window, and the reads of the two are interleaved
// with each other's and with a third member's.
TEST(StdKob, DeflatedMembersReadAsTheirStoredTwins)
{
    std::vector<uint8_t> data;
    for (int i = 0; data.size() < 90000; ++i) {
        // Lines differ in length, with up to 89 fill characters, and every seventh ends in \r\n,
        // so the buffers used below sometimes hold a whole line and sometimes cut it. The long
        // runs of = also make the text shrink well.
        const std::string line = "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 90), '=') +
                                 (i % 7 ? "\n" : "\r\n");
        data.insert(data.end(), line.begin(), line.end());
        if (i % 50 == 0) data.push_back(0);  // a NUL now and then, as binary files hold
    }
    KobWriterMember stored, deflated;
    stored.name = "stored.txt";
    stored.data = data;
    deflated.name = "Deflated.txt";
    deflated.data = data;
    deflated.bDeflate = true;
    StdKob* k = OpenBytes(KobWriter().Add(stored).AddText("other", "other member").Add(deflated).Build());
    ASSERT_NE(k, nullptr);
    StdKobMember* a = stdKob_OpenMember(k, "stored.txt");
    StdKobMember* b = stdKob_OpenMember(k, "deflated.TXT");
    StdKobMember* o = stdKob_OpenMember(k, "other");
    ASSERT_TRUE(a && b && o);
    ASSERT_LT(k->aEntries[2].packedSize, data.size() / 4) << "the member really is deflated";
    // The seed is fixed, so a failing step, named by the trace, comes up again on the next run.
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short cycles, so they are dropped before
        // the remainder is taken. The result runs from 0 to n - 1.
        return (seed >> 8) % n;
    };
    const int32_t size = static_cast<int32_t>(data.size());
    for (int step = 0; step < 4000; ++step) {
        SCOPED_TRACE(step);
        const uint32_t op = next(10);
        // Ten equally likely numbers set the mix: four in ten steps read, two take a line, one a
        // wide line, two seek and one reads the third member. Number 0 reads up to 40000 items of
        // up to 5 bytes, more than the whole member holds; the other reads stay within 1500 bytes.
        if (op < 4) {
            const uint32_t item = 1 + next(5), count = 1 + next(op == 0 ? 40000 : 300);
            std::vector<uint8_t> x(size_t(item) * count), y(x.size());
            ASSERT_EQ(stdKob_Read(x.data(), item, count, a), stdKob_Read(y.data(), item, count, b));
            // Both buffers start zeroed, so they can be compared whole: whatever lies behind a
            // short read, a partly filled last item included, has to match as well.
            ASSERT_EQ(x, y);
        } else if (op < 6) {
            char x[100], y[100];
            const int cap = 1 + static_cast<int>(next(100));
            const char* rx = stdKob_Gets(x, cap, a);
            const char* ry = stdKob_Gets(y, cap, b);
            ASSERT_EQ(rx == nullptr, ry == nullptr);
            if (rx) {
                ASSERT_EQ(std::memcmp(x, y, std::strlen(x) + 1), 0);
            }
        } else if (op < 7) {
            char16_t x[40], y[40];
            const int cap = 1 + static_cast<int>(next(40));
            const char16_t* rx = stdKob_GetWs(x, cap, a);
            const char16_t* ry = stdKob_GetWs(y, cap, b);
            ASSERT_EQ(rx == nullptr, ry == nullptr);
            if (rx) {
                ASSERT_EQ(std::u16string(x), std::u16string(y));
            }
        } else if (op < 9) {
            const int origin = static_cast<int>(next(4));
            // From the start the offset runs from 0 to 199 past the end; for the other origins it
            // runs from minus the size to 199. That gives backward seeks, targets before the start
            // and targets past the end, and origin 3, which both members must refuse.
            const int32_t offset = static_cast<int32_t>(next(static_cast<uint32_t>(size) + 200)) - (origin ? size : 0);
            ASSERT_EQ(stdKob_Seek(a, offset, origin), stdKob_Seek(b, offset, origin));
        } else {
            char c[5];
            // The result does not matter: the read is there to move the archive's attention to
            // another member between two steps on the twins.
            stdKob_Read(c, 1, sizeof c, o);
        }
        // Checked after every step, so a position that drifts is caught where it happens and not
        // many reads later.
        ASSERT_EQ(stdKob_Tell(a), stdKob_Tell(b));
        ASSERT_EQ(stdKob_Eof(a), stdKob_Eof(b));
    }
    stdKob_CloseMember(a);
    stdKob_CloseMember(b);
    stdKob_CloseMember(o);
    stdKob_Close(k);
}

// A deflated member that inflates to more or to fewer bytes than its entry
// gives, or whose deflated bytes are cut or spoilt, is damaged: it never
// gives more than its entry's size, reads short, ends, and is reported. A
// member that inflates to a thousand times its packed size and claims all of
// it reads whole, a window at a time.
TEST(StdKob, DamagedDeflatedMembersReadShortAndAreReported)
{
    std::vector<uint8_t> text(50000);
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>("abcdefgh\n"[i % 9]);
    const std::vector<uint8_t> zeros(8 * 1024 * 1024, 0);
    struct Case {
        const char* what;
        const std::vector<uint8_t>* data;
        // Receives the length of the deflated data as well, for the cases that cut it or write
        // into it.
        std::function<void(std::vector<uint8_t>&, const KobLayout&, size_t packed)> spoil;
        bool bDamaged;
    };
    const Case cases[] = {
        {"whole", &text, [](std::vector<uint8_t>&, const KobLayout&, size_t) {}, false},
        {"a bomb that says what it is", &zeros, [](std::vector<uint8_t>&, const KobLayout&, size_t) {}, false},
        {"claims fewer bytes", &text,
         [](std::vector<uint8_t>& b, const KobLayout& l, size_t) { kobWriter_Patch32(b, l.central[0] + 24, 30000); },
         true},
        {"a bomb that claims little", &zeros,
         [](std::vector<uint8_t>& b, const KobLayout& l, size_t) { kobWriter_Patch32(b, l.central[0] + 24, 1000); },
         true},
        {"claims more bytes", &text,
         [](std::vector<uint8_t>& b, const KobLayout& l, size_t) { kobWriter_Patch32(b, l.central[0] + 24, 60000); },
         true},
        {"cut short", &text,
         [](std::vector<uint8_t>& b, const KobLayout& l, size_t packed) {
             // Offset 20 is the packed size: the second half of the deflated bytes stays in the
             // archive but no longer belongs to the member.
             kobWriter_Patch32(b, l.central[0] + 20, static_cast<uint32_t>(packed / 2));
         },
         true},
        {"spoilt", &text,
         [](std::vector<uint8_t>& b, const KobLayout& l, size_t packed) {
             // The local header is 30 bytes and the name a.txt is 5, so the deflated data starts
             // at 35. A third of the way in, the start is still sound and bytes can come out
             // before the damage is met.
             for (size_t i = 0; i < 16; ++i) b[l.local[0] + 30 + 5 + packed / 3 + i] = 0xFF;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KobWriterMember m;
        m.name = "a.txt";
        m.data = *c.data;
        m.bDeflate = true;
        KobLayout layout;
        std::vector<uint8_t> bytes = KobWriter().Add(m).AddText("b.txt", "next").Build(&layout);
        const size_t packed = kobWriter_Deflate(*c.data).size();
        c.spoil(bytes, layout, packed);
        StdKob* k = OpenBytes(bytes);
        ASSERT_NE(k, nullptr);
        // Read after the patch, so this is the size the entry claims, not that of the data that
        // was packed.
        const uint32_t size = k->aEntries[0].size;
        testing::internal::CaptureStderr();
        StdKobMember* mem = stdKob_OpenMember(k, "a.txt");
        ASSERT_NE(mem, nullptr);
        // The room for 100 bytes more lets the read ask for more than the entry's size; a member
        // that gave too much would then show in n.
        std::vector<uint8_t> got(size + 100);
        const uint32_t n = stdKob_Read(got.data(), 1, static_cast<uint32_t>(got.size()), mem);
        char more;
        EXPECT_EQ(stdKob_Read(&more, 1, 1, mem), 0u);
        EXPECT_EQ(stdKob_Eof(mem), 1);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_LE(n, size);
        EXPECT_LE(n, c.data->size());
        // Spoilt bytes may inflate to other bytes before the damage shows.
        if (std::string(c.what) != "spoilt") {
            EXPECT_TRUE(std::equal(got.begin(), got.begin() + n, c.data->begin()));
        }
        if (c.bDamaged) {
            // Short even where the data is too long: an entry that claims 30000 bytes for data of
            // 50000 gives fewer than 30000. A full count is therefore the sign of a sound member,
            // and a caller can tell damage by comparing the count with the size.
            EXPECT_LT(n, size);
            EXPECT_NE(log.find("test.kob(0): member a.txt is damaged"), std::string::npos) << log;
        } else {
            EXPECT_EQ(n, c.data->size());
            EXPECT_EQ(log, "");
        }
        stdKob_CloseMember(mem);
        EXPECT_EQ(ReadMember(k, "b.txt"), "next");  // the archive's other members are not touched
        stdKob_Close(k);
    }
}

TEST(StdKob, AnArchiveMadeByAnOrdinaryZipToolReadsIntact)
{
    if (std::system("command -v zip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no zip tool";
    TempDataTree tree;
    std::vector<uint8_t> binary(70000);
    // Adding i >> 8 shifts the pattern every 256 bytes, so data taken from a wrong block does not
    // match by accident.
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    tree.Write("src/Ui/Menu.kui", Bytes("menu line\r\nsecond\r\n"));
    tree.Write("src/3D/Models/box.kod", binary);
    tree.Write("src/readme.txt", Bytes("r"));
    // Lines of a string table, long enough to span several inflate windows.
    std::vector<std::string> lines;
    std::string table;
    for (int i = 0; i < 3000; ++i) {
        lines.push_back("KEY_" + std::to_string(i * 37 % 1009) + "\tThe text of line " + std::to_string(i) + "\r\n");
        table += lines.back();
    }
    tree.Write("src/Strings/game.kls", Bytes(table));
    // With -0 the members are stored, and -X leaves out the extra fields. The second command puts
    // readme.txt into an archive that already exists, so the reader also meets one the tool has
    // updated.
    std::string cmd = "cd '" + tree.Abs("src") + "' && zip -q -0 -r -X ../zipped.kob . && zip -q -0 ../zipped.kob readme.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    cmd = "cd '" + tree.Abs("src") + "' && zip -q -0 -r ../ut.kob .";  // with the time extra fields
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // Packed the way a zip tool does by default: members deflated, and a comment.
    cmd = "cd '" + tree.Abs("src") + "' && zip -q -r ../deflated.kob . && cp ../zipped.kob ../commented.kob && "
          "echo 'a note' | zip -q -z ../commented.kob";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(stdKob_Open(tree.Abs("commented.kob").c_str(), 32), nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("commented.kob(0): the archive ends in a comment"), std::string::npos) << log;
    {
        // The tool deflates what it can shrink and stores the rest.
        StdKob* k = stdKob_Open(tree.Abs("deflated.kob").c_str(), 32);
        ASSERT_NE(k, nullptr);
        uint32_t deflatedMembers = 0;
        for (uint32_t i = 0; i < k->numEntries; ++i) deflatedMembers += k->aEntries[i].method == STDKOB_METHOD_DEFLATED;
        EXPECT_EQ(deflatedMembers, 2u);  // the model and the string table
        stdKob_Close(k);
    }

    // The three archives hold the same files, stored without extra fields, stored with them, and
    // deflated, and must give the same answers.
    for (const char* name : {"zipped.kob", "ut.kob", "deflated.kob"}) {
        SCOPED_TRACE(name);
        StdKob* k = stdKob_Open(tree.Abs(name).c_str(), 32);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(ReadMember(k, "ui\\menu.kui"), "menu line\r\nsecond\r\n");
        std::string got = ReadMember(k, "3d\\MODELS\\Box.kod");
        EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.end()), binary);
        EXPECT_EQ(ReadMember(k, "readme.txt"), "r");
        StdKobMember* m = stdKob_OpenMember(k, "3d\\models\\box.kod");
        // The same member again, now in a single read that asks for 10 bytes too many, where
        // ReadMember took it in pieces of 7. The count has to stop at the member's size.
        std::vector<uint8_t> whole(binary.size() + 10);
        EXPECT_EQ(stdKob_Read(whole.data(), 1, static_cast<uint32_t>(whole.size()), m), binary.size());
        whole.resize(binary.size());
        EXPECT_EQ(whole, binary);
        stdKob_CloseMember(m);
        m = stdKob_OpenMember(k, "strings\\game.kls");
        ASSERT_NE(m, nullptr);
        // Longer than any line of the table, so each call gives one whole line and can be compared
        // with one element.
        char line[80];
        size_t at = 0;
        while (stdKob_Gets(line, sizeof line, m)) {
            ASSERT_LT(at, lines.size());
            ASSERT_EQ(line, lines[at]);
            ++at;
        }
        // Catches a loop that ended early, which the comparisons inside it would not notice.
        EXPECT_EQ(at, lines.size());
        EXPECT_EQ(stdKob_Eof(m), 1);
        stdKob_CloseMember(m);
        stdKob_Close(k);
    }
}

TEST(StdKob, LargeReadsAndLinesMixWithinAndAcrossMembers)
{
    std::string big = "head\n";
    for (int i = 0; big.size() < 50000; ++i) big += "row " + std::to_string(i) + "\n";
    StdKob* k = OpenBytes(KobWriter().AddText("other", "o1\no2\no3\n").AddText("big", big).Build());
    StdKobMember* b = stdKob_OpenMember(k, "big");
    StdKobMember* o = stdKob_OpenMember(k, "other");
    char line[64];
    ASSERT_NE(stdKob_Gets(line, sizeof line, b), nullptr);
    EXPECT_STREQ(line, "head\n");
    std::vector<char> chunk(20000);
    ASSERT_EQ(stdKob_Read(chunk.data(), 1, 20000, b), 20000u);  // straight from the file
    EXPECT_EQ(std::string(chunk.data(), 20000), big.substr(5, 20000));
    ASSERT_NE(stdKob_Gets(line, sizeof line, o), nullptr);
    EXPECT_STREQ(line, "o1\n");
    size_t at = 20005;
    ASSERT_NE(stdKob_Gets(line, sizeof line, b), nullptr);
    // The position is 5 + 20000, most likely in the middle of a row, so what is expected is the
    // rest of that row up to and including its newline. A reader that lost its place in the large
    // read would give another row.
    std::string expect = big.substr(at, big.find('\n', at) - at + 1);
    EXPECT_EQ(std::string(line), expect);
    at += expect.size();
    ASSERT_EQ(stdKob_Read(chunk.data(), 1, 20000, b), 20000u);
    EXPECT_EQ(std::string(chunk.data(), 20000), big.substr(at, 20000));
    // The other member goes on at its second line, untouched by the 40000 bytes read from its
    // neighbour in the meantime.
    ASSERT_NE(stdKob_Gets(line, sizeof line, o), nullptr);
    EXPECT_STREQ(line, "o2\n");
    at += 20000;
    // A little over 40000 of the roughly 50000 bytes are gone, so this request runs past the end
    // and gives just what is left.
    uint32_t rest = stdKob_Read(chunk.data(), 1, 20000, b);
    EXPECT_EQ(rest, big.size() - at);
    EXPECT_EQ(std::string(chunk.data(), rest), big.substr(at));
    stdKob_CloseMember(b);
    stdKob_CloseMember(o);
    stdKob_Close(k);
}
