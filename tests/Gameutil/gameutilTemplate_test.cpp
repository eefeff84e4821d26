#include "Gameutil/gameutilTemplate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "Game/Gamelib/gameThing.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "support/kotWriter.h"
#include "support/tempDataTree.h"

namespace {

class TemplateFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(gameutilTemplate_Startup(), 1);
        stdDebug_nAssertions = 0;
    }
    void TearDown() override { gameutilTemplate_Shutdown(); }

    static GameTemplateFile* Load(const char* name, const KotWriter& w) {
        std::vector<uint8_t> b = w.Build();
        return gameutilTemplate_LoadBuffer(name, b.data(), b.size());
    }
};

TEST_F(TemplateFiles, LoadsTemplatesByLowerCasedNameWithTheirModifiers) {
    KotWriter w;
    KotTemplate& a = w.Add("Vampire_Guard");
    a.modifiers.push_back(KotModifier::Int(16, 0));
    a.modifiers.push_back(KotModifier::String(4, "guard.kod"));
    a.modifiers.push_back(KotModifier::Float(13, 12.5f));
    w.Add("lamp").modifiers.push_back(KotModifier::Int(16, 2));

    GameTemplateFile* f = Load("people", w);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->name, "people.KOT");
    EXPECT_EQ(f->numTemplates, 2u);

    GameTemplate* t = gameutilTemplate_Find("VAMPIRE_guard");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->name, "vampire_guard");
    ASSERT_EQ(t->numModifiers, 3u);
    char s[32];
    t->GetModifier(4)->StringValue(s);
    EXPECT_STREQ(s, "guard.kod");
    EXPECT_FLOAT_EQ(t->GetModifier(13)->FloatValue(), 12.5f);
    EXPECT_EQ(t->GetModifier(99), nullptr);
    EXPECT_EQ(gameutilTemplate_Find("lamp")->GetModifier(16)->IntValue(), 2);

    // A second load of the same file (any case, with or without extension)
    // returns the record already loaded.
    EXPECT_EQ(Load("PEOPLE.kot", KotWriter{}), f);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(TemplateFiles, RefusesBadHeaders) {
    struct Case {
        const char* what;
        uint32_t version;
        bool empty;
        size_t cut;  // bytes kept; 0 = whole file
    } cases[] = {
        {"version 2", 2, false, 0},
        {"no templates", 1, true, 0},
        {"header cut short", 1, false, 6},
        {"index cut short", 1, false, 12 + 20},
    };
    for (const Case& c : cases) {
        KotWriter w;
        w.version = c.version;
        if (!c.empty) w.Add("thing").modifiers.push_back(KotModifier::Int(16, 2));
        std::vector<uint8_t> b = w.Build();
        if (c.cut) b.resize(c.cut);
        EXPECT_EQ(gameutilTemplate_LoadBuffer("bad", b.data(), b.size()), nullptr) << c.what;
        EXPECT_EQ(gameutilTemplate_Find("thing"), nullptr) << c.what;
    }
}

TEST_F(TemplateFiles, ModifierListPastTheEndLeavesTemplateEmpty) {
    KotWriter w;
    KotTemplate& far = w.Add("far");
    far.modifiers.push_back(KotModifier::Int(16, 2));
    far.offsetOverride = 100000;
    w.Add("near").modifiers.push_back(KotModifier::Int(16, 1));
    std::vector<uint8_t> b = w.Build();
    // Also a list whose count claims more modifiers than the file holds.
    w.templates[1].modifiers.push_back(KotModifier::Int(7, 1));
    std::vector<uint8_t> b2 = w.Build();
    b2.resize(b2.size() - 10);

    ASSERT_NE(gameutilTemplate_LoadBuffer("a", b.data(), b.size()), nullptr);
    EXPECT_EQ(gameutilTemplate_Find("far")->numModifiers, 0u);
    EXPECT_EQ(gameutilTemplate_Find("near")->numModifiers, 1u);
    gameutilTemplate_UnloadFile("a");
    ASSERT_NE(gameutilTemplate_LoadBuffer("b", b2.data(), b2.size()), nullptr);
    EXPECT_EQ(gameutilTemplate_Find("near")->numModifiers, 0u);
}

// Index entries that point at one list (a valid file) share one copy of it:
// every one of them has the whole list, and the copies made never hold more
// than the file's own size.
TEST_F(TemplateFiles, EntriesThatShareAListShareOneCopyOfIt) {
    KotWriter w;
    KotTemplate& first = w.Add("first");
    for (uint32_t i = 0; i < 300; ++i) first.modifiers.push_back(KotModifier::Int(i, 1));
    const int64_t list = 12 + 301 * 36;  // header, 301 index entries, then the first list
    for (int i = 0; i < 300; ++i) w.Add("copy" + std::to_string(i)).offsetOverride = list;
    std::vector<uint8_t> b = w.Build();
    testing::internal::CaptureStderr();
    GameTemplateFile* f = gameutilTemplate_LoadBuffer("shared", b.data(), b.size());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(f, nullptr);
    for (uint32_t i = 0; i < f->numTemplates; ++i) {
        EXPECT_EQ(f->aTemplates[i].numModifiers, 300u) << i;
        EXPECT_EQ(f->aTemplates[i].aModifiers, f->aTemplates[0].aModifiers) << i;
    }
    EXPECT_EQ(gameutilTemplate_Find("copy299")->GetModifier(299)->IntValue(), 1);

    // The smallest case: two entries of one short list, and a third of its own.
    KotWriter two;
    KotTemplate& a = two.Add("a");
    a.modifiers.push_back(KotModifier::Int(16, 5));
    a.modifiers.push_back(KotModifier::Int(7, 2));
    two.Add("b").offsetOverride = 12 + 3 * 36;
    two.Add("c").modifiers.push_back(KotModifier::Int(16, 9));
    std::vector<uint8_t> b2 = two.Build();
    testing::internal::CaptureStderr();
    ASSERT_NE(gameutilTemplate_LoadBuffer("two", b2.data(), b2.size()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (const char* name : {"a", "b"}) {
        const GameTemplate* t = gameutilTemplate_Find(name);
        ASSERT_EQ(t->numModifiers, 2u) << name;
        EXPECT_EQ(t->GetModifier(16)->IntValue(), 5) << name;
        EXPECT_EQ(t->GetModifier(7)->IntValue(), 2) << name;
    }
    EXPECT_EQ(gameutilTemplate_Find("c")->GetModifier(16)->IntValue(), 9);
    // Unloading frees the shared list once (the sanitizers watch).
    EXPECT_EQ(gameutilTemplate_UnloadFile("two"), 1);
    EXPECT_EQ(gameutilTemplate_UnloadFile("shared"), 1);
}

// Every cut of a good file, and every byte of it turned to 0xFF, is read
// without reading past the bytes given (the sanitizers watch).
TEST_F(TemplateFiles, DamagedFilesAreReadSafely) {
    KotWriter w;
    for (const char* name : {"a", "b", "c"}) {
        KotTemplate& t = w.Add(name);
        t.modifiers.push_back(KotModifier::Int(16, 2));
        t.modifiers.push_back(KotModifier::String(4, "model.kod"));
    }
    const std::vector<uint8_t> good = w.Build();
    for (size_t cut = 0; cut < good.size(); ++cut) {
        std::vector<uint8_t> b(good.begin(), good.begin() + cut);
        if (gameutilTemplate_LoadBuffer("cut", b.data(), b.size())) gameutilTemplate_UnloadFile("cut");
    }
    for (size_t at = 0; at < good.size(); ++at) {
        std::vector<uint8_t> b = good;
        b[at] = 0xFF;
        if (GameTemplateFile* f = gameutilTemplate_LoadBuffer("flip", b.data(), b.size())) {
            EXPECT_LE(f->numTemplates, 3u);
            for (uint32_t i = 0; i < f->numTemplates; ++i) EXPECT_LE(f->aTemplates[i].numModifiers, 2u);
            gameutilTemplate_UnloadFile("flip");
        }
    }
}

TEST_F(TemplateFiles, NamesWithoutTerminatorAreCutAt31) {
    KotWriter w;
    std::string full(32, 'x');  // fills the field, no NUL
    w.Add(full).modifiers.push_back(KotModifier::RawString(4, std::string(32, 'm')));
    ASSERT_NE(Load("long", w), nullptr);
    GameTemplate* t = gameutilTemplate_Find(std::string(31, 'x').c_str());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::strlen(t->name), 31u);
    // A lookup compares the first 31 characters.
    EXPECT_EQ(gameutilTemplate_Find(std::string(40, 'X').c_str()), t);
    char s[32];
    t->aModifiers[0].StringValue(s);
    EXPECT_EQ(std::strlen(s), 31u);
}

TEST_F(TemplateFiles, FirstFileKeepsANameAndUnloadLeavesTheWinner) {
    KotWriter first, second;
    first.Add("door").modifiers.push_back(KotModifier::Int(16, 2));
    second.Add("DOOR").modifiers.push_back(KotModifier::Int(16, 8));
    second.Add("chest").modifiers.push_back(KotModifier::Int(16, 8));
    ASSERT_NE(Load("first", first), nullptr);
    ASSERT_NE(Load("second", second), nullptr);
    EXPECT_EQ(gameutilTemplate_Find("door")->GetModifier(16)->IntValue(), 2);

    // Unloading the loser keeps the winner's template findable.
    EXPECT_EQ(gameutilTemplate_UnloadFile("second"), 1);
    ASSERT_NE(gameutilTemplate_Find("door"), nullptr);
    EXPECT_EQ(gameutilTemplate_Find("door")->GetModifier(16)->IntValue(), 2);
    EXPECT_EQ(gameutilTemplate_Find("chest"), nullptr);
    EXPECT_EQ(gameutilTemplate_UnloadFile("second"), 0);

    EXPECT_EQ(gameutilTemplate_UnloadFile("first.kot"), 1);
    EXPECT_EQ(gameutilTemplate_Find("door"), nullptr);
}

TEST_F(TemplateFiles, UnloadingTheWinnerHandsTheNameToTheNextFileLoaded) {
    KotWriter first, second, third;
    first.Add("door").modifiers.push_back(KotModifier::Int(16, 2));
    first.Add("well").modifiers.push_back(KotModifier::Int(16, 2));
    second.Add("Door").modifiers.push_back(KotModifier::Int(16, 8));
    third.Add("DOOR").modifiers.push_back(KotModifier::Int(16, 5));
    ASSERT_NE(Load("first", first), nullptr);
    ASSERT_NE(Load("second", second), nullptr);
    ASSERT_NE(Load("third", third), nullptr);

    // The winner goes: the earliest file still loaded that defines the name
    // takes it, and a name only the winner had is gone.
    EXPECT_EQ(gameutilTemplate_UnloadFile("first"), 1);
    ASSERT_NE(gameutilTemplate_Find("door"), nullptr);
    EXPECT_EQ(gameutilTemplate_Find("door")->GetModifier(16)->IntValue(), 8);
    EXPECT_EQ(gameutilTemplate_Find("well"), nullptr);

    // Loaded again, the first file now comes after the third.
    ASSERT_NE(Load("first", first), nullptr);
    EXPECT_EQ(gameutilTemplate_Find("door")->GetModifier(16)->IntValue(), 8);
    EXPECT_EQ(gameutilTemplate_Find("well")->GetModifier(16)->IntValue(), 2);
    EXPECT_EQ(gameutilTemplate_UnloadFile("second"), 1);
    ASSERT_NE(gameutilTemplate_Find("door"), nullptr);
    EXPECT_EQ(gameutilTemplate_Find("door")->GetModifier(16)->IntValue(), 5);
    EXPECT_EQ(gameutilTemplate_UnloadFile("third"), 1);
    EXPECT_EQ(gameutilTemplate_Find("door")->GetModifier(16)->IntValue(), 2);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

}  // namespace

namespace {

// The sample tree's template source reads, and every template in it makes a
// thing of the kind it names.
TEST(SampleTemplates, SourceBuildsAndEveryTemplateMakesAThing) {
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/data/sources/global.kot.txt");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    KotWriter w;
    std::string error;
    int line = 0;
    ASSERT_TRUE(kotWriter_ParseSource(text.str(), w, error, &line)) << "global.kot.txt:" << line << ": " << error;
    ASSERT_EQ(gameutilTemplate_Startup(), 1);
    ASSERT_EQ(gameThing_Startup(), 1);
    std::vector<uint8_t> b = w.Build();
    ASSERT_NE(gameutilTemplate_LoadBuffer("global", b.data(), b.size()), nullptr);
    for (const KotTemplate& t : w.templates) {
        GameThing* thing = gameThing_CreateByName(t.name.c_str(), 0);
        ASSERT_NE(thing, nullptr) << t.name;
        thing->Delete();
    }
    EXPECT_EQ(gameThing_numLive, 0u);
    gameThing_Shutdown();
    gameutilTemplate_Shutdown();
}

// An int modifier's source keeps all 32 bits, signed or as a flags word.
TEST(SampleTemplates, IntSourceKeepsItsThirtyTwoBits) {
    const std::pair<const char*, int32_t> cases[] = {
        {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN}, {"0xFFFFFFFF", -1}, {"0x80000000", INT32_MIN},
    };
    for (const auto& [text, want] : cases) {
        bool ok = false;
        GameTemplateModifier m = kotWriter_MakeMod("ACTOR_FLAGS", text);
        KotModifier k = kotWriter_Make("ACTOR_FLAGS", text, &ok);
        EXPECT_TRUE(ok) << text;
        EXPECT_EQ(m.IntValue(), want) << text;
        EXPECT_EQ(k.id, m.id);
    }
}

TEST(SampleTemplates, SourceErrorsNameTheLine) {
    struct Case {
        const char* text;
        int line;
        const char* error;
    } cases[] = {
        {"radius 3\n", 1, "modifier outside a template"},
        {"template a\n\nnosuch 1\n", 3, "bad modifier \"nosuch\""},
        {"template a\nradius many\n", 2, "bad modifier \"radius\""},
        {"template a\nposition 1 2\n", 2, "bad modifier \"position\""},
        {"template\n", 1, "template without a name"},
        // A text left out is a slip (its name under the mouse would be blank).
        {"template a\nDESCRIPTIONID name_a\nscript  # the class was to come\n", 3, "\"script\" without its value"},
        {"template a\nDESCRIPTIONID\n", 2, "\"DESCRIPTIONID\" without its value"},
        // The file holds 32 bits of an int: a number past them is refused,
        // not cut to another (0x100000000 would read as 0).
        {"template a\nACTOR_FLAGS 0x100000000\n", 2, "bad modifier \"ACTOR_FLAGS\""},
        {"template a\nACTOR_FLAGS 4294967296\n", 2, "bad modifier \"ACTOR_FLAGS\""},
        {"template a\nACTOR_FLAGS -2147483649\n", 2, "bad modifier \"ACTOR_FLAGS\""},
        {"template a\nACTOR_FLAGS 99999999999999999999\n", 2, "bad modifier \"ACTOR_FLAGS\""},
        // A float no number, or past a float's range, is no template's value.
        {"template a\nradius 1e50\n", 2, "bad modifier \"radius\""},
        {"template a\nradius nan\n", 2, "bad modifier \"radius\""},
        {"template a\nposition 1 inf 3\n", 2, "bad modifier \"position\""},
    };
    for (const Case& c : cases) {
        KotWriter w;
        std::string error;
        int line = 0;
        EXPECT_FALSE(kotWriter_ParseSource(c.text, w, error, &line)) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace

namespace {

// Start-up loads the standard files in order, then the folder's files whose
// names start with "_", all through the data files.
TEST(TemplateStartup, LoadsStandardAndUnderscoreFilesFromTheTree) {
    TempDataTree tree;
    auto file = [&](const char* path, const char* name, int32_t kind) {
        KotWriter w;
        w.Add(name).modifiers.push_back(KotModifier::Int(16, kind));
        ASSERT_TRUE(tree.Write(path, w.Build()));
    };
    file("Misc/Templates/global.kot", "door", 2);
    file("Misc/Templates/modernDay.kot", "car", 2);
    file("Misc/Templates/_mod.kot", "door", 8);  // loses the name to global
    file("Misc/Templates/_mod2.kot", "lamp", 2);
    file("Misc/Templates/other.kot", "tree", 2);  // not a start-up file
    stdFile_Startup();
    ASSERT_EQ(stdFile_SetRoot(1, tree.Path().c_str(), 1), 1);
    ASSERT_EQ(gameutilTemplate_Startup(), 1);
    ASSERT_NE(gameutilTemplate_Find("door"), nullptr);
    EXPECT_EQ(gameutilTemplate_Find("door")->GetModifier(16)->IntValue(), 2);
    EXPECT_NE(gameutilTemplate_Find("car"), nullptr);
    EXPECT_NE(gameutilTemplate_Find("lamp"), nullptr);
    EXPECT_EQ(gameutilTemplate_Find("tree"), nullptr);
    EXPECT_NE(gameutilTemplate_LoadFile("other"), nullptr);
    EXPECT_NE(gameutilTemplate_Find("tree"), nullptr);
    EXPECT_EQ(gameutilTemplate_LoadFile("missing"), nullptr);
    gameutilTemplate_Shutdown();
    stdFile_Shutdown();
}

}  // namespace
