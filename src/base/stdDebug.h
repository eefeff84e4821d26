#pragma once
// Assertions that report and let execution go on.
//
// A failed STD_ASSERT hands the expression, file and line to renderMain_Assert,
// which gives the display back once and returns. The macro is an expression
// whose value is the condition, so a guard that must also refuse bad data is
// written in one line:
//     if (!STD_ASSERT(index < count)) return 0;

#include <cstdint>

void renderMain_Assert(const char* expression, const char* file, int line);

#define STD_ASSERT(expr) \
    ((expr) ? true : (renderMain_Assert(#expr, __FILE__, __LINE__), false))

// Failed assertions since start-up; tests read and reset it to catch
// assertions they did not expect.
extern uint32_t stdDebug_nAssertions;

// Asserts are switched off while this is nonzero (stdDebug_Assert returns).
extern int stdDebug_bAssertsOff;

void stdDebug_Startup();
// Shows "file(line):  expression" in a box titled "Assert", breaks into a
// debugger when one is attached and ends the program with exit code 1. The
// game's assertions go to renderMain_Assert instead; this is the library's own.
void stdDebug_Assert(const char* expression, const char* file, int line);
// Writes "file(line): message" to the error stream, the file named with "/"
// as this system names it; with no file, "corvane: message". The message is
// formatted from the caller's own format; texts from files go in as arguments only.
void stdDebug_Printf(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The same for a file whose name for messages the caller has made already
// (stdPath_CopyForMessage), as a reader telling of many lines of one file
// does: finding a file's name on disk once is enough.
void stdDebug_PrintfNamed(const char* shownName, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Says on the error stream that a data file the program needs is missing or
// cannot be read, with the data category it was looked for in. A missing file
// is the data's fault, not the program's: no assertion.
void stdDebug_ReportMissingFile(const char* pName, const char* pCategory);
