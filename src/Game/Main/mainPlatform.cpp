#include "Game/Main/mainPlatform.h"

#include "Game/AI/aiMain.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Gameutil/gameString.h"
#include "Render/renderOptions.h"
#include "UI/uiMain.h"
#include "base/stdDir.h"
#include "base/stdFile.h"
#include "base/stdIni.h"
#include "base/stdPath.h"
#include "platform/platInput.h"
#include "base/stdInput.h"
#include "base/stdPlatform.h"
#include "base/stdRegistry.h"
#include "platform/platMessageBox.h"
#include "platform/platProfile.h"
#include "platform/platTime.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

void* mainPlatform_hInstance = nullptr;
PlatWindowHandle mainPlatform_hWnd = nullptr;
uint32_t mainPlatform_bActive = 0;
uint32_t mainPlatform_bQuit = 0;
uint32_t mainPlatform_bSound = 1;
uint32_t mainPlatform_bCutscenes = 1;
uint32_t mainPlatform_bMd = 0;
char mainPlatform_userDir[MAINPLATFORM_USERDIR_SIZE];
char mainPlatform_chronicleName[MAINPLATFORM_NAME_SIZE];
char mainPlatform_levelName[MAINPLATFORM_NAME_SIZE];
char mainPlatform_sceneName[MAINPLATFORM_NAME_SIZE];
uint32_t mainPlatform_bChronicleArg = 0;
uint32_t mainPlatform_bLevelArg = 0;
uint32_t mainPlatform_bSceneArg = 0;
uint32_t mainPlatform_bStartChronicle = 0;
uint32_t mainPlatform_bStartLevel = 0;
uint32_t mainPlatform_bStartScene = 0;
uint32_t mainPlatform_bAutoStart = 0;
uint32_t mainPlatform_debugFlags = 24;
uint32_t mainPlatform_combatFlags = 0;
uint32_t mainPlatform_minFrameMs = 0;
uint32_t mainPlatform_installType = 2;
char mainPlatform_cdPath[MAINPLATFORM_CDPATH_SIZE];

GameOptions gameOptions;

namespace {

// The ini file's NoBlood while the registry's blood lock overrides it.
uint32_t mainPlatform_bChosenNoBlood = 0;

// ---------------------------------------------------------------------------
// Command line

// Splits the line the way the option parser reads it: the next token ends
// at any of the given separators.
struct MainPlatformTokens {
    const char* p;
    char token[512];

    explicit MainPlatformTokens(const char* line) : p(line ? line : "") { token[0] = '\0'; }

    bool Next(const char* separators)
    {
        while (*p && strchr(separators, *p)) ++p;
        if (!*p) return false;
        size_t n = 0;
        if (*p == '"') {
            // A quoted token (main quotes every argument that holds a
            // separator) runs to the closing quote; inside it a backslash before
            // a quote or a backslash makes that character plain.
            for (++p; *p && *p != '"'; ++p) {
                if (*p == '\\' && (p[1] == '"' || p[1] == '\\')) ++p;
                if (n + 1 < sizeof token) token[n++] = *p;
            }
            if (*p == '"') ++p;
            token[n] = '\0';
            return true;
        }
        while (*p && !strchr(separators, *p)) {
            if (n + 1 < sizeof token) token[n++] = *p;
            ++p;
        }
        token[n] = '\0';
        return true;
    }
};

constexpr const char* MAINPLATFORM_SEP_OPTION = " \t";
constexpr const char* MAINPLATFORM_SEP_ARG = " \t\r\n";

bool mainPlatform_NameEquals(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
        char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y) return false;
        if (!x) return true;
    }
}

enum MainPlatformOption {
    OPT_NONE,
    OPT_DEVMODE,
    OPT_CONSOLE,
    OPT_USER,
    OPT_LEVEL,
    OPT_SCENE,
    OPT_CHRON,
    OPT_AUTO,
    OPT_NOSOUND,
    OPT_NOCUTSCENES,
    OPT_MD,
};

struct MainPlatformOptionName {
    const char* name;
    MainPlatformOption option;
};

// The options this module keeps; the render options' own switches are the
// render options module's (renderOptions_CommandLineArgCount).
const MainPlatformOptionName MAINPLATFORM_OPTIONS[] = {
    {"devmode", OPT_DEVMODE}, {"console", OPT_CONSOLE},     {"user", OPT_USER},   {"level", OPT_LEVEL},
    {"scene", OPT_SCENE},     {"chron", OPT_CHRON},         {"auto", OPT_AUTO},   {"nosound", OPT_NOSOUND},
    {"nocutscenes", OPT_NOCUTSCENES}, {"md", OPT_MD},
};

// What each switch does, as the usage text tells it; every switch of either
// table has a line here (a test holds them together).
struct MainPlatformUsageLine {
    const char* name;
    const char* args;
    const char* what;
};
const MainPlatformUsageLine MAINPLATFORM_USAGE[] = {
    {"chron", "FILE", "the chronicle a new game enters (Chronicles/FILE)"},
    {"level", "FILE", "start in this level"},
    {"scene", "FILE", "start in this scene"},
    {"auto", "", "skip the main menu: straight into a new game"},
    {"user", "FOLDER", "keep saved games and characters in FOLDER"},
    {"nosound", "", "run silent"},
    {"nocutscenes", "", "play no movies"},
    {"devmode", "", "developer mode"},
    {"console", "", "allow the console"},
    {"md", "", "start with the other player template"},
    {"window", "", "play in a window"},
    {"full", "", "play full screen"},
    {"size", "W H", "the screen size in pixels"},
    {"depth", "BITS", "the colour depth"},
    {"32", "", "32-bit colour"},
    {"gamma", "G", "gamma, 0.5 to 2.0"},
    {"novsync", "", "do not wait for the display's vertical sync"},
    {"nofog", "", "draw no fog"},
    {"vertexLight", "", "light by vertex, not by light map"},
    {"zbuffer", "", "draw without a depth buffer"},
    {"tl", "", "transform and light in the driver"},
    {"shadowDetail", "MODE DETAIL HEIGHT MAX FULL", "how shadows are drawn, and how far"},
    {"modellod", "SCALE", "the models' level-of-detail scale"},
    {"board", "N", "the display device"},
    {"render", "DRIVER", "the raster driver's library"},
    {"maxmip", "SIZE", "the largest texture size kept"},
    {"skipmip", "N", "texture detail levels skipped"},
};

MainPlatformOption mainPlatform_FindOption(const char* name)
{
    for (const MainPlatformOptionName& o : MAINPLATFORM_OPTIONS)
        if (mainPlatform_NameEquals(name, o.name)) return o.option;
    return OPT_NONE;
}

void mainPlatform_CopyArg(char* dst, size_t size, const char* src)
{
    snprintf(dst, size, "%s", src);
}

// ---------------------------------------------------------------------------
// Game options

struct GameOptionsKey {
    uint32_t word;
    uint32_t bit;
    const char* key;
};

const GameOptionsKey GAMEOPTIONS_KEYS[] = {
    {0, GAMEOPTIONS_FORCESUBTITLES, "ForceSubtitles"},
    {0, GAMEOPTIONS_NOBLOOD, "NoBlood"},
    {0, GAMEOPTIONS_REPEATATTACK, "RepeatAttack"},
    {0, GAMEOPTIONS_AUTOSLEW, "AutoSlew"},
    {0, GAMEOPTIONS_MOUSEPITCH, "MousePitch"},
    {0, GAMEOPTIONS_BACKPACKAUTOLOAD, "BackpackAutoLoad"},
    {1, GAMEOPTIONS_USEQUICKDISC, "UseQuickDisc"},
    {1, GAMEOPTIONS_USEQUICKITEMS, "UseQuickItems"},
    {1, GAMEOPTIONS_CASTHEALING, "CastHealing"},
    {1, GAMEOPTIONS_CASTBUFF, "CastBuff"},
    {1, GAMEOPTIONS_CASTDAMAGE, "CastDamage"},
    {1, GAMEOPTIONS_CASTSPECIAL, "CastSpecial"},
};

// Cursor rule: the system cursor stays hidden at a display count of exactly
// -1; the game draws its own.
void mainPlatform_HideSystemCursor()
{
    while (platWindow_ShowCursor(false) > -1) {
    }
    while (platWindow_GetCursorCount() < -1) platWindow_ShowCursor(true);
}

}  // namespace

void GameOptions::Load()
{
    StdIniReadBatch batch;  // the file is read once for all the values
    StdIni ini("gameOptions");
    for (const GameOptionsKey& k : GAMEOPTIONS_KEYS) {
        bool on = ini.GetBool(k.key, (flags[k.word] & k.bit) != 0);
        if (on) flags[k.word] |= k.bit;
        else flags[k.word] &= ~k.bit;
    }
    ApplyControls();
}

void GameOptions::Save() const
{
    StdIni ini("gameOptions");
    for (const GameOptionsKey& k : GAMEOPTIONS_KEYS) {
        bool on = (flags[k.word] & k.bit) != 0;
        // The install's blood lock holds for the run only: the player's own
        // choice is what the file keeps.
        if (k.word == 0 && k.bit == GAMEOPTIONS_NOBLOOD && (flags[0] & GAMEOPTIONS_BLOODLOCK))
            on = mainPlatform_bChosenNoBlood != 0;
        ini.SetBool(k.key, on);
    }
}

void GameOptions::ApplyControls() const
{
    struct Bit {
        uint32_t option;
        uint32_t aiFlag;
        bool bSetWhenOn;
    };
    static const Bit BITS[] = {
        {GAMEOPTIONS_USEQUICKDISC, AIMAIN_FLAG_QUICKDISC, true},
        {GAMEOPTIONS_USEQUICKITEMS, AIMAIN_FLAG_QUICKITEMS, true},
        {GAMEOPTIONS_CASTHEALING, AIMAIN_FLAG_NOCASTHEALING, false},
        {GAMEOPTIONS_CASTBUFF, AIMAIN_FLAG_NOCASTBUFF, false},
        {GAMEOPTIONS_CASTDAMAGE, AIMAIN_FLAG_NOCASTDAMAGE, false},
        {GAMEOPTIONS_CASTSPECIAL, AIMAIN_FLAG_NOCASTSPECIAL, false},
    };
    for (const Bit& b : BITS) {
        bool on = (flags[1] & b.option) != 0;
        if (on == b.bSetWhenOn) aiMain_dwMainFlags |= b.aiFlag;
        else aiMain_dwMainFlags &= ~b.aiFlag;
    }
}

void mainPlatform_ResetStartup()
{
    mainPlatform_bChronicleArg = 0;
    mainPlatform_bLevelArg = 0;
    mainPlatform_bSceneArg = 0;
    mainPlatform_userDir[0] = '\0';
    mainPlatform_bStartChronicle = 0;
    mainPlatform_bStartLevel = 0;
    mainPlatform_bStartScene = 0;
    mainPlatform_bAutoStart = 0;
    mainPlatform_combatFlags = 0;
    mainPlatform_minFrameMs = 0;
    mainPlatform_debugFlags = 24;
    mainPlatform_bSound = 1;
    mainPlatform_bCutscenes = 1;
    mainPlatform_bMd = 0;
    mainPlatform_frameRate = 0;
    mainPlatform_menuFrameRate = 0;
    mainPlatform_chronicleName[0] = '\0';
    mainPlatform_levelName[0] = '\0';
    mainPlatform_sceneName[0] = '\0';
    // The game options start from their defaults: the command line and then
    // the options file change them, and bits the file does not name keep
    // what they had.
    gameOptions = GameOptions{};
    mainPlatform_bChosenNoBlood = 0;
    renderOptions.Load();
}

static bool mainPlatform_IsHelp(const char* pToken)
{
    return mainPlatform_NameEquals(pToken, "--help") || mainPlatform_NameEquals(pToken, "-help") ||
           mainPlatform_NameEquals(pToken, "-h") || mainPlatform_NameEquals(pToken, "-?") ||
           mainPlatform_NameEquals(pToken, "/?");
}

// A word that is no option ends what is read of the line, as it always has;
// the player is told which word it was, so a typing slip is not silent.
static void mainPlatform_ReportUnknown(const char* pToken)
{
    fprintf(stderr, "corvane: unknown option \"%.64s\": it and the rest of the command line are ignored "
                    "(corvane --help lists the options)\n", pToken);
}

void mainPlatform_PrintUsage(FILE* pOut)
{
    fprintf(pOut, "Usage: corvane [options]\n"
                  "Run in the game's data folder. Options (a leading - or /, any case):\n");
    for (const MainPlatformUsageLine& u : MAINPLATFORM_USAGE) {
        char left[64];
        snprintf(left, sizeof left, "-%s%s%s", u.name, u.args[0] ? " " : "", u.args);
        fprintf(pOut, "  %-36s %s\n", left, u.what);
    }
    fprintf(pOut, "  %-36s %s\n", "--help", "this text");
}

int mainPlatform_AsksHelp(const char* pCmdLine)
{
    MainPlatformTokens t(pCmdLine);
    while (t.Next(MAINPLATFORM_SEP_OPTION))
        if (mainPlatform_IsHelp(t.token)) return 1;
    return 0;
}

int mainPlatform_UsageNames(const char* pName)
{
    for (const MainPlatformUsageLine& u : MAINPLATFORM_USAGE)
        if (mainPlatform_NameEquals(u.name, pName)) return 1;
    return 0;
}

void mainPlatform_ParseCommandLine(const char* pCmdLine)
{
    MainPlatformTokens t(pCmdLine);
    while (t.Next(MAINPLATFORM_SEP_OPTION)) {
        // The usage was told before the start (mainPlatform_AsksHelp).
        if (mainPlatform_IsHelp(t.token)) return;
        if (t.token[0] != '-' && t.token[0] != '/') {
            mainPlatform_ReportUnknown(t.token);
            return;
        }
        char name[64];
        if (strlen(t.token + 1) >= sizeof name) {  // too long to be an option
            mainPlatform_ReportUnknown(t.token);
            return;
        }
        memcpy(name, t.token + 1, strlen(t.token + 1) + 1);

        MainPlatformOption option = mainPlatform_FindOption(name);
        if (option == OPT_NONE) {
            int count = renderOptions_CommandLineArgCount(name);
            if (count < 0) {  // no option: the rest of the line is ignored
                mainPlatform_ReportUnknown(t.token);
                return;
            }
            // "-gamma" reads its argument up to a blank or tab only.
            const char* sep = mainPlatform_NameEquals(name, "gamma") ? MAINPLATFORM_SEP_OPTION : MAINPLATFORM_SEP_ARG;
            char args[8][512];
            const char* argv[8];
            int n = 0;
            while (n < count && n < 8 && t.Next(sep)) {
                snprintf(args[n], sizeof args[n], "%s", t.token);
                argv[n] = args[n];
                ++n;
            }
            renderOptions_ApplyCommandLine(name, argv, n);
            continue;
        }

        switch (option) {
            case OPT_DEVMODE: gameOptions.flags[0] |= GAMEOPTIONS_DEVMODE; break;
            case OPT_CONSOLE: gameOptions.flags[0] |= GAMEOPTIONS_CONSOLE; break;
            case OPT_USER:
                // A folder cut to fit would be some other folder: one too long is not taken.
                if (t.Next(MAINPLATFORM_SEP_OPTION) && strlen(t.token) < sizeof mainPlatform_userDir)
                    mainPlatform_CopyArg(mainPlatform_userDir, sizeof mainPlatform_userDir, t.token);
                break;
            case OPT_LEVEL:
                if (t.Next(MAINPLATFORM_SEP_OPTION)) {
                    mainPlatform_CopyArg(mainPlatform_levelName, sizeof mainPlatform_levelName, t.token);
                    mainPlatform_bLevelArg = 1;
                }
                break;
            case OPT_SCENE:
                if (t.Next(MAINPLATFORM_SEP_ARG)) {
                    mainPlatform_CopyArg(mainPlatform_sceneName, sizeof mainPlatform_sceneName, t.token);
                    mainPlatform_bSceneArg = 1;
                }
                break;
            case OPT_CHRON:
                if (t.Next(MAINPLATFORM_SEP_ARG)) {
                    mainPlatform_CopyArg(mainPlatform_chronicleName, sizeof mainPlatform_chronicleName, t.token);
                    mainPlatform_bChronicleArg = 1;
                }
                break;
            case OPT_AUTO: mainPlatform_bAutoStart = 1; break;
            case OPT_NOSOUND: mainPlatform_bSound = 0; break;
            case OPT_NOCUTSCENES: mainPlatform_bCutscenes = 0; break;
            case OPT_MD: mainPlatform_bMd = 1; break;
            case OPT_NONE: break;
        }
    }
}

void mainPlatform_SetDefaultChronicle()
{
    if (!mainPlatform_bChronicleArg && !mainPlatform_bLevelArg && !mainPlatform_bSceneArg) {
        snprintf(mainPlatform_chronicleName, sizeof mainPlatform_chronicleName, "%s", MAINPLATFORM_DEFAULT_CHRONICLE);
        mainPlatform_bStartChronicle = 1;
        return;
    }
    mainPlatform_bStartChronicle = mainPlatform_bChronicleArg;
    mainPlatform_bStartLevel = mainPlatform_bLevelArg;
    mainPlatform_bStartScene = mainPlatform_bSceneArg;
    if (!mainPlatform_bChronicleArg && !mainPlatform_bLevelArg) mainPlatform_bAutoStart = 0;
}

void mainPlatform_FindDefaultChronicle()
{
    // Only a chronicle nobody named is looked for: one given on the command
    // line is the player's choice, found or not.
    if (mainPlatform_bChronicleArg || mainPlatform_bLevelArg || mainPlatform_bSceneArg) return;
    if (!mainPlatform_bStartChronicle) return;
    if (stdFile_Exists(mainPlatform_chronicleName, FILE_CATEGORY_CHRONICLES)) return;
    // A data tree that holds one chronicle under another name (a mod's, the
    // sample) is played without naming it; with several the player chooses.
    const int n = stdFile_ListByExtension("Chronicles", "ksc");
    if (n == 1) {
        char name[MAINPLATFORM_NAME_SIZE];
        const char* listed = stdPath_GetBaseName(stdFile_aListNames[0]);
        if (strlen(listed) < sizeof name) {
            fprintf(stderr, "corvane: there is no chronicle %s; a new game enters %s, the data's one chronicle\n",
                    mainPlatform_chronicleName, listed);
            mainPlatform_CopyArg(mainPlatform_chronicleName, sizeof mainPlatform_chronicleName, listed);
            return;
        }
    }
    if (n > 1)
        fprintf(stderr, "corvane: there is no chronicle %s; -chron names one of the %d in Chronicles\n",
                mainPlatform_chronicleName, n);
}

void mainPlatform_ErrorBox(const char* pKey, const char* pArguments)
{
    char text[513];
    // The filled text is data, never a format.
    snprintf(text, sizeof text, "%s", gameString_Format(pKey, pArguments));
    platMessageBox_Show(text, MAINPLATFORM_CLASS_NAME, PLATMESSAGEBOX_ERROR);
}

void mainPlatform_FindCDDrive(char* pBuffer)
{
    if (pBuffer) pBuffer[0] = '\0';
}

int mainPlatform_Start()
{
    stdRegistry_Open(PLATREGISTRY_HKEY_LOCAL_MACHINE, MAINPLATFORM_REGISTRY_KEY, MAINPLATFORM_REGISTRY_VERSION);

    mainPlatform_installType = static_cast<uint32_t>(stdRegistry_GetInt("InstallType", 2));
    char drive[MAINPLATFORM_CDPATH_SIZE] = "";
    stdRegistry_GetString("CDDrive", drive, sizeof drive, "");
    if (!drive[0]) mainPlatform_FindCDDrive(drive);
    // A drive text of up to 127 characters and "\Setup" need not fit the
    // 128-character path; a cut path would name some other folder, so it is
    // left empty then.
    int n = snprintf(mainPlatform_cdPath, sizeof mainPlatform_cdPath, "%s\\Setup", drive);
    if (n < 0 || static_cast<size_t>(n) >= sizeof mainPlatform_cdPath) mainPlatform_cdPath[0] = '\0';

    if (mainPlatform_installType != 2 && mainPlatform_cdPath[0]) stdFile_SetCDRoot(mainPlatform_cdPath, 1);

    if (stdRegistry_GetInt("NoBlood", 0) != 0) {
        mainPlatform_bChosenNoBlood = (gameOptions.flags[0] & GAMEOPTIONS_NOBLOOD) ? 1 : 0;
        gameOptions.flags[0] |= GAMEOPTIONS_NOBLOOD | GAMEOPTIONS_BLOODLOCK;
    }

    if (mainPlatform_userDir[0] && stdDir_Exists(mainPlatform_userDir)) stdFile_SetExtraRoot(mainPlatform_userDir);

    // Tables named "_*" replace texts of the standard tables. The listing is
    // copied first: loading may list files again.
    std::vector<std::string> tables;
    int listed = stdFile_ListByExtension("strings", "kls");
    for (int i = 0; i < listed && i < static_cast<int>(STDFILE_MAX_LIST); ++i)
        if (stdFile_aListNames[i][0] == '_') tables.emplace_back(stdFile_aListNames[i]);
    for (const std::string& t : tables) gameString_LoadFile(t.c_str());
    return 1;
}

void mainPlatform_Stop()
{
    stdRegistry_Close();
    platProfile_Shutdown();
    stdIni_Shutdown();
}

PlatWindowHandle mainPlatform_GetWindow()
{
    return mainPlatform_hWnd;
}

intptr_t mainPlatform_WindowProc(PlatWindowHandle hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
        case PLATWINDOW_WM_DESTROY:
            platWindow_PostQuitMessage(0);
            return 0;
        case PLATWINDOW_WM_ACTIVATE:
            if ((wParam & 0xFFFF) != 0 && ((wParam >> 16) & 0xFFFF) == 0) {
                mainPlatform_bActive = 1;
                stdInput_Acquire();
            } else {
                mainPlatform_bActive = 0;
            }
            return 0;
        case PLATWINDOW_WM_SETCURSOR:
            mainPlatform_HideSystemCursor();
            return 0;
        case PLATWINDOW_WM_CHAR:
            uiMain_HandleEvent(UIEVENT_CHAR, static_cast<int>(wParam));
            mainPlatform_HideSystemCursor();
            return 0;
        case PLATWINDOW_WM_SYSCOMMAND:
            if (wParam != PLATWINDOW_SC_MINIMIZE && wParam != PLATWINDOW_SC_SCREENSAVE &&
                wParam != PLATWINDOW_SC_TASKLIST)
                platWindow_DefWindowProc(hWnd, message, wParam, lParam);
            mainPlatform_HideSystemCursor();
            return 0;
        case PLATWINDOW_WM_POWERBROADCAST:
            if (wParam == PLATWINDOW_PBT_APMQUERYSUSPEND) return PLATWINDOW_BROADCAST_QUERY_DENY;
            mainPlatform_HideSystemCursor();
            return 0;
        default: return platWindow_DefWindowProc(hWnd, message, wParam, lParam);
    }
}

int mainPlatform_RunLoopOnce(int* pExitCode)
{
    PlatWindowMsg msg{};
    if (platWindow_PeekMessage(&msg, false)) {
        while (platWindow_PeekMessage(&msg, true)) {
            if (msg.message == PLATWINDOW_WM_QUIT) {
                mainPlatform_bQuit = 1;
                // A quit during the boot movies, before the game opened, has nothing to shut down.
                if (mainSequence.bGameOpened) mainSequence.Shutdown();
                if (pExitCode) *pExitCode = static_cast<int>(msg.wParam);
                return 1;
            }
            platWindow_DispatchMessage(&msg);
        }
    } else if (mainPlatform_bActive) {
        mainSequence.Frame(0);
        mainPlatform_PaceFrame();
    } else if (netGame.Local().state != 0) {
        mainSequence.Frame(1);
    } else {
        // Nothing to do until a message comes: give the processor back
        // rather than spin at full speed while the window is in the background.
        platTime_Sleep(1);
    }
    return 0;
}

namespace {

// Every early return says why on the error stream, in one line: nothing else
// would tell the player, since the window is not up yet or is gone.
int mainPlatform_Fail(const char* pWhy)
{
    fprintf(stderr, "corvane: %s\n", pWhy);
    return 1;
}

}  // namespace

uint32_t mainPlatform_frameRate = 0;
uint32_t mainPlatform_menuFrameRate = 0;

void mainPlatform_ApplyFrameSettings()
{
    // A display that gives no vertical sync would have the loop draw as fast
    // as it can, a whole core or more for a still menu: frames are paced to
    // the display's rate ("[frame] rate" sets another, 0 the display's), and
    // menus, which change only when the player acts, to a lower one.
    StdIni ini("frame");
    int32_t rate = ini.GetInt("rate", 0);
    if (rate <= 0) rate = platWindow_GetRefreshRate();
    if (rate <= 0) rate = 60;
    if (rate > 1000) rate = 1000;
    int32_t menu = ini.GetInt("menuRate", 30);
    if (menu <= 0 || menu > rate) menu = rate;
    mainPlatform_frameRate = static_cast<uint32_t>(rate);
    mainPlatform_menuFrameRate = static_cast<uint32_t>(menu);
}

void mainPlatform_PaceFrame()
{
    if (!mainPlatform_frameRate) return;
    const bool bMenu = mainSequence.mode == MAINSEQUENCE_MODE_MENU;
    platTime_PaceFrame(bMenu ? mainPlatform_menuFrameRate : mainPlatform_frameRate);
}

void mainPlatform_ApplyPointerSettings()
{
    // In a window the game's cursor is the desktop's pointer, wherever it is
    // and at its speed; full screen holds the pointer, so that turning the
    // camera against an edge goes on for as long as the mouse moves.
    // "[mouse] pointer=relative" holds it in a window too.
    StdIni ini("mouse");
    char pointer[16];
    ini.GetString("pointer", pointer, sizeof pointer, "auto");
    const bool bWindow = (renderOptions.renderFlags & RENDER_FLAG_WINDOWED) != 0;
    const bool bRelative = !bWindow || mainPlatform_NameEquals(pointer, "relative");
    platInput_SetPointerMode(bRelative ? PLATINPUT_POINTER_RELATIVE : PLATINPUT_POINTER_ABSOLUTE);
    platInput_SetSensitivity(ini.GetFloat("sensitivity", 1.0f));
}

namespace {

int mainPlatform_Run(void* hInstance, const char* pCmdLine)
{
    char why[1024];
    // The usage is told before anything starts: no window, no lock, so it
    // answers while another copy runs or with no display at all.
    if (mainPlatform_AsksHelp(pCmdLine)) {
        mainPlatform_PrintUsage(stdout);
        return 0;
    }
    mainPlatform_hInstance = hInstance;
    if (!platWindow_RegisterClass(MAINPLATFORM_CLASS_NAME, mainPlatform_WindowProc))
        return mainPlatform_Fail("the window class could not be registered");
    switch (platWindow_AcquireInstanceLock(MAINPLATFORM_CLASS_NAME)) {
        case PLATWINDOW_LOCK_BUSY:
            snprintf(why, sizeof why, "another copy is running on this display (it holds %s)",
                     platWindow_GetLockPath().c_str());
            return mainPlatform_Fail(why);
        case PLATWINDOW_LOCK_UNAVAILABLE:
            fprintf(stderr, "corvane: no lock file could be made (%s); a second copy will not be noticed\n",
                    platWindow_GetLockFailures().c_str());
            break;
        default:
            if (!platWindow_GetLockFailures().empty())
                fprintf(stderr, "corvane: the lock file could not be made (%s); using %s instead\n",
                        platWindow_GetLockFailures().c_str(), platWindow_GetLockPath().c_str());
            break;
    }

    stdIni_RepairFile();
    mainPlatform_ResetStartup();
    mainPlatform_ParseCommandLine(pCmdLine);
    mainPlatform_SetDefaultChronicle();

    // A window that is never shown is never activated, and an inactive
    // window runs no frame: without a display to show it on the program
    // would wait for ever.
    const char* video = platWindow_VideoDriver();
    if (!video) {
        snprintf(why, sizeof why, "the window system could not be started: %s", platWindow_LastError());
        return mainPlatform_Fail(why);
    }
    if (!platWindow_VideoDriverShows(video)) {
        // Asked for, or taken by SDL because no display would open.
        const char* asked = getenv("SDL_VIDEODRIVER");
        const char* display = getenv("DISPLAY");
        if (asked && strstr(asked, video))
            snprintf(why, sizeof why, "no usable video device: the \"%s\" video driver shows nothing", video);
        else
            snprintf(why, sizeof why, "no usable video device: no display could be opened (DISPLAY \"%s\"), and \"%s\" shows nothing",
                     display ? display : "", video);
        return mainPlatform_Fail(why);
    }
    if (renderOptions.screenWidth == 0 || renderOptions.screenHeight == 0) {
        snprintf(why, sizeof why, "the screen size %ux%u is not usable", unsigned(renderOptions.screenWidth),
                 unsigned(renderOptions.screenHeight));
        return mainPlatform_Fail(why);
    }
    mainPlatform_hWnd = platWindow_Create(MAINPLATFORM_CLASS_NAME, 0, 0, renderOptions.screenWidth,
                                          renderOptions.screenHeight);
    if (!mainPlatform_hWnd) {
        snprintf(why, sizeof why, "the %ux%u window could not be made: %s", unsigned(renderOptions.screenWidth),
                 unsigned(renderOptions.screenHeight), platWindow_LastError());
        return mainPlatform_Fail(why);
    }
    stdPlatform_SetMainWindow(mainPlatform_hWnd);
    stdPlatform_SetInstance(mainPlatform_hInstance);

    // The pointer's mode before the start-up, which takes a while with the
    // window up: motion that comes meanwhile (the window shown under the
    // pointer) is read as the pointer's place in a window, not as counts,
    // which put the cursor in the screen's far corner.
    mainPlatform_ApplyPointerSettings();
    if (!mainSequence.Startup()) return 1;
    mainPlatform_ApplyFrameSettings();
    mainPlatform_FindDefaultChronicle();
    // The raster driver shows the window when it sets the display mode; a
    // driver that draws off screen leaves it hidden, and a hidden window never
    // becomes active, so make sure it is shown.
    platWindow_Show(mainPlatform_hWnd);

    mainPlatform_bQuit = 0;
    int exitCode = 0;
    while (!mainPlatform_RunLoopOnce(&exitCode)) {
    }
    return exitCode;
}

}  // namespace

int WinMain(void* hInstance, void* hPrevInstance, const char* pCmdLine, int nShowCmd)
{
    (void)hPrevInstance;
    (void)nShowCmd;
    int code = mainPlatform_Run(hInstance, pCmdLine);
    // The window system is let go of here, once, whatever way the run ended.
    platWindow_Shutdown();
    mainPlatform_hWnd = nullptr;
    return code;
}
