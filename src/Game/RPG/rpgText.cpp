/*
 * Reads tagged text files into named documents and opens them in the reading box. rpgText_LoadFile
 * sends each raw line to a TextReader, whose state follows the open document and paragraph; a
 * closing tag copies the finished document to the heap and enters it in the hash table and the
 * linked list. The list owns the documents and the table finds them by lower-cased name.
 * rpgText_Startup must succeed before anything is loaded or found. rpgText_Execute and rpgText_End
 * are the two ends of one reading, and in a network game they pass word between the host and the
 * reader's machine.
 */
#include "Game/RPG/rpgText.h"

#include <cstdlib>
#include <cstring>

#include "Game/Codex/codexMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Services/netServices.h"
#include "Game/RPG/rpgTable.h"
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

// Finds a document by its lower-cased name; it does not own what it points at, since
// rpgText_FreeAll deletes the documents through the list.
StdHashtable* rpgText_pTable = nullptr;
// Holds the first complaint about the file read last; empty when there was none.
char rpgText_lastError[256];

// Folds the letters of the text but not those of the tag, so a tag must be passed in lower case.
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

// The next token of a line from i, ended by a blank or, where a tag's last
// token stands, by ">"; empty when there is none. Its length is for the
// caller to bound.
std::string NextToken(const std::string& s, size_t& i, bool bTagEnd)
{
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    const size_t start = i;
    while (i < s.size() && !IsSeparator(s[i]) && !(bTagEnd && s[i] == '>')) ++i;
    return s.substr(start, i - start);
}

// Carries the state from line to line. A paragraph can be open only inside an open document, and
// its text gathers in buffer until the next paragraph tag or the document's end moves it into doc.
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

    // Keeps and prints the first complaint of a file; later ones are passed over, as
    // rpgText_lastError is cleared once per file.
    void Note(const char* what)
    {
        if (rpgText_lastError[0]) return;
        stdString_Printf(rpgText_lastError, sizeof rpgText_lastError, "%s: document \"%s\": %s", fileName, doc.name, what);
        stdDebug_Printf(fileName, 0, "document \"%s\": %s\n", doc.name, what);
    }

    // Does nothing when no paragraph is open, so the first paragraph tag and the closing tag can
    // both call it freely.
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

    // Closes the last paragraph first, as no tag of its own ends it. A document left with no
    // paragraphs is dropped and not counted.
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
        // The list takes the document only once the table has it, so a failed insertion leaves
        // nothing linked to the deleted one.
        d->pNext = rpgText_pList;
        rpgText_pList = d;
        ++count;
    }

    // One line of the file; the reason a tag is refused, or null.
    const char* Line(std::string line)
    {
        // A line that is empty or begins with a blank or a line end adds nothing, even inside a
        // paragraph.
        if (line.empty() || IsSeparator(line[0])) return nullptr;
        const char* p = line.c_str();
        const size_t n = line.size();
        // Comment marks count only outside a paragraph; inside one, a line starting with ";", "#"
        // or "//" is text for the player.
        if (!bParagraph && (p[0] == ';' || p[0] == '#' || (p[0] == '/' && n > 1 && p[1] == '/'))) return nullptr;
        if (p[0] == '<') {
            // A file of bare carriage-return line ends reads as one line: a
            // tag would take in what follows it.
            const size_t cr = line.find('\r');
            if (cr != std::string::npos && line.find_first_not_of(" \t\r\n", cr) != std::string::npos)
                return "a carriage return inside the tag's line (are its line ends bare carriage returns?)";
            stdString_ToLower(line.data());   // every tag but the title reads lower-cased
            if (StartsNoCase(p, n, "<text") && n > 5 && IsSeparator(p[5])) {
                RpgTextDocument d;
                // Starts past "<text" and its separator: "<text Letter1 page.wav 10>" gives the
                // name "letter1", the sound "page.wav" and the value 10. Only the last token may
                // end at ">".
                size_t i = 6;
                const std::string name = NextToken(line, i, false);
                const std::string sound = NextToken(line, i, false);
                const std::string value = NextToken(line, i, true);
                if (name.empty() || sound.empty() || value.empty())
                    return "a document tag without its name, its sound and its value";
                // Refused here because the fields hold 31 characters and an end; a shortened name
                // could no longer be found by its full one.
                if (name.size() >= RPGTEXT_NAMELEN || sound.size() >= RPGTEXT_NAMELEN)
                    return "a document's name or sound longer than 31 characters";
                int64_t v = 0;
                if (!rpgTable_Decimal(value.c_str(), INT32_MIN, INT32_MAX, &v))
                    return "a document's value that is not a decimal whole number";
                stdString_Copy(d.name, sizeof d.name, name.c_str());
                stdString_Copy(d.soundName, sizeof d.soundName, sound.c_str());
                d.value = static_cast<int32_t>(v);
                // The open document is replaced only after the whole tag has proved good.
                doc = d;
                openedAt = lineNo;
                bDocument = true;
                bParagraph = false;
                buffer.clear();
            } else if (StartsNoCase(p, n, "</text>")) {
                if (bDocument) Complete();
            } else if (StartsNoCase(p, n, "<title")) {
                if (!bDocument) return nullptr;
                // The title keeps its case: the line as the file gives it.
                const char* raw = original.c_str();
                // Skips "<title" and the character after it, so "<title The Old Inn>" gives "The
                // Old Inn"; a line shorter than that gives an empty title.
                size_t i = original.size() > 7 ? 7 : original.size();
                size_t end = i;
                while (end < original.size() && raw[end] != '>' && raw[end] != '\r' && raw[end] != '\n') ++end;
                std::string title(raw + i, end - i);
                stdString_Copy(doc.title, sizeof doc.title, title.c_str());
            } else if (StartsNoCase(p, n, "<p")) {
                if (!bDocument) return nullptr;
                // A new paragraph tag ends the one before it, which must be stored with its own
                // colour before colour changes.
                CloseParagraph();
                // Skips "<p" and one character: "<p ff8000>" reads the token "ff8000", which
                // becomes 0xff8000.
                size_t i = 3 < n ? 3 : n;
                const std::string token = NextToken(line, i, true);
                if (token.empty()) return "a paragraph tag without its colour";
                uint32_t c = 0;
                if (!rpgTable_Hex(token.c_str(), &c)) return "a paragraph's colour that is not a hexadecimal 32-bit word";
                colour = c;
                bParagraph = true;
                buffer.clear();
            }
            return nullptr;
        }
        if (!bDocument || !bParagraph) return nullptr;
        // Room is kept for 8191 characters. With 8000 held and a line of 300, the first 191 are
        // added; once full, later lines add nothing.
        if (buffer.size() + n > RPGTEXT_PARAGRAPHLEN - 1) {
            Note("a paragraph longer than 8191 characters is cut");
            buffer.append(line, 0, RPGTEXT_PARAGRAPHLEN - 1 - buffer.size());
            return nullptr;
        }
        buffer += line;
        return nullptr;
    }

    // The line as read. Line lower-cases its own copy, so a title's capitals survive only here,
    // and it must be set before each call.
    std::string original;
};

// Lets a null name mean no document, without reaching the assertion in rpgText_Find.
RpgTextDocument* ShownDocument(const char* pName) { return pName ? rpgText_Find(pName) : nullptr; }

}  // namespace

// Gives 1 only when this call started the module; a second start or a table that cannot be made
// gives 0.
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

// Leaves the table pointing at what was deleted, so it must be destroyed before the next lookup,
// as the shutdown and the reset do.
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
    // Without a table the module counts as stopped, and rpgText_Find answers null rather than
    // searching.
    if (!rpgText_pTable) rpgText_bStartup = 0;
    rpgText_lastError[0] = 0;
}

RpgTextDocument* rpgText_Find(const char* pName)
{
    if (!rpgText_bStartup || !STD_ASSERT(pName)) return nullptr;
    char name[RPGTEXT_NAMELEN];
    stdString_Copy(name, sizeof name, pName);
    // Names were lower-cased when their tags were read, so the name asked for is folded the same
    // way.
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
    // Cleared only once the bytes are in, so a file that cannot be opened or read leaves the
    // earlier complaint standing.
    rpgText_lastError[0] = 0;
    TextReader r;
    r.fileName = pName;
    // Lines of at most 2046 characters with their line ends, through the
    // tables' reader; a longer line goes on as the next piece, and a NUL
    // ends a line as it ends the text read.
    RpgTableFormat format;
    format.bRawLines = true;
    rpgTable_ForEachLine(reinterpret_cast<const char*>(bytes.data()), bytes.size(), RPGTEXT_LINELEN, pName, format,
                         [&r](char* line, uint32_t lineNo) {
                             r.original = line;
                             r.lineNo = static_cast<int>(lineNo);
                             return r.Line(r.original);
                         });
    // A document the file ends inside is not kept; its author is told where
    // it began, as a missing "</text>" otherwise loses it without a word.
    if (r.bDocument)
        stdDebug_Printf(pName, r.openedAt, "document \"%s\" is not closed by \"</text>\" before the file ends: not kept\n",
                        r.doc.name);
    return r.count;
}

const char* rpgText_GetLastError() { return rpgText_lastError; }

// Runs on the host or in a single game, and on a client when the host has passed the reading on. A
// result of 1 can also mean that the box belongs on another machine.
int rpgText_Execute(uint32_t scriptGUID, uint32_t playerGUID, int32_t extra, const char* pName, int bFromHost)
{
    if (!STD_ASSERT(rpgText_bStartup)) return 0;
    // A client's own scripts open nothing; it reports success and waits for the host's word.
    if (netSession.IsClient() && !bFromHost) return 1;
    if (netSession.IsServer() || netSession.IsClient()) {
        // A client's character reads on its own machine: the host tells it.
        GameThing* reader = playerGUID ? gameThing_FindByGUID(playerGUID) : nullptr;
        const int slot = reader && reader->IsActor() ? netSession.FindSlotByActor(static_cast<GameActor*>(reader)) : -1;
        if (netSession.IsServer() && slot > 0 && static_cast<uint32_t>(slot) != netSession.localSlot)
            netSession.SendReadText(scriptGUID, playerGUID, extra, pName);
        const GameActor* control = GetCurrentControl();
        // The box opens only where the reader is the character being controlled.
        if (!control || control->GetGUID() != playerGUID) return 1;
    }
    const RpgTextDocument* d = ShownDocument(pName);
    if (!d) return 0;
    // Nothing floats over the page, and a first-person view steps back.
    uiFloatText_ClearAll();
    if (simCamera_pWorldCamera && simCamera_pWorldCamera->mode == SIMCAMERA_MODE_FIRSTPERSON)
        simCamera_pWorldCamera->SetThirdPerson();
    // Music is dimmed before the box opens and restored at once if it does not; otherwise
    // rpgText_End restores it.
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
    // A reading that no script opened has nobody to tell, so it ends here.
    if (!scriptGUID || !playerGUID || !codexMain_bStartup) return;
    GameThing* reader = gameThing_FindByGUID(playerGUID);
    if (!reader || !reader->IsActor()) return;
    if (CodexScript* s = codexMain_FindScript(scriptGUID)) codexMessage_SendTextEnded(s, reader);
}
