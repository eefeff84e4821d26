// Text documents from test-written .ktx files: titles and coloured
// paragraphs with their lines, the tags in any case, comments, indented and
// over-long lines, the paragraph and paragraph-count bounds, documents that
// are not kept, hostile tags refused with their line, and opening a
// document for a reader.

#include "Game/RPG/rpgText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/UI/cuiRead.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/ktxWriter.h"

namespace {

// Feeds text built with KtxWriter to the real document loader by way of in-memory files, then
// checks the documents found by name and what the loader printed to stderr. The tests load through
// one helper, which registers the text under the strings directory and hands the loader the bare
// file name. The file layer starts before the text module and stops after it, with the memory
// files dropped in between. The assertion counter is zeroed once start-up is done and read again
// after shutdown, so a tripped debug assertion fails a test whose own checks all passed.
class TextTest : public testing::Test {
protected:
    void SetUp() override
    {
        stdFile_Startup();
        ASSERT_EQ(rpgText_Startup(), 1);
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        rpgText_Shutdown();
        platFile_ClearMemoryFiles();
        stdFile_Shutdown();
        EXPECT_EQ(stdDebug_nAssertions, 0u);
    }
    static int Load(const KtxWriter& w, const char* name = "notes.ktx")
    {
        // The file is registered with its directory while the loader gets only the name, so the
        // loader has to add "Strings/" itself.
        const std::string path = std::string("Strings/") + name;
        platFile_AddMemoryFile(path.c_str(), w.text.data(), w.text.size());
        return rpgText_LoadFile(name);
    }
};

TEST_F(TextTest, DocumentsKeepTheirTitlesAndColouredParagraphsLineByLine)
{
    for (bool crlf : {false, true}) {
        SCOPED_TRACE(crlf ? "CRLF" : "LF");
        // Both passes use the same document names, and the first document of a name stays. Without
        // the reset, the CRLF pass would look at the documents of the LF pass.
        rpgText_Reset();
        KtxWriter w;
        w.bCrLf = crlf;
        // A paragraph keeps the line ends of its file, so the expected text changes with the pass.
        const std::string end = crlf ? "\r\n" : "\n";
        w.Comment("the sample's notes");
        w.Text("Note_Crypt", "Read_Note", 7).Title("A Note, Found In The Hall");
        w.Paragraph(0xE0D0A0).Raw("The crypt lies below.").Raw("Go carefully.");
        w.Paragraph(0x10).Raw("# signed, the keeper");   // a "#" inside a paragraph is text
        w.Raw("   an indented line is dropped");
        w.End();
        // Written by hand in capitals to show that tags are matched in any case. It has no title
        // line, which the empty title checked below depends on.
        w.Raw("<TEXT sign none 0>").Raw("<P ffffff>").Raw("Keep out.").Raw("</TEXT>");
        EXPECT_EQ(Load(w), 2);
        // The name is written in mixed case, looked up in capitals and stored in lower case, so
        // neither the file nor the caller has to match the case.
        const RpgTextDocument* d = rpgText_Find("NOTE_CRYPT");
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->name, "note_crypt");
        EXPECT_STREQ(d->soundName, "read_note");
        EXPECT_EQ(d->value, 7);
        EXPECT_STREQ(d->title, "A Note, Found In The Hall");
        ASSERT_EQ(d->paragraphs.size(), 2u);
        EXPECT_EQ(d->paragraphs[0].colour, 0xE0D0A0u);
        EXPECT_EQ(d->paragraphs[0].text, "The crypt lies below." + end + "Go carefully." + end);
        EXPECT_EQ(d->paragraphs[1].colour, 16u);   // the colour is hexadecimal
        EXPECT_EQ(d->paragraphs[1].text, "# signed, the keeper" + end);
        const RpgTextDocument* s = rpgText_Find("sign");
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->title, "");   // no title of the document before
        EXPECT_EQ(s->paragraphs[0].text, "Keep out." + end);
    }
}

TEST_F(TextTest, DocumentsWithoutParagraphsOrAWholeOpeningTagAreNotKeptAndTheFirstOfANameStays)
{
    KtxWriter w;
    w.Text("empty", "none", 0).Title("Nothing").End();
    w.Raw("<text short none>").Paragraph(1).Raw("no value").End();
    // 32 characters is one more than a name may have. This document is not looked up below; the
    // count of 2 is what shows it was dropped.
    w.Raw("<text " + std::string(32, 'n') + " none 1>").Paragraph(1).Raw("a name too long").End();
    w.Raw("<textual none none 1>").Paragraph(1).Raw("not a text tag").End();
    w.Text("twice", "none", 1).Paragraph(1).Raw("first").End();
    w.Text("twice", "none", 2).Paragraph(2).Raw("second").End();
    // A "<p>" without a colour opens no paragraph, so the line after it has nowhere to go. The
    // document is still kept, because the next tag opens a proper paragraph.
    w.Text("nocolour", "none", 3).Raw("<p>").Raw("no paragraph opens").Paragraph(5).Raw("kept").End();
    w.Raw("outside any document");
    // Two are kept out of all these: the first "twice" and "nocolour". The second "twice" is not
    // counted.
    EXPECT_EQ(Load(w), 2);
    for (const char* name : {"empty", "short", "textual"}) EXPECT_EQ(rpgText_Find(name), nullptr) << name;
    const RpgTextDocument* t = rpgText_Find("twice");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->value, 1);
    const RpgTextDocument* n = rpgText_Find("nocolour");
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(n->paragraphs.size(), 1u);
    EXPECT_EQ(n->paragraphs[0].text, "kept\n");
}

// A document the file ends inside (its "</text>" forgotten) is not kept, and
// the line that opened it is named.
TEST_F(TextTest, ADocumentTheFileEndsInsideIsToldByTheLineThatOpenedIt)
{
    KtxWriter w;
    w.Text("kept", "none", 0).Paragraph(1).Raw("closed").End();
    w.Text("open", "none", 1).Paragraph(1).Raw("the end tag is forgotten");
    testing::internal::CaptureStderr();
    EXPECT_EQ(Load(w, "open.ktx"), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rpgText_Find("open"), nullptr);
    // The expected line is worked out from the text itself, as one more than the newlines before
    // the tag, so it stays right whatever the writer puts ahead of it.
    const auto line = 1 + std::count(w.text.begin(), w.text.begin() + static_cast<long>(w.text.find("<text open")), '\n');
    EXPECT_NE(err.find("open.ktx(" + std::to_string(line) + "): document \"open\" is not closed by \"</text>\""),
              std::string::npos)
        << err;
}

TEST_F(TextTest, ParagraphsAreBoundedInLengthAndInNumber)
{
    KtxWriter w;
    w.Text("long", "none", 0).Paragraph(1);
    for (int i = 0; i < 10; ++i) w.Raw(std::string(1000, 'a' + i));   // 10,010 characters
    w.Raw(std::string(3000, 'z'));                                     // a line past 2046 goes on as the next
    w.End();
    w.Text("many", "none", 0);
    // Each paragraph's text carries its number, so the check on index 127 shows that the surplus
    // is dropped from the end and the earliest paragraphs stay.
    for (int i = 0; i < 130; ++i) w.Paragraph(static_cast<uint32_t>(i)).Raw("p" + std::to_string(i));
    w.End();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Load(w), 2);
    // Searching from position 0 for a match at 0 means the log has to begin with this message.
    const std::string log = testing::internal::GetCapturedStderr();
    // Told under the file's name, as the modder knows it.
    EXPECT_EQ(log.rfind("notes.ktx(0): document \"long\": a paragraph longer than 8191 characters is cut", 0), 0u)
        << log;
    const RpgTextDocument* l = rpgText_Find("long");
    ASSERT_NE(l, nullptr);
    // The cut falls inside a line. Eight lines of 1000 characters and a newline make 8008, and the
    // ninth gives the 183 that bring the text to 8191.
    EXPECT_EQ(l->paragraphs[0].text.size(), RPGTEXT_PARAGRAPHLEN - 1);
    EXPECT_EQ(l->paragraphs[0].text.substr(0, 1000), std::string(1000, 'a'));
    const RpgTextDocument* m = rpgText_Find("many");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->paragraphs.size(), RPGTEXT_MAXPARAGRAPHS);
    EXPECT_EQ(m->paragraphs[127].text, "p127\n");
    EXPECT_NE(std::string(rpgText_GetLastError()).find("8191 characters"), std::string::npos);
}

TEST_F(TextTest, HostileTagsAreRefusedWithTheirLineAndTheRestReads)
{
    // Each hostile tag stands in a document of its own between two good
    // ones: a refused "<text" opens nothing (its paragraphs have no document
    // to go to), a refused "<p" opens no paragraph.
    struct Case {
        std::string tag;
        const char* told;  // null: kept
        uint32_t colour;   // of the paragraph, when kept
        int32_t value;     // of the document, when kept
    };
    // Several of these sit just past a bound: 2147483648 is one more than a signed 32-bit value
    // holds, 32 letters is one more than a name may have, and 1ffffffff needs 33 bits. The last
    // colour has fourteen digits but is kept, since its value fits; the limit is on the value and
    // not on the digits.
    const Case cases[] = {
        {"<text bad none 0x10>", "a document's value that is not a decimal whole number", 0, 0},
        {"<text bad none nan>", "a document's value that is not a decimal whole number", 0, 0},
        {"<text bad none 2147483648>", "a document's value that is not a decimal whole number", 0, 0},
        {"<text bad none 010>", nullptr, 0xffffff, 10},  // decimal, not octal
        {"<text " + std::string(32, 'n') + " none 0>", "a document's name or sound longer than 31 characters", 0, 0},
        {"<text bad none>", "a document tag without its name, its sound and its value", 0, 0},
        {"<text bad none 0>\r<p ffffff>\rA line.\r</text>",
         "a carriage return inside the tag's line (are its line ends bare carriage returns?)", 0, 0},
        {"<p -1>", "a paragraph's colour that is not a hexadecimal 32-bit word", 0, 0},
        {"<p 1ffffffff>", "a paragraph's colour that is not a hexadecimal 32-bit word", 0, 0},
        {"<p zz>", "a paragraph's colour that is not a hexadecimal 32-bit word", 0, 0},
        {"<p 0x10>", nullptr, 0x10, 0},
        {"<p 00000000c0c0c0>", nullptr, 0xc0c0c0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tag);
        rpgText_Reset();
        // Each case loads under the same file name and reuses the same document names, so both
        // stores are emptied first.
        platFile_ClearMemoryFiles();
        KtxWriter w;
        w.Text("first", "none", 1).Paragraph(0xffffff).Raw("Before.").End();
        // A "<text" under test takes the place of the opening of "bad" and is followed by a good
        // paragraph tag. A "<p" under test goes inside a good "bad" document and is the only tag
        // that could open its paragraph.
        const bool isText = k.tag.rfind("<text", 0) == 0;
        if (!isText) w.Text("bad", "none", 0);
        // Counted before the tag is written, so it is the line the tag will stand on. The case
        // with bare carriage returns adds no newline and is still one line.
        const int at = static_cast<int>(std::count(w.text.begin(), w.text.end(), '\n')) + 1;
        w.Raw(k.tag);
        if (isText) w.Paragraph(0xffffff);
        w.Raw("A line.").End();
        w.Text("last", "none", 2).Paragraph(0xffffff).Raw("After.").End();
        testing::internal::CaptureStderr();
        Load(w);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_NE(rpgText_Find("first"), nullptr);
        ASSERT_NE(rpgText_Find("last"), nullptr);
        EXPECT_EQ(rpgText_Find("last")->paragraphs[0].text, "After.\n");
        const RpgTextDocument* bad = rpgText_Find("bad");
        if (k.told) {
            EXPECT_NE(err.find("notes.ktx(" + std::to_string(at) + "): " + k.told + ", refused"), std::string::npos)
                << err;
            // A refused "<p" also ends here, because its document is left without a paragraph and
            // is not kept.
            EXPECT_EQ(bad, nullptr);
        } else {
            // A tag that is kept must print nothing at all, not even a warning.
            EXPECT_EQ(err, "");
            ASSERT_NE(bad, nullptr);
            EXPECT_EQ(bad->value, k.value);
            ASSERT_EQ(bad->paragraphs.size(), 1u);
            EXPECT_EQ(bad->paragraphs[0].colour, k.colour);
            EXPECT_EQ(bad->paragraphs[0].text, "A line.\n");
        }
    }
}

TEST_F(TextTest, FilesThatCannotBeOpenedGiveNoDocumentsAndAResetForgetsThem)
{
    KtxWriter w;
    w.Text("note", "none", 0).Paragraph(1).Raw("x").End();
    EXPECT_EQ(Load(w), 1);
    EXPECT_EQ(rpgText_LoadFile("absent.ktx"), 0);
    EXPECT_EQ(rpgText_LoadFile("../notes.ktx"), 0);
    EXPECT_EQ(rpgText_LoadFile("Strings/notes.ktx"), 0);
    // The failed loads above leave the documents already read in place.
    EXPECT_NE(rpgText_Find("note"), nullptr);
    rpgText_Reset();
    EXPECT_EQ(rpgText_Find("note"), nullptr);
}

TEST_F(TextTest, AnOpenedDocumentIsShownInTheReadingBoxAsItsTextUntilTheBoxCloses)
{
    KtxWriter w;
    // The format directives would read missing arguments, or write through one, if this text ever
    // reached a printf-style call as its format.
    w.Text("note", "none", 0).Title("A Note").Paragraph(0xE0D0A0).Raw("%s%n%s").Raw("second line");
    w.Paragraph(0x80FFFFFF).Raw("last").End();
    EXPECT_EQ(Load(w), 1);
    // Without the box's layout nothing can show the document.
    EXPECT_EQ(rpgText_Execute(0, 0, 0, "note", 0), 0);
    const std::string kui = "name=readTextBox\n"
                            "element textbox name=readTextBox pos=0,40 size=300,200\n"
                            "element textbox name=mpReadTextTitle pos=0,250 size=300,20\n"
                            "element button name=readOkButton pos=0,0 size=64,16\n";
    platFile_AddMemoryFile("Ui/ReadTextBox.kui", kui.data(), kui.size());
    stdClock.gamePaused = 0;
    EXPECT_EQ(rpgText_Execute(0, 0, 0, "absent", 0), 0);
    // A second box is refused while one is open, so this success also shows that the two failed
    // attempts left none open.
    EXPECT_EQ(rpgText_Execute(0, 0, 0, "note", 0), 1);
    ASSERT_TRUE(cuiRead_IsOpen());
    ASSERT_TRUE(cuiRead_pTextBox && cuiRead_pTitle);
    EXPECT_EQ(stdClock.gamePaused, 1);
    // One box at a time.
    EXPECT_EQ(rpgText_Execute(0, 0, 0, "note", 0), 0);
    // Each paragraph becomes one item, with its inner line break kept and the one after its last
    // line gone.
    std::vector<std::string> shown;
    std::vector<uint32_t> colours;
    for (UiTextItem* i = cuiRead_pTextBox->pFirstItem; i; i = i->pNext) {
        shown.push_back(i->pText ? i->pText : "");
        colours.push_back(i->color);
    }
    // Paragraph text is shown as it stands, never read as a format.
    EXPECT_EQ(shown, (std::vector<std::string>{"%s%n%s\nsecond line", "last"}));
    // A colour written without its top byte is shown opaque, 0xE0D0A0 becoming 0xFFE0D0A0, while a
    // top byte that is given, such as 0x80, is kept.
    EXPECT_EQ(colours, (std::vector<uint32_t>{0xFFE0D0A0u, 0x80FFFFFFu}));
    ASSERT_NE(cuiRead_pTitle->pFirstItem, nullptr);
    EXPECT_STREQ(cuiRead_pTitle->pFirstItem->pText, "A Note");
    cuiRead_Close();
    EXPECT_FALSE(cuiRead_IsOpen());
    EXPECT_EQ(stdClock.gamePaused, 0);
    uiMenu_FlushDeleted();
}

}  // namespace
