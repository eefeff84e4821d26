/*
 * Keeps two opaque handles and a four-word record in file statics that the setters overwrite and
 * the getters hand back. Until a setter runs, the handles read null and the record zeros.
 */
#include "base/stdPlatform.h"

static void* stdPlatform_hMainWindow = nullptr;
static void* stdPlatform_hInstance = nullptr;
static StdPlatformRecord stdPlatform_record{};

void stdPlatform_SetMainWindow(void* hWnd)
{
    stdPlatform_hMainWindow = hWnd;
}

void* stdPlatform_GetMainWindow()
{
    return stdPlatform_hMainWindow;
}

void stdPlatform_SetInstance(void* hInstance)
{
    stdPlatform_hInstance = hInstance;
}

void* stdPlatform_GetInstance()
{
    return stdPlatform_hInstance;
}

void stdPlatform_SetRecord(const StdPlatformRecord& record)
{
    stdPlatform_record = record;
}

StdPlatformRecord stdPlatform_GetRecord()
{
    return stdPlatform_record;
}
