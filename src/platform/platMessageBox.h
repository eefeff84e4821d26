#pragma once
// Message boxes, in place of the Windows message box.
//
// A box is shown through SDL (modal to nothing in particular: the program has
// one thread and waits for it). Tests install a hook that records the text and
// the caption instead, so no box ever blocks a test run.

#include <cstdint>

constexpr uint32_t PLATMESSAGEBOX_ERROR = 0x10;
constexpr uint32_t PLATMESSAGEBOX_TASKMODAL = 0x2000;

using PlatMessageBoxHook = void (*)(const char* pText, const char* pCaption, uint32_t flags);

void platMessageBox_Show(const char* pText, const char* pCaption, uint32_t flags);

// nullptr puts the real box back.
void platMessageBox_SetHook(PlatMessageBoxHook hook);
