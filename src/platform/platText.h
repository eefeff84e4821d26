#pragma once
// Text from the system (typed text, the clipboard) arrives as UTF-8; the
// interface's fonts are indexed by the 8-bit Latin-1 character set.

#include <string>

// The Latin-1 characters of a UTF-8 text, one byte each, control
// characters included; malformed sequences (overlong forms among them) and
// characters beyond 255 are dropped.
std::string platText_Utf8ToLatin1(const char* pText);
