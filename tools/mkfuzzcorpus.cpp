// mkfuzzcorpus: writes the seed corpus of every fuzz target, made by the
// format writers, so that the committed seeds can be made again at will.
//
//   mkfuzzcorpus <out folder>      (the repository keeps them in fuzz/corpus)
//
// Each target gets a folder of small files: a minimum file, one of each kind
// of record, and counts at their limits.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "base/stdBytes.h"
#include "base/stdIni.h"
#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gameSave.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Net/netActor.h"
#include "Game/Net/netCombat.h"
#include "Game/Net/netConversation.h"
#include "Game/Net/netItem.h"
#include "Game/Net/netLocation.h"
#include "Game/Net/netPlayer.h"
#include "Game/Net/netSequence.h"
#include "Game/Net/netThing.h"
#include "Render/renderOptions.h"
#include "Game/Sim/simCamera.h"
#include "base/stdClock.h"
#include "Game/Script/script.h"
#include "support/camPathWriter.h"
#include "support/kadWriter.h"
#include "support/kamWriter.h"
#include "support/kfdWriter.h"
#include "support/kilWriter.h"
#include "support/klsWriter.h"
#include "support/kobWriter.h"
#include "support/kodWriter.h"
#include "support/kotWriter.h"
#include "support/modelListWriter.h"
#include "support/movieWriter.h"
#include "support/lanDatagramWriter.h"
#include "support/netPacketWriter.h"
#include "support/ksdWriter.h"
#include "support/kagWriter.h"
#include "support/kmsWriter.h"
#include "support/aiClassWriter.h"
#include "support/kcoWriter.h"
#include "support/kqdWriter.h"
#include "support/ktxWriter.h"
#include "support/kssWriter.h"
#include "support/kvoWriter.h"
#include "support/kcdWriter.h"
#include "support/kddWriter.h"
#include "support/kedWriter.h"
#include "support/kttWriter.h"
#include "support/npcWriter.h"
#include "support/kexWriter.h"
#include "support/kpdWriter.h"
#include "support/kscWriter.h"
#include "support/qemWriter.h"
#include "support/saveWriter.h"
#include "support/scriptCallWriter.h"
#include "support/shopListWriter.h"
#include "support/tgaWriter.h"
#include "support/wavWriter.h"

namespace {

// Root of the corpus, set once by main from its argument before a seed function runs. Put adds
// "/target/name" to it, so it needs no trailing slash, and Options builds the paths it hands to
// StdIni from it.
std::string g_out;
// Counts the seeds that could not be built or written. A failure does not end the run: the rest
// are still made, and main turns a count above 0 into exit status 1, so a build step sees that the
// corpus is incomplete.
int g_failures = 0;

// Writes one seed to g_out/target/name, replacing a file already there. Two seeds of one target
// therefore need different names, also where several functions write to the same target, as the
// three session functions do with "netsession". Trouble is told on stderr and counted in
// g_failures, not returned, so callers go straight on to their next seed.
void Put(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::error_code ec;
    // Made at each call, so a seed function may start a new target without preparing it. The error
    // code form does not throw on a file system error, and its result needs no look: with no
    // folder the fopen below fails and is reported with the full path.
    std::filesystem::create_directories(g_out + "/" + target, ec);
    std::string path = g_out + "/" + target + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    // The order of the tests matters: a null f stops before fwrite, and an empty seed skips
    // fwrite, since data() of an empty vector may be null. An empty seed thus leaves a file of no
    // bytes and counts as written.
    bool ok = f && (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    // fclose flushes what stdio still buffers, so a full disk may show itself here first although
    // fwrite reported every byte. It is tested apart from ok so that the handle is closed after a
    // short write too.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        ++g_failures;
    }
}

// The text goes out by its length, not up to a terminator, and Put opens the file as binary. Line
// ends thus reach the disk as the seed spells them: a "\r\n" stays two bytes and a "\n" one,
// whatever the platform.
void PutText(const std::string& target, const std::string& name, const std::string& text)
{
    Put(target, name, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Archives are built in memory by KobWriter and handed to Put as finished bytes. The seeds go from
// an archive with no members, through names and header fields a plain packer does not write, to
// one whose member count is wrong.
void Kob()
{
    Put("kob", "empty", KobWriter().Build());
    Put("kob", "one", KobWriter().AddText("a.txt", "hello\nworld\n").Build());
    // The first two names use different folder separators, and the third is the first in other
    // letter case with other contents. A reader that folds case or separators when it looks a name
    // up thus meets two members under one name.
    Put("kob", "folders", KobWriter()
                              .AddText("Materials/Stone.kam", "texture stone.tga\n")
                              .AddText("strings\\game.kls", "KEY text\r\n")
                              .AddText("MATERIALS/stone.KAM", "a duplicate name\n")
                              .Build());
    // The extra field is 5 bytes in one place and 9 in the local header, which bOwnLocalExtra asks
    // for. In a ZIP file the data starts after the local header's own name and extra field, so a
    // reader that counted with the directory's length here would start 4 bytes early.
    KobWriterMember extra;
    extra.name = "x.bin";
    extra.data = {0, 1, 2, 3, 0, 'a', '\n', 0, 0};
    extra.extra = {0x55, 0x54, 0x01, 0x00, 0x07};
    extra.localExtra = {0x55, 0x54, 0x05, 0x00, 0x07, 1, 2, 3, 4};
    extra.bOwnLocalExtra = true;
    extra.comment = "comment";
    Put("kob", "extras", KobWriter().Add(extra).AddText("y", "").Build());
    KobWriterMember deflated;
    deflated.name = "packed.dat";
    deflated.data = Bytes("not really deflated");
    // Method 8 is ZIP's number for deflate, but the data is left as plain text, so the member's
    // header and its bytes disagree. The stored member after it shows whether the rest of the
    // archive is still reached.
    deflated.method = 8;
    Put("kob", "compressed", KobWriter().Add(deflated).AddText("plain", "plain").Build());
    // The two names stand on either side of a limit: kobpack takes names of up to 127 characters
    // and refuses 128. Each member's text is the length of its own name.
    Put("kob", "longname", KobWriter().AddText(std::string(127, 'n'), "127").AddText(std::string(128, 'm'), "128").Build());
    KobWriter many;
    // Member i holds i bytes of one letter, so sizes run from 0 to 39: m0 is empty, and m27 is 27
    // times 'b', as 27 % 26 is 1. With different sizes, a wrong offset for one member lands in
    // another's bytes.
    for (int i = 0; i < 40; ++i) many.AddText("m" + std::to_string(i), std::string(size_t(i), char('a' + i % 26)));
    Put("kob", "many", many.Build());
    KobWriter over;
    over.AddText("one", "1");
    // The archive declares two members and holds one, so a reader that loops by the count looks
    // for a second entry where there is none.
    over.SetDeclaredCount(2);
    Put("kob", "countpastend", over.Build());
}

void Ini()
{
    PutText("ini", "empty", "");
    PutText("ini", "plain", "[Options]\nwidth=640\nheight = 480\nname=\"Quoted Name\"\n");
    // Section A comes twice with the same key, first "value" and then "second", so the reader must
    // either merge the sections or choose one. The last line has no line end, and the spaces
    // around "b", "spaced key" and "x" test trimming.
    PutText("ini", "crlf", "; comment\r\n[A]\r\nkey=value\r\n\r\n[ b ]\r\n  spaced key  =  x  \r\n[A]\r\nkey=second");
    PutText("ini", "structs", "[S]\nblob=0102030406\nbad=01020304FF\nodd=0\n");
    // Each line lacks a part: a closing bracket, a key, the equals sign, a section name, or both
    // key and value. The doubled "\r" before a line feed tests how one line's end is found.
    PutText("ini", "odd", "[unclosed\n=novalue\nnoequals\n[]\n=\n'single'='q'\r\r\n\n");
}

void Kex()
{
    PutText("kex", "empty", "");
    // Event takes a time, a command and the command's arguments, and adds the line to the writer's
    // text, which is read here without a build step. The times rise from 0 to 60 except for one of
    // -30, so the list is not in order of time and holds a time below zero.
    PutText("kex", "all", KexWriter()
                              .Raw("# every command")
                              .Event(0, "NOP")
                              .Event(0, "CREATE", {"2", "0.5", "300", "debris", "r10", "r1", "0", "r"})
                              .Event(0, "DYNAON")
                              .Event(10, "DYNAINTENSITY", {"RAMP", "200", "1000"})
                              .Event(10, "DYNACOLOR", {"INSTANT", "255", "128", "0", "500"})
                              .Event(20, "DYNASTYLE", {"23"})
                              .Event(20, "DYNAMATERIAL", {"fire.kam"})
                              .Event(-30, "SETDAMAGE", {"50", "10", "250", "3", "0"})
                              .Event(30, "APPLYDAMAGE")
                              .Event(40, "MODELALPHA", {"GAUSS", "0", "500"})
                              .Event(40, "MODELSCALE", {"RAMP", "2", "500"})
                              .Event(50, "WALLMARK", {"32", "-9000"})
                              .Event(60, "DYNAOFF")
                              .text);
    KexWriter many;
    // 1100 spaces stand between the command and the last word, so a reader with a shorter line
    // buffer meets the rest as if it were another line.
    many.Raw("0 NOP" + std::string(1100, ' ') + "tail");
    // The list type is spelled out in both arms because a bare braced list cannot be an operand of
    // the conditional operator. Odd lines are a lower-case "nop" without arguments and even ones a
    // DYNASTYLE with one, which also tests letter case. The arrays behind the lists live to the
    // end of the call's full expression.
    for (int i = 0; i < 130; ++i) many.Event(i, i % 2 ? "nop" : "DYNASTYLE", i % 2 ? std::initializer_list<std::string>{} : std::initializer_list<std::string>{"24"});
    PutText("kex", "many", many.text);
}

void Ksc()
{
    PutText("ksc", "empty", "");
    PutText("ksc", "sample", KscWriter()
                                 .Raw("; two locations and the way between them")
                                 .Location("Hall", "level01.kil", "hall.ksd", "map", "map2", 0x84)
                                 .Location("Crypt", "level02", "crypt.ksd")
                                 .Exit("Hall", 0, "Crypt", 0)
                                 .Exit("Crypt", 3, "Hall", 31, 0x101)
                                 .Script("CodexChronicle")
                                 .Portal("Hall", 0)
                                 .ReviveLoc("crypt", 2)
                                 .Metafile("sample.kmf")
                                 .Flags(0x30)
                                 .text);
    KscWriter many;
    // One location line of 600 characters after the keyword, put first so that the 130 ordinary
    // locations after it show whether the reader finds its place again.
    many.Raw("location " + std::string(600, 'x'));
    for (int i = 0; i < 130; ++i) many.Location("L" + std::to_string(i), "l.kil", "s.ksd");
    // The targets are spread by i * 7 % 130, which stays below 130, so each names a location added
    // just above: i = 20 gives 140 % 130 = 10. The second argument runs from 0 to 32 and starts
    // again, so i = 32 gives 32 and i = 33 gives 0.
    for (int i = 0; i < 40; ++i) many.Exit("L" + std::to_string(i), static_cast<uint32_t>(i % 33), "L" + std::to_string(i * 7 % 130), 5);
    // The exits end badly on purpose: one with 500 among its numbers, then one that stops after
    // its location.
    many.Raw("exit L1, 2, 500, 0").Raw("exit L1\r\n");
    PutText("ksc", "many", many.text);
    // This seed is made by another writer but goes to the same target, so the "ksc" folder holds
    // two kinds of text. Its "cash" entry carries a list of four names in one value.
    PutText("ksc", "metafile", KmfWriter()
                                   .Raw("// the sample chronicle's metafile")
                                   .Entry("kls", "sample.kls")
                                   .Entry("kot", "sample.kot")
                                   .Entry("kvo", "sample.kvo")
                                   .Entry("player", "hero")
                                   .Entry("speaker", "townsman")
                                   .Entry("cash", "GoldBag, GoldBag, GoldBag, GoldBag")
                                   .text);
}

void Kpd()
{
    PutText("kpd", "empty", "");
    KpdWriter all;
    all.Raw("; one of every kind");
    const char* kinds[] = {"gas", "fire", "liquid", "flame", "trail", "rain", "sparks",
                           "shock", "beam", "magic", "ring", "pad", "spurt", "object"};
    // One template for each kind, named after it, such as "t_gas". All get the same keys, so a new
    // kind needs only its word in the list above to be covered.
    for (const char* k : kinds) {
        all.Template(k, std::string("t_") + k)
            .SmallEmitterKeys()
            .Key("rotvel", KpdWriter::Vec(0, 90, 0))
            .Key("emitshape", 7)
            .Key("template", "none")
            .End();
    }
    PutText("kpd", "all", all.text);
    // Each template here has one thing wrong, and its name says what: "huge" a count of 99999999,
    // "wide" 64 segments, "nosize" no key at all between its start and its end, "nogroups" and
    // "stalled" a zero where a count or a rate is wanted. The last line is long and opens a
    // template that is not ended.
    KpdWriter bad;
    bad.Template("fire", "huge").Key("maxparticles", 99999999).End();
    bad.Template("ring", "wide").Key("numsegs", 64).End();
    bad.Template("beam", "nosize").End();
    bad.Template("liquid", "nogroups").Key("numgroups", 0).End();
    bad.Template("gas", "stalled").Key("birthrate", 0).End();
    bad.Raw("gas " + std::string(600, 'x'));
    PutText("kpd", "bad", bad.text);
}

void Kls()
{
    PutText("kls", "empty", "");
    PutText("kls", "plain", KlsWriter().Add("RPG_HIT", "%A hits %T.").Add("NAME", "Anna").Build());
    // The writer's settings are changed before Build, which lays out the text: CRLF line ends, two
    // tabs between key and text, and no line end after the last line. "KEY" and "key" are the same
    // but for letter case, and "ALONE" is a key with no text.
    KlsWriter crlf;
    crlf.bCrLf = true;
    crlf.bFinalNewline = false;
    crlf.separator = "\t\t";
    crlf.Comment("texts").Blank().Add("KEY", "text with %s and %D").Raw("// also a comment").Raw("ALONE").Add("key", "again");
    PutText("kls", "crlf", crlf.Build());
    // A key of 40 characters and a line of 1100, each aimed at a fixed buffer of its own in a
    // reader: one for the key and one for the line.
    PutText("kls", "longkey", KlsWriter().Add(std::string(40, 'K'), "cut key").Raw(std::string(1100, 'L')).Build());
    // Per cent signs in each awkward place: doubled, before a letter of the wrong case or with no
    // meaning, before a space, and as the last character. In "100%" code that looks at the
    // character after the sign finds the end of the text. The keys "A" and "a" differ by case
    // alone.
    PutText("kls", "placeholders",
            KlsWriter().Add("A", "%% %a %Z % %").Add("B", "%b%b%b%b").Add("C", "100%").Add("a", "B").Build());
    KlsWriter many;
    for (int i = 0; i < 200; ++i) many.Add("K" + std::to_string(i), "text " + std::to_string(i) + " %s");
    PutText("kls", "many", many.Build());
}

// The credits file is a table of the same "label text" lines, read by a
// reader of its own.
void Credits()
{
    PutText("credits", "empty", "");
    // KlsWriter serves here as well because the line format is shared. The separator is set before
    // the lines are added and the text is taken with Build at the end.
    KlsWriter sample;
    sample.separator = "\t\t";
    sample.Comment("The credits, one line a text").Add("TITLE1", "Corvane").Add("LINE1", "A role-playing game")
        .Add("SPACE1", "<>").Add("LINE2", "Thank you for playing.");
    PutText("credits", "sample", sample.Build());
    KlsWriter odd;
    odd.bCrLf = true;
    odd.bFinalNewline = false;
    // The lines go from harmless to hard: a comment, an empty line, a line of blanks, a label of
    // 40 characters with a text of 200, and a line of over 1100. "ALONE" has a label but no text,
    // and an ordinary line follows it, so a reader that stops at such a line and one that passes
    // it end with different lists.
    odd.Raw("// a comment").Blank().Raw("   \t").Add(std::string(40, 'L'), std::string(200, 't'))
        .Raw("L " + std::string(1100, 'x')).Add("A", "last").Raw("ALONE").Add("B", "after the end");
    PutText("credits", "odd", odd.Build());
    KlsWriter many;
    // 600 lines with labels numbered from 0, enough to pass a fixed table of a few hundred
    // entries.
    for (uint32_t i = 0; i < 600; ++i) many.Add("LINE" + std::to_string(i), "text " + std::to_string(i));
    PutText("credits", "many", many.Build());
}

// Model lists as a modder writes them; the fuzz target loads the templates
// "mp_scholar", "mp_brawler" and "mp_ghoul".
void ModelLists()
{
    PutText("kpm", "empty", "");
    ModelListWriter sample;
    sample.Comment(";", "the network's characters").Add("mp_scholar", "MPCHAR_SCHOLAR").Add("mp_brawler", "MPCHAR_BRAWLER");
    PutText("kpm", "sample", sample.Build());
    ModelListWriter odd;
    odd.bCrLf = true;
    odd.bFinalNewline = false;
    // "mp_ghoul" is given three times: without a key, with blanks and a tab around both words, and
    // last with the key "LAST". A reader must decide whether a later line replaces an earlier one.
    // In between stand a template the target has not loaded and a key of 600 characters.
    odd.Comment("#", "hash").Comment("//", "slashes").Blank().Raw("mp_ghoul").Raw("   mp_ghoul \t MPCHAR_GHOUL  ")
        .Add("no_such_template", "MPCHAR_NONE").Raw("mp_scholar " + std::string(600, 'k')).Add("mp_ghoul", "LAST");
    PutText("kpm", "odd", odd.Build());
    ModelListWriter many;
    // Even lines name mp_scholar and odd ones mp_brawler, each with a key of its own, so 300 lines
    // share two templates. If later lines win, the keys left are MPCHAR_298 and MPCHAR_299.
    for (int i = 0; i < 300; ++i) many.Add(i % 2 ? "mp_brawler" : "mp_scholar", "MPCHAR_" + std::to_string(i));
    PutText("kpm", "many", many.Build());
}

// Shop lists as a modder writes them; the fuzz target knows the templates
// "blade", "lantern" and "ring" and the treasure class 1.
void Shops()
{
    PutText("shop", "empty", "");
    ShopListWriter sample;
    sample.Comment("the townsman's wares").Item("blade", 0).Item("lantern", 1).Treasure(1, 2);
    PutText("shop", "sample", sample.Build());
    ShopListWriter odd;
    odd.bCrLf = true;
    // The raw lines vary what Item and Treasure write: a capital D, leading blanks, both comment
    // marks and a line with its number missing. 4294967295 is the largest unsigned 32-bit value,
    // so it turns into -1 if it is read into a signed one. The name "nosuch" and the classes 999
    // and 0 are not among those the target knows.
    odd.Raw("D Blade 0").Raw("   d blade 5").Raw("// slashes").Raw("# hash").Blank().Item("nosuch", 1)
        .Treasure(999, 1).Treasure(0, 1).Raw("d lantern").Raw("t 1 4294967295").Raw("d " + std::string(300, 'x') + " 1");
    PutText("shop", "odd", odd.Build());
    ShopListWriter many;
    // Every third line is a treasure and the others are items, with i as the last number: 0 gives
    // a treasure, 1 a blade, 2 a ring, 3 a treasure again. The conditional is used as a statement,
    // so the line being added is a side effect of the arm chosen.
    for (unsigned i = 0; i < 200; ++i) i % 3 ? many.Item(i % 2 ? "blade" : "ring", i) : many.Treasure(1, i);
    PutText("shop", "many", many.Build());
}

// Camera paths as the path tool fits them, and the edges a reader meets.
void CamPaths()
{
    // Builds a path with the game's own camera: each turn sets position and angles and calls
    // AddKeyframe, which takes them from the camera, and the finished keyframes and the path
    // length are then handed to the writer. With a step of 120, keyframe 4 stands at 480, 120, 64,
    // as 4 % 3 is 1, and its last angle is 148.
    auto Fitted = [](int n, float step) {
        SimCamera cam;
        for (int i = 0; i < n; ++i) {
            cam.position = {step * static_cast<float>(i), step * static_cast<float>(i % 3), 64.0f};
            cam.angles = {-10.0f, 0.0f, 37.0f * static_cast<float>(i)};
            cam.AddKeyframe();
        }
        std::vector<CamPathKeyframe> frames(cam.numKeyframes);
        // The keyframes are copied byte for byte, with the size taken from the writer's struct.
        // CamPathKeyframe must therefore keep the same layout as the camera's keyframe: a field
        // added to or moved in just one of them would fill the seeds with shifted values.
        for (uint32_t i = 0; i < cam.numKeyframes; ++i) std::memcpy(&frames[i], &cam.aKeyframes[i], sizeof frames[i]);
        return camPathWriter_Build(cam.numKeyframes, cam.pathLength, frames);
    };
    Put("campath", "tour", Fitted(5, 120.0f));
    // Exactly the largest number of keyframes the camera may hold, a file a reader has to accept.
    // "toomany" below has one more.
    Put("campath", "longest", Fitted(static_cast<int>(SIMCAMERA_MAX_KEYFRAMES), 16.0f));
    // One keyframe and a path length of 0: code that divides by the length or looks for a next
    // keyframe meets its edge here. The path tool refuses a source with fewer than two keyframes,
    // so this file is written directly.
    const CamPathKeyframe still = camPathWriter_Keyframe(0.0f, 0.0f, 5, 5, 5, 0, 0, 90);
    Put("campath", "one", camPathWriter_Build(1, 0.0f, {still}));
    Put("campath", "toomany", camPathWriter_Build(SIMCAMERA_MAX_KEYFRAMES + 1, 0.0f,
                                                  std::vector<CamPathKeyframe>(SIMCAMERA_MAX_KEYFRAMES + 1, still)));
    std::vector<uint8_t> cut = Fitted(3, 50.0f);
    // Ten bytes are taken off the end after the file is built, so the count still says three
    // keyframes while the data stops short of them.
    cut.resize(cut.size() - 10);
    Put("campath", "cut", cut);
}

void Tga()
{
    Put("tga", "one32", tgaWriter_Write(tgaWriter_MakeImage(1, 1, 0x80112233u)));
    TgaWriteOptions o24;
    o24.bits = 24;
    Put("tga", "pattern24", tgaWriter_Write(tgaWriter_MakePattern(5, 3), o24));
    TgaWriteOptions top;
    top.topFirst = true;
    top.id = "identification";
    Put("tga", "topfirst", tgaWriter_Write(tgaWriter_MakePattern(3, 4), top));
    TgaWriteOptions map;
    // A colour map of four entries of 24 bits stands between the header and the pixels. A reader
    // has to step over it or refuse the file; one that did neither would take map entries for
    // pixels.
    map.colorMapType = 1;
    map.colorMapLength = 4;
    map.colorMapEntryBits = 24;
    Put("tga", "colormap", tgaWriter_Write(tgaWriter_MakePattern(2, 2), map));
    TgaWriteOptions rle;
    // 10 is TGA's number for run-length encoded true colour. It tests the check on the type field,
    // as the other seeds here set no type of their own.
    rle.imageType = 10;
    Put("tga", "compressed", tgaWriter_Write(tgaWriter_MakePattern(2, 2), rle));
    TgaWriteOptions b16;
    b16.bits = 16;
    Put("tga", "bits16", tgaWriter_Write(tgaWriter_MakePattern(2, 2), b16));
    TgaWriteOptions cut;
    // A TGA header is 18 bytes, so a file cut to 30 has 12 left for a picture of 16 pixels: less
    // than one byte for each.
    cut.truncateTo = 30;
    Put("tga", "short", tgaWriter_Write(tgaWriter_MakePattern(4, 4), cut));
    Put("tga", "wide", tgaWriter_Write(tgaWriter_MakePattern(64, 1)));
    // A header that promises the largest image, with one pixel behind it.
    std::vector<uint8_t> huge = tgaWriter_Write(tgaWriter_MakeImage(1, 1));
    // Bytes 12 to 15 of a TGA header are the width and the height, two bytes each, so both become
    // 65535. That is 4294836225 pixels, which just fits in 32 bits, but four bytes for each do
    // not: a size worked out in 32 bits would wrap and pass for a smaller one.
    huge[12] = huge[13] = huge[14] = huge[15] = 0xFF;
    Put("tga", "hugeheader", huge);
}

// The base font of several seeds below, returned by value so that each caller can change its own
// copy or the bytes made from it. It has two glyphs with pixels, one of them with negative
// offsets, and a space that has an advance but no bitmap.
KfdFontSource SmallFont()
{
    KfdFontSource f;
    f.lineHeight = 9;
    f.glyphs['A'] = kfdWriter_MakeGlyph(3, 5, 200, 4);
    f.glyphs['b'] = kfdWriter_MakeGlyph(2, 7, 90, 3, -1, -2);
    f.glyphs[' '].advance = 3;
    return f;
}

void Kfd()
{
    Put("kfd", "empty", kfdWriter_Write(KfdFontSource{}));
    Put("kfd", "small", kfdWriter_Write(SmallFont()));
    KfdFontSource all;
    all.lineHeight = 4;
    // All 256 places are filled and the sizes and offsets cycle at different rates, so that
    // neighbours differ. For c = 65 the first two arguments are 3 and 2, the grey value is 65 and
    // the offsets are -2 and 1.
    for (int c = 0; c < 256; ++c) all.glyphs[c] = kfdWriter_MakeGlyph(1 + c % 3, 1 + c % 4, uint8_t(c), 2, c % 5 - 2, c % 3 - 1);
    Put("kfd", "every", kfdWriter_Write(all));
    KfdFontSource far = SmallFont();
    // The advance and the offsets lie at or near the limits of a signed 32-bit number, so that
    // adding them to a text position overflows: 0x7FFFFFF0 plus 16 is already past the largest
    // value.
    far.glyphs['Z'] = kfdWriter_MakeGlyph(2, 2, 255, 0x7FFFFFFF, 0x7FFFFFF0, -0x7FFFFFF0);
    Put("kfd", "farglyph", kfdWriter_Write(far));
    std::vector<uint8_t> bad = kfdWriter_Write(SmallFont());
    // The width is changed in the finished bytes, not in the font source, because there it would
    // go together with the number of pixels written. This way the record alone is wrong and its
    // bitmap stays as small as it was.
    bad[KFDWRITER_GLYPH_RECORD('A') + KFDWRITER_FIELD_WIDTH] = 0xFF;  // runs out of the bitmap
    Put("kfd", "overwide", bad);
    std::vector<uint8_t> cut = kfdWriter_Write(SmallFont());
    // Cut one byte past the bitmap offset: the records before it are whole, but nearly all the
    // pixels they point to are gone.
    cut.resize(KFDWRITER_BITMAP + 1);
    Put("kfd", "short", cut);
}

void Kam()
{
    PutText("kam", "empty", "");
    PutText("kam", "texture", KamWriter().Keyword("texture", "a.tga").Text());
    // Four passes, numbered 0 to 3, mixing picture files with the two built-in light map names.
    // The seed "bad" below uses 4 and -1, the numbers just outside these.
    PutText("kam", "passes", KamWriter()
                                 .Comment("two passes")
                                 .Keyword("pass", "0 a.tga rgb")
                                 .Keyword("pass", "1 $lightmap lightmap nomip")
                                 .Keyword("pass", "2 $lightadd lightmapadd")
                                 .Keyword("pass", "3 b.tga full_add")
                                 .Text(true));
    // Three frames are announced and four textures follow, the last repeating the first, so a
    // reader that fills a table sized by numframes must notice the extra one.
    PutText("kam", "frames", KamWriter()
                                 .Keyword("numframes", "3")
                                 .Keyword("texture", "a.tga")
                                 .Keyword("texture", "b.tga nomip")
                                 .Keyword("texture", "c.tga")
                                 .Keyword("texture", "a.tga")
                                 .Keyword("pageflip", "100")
                                 .Keyword("flicker", "5")
                                 .Text());
    PutText("kam", "flags", KamWriter()
                                .Keyword("texture", "c.tga")
                                .Raw("specular envmap twosided nosmooth fullylit addblend subblend masked nofilter alpha")
                                .Keyword("detail", "b.tga")
                                .Keyword("detailscale", "25")
                                .Keyword("glow", "a.tga")
                                .Keyword("glowramp", "31")
                                .Keyword("slide", "0 (0.5, -2.5)")
                                .Keyword("sound", "stone")
                                .Text(false, false));
    // Values past what the other seeds use, and a second "numframes" that contradicts the first:
    // 300, then 2. The reader has to keep its earlier state consistent when a later line changes
    // the count.
    PutText("kam", "bad", KamWriter()
                              .Keyword("pass", "4 a.tga")
                              .Keyword("pass", "-1 a.tga")
                              .Keyword("numframes", "300")
                              .Keyword("numframes", "2")
                              .Keyword("flicker", "32")
                              .Keyword("slide", "9 (1,1)")
                              .Keyword("texture", "missing.tga")
                              .Text());
}

// Two box rooms side by side, joined by an opening: the base of most level seeds. Room b begins at
// x = 100, and the third argument of JoinRooms is 0 for this pair in x, where Kil uses 1 for a
// pair side by side in y. The last four numbers give the opening's extent, 30 to 70 across and 0
// to 80 up.
KilLevel TwoRooms(bool lightMaps)
{
    KilLevel level;
    level.materials = {"stone", "wood"};
    KilRooms rooms;
    KilBoxRoom a;
    a.material = 0;
    if (lightMaps) a.lightMap = 0;
    // Copied after a's light map is chosen, so with light maps both rooms use map 0. Moved above
    // that line, the copy would leave b without one.
    KilBoxRoom b = a;
    b.material = 1;
    b.min = {100, 0, 0};
    b.max = {200, 100, 100};
    KilLight lamp;
    lamp.position = {150, 50, 90};
    b.lights.push_back(lamp);
    rooms.AddRoom(a);
    rooms.AddRoom(b);
    rooms.JoinRooms(0, 1, 0, 30, 70, 0, 80);
    // A room set that cannot be built is counted, and the level is returned all the same. The run
    // then ends with status 1 even if the seeds made from this level could be written.
    if (!rooms.Build(level)) ++g_failures;
    if (lightMaps) {
        // The list must hold width times height values, here 4 * 3 = 12. The values that are not
        // zero stand at places 0, 3 and 11, three of the picture's corners. Both rooms use this
        // map; the one of a single pixel after it is in the level without a room that names it.
        level.lightMaps.push_back({4, 3, {0xF800, 0, 0, 0x07E0, 0, 0, 0, 0, 0, 0, 0, 0x001F}});
        level.lightMaps.push_back({1, 1, {0}});
    }
    return level;
}

void Kil()
{
    Put("kil", "empty", kilWriter_Write(KilLevel{}).bytes);
    Put("kil", "tworooms", kilWriter_Write(TwoRooms(false)).bytes);
    Put("kil", "lightmaps", kilWriter_Write(TwoRooms(true)).bytes);
    KilLevel three = TwoRooms(false);
    {
        KilLevel l;
        l.materials = {"stone"};
        KilRooms rooms;
        KilBoxRoom a, b, c;
        b.min = {100, 0, 0};
        b.max = {200, 100, 100};
        c.min = {0, 100, 0};
        c.max = {100, 200, 100};
        rooms.AddRoom(a);
        rooms.AddRoom(b);
        rooms.AddRoom(c);
        rooms.JoinRooms(0, 1, 0, 10, 90, 0, 90);
        // Room 0 now has two neighbours, one in x and one in y, with openings of different sizes,
        // so one sector holds two ways out. This join passes one more argument than the others.
        rooms.JoinRooms(0, 2, 1, 10, 40, 0, 50, 1);
        if (!rooms.Build(l)) ++g_failures;
        three = l;
    }
    Put("kil", "threerooms", kilWriter_Write(three).bytes);
    KilLevel nopaths;
    {
        KilRooms rooms;
        // Set before Build, which reads it when it lays out the level. One default room is enough,
        // as the point of the seed is a file without path data.
        rooms.paths = false;
        rooms.AddRoom(KilBoxRoom{});
        if (!rooms.Build(nopaths)) ++g_failures;
    }
    Put("kil", "nopaths", kilWriter_Write(nopaths).bytes);
    // One sector by hand, with a plane tree and every light kind.
    KilLevel hand;
    // Filled in field by field because KilRooms makes sectors of whole boxes. The surface names
    // its corners by index, so the three vertices must be there for 0, 1 and 2, and the lights
    // take kinds 0 to 3, one of each.
    KilSector s;
    s.planes = {{0, 0, 1, 0}, {0, 0, -1, -10}};
    s.surfacePlanes = {{0, 0, 1, 0}};
    s.treeNodes = {{0, 0, 1, 2}, {0, 1, 0, 0}, {0, 3, 0, 0}};
    s.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    KilGroup g;
    g.layers = {{-1, 3}};
    KilSurface surf;
    surf.verts = {{0}, {1}, {2}};
    g.surfaces.push_back(surf);
    s.groups.push_back(g);
    for (uint32_t k = 0; k < 4; ++k) {
        KilLight l;
        l.kind = k;
        s.lights.push_back(l);
    }
    hand.sectors.push_back(s);
    Put("kil", "handmade", kilWriter_Write(hand).bytes);
    KilFile bad = kilWriter_Write(TwoRooms(false));
    // The writer gives back a file that knows its fields by name, so the seed does not depend on a
    // byte offset. Just the count is set to 0: the vertices stay in the file and the surfaces
    // still refer to them, so everything read after the count is out of step.
    bad.PatchU16("sector0.numVertices", 0);
    Put("kil", "badcount", bad.bytes);
}

void Kot()
{
    // Add returns a reference to the new template, and the modifiers are hung on it. Where such a
    // reference is kept, as for shared and past below, it is used before the next Add: a writer
    // that keeps its templates in a growing array would leave an older reference dangling.
    KotWriter one;
    one.Add("hero").modifiers.push_back(KotModifier::Int(1, 7));
    Put("kot", "one", one.Build());
    KotWriter kinds;
    KotTemplate& t = kinds.Add("Every_Kind");
    t.modifiers = {KotModifier::Int(1, -5), KotModifier::Float(2, 1.5f), KotModifier::Vector(3, 1, 2, 3),
                   KotModifier::Floats4(4, 1, 2, 3, 4), KotModifier::String(5, "text"),
                   KotModifier::RawString(6, std::string(32, 'r'))};
    kinds.Add(std::string(32, 'N'));
    kinds.Add("empty");
    Put("kot", "kinds", kinds.Build());
    // Two templates whose names differ by case alone hold different values for the same modifier,
    // so the result shows which one a lookup finds.
    KotWriter dup;
    dup.Add("same").modifiers.push_back(KotModifier::Int(1, 1));
    dup.Add("SAME").modifiers.push_back(KotModifier::Int(1, 2));
    KotTemplate& shared = dup.Add("shared");
    // The override replaces the data offset the writer would have worked out: 12 + 3 * 36 = 120
    // here, and 100000 for the next template. That second offset lies far past the end of a file
    // with four small templates.
    shared.offsetOverride = 12 + 3 * 36;
    KotTemplate& past = dup.Add("past");
    past.offsetOverride = 100000;
    Put("kot", "offsets", dup.Build());
    KotWriter v2;
    v2.version = 2;
    v2.Add("x");
    Put("kot", "version2", v2.Build());
    KotWriter many;
    // Template i carries one modifier with number i and value i, so each of the 50 can be told
    // from the others if the reader mixes them up.
    for (int i = 0; i < 50; ++i) many.Add("t" + std::to_string(i)).modifiers.push_back(KotModifier::Int(uint32_t(i), i));
    Put("kot", "many", many.Build());
}

// A network packet: the first byte 1 for a peer's packet, 0 for the transport's own.
void NetPackets()
{
    // Puts the source byte in front of the packet, so the file is one byte longer than what the
    // target hands to the packet reader.
    auto put = [](const char* name, uint8_t from, const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> v{from};
        v.insert(v.end(), bytes.begin(), bytes.end());
        Put("netpacket", name, v);
    };
    put("ping", 1, netPacketWriter_Build({{82, NetPayloadWriter().U32(123456).Bytes()}}));
    // Three messages in one packet, so the reader must find the second and third from the lengths
    // of those before. The last two carry the same first number, 77: what the one brings in, the
    // other can refer to.
    put("three", 1,
        netPacketWriter_Build({{8, NetPayloadWriter().U8(0).Text("hello there").Bytes()},
                               {27, NetPayloadWriter().U32(77).U32(0).F32(1).F32(2).F32(3).F32(0).F32(0).F32(0).Bytes()},
                               {16, NetPayloadWriter().U32(77).Bytes()}}));
    put("full", 1, netPacketWriter_Build({{83, std::vector<uint8_t>(255, 'x')}, {42, std::vector<uint8_t>(189, 'y')}}));
    // The 21 * 4 zero bytes stand for 21 floats. NetSessions writes the same message with real
    // values: 19 floats from its loop and then two more. A change to the layout has to be made in
    // both places.
    put("join_request", 1,
        netPacketWriter_Build({{59, NetPayloadWriter().Name("mp_hero").Name("Anna").Name("").Name("sample")
                                        .U32(0).U32(0).Fill(21 * 4, 0).U32(100).U32(0).U32(0).U8(0).Bytes()}}));
    // An entry of type 0 stands between two ordinary ones, so a reader that takes it for the end
    // drops the last message, and one that does not goes on to read it.
    put("type0_cut", 1, netPacketWriter_Build({{8, {1, 2}}, {0, {3}}, {82, {4, 5, 6, 7}}}));
    put("overlong", 1, netPacketWriter_BuildOverlong({{8, {1, 2}}, {82, {4, 5, 6, 7}}}, 9));
    put("system_destroy", 0, netPacketWriter_SystemMessage(5, 2));
    put("system_lost", 0, netPacketWriter_SystemMessage(0x31, 0));
}

// A transport stream: the first byte picks the side (0 the host hears a new
// stream, 1 one the target has joined, 2 a client's enumeration hears its
// answer, 3 a client's join), the rest the frames the other side sends.
void NetStreams()
{
    // The frames are laid end to end with nothing between them, since a stream has no packet
    // bounds: the reader must cut it by the length each frame states.
    auto put = [](const char* name, uint8_t side, const std::vector<std::vector<uint8_t>>& frames) {
        std::vector<uint8_t> v{side};
        for (const std::vector<uint8_t>& f : frames) v.insert(v.end(), f.begin(), f.end());
        Put("netstream", name, v);
    };
    // Three ids of 16 bytes that cannot be confused: app counts up from 0xA0 to 0xAF, other is
    // 0x11 throughout and instance 0x42. "host_enum" and "host_enum_other" differ in nothing but
    // the id.
    std::vector<uint8_t> app;
    for (int i = 0; i < 16; ++i) app.push_back(uint8_t(0xA0 + i));
    std::vector<uint8_t> other(16, 0x11), instance(16, 0x42);
    // The first argument is taken by value and returned with the second added, so app and instance
    // stay as they were and can be used in each seed. The calls nest: cat(cat(app, instance),
    // text) gives 16 + 16 bytes and then the text.
    auto cat = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<uint8_t> packet = netPacketWriter_Build({{82, NetPayloadWriter().U32(123456).Bytes()}});
    put("host_enum", 0, {netPacketWriter_StreamFrame(NETSTREAM_ENUM_REQUEST, app)});
    put("host_enum_other", 0, {netPacketWriter_StreamFrame(NETSTREAM_ENUM_REQUEST, other)});
    put("host_join_wrong", 0, {netPacketWriter_StreamFrame(NETSTREAM_JOIN_REQUEST, cat(cat(app, instance), NetPayloadWriter().Text("pw").Bytes()))});
    put("host_data_unjoined", 0, {netPacketWriter_StreamFrame(NETSTREAM_DATA, packet)});
    // An ordinary packet, a frame with an empty body, and then a body of 4096 bytes that is no
    // well-formed packet, all on one stream. The stream layer has to pass the first, take the
    // second quietly and still find where the third ends.
    put("joined_data", 1, {netPacketWriter_StreamFrame(NETSTREAM_DATA, packet), netPacketWriter_StreamFrame(NETSTREAM_KEEPALIVE, {}),
                           netPacketWriter_StreamFrame(NETSTREAM_DATA, std::vector<uint8_t>(4096, 'd'))});
    put("joined_again", 1, {netPacketWriter_StreamFrame(NETSTREAM_JOIN_REQUEST, cat(app, instance))});
    // Written by hand because StreamFrame states the right length: here 100 is announced and 20
    // bytes follow the type. The reader has to keep waiting or give up, and must not read past
    // what has arrived.
    put("joined_cut", 1, {NetPayloadWriter().U32(100).U8(NETSTREAM_DATA).Fill(20, 1).Bytes()});
    put("client_found", 2, {netPacketWriter_StreamFrame(NETSTREAM_ENUM_REPLY,
                                cat(cat({1}, instance), NetPayloadWriter().U8(1).U32(2).U32(4).Text("Hall of Ash").Bytes()))});
    put("client_none", 2, {netPacketWriter_StreamFrame(NETSTREAM_ENUM_REPLY, {0})});
    put("client_cut", 2, {netPacketWriter_StreamFrame(NETSTREAM_ENUM_REPLY, {1, 2, 3, 4, 5})});
    // The name is written as its length, 200, and then its characters, in place of the Text call
    // used in "client_found". It is far longer than an ordinary session name, while the frame
    // around it is in order.
    put("client_longname", 2, {netPacketWriter_StreamFrame(NETSTREAM_ENUM_REPLY,
                                   cat(cat({1}, instance), NetPayloadWriter().U8(0).U32(1).U32(0).U8(200).Fill(200, 'n').Bytes()))});
    // A keep-alive comes before the reply and another after the first packet, so the client's wait
    // for its answer must step over frames that are not the answer. The packet comes after the
    // reply, when the client may take it.
    put("client_joined", 3, {netPacketWriter_StreamFrame(NETSTREAM_KEEPALIVE, {}),
                             netPacketWriter_StreamFrame(NETSTREAM_JOIN_REPLY, NetPayloadWriter().U32(0).U32(2).Bytes()),
                             netPacketWriter_StreamFrame(NETSTREAM_DATA, packet), netPacketWriter_StreamFrame(NETSTREAM_KEEPALIVE, {})});
    // The cast turns -5 into the unsigned word that has the same 32 bits, which a reader gets back
    // as -5. The accepted join above has 0 in this place.
    put("client_refused", 3, {netPacketWriter_StreamFrame(NETSTREAM_JOIN_REPLY, NetPayloadWriter().U32(uint32_t(-5)).U32(0).Bytes())});
    put("client_serverid", 3, {netPacketWriter_StreamFrame(NETSTREAM_JOIN_REPLY, NetPayloadWriter().U32(0).U32(1).Bytes())});
    // A length near the largest signed 32-bit number with nothing behind it: adding a header size
    // to it overflows, and a buffer reserved for it would take 2 GB.
    put("client_huge", 3, {NetPayloadWriter().U32(0x7FFFFFFF).U8(NETSTREAM_JOIN_REPLY).Bytes()});
}

// A packet inside a session: the first byte's bit 0 for the host's side, bits
// 1-3 the sender's slot less one (2: the client of slot 2 to the host, 0: the
// host to a client).
void PutSessionPacket(const char* name, uint8_t first, const std::vector<NetPacketEntry>& entries)
{
    std::vector<uint8_t> v{first};
    const std::vector<uint8_t> bytes = netPacketWriter_Build(entries);
    v.insert(v.end(), bytes.begin(), bytes.end());
    Put("netsession", name, v);
}
// Worked out by the bits described above: toHost is 1 | (2 << 1) = 5, which is the host's side
// with a 2 in bits 1 to 3, and toClient is 0. The flags 0x10 and 0x20 used further on lie above
// these bits, so they can be added with an or.
constexpr uint8_t toHost = 1 | (2 << 1), toClient = 0;

void NetSessions()
{
    const auto put = PutSessionPacket;
    // The table of eight places: 0, 2 and 5 are taken and get 6 bytes each, the others 2 zero
    // bytes. With the leading byte that makes 1 + 3 * 6 + 5 * 2 = 29 bytes. The entries differ in
    // length, so a reader that misjudges one place reads the rest shifted.
    NetPayloadWriter table;
    table.U8(2);
    for (int s = 0; s < 8; ++s) {
        if (s == 0 || s == 2 || s == 5)
            table.U8(s ? 1 : 2).U8(4).U32(0);
        else
            table.U8(0).U8(0);
    }
    // stats and report both go out as type 54, but the first is what a client hears from its host
    // and the second what the host hears from a client. The two layouts differ, 85 bytes against
    // 54, so neither can be used in the other direction. Types 10 and 56 also change their form
    // with the direction.
    NetPayloadWriter stats;
    stats.U32(1).U32(40).U32(400).F32(50).F32(100);
    for (int i = 0; i < 16; ++i) stats.F32(2);
    stats.U8(9);
    NetPayloadWriter report;
    for (int i = 0; i < 9; ++i) report.F32(3);
    report.U32(10).U32(20).F32(1).F32(120).U8(1).U8(9);
    // The table comes first because the messages after it speak of places in it: type 79 names
    // place 5, which the table has as taken, and type 50 fills place 6, which it has as empty. The
    // departure of type 10 stands last, so that the others still meet a full session.
    put("client_session", toClient,
        {{51, table.Bytes()},
         {79, NetPayloadWriter().U8(5).Name("Ada the Second").Bytes()},
         {50, NetPayloadWriter().U8(6).U8(4).Name("w_player").Name("Late").U32(0x80000040).U32(0).U8(0).U8(6).U8(1)
                  .Bytes()},
         {54, stats.Bytes()},
         {55, NetPayloadWriter().U32(1).U32(5).U32(0).Bytes()},
         {56, NetPayloadWriter().Name("feed").U8(2).Bytes()},
         {82, NetPayloadWriter().U32(100).Bytes()},
         {10, NetPayloadWriter().U32(5).Bytes()}});
    put("client_hostleft", toClient, {{10, NetPayloadWriter().U32(0).Bytes()}});
    put("host_reports", toHost,
        {{54, report.Bytes()},
         {56, NetPayloadWriter().Name("feed").U8(9).Name("end").U8(0).Bytes()},
         {82, NetPayloadWriter().U32(100).Bytes()},
         {10, NetPayloadWriter().U8(2).Bytes()}});
    put("host_otherleft", toHost, {{10, NetPayloadWriter().U8(5).Bytes()}});

    // Joining: a stranger's request (the player of no slot, id 4) built into
    // a character, and a peer's word posing as the transport's; a name in
    // use; a client waiting for its answer (bit 4) accepted or refused.
    auto request = [](const char* name, uint8_t kind) {
        // The name and the last byte are the parts the seeds vary. The loop gives 19 floats that
        // cycle from 1 to 5, and 1000 and 900 complete the 21 that NetPackets writes as zeros.
        NetPayloadWriter w;
        w.Name("mp_hero").Name(name).Name("nosuch").Name("sample").U32(0x4000).U32(0x800);
        for (int i = 0; i < 19; ++i) w.F32(static_cast<float>(i % 5 + 1));
        return w.F32(1000).F32(900).U32(50).U32(90).U32(60).U8(kind).Bytes();
    };
    // stranger is 1 | (3 << 1) = 7: the host's side, sent by the player with id 4, as bits 1 to 3
    // hold the id less one. joining sets bit 4 alone, for a client.
    const uint8_t stranger = 1 | (3 << 1), joining = 0x10;
    put("host_join", stranger,
        {{59, request("Late", 2)}, {1, netPacketWriter_SystemMessage(5, 3)}, {82, NetPayloadWriter().U32(1).Bytes()}});
    put("host_join_duplicate", stranger, {{59, request("Wren", 0)}});
    // The whole course of an accepted join in one packet: the first answer, the table, the host's
    // name and the answer that closes it. The order is that of the steps, so the later messages
    // reach a client that has gone through the earlier ones.
    put("client_joining", joining,
        {{60, NetPayloadWriter().U8(0).U8(3).U32(0x5000).Bytes()},
         {51, table.Bytes()},
         {79, NetPayloadWriter().U8(0).Name("Host").Bytes()},
         {60, NetPayloadWriter().U8(0).U8(4).U32(0x5001).Bytes()}});
    put("client_join_refused", joining, {{60, NetPayloadWriter().U8(7).Bytes()}, {82, NetPayloadWriter().U32(1).Bytes()}});
}

// A message of the session as the game writes it, from its payload's description.
template <class M, class F>
NetPacketEntry SessionMessage(uint8_t type, M m, F fields)
{
    // The payload is written by the same field functions the game uses, so seeds made again after
    // a change to a message follow its new layout by themselves. The message is taken by value: a
    // temporary can be passed, and fields works on a copy, which leaves the caller's struct as it
    // was.
    NetMessage out;
    NetMessageWriter w(out, type);
    fields(w, m);
    // cursor stands behind the last byte written, so the entry gets just the used part of the
    // fixed payload buffer. The type is given to the writer and to the entry, as the packet
    // builder writes its own header for each entry.
    return {type, std::vector<uint8_t>(out.payload, out.payload + out.cursor)};
}

template <size_t N>
void CopyName(char (&to)[N], const char* from)
{
    // N comes from the array, so the limit follows the field's size. strncpy fills up to N - 1
    // with zeros behind a short name; the last byte is not written here and keeps the value it had
    // in the struct.
    std::strncpy(to, from, N - 1);
}

// A host's word that a keeper's shop opens, two of its wares in stock.
NetShopOpen SessionShop(const char* listFile, uint32_t keeper)
{
    NetShopOpen shop;
    CopyName(shop.listFile, listFile);
    CopyName(shop.titleKey, "shop_title");
    shop.keeperGuid = keeper;
    // count says how many places of stock are meant and has to match the two set below. Place 0
    // has 1 and place 1 has 4, different numbers, so a mix-up of the places shows.
    shop.count = 2;
    shop.stock[0] = 1;
    shop.stock[1] = 4;
    return shop;
}

// A host's word that a conversation starts.
NetConvStart SessionTalk(const char* fileName, const char* name)
{
    NetConvStart conversation;
    CopyName(conversation.fileName, fileName);
    CopyName(conversation.name, name);
    return conversation;
}

// The messages about the things of the session target's hall, each naming
// what is there: to the client of slot 2 from its host, and to the host from
// that client.
void NetSessionThings()
{
    const auto put = PutSessionPacket;
    // The offsets must match the order in which the fuzz target places its things. It is the order
    // of the names in Saves: actor 0, item 1, prop 2, weapon 4, armor 5, container 7. A thing
    // inserted on one side alone would make these messages name the wrong kinds.
    const uint32_t actor = NETFUZZ_THING_GUID, item = NETFUZZ_THING_GUID + 1, prop = NETFUZZ_THING_GUID + 2,
                   weapon = NETFUZZ_THING_GUID + 4, armor = NETFUZZ_THING_GUID + 5,
                   container = NETFUZZ_THING_GUID + 7;
    // Offsets 0, 2 and 5 are the places that the table in NetSessions marks as taken. me is the
    // character of slot 2, which is both the receiver of the packets to the client and the sender
    // of those to the host.
    const uint32_t host = NETFUZZ_CHARACTER_GUID, me = NETFUZZ_CHARACTER_GUID + 2, ada = NETFUZZ_CHARACTER_GUID + 5;
    const uint32_t myItem = NETFUZZ_CARRIED_GUID + 2, hostItem = NETFUZZ_CARRIED_GUID;

    NetThingCreate made;
    CopyName(made.templateName, "w_item");
    made.position[0] = 60.0f;
    made.position[1] = 50.0f;
    made.guid = 0x400;
    // The item's message gets one more word behind its common fields, a number of charges of 3.
    // The actor made from the same struct below goes without it, so the reader must decide by the
    // kind of thing whether there is more to read.
    NetPacketEntry create = SessionMessage(NETMSG_THING_CREATE, made, NetThingCreate_Fields<NetMessageWriter>);
    NetPayloadWriter charges;
    charges.U32(3);
    create.payload.insert(create.payload.end(), charges.Bytes().begin(), charges.Bytes().end());
    NetThingCreate madeActor = made;
    CopyName(madeActor.templateName, "w_actor");
    madeActor.guid = 0x401;
    NetThingStatus actorStatus;
    actorStatus.guid = actor;
    actorStatus.kind = 0;
    actorStatus.flags = 0x4;
    actorStatus.team = 3;
    actorStatus.blood = 40.0f;
    // The same message with other contents: kind 1 uses words, where the actor's status of kind 0
    // uses flags, team and blood. The kind must fit the thing its guid names for the values to
    // land.
    NetThingStatus itemStatus;
    itemStatus.guid = item;
    itemStatus.kind = 1;
    itemStatus.words[0] = 2;
    NetThingPosition moved;
    moved.guid = actor;
    moved.sectorId = 1;
    moved.position[0] = 30.0f;
    moved.position[1] = 40.0f;
    NetWalkerMove walk;
    walk.guid = actor;
    walk.point[0] = 80.0f;
    walk.point[1] = 50.0f;
    walk.speed = 20.0f;
    walk.moving = 1;
    NetTrackStart track;
    track.guid = prop;
    track.frame = 1;
    track.value = 5.0f;
    NetTrackUpdate swing;
    swing.guid = prop;
    // Elements 0, 4 and 8 are the diagonal of a 3 by 3 matrix, so this is the rotation that turns
    // nothing. With all zeros the thing would collapse to a point.
    swing.matrix[0] = swing.matrix[4] = swing.matrix[8] = 1.0f;
    swing.angles[2] = 90.0f;
    swing.value = 2.0f;
    NetThingPath path;
    path.guid = prop;
    path.count = 2;
    path.points[1][0] = 10.0f;
    NetActorVitals vitals{me, 30.0f, 20.0f, 10.0f, 80.0f};
    NetMotion motion{actor, 3, 0, 1.0f};
    NetAnimation animation;
    animation.guid = actor;
    CopyName(animation.name, "walk");
    animation.speed = 1.0f;
    NetAttach attach;
    attach.guid = item;
    attach.toGuid = actor;
    // The order carries the seed: 0x400 is created first and destroyed near the end, so the
    // destroy finds something, and the messages between act on things already in the hall. The
    // last destroy names a player's character, not a thing of the hall.
    put("client_things", toClient,
        {create, SessionMessage(NETMSG_THING_CREATE, madeActor, NetThingCreate_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_THING_STATUS, actorStatus, NetThingStatus_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_THING_STATUS, itemStatus, NetThingStatus_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_THING_POSITION, moved, NetThingPosition_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_WALKER_MOVE, walk, NetWalkerMove_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_TRACK_START, track, NetTrackStart_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_TRACK_UPDATE, swing, NetTrackUpdate_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_THING_PATH, path, NetThingPath_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_ACTOR_VITALS, vitals, NetActorVitals_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_MOTION, motion, NetMotion_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_ANIMATION, animation, NetAnimation_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_ATTACH, attach, NetAttach_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_THING_DESTROY, NetThingGuid{0x400}, NetThingGuid_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_THING_DESTROY, NetThingGuid{ada}, NetThingGuid_Fields<NetMessageWriter>)});

    NetAttack attack;
    attack.attackerGuid = actor;
    attack.targetGuid = me;
    attack.weaponGuid = weapon;
    NetMissile missile;
    missile.shooterGuid = actor;
    missile.weaponGuid = weapon;
    missile.projectileGuid = 0x402;
    missile.aim[0] = 1.0f;
    NetDamage damage{actor, me, 12.0f, 77, 2, 0};
    NetActorHealth death{actor, me, 50.0f, 1, 0};
    NetActorRevive revive{actor, 0.5f, 0.5f};
    NetEquipment equipment{actor, weapon, armor, 0, 0};
    // The equipment comes first so that the attack and the missile name a weapon the actor holds
    // by then. Damage, death and revival follow in the order a fight brings them, the death being
    // that of the client's own character.
    put("client_combat", toClient,
        {SessionMessage(NETMSG_ACTOR_EQUIPMENT, equipment, NetEquipment_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_ATTACK, attack, NetAttack_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_MISSILE, missile, NetMissile_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_DAMAGE, damage, NetDamage_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_ACTOR_HEALTH, death, NetActorHealth_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_ACTOR_REVIVE, revive, NetActorRevive_Fields<NetMessageWriter>)});

    // The item dropped is one the client's character carries, while the pick-up below takes one
    // lying in the hall: each message starts from the state it needs.
    NetItemDrop drop{me, myItem, {40.0f, 50.0f, 0.0f}};
    NetItemOwner owner;
    owner.ownerGuid = me;
    CopyName(owner.templateName, "w_weapon");
    owner.itemGuid = 0x403;
    // The message ties two numbers together: the item known as 0x9000 is now 0x403. The request in
    // "host_items" sends 0x9001 as the item's number, from the same range as the former one.
    owner.formerGuid = 0x9000;
    // The item goes through its stations in order: picked up, added, moved and then removed. The
    // removal is written with NetInventoryRemove_Fields, while the same type to the host below
    // uses NetInventoryMove_Fields, and item use changes its function in the same way. The struct
    // is shared, so the compiler does not notice if the wrong direction's function is picked.
    put("client_items", toClient,
        {SessionMessage(NETMSG_ITEM_PICKUP, NetItemPickup{me, item}, NetItemPickup_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_ITEM_DROP, drop, NetItemDrop_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_ITEM_OWNER, owner, NetItemOwner_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_INV_ADD, NetInventoryMove{me, item, 3}, NetInventoryMove_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_INV_WEAR, NetInventoryWear{me, armor, 0, 1}, NetInventoryWear_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_INV_CONTAINER, NetVaultMove{me, item, 0}, NetVaultMove_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_ITEM_USE, NetItemUse{me, myItem, 1}, NetItemUse_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_INV_REMOVE, NetInventoryMove{me, item, 0}, NetInventoryRemove_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_ITEM_PICKUP, NetItemPickup{host, container}, NetItemPickup_Fields<NetMessageWriter>)});

    NetActionEvent event;
    event.actorGuid = actor;
    event.code = NETACTOR_EVENT_FEEDSTART;
    event.otherGuid = me;
    NetEffectAdd effect;
    effect.actorGuid = me;
    CopyName(effect.name, "ef_hurt");
    effect.level = 1;
    effect.value = 2.0f;
    effect.duration = 1000;
    // The effect's id is what ties the messages together: the change that follows names id 5 on
    // the same character, so the effect must be added first. The cancel in "host_requests" names 5
    // as well.
    effect.id = 5;
    NetReadText read;
    read.playerGuid = me;
    CopyName(read.name, "note.ktx");
    NetThingSound sound;
    sound.thingGuid = actor;
    sound.farDistance = 100.0f;
    sound.volume = 1.0f;
    sound.extra = -1;
    CopyName(sound.name, "step.wav");
    NetPrint print;
    // The length counts the terminator: five letters of "hello" and the zero behind them make 6.
    // It has to be changed together with the text copied below.
    print.length = 6;
    std::strcpy(print.text, "hello");
    NetFloatText floating;
    CopyName(floating.key, "float_key");
    floating.life = 1000;
    floating.fontSize = 15;
    NetQuestFlags quest;
    // The quest added by the message before has the same name, so the flags find it. Sent the
    // other way round they would name a quest the client does not have yet.
    CopyName(quest.name, "quest");
    quest.flags = 1;
    quest.numItems = 1;
    put("client_actions", toClient,
        {SessionMessage(NETMSG_ACTION, event, NetActionEvent_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_EFFECT_ADD, effect, NetEffectAdd_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_EFFECT_CHANGE, NetEffectChange{me, 5, 1}, NetEffectChange_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_READ_TEXT, read, NetReadText_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_FOLEY, NetFoley{actor, me, 3}, NetFoley_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_THING_SOUND, sound, NetThingSound_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_PRINT, print, NetPrint_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_FLOAT_TEXT, floating, NetFloatText_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_QUEST_ADD, NetQuestAdd{"quest"}, NetQuestAdd_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_QUEST_FLAGS, quest, NetQuestFlags_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_PAUSE, NetPause{0, 1}, NetPause_Fields<NetMessageWriter>)});

    NetCameraShot shot;
    shot.ms = 500;
    shot.targetA = me;
    shot.targetB = actor;
    // These file names differ from the "talk" and "wares" in NetSessionTrade, which come with bit
    // 5, the flag that gives the client the files its host names. Here the packet goes without
    // that bit.
    const NetConvStart conversation = SessionTalk("talk.kco", "greeting");
    const NetShopOpen shop = SessionShop("shop.txt", actor);
    put("client_scenes", toClient,
        {SessionMessage(NETMSG_CAMERA_SHOT, shot, NetCameraShot_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_CAMERA_END, NetCameraEnd{}, NetCameraEnd_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_CONV_START, conversation, NetConvStart_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_SHOP_OPEN, shop, NetShopOpen_Fields<NetMessageWriter>)});

    NetActionRequest walkTo;
    walkTo.actorGuid = me;
    walkTo.code = 1;
    walkTo.point[0] = 70.0f;
    walkTo.point[1] = 50.0f;
    // The two requests after the walk are copies of it, so they keep its actor and its point and
    // change just the code and the target: 2 for the actor, 3 for the item on the floor.
    NetActionRequest swingAt = walkTo;
    swingAt.code = 2;
    swingAt.targetGuid = actor;
    NetActionRequest take = walkTo;
    take.code = 3;
    take.targetGuid = item;
    NetDisciplineRequest cast;
    cast.casterGuid = me;
    cast.targetGuid = actor;
    CopyName(cast.name, "Blood Bolt");
    NetItemOwnerRequest mine;
    mine.itemGuid = 0x9001;
    mine.ownerGuid = me;
    CopyName(mine.templateName, "w_armor");
    put("host_requests", toHost,
        {SessionMessage(NETMSG_ACTION_REQUEST, walkTo, NetActionRequest_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_ACTION_REQUEST, swingAt, NetActionRequest_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_ACTION_REQUEST, take, NetActionRequest_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_DISCIPLINE_REQUEST, cast, NetDisciplineRequest_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_EFFECT_CHANGE, NetEffectCancel{5}, NetEffectCancel_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_READ_TEXT_CLOSED, NetReadTextClosed{me, actor}, NetReadTextClosed_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_DROPCASH_REQUEST, NetDropCash{10}, NetDropCash_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_THING_QUERY, NetThingGuid{actor}, NetThingGuid_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_REVIVE_REQUEST, NetReviveRequest{ada}, NetReviveRequest_Fields<NetMessageWriter>)});
    // The first entries concern the sender's own character and what it carries. The last one is
    // about the host's character and the host's item, so the host must compare the names in a
    // message with the player it came from.
    put("host_items", toHost,
        {SessionMessage(NETMSG_ITEM_OWNER_REQUEST, mine, NetItemOwnerRequest_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_ACTOR_EQUIPMENT, NetEquipment{me, 0, 0, 0, myItem}, NetEquipment_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_INV_ADD, NetInventoryMove{me, myItem, 4}, NetInventoryMove_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_INV_WEAR, NetInventoryWear{me, myItem, 0, 2}, NetInventoryWear_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_INV_CONTAINER, NetVaultMove{me, myItem, 0}, NetVaultMove_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_ITEM_USE, NetItemUse{me, myItem, 1}, NetItemUseRequest_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_INV_REMOVE, NetInventoryMove{me, myItem, 4}, NetInventoryMove_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_INV_ADD, NetInventoryMove{host, hostItem, 1}, NetInventoryMove_Fields<NetMessageWriter>)});
    NetConvEvent answer{1, 2, 0, me, 500};
    put("host_scenes", toHost,
        {SessionMessage(NETMSG_CONV_EVENT, answer, NetConvEvent_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_SHOP_TRADE, NetShopTrade{NETSHOP_BUY, 1, 0}, NetShopRequest_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_SHOP_TRADE, NetShopTrade{NETSHOP_SELL, 0, myItem}, NetShopRequest_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_CAMERA_PATH, NetPathEnded{2, actor}, NetPathEnded_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_CLIENT_READY, NetClientReady{0, 0}, NetClientReady_Fields<NetMessageWriter>)});

    // Bit 4 on the host: slot 2's client was sent to the hall and reports it
    // has loaded it (then a report of another entry).
    const uint8_t entering = toHost | 0x10;
    // The first byte is 5 | 0x10 = 21. Bit 4 depends on the side: here, on the host, it means a
    // client on its way to the hall, and in NetSessions, on a client, one that waits for the
    // answer to its join. The first report fits the entry and the second does not.
    put("host_entering", entering,
        {SessionMessage(NETMSG_CLIENT_READY, NetClientReady{0, 0}, NetClientReady_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_CLIENT_READY, NetClientReady{0, 3}, NetClientReady_Fields<NetMessageWriter>)});
    // Slot 7 is the transport itself: a player's departure on the host, the
    // session lost on a client.
    auto transport = [](const char* name, uint8_t first, const std::vector<uint8_t>& message) {
        // PutSessionPacket cannot be used here, since it wraps its entries as a peer's packet. A
        // message of the transport follows the first byte as it is.
        std::vector<uint8_t> v{first};
        v.insert(v.end(), message.begin(), message.end());
        Put("netsession", name, v);
    };
    // 1 | (7 << 1) = 15 is the host's side with 7 as the sender, and 7 << 1 = 14 the same sender
    // heard by a client.
    transport("host_transport_left", 1 | (7 << 1), netPacketWriter_SystemMessage(5, 3));
    transport("client_transport_lost", 7 << 1, netPacketWriter_SystemMessage(0x31, 0));
}

// With bit 5 the host's slot 2 trades at the hall actor's shop and talks
// with it, and a client has the shop list and the conversation its host
// names and a hall whose active scene holds the things: the client's trades
// and talk reach the wares and the lines on the host, and on the client the
// shop's results, the scene's state, the arrival of my character in the
// hall and the host's figures for it reach what they name.
void NetSessionTrade()
{
    const auto put = PutSessionPacket;
    // The keeper is the hall's actor, the thing at offset 0, so the shop, the talk and the arrival
    // below all concern somebody who is there.
    const uint32_t keeper = NETFUZZ_THING_GUID, me = NETFUZZ_CHARACTER_GUID + 2, myItem = NETFUZZ_CARRIED_GUID + 2;
    const uint8_t trade = 0x20;
    const NetShopOpen shop = SessionShop("wares", keeper);
    const NetConvStart conversation = SessionTalk("talk", "keeper");
    NetPlayerEnter enter;
    enter.guid = me;
    // The matrix has twelve floats here: the diagonal 0, 4 and 8 for a rotation that turns
    // nothing, then the position from 9 on, so the character arrives at 40, 50.
    enter.matrix[0] = enter.matrix[4] = enter.matrix[8] = 1.0f;
    enter.matrix[9] = 40.0f;
    enter.matrix[10] = 50.0f;
    // A full copy with another guid: the host lets the keeper, a thing and no player, enter as
    // well, so the client must look at what the guid names before it moves its own character.
    NetPlayerEnter keeperEnters = enter;
    keeperEnters.guid = keeper;
    NetPlayerStats stats;
    stats.guid = me;
    stats.experience = 5;
    stats.totalExperience = 50;
    stats.health = 60.0f;
    stats.maxHealth = 80.0f;
    for (float& f : stats.base) f = 3.0f;
    stats.generation = 9;
    // Written word by word instead of through a field function. Of the guids in it, keeper + 4 is
    // the hall's weapon, while keeper + 9 lies past the offsets this file uses for the hall's
    // things.
    NetPacketEntry sceneState{NETMSG_SCENE_STATE, NetPayloadWriter().U16(1).U16(1).U32(0).U32(keeper + 9).U32(0)
                                                      .U32(keeper + 4).Bytes()};
    // The shop is opened before the results of the trades, which need an open shop to apply to.
    // The two purchases take place 1 and then place 0, the one with a stock of 1, and bring new
    // items 0x404 and 0x405; the sale gives away an item the character carries.
    put("client_trade", toClient | trade,
        {SessionMessage(NETMSG_SHOP_OPEN, shop, NetShopOpen_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_SHOP_TRADE, NetShopTrade{NETSHOP_BUY, 1, 0x404}, NetShopResult_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_SHOP_TRADE, NetShopTrade{NETSHOP_BUY, 0, 0x405}, NetShopResult_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_SHOP_TRADE, NetShopTrade{NETSHOP_SELL, 0, myItem}, NetShopResult_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_CONV_START, conversation, NetConvStart_Fields<NetMessageWriter>),
         sceneState,
         SessionMessage(NETMSG_PLAYER_ENTER, keeperEnters, NetPlayerEnter_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_PLAYER_ENTER, enter, NetPlayerEnter_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_PLAYER_STATS, stats, NetPlayerStats_Fields<NetMessageWriter>)});
    // Ordinary steps are mixed with ones the host has to turn down: a line number of 9, and a
    // purchase from place 7 when the shop has two. After NETSHOP_DONE one more purchase arrives,
    // as from a client that has not yet seen the shop close.
    put("host_trade", toHost | trade,
        {SessionMessage(NETMSG_CONV_EVENT, NetConvEvent{NETCONV_EVENT_REACHED, 0, 0, keeper, 500},
                        NetConvEvent_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_CONV_EVENT, NetConvEvent{NETCONV_EVENT_CHOSEN, 1, 0, me, 300},
                        NetConvEvent_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_CONV_EVENT, NetConvEvent{NETCONV_EVENT_REACHED, 9, 1, 0, 0},
                        NetConvEvent_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_SHOP_TRADE, NetShopTrade{NETSHOP_BUY, 1, 0}, NetShopRequest_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_SHOP_TRADE, NetShopTrade{NETSHOP_BUY, 7, 0}, NetShopRequest_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_SHOP_TRADE, NetShopTrade{NETSHOP_SELL, 0, myItem}, NetShopRequest_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_CONV_EVENT, NetConvEvent{NETCONV_EVENT_ENDED, 7, 0, 0, 0},
                        NetConvEvent_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_SHOP_TRADE, NetShopTrade{NETSHOP_DONE, 0, 0}, NetShopRequest_Fields<NetMessageWriter>),
         SessionMessage(NETMSG_SHOP_TRADE, NetShopTrade{NETSHOP_BUY, 0, 0}, NetShopRequest_Fields<NetMessageWriter>)});
}

void Clock()
{
    StdClock c;
    uint8_t r[STDCLOCK_RECORD_SIZE];
    c.WriteRecord(r);
    Put("clock", "default", std::vector<uint8_t>(r, r + sizeof r));
    // The largest 32-bit time, so that the next millisecond wraps to 0 and differences taken
    // across that point are put to the test.
    c.realTime = 0xFFFFFFFFu;
    // In milliseconds: 5 hours are 18000000, and 61001 more give 18061001, or 5 h 1 min 1.001 s.
    // Hours, minutes, seconds and the rest are thus all different from 0.
    c.gameTime = 3600u * 1000u * 5u + 61001u;
    c.SetGameScale(2.5f);
    c.gamePaused = 1;
    c.WriteRecord(r);
    Put("clock", "late", std::vector<uint8_t>(r, r + sizeof r));
    // One byte less than a record, taken from the same array: r holds bytes, so sizeof r is also
    // its number of elements.
    Put("clock", "short", std::vector<uint8_t>(r, r + sizeof r - 1));
}

void Ked()
{
    PutText("ked", "empty", "");
    KedWriter standard;
    standard.AddStandard();
    PutText("ked", "standard", standard.text);
    KedWriter mixed;
    mixed.crlf = true;
    // The six numbers in braces are the row's values, one for each step. The rows of this seed
    // vary the fields before them, so that different kinds, areas and flags come in one file with
    // CRLF line ends.
    mixed.Add({"ef_poison", "none", 0, "none", 8, 8, 5, 0x200, 1000, 2, 1, {2, 4, 6, 8, 10, 12}});
    mixed.Add({"ef_speed", "none", 1, "none", 17, 0, 1, 0x1, 0, 0, 0, {0.5f, 1, 1, 1, 1, 1}});
    mixed.Add({"ef_cure", "none", 0, "none", 3, 2, 5, 0x4, 0, 0, 0, {-1, 0, 0, 0, 0, 0}});
    mixed.Add({"ef_potion", "none", 0, "none", 1, 0, 7, 0x100, 0, 5, 5, {4, 0, 0, 0, 0, 0}});
    mixed.Add({"ef_soak", "none", 0, "none", 4, 9, 6, 0, 0, 0, 0, {1, 2, 3, 4, 5, 6}});
    mixed.Add({"ef_heal", "none", 0, "none", 10, 0, 4, 0, 250, 0, 0, {1, 2, 3, 4, 5, 6}});
    mixed.Add({"ef_hurt", "none", 0, "none", 7, 3, 2, 0, 0, 0, 0, {5, 10, 15, 20, 25, 30}});
    PutText("ked", "mixed", mixed.text);
    KedWriter bad;
    // The first bad row stops after two of its six values, the second has 19 in a column where the
    // rows above go up to 9, and the third has a name of 64 characters. The last two share a name
    // but not their values, so the reader has to choose one.
    bad.Line("ef_short none 0 none 3 0 5 0 0 0 0 1 1");
    bad.Line("ef_range none 0 none 2 19 5 0 0 0 0 1 1 1 1 1 1");
    bad.Line(std::string(64, 'n') + " none 0 none 3 0 5 0 0 0 0 1 1 1 1 1 1");
    bad.Line("ef_dup none 0 none 3 0 5 0 0 0 0 1 1 1 1 1 1");
    bad.Line("ef_dup none 0 none 3 1 5 0 0 0 0 2 2 2 2 2 2");
    PutText("ked", "bad", bad.text);
}

void Ktt()
{
    PutText("ktt", "empty", "");
    KttWriter t;
    // Names are defined before they are used: the group before the changes that draw on it, and
    // the categories before the classes that list them. Class numbers 1, 2 and 255 are used here;
    // the bad seed takes 0 and 256, the ones just outside.
    t.Group("boons", "ef_might ef_luck").Alter("lucky", "power", "boons", 2, 4, 0, 0, 5, 9);
    t.Alter("timed", "duration", "boons", 1, 9, 10, 20, 1, 3);
    t.Categ("rings", "ring blade").Categ("rocks", "rock");
    t.Class(1).Item("rings", 50, {"lucky", 0}, {"timed", 1}, {"lucky", 6});
    t.Class(2).Item("rocks", 100).Item("rings", 100, {"timed", 4});
    t.Class(255).Item("rings", 0);
    PutText("ktt", "mixed", t.text);
    KttWriter bad;
    bad.crlf = true;
    // The ALTER line gives 9 and 1 where the good ones give a low and a high number, so its range
    // runs backwards and a random choice by high less low would get a negative span. The CITEM
    // line ends before its chance.
    bad.Class(0).Item("rings", 10).Class(256).Line("ALTER: x p none 9 1 0 0 0 0").Line("CITEM: rings");
    PutText("ktt", "bad", bad.text);
}

void Kdd()
{
    PutText("kdd", "empty", "");
    KdgWriter groups;
    groups.Add({"blood", "discBlood", 300, 0}).Add({"force", "discForce", 0, 0x1});
    KddWriter d;
    KddRow mend;
    mend.name = "bloodmend";
    mend.group = "blood";
    d.Add(mend);
    KddRow bolt;
    bolt.name = "bloodbolt";
    bolt.group = "force";
    bolt.targetFlags = 0x38;
    bolt.range = 300.0f;
    bolt.castMotion = 4;
    bolt.requirements = {KddRequirement{"0", "10"}, KddRequirement{"7", "-3"}, KddRequirement{"19", "1"}};
    d.Add(bolt);
    KddRow blast = bolt;
    blast.name = "blast";
    blast.targetFlags = 0x2;
    // Switched on after two rows are in. The writer's text grows with each Add, so these two keep
    // their plain line ends and just the third gets CRLF: one file with both.
    d.crlf = true;
    d.Add(blast);
    PutText("kdd", "groups", groups.text);
    PutText("kdd", "disciplines", d.text);
    PutText("kdd", "both", groups.text + d.text);
    KddWriter bad;
    KddRow cut = mend;
    cut.name = "cut";
    const std::string row = kddWriter_Row(cut);
    // Cuts the row at its last space, which drops the last column: "a b c" would become "a b".
    // Starting from a row the writer made keeps it one column short even when columns are added to
    // the format.
    bad.Line(row.substr(0, row.rfind(' ')));
    KddRow longName = mend;
    longName.name = std::string(64, 'n');
    bad.Add(longName);
    KddRow motion = mend;
    motion.name = "motion";
    motion.castMotion = 9;
    bad.Add(motion);
    // The same good row twice, so the second meets a name already taken, and it comes after the
    // faulty rows, to show that the reader still takes in good ones.
    bad.Add(mend).Add(mend);
    bad.Line(std::string(40, 'g') + " icon 1 0");
    PutText("kdd", "bad", bad.text);
}

void Kcd()
{
    PutText("kcd", "empty", "");
    KcdWriter w;
    KcdRow tolvek;
    tolvek.name = "tolvek";
    tolvek.groups = {"blood", "force", "none"};
    tolvek.caps[0] = 5.0f;
    w.Add(tolvek);
    KcdRow other;
    other.name = "wanderer";
    other.flags3 = 0x7;
    other.icon = "clanWanderer";
    w.Add(other);
    PutText("kcd", "clans", w.text);
    KcdWriter bad;
    const std::string row = kcdWriter_Row(tolvek);
    // The last column is cut off as in Kdd. After it come a name of 64 characters and one good row
    // twice.
    bad.Line(row.substr(0, row.rfind(' ')));
    KcdRow longName = tolvek;
    longName.name = std::string(64, 'c');
    bad.Add(longName).Add(tolvek).Add(tolvek);
    PutText("kcd", "bad", bad.text);
}

// A datagram of the local-network lobby: the first byte's low two bits pick
// the sender, its high bits the game row selected; the datagram follows.
void LanLobby()
{
    // Puts the choosing byte in front of the datagram. 0x11, used for the advert, has 1 in its low
    // two bits and one of the high bits set; the other seeds set the low bits alone.
    auto put = [](const char* name, uint8_t first, const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> v{first};
        v.insert(v.end(), bytes.begin(), bytes.end());
        Put("lanlobby", name, v);
    };
    LanAdvert a;
    a.gameName = "Evening";
    a.chronicleName = "sample";
    a.flags = 0x504;
    a.numPlayers = 3;
    put("presence", 1, lanWriter_Presence("Wren"));
    put("presence_long", 2, lanWriter_Presence(std::string(32, 'w')));
    put("advert", 0x11, lanWriter_Advert(a));
    put("chat", 1, lanWriter_Chat("well met"));
    put("chat_longest", 1, lanWriter_Chat(std::string(251, 'c')));
    // The second argument replaces the length the chat message states: "hi" is 2 characters, but
    // these two say 0 and 200. The reader has to go by the bytes that arrived, not by this number.
    put("chat_zero", 1, lanWriter_Chat("hi", 0));
    put("chat_overlong", 1, lanWriter_Chat("hi", 200));
}

void Npc()
{
    PutText("npc", "empty", "");
    NpcWriter full;
    full.crlf = true;
    full.Line("# a comment").Line("   // another").Line("");
    // The clan and the disciplines refer to other tables by name, so the seed reaches further if
    // the target knows "tolvek" and "bloodmend", names that Kcd and Kdd also use. "nosuch" is the
    // one that should not be found.
    full.Name("Mira").Clan("tolvek").Cash(60);
    full.Line("EXPERIENCE 1200").Line("totalexperience 5000").Line("maxhealth 150").Line("health 120");
    full.Stat("strength", 10, 40, 35).Stat("dexterity", 10, 30, 50).Soak("soak_fire", 2.5f);
    full.Discipline("bloodmend", 3, 2).Discipline("nosuch", 1);
    full.Item("potion", "main").Item("knife", "belt");
    PutText("npc", "full", full.text);
    NpcWriter items;
    items.Item("statue", "main").Item("knife", "equip").Item("potion", "pocket").Item("nosuch", "main");
    // Twelve potions by turns in the belt and the main bag, beginning with the belt, so six are
    // asked for in each: enough to fill a small belt and leave some over.
    for (int i = 0; i < 12; ++i) items.Item("potion", i % 2 ? "main" : "belt");
    PutText("npc", "items", items.text);
    NpcWriter bad;
    bad.Line("name Two Words").Line("strength 1 2").Line("soak_cold").Line("charm 5").Line("cash lots");
    bad.Line("clan Nosuchclan").Line("discipline bloodmend").Line("name " + std::string(2000, 'x'));
    // Numbers past their types: -99999999999 does not fit in 32 bits, and 1e39 is above the
    // largest float, about 3.4e38. "nan" is accepted by the usual text to float functions and then
    // fails every comparison, so a plain range check can let it through.
    bad.Cash(-99999999999L).Line("experience -5").Line("health nan").Line("maxhealth 1e39");
    bad.Stat("strength", 50, 10, 1e30f).Discipline("bloodmend", 99, -7);
    PutText("npc", "bad", bad.text);
}

void Kad()
{
    KadAnimation tagsOnly;
    tagsOnly.version = 2;
    tagsOnly.tags = {{1, 3}};
    Put("kad", "tagsonly", kadWriter_Write(tagsOnly));
    KadAnimation turn;
    KadCurve c;
    const float v[3] = {0, 0, 0}, d[3] = {90, 0, 0};
    // A key is given by its start, its length, a value and a change. This one runs from 0 to 10
    // and turns the first angle by 90.
    c.keys.push_back(kadWriter_LinearKey(0, 10, v, d));
    turn.curves.push_back(c);
    Put("kad", "turn", kadWriter_Write(turn));
    // A copy of turn, so it already holds that curve, and the loop adds four more: five in all.
    // Each new curve has keys at 0, 10 and 20 of length 10, which fill the duration of 30 without
    // a gap, and the kinds alternate between 0 and 1 from bone to bone.
    KadAnimation full = turn;
    full.flags = 3;
    full.duration = 30;
    for (uint32_t bone = 0; bone < 4; ++bone) {
        KadCurve k;
        k.bone = bone;
        k.kind = bone % 2;
        for (int i = 0; i < 3; ++i) k.keys.push_back(kadWriter_LinearKey(10.0f * i, 10, v, d));
        full.curves.push_back(k);
    }
    // The tags stand at 0, 3 and so on up to 21, all within the duration of 30, so playing the
    // animation once passes every one.
    for (uint32_t i = 0; i < 8; ++i) full.tags.push_back({3.0f * i, i});
    Put("kad", "full", kadWriter_Write(full));
    KadAnimation noTags = turn;
    noTags.writeTagCount = false;
    Put("kad", "notagcount", kadWriter_Write(noTags));
    KadAnimation zero = turn;
    // The curve keeps its key of length 10 while the whole lasts 0, so code that divides by the
    // duration or loops over it meets its edge.
    zero.duration = 0;
    Put("kad", "zeroduration", kadWriter_Write(zero));
    KadAnimation many = turn;
    // 129 tags, one more than 128. Their numbers start at 100, which sets them apart from the
    // small ones in the other seeds.
    for (uint32_t i = 0; i < 129; ++i) many.tags.push_back({0.5f * i, 100 + i});
    Put("kad", "tagspastlimit", kadWriter_Write(many));
}

void Kod()
{
    Put("kod", "strip", kodWriter_Write(kodWriter_MakeStrip()));
    KodModel v6 = kodWriter_MakeStrip();
    v6.version = 6;
    Put("kod", "version6", kodWriter_Write(v6));
    Put("kod", "bones", kodWriter_Write(kodWriter_MakeBoned()));
    KodModel nolod = kodWriter_MakeStrip();
    nolod.collapse.clear();
    Put("kod", "nocollapse", kodWriter_Write(nolod));
    KodModel bad = kodWriter_MakeStrip();
    // One corner of the first face points at vertex 60, which the small strip does not have. The
    // count stays right, so a reader finds the fault by checking each index.
    bad.faces[0][1] = 60;
    Put("kod", "badface", kodWriter_Write(bad));
    KodModel over = kodWriter_MakeStrip();
    // The header claims 1000 vertices and the writer still puts out those the strip has, so the
    // file ends long before the count is reached.
    over.numVerticesOverride = 1000;
    Put("kod", "countpastend", kodWriter_Write(over));

    Put("kodlevel", "strip", kodWriter_WriteEmbedded(kodWriter_MakeStrip(), {{{0, 0, 1, 5}}, {{1, 0, 0, 2}}}));
    Put("kodlevel", "noextra", kodWriter_WriteEmbedded(kodWriter_MakeStrip("a"), {}));
    // Made of one strip by adding its mesh a second time and then dividing the numbers: 3 vertices
    // each, one face in the first and none in the second. The second material must be there before
    // mesh 1 refers to it as number 1. With the collapse data gone, minVertices equals numVertices
    // in both, so neither can be reduced.
    KodModel twoMeshes = kodWriter_MakeStrip();
    twoMeshes.materials.push_back("wood");
    twoMeshes.collapse.clear();
    twoMeshes.meshes.push_back(twoMeshes.meshes[0]);
    twoMeshes.meshes[0].numVertices = 3;
    twoMeshes.meshes[0].numFaces = 1;
    twoMeshes.meshes[0].minVertices = 3;
    twoMeshes.meshes[1].material = 1;
    twoMeshes.meshes[1].numVertices = 3;
    twoMeshes.meshes[1].numFaces = 0;
    twoMeshes.meshes[1].minVertices = 3;
    std::vector<uint8_t> lit = kodWriter_WriteEmbedded(twoMeshes, {{{0, 1, 0, 3}}});
    // Four bytes of colour for each vertex, behind the embedded model. The 6 is the two meshes' 3
    // + 3 vertices and must change along with them.
    for (int i = 0; i < 6; ++i) lit.insert(lit.end(), {0x80, 0x80, 0x80, 0xFF});
    Put("kodlevel", "withlighting", lit);
}

void Ksd()
{
    Put("ksd", "empty", ksdWriter_Write(KsdScene{}).bytes);
    // The two-room scene with a region reaching past the level's sectors and
    // a thing of no known template carrying an embedded model.
    KsdScene full = ksdWriter_TwoRoomScene();
    full.things[1].regionSectors = {0, 1, 7};
    KsdThing nothing;
    nothing.modifiers = {KsdModifier::Text(99999, "crate"), KsdModifier::Floats(2, 1, 2, 3)};
    nothing.model = ksdWriter_BoxModel();
    // Inserted at place 2 after things[1] was changed, so things 0 and 1 keep their places and the
    // later ones move up by one.
    full.things.insert(full.things.begin() + 2, nothing);
    full.templateFiles = {"global"};
    full.skyModel = "sky";
    full.skyAnim = "spin";
    Put("ksd", "full", ksdWriter_Write(full).bytes);
    KsdScene quiet;
    quiet.hasSounds = false;
    quiet.things = {ksdWriter_Thing(2, 1, 120)};
    Put("ksd", "nosounds", ksdWriter_Write(quiet).bytes);
    KsdScene badSector;
    KsdStartPoint far;
    far.sector = 7;
    badSector.startPoints = {far};
    // The start point names sector 7 in a scene that is otherwise empty, so nothing but the sector
    // check stands between it and use.
    Put("ksd", "badsector", ksdWriter_Write(badSector).bytes);
    KsdScene v7;
    v7.version = 7;
    Put("ksd", "version7", ksdWriter_Write(v7).bytes);
}

// Movies: lossless and MPEG-4 pictures, with and without sound, one frame.
void Bik()
{
    struct Seed {
        const char* name;
        MovieWriterFormat format;
    };
    // ffv1 keeps the writer's defaults, and each of the others changes what its name says, so a
    // seed that breaks a reader points to one property. The single frame is also the smallest
    // picture, 8 by 6.
    MovieWriterFormat ffv1, mpeg4, sound, single;
    mpeg4.bMpeg4 = true;
    sound.bSound = true;
    sound.channels = 1;
    single.numFrames = 1;
    single.width = 8;
    single.height = 6;
    for (const Seed& seed : {Seed{"ffv1", ffv1}, Seed{"mpeg4", mpeg4}, Seed{"sound", sound}, Seed{"single", single}}) {
        std::vector<uint8_t> bytes;
        // The movie is encoded into memory first. If that fails, nothing is written for this seed
        // and the failure is counted, while the other movies are still tried.
        if (!movieWriter_Write(seed.format, bytes)) {
            std::fprintf(stderr, "cannot make movie %s\n", seed.name);
            ++g_failures;
            continue;
        }
        Put("bik", seed.name, bytes);
    }
}

void AiClasses()
{
    PutText("aic", "empty", "");
    PutText("aic", "brute", AiClassWriter::Brute().text);
    AiClassWriter all;
    // Set before the first key, so all lines end in CRLF. The writer's methods are chosen by the
    // kind of value, such as Hex for flag words and Seconds for times, and the seed gives each key
    // one ordinary value.
    all.crlf = true;
    all.Int("attackType", 1).Hex("attackFlags", 1).Seconds("attackRate", 1.25).Number("attackAlt", 0.3);
    all.Int("moveType", 2).Hex("moveFlags", 0x10).Number("moveDist", 90).Seconds("moveRate", 0.5);
    all.Number("chaseDist", 180).Seconds("chaseRate", 2).Number("searchDist", 700).Seconds("searchRate", 1);
    all.Number("breakDist", 400).Int("behaviorClass", 1).Number("interestNum", 3.5).Number("wanderRadius", 600);
    all.Seconds("wakeupDelay", 0.75).Int("searchStyle", 1).Number("verylowhealth", 0.4).Number("lowhealth", 0.2);
    all.Number("lowblood", 0.35).Number("highdamage", 0.25).Discipline("awe", 2).Discipline("cloak");
    all.Seconds("discHealRate", 3).Seconds("discBuffRate", 25).Seconds("discDamageRate", 5);
    all.Number("discBuffPercent", 0.6).Number("discDamagePercent", 0.4).Seconds("itemHealRate", 3);
    all.Seconds("itemBuffRate", 21).Seconds("itemDamageRate", 5).Number("itemBuffPercent", 0.7);
    all.Number("itemDamagePercent", 0.3).Seconds("itemBloodRate", 4).Number("itemBloodPercent", 0.6);
    all.Hex("mindflags", 0x1011).Seconds("discFeedRate", 10).Number("discFeedPercent", 0.45);
    all.Seconds("feedDuration", 4);
    PutText("aic", "allkeys", all.text);
    AiClassWriter edges;
    edges.Line("lowhealth 1.5").Line("highdamage -2").Line("attackRate 1e30").Line("attackRate").Line("# x 1");
    edges.Line("discipline nosuch 2").Line("discipline awe 9").Line(std::string(600, 'k') + " 1");
    // The levels run through -1, 0, 1, 2, 3 and 4 and start again, so they go past the range at
    // the bottom while 70 lines of one discipline fill a fixed list.
    for (int i = 0; i < 70; ++i) edges.Discipline("cloak", i % 6 - 1);
    PutText("aic", "limits", edges.text);
}

void Conversations()
{
    PutText("kco", "empty", "");
    KcoWriter w;
    w.Raw("# the sample's kinds of record").Conversation("sample", 3).Event("start");
    w.Line("hello", "townsman", 2, 1500).Line("fixed", "townsman", 18, 1500).Delay("-1.5").Jump("ask");
    w.Event("ask").AnswerGoto("more", "start", 4).AnswerReturn("bye", 7);
    // The keywords vary in letter case, and the lines after them have too few words, down to an
    // EVENT with no name at all. They follow a whole conversation, so a reader that gives up here
    // has already built something it must free.
    w.Conversation("greet").Raw("event: Only").Raw("line: a b").Raw("JUMP: x y").Raw("EVENT:");
    PutText("kco", "kinds", w.text);
    KcoWriter full;
    full.Conversation("c");
    // 32 events: the first has 64 lines and the others one each, 64 + 31 = 95 in all. The line
    // keys have 31 characters, the longest that fit a field of 32 with its terminator.
    for (int i = 0; i < 32; ++i) {
        full.Event("s" + std::to_string(i));
        for (int j = 0; j < (i == 0 ? 64 : 1); ++j) full.Line(std::string(31, 'v'), "s");
    }
    PutText("kco", "limits", full.text);
    KcoWriter bad;
    // The answer leads to an event that no line defines, which shows up when names are resolved
    // after reading, not while the line is read.
    bad.Conversation("sample").Event("start").AnswerGoto("go", "nowhere");
    PutText("kco", "missing", bad.text);
}

void QuestsAndTexts()
{
    PutText("kqd", "empty", "");
    KqdWriter q;
    // The item comes before the first quest, so there is no quest it could belong to yet.
    q.Comment("a quest of two items").Raw("qitem 1 0 early early qicon 5");
    q.Quest(2, 8, "Q_NAME", "Q_DESC", "qicon", 300).Raw(" qitem 1 0 indented x qicon 1");
    q.Item(0, 1, "first", "first_desc", "qicon", 10).Item(3, 2, "second", "second_desc", "qicon", 20);
    q.Item(1, 0, "beyond", "beyond", "qicon", 1).Raw("quest -3 0 neg neg qicon 1").Raw("quest 2 x a b c 1");
    PutText("kqd", "quest", q.text);
    KqdWriter big;
    big.Quest(64, 0, std::string(31, 'k'), "d", "qicon", 4294967295u);
    // The first number runs from -2 to 67 and so passes both ends of the quest's 64: two values
    // below 0 and four from 64 on. The count of 70 keeps the item lines coming after the last
    // valid one.
    for (int i = 0; i < 70; ++i) big.Item(i - 2, i, "item" + std::to_string(i), "d", "qicon", static_cast<uint32_t>(i));
    PutText("kqd", "limits", big.text);

    PutText("ktx", "empty", "");
    KtxWriter t;
    // Inside a paragraph a line that starts with "#" is text, not a comment, and the raw lines
    // test that the reader knows where it is. The documents after it use the tags in capitals,
    // leave out values, and the last one is not closed before the file ends.
    t.Comment("two notes").Text("Note_Crypt", "read_note", 7).Title("A Note").Paragraph(0xE0D0A0);
    t.Raw("The crypt lies below.").Raw("# kept as text").Raw("  dropped").Paragraph(0x10).Raw("Signed.").End();
    t.Raw("<TEXT sign none 0>").Raw("<P ffffff>").Raw("Keep out.").Raw("</TEXT>");
    t.Text("empty", "none", 0).End().Raw("<text short none>").Raw("<p>").Raw("<unknown tag>");
    PutText("ktx", "documents", t.text);
    KtxWriter l;
    l.bCrLf = true;
    l.Text("long", "none", 0).Paragraph(1);
    // Five lines of 2100 characters, each of another letter, fall into one paragraph: 10500
    // characters, which passes a buffer for a line as well as one for a page. The second document
    // then has 130 paragraphs of one letter, for the number instead of the size.
    for (int i = 0; i < 5; ++i) l.Raw(std::string(2100, 'a' + i));
    l.End().Text("many", "none", 0);
    for (int i = 0; i < 130; ++i) l.Paragraph(static_cast<uint32_t>(i)).Raw("p");
    l.End();
    PutText("ktx", "limits", l.text);
}

void StorytellerLists()
{
    PutText("kss", "empty", "");
    KssWriter s;
    s.Comment("the sample's scenes").Scene(1, 0, "scene_arrival").Scene(1, 1, "scene_townsman");
    // One scene line is parted by tabs and commas, the others stop early or have a word for a
    // number. The bare words are lines of the other list, "shortlist" below, which the same target
    // reads.
    s.Raw("SCENE\t2,0,scene_crypt").Raw("scene x, 1, bad").Raw("scene 1").Raw("#").Raw("sword").Raw("  CRATE more");
    PutText("kss", "sample", s.text);
    KssWriter l;
    l.bCrLf = true;
    l.Raw("scene 1, 2, " + std::string(600, 'n'));
    // The largest and the smallest 32-bit integers. The smallest is written as a subtraction
    // because 2147483648 does not fit in an int, so its negative is no int literal. The raw line
    // after it has a number that does not fit at all.
    l.Scene(2147483647, -2147483647 - 1, std::string(40, 'k')).Raw("scene 99999999999, 1, big");
    for (int i = 0; i < 70; ++i) l.Scene(i, -i, "s" + std::to_string(i));
    PutText("kss", "limits", l.text);
    KstWriter t;
    t.Comment("the short list").Template("sword").Template("nosuch").Raw("\tCrate extra");
    PutText("kss", "shortlist", t.text);
}

void Voices()
{
    PutText("kvo", "empty", "");
    KvoWriter w;
    w.crlf = true;
    w.Line("# a comment").Line("   // another").Line("").Line("\t ");
    w.Voice("Guard_Hello", "guard01", "Halt!  Who goes there?");
    w.Line("  indented\tsnd2\tText after a tab");
    w.Line("nosound").Line("notext snd3").Line("notext2 snd3   ");
    // Key and sound name have 40 characters each, so both are cut if the reader keeps 31. The line
    // after it repeats the first key in small letters with another sound.
    w.Voice(std::string(40, 'K'), std::string(40, 's'), "long fields");
    w.Voice("guard_hello", "guard02", "A later line wins");
    PutText("kvo", "lines", w.text);
    KvoWriter many;
    // Text i is i letters and then " x", so lengths run from 2 to 101. The line added behind the
    // loop has 1100 characters and follows 100 good entries.
    for (int i = 0; i < 100; ++i) many.Voice("key" + std::to_string(i), "snd" + std::to_string(i), std::string(size_t(i), 'w') + " x");
    many.Voice("long", "s", std::string(1100, 'L'));
    PutText("kvo", "many", many.text);

    PutText("klp", "shapes", klpWriter_Build("abcdefghi"));
    PutText("klp", "unended", klpWriter_Build("aabbi", false));
    // Frame lines with a shape outside the usual letters, a digit for a shape, a negative frame, a
    // missing shape, a line that is no frame and a number of 100 digits, which overflows any
    // integer type.
    PutText("klp", "odd", "header\n1,z\n2,A\n3,9\n-4,b\nnot a frame\n5,\n" + std::string(100, '7') + ",c\n");
    PutText("klp", "headeronly", "header only\n");

    WavWriterFormat mono;
    Put("wav", "mono16", wavWriter_Build(mono, wavWriter_Constant(8, 1, 1000)));
    WavWriterFormat stereo8;
    stereo8.channels = 2;
    stereo8.bits = 8;
    Put("wav", "stereo8", wavWriter_Build(stereo8, wavWriter_Constant(4, 2, -300)));
    WavWriterFormat extra;
    // Both additions have an odd size of 3. RIFF pads odd chunks to an even length, so a reader
    // that moves on by the size alone would look for the next chunk one byte too early.
    extra.fmtExtra = 3;
    extra.extraChunkId = "LIST";
    extra.extraChunk = {1, 2, 3};
    Put("wav", "oddchunks", wavWriter_Build(extra, wavWriter_Constant(4, 1, 5)));
    WavWriterFormat noData;
    noData.bNoData = true;
    Put("wav", "nodata", wavWriter_Build(noData, {}));
    WavWriterFormat over;
    // The data chunk says it is 100 bytes longer than what follows, so the sample count must be
    // limited by the file's end.
    over.dataSizeExcess = 100;
    Put("wav", "datapastend", wavWriter_Build(over, wavWriter_Constant(4, 1, 5)));
    WavWriterFormat align;
    // Two wrong fields in one file: a form that is not "WAVE" and the largest block size. If the
    // form is refused first, the block size is not reached until a fuzzer mends the form.
    align.blockAlign = 0xFFFF;
    align.form = "WAVX";
    Put("wav", "badform", wavWriter_Build(align, wavWriter_Constant(2, 1, 5)));
}

void Kms()
{
    PutText("kms", "empty", "");
    KmsWriter w;
    w.Comment(" a guard's motions");
    // The motion "talk" comes again below with an animation that does not exist, and once with
    // none at all, so one name gets a good entry and two faulty ones.
    w.Motion("talk", "walk").Motion("listen", "walk", {"noloop", "endtag"});
    w.Motion("special1", "walk", {"special", "highpriority"}).Motion("talk", "missing", {"fidget"});
    w.Motion("head_idle", "walk").Motion("nosuchmotion", "walk").Line("talk");
    w.Tag("Head", 3).Tag("Weapon", 5, 1.5f, -2.0f, 0.25f).Tag("NoSuchTag", 1).Line("tag Jaw");
    w.Mouth('a', 2, 0.0f, 1.0f, 0.0f).Mouth('i', 2, 1.0f, 0.0f, 0.0f).Mouth('z', 1, 1.0f, 1.0f, 1.0f);
    // The first line has a "nan" among its weights and the second 300 where the good lines have 1
    // or 2, a number too large for one byte.
    w.Line("mouth b 2 (1,nan,0)").Line("mouth c 300 (1,0,0)");
    PutText("kms", "kinds", w.text);
    KmsWriter limits;
    limits.crlf = true;
    // 260 motions under two names by turns, then 46 tags that go through User0 to User9 and start
    // again, so both tables are filled with repeated names. The long line stands at the end, where
    // the tables are already full.
    for (int i = 0; i < 260; ++i) limits.Motion(i % 2 ? "talk" : "listen", "walk");
    for (int i = 0; i < 46; ++i) limits.Tag("User" + std::to_string(i % 10), i);
    limits.Line("talk " + std::string(600, 'w'));
    PutText("kms", "limits", limits.text);
}

void Kag()
{
    PutText("kag", "empty", "");
    KagWriter w;
    w.Comment(" a guard's sounds");
    // The words after the sound may be numbers, flags or both, and they stop at different places,
    // so the reader must tell a flag from a missing number. The later lines use an unknown mode,
    // an unknown sound, no sound and an unknown flag.
    w.Line("walk_wood step 0.5 1.2 300").Line("walk_wood step local").Line("walk_wood wide linktothing looping");
    w.Line("swing step 2 0.5 100 900 7 hipriority voice true3d linktopos");
    w.Line("BUTTONDEPRESS wide -1").Line("vox_wakeup step nan inf");
    w.Line("nosuchmode step").Line("pickup nosuchsound 0.5").Line("drop");
    w.Line("death\tstep\t0.25 unknownword");
    PutText("kag", "kinds", w.text);
    KagWriter many;
    for (int i = 0; i < 151; ++i) many.Line("walk_dirt step " + std::to_string(i % 10) + " local");
    many.Line("create " + std::string(600, 's'));
    PutText("kag", "many", many.text);
}

void Kui()
{
    PutText("kui", "empty", "");
    PutText("kui", "menuonly", "name=minimal\n");
    // What an element refers to stands above it: "back" before the button whose parent it is, the
    // slider sbKnob before the scroll bar, and the scroll bar before the list box. A reader that
    // resolves names line by line finds each one; moving a line up would turn it into a test of a
    // missing name.
    PutText("kui", "every",
            "; every line kind and every element class with its keys\n"
            "name=StatusBarMP pos=0,0\n"
            "pos=0,0\n"
            "visgroup=2\n"
            "music=theme.mp3\n"
            "quad mat=panel.tga pos=0,0 size=64,64\n"
            "quad mat=panel.tga pos=64,0 size=-64,64\n"
            "quad mat=panel.tga pos=0,64 size=64,-64\n"
            "element static name=back pos=0,0 size=64,64 bitmap=a restore=a hide=a flash=a flags=0x4 key=0\n"
            "element button name=ok pos=2,2 size=8,8 bitmap=a rollover=a depressed=a greyed=a buttonvalue=3 parent=back\n"
            "element textbox name=sbTextBox pos=4,10 size=50,30 font=font.kfd itemspacing=1 textboxflags=0xd "
            "maxitems=4 tbtextcolor=1,2,3 hintstring=UI_HINT\n"
            "element scrollslider name=sbKnob pos=56,10 size=6,6\n"
            "element scrollbar name=sbTextScrollBar pos=56,10 size=6,30 slider=sbKnob quanta=0\n"
            "element textlistbox name=list pos=4,40 size=50,20 font=font.kfd tlbselcolor=255,0,0 tlbcurcolor=0,255,0 "
            "vscrollbar=sbTextScrollBar\n"
            "element edit name=sbChatEdit pos=0,0 size=60,10 font=font.kfd key=1 anything=goes\n"
            "element checkbox name=sbAttackRadio pos=10,50 size=8,8 bitmap=a checkedbitmap=b radiogroup=1\n"
            "element checkbox name=sbNeutralRadio pos=20,50 size=8,8 bitmap=a checkedbitmap=b radiogroup=1\n"
            "element progressbar name=statusHealth0 pos=0,60 size=16,4 bitmap=b fillbitmap=b\n"
            "element imagearray name=statusIndicators0 pos=20,60 size=8,8 image0=a image1=b\n"
            "element icongrid name=grid pos=0,0 size=64,64 gridsize=4,4\n"
            "element icon name=icon pos=0,0 size=16,16\n");
    PutText("kui", "dialog", "name=Dialog\ndialog=1\nquad mat=panel.tga pos=100,100 size=64,64\n"
                             "element edit name=entry pos=100,100 size=64,10 font=font.kfd\n");
    // Positions and sizes at their bounds and past them, and hostile tokens.
    PutText("kui", "bounds",
            "pos=1048576,-1048576\n"
            "quad mat=panel.tga pos=-1048576,1048576 size=-4096,-4096\n"
            "quad mat=panel.tga pos=2147483647,2147483647 size=64,64\n"
            "element static name=far pos=1048576,1048576 size=4096,4096\n"
            "element static name=past pos=2147483647,-2147483648 size=8,8\n"
            "element static name=flags pos=0,0 size=8,8 flags=0xffffffff\n"
            "element static name==== pos=,\n"
            "element nosuchkind name=x\n"
            "element\n"
            "quad\n");
    // Nesting to the depth bound and one past it.
    std::string deep = "quad mat=panel.tga pos=0,0 size=64,64\nelement static name=d0 size=64,64\n";
    // Each element is the child of the one before, so the chain runs from d0 to d33 and d33 lies
    // 33 levels below d0. Each parent must be written before its child for the chain to hold.
    for (int i = 1; i <= 33; ++i) {
        deep += "element static name=d" + std::to_string(i) + " size=8,8 parent=d" + std::to_string(i - 1) + "\n";
    }
    PutText("kui", "deep", deep);
    std::string wide = "name=wide\n";
    // The counterpart of the deep seed: 200 elements beside each other at one level, each one unit
    // to the right of the last.
    for (int i = 0; i < 200; ++i) wide += "element static name=w" + std::to_string(i) + " pos=" + std::to_string(i) + ",0 size=2,2\n";
    PutText("kui", "wide", wide);
    PutText("kui", "longline", "element textbox name=" + std::string(600, 'n') + " font=font.kfd\n" +
                                   "music=" + std::string(300, 'm') + "\n");
    // The game's own classes, and material tokens at the line's length.
    PutText("kui", "own",
            "quad MAT=Panel.tga pos=0,0 size=64,64\n"
            "element soakslice name=s size=8,8 sliceprefix=a\n"
            "element soakslice name=t size=8,8 sliceprefix=" + std::string(70, 'q') + "\n"
            "element weargrid name=w size=16,16 gridid=2\n"
            "element disciplineslot name=d size=16,16\n"
            "quad mat=" + std::string(505, 'p') + "\n");
}

void Saves()
{
    // The fuzz targets read into a level of two rooms: two sectors.
    SaveKswFile f;
    // The count of sectors must match the target's level, so the two records are written even for
    // the empty location.
    f.sectors.resize(2);
    f.sectors[0].id = 0;
    f.sectors[1].id = 1;
    Put("ksw", "empty", saveWriter_Ksw(f));
    // From here on f is the location with a thing of every kind, and the seeds of the "thing"
    // target below are taken from its list. The first seed had to be written before this line
    // replaced it.
    f = saveWriter_EveryKindLocation();
    Put("ksw", "everykind", saveWriter_Ksw(f));
    SaveKswFile full = f;
    full.sectors[0].regionGuids.assign(32, 103);
    // The sector lists 32 regions, all with the same guid 103, which fills the list and repeats
    // one entry throughout.
    Put("ksw", "fullsector", saveWriter_Ksw(full));
    const char* names[] = {"actor", "item", "prop", "region", "weapon", "armor", "player", "container"};
    // The names are matched to the things by place, so they must stand in the order in which
    // saveWriter_EveryKindLocation adds them, and there must be at least as many. A new kind there
    // needs a new name here, or the index runs past the array.
    for (size_t i = 0; i < f.things.size(); ++i) Put("thing", names[i], saveWriter_Thing(f.things[i]));
    SaveKswThing gone = f.things[2];
    gone.templateName = "no_such_template";
    Put("thing", "templategone", saveWriter_Thing(gone));
    // The actor carrying the item, both as the current stream has them: the
    // item's whole record, then its place, in the actor's carried items.
    SaveKswThing carrier = f.things[0], carried = f.things[1];
    carrier.kindSection = saveWriter_ActorSection(42.0f, "glow", {}, GAMESAVE_STREAM_VERSION);
    carried.kindSection = saveWriter_ItemSection(0, 3, GAMESAVE_STREAM_VERSION);
    // A reference, so what is changed through k is the actor's own section, which is written out
    // below.
    std::vector<uint8_t>& k = carrier.kindSection;
    const uint8_t none[12] = {42, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The new list is put over the last 12 bytes, so they are compared first: if the writer's
    // actor record gets another ending, this seed is counted as failed instead of being made with
    // the item in the wrong place. The size is tested before, as k.end() - 12 needs that many
    // bytes.
    if (k.size() >= 12 && std::equal(none, none + 12, k.end() - 12)) {
        k.resize(k.size() - 12);
        StdByteWriter w;
        // Of the three words removed, the first, 42, and the last, 0, come back as they were, and
        // the middle one goes from 0 to 1 for the one item. The item's record and its place stand
        // between them.
        w.U32(42);
        w.U32(1);
        w.U32(0);
        const std::vector<uint8_t> item = saveWriter_Thing(carried, GAMESAVE_STREAM_VERSION);
        w.Bytes(item.data(), item.size());
        w.U32(0);
        w.I32(-1);
        w.I32(-1);
        w.U32(0);
        k.insert(k.end(), w.Data().begin(), w.Data().end());
        Put("thing", "carrier", saveWriter_Thing(carrier, GAMESAVE_STREAM_VERSION));
    } else {
        std::fprintf(stderr, "the actor's record ends in no empty carried items\n");
        ++g_failures;
    }

    SaveChronicleSection c = saveWriter_TwoLocations();
    // 3723000 ms are 3600 + 120 + 3 seconds, or 01:02:03, the time the title of the first seeds
    // gives. The two are written apart, so a change to one needs a change to the other.
    const std::vector<uint8_t> r = saveWriter_ClockRecord(3723000);
    Put("ksg", "twolocations", saveWriter_MainFile("Hall (01:02:03)", c, r, 500, 40));
    // A party of two players, their records as the current stream has them,
    // and a chronicle script whose GUID follows the party.
    Put("ksg", "party", saveWriter_MainFile("Hall (01:02:03)", c, r, 500, 40, 1,
                                            {qemWriter_Player(300, "Anna", 120), qemWriter_Player(301, "Ivo", 0)}));
    // c is built up from seed to seed: the first two go without a script, the next has the
    // script's name alone, and the last its guid too. The calls must keep this order, since
    // nothing is taken back.
    c.scripts = {"NoSuchScript"};
    Put("ksg", "script", saveWriter_MainFile("Crypt (00:00:01)", c, r, 500, 40));
    c.scriptGuids = {41};
    Put("ksg", "scriptguids", saveWriter_MainFile("Crypt (00:00:01)", c, r, 500, 42));
}

void Qem()
{
    QemHeader h;
    h.fileName = "qem000001";
    h.clanText = "Olvenor";
    h.totalExperience = 1200;
    Put("qem", "player", qemWriter_File(h, qemWriter_Player(100, "Hero", 300)));
    SaveKswThing item = qemWriter_Player(101, "Hero", 0);
    item.templateName = "no_such_template";
    Put("qem", "templategone", qemWriter_File(h, item));
    Put("qem", "headeronly", qemWriter_Header(h));
    // Changed after the other seeds are written, as the header h is shared by all of them. A name
    // of 32 characters fills a field of that size to the end and leaves no zero behind it.
    h.playerName = std::string(32, 'n');
    Put("qem", "unterminated", qemWriter_File(h, qemWriter_Player(102, "Hero", 0)));
}

// The options file as the game saves it (the renderer's and the game's own
// writers, the mixer's, network and multiplayer keys), then one whose every
// value lies past its limits: numbers out of range, floats that are no
// number, texts longer than their fields, addresses that do not parse.
void Options()
{
    std::error_code ec;
    // StdIni writes its file itself, without going through Put, so the folder must be made here
    // before the first value is set.
    std::filesystem::create_directories(g_out + "/options", ec);
    const std::string saved = g_out + "/options/saved";
    // Takes away the file of an earlier run, so that the seed holds what is set below and no keys
    // left over from before.
    std::filesystem::remove(saved, ec);
    // The path is static and holds for every StdIni used after it, also for those inside the two
    // Save calls. It must come before them, or they would write to whatever file was set last.
    StdIni::SetFilePath(saved.c_str());
    // Set to the defaults first, so that the saved renderer values come from the program and not
    // from what an earlier step may have left there.
    renderOptions.SetDefaults();
    renderOptions.Save();
    gameOptions.Save();
    const StdIni mixer("mixer");
    mixer.SetFloat("effectsVolume", 0.5f);
    mixer.SetFloat("musicVolume", 0.25f);
    mixer.SetInt("speakerType", 1);
    mixer.SetString("soundProvider", GAMEMIXER_DEFAULT_PROVIDER);
    mixer.SetString("disabledProviders", "Emulated;Other");
    const StdIni net("Network");
    net.SetInt("Port", 27960);
    net.SetString("BindAddress", "127.0.0.1");
    net.SetInt("JoinTimeout", 2000);
    net.SetInt("KeepAlive", 1000);
    net.SetInt("DropTimeout", 15000);
    net.SetInt("LanPort", 27961);
    net.SetString("LanAddress", "127.0.0.1");
    net.SetString("LanBroadcast", "127.255.255.255");
    net.SetString("LanSource", "127.0.0.2");
    StdIni("multiplayer").SetString("lastplayer", "qem000001");

    const std::string wild = g_out + "/options/wild";
    std::filesystem::remove(wild, ec);
    // All that is written from here on goes to the second file. The mixer and network objects
    // below are made anew after the switch.
    StdIni::SetFilePath(wild.c_str());
    // A NaN fails every comparison, so a limit written as "if below, if above" lets it through,
    // while infinity is caught by an upper limit. Both are therefore used.
    const float nan = std::nanf(""), inf = INFINITY;
    // Both render sections get the same values, so the limits are tested in each whichever one the
    // renderer reads.
    for (const char* section : {"render", "renderCustom"}) {
        const StdIni r(section);
        r.SetInt("curDetailLevel", 9);
        r.SetInt("maxMipSize", -1);
        r.SetInt("maxMips", 99);
        r.SetInt("skipMips", -5);
        r.SetInt("maxThingLights", 300);
        r.SetInt("maxDecals", 100000);
        r.SetInt("modelLODIndex", 77);
        r.SetInt("shadowDetailIndex", -2);
        r.SetInt("shadowMode", 12);
        r.SetFloat("modelLODScale", inf);
        r.SetFloat("shadowMaxDist", nan);
        r.SetFloat("particleLOD", 5.0f);
        r.SetFloat("uiHeadLOD", -1.0f);
        r.SetFloat("gamma", nan);
        r.SetInt("screenWidth", 100000);
        r.SetInt("screenHeight", 10);
        r.SetInt("screenDepth", 24);
        r.SetString("driver", std::string(300, 'd').c_str());
    }
    const StdIni wildMixer("mixer");
    wildMixer.SetFloat("effectsVolume", nan);
    wildMixer.SetFloat("musicVolume", 7.0f);
    wildMixer.SetInt("speakerType", 99);
    wildMixer.SetString("soundProvider", std::string(600, 'p').c_str());
    const StdIni wildNet("Network");
    wildNet.SetInt("Port", 70000);
    wildNet.SetString("BindAddress", "999.1.1.1");
    wildNet.SetInt("JoinTimeout", -1);
    wildNet.SetInt("LanPort", -3);
    wildNet.SetString("LanBroadcast", std::string(80, '9').c_str());
    // Clears the static path before saved and wild go out of scope, so that a later use of StdIni
    // does not write into a seed.
    StdIni::SetFilePath(nullptr);
}

// The scripts' calls: each table's every row once, on the thing, world or
// class it belongs to, with ordinary values; then the hero script's own
// calls with values at their edges.
void ScriptCalls()
{
    // The object each table's rows are called on (script.h's table order).
    const uint8_t self[SCRIPT_NUM_TABLES] = {8, 8, 8, 0, 0, 6, 1, 2, 8, 3, 0, 10, 8, 8, 8, 8, 8, 8};
    for (uint32_t t = 0; t < SCRIPT_NUM_TABLES; ++t) {
        // The rows are taken from the game's own table, so a native added there is covered when
        // the corpus is made again. The object for each table comes from self, which needs one
        // entry for each table, in the tables' order.
        const ScriptTable* table = script_GetTable(t);
        ScriptCallWriter w;
        for (int r = 0; r < table->numRows; ++r)
            w.Call(static_cast<uint8_t>(t), static_cast<uint8_t>(r), self[t]).Ordinary(table->pRows[r].signature);
        // The file is named after the class. The suffix for table 10 keeps its seed from replacing
        // that of another table with the same class name, as Put overwrites without a word.
        Put("script", std::string("table_") + table->className + (t == 10 ? "_emitter" : ""), w.Bytes());
    }
    // The same rows on a GUID that names nothing, a deleted thing and the
    // wrong kind, with strange values.
    for (uint32_t t : {3u, 4u, 5u, 6u}) {
        const ScriptTable* table = script_GetTable(t);
        ScriptCallWriter w;
        for (int r = 0; r < table->numRows; ++r) {
            // The object goes through 8, 9, 10 and 11 as r counts up, so each of the strange
            // objects meets every fourth row.
            w.Call(static_cast<uint8_t>(t), static_cast<uint8_t>(r), static_cast<uint8_t>(8 + r % 4));
            // Goes through the argument types between the brackets of the signature, beginning
            // behind the "(", and writes one value for each. For "(IF)V" an odd row gets -1 and
            // -1e30, an even one 0x7FFFFFFF and 1e30. The values must match the signature in
            // number and kind, or the rest of the stream is read shifted.
            for (const char* p = table->pRows[r].signature + 1; *p && *p != ')'; ++p) {
                if (*p == 'I') w.RawInt(r % 2 ? -1 : 0x7FFFFFFF);
                else if (*p == 'Z') w.Bool(true);
                else if (*p == 'F') w.Float(r % 2 ? -1e30f : 1e30f);
                else if (*p == 'L') {
                    // A class name fills several characters up to its ";", so the loop below it
                    // steps over them. Without that, letters such as the I, F or Z in a name would
                    // be taken for arguments of their own.
                    w.Text(std::string(200, 'x'));
                    while (*p && *p != ';') ++p;
                } else if (*p == '[') {
                    // The byte is the number of elements plus one: row 5 has 5 % 3 = 2, so it
                    // writes 3 and then two floats. The step after the loop passes the element
                    // type, which would otherwise be written as an argument again.
                    w.U8(static_cast<uint8_t>(1 + r % 3));  // arrays of 0-2 elements
                    for (int i = 0; i < r % 3; ++i) w.Float(std::nanf(""));
                    ++p;
                }
            }
        }
        Put("script", std::string("edges_") + table->className, w.Bytes());
    }
    // Each thing's emitter: every member id, read, set and read again, the colours, the
    // switch, and counts past their bounds.
    constexpr uint8_t THING = 3, EMITTER = 10;
    // Finds a row by the native's name, so the seeds below stay right when rows are moved or
    // added. A name that is gone ends the program with status 1, since there is no number to go on
    // with that would not call some other native.
    auto row = [](uint8_t t, const char* name) {
        const ScriptTable* table = script_GetTable(t);
        for (int r = 0; r < table->numRows; ++r)
            if (std::strcmp(table->pRows[r].name, name) == 0) return static_cast<uint8_t>(r);
        std::fprintf(stderr, "mkfuzzcorpus: no native %s\n", name);
        std::exit(1);
    };
    // k is the object the calls go to and the place of its name in SCRIPTCALL_EMITTERS, so the two
    // must be in the same order and the list must have eight entries.
    for (uint8_t k = 0; k < 8; ++k) {
        ScriptCallWriter w;
        w.Call(EMITTER, row(EMITTER, "GetEmitterType"), k).Call(EMITTER, row(EMITTER, "GetEmitterName"), k);
        for (int32_t id : {1, 2, 60, 61, 62}) {
            w.Call(EMITTER, row(EMITTER, "GetEmitterIntMember"), k).RawInt(id);
            // An ordinary value first, or -900 for member 2, then the largest integer, so the next
            // read comes after a value that may have been limited. The float members below get 0.5
            // for odd numbers and 40 for even ones.
            w.Call(EMITTER, row(EMITTER, "SetEmitterIntMember"), k).RawInt(id).RawInt(id == 2 ? -900 : 3);
            w.Call(EMITTER, row(EMITTER, "SetEmitterIntMember"), k).RawInt(id).RawInt(0x7FFFFFFF);
        }
        for (int32_t id : {500, 501, 502, 520, 521, 522, 523, 540, 560, 561, 562, 563, 564, 565, 566}) {
            w.Call(EMITTER, row(EMITTER, "GetEmitterFloatMember"), k).RawInt(id);
            w.Call(EMITTER, row(EMITTER, "SetEmitterFloatMember"), k).RawInt(id).Float(id % 2 ? 0.5f : 40.0f);
        }
        for (int32_t id : {1000, 1001}) {
            w.Call(EMITTER, row(EMITTER, "GetEmitterVectorMember"), k).RawInt(id);
            w.Call(EMITTER, row(EMITTER, "SetEmitterVectorMember"), k).RawInt(id).Vector(255.0f, 127.6f, 0.0f);
        }
        // Switched off and then on again, so the emitter is left running at the end of the seed.
        w.Call(THING, row(THING, "DisableEmitter"), k).Call(THING, row(THING, "EnableEmitter"), k);
        Put("script", std::string("emitter_") + SCRIPTCALL_EMITTERS[k], w.Bytes());
    }
}

}  // namespace

// Status 2 means wrong use, 1 that the folder or at least one seed could not be made, and 0 that
// the corpus is complete.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkfuzzcorpus <out folder>\n");
        return 2;
    }
    // Must come before the first seed function, as all of them build their paths from it.
    g_out = argv[1];
    // Every seed goes below it: a file in its place, or a place it cannot be
    // made, is told once rather than thrown at the first seed.
    std::error_code ec;
    std::filesystem::create_directories(g_out, ec);
    // Asks for the result and not for the error of the call above: a folder that already exists is
    // as good as a new one, and a file in its place is found here. The form with an error code
    // returns false instead of throwing.
    if (!std::filesystem::is_directory(g_out, ec)) {
        std::fprintf(stderr, "mkfuzzcorpus: cannot make the folder %s\n", g_out.c_str());
        return 1;
    }
    // Each function writes its own seeds and none uses another's output, so they can be run in
    // another order or left out one by one while looking for a fault. A new seed function has to
    // be added to this list, or its target gets no seeds.
    Kob();
    Ini();
    Options();
    Kls();
    Credits();
    CamPaths();
    ModelLists();
    Shops();
    Kex();
    Kpd();
    Ksc();
    Tga();
    Kfd();
    Kam();
    Kil();
    Kot();
    Clock();
    NetPackets();
    NetStreams();
    NetSessions();
    NetSessionThings();
    NetSessionTrade();
    LanLobby();
    Npc();
    Ked();
    Ktt();
    Kdd();
    Kcd();
    Kad();
    Kod();
    Ksd();
    Bik();
    Voices();
    Conversations();
    QuestsAndTexts();
    StorytellerLists();
    AiClasses();
    Kms();
    Kag();
    Kui();
    Saves();
    Qem();
    ScriptCalls();
    return g_failures ? 1 : 0;
}
