#include "Game/RPG/rpgConversation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Codex/codexMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gameMotion.h"
#include "Game/Gamelib/gameSound.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameVoice.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Services/netServices.h"
#include "Game/RPG/rpgCastList.h"
#include "Game/RPG/rpgTable.h"
#include "Game/Sim/simControl.h"
#include "Game/Services/cuiServices.h"
#include "Render/renderKeyframe.h"
#include "Render/renderModel.h"
#include "Gameutil/gameString.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdInput.h"
#include "base/stdFile.h"
#include "base/stdHashtable.h"
#include "base/stdPath.h"
#include "base/stdString.h"

uint32_t rpgConversation_bStartup = 0;
uint32_t rpgConversation_bOpen = 0;
RpgConversationInstance* rpgConversation_pCurrent = nullptr;

namespace {

// A whole file at most: 512 conversations of 32 sections of 64 records.
constexpr size_t RPGCONV_MAXFILEBYTES = 16u << 20;

StdHashtable* rpgConversation_pTable = nullptr;
RpgConversation* rpgConversation_apLoaded[MAX_CONVERSATIONS];
uint32_t rpgConversation_numLoaded = 0;
char rpgConversation_lastError[256];

void FreeConversation(RpgConversation* c)
{
    if (!c) return;
    for (uint32_t i = 0; i < c->numSections; ++i) delete[] c->pSections[i].pLines;
    delete[] c->pSections;
    delete c;
}

void FreeAll()
{
    for (uint32_t i = 0; i < rpgConversation_numLoaded; ++i) FreeConversation(rpgConversation_apLoaded[i]);
    std::memset(rpgConversation_apLoaded, 0, sizeof rpgConversation_apLoaded);
    rpgConversation_numLoaded = 0;
}

void PutNumber(char* field, uint32_t v) { std::memcpy(field, &v, sizeof v); }
uint32_t GetNumber(const char* field)
{
    uint32_t v;
    std::memcpy(&v, field, sizeof v);
    return v;
}

// A conversation while its file is read: sections and their lines staged.
struct StagedSection {
    char name[RPGCONV_NAMELEN];
    std::vector<RpgConversationLine> lines;
};

struct StagedConversation {
    char name[RPGCONV_NAMELEN];
    int32_t value;
    std::vector<StagedSection> sections;
    // A conversation whose header was refused: its records are passed over
    // with it, rather than read into the conversation before it.
    bool bDropped = false;
};

// The longest pause and pad: a day.
constexpr double RPGCONV_MAXMS = 86400000.0;

// The keyword of each line kind, as a record names it.
const char* const kKeywords[] = {"LINE:", "ANSWERGOTO:", "ANSWERRETURN:", "JUMP:", "DELAY:"};

struct FileReader {
    const char* fileName;
    std::vector<StagedConversation> conversations;
    uint32_t lineNumber = 0;
    bool bRefused = false;

    void Refuse(const char* what, const char* token)
    {
        if (bRefused) return;
        bRefused = true;
        stdString_Printf(rpgConversation_lastError, sizeof rpgConversation_lastError, "%s(%u): %s \"%s\"", fileName,
                         lineNumber, what, token);
        stdDebug_Printf(fileName, static_cast<int>(lineNumber), "conversation file refused: %s \"%s\"\n", what, token);
    }

    // A record the reader cannot use is left out and reading goes on; the
    // modder is told which line it was and why.
    void Ignore(const char* what, const char* token)
    {
        if (bRefused) return;
        stdString_Printf(rpgConversation_lastError, sizeof rpgConversation_lastError, "%s(%u): %s \"%s\"", fileName,
                         lineNumber, what, token);
        stdDebug_Printf(fileName, static_cast<int>(lineNumber), "conversation record ignored: %s \"%s\"\n", what, token);
    }

    // Numbers are decimal whole numbers within the field's bounds ("010" is
    // ten); anything else refuses its record with the line, for an answer's
    // result misread as 0 would end the talk as the farewell does.
    bool Int(const char* token, int64_t lo, int64_t hi, int64_t* out) { return rpgTable_Decimal(token, lo, hi, out); }

    StagedSection* OpenSection()
    {
        if (conversations.empty() || conversations.back().sections.empty()) return nullptr;
        return &conversations.back().sections.back();
    }

    bool InDropped() const { return !conversations.empty() && conversations.back().bDropped; }

    void AddLine(const RpgConversationLine& line)
    {
        if (InDropped()) return;
        StagedSection* s = OpenSection();
        if (!s) {
            Ignore("record before the first section", kKeywords[line.kind]);
            return;
        }
        if (s->lines.size() >= RPGCONV_MAXLINES) {
            Refuse("more than 64 lines in section", s->name);
            return;
        }
        s->lines.push_back(line);
        s->lines.back().fileLine = lineNumber;
    }

    void Record(const char* p)
    {
        if (bRefused) return;
        char tokens[RPGCONV_MAXTOKENS][RPGCONV_NAMELEN];
        uint32_t n = 0;
        while (*p) {
            while (*p && std::strchr(" \t\r\v\f", *p)) ++p;
            if (!*p) break;
            const char* start = p;
            while (*p && !std::strchr(" \t\r\v\f", *p)) ++p;
            const size_t tokenLength = static_cast<size_t>(p - start);
            if (n == RPGCONV_MAXTOKENS) {
                Ignore("more than 16 tokens in the record starting", tokens[0]);
                return;
            }
            if (tokenLength >= RPGCONV_NAMELEN) {
                char shown[RPGCONV_NAMELEN];
                stdString_Copy(shown, sizeof shown, std::string(start, tokenLength).c_str());
                Ignore("token longer than 31 characters", shown);
                return;
            }
            std::memcpy(tokens[n], start, tokenLength);
            tokens[n][tokenLength] = 0;
            ++n;
        }
        if (n == 0) return;
        const char* kw = tokens[0];
        RpgConversationLine line;
        if (!stdString_CompareNoCase(kw, "CONVERSATION:")) {
            int64_t value = 0;
            const bool named = n >= 2;
            const bool counted = n < 3 || Int(tokens[2], INT32_MIN, INT32_MAX, &value);
            // Its sections and lines go with it, not into the one before.
            conversations.push_back({});
            StagedConversation& c = conversations.back();
            c.bDropped = !named || !counted;
            if (!named) {
                Ignore("conversation without a name", kw);
                return;
            }
            if (!counted) {
                Ignore("a conversation's value that is not a decimal whole number", tokens[2]);
                return;
            }
            stdString_Copy(c.name, sizeof c.name, tokens[1]);
            stdString_ToLower(c.name);
            c.value = static_cast<int32_t>(value);
        } else if (!stdString_CompareNoCase(kw, "EVENT:")) {
            if (n != 2) {
                Ignore("a section takes one name", kw);
                return;
            }
            if (conversations.empty()) {
                Ignore("section before the first conversation", tokens[1]);
                return;
            }
            StagedConversation& c = conversations.back();
            if (c.bDropped) return;
            if (c.sections.size() >= RPGCONV_MAXSECTIONS) {
                Refuse("more than 32 sections in conversation", c.name);
                return;
            }
            c.sections.push_back({});
            stdString_Copy(c.sections.back().name, RPGCONV_NAMELEN, tokens[1]);
            stdString_ToLower(c.sections.back().name);
        } else if (!stdString_CompareNoCase(kw, "LINE:") || !stdString_CompareNoCase(kw, "ANSWERGOTO:") ||
                   !stdString_CompareNoCase(kw, "ANSWERRETURN:")) {
            if (n < 3) {
                Ignore(!stdString_CompareNoCase(kw, "LINE:") ? "a line takes a voice and a speaker"
                                                             : "an answer takes a voice and what it leads to",
                       kw);
                return;
            }
            line.kind = !stdString_CompareNoCase(kw, "LINE:")         ? CONVLINE_LINE
                        : !stdString_CompareNoCase(kw, "ANSWERGOTO:") ? CONVLINE_ANSWERGOTO
                                                                      : CONVLINE_ANSWERRETURN;
            stdString_Copy(line.arg1, sizeof line.arg1, tokens[1]);
            int64_t result = 0, flags = 0, pad = 0;
            if (line.kind == CONVLINE_ANSWERRETURN) {
                if (!Int(tokens[2], INT32_MIN, INT32_MAX, &result)) {
                    Ignore("an answer's result that is not a decimal whole number", tokens[2]);
                    return;
                }
                PutNumber(line.arg2, static_cast<uint32_t>(result));
            } else {
                stdString_Copy(line.arg2, sizeof line.arg2, tokens[2]);
            }
            if (n >= 4 && !Int(tokens[3], 0, UINT32_MAX, &flags)) {
                Ignore("flags that are not a decimal whole number", tokens[3]);
                return;
            }
            // A pad lengthens (or shortens) a line by at most a day.
            if (n >= 5 && !Int(tokens[4], -static_cast<int64_t>(RPGCONV_MAXMS), static_cast<int64_t>(RPGCONV_MAXMS),
                               &pad)) {
                Ignore("a pad that is not a decimal whole number of milliseconds within a day", tokens[4]);
                return;
            }
            line.flags = static_cast<uint32_t>(flags) & ~CONVLINEFLAG_NOSOUND;
            line.padMs = static_cast<int32_t>(pad);
            AddLine(line);
        } else if (!stdString_CompareNoCase(kw, "JUMP:")) {
            if (n != 2) {
                Ignore("a jump takes one section name", kw);
                return;
            }
            line.kind = CONVLINE_JUMP;
            stdString_Copy(line.arg1, sizeof line.arg1, tokens[1]);
            AddLine(line);
        } else if (!stdString_CompareNoCase(kw, "DELAY:")) {
            if (n != 2) {
                Ignore("a pause takes one number of seconds", kw);
                return;
            }
            line.kind = CONVLINE_DELAY;
            float seconds = 0.0f;
            if (!rpgTable_Fraction(tokens[1], &seconds)) {
                Ignore("a pause that is not a decimal number of seconds", tokens[1]);
                return;
            }
            const double ms = std::fabs(static_cast<double>(seconds)) * 1000.0;
            // A pause of a day or more is a fault of the file, not a pause.
            if (!(ms < RPGCONV_MAXMS)) {
                Ignore("a pause of a day or more", tokens[1]);
                return;
            }
            PutNumber(line.arg1, static_cast<uint32_t>(ms));
            AddLine(line);
        } else {
            Ignore("unknown keyword", kw);
        }
    }

    // Every go-to answer and jump must name a section of its conversation.
    int FindSection(const StagedConversation& c, const char* name)
    {
        int found = -1;
        for (size_t s = 0; s < c.sections.size(); ++s)
            if (!stdString_CompareNoCase(c.sections[s].name, name)) found = static_cast<int>(s);   // the last wins
        return found;
    }

    void Resolve()
    {
        for (StagedConversation& c : conversations) {
            if (c.bDropped) continue;
            for (StagedSection& s : c.sections) {
                for (RpgConversationLine& l : s.lines) {
                    if (l.kind != CONVLINE_ANSWERGOTO && l.kind != CONVLINE_JUMP) continue;
                    const char* name = l.kind == CONVLINE_JUMP ? l.arg1 : l.arg2;
                    int target = FindSection(c, name);
                    if (target < 0) {
                        lineNumber = l.fileLine;
                        Refuse(l.kind == CONVLINE_JUMP ? "jump to a missing section" : "answer goes to a missing section",
                               name);
                        return;
                    }
                    if (l.kind == CONVLINE_JUMP)
                        PutNumber(l.arg2, static_cast<uint32_t>(target));
                    else
                        l.target = static_cast<uint32_t>(target);
                }
            }
        }
    }

    void Register()
    {
        for (StagedConversation& c : conversations) {
            if (c.bDropped) continue;
            if (stdHashtable_Find(rpgConversation_pTable, c.name)) continue;   // the one loaded first stays
            if (rpgConversation_numLoaded >= MAX_CONVERSATIONS) {
                stdDebug_Printf(fileName, 0, "no room for conversation \"%s\"\n", c.name);
                return;
            }
            RpgConversation* rc = new RpgConversation;
            stdString_Copy(rc->name, sizeof rc->name, c.name);
            stdString_Copy(rc->fileName, sizeof rc->fileName, fileName);
            rc->value = c.value;
            rc->numSections = static_cast<uint32_t>(c.sections.size());
            rc->pSections = rc->numSections ? new RpgConversationSection[rc->numSections] : nullptr;
            for (uint32_t s = 0; s < rc->numSections; ++s) {
                RpgConversationSection& out = rc->pSections[s];
                stdString_Copy(out.name, sizeof out.name, c.sections[s].name);
                out.numLines = static_cast<uint32_t>(c.sections[s].lines.size());
                out.pLines = out.numLines ? new RpgConversationLine[out.numLines] : nullptr;
                for (uint32_t l = 0; l < out.numLines; ++l) out.pLines[l] = c.sections[s].lines[l];
            }
            if (!stdHashtable_Insert(rpgConversation_pTable, rc->name, rc)) {
                FreeConversation(rc);
                continue;
            }
            rpgConversation_apLoaded[rpgConversation_numLoaded++] = rc;
        }
    }
};

// False when the file was refused (and said so).
bool ReadFile(const char* fileName, const std::vector<uint8_t>& bytes)
{
    FileReader r;
    r.fileName = fileName;
    // The tables' reader: "#" and "//" are comments here, ";" is not; a line
    // longer than a record may be, or of bare carriage-return line ends, is
    // refused with its line.
    RpgTableFormat format;
    format.bSemicolonComments = false;
    rpgTable_ForEachLine(reinterpret_cast<const char*>(bytes.data()), bytes.size(), RPGCONV_LINELEN - 1, fileName,
                         format, [&r](char* line, uint32_t lineNo) -> const char* {
                             r.lineNumber = lineNo;
                             r.Record(line);
                             return nullptr;
                         });
    if (!r.bRefused) r.Resolve();
    // A file with a fault gives none of its conversations: a half-read
    // conversation would send the runner where the writer did not mean.
    if (!r.bRefused) r.Register();
    return !r.bRefused;
}

}  // namespace

uint32_t RpgConversationLine::GetDelayMs() const { return GetNumber(arg1); }
int32_t RpgConversationLine::GetResult() const { return static_cast<int32_t>(GetNumber(arg2)); }
uint32_t RpgConversationLine::GetJumpSection() const { return GetNumber(arg2); }

uint32_t RpgConversationLine::GetVolumePercent() const
{
    if (flags & CONVLINEFLAG_VOLUME50) return 50;
    if (flags & CONVLINEFLAG_VOLUME63) return 63;
    if (flags & CONVLINEFLAG_VOLUME87) return 87;
    if (flags & CONVLINEFLAG_VOLUME100) return 100;
    return 75;
}

int rpgConversation_Startup()
{
    if (rpgConversation_bStartup) return 0;
    rpgConversation_pTable = stdHashtable_Create(96, "rpgConversation");
    if (!rpgConversation_pTable) return 0;
    std::memset(rpgConversation_apLoaded, 0, sizeof rpgConversation_apLoaded);
    rpgConversation_numLoaded = 0;
    rpgConversation_lastError[0] = 0;
    rpgConversation_bStartup = 1;
    return 1;
}

void rpgConversation_Shutdown()
{
    rpgConversation_Close();
    FreeAll();
    if (rpgConversation_pTable) stdHashtable_Destroy(rpgConversation_pTable);
    rpgConversation_pTable = nullptr;
    rpgConversation_lastError[0] = 0;
    rpgConversation_bOpen = 0;
    rpgConversation_bStartup = 0;
}

void rpgConversation_Reset()
{
    // A module that was not started stays so: the reset only starts afresh.
    if (!rpgConversation_bStartup) return;
    uint32_t bOpen = rpgConversation_bOpen;
    rpgConversation_Shutdown();
    rpgConversation_Startup();
    // A reset between levels keeps the level's runner open.
    rpgConversation_bOpen = bOpen;
}

void rpgConversation_Open() { rpgConversation_bOpen = 1; }

void rpgConversation_Close()
{
    // A level closing ends its conversation as an abort would.
    if (rpgConversation_pCurrent) rpgConversation_pCurrent->Finish(1);
    rpgConversation_bOpen = 0;
}


RpgConversation* rpgConversation_Find(const char* pName)
{
    if (!rpgConversation_bStartup || !pName) return nullptr;
    char name[RPGCONV_NAMELEN];
    stdString_Copy(name, sizeof name, pName);
    stdString_ToLower(name);
    return static_cast<RpgConversation*>(stdHashtable_Find(rpgConversation_pTable, name));
}

RpgConversation* rpgConversation_FindOrLoad(const char* pFileName, const char* pName)
{
    if (!rpgConversation_bStartup || !pName) return nullptr;
    if (RpgConversation* c = rpgConversation_Find(pName)) return c;
    if (!pFileName || !pFileName[0]) return nullptr;
    // The name may come from a peer: a plain name in the conversations' folder.
    if (!stdPath_IsPlainName(pFileName, RPGCONV_FILENAMELEN)) {
        stdString_Printf(rpgConversation_lastError, sizeof rpgConversation_lastError,
                         "conversation file name \"%s\" is not a plain name", pFileName);
        return nullptr;
    }
    char path[RPGCONV_FILENAMELEN + 4];
    stdString_Copy(path, sizeof path, pFileName);
    if (!stdPath_GetExtension(path)) stdPath_AddExtension(path, sizeof path, "kco");
    // A script's speaker whose talk is not to be had says nothing when
    // clicked: the modder is told which file lacks which conversation.
    StdFileHandle fh = stdFile_Open(path, "rt", FILE_CATEGORY_CONVERSATIONS);
    if (!fh) {
        stdDebug_ReportMissingFile(path, "Conversations");
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    int read = stdFile_ReadAll(fh, bytes, RPGCONV_MAXFILEBYTES);
    stdFile_Close(fh);
    if (!read) {
        stdDebug_ReportMissingFile(path, "Conversations");
        return nullptr;
    }
    rpgConversation_lastError[0] = 0;
    const bool bRead = ReadFile(path, bytes);
    RpgConversation* c = rpgConversation_Find(pName);
    if (!c && bRead) stdDebug_Printf(path, 0, "no conversation \"%s\" in the file\n", pName);
    return c;
}

uint32_t rpgConversation_GetCount() { return rpgConversation_numLoaded; }

const char* rpgConversation_GetLastError() { return rpgConversation_lastError; }

// ---- The runner ----

namespace {

bool InNetworkGame() { return netSession.IsServer() || netSession.IsClient(); }

CodexScript* ScriptOf(const RpgConversationInstance* r)
{
    if (!(r->flags & CONVFLAG_NOTIFY) || !r->scriptGUID || !codexMain_bStartup) return nullptr;
    return codexMain_FindScript(r->scriptGUID);
}

GameActor* ActorOf(uint32_t guid)
{
    GameThing* t = guid ? gameThing_FindByGUID(guid) : nullptr;
    return t && t->IsActor() ? static_cast<GameActor*>(t) : nullptr;
}

void AddParticipant(RpgConversationInstance* r, uint32_t guid, const char* castName)
{
    for (uint32_t i = 0; i < r->numConvActors; ++i)
        if (!stdString_CompareNoCase(r->convActors[i].castName, castName)) return;
    if (r->numConvActors >= RPGCONV_MAXACTORS) return;   // the rest take no part in the motions
    RpgConversationActor& e = r->convActors[r->numConvActors++];
    e.guid = guid;
    stdString_Copy(e.castName, sizeof e.castName, castName);
}

// ---- voices ----

void StopVoice(RpgConversationVoice& v)
{
    if (!v.active) return;
    if (gameMixer_pMixer && v.channel != GAMEMIXER_HANDLE_NONE) gameMixer_pMixer->Stop(v.channel);
    if (v.pSound) gameSound_Release(v.pSound, 0);
    v = RpgConversationVoice{};
}

void StopAllVoices(RpgConversationInstance* r)
{
    for (RpgConversationVoice& v : r->voices) StopVoice(v);
    r->voiceSlot = 0;
}

// The sound and its channel take the next slot of the ring; a voice still
// there (the ninth in a row) is stopped first.
void TakeVoice(RpgConversationInstance* r, GameSound* pSound, uint32_t channel)
{
    RpgConversationVoice& v = r->voices[r->voiceSlot];
    StopVoice(v);
    v.active = 1;
    v.pSound = pSound;
    v.channel = channel;
    r->voiceSlot = (r->voiceSlot + 1) % RPGCONV_MAXVOICES;
}

// Plays a sound of a line at its volume, centred, and the speaker's mouth
// follows it; the voice keeps the sound's reference.
void Speak(RpgConversationInstance* r, GameSound* pSound, uint32_t volume, uint32_t speaker)
{
    uint32_t channel = GAMEMIXER_HANDLE_NONE;
    if (gameMixer_pMixer && gameMixer_pMixer->PlayLocal(pSound, static_cast<float>(volume) / 100.0f, 0.5f, 0,
                                                         &channel, -1)) {
        if (GameActor* a = ActorOf(speaker)) a->StartLipsync(channel, pSound);
    } else {
        channel = GAMEMIXER_HANDLE_NONE;
    }
    TakeVoice(r, pSound, channel);
}

void ClearAnswers(RpgConversationInstance* r)
{
    for (uint32_t i = 0; i < r->numAnswers; ++i)
        if (r->answers[i].pSound) gameSound_Release(r->answers[i].pSound, 0);
    r->numAnswers = 0;
}

// ---- speakers and listeners ----

void PlayListen(GameActor* a)
{
    if (a->PlayMotion(GAMEMOTION_LISTEN, 1, 30.0f) < 0) a->PlayMotion(GAMEMOTION_STAND, 1, 30.0f);
}

void ReleaseSpeaker(RpgConversationInstance* r)
{
    if (r->flags & CONVFLAG_NOMOTIONS) return;
    if (GameActor* a = ActorOf(r->speakerGUID)) PlayListen(a);
    r->speakerGUID = 0;
}

void BeginSpeaker(RpgConversationInstance* r, uint32_t speaker)
{
    if (r->flags & CONVFLAG_NOMOTIONS) return;
    ReleaseSpeaker(r);
    GameActor* a = ActorOf(speaker);
    if (!a) return;
    a->PlayMotion(GAMEMOTION_TALK, 1, 30.0f);
    r->speakerGUID = speaker;
}

// The line goes to the subtitle box, low on the screen, until the talk ends.
void Subtitle(RpgConversationInstance* r, const char* speaker, const char* text)
{
    stdString_Printf(r->subtitle, sizeof r->subtitle, "<%s> %s", speaker ? speaker : "", text);
    if (!cuiSubtitle_IsOpen()) {
        cuiEscapeMenu_Close();
        cuiSubtitle_Open(0);
    }
    cuiConversation_AddSubtitle(r->subtitle, 0);
}

bool SubtitlesOn() { return (gameOptions.flags[0] & GAMEOPTIONS_FORCESUBTITLES) != 0; }

void Start(RpgConversationInstance* r)
{
    // Participant 0 says the answers. Outside a network game that is the
    // chronicle's speaker, the cast name its metafile gives; a chronicle
    // that names none has the player who started the talk say them.
    if (!InNetworkGame() && gameChronicle.speakerTemplate[0]) {
        const GameActor* s = rpgCastList_FindActor(gameChronicle.speakerTemplate);
        AddParticipant(r, s ? s->GetGUID() : 0, gameChronicle.speakerTemplate);
    } else {
        AddParticipant(r, r->playerGUID, "player");
    }
    RpgConversation* c = r->pConversation;
    std::vector<std::string> told;
    for (uint32_t s = 0; s < c->numSections; ++s) {
        for (uint32_t l = 0; l < c->pSections[s].numLines; ++l) {
            RpgConversationLine& line = c->pSections[s].pLines[l];
            if (line.kind != CONVLINE_LINE) continue;
            GameActor* a = rpgCastList_FindActor(line.arg2);
            line.target = a ? a->GetGUID() : 0;
            // A speaker no one here answers to (a misspelt CASTID, one who
            // is elsewhere) has the line shown with nobody saying it; the
            // modder is told once for each name.
            if (!a && rpgConversation_pCurrent == r && std::find(told.begin(), told.end(), line.arg2) == told.end()) {
                told.emplace_back(line.arg2);
                stdDebug_Printf(c->fileName, static_cast<int>(line.fileLine),
                                "speaker \"%s\" is no one of this location's cast: the line is said by no one\n",
                                line.arg2);
            }
            line.pSpeakerText = gameString_Get(line.arg2);
            AddParticipant(r, line.target, line.arg2);
        }
    }
    // A client's player's conversation runs on that player's machine: the
    // host keeps only its record.
    if (rpgConversation_pCurrent != r) return;
    // A marked world's walkers stand still while it runs.
    if (r->flags & CONVFLAG_MARKWORLD)
        if (GameWorld* w = gameChronicle.GetWorld(gameChronicle.curLocation)) w->state |= 0x4;
    if (rpgConversation_pCurrent == r) cuiConversation_Open();
    if (!InNetworkGame() && gameMixer_pMixer) gameMixer_pMixer->SetMusicDimmed(1);
    // Everybody who takes part stops what it does and listens; the flag
    // keeps it from acting until the conversation ends.
    for (uint32_t i = 0; i < r->numConvActors; ++i) {
        GameActor* a = ActorOf(r->convActors[i].guid);
        if (!a) continue;
        if (a->pRenderModel) a->pRenderModel->DisableGlow();
        a->CancelAction(0, 1);
        a->StopMoving();
        if (!(r->flags & CONVFLAG_NOMOTIONS)) PlayListen(a);
        a->actorState |= ACTOR_STATE_BLOCKED;
        // A player character talks with empty hands.
        if (a->IsPlayer() && !(r->flags & CONVFLAG_KEEPWEAPONS)) {
            a->HideWeaponModel();
            a->HideShieldModel();
            a->ShowFists(1);
        }
        // A dead player character stands up from its death pose and is seen
        // whole while it takes part, though its corpse had faded. A fade
        // still to come since its death waits for the end of the talk, which
        // starts it again: the body would fade out standing, mid-talk.
        if (a->IsPlayer() && gameActor_IsDead(a) && a->pRenderModel) {
            if (a->pRenderModel->pMixer) a->pRenderModel->pMixer->StopAction();
            a->pRenderModel->SetAlpha(1.0f, 0);
            a->fadeTime = 0;
        }
    }
    r->nextStepMs = stdClock.gameTime ? stdClock.gameTime : 1;
}

void Stop(RpgConversationInstance* r)
{
    StopAllVoices(r);
    cuiSubtitle_SetDuration(0);
    ClearAnswers(r);
    if (rpgConversation_pCurrent == r && cuiConversation_IsLoaded()) {
        cuiConversation_ClearResponses();
        cuiConversation_Close();
    }
    if (!InNetworkGame() && gameMixer_pMixer) gameMixer_pMixer->SetMusicDimmed(0);
    // The marked world's walkers go on once the talk is over.
    if (rpgConversation_pCurrent == r && (r->flags & CONVFLAG_MARKWORLD))
        if (GameWorld* w = gameChronicle.GetWorld(gameChronicle.curLocation)) w->state &= ~0x4u;
    ReleaseSpeaker(r);
    r->speakerGUID = 0;
    for (uint32_t i = 0; i < r->numConvActors; ++i) {
        GameActor* a = ActorOf(r->convActors[i].guid);
        if (!a) continue;
        if (a->pRenderModel) a->pRenderModel->EnableGlow();
        a->actorState &= ~ACTOR_STATE_BLOCKED;
        // A dead one's weapon stays put away as its death left it.
        if (a->IsPlayer() && !(r->flags & CONVFLAG_KEEPFISTS) && !gameActor_IsDead(a)) {
            a->ShowWeaponModel();
            a->ShowShieldModel();
            a->ShowFists(0);
        }
        if (!gameActor_IsDead(a)) a->PlayStanceMotion(0);
        // The dead one the conversation stood up lies down again, and outside
        // a network game its corpse fades once more as after its death.
        else if (a->IsPlayer() && a->pRenderModel) {
            if (a->pMotionSet) a->PlayMotion(gameMotion_FindMotionId("deathslow"), 0, 30.0f);
            if (!InNetworkGame()) a->fadeTime = stdClock.gameTime + 5000;
        }
    }
    if (rpgConversation_pCurrent == r) rpgConversation_pCurrent = nullptr;
}

// How long a line stays: its fixed length, its sound's length, or the
// estimate of its text, with its pad and half a second after.
uint32_t LineDuration(const RpgConversationLine& line, const GameVoiceLine* v, const GameSound* pSound)
{
    if (line.flags & CONVLINEFLAG_FIXEDLENGTH) return static_cast<uint32_t>(line.padMs < 0 ? 0 : line.padMs);
    const int64_t length = pSound ? static_cast<int64_t>(pSound->duration)
                                  : static_cast<int64_t>(gameVoice_EstimateDuration(v->text.c_str()));
    const int64_t ms = length + line.padMs + 500;
    return static_cast<uint32_t>(ms < 1 ? 1 : (ms > 0x7FFFFFFF ? 0x7FFFFFFF : ms));
}

// The voice line's sound, with a reference; a line without one is marked so.
GameSound* LineSound(RpgConversationLine& line, const GameVoiceLine* v)
{
    GameSound* s = v->sound[0] ? gameSound_Get(v->sound, 0, 0) : nullptr;
    if (!s && !(line.flags & CONVLINEFLAG_FIXEDLENGTH)) line.flags |= CONVLINEFLAG_NOSOUND;
    return s;
}

void Reached(RpgConversationInstance* r, uint32_t duration, uint32_t speaker, bool bSpoken)
{
    if (CodexScript* s = netSession.IsClient() ? nullptr : ScriptOf(r))
        codexMessage_SendConvReached(s, gameThing_FindByGUID(r->playerGUID), r->section, r->line,
                                     static_cast<int32_t>(duration), gameThing_FindByGUID(speaker));
    if (!bSpoken) return;
    if (netSession.IsClient())
        netSession.SendConversationEvent(NETCONV_EVENT_REACHED, static_cast<uint32_t>(r->line),
                                      static_cast<uint32_t>(r->section), duration, speaker);
    else if (netSession.IsServer())
        netSession.SendConversationVoice(netSession.localSlot, r->pConversation, r->section, r->line, speaker);
}

// A line or answer whose spoken line no voice file has shows its key; the
// modder is told which record of which file names it.
void TellMissingVoice(const RpgConversation* c, const RpgConversationLine& line)
{
    if (gameVoice_Has(line.arg1)) return;
    stdDebug_Printf(c->fileName, static_cast<int>(line.fileLine),
                    "spoken line \"%s\" is in no voice file: its key is shown\n", line.arg1);
}

void Step(RpgConversationInstance* r)
{
    uint32_t now = stdClock.gameTime;
    if (r->bClosing) {
        r->bAwaitingAnswer = 0;
        r->bClosing = 0;
        if (r->bEndPending) {
            r->bEndPending = 0;
            r->Finish(0);
            return;
        }
    }
    if (r->bAwaitingAnswer) return;
    RpgConversation* c = r->pConversation;
    if (r->section < 0) {
        r->section = 0;
        r->line = 0;
        ClearAnswers(r);
    } else {
        ++r->line;
    }
    if (static_cast<uint32_t>(r->section) >= c->numSections ||
        static_cast<uint32_t>(r->line) >= c->pSections[r->section].numLines) {
        r->Finish(0);
        return;
    }
    const RpgConversationSection& sec = c->pSections[r->section];
    RpgConversationLine& line = sec.pLines[r->line];
    bool bLast = static_cast<uint32_t>(r->line) + 1 == sec.numLines;
    uint32_t duration = 0;
    uint32_t speaker = 0;
    switch (line.kind) {
    case CONVLINE_JUMP:
        r->section = static_cast<int32_t>(line.GetJumpSection());
        r->line = -1;
        ClearAnswers(r);
        r->nextStepMs = now + 1;
        return;
    case CONVLINE_DELAY:
        r->nextStepMs = now + line.GetDelayMs();
        Reached(r, line.GetDelayMs(), 0, false);
        return;
    case CONVLINE_LINE: {
        // A speaker who has died or left ends the conversation: nobody is
        // there to say the line.
        GameThing* t = line.target ? gameThing_FindByGUID(line.target) : nullptr;
        if (line.target && (!t || gameActor_IsDead(t))) {
            r->Finish(1);
            return;
        }
        TellMissingVoice(c, line);
        const GameVoiceLine* v = gameVoice_Find(line.arg1);
        if (gameMixer_pMixer) gameMixer_SetServiceMode(1);
        GameSound* sound = LineSound(line, v);
        duration = LineDuration(line, v, sound);
        speaker = line.target;
        if (sound) Speak(r, sound, line.GetVolumePercent(), speaker);
        if (!sound || SubtitlesOn()) Subtitle(r, line.pSpeakerText, v->text.c_str());
        BeginSpeaker(r, speaker);
        if (gameMixer_pMixer) gameMixer_SetServiceMode(0);
        break;
    }
    default: {   // an answer
        TellMissingVoice(c, line);
        const GameVoiceLine* v = gameVoice_Find(line.arg1);
        GameSound* sound = LineSound(line, v);
        duration = LineDuration(line, v, sound);
        speaker = r->convActors[0].guid;
        if (r->numAnswers < RPGCONV_MAXANSWERS) {   // a ninth answer is not offered
            RpgConversationAnswer& a = r->answers[r->numAnswers++];
            a.kind = line.kind;
            a.pSound = sound;
            a.target = line.kind == CONVLINE_ANSWERGOTO ? static_cast<int32_t>(line.target) : line.GetResult();
            a.volume = line.GetVolumePercent();
            a.durationMs = duration;
            a.line = r->line;
            a.section = r->section;
            stdString_Copy(a.text, sizeof a.text, v->text.c_str());
            a.pText = a.text;
            a.flags = line.flags;
            // The pane lists it; a click on it or its number key chooses it.
            cuiConversation_AddResponse(a.pText, r->numAnswers - 1);
        } else if (sound) {
            gameSound_Release(sound, 0);
        }
        ReleaseSpeaker(r);
        duration = bLast ? duration : 50;
        break;
    }
    }
    if (!bLast) {
        r->nextStepMs = now + duration;
    } else if (line.kind == CONVLINE_LINE) {
        r->bEndPending = 1;
        r->bClosing = 1;
        r->nextStepMs = now + duration;
    } else {
        r->bAwaitingAnswer = 1;
    }
    Reached(r, duration, speaker, line.kind == CONVLINE_LINE);
}

}  // namespace

void RpgConversationInstance::Finish(int bAborted)
{
    RpgConversationInstance* r = this;
    CodexScript* s = ScriptOf(r);
    uint32_t player = playerGUID;
    int32_t res = result;
    const bool bCurrent = rpgConversation_pCurrent == r;
    if (bCurrent) Stop(r);
    delete r;
    if (s && !netSession.IsClient()) codexMessage_SendConvEnded(s, gameThing_FindByGUID(player), bAborted, res);
    if (bCurrent && netSession.IsClient())
        netSession.SendConversationEvent(NETCONV_EVENT_ENDED, static_cast<uint32_t>(res), bAborted ? 1 : 0, 0, 0);
    stdInput_Reset();
}

int rpgConversation_Execute(uint32_t playerGUID, uint32_t ownerGUID, RpgConversation* pConversation, uint32_t flags,
                            CodexScript* pScript, int bFromHost)
{
    if (!rpgConversation_bStartup || !rpgConversation_bOpen || !pConversation || !playerGUID) return 0;
    if (netSession.IsClient() && !bFromHost) return 0;
    int remoteSlot = -1;
    if (netSession.IsServer()) {
        // Conversations run by themselves only when the session leaves the
        // story to the game; an owner talks with one player at a time.
        if (!(netSession.gameFlags & NETGAME_FLAG_AUTOSTORYTELLER)) return 0;
        if (ownerGUID) {
            if (rpgConversation_pCurrent && rpgConversation_pCurrent->ownerGUID == ownerGUID) return 0;
            for (const NetPlayerSlot& p : netSession.Players())
                if (p.IsConnected() && p.pConversation && p.pConversation->ownerGUID == ownerGUID) return 0;
        }
        GameActor* control = GetCurrentControl();
        if (!control || control->GetGUID() != playerGUID) {
            remoteSlot = netSession.FindClientSlotByGuid(playerGUID);
            if (remoteSlot < 0) return 0;
        }
    }
    RpgConversationInstance* r = new RpgConversationInstance;
    r->pConversation = pConversation;
    r->flags = flags;
    r->playerGUID = playerGUID;
    r->ownerGUID = ownerGUID;
    r->scriptGUID = pScript ? pScript->guid : 0;
    if (remoteSlot >= 0) {
        NetPlayerSlot& p = netSession.Player(remoteSlot);
        // A talk the player was still in ends first, as an abort.
        if (RpgConversationInstance* old = p.pConversation) {
            p.pConversation = nullptr;
            old->Finish(1);
        }
        p.pConversation = r;
        netSession.SendConversationStart(r, p.id);
        Start(r);
        return 1;
    }
    if (rpgConversation_pCurrent) {
        RpgConversationInstance* old = rpgConversation_pCurrent;
        Stop(old);
        delete old;
    }
    rpgConversation_pCurrent = r;
    Start(r);
    return 1;
}

void rpgConversation_Update()
{
    RpgConversationInstance* r = rpgConversation_pCurrent;
    if (!r || !r->nextStepMs || r->nextStepMs > stdClock.gameTime) return;
    Step(r);
}

int rpgConversation_ChooseAnswer(uint32_t index)
{
    RpgConversationInstance* r = rpgConversation_pCurrent;
    if (!r) return 0;
    if (!r->bAwaitingAnswer || r->bClosing || index >= r->numAnswers) return 1;
    RpgConversationAnswer a = r->answers[index];
    a.pText = a.text;
    const RpgConversationActor& p0 = r->convActors[0];
    StopAllVoices(r);
    // The chosen answer's sound goes to a voice; the others are let go.
    r->answers[index].pSound = nullptr;
    ClearAnswers(r);
    if (a.pSound) Speak(r, a.pSound, a.volume, p0.guid);
    if (!a.pSound || SubtitlesOn()) Subtitle(r, gameString_Get(p0.castName), a.pText);
    if (a.kind == CONVLINE_ANSWERGOTO) {
        r->section = a.target;
        r->line = -1;
        r->bEndPending = 0;
    } else {
        r->bEndPending = 1;
        r->result = a.target;
    }
    r->nextStepMs = stdClock.gameTime + a.durationMs;
    r->bClosing = 1;
    BeginSpeaker(r, p0.guid);
    if (CodexScript* s = netSession.IsClient() ? nullptr : ScriptOf(r))
        codexMessage_SendConvChosen(s, gameThing_FindByGUID(r->playerGUID), r->section, static_cast<int32_t>(index),
                                    static_cast<int32_t>(a.durationMs), gameThing_FindByGUID(p0.guid));
    if (netSession.IsClient())
        netSession.SendConversationEvent(NETCONV_EVENT_CHOSEN, static_cast<uint32_t>(a.line),
                                      static_cast<uint32_t>(a.section), a.durationMs, p0.guid);
    else if (netSession.IsServer())
        netSession.SendConversationVoice(netSession.localSlot, r->pConversation, a.section, a.line, p0.guid);
    return 1;
}

void rpgConversation_SkipLine(int bForce)
{
    RpgConversationInstance* r = rpgConversation_pCurrent;
    if (!r || ((r->flags & CONVFLAG_NOSKIP) && !bForce)) return;
    ReleaseSpeaker(r);
    StopAllVoices(r);
    r->nextStepMs = stdClock.gameTime + 1;
}

void rpgConversation_Abort(int bForce)
{
    RpgConversationInstance* r = rpgConversation_pCurrent;
    if (!r || (!(r->flags & CONVFLAG_ABORTABLE) && !bForce)) return;
    r->Finish(1);
}

int rpgConversation_End()
{
    RpgConversationInstance* r = rpgConversation_pCurrent;
    if (!r) return 0;
    Stop(r);
    delete r;
    return 1;
}

void rpgConversation_ThingGone(uint32_t guid)
{
    if (!guid) return;
    auto involves = [guid](const RpgConversationInstance* r) {
        return r->ownerGUID == guid || r->playerGUID == guid || r->speakerGUID == guid;
    };
    if (RpgConversationInstance* r = rpgConversation_pCurrent; r && involves(r)) r->Finish(1);
    // A host's records of its clients' talks end too: a record left behind
    // would keep its player and its owner from ever talking again.
    for (NetPlayerSlot& p : netSession.Players()) {
        RpgConversationInstance* r = p.pConversation;
        if (!r || !involves(r)) continue;
        p.pConversation = nullptr;
        r->Finish(1);
    }
}
