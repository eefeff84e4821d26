/*
 * Keeps a linked list of bitmaps by id and shows one of them as a borrowed surface. LoadImage and
 * SetImageBitmap both go through Store, which differs only in whether the array must release the
 * bitmap later. SetImage picks the one to show, and Refresh goes back to image 0 if there is one.
 */
#include "UI/uiImageArray.h"

#include <cstring>

#include "UI/uiMenu.h"
#include "UI/uiResource.h"

UiImageArray::UiImageArray()
{
    type = UIELEMENTTYPE_IMAGEARRAY;
}

UiImageArray::~UiImageArray()
{
    while (pImages) {
        UiImage* p = pImages;
        pImages = p->pNext;
        if (!p->bNotOwned) uiResource_ReleaseBitmap(p->pBitmap);
        delete p;
    }
}

UiImage* UiImageArray::FindImage(int32_t id) const
{
    for (UiImage* p = pImages; p; p = p->pNext) {
        if (p->id == id) return p;
    }
    return nullptr;
}

// With bNotOwned 0 the caller's reference passes to the array, which releases it on replacement or
// destruction. A null bitmap is refused, and an id has one entry at most.
int UiImageArray::Store(int32_t id, StdBitmap* pBitmap, int32_t bNotOwned)
{
    if (!pBitmap) return 0;
    UiImage* p = FindImage(id);
    if (p) {
        if (p->pBitmap == pBitmap) {
            // The same picture again: the array keeps one reference at most,
            // so a second load of a name does not hold it twice.
            if (!p->bNotOwned) uiResource_ReleaseBitmap(p->pBitmap);
            p->bNotOwned = bNotOwned;
            return 1;
        }
        // If the old picture is on show, the surface moves to the new one before the old is
        // released.
        if (pSurface == p->pBitmap) {
            SetBorrowedSurface(pBitmap);
            Redraw();
        }
        if (!p->bNotOwned) uiResource_ReleaseBitmap(p->pBitmap);
        p->pBitmap = pBitmap;
        p->bNotOwned = bNotOwned;
        return 1;
    }
    // The new entry goes in at the head, with the old head as its pNext.
    pImages = new UiImage{bNotOwned, pBitmap, id, pImages};
    return 1;
}

int UiImageArray::LoadImage(int32_t id, const char* pName)
{
    StdBitmap* pNew = uiResource_LoadBitmap(pName, MenuPixelType());
    if (!pNew) return 0;
    return Store(id, pNew, 0);
}

int UiImageArray::SetImageBitmap(int32_t id, StdBitmap* pBitmap)
{
    return Store(id, pBitmap, 1);
}

int UiImageArray::SetImage(int32_t id)
{
    UiImage* p = FindImage(id);
    if (!p) return 0;
    SetBorrowedSurface(p->pBitmap);  // it stays the array's image
    Redraw();
    return 1;
}

void UiImageArray::Refresh()
{
    UiElement::Refresh();
    // The array shows its images only; a "bitmap" surface of its own goes.
    if (!IsSurfaceBorrowed()) SetOwnedSurface(nullptr);
    if (FindImage(0)) SetImage(0);
}

int UiImageArray::ParseKey(const char* pToken, UiMenu* pBuildMenu)
{
    if (UiElement::ParseKey(pToken, pBuildMenu)) return 1;
    char key[UIMENU_KEY_LEN], value[UIMENU_VALUE_LEN];
    if (!uiMenu_SplitToken(pToken, key, sizeof key, value, sizeof value)) return 0;
    // Accepts exactly one digit, image0 to image9; "image10" fails because key[6] is not the end.
    // Higher ids must come through LoadImage or SetImageBitmap.
    if (!std::strncmp(key, "image", 5) && key[5] >= '0' && key[5] <= '9' && key[6] == 0) {
        return LoadImage(key[5] - '0', value);
    }
    return 0;
}
