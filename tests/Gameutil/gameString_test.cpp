/*
 * Checks the lookup of game texts by key: tables of "KEY text" lines are loaded, later texts
 * replace earlier ones, and a key without a text is echoed back. Tables, echoes and counters are
 * global, so both fixtures shut the strings down before and after their tests. One fixture builds
 * tables in memory and hands them straight to the parser; the other writes files and packages into
 * a temporary folder before start-up reads them. gameString_Format builds on the lookup: it takes
 * the found text as a template and fills it from a string of "%" items.
 */
#include "Gameutil/gameString.h"

#include "Game/Main/mainPlatform.h"
#include "base/stdFile.h"
#include "support/klsWriter.h"
#include "support/kobWriter.h"
#include "support/tempDataTree.h"
#include "support/testTempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GameStringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Texts or echoes left by an earlier test would shift the counts checked below; shutting
        // down is allowed even when nothing was started.
        gameString_Shutdown();
        ASSERT_EQ(gameString_Startup(), 1);
    }
    void TearDown() override { gameString_Shutdown(); }

    // The built text dies when this returns, yet the tests look keys up afterwards, so the loader
    // has to keep copies of its own. Loading under a name already used returns 1 without reading
    // the text.
    int Load(const std::string& name, const KlsWriter& w)
    {
        std::string text = w.Build();
        return gameString_LoadText(name.c_str(), text.data(), text.size());
    }
};

}  // namespace

TEST_F(GameStringTest, TableLinesAreParsedAsTheGameWritesThem)
{
    KlsWriter w;
    w.bCrLf = true;
    w.Add("UI_OK", "Okay");
    w.Raw("   \t# an indented comment");
    w.Raw("// another comment");
    w.Blank();
    w.Raw("   ");
    w.Raw("LONELYKEY");
    w.Raw("LONELYKEY2   ");
    w.Raw("spaced \t  text with  inner blanks and a tail  ");
    w.Raw("\tindented Indented key");
    w.Raw("abcdefghijklmnopqrstuvwxyz0123456789 cut key");
    w.Raw("ui_ok Fine");  // same key in small letters: the later line wins
    w.Raw("percent 100% sure");
    ASSERT_EQ(Load("first", w), 1);

    EXPECT_STREQ(gameString_Get("ui_ok"), "Fine");
    EXPECT_STREQ(gameString_Get("UI_OK"), "Fine");
    // The whole run of blanks and tabs after the key separates it from the text; inner and
    // trailing blanks belong to the text.
    EXPECT_STREQ(gameString_Get("SPACED"), "text with  inner blanks and a tail  ");
    EXPECT_STREQ(gameString_Get("indented"), "Indented key");
    // Keys in a table are cut to 31 characters: the 26 letters and "01234" stay, "56789" is
    // dropped, and the text still starts after the full key.
    EXPECT_STREQ(gameString_Get("abcdefghijklmnopqrstuvwxyz01234"), "cut key");
    EXPECT_STREQ(gameString_Get("percent"), "100% sure");
    // Comments and keys alone added nothing.
    EXPECT_EQ(gameString_numStrings, 6);
    // A key without a text gives itself back, which is how the tests tell "not found" from
    // "found".
    EXPECT_STREQ(gameString_Get("lonelykey"), "lonelykey");
    ASSERT_EQ(gameString_numFiles, 1);
    EXPECT_STREQ(gameString_aFiles[0].name, "first");
    // Six entries for five different keys: UI_OK and ui_ok are both counted, though only the later
    // one is found.
    EXPECT_EQ(gameString_aFiles[0].numStrings, 6u);
}

TEST_F(GameStringTest, LongLinesAreCutAndTheRestSkipped)
{
    std::string text(1500, 'x');
    KlsWriter w;
    // The last line then ends with the data and not with a line end, and must still be read.
    w.bFinalNewline = false;
    w.Add("long", text);
    w.Add("next", "after");
    ASSERT_EQ(Load("long", w), 1);
    // The 1023 characters a line may have include the key and its separator: "long " takes 5, so
    // 1018 of the 1500 x remain. The other 482 must not be taken for a line of their own.
    EXPECT_EQ(std::string(gameString_Get("long")), std::string(1023 - 5, 'x'));
    EXPECT_STREQ(gameString_Get("next"), "after");
}

TEST_F(GameStringTest, EveryKindOfLineEndAndAByteOrderMarkRead)
{
    struct Case {
        const char* what;
        bool bCrLf, bCrOnly, bBom;
    };
    const Case cases[] = {
        {"LF", false, false, false},
        {"CR LF", true, false, false},
        {"CR alone", false, true, false},
        {"LF with a byte-order mark", false, false, true},
        {"CR LF with a byte-order mark", true, false, true},
        {"CR alone with a byte-order mark", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case loads under the name "ends", and a known name is not read again; without the
        // restart the later cases would only see the first one's texts.
        gameString_Shutdown();
        ASSERT_EQ(gameString_Startup(), 1);
        KlsWriter w;
        w.bCrLf = c.bCrLf;
        w.bCrOnly = c.bCrOnly;
        w.bBom = c.bBom;
        w.Add("FIRST", "one").Blank().Add("SECOND", "two").Add("THIRD", "three");
        ASSERT_EQ(Load("ends", w), 1);
        EXPECT_STREQ(gameString_Get("first"), "one");  // not hidden behind the mark
        EXPECT_STREQ(gameString_Get("second"), "two");
        EXPECT_STREQ(gameString_Get("third"), "three");
        EXPECT_EQ(gameString_aFiles[0].numStrings, 3u);
    }
    // A line that starts with a lone CR is a blank line, then the entry.
    const char mixed[] = "a 1\n\rb 2\r\n\r\nc 3\rd 4";
    // The size leaves out the literal's closing NUL, since a NUL byte makes a line unreadable. The
    // text splits into "a 1", blank, "b 2", blank, "c 3" and "d 4".
    ASSERT_EQ(gameString_LoadText("mixed", mixed, sizeof mixed - 1), 1);
    // A missing key would come back as itself, so any other text proves that the entry was read.
    for (const char* key : {"a", "b", "c", "d"}) EXPECT_STRNE(gameString_Get(key), key) << key;
}

TEST_F(GameStringTest, LinesThatGiveNothingAreReportedWithTheirNumber)
{
    KlsWriter w;
    // Line numbers must also count up over lone CR ends.
    w.bCrOnly = true;
    w.Add("GOOD", "text").Raw("ALONE").Comment("a comment is not reported").Raw(std::string("NUL te\0xt", 10));
    w.Add("LONG", std::string(1100, 'x'));
    testing::internal::CaptureStderr();
    // The name is given with a backslash but reported with a slash. Lines that give nothing do not
    // make the load fail.
    ASSERT_EQ(Load("Strings\\notes.kls", w), 1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Strings/notes.kls(2): key ALONE has no text"), std::string::npos) << log;
    EXPECT_NE(log.find("Strings/notes.kls(4): a NUL byte"), std::string::npos) << log;
    EXPECT_NE(log.find("Strings/notes.kls(5): the line is longer than 1023 characters"), std::string::npos) << log;
    EXPECT_EQ(log.find("(3)"), std::string::npos) << log;
    EXPECT_EQ(log.find("(1)"), std::string::npos) << log;
    EXPECT_STREQ(gameString_Get("nul"), "nul");  // the line was not read
    EXPECT_STREQ(gameString_Get("good"), "text");
}

TEST_F(GameStringTest, LaterTableOverridesAndEarlierTextsStayValid)
{
    ASSERT_EQ(Load("system", KlsWriter().Add("Greeting", "Hello").Add("Only", "first")), 1);
    // Taken before the patch is loaded, to show that overriding adds a new text and leaves the old
    // one's memory alone.
    const char* old = gameString_Get("greeting");
    ASSERT_EQ(Load("_patch", KlsWriter().Add("GREETING", "Good evening")), 1);
    EXPECT_STREQ(gameString_Get("Greeting"), "Good evening");
    EXPECT_STREQ(gameString_Get("only"), "first");
    EXPECT_STREQ(old, "Hello");  // still owned until shut-down
}

TEST_F(GameStringTest, ATableIsReadOnceEvenWhenItAddedNothing)
{
    ASSERT_EQ(Load("System", KlsWriter().Add("k", "one")), 1);
    // Table names are compared without regard to case. The answer is 1 because the table is
    // loaded, not because this text was read.
    EXPECT_EQ(Load("SYSTEM", KlsWriter().Add("k", "two")), 1);
    EXPECT_STREQ(gameString_Get("k"), "one");

    ASSERT_EQ(Load("empty", KlsWriter().Comment("nothing here")), 1);
    EXPECT_EQ(Load("empty", KlsWriter().Add("k", "three")), 1);
    EXPECT_STREQ(gameString_Get("k"), "one");
    // The empty table holds a file slot too; that is how its second load is recognised.
    EXPECT_EQ(gameString_numFiles, 2);
}

TEST_F(GameStringTest, SeventeenthTableIsRefused)
{
    for (int i = 0; i < GAMESTRING_MAX_FILES; ++i)
        ASSERT_EQ(Load("t" + std::to_string(i), KlsWriter().Add("k" + std::to_string(i), "v")), 1);
    testing::internal::CaptureStderr();
    // A refused table returns 0, reports why, and changes neither the file count nor the texts.
    EXPECT_EQ(Load("late", KlsWriter().Add("late", "text")), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("late(0): not loaded: 16 string tables are loaded already"), std::string::npos) << log;
    EXPECT_EQ(gameString_numFiles, GAMESTRING_MAX_FILES);
    EXPECT_STREQ(gameString_Get("late"), "late");
    // The search for a known name therefore comes before the check for a free slot.
    EXPECT_EQ(Load("t3", KlsWriter()), 1);  // known tables still answer 1
}

TEST_F(GameStringTest, UnknownKeysEchoAndDoNotCrowdOutLaterTables)
{
    std::string key40 = "NoSuchKeyAtAllButItIsFortyCharactersLong";
    ASSERT_EQ(key40.size(), 40u);
    const char* a = gameString_Get(key40.c_str());
    EXPECT_EQ(std::string(a), key40);
    // This compares pointers: asking again returns the stored echo and does not make another. The
    // echo also keeps all 40 characters, unlike the keys in a table.
    EXPECT_EQ(gameString_Get(key40.c_str()), a);

    // A long session of lookups of missing keys and formatted numbers; the
    // filling of the echoes is said once.
    testing::internal::CaptureStderr();
    // The 40-character key already holds one of the 1024 echoes, so missing_0 to missing_1022 fill
    // the other 1023 and missing_1023 is the first to overflow, as the message below says.
    for (int i = 0; i < GAMESTRING_MAX_UNKNOWN + 500; ++i) {
        gameString_Get(("missing_" + std::to_string(i)).c_str());
        gameString_Format("missing_0", ("%d" + std::to_string(i)).c_str());
    }
    // The echoes are full: a missing key still shows itself, the same text
    // each time it is asked for.
    const char* later = gameString_Get("Yet_Another_Missing_Key");
    EXPECT_STREQ(later, "Yet_Another_Missing_Key");
    // Again a pointer comparison: echoes kept apart are also found without regard to case, and
    // come back in the spelling first asked for.
    EXPECT_EQ(gameString_Get("yet_another_missing_key"), later);
    EXPECT_STREQ(gameString_Get("missing_1400"), "missing_1400");
    const std::string log = testing::internal::GetCapturedStderr();
    const size_t said =
        log.find("1024 keys without a text have been asked for; missing_1023 and later ones are kept apart");
    EXPECT_NE(said, std::string::npos) << log;
    // The search starts 30 characters into the first message, past its own "keys without a text",
    // so a hit could only be a second message.
    EXPECT_EQ(log.find("keys without a text", said + 30), std::string::npos) << log;
    // Format gives an unknown key back in the caller's spelling, here small letters, while Get
    // returns the stored echo with its capitals.
    EXPECT_STREQ(gameString_Format("yet_another_missing_key", "%Ax"), "yet_another_missing_key");

    KlsWriter w;
    for (int i = 0; i < 3000; ++i) w.Add("chronicle_" + std::to_string(i), "text " + std::to_string(i));
    // This key was echoed earlier; once a table gives it a text, the text must win over the echo.
    w.Add("missing_7", "found at last");
    ASSERT_EQ(Load("chronicle", w), 1);
    EXPECT_STREQ(gameString_Get("chronicle_2999"), "text 2999");
    EXPECT_STREQ(gameString_Get("missing_7"), "found at last");
    // 3000 chronicle entries and missing_7; echoes are counted apart and take no text records.
    EXPECT_EQ(gameString_numStrings, 3001);

    // However many keys are asked for, each shows itself, never a blank.
    for (size_t i = 0; i < GAMESTRING_MAX_OVERFLOW + 100; ++i) {
        const std::string key = "flood_" + std::to_string(i);
        ASSERT_EQ(std::string(gameString_Get(key.c_str())), key);
    }
    // Only the text is compared here, not the earlier pointer, after more keys than the overflow
    // holds.
    EXPECT_STREQ(gameString_Get("Yet_Another_Missing_Key"), "Yet_Another_Missing_Key");
    EXPECT_EQ(gameString_numStrings, 3001);
}

TEST_F(GameStringTest, TextsBeyondTheRecordsAreDropped)
{
    KlsWriter w;
    for (int i = 0; i < GAMESTRING_MAX_STRINGS + 10; ++i) w.Add("k" + std::to_string(i), "v");
    // A table too big for the records still counts as loaded: k0 to k4095 fill all 4096 and the
    // last ten entries are dropped.
    ASSERT_EQ(Load("big", w), 1);
    EXPECT_EQ(gameString_numStrings, GAMESTRING_MAX_STRINGS);
    EXPECT_EQ(gameString_aFiles[0].numStrings, static_cast<uint32_t>(GAMESTRING_MAX_STRINGS));
    EXPECT_STREQ(gameString_Get("k4095"), "v");
    EXPECT_STREQ(gameString_Get("k4096"), "k4096");
    // The key is new, so the refusal comes from the full records.
    EXPECT_EQ(gameString_Add("extra", "text"), 0);
}

TEST_F(GameStringTest, AddRefusesPresentKeys)
{
    EXPECT_EQ(gameString_Add("Fresh", "new"), 1);
    EXPECT_STREQ(gameString_Get("fresh"), "new");
    // Unlike a later table, which overrides, gameString_Add returns 0 for a key that has a text in
    // any case of letters and leaves that text as it is.
    EXPECT_EQ(gameString_Add("FRESH", "other"), 0);
    EXPECT_STREQ(gameString_Get("fresh"), "new");
}

// Arguments are one string of items, each "%", a letter and its text. A placeholder takes the item
// with exactly its letter: a capital inserts the text as given, a small letter first tries it as a
// key. So "[%a|%A]" with clan_x for both gives "[the Clan|clan_x]".
TEST_F(GameStringTest, FormatFillsPlaceholders)
{
    KlsWriter w;
    w.Add("RPG_OUTOFAMMO", "%A is out of ammunition");
    w.Add("UI_SLOT", "Slot %d");
    w.Add("MSG", "%P meets %s in %l.");
    w.Add("CLAN_X", "the Clan");
    w.Add("PLACE", "the harbour");
    w.Add("PCT", "Loaded 100%");
    w.Add("PCT2", "50% off for %P");
    w.Add("BOTH", "[%a|%A]");
    ASSERT_EQ(Load("game", w), 1);
    // Small-letter items such as "12" or "nobody" are looked up and not found; the count must not
    // grow, or formatted numbers would use up the echoes.
    int before = gameString_numUnknown;

    struct Case {
        const char* key;
        const char* args;
        const char* out;
    } cases[] = {
        {"RPG_OUTOFAMMO", "%ABob", "Bob is out of ammunition"},
        {"UI_SLOT", "%d12", "Slot 12"},
        // Small letter: looked up; a text that is no key comes out as it is.
        {"MSG", "%PAnna%sclan_x%lplace", "Anna meets the Clan in the harbour."},
        {"MSG", "%PAnna%snobody%lPLACE", "Anna meets nobody in the harbour."},
        // Letters differing only in case do not match; a missing item leaves nothing.
        {"MSG", "%pAnna", " meets  in ."},
        {"BOTH", "%aclan_x%Aclan_x", "[the Clan|clan_x]"},
        {"PCT", "%Px", "Loaded 100%"},
        {"PCT2", "%PAnna", "50% off for Anna"},
        {"UI_SLOT", "", "Slot "},
        {"UI_SLOT", "junk before%d7%", "Slot 7"},
        // The first item of a letter is used.
        {"UI_SLOT", "%d1%d2", "Slot 1"},
    };
    for (const Case& c : cases) EXPECT_STREQ(gameString_Format(c.key, c.args), c.out) << c.key << " " << c.args;
    // Looking up arguments stored nothing.
    EXPECT_EQ(gameString_numUnknown, before);

    // With no argument string at all the template comes back unfilled, whereas an empty one
    // removes the placeholder and gives "Slot ".
    EXPECT_STREQ(gameString_Format("ui_slot", nullptr), "Slot %d");
}

TEST_F(GameStringTest, OutsideTextIsNeverATemplate)
{
    ASSERT_EQ(Load("game", KlsWriter().Add("HELLO", "Hello %P, from %S")), 1);

    // An unknown key with "%" in it comes back as it was given.
    EXPECT_STREQ(gameString_Format("Name %s %d %", "%sX%dY"), "Name %s %d %");

    // A player's name holding "%" stays one item when built with the helper.
    char args[128] = "";
    // The helper doubles each "%" in the value. Undoubled, the "%S" inside the name would start an
    // S item, and as the first item of a letter is used, it would push out the host's.
    ASSERT_EQ(gameString_AppendArgument(args, sizeof args, 'P', "Bob%Sevil%"), 1);
    ASSERT_EQ(gameString_AppendArgument(args, sizeof args, 'S', "the host"), 1);
    EXPECT_STREQ(args, "%PBob%%Sevil%%%Sthe host");
    EXPECT_STREQ(gameString_Format("hello", args), "Hello Bob%Sevil%, from the host");

    char small[8] = "%Pab";
    // The new item would need 6 more characters, "%S" and two doubled signs, after the 4 present;
    // with the closing NUL that is 11 bytes for a buffer of 8. It is refused whole, leaving no
    // partial item behind.
    EXPECT_EQ(gameString_AppendArgument(small, sizeof small, 'S', "%%"), 0);
    EXPECT_STREQ(small, "%Pab");
}

TEST_F(GameStringTest, FormatBuffersAreBounded)
{
    std::string longText(1100, 'y');
    KlsWriter w;
    w.Add("LONG", "%A%A");
    w.Add("MANY", "%A%B%C%D%E%F%G%H%I%J%K%L%M%N%O%P%Q%R");
    w.Add("END", "ends with %");
    ASSERT_EQ(Load("game", w), 1);

    std::string args = "%A" + std::string(300, 'a');
    std::string out = gameString_Format("LONG", args.c_str());
    // 300 characters are cut to 127, and the template uses the item twice.
    EXPECT_EQ(out, std::string(254, 'a'));  // each item keeps 127 characters

    std::string many;
    // Builds "%AA%BB" and so on up to R, 18 items whose text is their own letter; the 17th and
    // 18th, Q and R, are not kept and their placeholders leave nothing.
    for (char c = 'A'; c <= 'R'; ++c) many += std::string("%") + c + c;
    EXPECT_STREQ(gameString_Format("MANY", many.c_str()), "ABCDEFGHIJKLMNOP");  // 16 items

    std::string big;
    for (int i = 0; i < 9; ++i) big += "%A" + std::string(127, 'b');
    ASSERT_EQ(Load("big", KlsWriter().Add("NINE", "%A%A%A%A%A%A%A%A%A")), 1);
    // Nine placeholders of 127 characters would make 1143; the result is cut at 1023.
    EXPECT_EQ(std::string(gameString_Format("NINE", big.c_str())).size(), 1023u);

    EXPECT_STREQ(gameString_Format("END", "%Ax"), "ends with %");
}

TEST(GameStringLifecycle, WithoutStartupLookupsAreBlankAndShutdownFreesAll)
{
    gameString_Shutdown();
    // Before start-up there is no echo: Get returns a single blank whatever the key, while Format
    // still returns the key it was given.
    EXPECT_STREQ(gameString_Get("anything"), " ");
    EXPECT_STREQ(gameString_Format("anything %A", "%Ax"), "anything %A");
    EXPECT_EQ(gameString_LoadFile("system"), 0);
    ASSERT_EQ(gameString_Startup(), 1);
    // Leaves one echo stored, so that the zero count after shut-down shows it was cleared.
    gameString_Get("echo");
    EXPECT_EQ(gameString_Shutdown(), 1);
    EXPECT_EQ(gameString_numUnknown, 0);
    // A second shut-down in a row also succeeds, which the fixtures rely on when they shut down
    // before starting.
    EXPECT_EQ(gameString_Shutdown(), 1);
}

namespace {

// Leaves start-up to each test, because the files must be in place before gameString_Startup looks
// for its tables.
class GameStringFileTest : public ::testing::Test {
protected:
    // As a member it outlives TearDown, so the folder object still exists while the strings and
    // the file layer shut down.
    TempDataTree tree;

    void SetUp() override
    {
        ASSERT_TRUE(tree.Enter());
        gameString_Shutdown();
    }
    void TearDown() override
    {
        gameString_Shutdown();
        stdFile_Shutdown();
    }
};

}  // namespace

TEST_F(GameStringFileTest, StartupLoadsTheStandardTablesFromTheStringFolders)
{
    tree.WriteText("Strings/system.kls", KlsWriter().Add("TITLE", "Corvane").Add("SHARED", "from system").Build());
    tree.WriteText("Strings/game.kls", KlsWriter().Comment("adds nothing").Build());
    tree.WriteText("Misc/effects.kls", KlsWriter().Add("SHARED", "from effects").Build());
    tree.Write("tables.kob", KobWriter().AddText("strings/extra.kls", "EXTRA packed text\r\n").Build());
    stdFile_Startup();
    // Start-up succeeds although the chronicles table is missing. The three tables counted below
    // are system, game, which adds nothing, and effects; extra is not loaded by itself.
    ASSERT_EQ(gameString_Startup(), 1);

    EXPECT_STREQ(gameString_Get("title"), "Corvane");
    EXPECT_STREQ(gameString_Get("shared"), "from effects");  // loaded later
    EXPECT_EQ(gameString_numFiles, 3);                        // no chronicles table

    // A failed load takes no slot and is not remembered, so the same name loads below once the
    // file exists.
    EXPECT_EQ(gameString_LoadFile("chronicles"), 0);
    EXPECT_EQ(gameString_numFiles, 3);
    tree.WriteText("Strings/chronicles.kls", KlsWriter().Add("CHAPTER", "One").Build());
    EXPECT_EQ(gameString_LoadFile("Chronicles"), 1);
    EXPECT_STREQ(gameString_Get("chapter"), "One");

    // Known tables, even one that added nothing, are not read again.
    tree.WriteText("Strings/game.kls", KlsWriter().Add("TITLE", "changed").Build());
    // Reading the file again would have changed TITLE to "changed".
    EXPECT_EQ(gameString_LoadFile("GAME"), 1);
    EXPECT_STREQ(gameString_Get("title"), "Corvane");

    // The name may carry its extension, and the table is found inside the package as well as in
    // loose files.
    EXPECT_EQ(gameString_LoadFile("extra.kls"), 1);
    EXPECT_STREQ(gameString_Get("extra"), "packed text");
}

TEST_F(GameStringFileTest, UnderscoreTablesReplaceStandardTextsAtStartup)
{
    // User settings are looked up under this folder by convention, so pointing it at the temporary
    // tree keeps those of whoever runs the test out of start-up.
    TestScopedEnv xdg("XDG_CONFIG_HOME", tree.Path().c_str());
    tree.WriteText("Strings/system.kls", KlsWriter().Add("TITLE", "Corvane").Add("KEEP", "kept").Build());
    tree.WriteText("Strings/_fan.kls", KlsWriter().Add("title", "Fan title").Build());
    tree.WriteText("Strings/other.kls", KlsWriter().Add("TITLE", "not a patch").Build());
    tree.Write("patch.kob", KobWriter().AddText("strings/_packed.kls", "PACKED yes\n").Build());
    mainPlatform_ResetStartup();
    stdFile_Startup();
    ASSERT_EQ(gameString_Startup(), 1);
    // The replaced title is only checked after both start-ups; the underscore tables have to load
    // after system.kls, since the later text wins.
    ASSERT_EQ(mainPlatform_Start(), 1);
    EXPECT_STREQ(gameString_Get("title"), "Fan title");
    EXPECT_STREQ(gameString_Get("keep"), "kept");
    EXPECT_STREQ(gameString_Get("packed"), "yes");
    // system, _fan and _packed: other.kls has neither a standard name nor an underscore, so it is
    // left unread and its TITLE does not compete.
    EXPECT_EQ(gameString_numFiles, 3);
    // Stops the platform before TearDown takes away the strings and the file layer, the reverse of
    // the order they were started in.
    mainPlatform_Stop();
}
