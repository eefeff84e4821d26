#pragma once
// The developer console: a one-line entry at the top of the game screen. A
// line is split into a command word and the rest; the word is looked up in
// the table of console commands and its handler gets the rest of the line.
// In a network game a line that is no command is chat. Network players run a
// few player commands from chat lines that begin with "*". Scripts run lines
// through the console class of the script host, player control through its
// developer keys. Every command prints into the status bar's message box.

#include <cstdint>

#include "Game/Services/cuiServices.h"

struct StdHashtable;
class UiEdit;
class UiMenu;
class UiElement;

// A command handler gets the rest of the line after its word (null when
// nothing follows); the console does not use its result.
using CuiConsoleFunc = int (*)(const char* pArgs);

constexpr int CUICONSOLE_HISTORY = 32;
constexpr int CUICONSOLE_LINE_LEN = 255;    // longest line read
// A line recalled runs as it was typed, so the history holds whole lines.
constexpr int CUICONSOLE_HISTORY_LEN = CUICONSOLE_LINE_LEN + 1;

extern UiMenu* cuiConsole_pMenu;
extern UiEdit* cuiConsole_pEditBox;
extern StdHashtable* cuiConsole_pCheats;
extern StdHashtable* cuiConsole_pCommands;
extern uint32_t cuiConsole_bStartup;
extern char cuiConsole_aHistory[CUICONSOLE_HISTORY][CUICONSOLE_HISTORY_LEN];
extern int cuiConsole_numHistory;
extern int cuiConsole_historyPos;

// Loads "ui\console.kui", binds its entry line, makes both tables and
// registers every command; 0 when the layout or its entry line is missing
// (the game goes on without a console).
int cuiConsole_Startup();
void cuiConsole_Shutdown();
int cuiConsole_AddCheat(const char* pWord, CuiConsoleFunc pFunc);
int cuiConsole_AddCommand(const char* pWord, CuiConsoleFunc pFunc);
// Runs a player command (the text after a chat line's "*").
int cuiConsole_ExecutePlayerCommand(const char* pLine);
// The entry line's key handling: Escape and "`" close, "[" and "]" walk the
// history, Tab completes the command word.
void cuiConsole_OnKey(UiElement* pElement, int c);
void cuiConsole_Close();
bool cuiConsole_IsOpen();
