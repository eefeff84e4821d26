#pragma once
// Opening a web page in the desktop's browser, in place of the shell's open
// operation: xdg-open is started with the address as its one argument (no
// shell), for http and https addresses only. Tests switch the launch off and
// read the last address asked for.

#include <string>

// 1 when the browser was started (or, with launching off, the address taken).
int platShell_OpenUrl(const char* pUrl);
void platShell_SetLaunch(bool bOn);
const std::string& platShell_LastUrl();
