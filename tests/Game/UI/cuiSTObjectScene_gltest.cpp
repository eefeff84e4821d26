// The storyteller's object and scene panes in the running game on the sample
// chronicle: the template tree and its short-list marks, the scene list, and
// the panes driven by clicks.

#include "cuiScreensFixture.h"

#include <cstring>
#include <fstream>
#include <strings.h>

#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/UI/cuiSTObjectPane.h"
#include "Game/UI/cuiSTScenePane.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameutilTemplate.h"
#include "UI/uiCheckBox.h"
#include "UI/uiTextBox.h"
#include "support/kotWriter.h"
#include "support/kssWriter.h"

namespace {

// Runs the running game's object and scene panes against small template, short-list and scene
// files and checks what the panes list, mark and play. A test enters the game first, which leaves
// the sample's templates, marks and scenes in place, then may write its own files into the
// fixture's folder and hand them to the loaders. Clicks go through the panes' menus, and results
// are read from the list boxes and from the panes' global state. That state outlives a single test
// object, so the teardown shuts down a pane still loaded before the base fixture takes the game
// down.
class Storyteller : public Screens {
protected:
    void TearDown() override
    {
        if (cuiSTObjectPane_bLoaded) cuiSTObjectPane_Shutdown();
        if (cuiSTScenePane_bLoaded) cuiSTScenePane_Shutdown();
        Screens::TearDown();
    }
    void WriteText(const std::string& rel, const std::string& text)
    {
        // The temporary stream closes at the end of this statement, so a loader called next reads
        // the whole file. Binary mode keeps carriage returns as the test wrote them.
        std::ofstream(dir.File(rel), std::ios::binary) << text;
    }
    // A failed assertion in here leaves this helper alone, not the test, which is why callers wrap
    // it in ASSERT_NO_FATAL_FAILURE. It may be called whether or not the pane is already loaded.
    void OpenObjectPane()
    {
        if (!cuiSTObjectPane_bLoaded) {
            ASSERT_EQ(cuiSTObjectPane_Startup(), 1);
        }
        cuiSTObjectPane_Open();
        Frames(2);
        ASSERT_TRUE(cuiSTObjectPane_IsOpen());
    }
    // Copies the row texts, so a result stays valid after a click refills the list. A null list
    // gives no rows.
    static std::vector<std::string> Rows(const UiTextListBox* pList)
    {
        std::vector<std::string> out;
        for (int32_t i = 0; pList && i < pList->numItems; ++i) out.emplace_back(pList->GetItem(i)->pText);
        return out;
    }
    // The comparison is exact, case included, so rows are looked for in the lower case the pane
    // shows: "Zeta" is found as "zeta".
    static bool Has(const std::vector<std::string>& rows, const char* pName)
    {
        return std::find(rows.begin(), rows.end(), pName) != rows.end();
    }
    // False means either that the tree has no such template or that it has one without a mark.
    static bool Marked(const char* pName)
    {
        const CuiSTTemplateEntry* e = cuiSTObjectPane_FindTemplate(pName);
        return e && e->bShortList;
    }
};

// The modifier is returned even when its making failed: a function with a result can't use ASSERT,
// so the failure is recorded and the test goes on.
KotModifier Mod(const char* pName, const char* pValue)
{
    bool ok = false;
    KotModifier m = kotWriter_Make(pName, pValue, &ok);
    EXPECT_TRUE(ok) << pName;
    return m;
}

TEST_F(Storyteller, TreeListsEachNameOnceInOrderByKind)
{
    ASSERT_NO_FATAL_FAILURE(EnterGame());
    // Two files share a name in another case: the first loaded keeps it.
    KotWriter a;
    a.Add("Zeta").modifiers = {Mod("type", "1"), Mod("editorcategory", "2")};
    a.Add("alpha").modifiers = {Mod("type", "1"), Mod("editorcategory", "2"), Mod("DESCRIPTIONID", "name_sword")};
    // Mid has no category or description of its own, so both must come through its parent alpha:
    // category 2 and the label "A sword".
    a.Add("Mid").modifiers = {Mod("basedon", "alpha")};
    // Category 13 belongs to none of the three kinds, so this name must stay out of the item, prop
    // and actor lists alike.
    a.Add("hidden13").modifiers = {Mod("type", "1"), Mod("editorcategory", "13")};
    // A parent that doesn't exist must not cost the template its own category: 16 puts it among
    // the props.
    a.Add("orphan").modifiers = {Mod("basedon", "nosuchparent"), Mod("editorcategory", "16")};
    KotWriter b;
    b.Add("ALPHA").modifiers = {Mod("type", "0"), Mod("editorcategory", "4")};
    b.Add("beta").modifiers = {Mod("type", "1"), Mod("editorcategory", "3")};
    ASSERT_TRUE(a.WriteFile(dir.File("Misc/Templates/stFirst.kot")));
    ASSERT_TRUE(b.WriteFile(dir.File("Misc/Templates/stSecond.kot")));
    // The order of these two loads decides which file keeps the shared name, so stFirst has to
    // come before stSecond.
    ASSERT_NE(gameutilTemplate_LoadFile("stFirst"), nullptr);
    ASSERT_NE(gameutilTemplate_LoadFile("stSecond"), nullptr);
    // The tree made on entering the game predates these two files, so it is built again to take in
    // their templates.
    cuiSTObjectPane_BuildTemplateTree();

    const CuiSTTemplateEntry* alpha = cuiSTObjectPane_FindTemplate("ALPHA");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->category, 2u);
    EXPECT_STREQ(alpha->Label(), "A sword");
    ASSERT_NE(cuiSTObjectPane_FindTemplate("mid"), nullptr);
    EXPECT_EQ(cuiSTObjectPane_FindTemplate("mid")->category, 2u) << "the category comes from the parent";
    EXPECT_STREQ(cuiSTObjectPane_FindTemplate("mid")->Label(), "A sword");
    ASSERT_NE(cuiSTObjectPane_FindTemplate("orphan"), nullptr);
    EXPECT_EQ(cuiSTObjectPane_FindTemplate("orphan")->category, 16u);
    // Without a description the label falls back to the name in lower case.
    EXPECT_STREQ(cuiSTObjectPane_FindTemplate("zeta")->Label(), "zeta");

    // Every template, short list or not: the toggle is pressed off.
    ASSERT_NO_FATAL_FAILURE(OpenObjectPane());
    ASSERT_EQ(cuiSTObjectPane_bShortList, 1);
    ClickElement(cuiSTObjectPane_pMenu, "stopShortListToggle");
    ASSERT_EQ(cuiSTObjectPane_bShortList, 0);
    const std::vector<std::string> items = Rows(cuiSTObjectPane_pListBox);
    // Strictly less, ignoring case, proves two things at once: the rows are sorted, and no name
    // appears twice, not even in another case.
    for (size_t i = 1; i < items.size(); ++i)
        EXPECT_LT(strcasecmp(items[i - 1].c_str(), items[i].c_str()), 0) << items[i - 1] << " before " << items[i];
    EXPECT_EQ(std::count(items.begin(), items.end(), "alpha"), 1);
    for (const char* n : {"alpha", "beta", "mid", "zeta", "sword", "bloodvial"}) EXPECT_TRUE(Has(items, n)) << n;
    for (const char* n : {"hidden13", "orphan", "torch", "townsman"}) EXPECT_FALSE(Has(items, n)) << n;

    // Choosing a kind refills the same list box, so the rows are copied afresh after each radio
    // click.
    ClickElement(cuiSTObjectPane_pMenu, "stopPropRadio");
    const std::vector<std::string> props = Rows(cuiSTObjectPane_pListBox);
    for (const char* n : {"orphan", "torch", "crate", "chest"}) EXPECT_TRUE(Has(props, n)) << n;
    EXPECT_FALSE(Has(props, "hidden13"));
    ClickElement(cuiSTObjectPane_pMenu, "stopActorRadio");
    const std::vector<std::string> actors = Rows(cuiSTObjectPane_pListBox);
    EXPECT_TRUE(Has(actors, "townsman"));
    EXPECT_FALSE(Has(actors, "alpha")) << "the second file's ALPHA lost its name";
    EXPECT_FALSE(Has(actors, "hidden13"));

    // The first row is chosen and its label shown.
    ASSERT_GT(cuiSTObjectPane_pListBox->numItems, 0);
    EXPECT_EQ(cuiSTObjectPane_pListBox->GetSelectedIndex(), 0);
    ASSERT_NE(cuiSTObjectPane_pItemName->pFirstItem, nullptr);
}

TEST_F(Storyteller, ShortListMarksOnlyTemplatesItNames)
{
    ASSERT_NO_FATAL_FAILURE(EnterGame());
    // The sample metafile's short list was read with the chronicle.
    EXPECT_TRUE(Marked("sword"));
    EXPECT_TRUE(Marked("townsfolk"));
    EXPECT_FALSE(Marked("barrel"));

    KstWriter marks;
    marks.bCrLf = true;
    // The unknown name must be passed over without adding an entry to the tree. The CRATE line
    // shows that leading blanks, case and words after the first don't matter.
    marks.Comment("comment").Raw("# comment too").Template("nosuchtemplate").Raw("  CRATE and more words");
    // The bow line is 603 characters long. The empty line and the tabbed Chest after it show that
    // reading picks up again behind an overlong line.
    marks.Raw("bow" + std::string(600, ' ')).Raw("").Raw("\tChest");
    WriteText("Chronicles/marks.kst", marks.text);
    EXPECT_EQ(cuiSTObjectPane_ReadShortList("marks"), 1);
    EXPECT_TRUE(Marked("crate"));
    EXPECT_TRUE(Marked("chest"));
    EXPECT_FALSE(Marked("bow")) << "an overlong line is skipped";
    EXPECT_FALSE(Marked("sword")) << "marks of the earlier list are cleared";
    EXPECT_EQ(cuiSTObjectPane_FindTemplate("nosuchtemplate"), nullptr);

    struct Case {
        const char* name;
        const char* why;
    };
    for (const Case& c : {Case{"nosuchlist", "a file that does not open"}, Case{"", "no name"},
                          Case{"..\\Ui\\stObjectPane.kui", "a path out of the folder"},
                          Case{"../Chronicles/marks.kst", "a path"}}) {
        // Reading the good list first sets the mark on crate again, so the check below shows that
        // this very failing call cleared it. The last case leads back to the list just read, so
        // its 0 is owed to the path and not to an absent file.
        ASSERT_EQ(cuiSTObjectPane_ReadShortList("marks"), 1);
        EXPECT_EQ(cuiSTObjectPane_ReadShortList(c.name), 0) << c.why;
        EXPECT_FALSE(Marked("crate")) << c.why << " still clears the marks";
    }

    // With the toggle on and nothing marked, nothing is listed.
    ASSERT_NO_FATAL_FAILURE(OpenObjectPane());
    // The last failed read above left no marks, and a newly started pane has the toggle on, so
    // each kind comes up empty.
    for (const char* radio : {"stopItemRadio", "stopActorRadio", "stopPropRadio"}) {
        ClickElement(cuiSTObjectPane_pMenu, radio);
        EXPECT_EQ(cuiSTObjectPane_pListBox->numItems, 0) << radio;
    }

    // No tree, no short list.
    cuiSTObjectPane_FreeTemplateTree();
    // The file is still there and was read before, so the 0 comes from the lack of a tree to mark.
    EXPECT_EQ(cuiSTObjectPane_ReadShortList("marks"), 0);
}

TEST_F(Storyteller, KindAndShortListToggleSurviveClosing)
{
    ASSERT_NO_FATAL_FAILURE(EnterGame());
    ASSERT_NO_FATAL_FAILURE(OpenObjectPane());
    EXPECT_TRUE(cuiSTObjectPane_pItemRadio->checked);
    EXPECT_TRUE(cuiSTObjectPane_pShortListToggle->checked);
    // Only the sample's short-listed items.
    std::vector<std::string> rows = Rows(cuiSTObjectPane_pListBox);
    // The whole list is compared, order included. The sample also marks townsfolk, which is no
    // item and so stays out.
    EXPECT_EQ(rows, (std::vector<std::string>{"bloodvial", "shortsword", "sword"}));

    ClickElement(cuiSTObjectPane_pMenu, "stopActorRadio");
    ClickElement(cuiSTObjectPane_pMenu, "stopShortListToggle");
    // The kind is held outside the menu's buttons, which is how reopening can set the radios to
    // match it.
    EXPECT_EQ(cuiSTObjectPane_kind, CUISTOBJECT_KIND_ACTORS);
    cuiSTObjectPane_Close();
    Frames(2);
    EXPECT_FALSE(cuiSTObjectPane_IsOpen());
    cuiSTObjectPane_Open();
    Frames(2);
    EXPECT_TRUE(cuiSTObjectPane_pActorRadio->checked);
    EXPECT_FALSE(cuiSTObjectPane_pItemRadio->checked);
    EXPECT_FALSE(cuiSTObjectPane_pShortListToggle->checked);
    rows = Rows(cuiSTObjectPane_pListBox);
    EXPECT_TRUE(Has(rows, "townsman")) << "every actor, short list or not";
    EXPECT_FALSE(Has(rows, "sword"));

    // A pane started again begins as the first did.
    cuiSTObjectPane_Shutdown();
    // The tree is built before the pane starts again, so there are templates to list when it
    // opens.
    cuiSTObjectPane_BuildTemplateTree();
    ASSERT_NO_FATAL_FAILURE(OpenObjectPane());
    EXPECT_TRUE(cuiSTObjectPane_pItemRadio->checked);
    EXPECT_TRUE(cuiSTObjectPane_pShortListToggle->checked);
}

TEST_F(Storyteller, CreateMakesTheChosenTemplateBesideTheControlledCharacter)
{
    ASSERT_NO_FATAL_FAILURE(EnterGame());
    ASSERT_NO_FATAL_FAILURE(OpenObjectPane());
    GameWorld* w = lead->pWorld;
    ASSERT_NE(w, nullptr);
    auto count = [w](const char* pName) {
        int n = 0;
        // A destroyed thing can still be linked in the world's list, so the flag is tested as well
        // as the name.
        for (GameThing* t = w->pWorldThings; t; t = t->pNextInWorld)
            if (!(t->flags & THING_FLAG_DESTROYED) && !std::strcmp(t->templateName, pName)) ++n;
        return n;
    };
    // The world may hold swords already, so the test compares against this count and not against
    // zero.
    const int before = count("sword");
    // Rows count from 0 in the sample's short-listed items: bloodvial, shortsword, sword. The next
    // line stops the test if that order changes.
    ClickLine(cuiSTObjectPane_pListBox, 2);
    ASSERT_STREQ(cuiSTObjectPane_pListBox->GetSelectedText(), "sword");
    ClickElement(cuiSTObjectPane_pMenu, "stopCreate");
    EXPECT_EQ(count("sword"), before + 1);
    ASSERT_NE(cuiStatusBar_pOutput, nullptr);
    ASSERT_NE(cuiStatusBar_pOutput->pLastItem, nullptr);
    EXPECT_STREQ(cuiStatusBar_pOutput->pLastItem->pText, "Created A sword.");
    EXPECT_STREQ(cuiSTObjectPane_pItemName->pFirstItem->pText, "A sword");
}

TEST_F(Storyteller, SceneListKeepsTheFirst64ScenesAndSkipsBadLines)
{
    ASSERT_NO_FATAL_FAILURE(EnterGame());
    // The sample metafile's scene list was read with the chronicle.
    ASSERT_EQ(cuiSTScenePane_numSceneEntries, 3u);
    EXPECT_EQ(cuiSTScenePane_curScene, -1);
    EXPECT_STREQ(cuiSTScenePane_aScenes[2].name, "scene_crypt");
    EXPECT_EQ(cuiSTScenePane_GetIndex(), -1) << "not a network host";

    KssWriter many;
    // None of these lines makes an entry: two comments, a scene with too few fields and one whose
    // first number isn't a number.
    many.Comment("the scenes").Raw("#").Raw("scene 1").Raw("scene x, 2, bad");
    // The first and last of these are good: the keyword may be in capitals, and tabs, commas or
    // blanks may part the fields. The 46-character name is cut to 31, and the carriage return is
    // not kept in "spaced".
    many.Raw("SCENE\t5,6,named_" + std::string(40, 'n')).Raw("notascene 1, 2, other").Raw("scene 7 8 spaced\r");
    // With the two good lines above this makes 72 scenes, eight more than the list holds.
    for (int i = 0; i < 70; ++i) many.Scene(i, -i, "s" + std::to_string(i));
    WriteText("Chronicles/many.kss", many.text);
    // Set away from -1 so that the check after the read shows the index being reset.
    cuiSTScenePane_curScene = 1;
    EXPECT_EQ(cuiSTScenePane_ReadSceneList("many.txt"), 1) << "the extension is replaced";
    ASSERT_EQ(cuiSTScenePane_numSceneEntries, CUISTSCENE_MAX_ENTRIES);
    EXPECT_EQ(cuiSTScenePane_curScene, -1);
    EXPECT_EQ(cuiSTScenePane_aScenes[0].a, 5);
    EXPECT_EQ(cuiSTScenePane_aScenes[0].b, 6);
    EXPECT_EQ(std::strlen(cuiSTScenePane_aScenes[0].name), 31u);
    EXPECT_EQ(cuiSTScenePane_aScenes[1].a, 7);
    EXPECT_STREQ(cuiSTScenePane_aScenes[1].name, "spaced");
    // Entries 0 and 1 come from the hand-written lines, so the loop's scene i lands in entry i +
    // 2, and the last entry, 63, holds scene 61.
    EXPECT_EQ(cuiSTScenePane_aScenes[63].a, 61);
    EXPECT_EQ(cuiSTScenePane_aScenes[63].b, -61);

    // The first of these reads starts with 64 entries in place, so a count of 0 shows that a
    // failed read empties the list and doesn't keep the old one.
    for (const char* bad : {"nosuchlist", "..\\many", "Chronicles/many"}) {
        EXPECT_EQ(cuiSTScenePane_ReadSceneList(bad), 0) << bad;
        EXPECT_EQ(cuiSTScenePane_numSceneEntries, 0u) << bad;
    }
}

TEST_F(Storyteller, AdvanceAndSkipToStepThroughTheScenes)
{
    ASSERT_NO_FATAL_FAILURE(EnterGame());
    ASSERT_EQ(cuiSTScenePane_Startup(), 1);
    cuiSTScenePane_Open();
    Frames(2);
    UiTextListBox* pList = cuiSTScenePane_pListBox;
    ASSERT_NE(pList, nullptr);
    ASSERT_EQ(pList->numItems, 3);
    EXPECT_STREQ(pList->GetItem(0)->pText, "The party arrives [1,0]");
    // Looks the row up anew on each call, since playing a scene changes the rows. A played row
    // needs both the flag and the colour; a row that isn't there counts as not greyed.
    auto greyed = [pList](int i) {
        const UiTextItem* p = pList->GetItem(i);
        return p && (p->flags & UITEXTITEM_NOT_SELECTABLE) && p->color == CUISTSCENE_DONE_COLOR;
    };
    EXPECT_FALSE(greyed(0));

    // The index starts at -1, before the first scene, so one step brings it to 0.
    ClickElement(cuiSTScenePane_pMenu, "stspAdvance");
    EXPECT_EQ(cuiSTScenePane_curScene, 0) << "the first step plays scene 0";
    EXPECT_TRUE(greyed(0));
    EXPECT_FALSE(greyed(1));

    // Skip-to without a row does nothing; with one it plays that scene.
    ClickElement(cuiSTScenePane_pMenu, "stspSkipTo");
    EXPECT_EQ(cuiSTScenePane_curScene, 0);
    ClickLine(pList, 2);
    ClickElement(cuiSTScenePane_pMenu, "stspSkipTo");
    EXPECT_EQ(cuiSTScenePane_curScene, 2);
    // Jumping from scene 0 to 2 greys row 1 too, though it was never played: rows up to the
    // current index count as done.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(greyed(i)) << i;
    // A played row cannot be chosen again.
    ClickLine(pList, 1);
    EXPECT_EQ(pList->pSelected, nullptr);

    // Past the last scene there is nothing to advance to.
    ClickElement(cuiSTScenePane_pMenu, "stspAdvance");
    EXPECT_EQ(cuiSTScenePane_curScene, 2);
    // The direct call tells by its 0 what the click can't: no step was made from the last index, 2
    // of three scenes.
    EXPECT_EQ(cuiSTScenePane_Advance(), 0);

    // Outside a network game the scripts can neither see nor move the index.
    cuiSTScenePane_SetIndex(0);
    EXPECT_EQ(cuiSTScenePane_curScene, 2);

    // A new chronicle load empties the list.
    cuiSTScenePane_ClearScenes();
    // The pane is still open here, so clearing has to empty the visible list box along with the
    // stored scenes.
    EXPECT_EQ(pList->numItems, 0);
    EXPECT_EQ(cuiSTScenePane_curScene, -1);
}

}  // namespace
