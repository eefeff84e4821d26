#include "Game/RPG/rpgQuest.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Main/mainSave.h"
#include "Game/Services/netServices.h"
#include "Game/RPG/rpgParty.h"
#include "Game/RPG/rpgTable.h"
#include "Game/Sim/simControl.h"
#include "Game/Services/cuiServices.h"
#include "Gameutil/gameString.h"
#include "UI/uiIcon.h"
#include "base/stdBytes.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdHashtable.h"
#include "base/stdPath.h"
#include "base/stdString.h"

uint32_t rpgQuest_bStartup = 0;
RpgQuest* rpgQuest_apQuests[MAX_QUESTS];

namespace {

constexpr size_t RPGQUEST_MAXFILEBYTES = 1u << 20;
constexpr uint32_t FOLEY_NEWQUEST = 146;
constexpr uint32_t FOLEY_QUESTCOMPLETE = 147;

StdHashtable* rpgQuest_pTable = nullptr;
char rpgQuest_lastReport[256];
// The quest whose change was last told and the frame it was told in: a
// script that sets a quest's flags and its items' flags in one go has made
// one change to the journal, and the player is told of it once.
int32_t rpgQuest_lastReportedGuid = -1;
uint32_t rpgQuest_lastReportTick = 0;

void FreeIcon(UiIcon*& pIcon)
{
    delete pIcon;
    pIcon = nullptr;
}

void FreeQuest(RpgQuest* q)
{
    if (!q) return;
    for (uint32_t i = 0; i < q->numItems; ++i) FreeIcon(q->pItems[i].pIcon);
    delete[] q->pItems;
    FreeIcon(q->pIcon);
    delete q;
}

// A quest's or an item's picture in the journal, 32 by 32; null when its
// bitmap cannot be had.
UiIcon* LoadIcon(const char* pName)
{
    if (!pName[0]) return nullptr;
    UiIcon* icon = new UiIcon();
    if (!icon->Load(pName, RPGQUEST_ICONSIZE, RPGQUEST_ICONSIZE, RPGQUEST_ICONSIZE, RPGQUEST_ICONSIZE)) FreeIcon(icon);
    return icon;
}

// The quest's value goes to the party as a kill's does: alone every living
// member gets all of it, a host shares it among the session's players.
void AwardParty(uint32_t amount)
{
    if (!amount || netSession.IsClient()) return;
    rpgParty_AwardPartyExperience(rpgParty.pCurrent, static_cast<int32_t>(amount > 100000000u ? 100000000u : amount));
}

void PlayControlFoley(uint32_t mode)
{
    GameActor* a = GetCurrentControl();
    if (a && a->CanAct()) a->PlayFoley(mode, nullptr, nullptr, 0);
}

// Every change of a quest or an item: the journal is refilled, the status
// bar's quest button flashes unless the journal is open, and its message box
// says what changed.
void Report(const RpgQuest* q)
{
    cuiQuest_Refresh();
    if (q && rpgQuest_lastReportedGuid == static_cast<int32_t>(q->guid) && rpgQuest_lastReportTick == stdClock.tickCount)
        return;
    rpgQuest_lastReportedGuid = q ? static_cast<int32_t>(q->guid) : -1;
    rpgQuest_lastReportTick = stdClock.tickCount;
    if (!cuiQuest_IsOpen()) cuiStatusBar_FlashQuestButton();
    stdString_Printf(rpgQuest_lastReport, sizeof rpgQuest_lastReport, "%s %s", gameString_Get("UI_QUESTCHANGED"),
                     q ? q->pName : "");
    if (cuiStatusBar_HasOutput()) cuiStatusBar_Print("%s", rpgQuest_lastReport);
}

// A new journal tells its first change whatever the last one told.
void ForgetReport()
{
    rpgQuest_lastReportedGuid = -1;
    rpgQuest_lastReportTick = 0;
}

// An item's flags OR-ed with the bits; the done bit shows the item's picture
// and gives its value to the party the first time it is set.
void OrItemFlags(RpgQuestItem& it, uint32_t bits)
{
    const uint32_t before = it.flags;
    it.flags |= bits;
    if (!(before & RPGQUEST_FLAG_DONE) && (it.flags & RPGQUEST_FLAG_DONE)) {
        it.flags |= RPGQUEST_FLAG_SHOWICON;
        AwardParty(it.value);
    }
}

// A quest's own flags changed here: a host gives its clients the new flags.
void ReportFlags(const RpgQuest* q)
{
    if (netSession.IsServer()) netSession.SendQuestFlags(q->name, q->flags);
    Report(q);
}

// ---- .kqd lines ----

bool IsSkipped(const char* p, size_t n)
{
    if (n == 0) return true;
    const char c = p[0];
    return c == ';' || c == '#' || (c == '/' && n > 1 && p[1] == '/') || c == ' ' || c == '\t' || c == '\r' ||
           c == '\n';
}

// A whole token as a decimal number with an optional sign, through the
// tables' one number reader; false for text that is no number or one
// beyond the bounds.
bool ReadNumber(const std::string& t, int64_t lo, int64_t hi, int64_t* out)
{
    return rpgTable_Decimal(t.c_str(), lo, hi, out);
}

struct KqdLine {
    char kind[RPGQUEST_NAMELEN];
    int32_t count;
    int32_t flags;
    char nameKey[RPGQUEST_NAMELEN];
    char descKey[RPGQUEST_NAMELEN];
    char iconName[RPGQUEST_NAMELEN];
    uint32_t value;
};

// The seven fields of a line: kind, count, flags, name key, description
// key, icon name, value. A line that lacks one, or whose text field does
// not fit its 31 characters, is skipped.
bool ParseLine(std::string line, KqdLine* out)
{
    for (char& c : line) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    std::vector<std::string> t;
    size_t i = 0;
    while (i < line.size() && t.size() < 7) {
        while (i < line.size() && std::strchr(" \t\r\v\f", line[i])) ++i;
        if (i >= line.size()) break;
        size_t start = i;
        while (i < line.size() && !std::strchr(" \t\r\v\f", line[i])) ++i;
        t.push_back(line.substr(start, i - start));
    }
    if (t.size() < 7) return false;
    for (size_t k : {0u, 3u, 4u, 5u})
        if (t[k].size() >= RPGQUEST_NAMELEN) return false;
    int64_t count, flags, value;
    if (!ReadNumber(t[1], INT32_MIN, INT32_MAX, &count) || !ReadNumber(t[2], INT32_MIN, INT32_MAX, &flags) ||
        !ReadNumber(t[6], INT32_MIN, UINT32_MAX, &value))
        return false;
    stdString_Copy(out->kind, sizeof out->kind, t[0].c_str());
    out->count = static_cast<int32_t>(count);
    out->flags = static_cast<int32_t>(flags);
    stdString_Copy(out->nameKey, sizeof out->nameKey, t[3].c_str());
    stdString_Copy(out->descKey, sizeof out->descKey, t[4].c_str());
    stdString_Copy(out->iconName, sizeof out->iconName, t[5].c_str());
    out->value = static_cast<uint32_t>(value);
    return true;
}

void SetTexts(char* nameKey, char* descKey, const char** pName, const char** pDesc, const KqdLine& l)
{
    stdString_Copy(nameKey, RPGQUEST_NAMELEN, l.nameKey);
    stdString_Copy(descKey, RPGQUEST_NAMELEN, l.descKey);
    *pName = gameString_Get(nameKey);
    *pDesc = gameString_Get(descKey);
}

// Reads the file's lines into the quest; false when the file gave no quest.
// A line passed over is told with the file's name and its number.
bool ReadQuest(RpgQuest* q, const std::vector<uint8_t>& bytes, const char* pFile)
{
    const char* text = reinterpret_cast<const char*>(bytes.data());
    bool bHaveQuest = false;
    uint32_t itemsRead = 0;
    size_t pos = 0;
    int lineNo = 0;
    while (pos < bytes.size()) {
        ++lineNo;
        size_t end = pos;
        while (end < bytes.size() && text[end] != '\n') ++end;
        size_t n = end - pos;
        if (n > RPGQUEST_LINELEN) n = RPGQUEST_LINELEN;   // the rest of an over-long line is dropped
        if (const void* nul = std::memchr(text + pos, 0, n)) n = static_cast<size_t>(static_cast<const char*>(nul) - (text + pos));
        const char* p = text + pos;
        pos = end + 1;
        if (IsSkipped(p, n)) continue;
        KqdLine l;
        if (!ParseLine(std::string(p, n), &l)) {
            stdDebug_Printf(pFile, lineNo,
                            "not a line of a kind, a count, flags, two text keys, a picture and a value: skipped\n");
            continue;
        }
        if (!std::strcmp(l.kind, "quest")) {
            // A quest has at most 64 items; a negative count is no count.
            if (l.count < 0 || static_cast<uint32_t>(l.count) > RPGQUEST_MAXITEMS) {
                stdDebug_Printf(pFile, lineNo, "a quest of %d items, where 0 to %u may be: skipped\n",
                                static_cast<int>(l.count), static_cast<unsigned>(RPGQUEST_MAXITEMS));
                continue;
            }
            for (uint32_t i = 0; i < q->numItems; ++i) FreeIcon(q->pItems[i].pIcon);
            delete[] q->pItems;
            FreeIcon(q->pIcon);
            q->numItems = static_cast<uint32_t>(l.count);
            q->pItems = q->numItems ? new RpgQuestItem[q->numItems] : nullptr;
            for (uint32_t i = 0; i < q->numItems; ++i) q->pItems[i].pParentQuest = q;
            q->flags = static_cast<uint32_t>(l.flags);
            q->value = l.value;
            SetTexts(q->nameKey, q->descKey, &q->pName, &q->pDesc, l);
            stdString_Copy(q->iconName, sizeof q->iconName, l.iconName);
            q->pIcon = LoadIcon(q->iconName);
            itemsRead = 0;
            bHaveQuest = true;
        } else if (!std::strcmp(l.kind, "qitem")) {
            if (!bHaveQuest || itemsRead >= q->numItems) {
                if (!bHaveQuest)
                    stdDebug_Printf(pFile, lineNo, "an item before the quest line: skipped\n");
                else
                    stdDebug_Printf(pFile, lineNo, "an item past the quest's %u: skipped\n", q->numItems);
                continue;
            }
            RpgQuestItem& it = q->pItems[itemsRead];
            it.numSteps = l.count < 1 ? 1u : static_cast<uint32_t>(l.count);
            if (it.curStep >= it.numSteps) it.curStep = it.numSteps - 1;
            // The file only fills the journal: the load that read it tells
            // the player once.
            OrItemFlags(it, static_cast<uint32_t>(l.flags));
            SetTexts(it.nameKey, it.descKey, &it.pName, &it.pDesc, l);
            it.value = l.value;
            stdString_Copy(it.iconName, sizeof it.iconName, l.iconName);
            FreeIcon(it.pIcon);
            it.pIcon = LoadIcon(it.iconName);
            // Only an item whose picture loads is counted; the next line
            // fills the same item again otherwise.
            if (it.pIcon) ++itemsRead;
            else
                stdDebug_Printf(pFile, lineNo, "an item whose picture \"%s\" is missing: the next item line fills it\n",
                                it.iconName);
        }
    }
    if (!bHaveQuest) stdDebug_Printf(pFile, 0, "no quest line: the file gives no quest\n");
    else if (itemsRead < q->numItems)
        stdDebug_Printf(pFile, lineNo, "the quest line counts %u items and the file fills %u: the rest are blank\n",
                        q->numItems, itemsRead);
    return bHaveQuest;
}

int EmptySlot()
{
    for (uint32_t i = 0; i < MAX_QUESTS; ++i)
        if (!rpgQuest_apQuests[i]) return static_cast<int>(i);
    return -1;
}

void UnloadAll()
{
    for (uint32_t i = 0; i < MAX_QUESTS; ++i)
        if (rpgQuest_apQuests[i]) rpgQuest_Unload(i);
}

// ---- the saved section ----

bool WriteAll(uint32_t file, const StdByteWriter& w)
{
    return stdFile_Write(w.Data().data(), 1, w.Size(), file) == w.Size();
}

bool ReadChunk(uint32_t file, size_t n, std::vector<uint8_t>& out)
{
    out.resize(n);
    return n == 0 || stdFile_Read(out.data(), 1, n, file) == n;
}

// A 32-byte text field that ends inside itself.
bool ReadField(StdByteReader& r, char* out)
{
    if (!r.CanHold(1, RPGQUEST_NAMELEN)) return false;
    if (strnlen(reinterpret_cast<const char*>(r.Here()), RPGQUEST_NAMELEN) >= RPGQUEST_NAMELEN) return false;
    return r.FixedString(out, RPGQUEST_NAMELEN, RPGQUEST_NAMELEN);
}

bool Refuse(const char* what)
{
    mainSave_Refuse(nullptr, "quests", what);
    return false;
}

constexpr size_t QUEST_BODY = 4 + 3 * RPGQUEST_NAMELEN + 4 * 3 + RPGQUEST_NAMELEN + 4 * 2;
constexpr size_t ITEM_BODY = 4 + 2 * RPGQUEST_NAMELEN + 4 * 2 + RPGQUEST_NAMELEN + 4 * 2;

bool RestoreQuest(uint32_t file, RpgQuest* q)
{
    std::vector<uint8_t> b;
    if (!ReadChunk(file, QUEST_BODY, b)) return Refuse("the file ends inside a quest");
    StdByteReader r(b);
    if (r.U32() != RPGQUEST_SAVETAG_QUEST) return Refuse("a quest without its tag");
    if (!ReadField(r, q->name) || !ReadField(r, q->nameKey) || !ReadField(r, q->descKey))
        return Refuse("a quest's name does not end in its field");
    const uint32_t guid = r.U32();
    q->flags = r.U32();
    q->value = r.U32();
    if (!ReadField(r, q->iconName)) return Refuse("a quest's icon name does not end in its field");
    const uint32_t numItems = r.U32();
    q->extra = r.U32();
    if (guid != q->guid) return Refuse("a quest's GUID is not its slot");
    if (numItems > RPGQUEST_MAXITEMS) return Refuse("a quest with more than 64 items");
    q->numItems = numItems;
    q->pItems = numItems ? new RpgQuestItem[numItems] : nullptr;
    for (uint32_t i = 0; i < numItems; ++i) {
        RpgQuestItem& it = q->pItems[i];
        it.pParentQuest = q;
        if (!ReadChunk(file, ITEM_BODY, b)) return Refuse("the file ends inside a quest item");
        StdByteReader ri(b);
        if (ri.U32() != RPGQUEST_SAVETAG_ITEM) return Refuse("a quest item without its tag");
        if (!ReadField(ri, it.nameKey) || !ReadField(ri, it.descKey)) return Refuse("an item's key does not end in its field");
        it.flags = ri.U32();
        it.value = ri.U32();
        if (!ReadField(ri, it.iconName)) return Refuse("an item's icon name does not end in its field");
        it.numSteps = ri.U32();
        it.curStep = ri.U32();
        if (it.numSteps == 0 || it.curStep >= it.numSteps) return Refuse("a quest item's step is outside its steps");
    }
    return true;
}

}  // namespace

// ---- items and quests ----

void RpgQuestItem::SetFlags(uint32_t bits)
{
    OrItemFlags(*this, bits);
    Changed();
}

void RpgQuestItem::ClearFlags(uint32_t bits)
{
    const uint32_t before = flags;
    flags &= ~bits;
    if ((before & RPGQUEST_FLAG_DONE) && (bits & RPGQUEST_FLAG_DONE)) flags &= ~RPGQUEST_FLAG_SHOWICON;
    Changed();
}

void RpgQuestItem::Changed()
{
    if (!STD_ASSERT(pParentQuest)) return;
    // A quest still being read is sent whole once it is loaded.
    if (netSession.IsServer() && rpgQuest_GetQuest(pParentQuest->guid) == pParentQuest)
        netSession.SendQuestFlags(pParentQuest->name, pParentQuest->flags);
    Report(pParentQuest);
}

void RpgQuest::SetFlags(uint32_t bits)
{
    if (netSession.IsClient()) return;
    const uint32_t before = flags;
    flags |= bits;
    if (!(before & RPGQUEST_FLAG_DONE) && (flags & RPGQUEST_FLAG_DONE)) {
        flags |= RPGQUEST_FLAG_SHOWICON;
        AwardParty(value);
        PlayControlFoley(FOLEY_QUESTCOMPLETE);
    }
    if (flags != before) ReportFlags(this);
}

void RpgQuest::ClearFlags(uint32_t bits)
{
    if (netSession.IsClient()) return;
    const uint32_t before = flags;
    flags &= ~bits;
    if ((before & RPGQUEST_FLAG_DONE) && (bits & RPGQUEST_FLAG_DONE)) flags &= ~RPGQUEST_FLAG_SHOWICON;
    if (flags != before) ReportFlags(this);
}


void RpgQuest::ReceiveFlags(uint32_t newFlags)
{
    if (!netSession.IsClient()) return;
    const uint32_t before = flags;
    flags = newFlags;
    if (!(before & RPGQUEST_FLAG_DONE) && (flags & RPGQUEST_FLAG_DONE)) {
        flags |= RPGQUEST_FLAG_SHOWICON;
        AwardParty(value);
    }
    Report(this);
}

// ---- the module ----

int rpgQuest_Startup()
{
    if (rpgQuest_bStartup) return 0;
    rpgQuest_pTable = stdHashtable_Create(64, "rpgQuest");
    if (!rpgQuest_pTable) return 0;
    std::memset(rpgQuest_apQuests, 0, sizeof rpgQuest_apQuests);
    rpgQuest_lastReport[0] = 0;
    ForgetReport();
    rpgQuest_bStartup = 1;
    return 1;
}

void rpgQuest_Shutdown()
{
    if (rpgQuest_pTable) UnloadAll();
    for (RpgQuest*& q : rpgQuest_apQuests) {
        FreeQuest(q);
        q = nullptr;
    }
    if (rpgQuest_pTable) stdHashtable_Destroy(rpgQuest_pTable);
    rpgQuest_pTable = nullptr;
    rpgQuest_lastReport[0] = 0;
    ForgetReport();
    rpgQuest_bStartup = 0;
}

// A module that was never started has no quests to unload.
void rpgQuest_Reset()
{
    if (rpgQuest_bStartup) UnloadAll();
}

void rpgQuest_Clear()
{
    if (rpgQuest_bStartup) UnloadAll();
}

RpgQuest* rpgQuest_GetQuest(uint32_t guid) { return guid < MAX_QUESTS ? rpgQuest_apQuests[guid] : nullptr; }

RpgQuest* rpgQuest_Find(const char* pName)
{
    if (!STD_ASSERT(pName) || !rpgQuest_bStartup) return nullptr;
    char name[RPGQUEST_NAMELEN];
    stdString_Copy(name, sizeof name, pName);
    stdString_ToLower(name);
    return static_cast<RpgQuest*>(stdHashtable_Find(rpgQuest_pTable, name));
}

RpgQuest* rpgQuest_Load(const char* pName, int bFromHost)
{
    if (!STD_ASSERT(pName) || !rpgQuest_bStartup) return nullptr;
    if (netSession.IsClient() && !bFromHost) return nullptr;
    if (RpgQuest* q = rpgQuest_Find(pName)) return q;
    // The name becomes a file name, and on a client it is the host's.
    char name[RPGQUEST_NAMELEN];
    stdString_Copy(name, sizeof name, pName);
    stdString_ToLower(name);
    if (!stdPath_IsPlainName(name, RPGQUEST_NAMELEN)) return nullptr;
    const int slot = EmptySlot();
    if (slot < 0) return nullptr;
    char path[RPGQUEST_NAMELEN + 4];
    stdString_Copy(path, sizeof path, name);
    if (!stdPath_GetExtension(path)) stdPath_AddExtension(path, sizeof path, "kqd");
    StdFileHandle fh = stdFile_Open(path, "rb", FILE_CATEGORY_QUESTS);
    if (!fh) {
        stdDebug_ReportMissingFile(path, "Quests");
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    const int read = stdFile_ReadAll(fh, bytes, RPGQUEST_MAXFILEBYTES);
    stdFile_Close(fh);
    if (!read) return nullptr;
    RpgQuest* q = new RpgQuest;
    q->guid = static_cast<uint32_t>(slot);
    stdString_Copy(q->name, sizeof q->name, name);
    // A file without a quest line names no quest: nothing is kept of it.
    if (!ReadQuest(q, bytes, path) || !stdHashtable_Insert(rpgQuest_pTable, q->name, q)) {
        FreeQuest(q);
        return nullptr;
    }
    rpgQuest_apQuests[slot] = q;
    if (netSession.IsServer()) netSession.SendQuestAdd(q->name);
    Report(q);
    PlayControlFoley(FOLEY_NEWQUEST);
    return q;
}

void rpgQuest_Unload(uint32_t guid)
{
    if (!STD_ASSERT(guid < MAX_QUESTS) || guid >= MAX_QUESTS) return;
    RpgQuest* q = rpgQuest_apQuests[guid];
    if (!q) return;
    if (rpgQuest_pTable) stdHashtable_Remove(rpgQuest_pTable, q->name);
    rpgQuest_apQuests[guid] = nullptr;
    if (rpgQuest_lastReportedGuid == static_cast<int32_t>(guid)) ForgetReport();
    FreeQuest(q);
    cuiQuest_Refresh();
}

int rpgQuest_Save(uint32_t file, uint32_t)
{
    StdByteWriter w;
    w.U32(RPGQUEST_SAVETAG);
    uint32_t count = 0;
    for (RpgQuest* q : rpgQuest_apQuests) count += q ? 1 : 0;
    w.U32(count);
    for (uint32_t slot = 0; slot < MAX_QUESTS; ++slot) {
        const RpgQuest* q = rpgQuest_apQuests[slot];
        if (!q) continue;
        w.U32(slot);
        w.U32(RPGQUEST_SAVETAG_QUEST);
        w.FixedString(q->name, RPGQUEST_NAMELEN);
        w.FixedString(q->nameKey, RPGQUEST_NAMELEN);
        w.FixedString(q->descKey, RPGQUEST_NAMELEN);
        w.U32(q->guid);
        w.U32(q->flags);
        w.U32(q->value);
        w.FixedString(q->iconName, RPGQUEST_NAMELEN);
        w.U32(q->numItems);
        w.U32(q->extra);
        for (uint32_t i = 0; i < q->numItems; ++i) {
            const RpgQuestItem& it = q->pItems[i];
            w.U32(RPGQUEST_SAVETAG_ITEM);
            w.FixedString(it.nameKey, RPGQUEST_NAMELEN);
            w.FixedString(it.descKey, RPGQUEST_NAMELEN);
            w.U32(it.flags);
            w.U32(it.value);
            w.FixedString(it.iconName, RPGQUEST_NAMELEN);
            w.U32(it.numSteps);
            w.U32(it.curStep);
        }
    }
    return WriteAll(file, w) ? 1 : 0;
}

int rpgQuest_Restore(uint32_t file, uint32_t)
{
    if (!mainSave_ReadTag(file, RPGQUEST_SAVETAG)) return 0;
    std::vector<uint8_t> b;
    if (!ReadChunk(file, 4, b)) return Refuse("the file ends before the number of quests");
    const uint32_t count = StdByteReader(b).U32();
    // A game without the quest module keeps no quests, and reads only an empty section.
    if (!rpgQuest_bStartup) return count == 0 ? 1 : Refuse("quests in a game that keeps none");
    UnloadAll();
    if (count > MAX_QUESTS) return Refuse("more than 64 quests");
    // Read whole before any of it is kept: a section refused half-way keeps
    // no quest of it.
    std::vector<std::unique_ptr<RpgQuest, void (*)(RpgQuest*)>> staged;
    bool aTaken[MAX_QUESTS] = {};
    for (uint32_t n = 0; n < count; ++n) {
        if (!ReadChunk(file, 4, b)) return Refuse("the file ends before a quest's slot");
        const uint32_t slot = StdByteReader(b).U32();
        if (slot >= MAX_QUESTS || aTaken[slot]) return Refuse("a quest's slot is out of range or taken twice");
        aTaken[slot] = true;
        staged.emplace_back(new RpgQuest, FreeQuest);
        RpgQuest* q = staged.back().get();
        q->guid = slot;
        if (!RestoreQuest(file, q)) return 0;
        if (!stdPath_IsPlainName(q->name, RPGQUEST_NAMELEN)) return Refuse("a quest's name is not a plain name");
    }
    for (auto& owned : staged) {
        RpgQuest* q = owned.get();
        if (stdHashtable_Find(rpgQuest_pTable, q->name)) {
            UnloadAll();
            return Refuse("two quests of one name");
        }
        q->pName = gameString_Get(q->nameKey);
        q->pDesc = gameString_Get(q->descKey);
        q->pIcon = LoadIcon(q->iconName);
        for (uint32_t i = 0; i < q->numItems; ++i) {
            RpgQuestItem& it = q->pItems[i];
            it.pName = gameString_Get(it.nameKey);
            it.pDesc = gameString_Get(it.descKey);
            it.pIcon = LoadIcon(it.iconName);
        }
        stdHashtable_Insert(rpgQuest_pTable, q->name, q);
        rpgQuest_apQuests[q->guid] = owned.release();
    }
    cuiQuest_Refresh();
    return 1;
}

const char* rpgQuest_GetLastReport() { return rpgQuest_lastReport; }
