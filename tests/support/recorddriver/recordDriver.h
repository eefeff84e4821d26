#pragma once
// Control of the recording raster driver (librecorddriver.so, built beside the
// test executables). Its table records every call as one line of text, the
// entry's name and its arguments ("funcMain_Clear 1 0"), and answers with
// values the test sets. The test reaches the control entries through dlsym on
// the library it shares with renderMain_LoadDll.

#include <cstdint>

extern "C" {
// Version written into the table (14 unless set).
void recordDriver_SetVersion(uint32_t version);
// Leave the entry with this 1-based number null in the table (0: none).
void recordDriver_SetNullEntry(uint32_t entry);
// funcMain_Startup answers null while set.
void recordDriver_SetFailStartup(uint32_t bFail);
void recordDriver_SetFailOpen(uint32_t bFail);
// funcMain_Shutdown calls this (to raise an assertion inside the shutdown).
void recordDriver_SetShutdownHook(void (*hook)());
// While set, calls are counted (recordDriver_NumQuietCalls) and not kept:
// what is timed through the driver is then the program's own work.
void recordDriver_SetQuiet(uint32_t bQuiet);
uint32_t recordDriver_NumQuietCalls();
// Forget the calls and set every answer back to its default.
void recordDriver_Reset();
uint32_t recordDriver_NumCalls();
// The text of call i, or null past the end.
const char* recordDriver_GetCall(uint32_t i);
}

#define RECORDDRIVER_FILE "librecorddriver.so"
