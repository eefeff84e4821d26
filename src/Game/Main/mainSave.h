#pragma once
// Saved games: the "SaveGames" folder with its working folder "__Current__"
// (the running game's location state files) and its slot folders, the tagged
// sections every save stream is made of, and the folder work that makes a
// save all-or-nothing.
//
// A slot is written whole into a folder of its own beside it ("SP3.new"),
// every file flushed to the disk, and only then put in the slot's place: the
// old slot is moved aside ("SP3.old"), the new one renamed in and the old one
// removed. A slot found missing with its ".old" beside it (the program was
// stopped between the two renames) is taken back from there, so a reader
// always finds either the old save or the new one, never a mix.

#include <cstddef>
#include <cstdint>

constexpr uint32_t SAVE_MAXSPSLOTS = 30;
constexpr size_t MAINSAVE_TITLE_SIZE = 120;

extern uint32_t mainSave_bRestoring;
extern uint32_t mainSave_bLoadingLocation;
extern uint32_t mainSave_bRestoredEntry;
// Set when a saved game's main file has been read: the scripts it made have
// no timers yet, and the next location state read gives them theirs.
extern uint32_t mainSave_bTimersPending;
// Where the last refused read stopped: the file and the section, for the
// message the player is shown.
extern char mainSave_lastError[256];

int mainSave_Startup();
int mainSave_Shutdown();
// Empty the working folder (made again, empty); the first also makes
// "SaveGames" when missing.
int mainSave_ResetCurrent();
int mainSave_ClearCurrent();

// Writes a section's u32 tag; 1 when it was written.
int mainSave_WriteTag(uint32_t file, uint32_t tag);
// Reads a u32 tag; 1 when it is the expected one. A wrong or missing tag is
// data, not a program fault: it is reported and gives 0.
int mainSave_ReadTag(uint32_t file, uint32_t expectedTag);
// Records why a read was refused ("file: section: what") and prints it.
void mainSave_Refuse(const char* pFile, const char* pSection, const char* pWhat);
// The slot a restore is entering the locations of ("SaveGames\SP2"), empty
// otherwise: its location files are read from their copies in the working
// folder, which the player never chose.
extern char mainSave_restoredSlot[128];
// The name the player knows a file by: while a restore enters its locations
// a file of the working folder is named as the slot's own file of that name;
// any other path stays as it is.
void mainSave_NameForPlayer(const char* pPath, char* out, size_t size);

// The saved file being read now (its path), for the lines a reader tells as
// it passes over a record it cannot take back; null while none is read. It
// is set for as long as a MainSaveReading made with it lives.
extern const char* mainSave_pReading;
struct MainSaveReading {
    explicit MainSaveReading(const char* pPath) : pOuter(mainSave_pReading) { mainSave_pReading = pPath; }
    ~MainSaveReading() { mainSave_pReading = pOuter; }
    MainSaveReading(const MainSaveReading&) = delete;
    MainSaveReading& operator=(const MainSaveReading&) = delete;
    const char* pOuter;
};
// The file being read as the player knows it, to head such a line with; null
// while none is read. One static buffer.
const char* mainSave_ReadingName();

// The working folder of the running game, where the location state files of
// the locations left are kept; the slot folder (SP, or MP while the network
// lobby is open). Both fill one static buffer.
const char* mainSave_GetCurrentDir();
const char* mainSave_GetSlotDir(uint32_t slot);
int mainSave_SlotExists(uint32_t slot);
// The title of "!main.ksg" in the folder, or a message when it does not open.
const char* mainSave_ReadTitle(const char* pFolder);

// Flushes a file written for a save to the disk before it is closed.
int mainSave_Sync(uint32_t file);

// Folder helpers of the save and restore sequences.
int mainSave_RemoveTree(const char* pPath);
// Copies a file, the copy flushed to the disk; 1, or 0 when anything failed
// (a missing source is 0 too: callers test for it first).
int mainSave_CopyFile(const char* pFrom, const char* pTo);
// Puts the finished folder pNew in pSlot's place as described above.
int mainSave_CommitFolder(const char* pNew, const char* pSlot);
// Takes a slot back from its ".old" folder when a commit was cut short.
void mainSave_RecoverSlot(const char* pSlot);
