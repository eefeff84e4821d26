#include "Game/RPG/rpgText.h"

#include <cstdlib>
#include <cstring>

#include "Game/Codex/codexMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Services/netServices.h"
#include "Game/Gamelib/gameMixer.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simControl.h"
#include "Game/Services/cuiServices.h"
#include "UI/uiFloatText.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdHashtable.h"
#include "base/stdPath.h"
#include "base/stdString.h"

uint32_t rpgText_bStartup = 0;
RpgTextDocument* rpgText_pList = nullptr;

namespace {

constexpr size_t RPGTEXT_MAXFILEBYTES = 8u << 20;
constexpr size_t RPGTEXT_FILENAMELEN = 128;

StdHashtable* rpgText_pTable = nullptr;
char rpgText_lastError[256];

bool StartsNoCase(const char* p, size_t n, const char* tag)
{
    const size_t t = std::strlen(tag);
    if (n < t) return false;
    for (size_t i = 0; i < t; ++i) {
        char c = p[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != tag[i]) return false;
    }
    return true;
}

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The next token of a line from i: false when there is none, or when it is
// longer than its 31 characters.
bool NextToken(const std::string& s, size_t& i, char out[RPGTEXT_NAMELEN])
{
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t start = i;
    while (i < s.size() && !IsSeparator(s[i])) ++i;
    const size_t n = i - start;
    if (n == 0 || n >= RPGTEXT_NAMELEN) return false;
    std::memcpy(out, s.data() + start, n);
    out[n] = 0;
    return true;
}

struct TextReader {
    const char* fileName;
    int lineNo = 0;
    int openedAt = 0;  // the line of the open document's "<text" tag
    int count = 0;
    bool bDocument = false;
    bool bParagraph = false;
    RpgTextDocument doc;
    std::string buffer;
    uint32_t colour = 0;

    void Note(const char* what)
    {
        if (rpgText_lastError[0]) return;
        stdString_Printf(rpgText_lastError, sizeof rpgText_lastError, "%s: document \"%s\": %s", fileName, doc.name, what);
        stdDebug_Printf(fileName, 0, "document \"%s\": %s\n", doc.name, what);
    }

    void CloseParagraph()
    {
        if (!bParagraph) return;
        bParagraph = false;
        if (doc.paragraphs.size() >= RPGTEXT_MAXPARAGRAPHS) {
            Note("more than 128 paragraphs: the rest are dropped");
        } else {
            doc.paragraphs.push_back({buffer, colour});
        }
        buffer.clear();
    }

    void Complete()
    {
        CloseParagraph();
        bDocument = false;
        if (doc.paragraphs.empty()) return;
        if (stdHashtable_Find(rpgText_pTable, doc.name)) return;   // the first of a name stays
        RpgTextDocument* d = new RpgTextDocument(doc);
        if (!stdHashtable_Insert(rpgText_pTable, d->name, d)) {
            delete d;
            return;
        }
        d->pNext = rpgText_pList;
        rpgText_pList = d;
        ++count;
    }

    void Line(std::string line)
    {
        if (line.empty() || IsSeparator(line[0])) return;
        const char* p = line.c_str();
        const size_t n = line.size();
        if (!bParagraph && (p[0] == ';' || p[0] == '#' || (p[0] == '/' && n > 1 && p[1] == '/'))) return;
        if (p[0] == '<') {
            stdString_ToLower(line.data());   // every tag but the title reads lower-cased
            if (StartsNoCase(p, n, "<text") && n > 5 && IsSeparator(p[5])) {
                RpgTextDocument d;
                size_t i = 6;
                if (!NextToken(line, i, d.name) || !NextToken(line, i, d.soundName)) return;
                while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
                char* end = nullptr;
                const long v = std::strtol(line.c_str() + i, &end, 10);
                if (end == line.c_str() + i) return;
                d.value = static_cast<int32_t>(v);
                doc = d;
                openedAt = lineNo;
                bDocument = true;
                bParagraph = false;
                buffer.clear();
            } else if (StartsNoCase(p, n, "</text>")) {
                if (bDocument) Complete();
            } else if (StartsNoCase(p, n, "<title")) {
                if (!bDocument) return;
                // The title keeps its case: the line as the file gives it.
                const char* raw = original.c_str();
                size_t i = original.size() > 7 ? 7 : original.size();
                size_t end = i;
                while (end < original.size() && raw[end] != '>' && raw[end] != '\r' && raw[end] != '\n') ++end;
                std::string title(raw + i, end - i);
                stdString_Copy(doc.title, sizeof doc.title, title.c_str());
            } else if (StartsNoCase(p, n, "<p")) {
                if (!bDocument) return;
                CloseParagraph();
                size_t i = 3 < n ? 3 : n;
                while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
                char* end = nullptr;
                const unsigned long c = std::strtoul(line.c_str() + i, &end, 16);
                if (end == line.c_str() + i) return;
                colour = static_cast<uint32_t>(c);
                bParagraph = true;
                buffer.clear();
            }
            return;
        }
        if (!bDocument || !bParagraph) return;
        if (buffer.size() + n > RPGTEXT_PARAGRAPHLEN - 1) {
            Note("a paragraph longer than 8191 characters is cut");
            buffer.append(line, 0, RPGTEXT_PARAGRAPHLEN - 1 - buffer.size());
            return;
        }
        buffer += line;
    }

    std::string original;
};

RpgTextDocument* ShownDocument(const char* pName) { return pName ? rpgText_Find(pName) : nullptr; }

}  // namespace

int rpgText_Startup()
{
    if (rpgText_bStartup) return 0;
    rpgText_pTable = stdHashtable_Create(64, "rpgText");
    if (!rpgText_pTable) return 0;
    rpgText_pList = nullptr;
    rpgText_lastError[0] = 0;
    rpgText_bStartup = 1;
    return 1;
}

void rpgText_FreeAll()
{
    if (!STD_ASSERT(rpgText_bStartup)) return;
    while (rpgText_pList) {
        RpgTextDocument* d = rpgText_pList;
        rpgText_pList = d->pNext;
        delete d;
    }
}

void rpgText_Shutdown()
{
    if (!rpgText_bStartup) return;
    rpgText_FreeAll();
    stdHashtable_Destroy(rpgText_pTable);
    rpgText_pTable = nullptr;
    rpgText_lastError[0] = 0;
    rpgText_bStartup = 0;
}

void rpgText_Reset()
{
    if (!rpgText_bStartup) return;
    rpgText_FreeAll();
    stdHashtable_Destroy(rpgText_pTable);
    rpgText_pTable = stdHashtable_Create(64, "rpgText");
    if (!rpgText_pTable) rpgText_bStartup = 0;
    rpgText_lastError[0] = 0;
}

RpgTextDocument* rpgText_Find(const char* pName)
{
    if (!rpgText_bStartup || !STD_ASSERT(pName)) return nullptr;
    char name[RPGTEXT_NAMELEN];
    stdString_Copy(name, sizeof name, pName);
    stdString_ToLower(name);
    return static_cast<RpgTextDocument*>(stdHashtable_Find(rpgText_pTable, name));
}

int rpgText_LoadFile(const char* pName)
{
    if (!STD_ASSERT(rpgText_bStartup) || !pName) return 0;
    if (!stdPath_IsPlainName(pName, RPGTEXT_FILENAMELEN)) return 0;
    StdFileHandle fh = stdFile_Open(pName, "rb", FILE_CATEGORY_STRINGS);
    if (!fh) return 0;
    std::vector<uint8_t> bytes;
    const int read = stdFile_ReadAll(fh, bytes, RPGTEXT_MAXFILEBYTES);
    stdFile_Close(fh);
    if (!read) return 0;
    rpgText_lastError[0] = 0;
    TextReader r;
    r.fileName = pName;
    const char* text = reinterpret_cast<const char*>(bytes.data());
    size_t pos = 0;
    // Lines of at most 2046 characters with their line ends; a longer line
    // goes on as the next one.
    while (pos < bytes.size()) {
        size_t end = pos;
        while (end < bytes.size() && end - pos < RPGTEXT_LINELEN && text[end] != '\n') ++end;
        if (end < bytes.size() && text[end] == '\n' && end - pos < RPGTEXT_LINELEN) ++end;
        std::string line(text + pos, end - pos);
        pos = end;
        // A NUL ends a line as it ends the text read.
        const size_t nul = line.find('\0');
        if (nul != std::string::npos) line.resize(nul);
        r.original = line;
        ++r.lineNo;
        r.Line(line);
    }
    // A document the file ends inside is not kept; its author is told where
    // it began, as a missing "</text>" otherwise loses it without a word.
    if (r.bDocument)
        stdDebug_Printf(pName, r.openedAt, "document \"%s\" is not closed by \"</text>\" before the file ends: not kept\n",
                        r.doc.name);
    return r.count;
}

const char* rpgText_GetLastError() { return rpgText_lastError; }

int rpgText_Execute(uint32_t scriptGUID, uint32_t playerGUID, int32_t extra, const char* pName, int bFromHost)
{
    if (!STD_ASSERT(rpgText_bStartup)) return 0;
    if (netSession.IsClient() && !bFromHost) return 1;
    if (netSession.IsServer() || netSession.IsClient()) {
        // A client's character reads on its own machine: the host tells it.
        GameThing* reader = playerGUID ? gameThing_FindByGUID(playerGUID) : nullptr;
        const int slot = reader && reader->IsActor() ? netSession.FindSlotByActor(static_cast<GameActor*>(reader)) : -1;
        if (netSession.IsServer() && slot > 0 && static_cast<uint32_t>(slot) != netSession.localSlot)
            netSession.SendReadText(scriptGUID, playerGUID, extra, pName);
        const GameActor* control = GetCurrentControl();
        if (!control || control->GetGUID() != playerGUID) return 1;
    }
    const RpgTextDocument* d = ShownDocument(pName);
    if (!d) return 0;
    // Nothing floats over the page, and a first-person view steps back.
    uiFloatText_ClearAll();
    if (simCamera_pWorldCamera && simCamera_pWorldCamera->mode == SIMCAMERA_MODE_FIRSTPERSON)
        simCamera_pWorldCamera->SetThirdPerson();
    if (!netSession.Local().IsConnected() && gameMixer_pMixer) gameMixer_pMixer->SetMusicDimmed(1);
    const int shown = cuiRead_Open(scriptGUID, playerGUID, extra, pName);
    if (!shown && !netSession.Local().IsConnected() && gameMixer_pMixer) gameMixer_pMixer->SetMusicDimmed(0);
    return shown;
}

void rpgText_End(uint32_t scriptGUID, uint32_t playerGUID)
{
    if (!STD_ASSERT(rpgText_bStartup)) return;
    if (netSession.IsClient()) {
        // The host's script hears it when the host is told.
        if (scriptGUID) netSession.SendReadTextClosed(scriptGUID, playerGUID);
        return;
    }
    if (!netSession.Local().IsConnected() && gameMixer_pMixer) gameMixer_pMixer->SetMusicDimmed(0);
    if (!scriptGUID || !playerGUID || !codexMain_bStartup) return;
    GameThing* reader = gameThing_FindByGUID(playerGUID);
    if (!reader || !reader->IsActor()) return;
    if (CodexScript* s = codexMain_FindScript(scriptGUID)) codexMessage_SendTextEnded(s, reader);
}
