/*
 * Keeps the saved-game folders: a working folder for the game in progress, one folder per numbered
 * slot, and the swap that puts a finished save into its slot. Start-up makes the root and empties
 * the working folder, and until then the calls that empty it leave the disk alone. A swap that
 * stops half-way leaves a ".old" folder, which the slot check settles before it answers. Readers
 * report trouble through one shared error text that grows from the inside outwards, with
 * working-folder paths shown as the slot they were restored from.
 */
#include "Game/Main/mainSave.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Game/Net/netGame.h"
#include "Game/Net/netLobby.h"
#include "base/stdBytes.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdString.h"
#include "platform/platFile.h"

uint32_t mainSave_bRestoring = 0;
uint32_t mainSave_bLoadingLocation = 0;
uint32_t mainSave_bRestoredEntry = 0;
uint32_t mainSave_bTimersPending = 0;
char mainSave_lastError[256] = "";
// While this is empty, paths in the working folder are shown to the player unchanged.
char mainSave_restoredSlot[128] = "";
// Only the pointer is kept, so the string must stay alive until this is set back to null.
const char* mainSave_pReading = nullptr;

namespace {

constexpr const char* SAVE_ROOT = "SaveGames";
constexpr const char* SAVE_CURRENT = "__Current__";

uint32_t g_bStarted = 0;
// Shared by mainSave_GetCurrentDir and mainSave_GetSlotDir: a call to either overwrites the path
// the other returned, so copy a result that must last.
char g_path[128];
char g_title[MAINSAVE_TITLE_SIZE];

bool OnDisk(const char* pPath, std::string& out)
{
    return platFile_ResolvePath(pPath, out);
}

int MakeFolder(const char* pPath)
{
    if (platFile_IsFolder(pPath)) return 1;
    return platFile_CreateFolder(pPath) ? 1 : 0;
}

// Pass true where the root itself may have gone since start-up; the working folder is made inside
// it.
int EmptyCurrent(bool bMakeRoot)
{
    if (bMakeRoot) MakeFolder(SAVE_ROOT);
    char path[128];
    std::snprintf(path, sizeof path, "%s\\%s", SAVE_ROOT, SAVE_CURRENT);
    mainSave_RemoveTree(path);
    return MakeFolder(path);
}

}  // namespace

int mainSave_Startup()
{
    if (!STD_ASSERT(!g_bStarted)) return 0;
    MakeFolder(SAVE_ROOT);
    EmptyCurrent(false);
    g_bStarted = 1;
    return 1;
}

// Clears the state in memory only; the folders on disk stay as they are, and the next start-up
// empties the working one.
int mainSave_Shutdown()
{
    g_bStarted = 0;
    mainSave_bRestoring = 0;
    mainSave_bLoadingLocation = 0;
    mainSave_bRestoredEntry = 0;
    mainSave_bTimersPending = 0;
    mainSave_lastError[0] = 0;
    mainSave_restoredSlot[0] = 0;
    mainSave_pReading = nullptr;
    g_path[0] = 0;
    g_title[0] = 0;
    return 1;
}

int mainSave_ResetCurrent()
{
    // Before start-up (a test's game without saved games) there is no
    // working folder to empty.
    if (!g_bStarted) return 0;
    return EmptyCurrent(true);
}

int mainSave_ClearCurrent()
{
    // Before start-up there is no working folder of ours to empty.
    if (g_bStarted) EmptyCurrent(false);
    return 1;
}

// The low byte goes first whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
int mainSave_WriteTag(uint32_t file, uint32_t tag)
{
    const uint8_t b[4] = {static_cast<uint8_t>(tag), static_cast<uint8_t>(tag >> 8), static_cast<uint8_t>(tag >> 16),
                          static_cast<uint8_t>(tag >> 24)};
    return stdFile_Write(b, 1, sizeof b, file) == sizeof b ? 1 : 0;
}

// A short read and a wrong tag both leave their reason in mainSave_lastError, without file or
// section, for the outer readers to add.
int mainSave_ReadTag(uint32_t file, uint32_t expectedTag)
{
    uint8_t b[4];
    char what[64];
    if (stdFile_Read(b, 1, sizeof b, file) != sizeof b) {
        std::snprintf(what, sizeof what, "the file ends before tag %u", expectedTag);
        mainSave_Refuse(nullptr, nullptr, what);
        return 0;
    }
    StdByteReader r(b, sizeof b);
    const uint32_t tag = r.U32();
    if (tag == expectedTag) return 1;
    std::snprintf(what, sizeof what, "tag %u where tag %u belongs", tag, expectedTag);
    mainSave_Refuse(nullptr, nullptr, what);
    return 0;
}

// The path as the player knows it, whole: a long one is cut only where the
// refusal that names it must fit.
static std::string mainSave_PlayerPath(const char* pPath)
{
    const std::string from = pPath ? pPath : "";
    const std::string cur = std::string(SAVE_ROOT) + "\\" + SAVE_CURRENT;
    // The separator test keeps a sibling such as "SaveGames\__Current__2" from matching. With
    // "SaveGames\SP3" restored, "SaveGames\__Current__\a.ksg" becomes "SaveGames\SP3\a.ksg".
    if (mainSave_restoredSlot[0] && from.size() > cur.size() && from[cur.size()] == '\\' &&
        stdString_CompareNoCaseN(from.c_str(), cur.c_str(), cur.size()) == 0)
        return mainSave_restoredSlot + from.substr(cur.size());
    return from;
}

void mainSave_NameForPlayer(const char* pPath, char* out, size_t size)
{
    if (size) stdString_Copy(out, size, mainSave_PlayerPath(pPath).c_str());
}

const char* mainSave_ReadingName()
{
    static char name[256];
    if (!mainSave_pReading) return nullptr;
    stdString_Copy(name, sizeof name, mainSave_PlayerPath(mainSave_pReading).c_str());
    return name;
}

void mainSave_Refuse(const char* pFile, const char* pSection, const char* pWhat)
{
    // The innermost reader says what was wrong; the readers around it add
    // the section and the file as the refusal travels out.
    // What was wrong comes last and matters most: a long path (a deep
    // user folder) gives up its start, never the reason.
    std::string text = pSection ? std::string(pSection) + ": " : std::string();
    // A null pWhat keeps the reason already stored, so "tag 5 where tag 7 belongs" can gain a
    // section in one call and a file in the next. The text is built apart because it may come from
    // the very buffer it replaces.
    text += pWhat ? pWhat : mainSave_lastError;
    if (pFile) {
        std::string file = mainSave_PlayerPath(pFile);
        std::replace(file.begin(), file.end(), '\\', '/');
        const size_t room = sizeof mainSave_lastError - 1;
        if (file.size() + 2 + text.size() > room) {
            // The 5 is three dots plus ": ". With a 55-character text, 255 - 55 - 5 keeps the
            // path's last 195 characters, and 3 + 195 + 2 + 55 fills the 255 exactly.
            const size_t keep = room > text.size() + 5 ? room - text.size() - 5 : 0;
            file = "..." + file.substr(file.size() - std::min(keep, file.size()));
        }
        text = file + ": " + text;
    }
    stdString_Copy(mainSave_lastError, sizeof mainSave_lastError, text.c_str());
}

int mainSave_Sync(uint32_t file)
{
    return stdFile_Sync(file);
}

const char* mainSave_GetCurrentDir()
{
    std::snprintf(g_path, sizeof g_path, "%s\\%s", SAVE_ROOT, SAVE_CURRENT);
    return g_path;
}

const char* mainSave_GetSlotDir(uint32_t slot)
{
    // The lobby's own saved games: also before a game is hosted from it.
    const bool bNetwork = netLobby.IsOpen() || netGame.IsServer() || netGame.IsClient();
    std::snprintf(g_path, sizeof g_path, "%s\\%s%u", SAVE_ROOT, bNetwork ? "MP" : "SP", slot);
    return g_path;
}

// Not a pure query: an interrupted swap is settled first, so a save left only under ".old" still
// counts as existing.
int mainSave_SlotExists(uint32_t slot)
{
    STD_ASSERT(g_bStarted);
    if (slot >= SAVE_MAXSPSLOTS) return 0;
    char slotDir[128];
    stdString_Copy(slotDir, sizeof slotDir, mainSave_GetSlotDir(slot));
    mainSave_RecoverSlot(slotDir);
    return platFile_IsFolder(slotDir) ? 1 : 0;
}

// The result is either a fixed error text or the shared title buffer, which the next successful
// open overwrites.
const char* mainSave_ReadTitle(const char* pFolder)
{
    char path[160];
    std::snprintf(path, sizeof path, "%s\\!main.ksg", pFolder ? pFolder : "");
    const StdFileHandle h = stdFile_OpenFullPath(path, "rb");
    if (!h) return "ERROR: Could not open main save file!";
    char title[MAINSAVE_TITLE_SIZE] = {};
    const size_t n = stdFile_Read(title, 1, sizeof title, h);
    stdFile_Close(h);
    // A title that does not end inside its field is cut at its last byte.
    title[sizeof title - 1] = 0;
    // A short file ends the title where its bytes end: 10 bytes read puts the zero at index 10.
    if (n != sizeof title) title[n < sizeof title ? n : 0] = 0;
    std::memcpy(g_title, title, sizeof g_title);
    return g_title;
}

// A path that is null or not on disk counts as removed; 0 means the deletion itself failed.
int mainSave_RemoveTree(const char* pPath)
{
    std::string on;
    if (!pPath || !OnDisk(pPath, on)) return 1;  // nothing there
    std::error_code ec;
    std::filesystem::remove_all(on, ec);
    // The deletion goes through std::filesystem, not the platform layer, so that layer's cache
    // must be dropped here.
    platFile_FlushCache();
    return ec ? 0 : 1;
}

// The source is read whole before the target is opened, since opening with "wb" empties it: a
// failed read leaves an existing target untouched. An empty source gives an empty target and
// succeeds.
int mainSave_CopyFile(const char* pFrom, const char* pTo)
{
    const StdFileHandle in = stdFile_OpenFullPath(pFrom, "rb");
    if (!in) return 0;
    std::vector<uint8_t> bytes;
    const int read = stdFile_ReadAll(in, bytes);
    stdFile_Close(in);
    if (!read) return 0;
    const StdFileHandle out = stdFile_OpenFullPath(pTo, "wb");
    if (!out) return 0;
    bool ok = bytes.empty() || stdFile_Write(bytes.data(), 1, bytes.size(), out) == bytes.size();
    ok = ok && mainSave_Sync(out);
    stdFile_Close(out);
    return ok ? 1 : 0;
}

// Swaps by renaming: slot to ".old", new folder to slot, then ".old" is deleted. If the program
// stops between the two renames, the slot is missing but ".old" holds the previous save, which
// mainSave_RecoverSlot puts back.
int mainSave_CommitFolder(const char* pNew, const char* pSlot)
{
    char old[160];
    std::snprintf(old, sizeof old, "%s.old", pSlot);
    // The new contents are synced before any rename, so the slot name is not given to a folder
    // still waiting to be written.
    platFile_SyncFolder(pNew);
    // A leftover ".old" would stand in the way of the rename below.
    mainSave_RemoveTree(old);
    const bool bHadSlot = platFile_IsFolder(pSlot);
    if (bHadSlot && !platFile_Rename(pSlot, old)) return 0;
    if (!platFile_Rename(pNew, pSlot)) {
        // The old save goes back where it was.
        if (bHadSlot) platFile_Rename(old, pSlot);
        platFile_FlushCache();
        return 0;
    }
    // The renames are entries in the root folder, so it is synced before the previous save is
    // deleted.
    platFile_SyncFolder(SAVE_ROOT);
    mainSave_RemoveTree(old);
    platFile_FlushCache();
    return 1;
}

// Without ".old" there is nothing to settle. With both folders present the second rename had
// happened, so the slot is the newer; with ".old" alone it had not, and the old save returns to
// its name.
void mainSave_RecoverSlot(const char* pSlot)
{
    char old[160];
    std::snprintf(old, sizeof old, "%s.old", pSlot);
    if (!platFile_IsFolder(old)) return;
    if (platFile_IsFolder(pSlot)) {
        mainSave_RemoveTree(old);  // the new save was put in place: the old one is done with
        return;
    }
    platFile_Rename(old, pSlot);
    platFile_FlushCache();
}
