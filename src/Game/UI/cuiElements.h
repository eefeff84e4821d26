#pragma once
// The interface's own element classes, made by layout files as
// "disciplineslot", "weargrid" and "soakslice".

#include <cstddef>
#include <cstdint>

#include "UI/uiElement.h"
#include "UI/uiIcon.h"

class GameItem;
struct RpgDisciplineInstance;

constexpr int32_t CUIELEMENTTYPE_DISCIPLINESLOT = 13;
constexpr int32_t CUIELEMENTTYPE_WEARGRID = 14;
// Item flag of a two-handed item: it fills a wear slot and its twin.
constexpr uint32_t CUI_ITEM_TWOHANDED = 0x8000;
// Longest soak slice key token, and the number of its images.
constexpr size_t CUI_SLICE_TOKEN_LEN = 64;
constexpr int CUI_SLICE_IMAGES = 7;

enum : int32_t {
    DISCIPLINESLOT_PANE = 0,
    DISCIPLINESLOT_HOT = 1,
    DISCIPLINESLOT_CURRENT = 2,
};

// One discipline of an actor: a slot of the discipline pane, a hot slot of
// the status bar or the status bar's current-discipline slot.
class disciplineslot : public UiElement {
public:
    disciplineslot();

    // The discipline's picture: the current slot its large one, the others
    // its icon, lit while it is its owner's current discipline.
    void DrawContent() override;
    // Makes the discipline the controlled actor's current one.
    void OnLeftClick() override;
    // Puts the discipline's icon on the cursor, for a drop on a hot slot.
    void OnDragStart() override;

    int32_t slotKind = DISCIPLINESLOT_PANE;
    RpgDisciplineInstance* pDiscipline = nullptr;
};

// A wear slot that holds one item, optionally linked to a twin slot that a
// two-handed item fills as well.
class weargrid : public UiIconGrid {
public:
    weargrid();
    ~weargrid() override;

    void DrawContent() override;
    void Update() override;
    // With an item, picks it up (or swaps the held one for it); empty, puts
    // the held item in.
    void OnLeftPress() override;
    int PlaceIcon(UiIcon* pIcon, int32_t col, int32_t r) override;
    void GetCursorCell(int32_t* pColumn, int32_t* pRow) override;
    int GetNumOverlaps(UiIcon* pIcon, int32_t col, int32_t r) override;
    int Fits(UiIcon* pIcon, int32_t col, int32_t r) override;
    int IsValidCell(int32_t col, int32_t r) override;
    UiIcon* GetIconAt(int32_t col, int32_t r) override;

    void LinkTwin(weargrid* pOther);
    // Empties the slot, and the twin when it holds the same item.
    void Remove();

    GameItem* pItem = nullptr;
    weargrid* pTwin = nullptr;
    int bHighlight = 0;
};

// A value from 0 to 100 shown as one of seven images, with its number in a
// text box the owning pane gives it.
class soakslice : public UiElement {
public:
    soakslice();
    ~soakslice() override;

    int ParseKey(const char* pToken, UiMenu* pMenu) override;
    void SetValue(float value);
    // The image a value shows: 0 to 6.
    static int ImageIndex(float value);

    StdBitmap* apSliceBitmaps[CUI_SLICE_IMAGES] = {};
    UiTextBox* pNumericValue = nullptr;
};
