#pragma once
// Icons: draggable pictures that occupy cells of an icon grid and can stand
// for a game item; and icon grids, which take icons whose grid mask matches
// their id.

#include <cstdint>

#include "UI/uiElement.h"

struct UiCursor;

class UiIcon : public UiElement {
public:
    UiIcon();
    ~UiIcon() override;

    void Update() override;
    int Load(const char* pName, int32_t iconWidth, int32_t iconHeight, int32_t cellWidth, int32_t cellHeight);

    uint32_t iconGrids = 0;
    void* pItemThing = nullptr;  // the game's, never freed here
    uint32_t curGrid = 0;
    int32_t cellsWide = -1, cellsHigh = -1;
    int32_t column = -1, row = -1;
    StdBitmap* pNormal = nullptr;
    StdBitmap* pRollover = nullptr;
    UiCursor* pDragCursor = nullptr;
};

class UiIconGrid : public UiElement {
public:
    UiIconGrid();
    ~UiIconGrid() override;

    void Refresh() override;
    int ParseKey(const char* pToken, UiMenu* pMenu) override;

    virtual int PlaceIcon(UiIcon* pIcon, int32_t col, int32_t r);
    virtual void GetCursorCell(int32_t* pColumn, int32_t* pRow);
    virtual int GetNumOverlaps(UiIcon* pIcon, int32_t col, int32_t r);
    virtual int Fits(UiIcon* pIcon, int32_t col, int32_t r);
    virtual int IsValidCell(int32_t col, int32_t r);
    virtual UiIcon* GetIconAt(int32_t col, int32_t r);

    void Setup(int32_t newColumns, int32_t newRows, uint32_t gridId);
    void ComputeCells();

    uint32_t iconGridId = 0;
    int32_t columns = 0, rows = 0;
    int32_t cellWidth = 0, cellHeight = 0;
};
