// Layout text (.kui): read by the game's own layout reader, as a file of the
// file layer (a comment, a quad, an element of a named class, or a menu
// property per line, every token going through the toolkit's keys), once in
// each skin. The menu is then opened and run for a few frames under a moving
// mouse with presses, typed characters and pastes, every element is moved to
// a second menu and back, some are destroyed from their own callbacks, and
// both menus go.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Game/UI/cui.h"
#include "Render/renderBitmap.h"
#include "UI/uiButton.h"
#include "UI/uiCheckBox.h"
#include "UI/uiCursor.h"
#include "UI/uiEdit.h"
#include "UI/uiIcon.h"
#include "UI/uiImageArray.h"
#include "UI/uiMain.h"
#include "UI/uiMenu.h"
#include "UI/uiProgressBar.h"
#include "UI/uiResource.h"
#include "UI/uiScrollBar.h"
#include "UI/uiTextListBox.h"
#include "base/stdBitmap.h"
#include "base/stdFile.h"
#include "base/stdFont.h"
#include "base/stdInput.h"
#include "fuzzTarget.h"
#include "platform/platClipboard.h"
#include "platform/platFile.h"
#include "support/kfdWriter.h"
#include "support/tgaWriter.h"

namespace {

void DestroySelf(UiElement* pElement, int) { pElement->Destroy(); }

// The clipboard answers in UTF-8, as the system's does.
bool Clipboard(std::string* pOut)
{
    *pOut = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xC3 end\nnext line";
    return true;
}

// The font and the pictures the layouts name, made once: making them for
// every input took most of each input's time.
struct MadeFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

const std::vector<MadeFile>& Files()
{
    static const std::vector<MadeFile> files = [] {
        std::vector<MadeFile> out;
        KfdFontSource font;
        font.lineHeight = 8;
        for (int c = 33; c < 127; ++c) font.glyphs[c] = kfdWriter_MakeGlyph(4, 6, 255, 6);
        font.glyphs[' '].advance = 6;
        std::vector<uint8_t> bytes = kfdWriter_Write(font);
        for (const char* n : {"font.kfd", "defaultfont", "DefaultFont.kfd"}) out.push_back({n, bytes});
        // The interface's first default font where the game's data has it
        // too: each start of the interface finds it at the first place it
        // looks. (The other default fonts stay missing, as they always were
        // here: the interface does without them.)
        out.push_back({"Ui\\DefaultFont.kfd", bytes});
        struct Image { const char* name; int w, h; uint32_t argb; };
        const Image images[] = {
            {"a.tga", 8, 8, 0xFF102030}, {"b.tga", 16, 4, 0x00FFFFFF}, {"panel.tga", 64, 64, 0xFF000000}, {"panelmd.tga", 64, 64, 0xFF808080},
            {"icon.tga", 16, 16, 0xFF00FF00}, {"icon_r.tga", 16, 16, 0xFFFF0000},
        };
        for (const Image& i : images) out.push_back({i.name, tgaWriter_Write(tgaWriter_MakeImage(i.w, i.h, i.argb))});
        return out;
    }();
    return files;
}

void AddFiles()
{
    for (const MadeFile& f : Files()) platFile_AddMemoryFile(f.name.c_str(), f.bytes.data(), f.bytes.size());
}

// The pictures held for the whole run, as materials and as the elements'
// bitmaps, as a running game holds the ones its screens share: a layout's
// quads and elements find them made instead of reading each picture again
// for every input. The alternate skin names a quad's picture without its
// extension and with "md" after it ("panelmd" for "panel.tga"), a name of
// its own in the material table: held too, as is the name without its
// extension, which finds the same file.
void HoldPictures()
{
    for (const MadeFile& f : Files()) {
        if (f.name.size() <= 4 || f.name.compare(f.name.size() - 4, 4, ".tga") != 0) continue;
        const std::string stem = f.name.substr(0, f.name.size() - 4);
        for (const std::string& name : {f.name, stem, stem + "md"}) (void)uiResource_LoadMaterial(name.c_str());
        // The elements' own pictures (a button's states, a static's), in the
        // pixels every menu of the run asks for.
        (void)uiResource_LoadBitmap(f.name.c_str(), uiMain_GetCanvasPixelType());
    }
}

}  // namespace

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    FuzzNoAssertions noAssertions;
    // The file layer and the bitmap caches are no part of what is fuzzed:
    // started once. Each input must give back every bitmap it took (one kept
    // stays in a cache, where it would never show as a leak).
    static const bool bStarted = [] {
        // The reader's lines about refused keys (a score of them for an
        // input) go out together when the input is done, not each in a write
        // of its own, which took a good part of the run. An input that
        // crashes loses its lines (a failed check prints them before it
        // stops); the crash report names where it stopped.
        static char stderrBuffer[1 << 16];
        std::setvbuf(stderr, stderrBuffer, _IOFBF, sizeof stderrBuffer);
        stdFile_Startup();
        // Every input starts and stops the interface, which reads its fonts:
        // they are read once for the run and copied after that.
        static StdFontCache fonts;
        stdFont_SetCache(&fonts);
        stdBitmap_Startup();
        renderBitmap_Startup();
        AddFiles();
        HoldPictures();
        return true;
    }();
    (void)bStarted;
    const uint32_t bitmapsBefore = renderBitmap_numBitmaps, picturesBefore = stdBitmap_numBitmaps;
    std::memset(stdInput_aKeys, 0, sizeof stdInput_aKeys);
    uiMain_Startup();

    // The layout's file is made once and its bytes replaced by each input's,
    // not made and removed again for each: a new name among the memory files
    // would have every name the file layer knows to be missing looked for
    // among them once more.
    platFile_AddMemoryFile("ui\\fuzz.kui", data, size);
    UiMenu* pAlt = cui_LoadMenu("ui\\fuzz.kui", 1);
    delete pAlt;
    UiMenu* pMenu = cui_LoadMenu("ui\\fuzz.kui", 0);
    if (!pMenu) pMenu = new UiMenu();

    // Every third element destroys itself in its frame callback.
    int n = 0;
    for (UiElement* e = pMenu->NextElement(nullptr); e; e = pMenu->NextElement(e)) {
        if (n++ % 3 == 2) e->SetCallback(UICALLBACK_FRAME, DestroySelf);
    }
    pMenu->Open();
    platClipboard_SetHook(Clipboard);
    const float mouse[][2] = {{0, 479}, {320, 240}, {10, 470}, {639, 0}, {100, 400}};
    for (const auto& m : mouse) {
        uiCursor_SetPosition(m[0], m[1]);
        uiMain_Update();
        uiMain_HandleEvent(UIEVENT_LEFTPRESS, 0);
        uiMain_HandleEvent(UIEVENT_CHAR, 'x');
        uiMain_HandleEvent(UIEVENT_CHAR, 22);  // paste
        uiMain_HandleEvent(UIEVENT_CHAR, 8);
        uiMain_HandleEvent(UIEVENT_CHAR, 13);
        uiMain_HandleEvent(UIEVENT_CHAR, 9);
        uiMain_HandleEvent(UIEVENT_LEFTRELEASE, 0);
        uiMain_Draw();
    }

    // Each top-level element to a second menu and back again.
    UiMenu* pOther = new UiMenu();
    std::vector<UiElement*> top;
    for (UiElement* e = pMenu->pFirstElement; e; e = e->pNext) top.push_back(e);
    for (UiElement* e : top) pOther->MoveElement(nullptr, e);
    pOther->Open();
    uiMain_Update();
    top.clear();
    for (UiElement* e = pOther->pFirstElement; e; e = e->pNext) top.push_back(e);
    for (size_t i = 0; i < top.size(); ++i) {
        if (i % 2) pMenu->MoveElement(nullptr, top[i]);
    }
    uiMain_Update();

    platClipboard_SetHook(nullptr);
    pOther->Destroy();
    pMenu->Destroy();
    uiMenu_PopAllLayers();
    uiMenu_FlushDeleted();
    uiMain_Shutdown();
    std::fflush(stderr);
    FUZZ_CHECK(renderBitmap_numBitmaps == bitmapsBefore && stdBitmap_numBitmaps == picturesBefore);
    return 0;
}
