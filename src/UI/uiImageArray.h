#pragma once
// Image arrays: one of several images, chosen by id, shown as the surface.

#include <cstdint>

#include "UI/uiElement.h"

struct UiImage {
    int32_t bNotOwned;
    StdBitmap* pBitmap;
    int32_t id;
    UiImage* pNext;
};

class UiImageArray : public UiElement {
public:
    UiImageArray();
    ~UiImageArray() override;

    void Refresh() override;
    int ParseKey(const char* pToken, UiMenu* pMenu) override;

    int SetImage(int32_t id);
    int LoadImage(int32_t id, const char* pName);
    int SetImageBitmap(int32_t id, StdBitmap* pBitmap);
    UiImage* FindImage(int32_t id) const;

    UiImage* pImages = nullptr;  // newest first

private:
    int Store(int32_t id, StdBitmap* pBitmap, int32_t bNotOwned);
};
