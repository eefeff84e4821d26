#pragma once
// The main window and the program instance, kept for the modules that need
// them (input, the raster driver, message boxes). Handles are opaque here:
// the window layer decides what they point at.

#include <cstdint>

void stdPlatform_SetMainWindow(void* hWnd);
void* stdPlatform_GetMainWindow();
void stdPlatform_SetInstance(void* hInstance);
void* stdPlatform_GetInstance();

// A record of four words kept for whoever sets it; nothing reads it yet.
struct StdPlatformRecord {
    uint32_t a[4];
};
void stdPlatform_SetRecord(const StdPlatformRecord& record);
StdPlatformRecord stdPlatform_GetRecord();
