#pragma once
// Program entry, the main window and its procedure, the message loop that
// drives the main sequence's frames, the command line, the install settings
// from the registry, and the player's persisted game options.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/platWindow.h"

// The game's registry key and its version.
constexpr const char* MAINPLATFORM_REGISTRY_KEY = "Software\\Brandholt\\Corvane: The Lirenne - Quellane\\v1.0";
constexpr const char* MAINPLATFORM_REGISTRY_VERSION = "0.1";
constexpr const char* MAINPLATFORM_CLASS_NAME = "Corvane";
constexpr const char* MAINPLATFORM_DEFAULT_CHRONICLE = "vessany.ksc";

constexpr size_t MAINPLATFORM_USERDIR_SIZE = 128;
constexpr size_t MAINPLATFORM_NAME_SIZE = 32;
constexpr size_t MAINPLATFORM_CDPATH_SIZE = 128;

extern void* mainPlatform_hInstance;
extern PlatWindowHandle mainPlatform_hWnd;
extern uint32_t mainPlatform_bActive;
extern uint32_t mainPlatform_bQuit;
extern uint32_t mainPlatform_bSound;
extern uint32_t mainPlatform_bCutscenes;
extern uint32_t mainPlatform_bMd;
extern char mainPlatform_userDir[MAINPLATFORM_USERDIR_SIZE];
extern char mainPlatform_chronicleName[MAINPLATFORM_NAME_SIZE];
extern char mainPlatform_levelName[MAINPLATFORM_NAME_SIZE];
extern char mainPlatform_sceneName[MAINPLATFORM_NAME_SIZE];
extern uint32_t mainPlatform_bChronicleArg;
extern uint32_t mainPlatform_bLevelArg;
extern uint32_t mainPlatform_bSceneArg;
extern uint32_t mainPlatform_bStartChronicle;
extern uint32_t mainPlatform_bStartLevel;
extern uint32_t mainPlatform_bStartScene;
extern uint32_t mainPlatform_bAutoStart;
extern uint32_t mainPlatform_debugFlags;
extern uint32_t mainPlatform_combatFlags;
extern uint32_t mainPlatform_minFrameMs;
extern uint32_t mainPlatform_installType;
extern char mainPlatform_cdPath[MAINPLATFORM_CDPATH_SIZE];

// Returns the process exit code: 0 after a normal quit, 1 when start-up fails
// or a copy of the program already runs.
int WinMain(void* hInstance, void* hPrevInstance, const char* pCmdLine, int nShowCmd);
intptr_t mainPlatform_WindowProc(PlatWindowHandle hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam);

// One turn of the message loop: every waiting message dispatched, or else
// one frame (active window, or a network session running), or a short rest.
// 1 when the quit message was taken (then *pExitCode holds its code).
int mainPlatform_RunLoopOnce(int* pExitCode);

// How the desktop's pointer drives the game's cursor: its own position in a
// window, its movement (times "[mouse] sensitivity") full screen.
void mainPlatform_ApplyPointerSettings();
// Frames are paced to the display's rate, menus to a lower one ("[frame]
// rate" and "menuRate"); nothing is paced until the settings are applied,
// which the program does once its window is up.
extern uint32_t mainPlatform_frameRate;
extern uint32_t mainPlatform_menuFrameRate;
void mainPlatform_ApplyFrameSettings();
void mainPlatform_PaceFrame();
void mainPlatform_ResetStartup();
// A word that is no option is named on the error stream; "--help" (or -h,
// -?, /?) ends the parse, the program having printed the usage and ended.
void mainPlatform_ParseCommandLine(const char* pCmdLine);
void mainPlatform_PrintUsage(FILE* pOut);
// 1 when a word of the line asks for the usage.
int mainPlatform_AsksHelp(const char* pCmdLine);
// 1 when the usage text has a line for the switch (without its '-').
int mainPlatform_UsageNames(const char* pName);
void mainPlatform_SetDefaultChronicle();
// When no chronicle was named and the default one is not in the data, the
// data's only chronicle is taken in its place (said on the error stream).
void mainPlatform_FindDefaultChronicle();
int mainPlatform_Start();
void mainPlatform_Stop();
PlatWindowHandle mainPlatform_GetWindow();
// Shows the localized text of key, filled with the arguments (the string
// table's argument text), cut to 512 characters, in a box with the error icon.
void mainPlatform_ErrorBox(const char* pKey, const char* pArguments);
// There are no drive letters here: always finds none (an empty string).
void mainPlatform_FindCDDrive(char* pBuffer);

// gameOptions word 0
constexpr uint32_t GAMEOPTIONS_FORCESUBTITLES = 0x1;
constexpr uint32_t GAMEOPTIONS_NOBLOOD = 0x2;
constexpr uint32_t GAMEOPTIONS_REPEATATTACK = 0x4;
constexpr uint32_t GAMEOPTIONS_AUTOSLEW = 0x8;
constexpr uint32_t GAMEOPTIONS_MOUSEPITCH = 0x10;
constexpr uint32_t GAMEOPTIONS_BACKPACKAUTOLOAD = 0x20;
constexpr uint32_t GAMEOPTIONS_CONSOLE = 0x40;
constexpr uint32_t GAMEOPTIONS_DEVMODE = 0x80;
constexpr uint32_t GAMEOPTIONS_BLOODLOCK = 0x100;
// gameOptions word 1
constexpr uint32_t GAMEOPTIONS_USEQUICKDISC = 0x1;
constexpr uint32_t GAMEOPTIONS_USEQUICKITEMS = 0x2;
constexpr uint32_t GAMEOPTIONS_CASTHEALING = 0x4;
constexpr uint32_t GAMEOPTIONS_CASTBUFF = 0x8;
constexpr uint32_t GAMEOPTIONS_CASTDAMAGE = 0x10;
constexpr uint32_t GAMEOPTIONS_CASTSPECIAL = 0x20;

constexpr uint32_t GAMEOPTIONS_DEFAULT_FLAGS0 = 0x34;
constexpr uint32_t GAMEOPTIONS_DEFAULT_FLAGS1 = 0x3C;

struct GameOptions {
    uint32_t flags[2] = {GAMEOPTIONS_DEFAULT_FLAGS0, GAMEOPTIONS_DEFAULT_FLAGS1};

    GameOptions() = default;
    // Reads the twelve keys of section "gameOptions", each with the bit's
    // current value as its default, then ApplyControls.
    void Load();
    void Save() const;
    // Word 1 into the AI's main flags.
    void ApplyControls() const;
};

extern GameOptions gameOptions;
