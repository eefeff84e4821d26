#pragma once
// Text documents of the role-playing rules.

#include <cstdint>

// Until the module is built these only keep its started flag.
int rpgText_Startup();
void rpgText_Shutdown();
extern uint32_t rpgText_bStartup;

struct RpgTextDocument;
// The document of that name, or null (none are read yet).
RpgTextDocument* rpgText_Find(const char* pName);
// Frees every text document (none are read yet).
void rpgText_Reset();
// Reads a text-document file; 0 until documents are built.
int rpgText_LoadFile(const char* pName);
