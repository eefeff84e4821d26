/*
 * Implements icons with a normal picture, an optional rollover picture and a drag cursor, and
 * grids that hold such icons in cells. An icon's Load works out how many cells it covers; a grid's
 * PlaceIcon checks mask, cell size and free space before it adopts the icon as a child. Occupancy
 * is not stored in a table: GetIconAt finds it by walking the children and reading their column
 * and row. The grid's cell size must be computed, by Refresh or Setup, before anything can be
 * placed.
 */
#include "UI/uiIcon.h"

#include <cstring>

#include "UI/uiCursor.h"
#include "UI/uiMenu.h"
#include "UI/uiResource.h"
#include "base/stdBitmap.h"
#include "base/stdFile.h"
#include "base/stdString.h"

// ---------------------------------------------------------------- icon

UiIcon::UiIcon()
{
    type = UIELEMENTTYPE_ICON;
    flags |= UIELEMENT_TRANSPARENT;
}

UiIcon::~UiIcon()
{
    uiResource_ReleaseBitmap(pNormal);
    uiResource_ReleaseBitmap(pRollover);
    pNormal = pRollover = nullptr;
    // The cursor's global pointer must not outlive the icon it names.
    if (uiCursor_pCurIcon == this) uiCursor_pCurIcon = nullptr;
    uiCursor_Destroy(pDragCursor);
    pDragCursor = nullptr;
}

void UiIcon::Update()
{
    UiElement::Update();
    StdBitmap* pWant = IsHovered() && pRollover ? pRollover : pNormal;
    // Only a borrowed or absent surface is swapped, so a surface the icon owns stays. The parent
    // is redrawn too because the icon is flagged transparent and the parent shows through it.
    if (pWant && pWant != pSurface && (IsSurfaceBorrowed() || !pSurface)) {
        SetBorrowedSurface(pWant);
        Redraw();
        if (pParent) pParent->Redraw();
    }
}

// Everything new is acquired before the old images are touched, so a failed load returns 0 and
// leaves the icon as it was. The rollover picture is optional; the normal picture and the cursor
// are not.
int UiIcon::Load(const char* pName, int32_t iconWidth, int32_t iconHeight, int32_t cellWidth, int32_t cellHeight)
{
    if (!pName || !pName[0]) return 0;
    StdBitmap* pNew = uiResource_LoadBitmap(pName, uiMain_GetCanvasPixelType());
    if (!pNew) return 0;
    char rollName[STDFILE_PATH_LEN];
    StdBitmap* pNewRoll = nullptr;
    // A result as large as the buffer means the name was cut short, and a cut name could load the
    // wrong picture.
    if (stdString_Printf(rollName, sizeof rollName, "%s_R", pName) < int(sizeof rollName)) {
        pNewRoll = uiResource_LoadBitmap(rollName, uiMain_GetCanvasPixelType());
    }
    // A size of 0 means the bitmap's own size.
    int32_t w = iconWidth ? iconWidth : pNew->width;
    int32_t h = iconHeight ? iconHeight : pNew->height;
    UiCursor* pNewCursor = uiCursor_CreateFromMaterial(pName, uint32_t(w > 0 ? w : 0), uint32_t(h > 0 ? h : 0),
                                                       UICURSOR_HOTSPOT_CENTER);
    if (!pNewCursor) {
        uiResource_ReleaseBitmap(pNew);
        uiResource_ReleaseBitmap(pNewRoll);
        return 0;
    }
    // Shown before the old images go, so the surface never names a freed one.
    SetBorrowedSurface(pNew);
    uiResource_ReleaseBitmap(pNormal);
    uiResource_ReleaseBitmap(pRollover);
    uiCursor_Destroy(pDragCursor);
    pNormal = pNew;
    pRollover = pNewRoll;
    pDragCursor = pNewCursor;
    width = w;
    height = h;
    // A zero cell size would divide by zero; such an icon fits no grid.
    cellsWide = cellWidth > 0 ? w / cellWidth : 0;
    cellsHigh = cellHeight > 0 ? h / cellHeight : 0;
    // The name is the key of the tables the icon is entered in.
    if (!(flags & (UIELEMENT_IN_TABLE | UIELEMENT_REGISTERED))) stdString_Copy(name, sizeof name, pName);
    Redraw();
    return 1;
}

// ---------------------------------------------------------------- grid

UiIconGrid::UiIconGrid()
{
    type = UIELEMENTTYPE_ICONGRID;
}

UiIconGrid::~UiIconGrid()
{
    // The icons placed in it belong to the game: they are let go, not
    // deleted. Children a layout gave it are in the menu's table and are
    // the menu's: the element destructor deletes them.
    for (UiElement* p = pFirstChild; p;) {
        UiElement* pNextChild = p->pNext;
        if (!(p->flags & UIELEMENT_IN_TABLE)) p->Detach();
        p = pNextChild;
    }
}

// Remainders are dropped: a width of 100 in 3 columns gives cells of 33 and leaves 1 over. Without
// columns or rows the cell size is 0, which PlaceIcon refuses and GetCursorCell answers with -1.
void UiIconGrid::ComputeCells()
{
    cellWidth = columns > 0 ? width / columns : 0;
    cellHeight = rows > 0 ? height / rows : 0;
}

void UiIconGrid::Refresh()
{
    UiElement::Refresh();
    ComputeCells();
    if (!pSurface) CreateEmptySurface();
    // The copy is taken once, and not from an empty surface, so later refreshes keep the first
    // background.
    if (!(flags & UIELEMENT_EMPTY_SURFACE) && !pRestore && pSurface) pRestore = uiResource_CopyBitmap(pSurface);
}

// Negative counts become 0. Icons already in the grid keep their position and cells.
void UiIconGrid::Setup(int32_t newColumns, int32_t newRows, uint32_t gridId)
{
    columns = newColumns > 0 ? newColumns : 0;
    rows = newRows > 0 ? newRows : 0;
    iconGridId = gridId;
    ComputeCells();
    if (!pSurface) CreateEmptySurface();
    else if (!pRestore) pRestore = uiResource_CopyBitmap(pSurface);
}

int UiIconGrid::IsValidCell(int32_t col, int32_t r)
{
    return col >= 0 && col < columns && r >= 0 && r < rows;
}

// Checks the bounds only, not whether cells are taken. In 6 columns an icon 2 cells wide fits at
// column 4 (4 + 2 = 6) but not at 5. The sums are 64-bit so that they can't overflow.
int UiIconGrid::Fits(UiIcon* pIcon, int32_t col, int32_t r)
{
    if (!pIcon || pIcon->cellsWide <= 0 || pIcon->cellsHigh <= 0) return 0;
    return IsValidCell(col, r) && int64_t(col) + pIcon->cellsWide <= columns && int64_t(r) + pIcon->cellsHigh <= rows;
}

UiIcon* UiIconGrid::GetIconAt(int32_t col, int32_t r)
{
    if (!IsValidCell(col, r)) return nullptr;
    for (UiElement* p = pFirstChild; p; p = p->pNext) {
        // Children of other types have no cells, and the cast below is valid for icons only.
        if (p->type != UIELEMENTTYPE_ICON) continue;
        auto* pIcon = static_cast<UiIcon*>(p);
        if (col >= pIcon->column && col <= pIcon->column + pIcon->cellsWide - 1 && r >= pIcon->row &&
            r <= pIcon->row + pIcon->cellsHigh - 1)
            return pIcon;
    }
    return nullptr;
}

// Returns how many icons lie under the area, or -1 if it doesn't fit. An icon covering several of
// the cells counts once through apFound: a 2 by 2 area over one 2 by 2 icon gives 1, not 4. If
// pIcon is already placed there, it counts as well.
int UiIconGrid::GetNumOverlaps(UiIcon* pIcon, int32_t col, int32_t r)
{
    if (!pIcon || !Fits(pIcon, col, r)) return -1;
    UiIcon* apFound[64];
    int n = 0;
    int extra = 0;
    for (int32_t j = r; j < r + pIcon->cellsHigh; ++j) {
        for (int32_t i = col; i < col + pIcon->cellsWide; ++i) {
            UiIcon* pAt = GetIconAt(i, j);
            if (!pAt) continue;
            bool bSeen = false;
            for (int k = 0; k < n; ++k) bSeen |= apFound[k] == pAt;
            if (bSeen) continue;
            if (n < 64) apFound[n++] = pAt;
            else ++extra;  // more distinct icons than the list holds: still counted
        }
    }
    return n + extra;
}

void UiIconGrid::GetCursorCell(int32_t* pColumn, int32_t* pRow)
{
    int32_t col = -1, r = -1;
    if (cellWidth > 0 && cellHeight > 0) {
        float hotX = uiCursor_pCurrent ? uiCursor_pCurrent->hotX : 0.0f;
        float hotY = uiCursor_pCurrent ? uiCursor_pCurrent->hotY : 0.0f;
        // Mouse minus hot spot is the left edge of the dragged picture, and the half cell rounds
        // it to the nearest column. With cells of 32, mouseX 70 and hotX 16 the edge is 54, and
        // (54 + 16) / 32 gives column 2. The result isn't limited to the grid, so callers must
        // check it.
        col = int32_t((float(mouseX) - hotX + float(cellWidth) * 0.5f) / float(cellWidth));
        r = int32_t((float(mouseY) - hotY + float(cellHeight) * 0.5f) / float(cellHeight));
    }
    if (pColumn) *pColumn = col;
    if (pRow) *pRow = r;
}

int UiIconGrid::PlaceIcon(UiIcon* pIcon, int32_t col, int32_t r)
{
    if (!pIcon || !(iconGridId & pIcon->iconGrids)) return 0;
    if (cellWidth <= 0 || cellHeight <= 0 || pIcon->cellsWide <= 0 || pIcon->cellsHigh <= 0) return 0;
    // The icon's size per cell must equal the grid's: 64 wide over 2 cells goes only into cells 32
    // wide.
    if (pIcon->width / pIcon->cellsWide != cellWidth || pIcon->height / pIcon->cellsHigh != cellHeight) return 0;
    // Refuses both an occupied area and the -1 for one that doesn't fit.
    if (GetNumOverlaps(pIcon, col, r) != 0) return 0;
    if (uiCursor_pCurIcon == pIcon) uiCursor_DetachIcon();
    AddChild(pIcon);
    // The icon's position and cells are set only once it really is a child here.
    if (pIcon->pParent != this) return 0;
    // Element positions are relative to the menu already, like the grid's.
    pIcon->SetPosition(x + col * cellWidth, y + r * cellHeight);
    pIcon->column = col;
    pIcon->row = r;
    pIcon->curGrid = iconGridId;
    Redraw();
    return 1;
}

int UiIconGrid::ParseKey(const char* pToken, UiMenu* pBuildMenu)
{
    if (UiElement::ParseKey(pToken, pBuildMenu)) return 1;
    char key[UIMENU_KEY_LEN], value[UIMENU_VALUE_LEN];
    if (!uiMenu_SplitToken(pToken, key, sizeof key, value, sizeof value)) return 0;
    int32_t v[2];
    if (!std::strcmp(key, "gridsize")) {
        // Only the counts are stored here; the cell size follows in Refresh, when the element's
        // size is used.
        if (!uiMenu_ParseInts(value, v, 2) || v[0] < 0 || v[1] < 0) return 0;
        columns = v[0];
        rows = v[1];
        return 1;
    }
    if (!std::strcmp(key, "gridid")) {
        if (!uiMenu_ParseInts(value, v, 1)) return 0;
        iconGridId = uint32_t(v[0]);
        return 1;
    }
    return 0;
}
