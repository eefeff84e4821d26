#pragma once
// The game-flow object: engine start-up, the boot movies, opening the game
// modules, one frame per call from the message loop, the game mode and the
// frame flags that pick which steps of a frame run, the one pending request,
// and shutdown. Also the object library's start-up pair.

#include <cstdint>

#include "math/mathMatrix.h"

struct UiFloatText;
struct StdFont;
struct RenderCanvas;
struct CodexScript;
struct GameWorld;
class GameActor;

// Modes and the frame flags each one runs with.
// The UI font slot scene titles are written in.
constexpr uint32_t MAINSEQUENCE_TITLE_FONT_SLOT = 5;

constexpr uint32_t MAINSEQUENCE_MODE_MOVIE = 1;    // full-screen movie
constexpr uint32_t MAINSEQUENCE_MODE_MENU = 2;     // title, menus, lobby
constexpr uint32_t MAINSEQUENCE_MODE_GAME = 3;     // in game
constexpr uint32_t MAINSEQUENCE_MODE_PAUSED = 4;   // in game under a full-screen pane
constexpr uint32_t MAINSEQUENCE_MODE_NETWAIT = 5;  // client waiting for the host to start the scene

constexpr uint32_t MAINSEQUENCE_FLAGS_MOVIE = 0x21;
constexpr uint32_t MAINSEQUENCE_FLAGS_MENU = 0x19;
constexpr uint32_t MAINSEQUENCE_FLAGS_GAME = 0x5F;
constexpr uint32_t MAINSEQUENCE_FLAGS_PAUSED = 0x5B;
constexpr uint32_t MAINSEQUENCE_FLAGS_NETWAIT = 0x51;

// Frame flag bits: the steps of a frame.
constexpr uint32_t MAINSEQUENCE_FRAME_INPUT = 0x1;      // input poll, player control, developer keys (active only)
constexpr uint32_t MAINSEQUENCE_FRAME_CHRONICLE = 0x2;  // things, camera, script timers, conversation, messages
constexpr uint32_t MAINSEQUENCE_FRAME_WORLD = 0x4;      // world drawing and the camera's screen effects (active only)
constexpr uint32_t MAINSEQUENCE_FRAME_SOUND = 0x8;      // listener and mixer
constexpr uint32_t MAINSEQUENCE_FRAME_SCREENS = 0x10;   // game screens update and drawing (active only)
constexpr uint32_t MAINSEQUENCE_FRAME_MOVIE = 0x20;     // full-screen movie sequencer; no present
constexpr uint32_t MAINSEQUENCE_FRAME_NETWORK = 0x40;   // network update, twice a frame

// What the last frame did, in the frame flag bits plus these (diagnostics and tests).
constexpr uint32_t MAINSEQUENCE_STEP_PRESENT = 0x100;
constexpr uint32_t MAINSEQUENCE_STEP_CAPPED = 0x200;   // the frame-rate cap was waited out

// Boot stages.
constexpr uint32_t MAINSEQUENCE_BOOT_START = 0;
constexpr uint32_t MAINSEQUENCE_BOOT_LOGO = 1;
constexpr uint32_t MAINSEQUENCE_BOOT_TRAILER = 2;
constexpr uint32_t MAINSEQUENCE_BOOT_INTRO = 3;
constexpr uint32_t MAINSEQUENCE_BOOT_RUNNING = 4;

constexpr uint32_t MAINSEQUENCE_SAVE_VERSION = 8;

// Requests (MainSequence::request): one waits at a time, run at the end of
// the frame; a later one posted in the same frame replaces it.
constexpr uint32_t MAINSEQUENCE_REQUEST_MAINMENU = 1;
constexpr uint32_t MAINSEQUENCE_REQUEST_SAVEPANE = 2;
constexpr uint32_t MAINSEQUENCE_REQUEST_LOADPANE = 3;
constexpr uint32_t MAINSEQUENCE_REQUEST_TAKEEXIT = 4;
constexpr uint32_t MAINSEQUENCE_REQUEST_CHANGELOCATION = 5;
constexpr uint32_t MAINSEQUENCE_REQUEST_TELEPORT = 6;
constexpr uint32_t MAINSEQUENCE_REQUEST_CHANGECHRONICLE = 7;
constexpr uint32_t MAINSEQUENCE_REQUEST_NEWGAME = 8;
constexpr uint32_t MAINSEQUENCE_REQUEST_RESTORE = 9;
constexpr uint32_t MAINSEQUENCE_REQUEST_SAVE = 10;
constexpr uint32_t MAINSEQUENCE_REQUEST_MULTIPLAYER = 11;
constexpr uint32_t MAINSEQUENCE_REQUEST_LOBBY = 12;
constexpr uint32_t MAINSEQUENCE_REQUEST_ONLINELOGIN = 13;
constexpr uint32_t MAINSEQUENCE_REQUEST_PLAYVIDEO = 14;
constexpr uint32_t MAINSEQUENCE_REQUEST_ADVANCE = 15;
constexpr uint32_t MAINSEQUENCE_REQUEST_ADVANCEJUMP = 16;
constexpr uint32_t MAINSEQUENCE_REQUEST_ENDGAME = 17;

// Reasons of the end-game request.
constexpr uint32_t MAINSEQUENCE_ENDGAME_FINISHED = 1;
constexpr uint32_t MAINSEQUENCE_ENDGAME_PARTYDEAD = 2;
constexpr uint32_t MAINSEQUENCE_ENDGAME_HUMANITY = 3;

// Entry numbers with a meaning of their own.
constexpr int32_t MAINSEQUENCE_ENTRY_RESTORED = -1;
constexpr int32_t MAINSEQUENCE_ENTRY_TELEPORT = -2;

struct MainSequence {
    uint32_t bSceneActive = 0;
    uint32_t saveVersion = MAINSEQUENCE_SAVE_VERSION;
    int32_t jumpLocation = 0;
    int32_t jumpEntry = 0;
    int32_t teleportIndex = -1;
    uint32_t teleportEnd = 0;
    uint32_t teleportPlayer = 0;
    int32_t exitIndex = -1;
    uint32_t saveSlotRequested = 0;
    uint32_t restoreSlotRequested = 0;
    // Why the last saved game asked for was refused, as the key of the
    // player's words for it; null once one is read.
    const char* restoreRefusedWhy = nullptr;
    char chronicleName[32] = "";
    char videoName[128] = "";
    // The script told of the movie's end, by GUID: it may be gone before the request runs.
    uint32_t videoScriptGuid = 0;
    uint32_t videoScriptArg = 0;
    uint32_t videoFlags = 1;
    uint32_t endGameReason = 0;
    uint32_t bCredits = 0;
    int32_t advanceLocation = -1;
    char advanceScene[32] = "";
    int32_t advanceEntry = -1;
    uint32_t advancePlayer = 0;
    uint32_t request = 0;
    uint32_t mode = MAINSEQUENCE_MODE_MOVIE;
    uint32_t frameFlags = MAINSEQUENCE_FLAGS_MOVIE;
    uint32_t bGameOpened = 0;

    // Engine start-up; 0 when the platform settings or the renderer fail.
    int Startup();
    void OpenGame();
    void Frame(uint32_t bInactive);
    void Shutdown();
    void SetMode(uint32_t newMode);
    void Pause();
    void Resume();
    void UpdateMovieSequence();
    // Posts a trip by teleporter: the player arrives at the in-portal of the
    // teleporter when end is nonzero, else at its out-portal. 0 without a
    // running chronicle and scene.
    int Teleport(uint32_t playerGuid, int32_t teleporter, uint32_t end);
    // Runs and clears the pending request.
    void ProcessRequest();

    // Posting. Each stores its arguments and posts its request; indices from
    // scripts and the network are checked, and a bad one posts nothing (0).
    void RequestMainMenu(uint32_t bCredits);
    int TakeExit(uint32_t exit, GameActor* pActor);
    int Jump(uint32_t location, uint32_t entry, uint32_t unused1, uint32_t unused2);
    void ChangeChronicle(const char* pName);
    void RequestRestore(uint32_t slot);
    void RequestSave(uint32_t slot);
    void PlayVideo(const char* pName, uint32_t flags, CodexScript* pScript, uint32_t arg);
    int SetupAdvance(uint32_t location, const char* pScene, int32_t entry);
    void Advance(uint32_t playerGuid);
    void FinishAdvance();
    void EndGame(uint32_t reason);

    // The chronicle flow the requests run.
    int StartChronicle(const char* pName);
    int NewChronicle(const char* pName);
    int StartFromLevel(const char* pLevel, const char* pScene);
    // Back to the main menu with a message naming the file that kept a new
    // game from starting.
    void ReportNewGameFailed();
    int LoadChronicle(const char* pName);
    int EndChronicle();
    int ChangeLocation(uint32_t location, int32_t entry, int32_t teleporter, uint32_t end);
    int EnterLocation(uint32_t location, int32_t entry, int bRestoring, int32_t teleporter, uint32_t end);
    void StartScene(GameWorld* pWorld, int32_t entry);
    void EndScene(GameWorld* pWorld);
    void EndRunningGame();
    int DoTakeExit(uint32_t exit);
    // Loads the location (on a host or alone) and gives the file that keeps
    // the party from standing there: its level or its scene, missing or
    // damaged; null when it can be entered.
    const char* LocationFault(uint32_t location);
    // The party stays where it is: the message box names the file.
    void TellLocationRefused(const char* pFile);
    // Writes the state of the location being left; when that fails the
    // player is told and the party stays (0), since what was done there
    // would be lost on the way back.
    int SaveLocationLeft();
    // Writes a location's state (none in a game without a working folder);
    // one that cannot be written is told to the player. 0 then: whatever
    // needed it written does not go ahead.
    int SaveLocationOrTell(uint32_t location);
    // The file the last refused location named (the new game's box tells it).
    char locationFault[64] = "";
    int DoTeleport(uint32_t playerGuid, int32_t teleporter, uint32_t end);
    int DoEndGame(uint32_t reason);
    int PlayMovie(const char* pName, uint32_t flags, CodexScript* pScript, uint32_t arg);
    int RestartAtReviveLocation();

    // Saved games (mainSaveGame.cpp).
    int SaveGame();
    int RestoreGame();
    int PrepareRestore(uint32_t slot);
    int WriteMainFile(const char* pFolder);
    int ReadMainFile(const char* pFolder);
    // Checks the main file of the folder whole, every section as its reader
    // refuses it, and keeps nothing of it. 0 with the reason given to
    // mainSave_Refuse. pPlaces, when given, takes the levels and scenes of
    // the locations the chronicle names.
    int CheckMainFile(const char* pFolder, struct MainSavedPlaces* pPlaces = nullptr) const;
    // Writes the running game into the slot folder given, all or nothing.
    int SaveInto(const char* pSlotDir);
    // Reads the slot folder into the game. The whole slot is checked first, and
    // a slot refused then leaves the running game as it was; the running game
    // ends only once every check has passed. bEnter: enter the saved location
    // afterwards.
    int RestoreFrom(const char* pSlotDir, int bEnter);
    // Tells the player that the saved game asked for was refused (bWasRunning:
    // a game ran when it was asked for).
    void TellRestoreRefused(int bWasRunning);
    // The player's line for the saved game of the slot just refused: which
    // save it was, as the load screen names it, and why, in the player's words.
    const char* RestoreRefusedText(uint32_t slot) const;
    // The box over the screen that tells the refusal of the slot's saved
    // game: its line, whether the running game was lost, and the file's fault.
    void ShowRestoreRefusedBox(uint32_t slot, int bWasRunning) const;
};

extern MainSequence mainSequence;

extern RenderCanvas* mainSequence_pCanvas;
extern uint32_t mainSequence_bootStage;
extern UiFloatText* mainSequence_pMessage;
extern StdFont* mainSequence_pTitleFont;
// The sound listener's placement (three axes and a position), written by the
// frame's sound step.
extern Matrix34 mainSequence_listener;
// The steps the last frame ran (MAINSEQUENCE_FRAME_* and MAINSEQUENCE_STEP_* bits).
extern uint32_t mainSequence_frameSteps;

void mainSequence_DebugKeys();
// A run of the shutdown, in its order: the role-playing rules, the
// teleporters, the timed messages, the game screens and the foley that
// OpenGame opened.
void mainSequence_ShutdownGameModules();
// A level (its extension made "KIL") for a location; loadFlags 1 leaves its
// static scene out. Null when it cannot be read.
GameWorld* mainSequence_LoadLevel(const char* pLevelFile, uint32_t loadFlags, uint32_t location);
void mainSequence_ReleaseMessage(uint32_t bAlreadyFreed);

int gameLib_Startup();
void gameLib_Shutdown();
extern uint32_t gameLib_bStartup;
