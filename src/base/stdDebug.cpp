/*
 * Reports failed assertions and formatted messages. An assertion goes to a message box and then
 * ends the process, while messages go to the error stream and return. Both message printers share
 * one line format and differ in whether the file name still has to be converted for display.
 */
#include "base/stdDebug.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/stdPath.h"
#include "platform/platMessageBox.h"

uint32_t stdDebug_nAssertions = 0;
int stdDebug_bAssertsOff = 0;

namespace {

// Linux lists the tracing process in this file, as in "TracerPid:" followed by a tab and 0 when
// there is none. If the file cannot be opened, the answer is no.
bool DebuggerAttached()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return false;
    char line[256];
    bool attached = false;
    while (std::fgets(line, sizeof line, f)) {
        if (!std::strncmp(line, "TracerPid:", 10)) {
            attached = std::atoi(line + 10) != 0;
            break;
        }
    }
    std::fclose(f);
    return attached;
}

}  // namespace

void stdDebug_Startup() {}

void stdDebug_Assert(const char* expression, const char* file, int line)
{
    if (stdDebug_bAssertsOff) return;
    char text[1024];
    std::snprintf(text, sizeof text, "%s(%d):  %s\n", file ? file : "?", line, expression ? expression : "?");
    platMessageBox_Show(text, "Assert", PLATMESSAGEBOX_ERROR);
    // Raised only under a debugger, since the default action of SIGTRAP would kill the process
    // before the exit code below is set.
    if (DebuggerAttached()) std::raise(SIGTRAP);
    std::exit(1);
}

namespace {

void PrintLine(const char* shownName, int line, const char* format, va_list args)
{
    // Longer messages are cut to 2047 characters.
    char text[2048];
    std::vsnprintf(text, sizeof text, format, args);
    std::fprintf(stderr, "%s(%d): %s", shownName ? shownName : "", line, text);
}

}  // namespace

void stdDebug_Printf(const char* file, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // A line about no file of the data is the program's own word.
    if (!file) {
        char text[2048];
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        std::fprintf(stderr, "corvane: %s", text);
        return;
    }
    char name[512];
    stdPath_CopyForMessage(name, sizeof name, file);
    PrintLine(name, line, format, args);
    va_end(args);
}

void stdDebug_PrintfNamed(const char* shownName, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintLine(shownName, line, format, args);
    va_end(args);
}

void stdDebug_ReportMissingFile(const char* pName, const char* pCategory)
{
    char name[512];
    stdPath_CopyForMessage(name, sizeof name, pName ? pName : "?");
    std::fprintf(stderr, "corvane: missing or unreadable data file \"%s\" (%s)\n", name, pCategory ? pCategory : "?");
}
