/*
 * Keeps the table that maps names to fonts, elements and menus, and loads the bitmaps and
 * materials the toolkit draws with. Fonts are shared by reference count: a load of a registered
 * name returns the same object, and the last release takes the name out and frees the font.
 * Elements and menus are only registered here, never owned. Startup creates the table before it
 * loads the default fonts, and shutdown releases those fonts while the table still exists.
 */
#include "UI/uiResource.h"

#include <cstdlib>
#include <cstring>

#include "Render/rasterLib.h"
#include "Render/renderBitmap.h"
#include "UI/uiElement.h"
#include "UI/uiMenu.h"
#include "base/stdBitmap.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdFont.h"
#include "base/stdHashtable.h"
#include "base/stdString.h"

int uiResource_bStartup = 0;
StdHashtable* uiResource_pHashtable = nullptr;
// Each slot that is not null holds one reference, given back by uiResource_Shutdown.
StdFont* uiResource_apFonts[UIRESOURCE_NUM_DEFAULT_FONTS] = {};

// The order is the slot number taken by uiResource_GetFont; the first one also stands in for a
// slot that has no font.
static const char* const uiResource_apDefaultFontNames[UIRESOURCE_NUM_DEFAULT_FONTS] = {
    "DefaultFont.kfd", "DefaultFont10.kfd", "DefaultFont15.kfd",
    "DefaultFont20.kfd", "morpheus15.kfd", "morpheus20.kfd",
};

// The three kinds of object share one namespace; each registered name maps
// to an entry that says which kind it is.
enum UiResourceKind { UIRESOURCE_FONT, UIRESOURCE_ELEMENT, UIRESOURCE_MENU };
// Allocated by uiResource_Add and freed by uiResource_Remove or at shutdown. pObject is a plain
// pointer: freeing the entry leaves the object alone.
struct UiResourceEntry {
    UiResourceKind kind;
    void* pObject;
};

static UiResourceEntry* uiResource_Find(const char* pName)
{
    // Without a table, before startup or after shutdown, every name counts as not found.
    if (!uiResource_pHashtable || !pName) return nullptr;
    return static_cast<UiResourceEntry*>(stdHashtable_Find(uiResource_pHashtable, pName));
}

static int uiResource_Add(const char* pKey, UiResourceKind kind, void* pObject)
{
    if (!uiResource_pHashtable || !pKey || !pKey[0]) return 0;
    // A name already taken is refused by the insert.
    auto* pEntry = static_cast<UiResourceEntry*>(std::malloc(sizeof(UiResourceEntry)));
    if (!pEntry) return 0;
    pEntry->kind = kind;
    pEntry->pObject = pObject;
    // The entry belongs to the table only once the insert succeeds; on refusal it is freed here.
    if (!stdHashtable_Insert(uiResource_pHashtable, pKey, pEntry)) {
        std::free(pEntry);
        return 0;
    }
    return 1;
}

static void uiResource_Remove(const char* pKey, void* pObject)
{
    if (!uiResource_pHashtable || !pKey) return;
    StdHashtableNode* pNode = stdHashtable_FindNode(uiResource_pHashtable, pKey);
    auto* pEntry = pNode ? static_cast<UiResourceEntry*>(pNode->pValue) : nullptr;
    // The name must still lead to this very object. An object whose own registration was refused
    // as a duplicate would otherwise remove the entry of the one that holds the name.
    if (!pEntry || pEntry->pObject != pObject) return;
    stdHashtable_RemoveNode(uiResource_pHashtable, pNode);
    std::free(pEntry);
}

int uiResource_Startup()
{
    if (uiResource_bStartup) return 0;
    // The table comes first, as uiResource_LoadFont registers each font in it. A font that does
    // not load leaves its slot null, and startup still returns 1.
    uiResource_pHashtable = stdHashtable_Create(UIRESOURCE_TABLE_SIZE, "uiResource");
    uiResource_bStartup = 1;
    // Every start: the shutdown released them, and a start after it must
    // find its fonts as the first did.
    for (uint32_t i = 0; i < UIRESOURCE_NUM_DEFAULT_FONTS; ++i) {
        uiResource_apFonts[i] = uiResource_LoadFont(uiResource_apDefaultFontNames[i]);
    }
    return 1;
}

int uiResource_Shutdown()
{
    if (!uiResource_bStartup) return 0;
    // Done before the table goes, since releasing the last reference looks the font up by name. A
    // font that someone else still holds only loses one reference and lives on.
    for (uint32_t i = 0; i < UIRESOURCE_NUM_DEFAULT_FONTS; ++i) {
        if (uiResource_apFonts[i]) uiResource_ReleaseFont(uiResource_apFonts[i]);
        uiResource_apFonts[i] = nullptr;
    }
    // Entries still registered (fonts a screen kept, elements of live
    // menus) lose their names with the table; the walk ends at the last one.
    uint32_t left = uiResource_pHashtable->numEntries;
    // Frees the entries, not the objects they point to. left counts down from numEntries, so the
    // buckets after the last entry are not visited.
    for (uint32_t b = 0; b < uiResource_pHashtable->numBuckets && left; ++b) {
        for (StdHashtableNode* pNode = uiResource_pHashtable->apBuckets[b]; pNode; pNode = pNode->pNext) {
            std::free(pNode->pValue);
            pNode->pValue = nullptr;
            --left;
        }
    }
    stdHashtable_Destroy(uiResource_pHashtable);
    // Null from here on, so a later release of a kept font skips the name removal and just frees
    // the font.
    uiResource_pHashtable = nullptr;
    uiResource_bStartup = 0;
    return 1;
}

StdFont* uiResource_GetFont(uint32_t slot)
{
    // A slot out of range or without a font falls back to slot 0, which can itself be null if that
    // font did not load.
    if (slot < UIRESOURCE_NUM_DEFAULT_FONTS && uiResource_apFonts[slot]) return uiResource_apFonts[slot];
    return uiResource_apFonts[0];
}

StdFont* uiResource_LoadFont(const char* pName)
{
    if (!pName || !pName[0]) return nullptr;
    if (UiResourceEntry* pEntry = uiResource_Find(pName)) {
        // The name may belong to an element or a menu, as all kinds share one table; the cast
        // below needs this check.
        if (pEntry->kind != UIRESOURCE_FONT) return nullptr;
        StdFont* pFont = static_cast<StdFont*>(pEntry->pObject);
        ++pFont->refCount;
        return pFont;
    }
    StdFont* pFont = stdFont_Load(pName);
    if (!pFont) return nullptr;
    stdString_Copy(pFont->name, sizeof pFont->name, pName);
    pFont->refCount = 1;
    // The result is not needed: a font that could not be registered still works, but later loads
    // of its name do not share it.
    uiResource_Add(pFont->name, UIRESOURCE_FONT, pFont);
    return pFont;
}

int uiResource_ReleaseFont(StdFont* pFont)
{
    if (!STD_ASSERT(pFont != nullptr)) return 0;
    // Returns the references left, so 0 means that the font is gone.
    if (pFont->refCount > 1) return static_cast<int>(--pFont->refCount);
    pFont->refCount = 0;
    // Must come before stdFont_Free, because the name is read from the font.
    uiResource_Remove(pFont->name, pFont);
    stdFont_Free(pFont);
    return 0;
}

StdBitmap* uiResource_LoadBitmap(const char* pName, uint32_t pixelType)
{
    if (!pName || !pName[0]) return nullptr;
    char path[STDFILE_PATH_LEN];
    // Finds the part after the last slash of either kind, so that a dot in a folder name is not
    // taken for an extension: "v1.2/bar" becomes "v1.2/bar.TGA", while "v1.2/bar.bmp" stays as it
    // is.
    const char* pSlash = std::strrchr(pName, '\\');
    const char* pBase = pSlash ? pSlash + 1 : pName;
    if (const char* pFwd = std::strrchr(pBase, '/')) pBase = pFwd + 1;
    int n = std::strchr(pBase, '.') ? stdString_Printf(path, sizeof path, "%s", pName)
                                    : stdString_Printf(path, sizeof path, "%s.TGA", pName);
    // A path cut short by the buffer would name another file, so it is refused.
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) return nullptr;
    return stdBitmap_Load(path, pixelType, FILE_CATEGORY_UI);
}

void uiResource_ReleaseBitmap(StdBitmap* pBitmap)
{
    if (pBitmap) stdBitmap_Release(pBitmap);
}

StdBitmap* uiResource_CopyBitmap(const StdBitmap* pBitmap)
{
    if (!pBitmap) return nullptr;
    return stdBitmap_Copy(pBitmap);
}

RenderBitmap* uiResource_LoadMaterial(const char* pName)
{
    if (!pName || !pName[0]) return nullptr;
    // Elements are composited into quad bitmaps at layout coordinates: a
    // quad's picture keeps its size whatever the texture detail is.
    return renderBitmap_Get(pName, RENDERBITMAP_GET_NOREDUCE);
}

RenderBitmap* uiResource_LoadPrivateMaterial(const char* pName)
{
    RenderBitmap* pShared = uiResource_LoadMaterial(pName);
    if (!pShared) return nullptr;
    // Only a material with pixels and a size above zero can be copied; otherwise the result is
    // null.
    RenderBitmap* pOwn = pShared->pPixels && pShared->width && pShared->height
                             ? renderBitmap_CreateBlank(pShared->width, pShared->height, pShared->pixelType)
                             : nullptr;
    if (pOwn) {
        pOwn->Blit(0, 0, pShared->width, pShared->height, pShared, 0, 0);
        // The blank bitmap starts without the source's alpha and 32-bit marks, so these two are
        // carried over.
        pOwn->flags |= pShared->flags & (RENDERBITMAP_FLAG_ALPHA1 | RENDERBITMAP_FLAG_32BIT);
    }
    // Gives back the reference taken above, whether or not the copy was made.
    pShared->Release();
    return pOwn;
}

void uiResource_ReleaseMaterial(RenderBitmap* pBitmap)
{
    if (pBitmap) pBitmap->Release();
}

int uiResource_AddElement(UiElement* pElement)
{
    if (!pElement) return 0;
    if (!uiResource_Add(pElement->name, UIRESOURCE_ELEMENT, pElement)) return 0;
    // Set only when the name was accepted, so the flag tells a registered element from one refused
    // as a duplicate or for an empty name.
    pElement->flags |= UIELEMENT_REGISTERED;
    return 1;
}

void uiResource_RemoveElement(UiElement* pElement)
{
    if (!pElement) return;
    // The entry is found by the current name, so the name must not change while the element is
    // registered.
    uiResource_Remove(pElement->name, pElement);
    pElement->flags &= ~UIELEMENT_REGISTERED;
}

UiElement* uiResource_FindElement(const char* pName)
{
    UiResourceEntry* pEntry = uiResource_Find(pName);
    // A font or menu of this name gives null rather than a pointer of the wrong type.
    if (!pEntry || pEntry->kind != UIRESOURCE_ELEMENT) return nullptr;
    return static_cast<UiElement*>(pEntry->pObject);
}

int uiResource_AddMenu(UiMenu* pMenu)
{
    if (!pMenu) return 0;
    // Menus share the table with fonts and elements, so a menu is also refused when one of those
    // has its name.
    if (!uiResource_Add(pMenu->name, UIRESOURCE_MENU, pMenu)) return 0;
    pMenu->flags |= UIMENU_REGISTERED;
    return 1;
}

void uiResource_RemoveMenu(UiMenu* pMenu)
{
    if (!pMenu) return;
    uiResource_Remove(pMenu->name, pMenu);
    pMenu->flags &= ~UIMENU_REGISTERED;
}
