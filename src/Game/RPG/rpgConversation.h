#pragma once
// Conversation files (.kco) and the conversation runner.
//
// One file holds any number of conversations; each is a list of named
// sections, and each section a list of spoken lines, answers, jumps and
// pauses. A file is read the first time a conversation of it is asked for,
// and every conversation in it stays loaded under its name until reset.

#include <cstdint>

constexpr uint32_t RPGCONV_NAMELEN = 32;        // names and tokens: 31 characters
constexpr uint32_t RPGCONV_MAXSECTIONS = 32;
constexpr uint32_t RPGCONV_MAXLINES = 64;       // per section
constexpr uint32_t RPGCONV_MAXTOKENS = 16;
constexpr uint32_t MAX_CONVERSATIONS = 512;
constexpr uint32_t RPGCONV_FILENAMELEN = 128;   // a file name: 127 characters
constexpr uint32_t RPGCONV_LINELEN = 1024;      // a record: 1023 characters

enum : uint32_t {
    CONVLINE_LINE = 0,
    CONVLINE_ANSWERGOTO = 1,
    CONVLINE_ANSWERRETURN = 2,
    CONVLINE_JUMP = 3,
    CONVLINE_DELAY = 4,
};

// Line flags: the voice volume (lowest set bit wins), the fixed length.
constexpr uint32_t CONVLINEFLAG_VOLUME50 = 0x1;
constexpr uint32_t CONVLINEFLAG_VOLUME63 = 0x2;
constexpr uint32_t CONVLINEFLAG_VOLUME87 = 0x4;
constexpr uint32_t CONVLINEFLAG_VOLUME100 = 0x8;
constexpr uint32_t CONVLINEFLAG_FIXEDLENGTH = 0x10;
constexpr uint32_t CONVLINEFLAG_NOSOUND = 0x10000;   // set by the runner

struct RpgConversationLine {
    uint32_t flags = 0;
    uint32_t kind = CONVLINE_LINE;
    int32_t padMs = 0;
    // Voice line name (spoken lines, answers), target section name (jump) or
    // the delay in ms in its first four bytes.
    char arg1[RPGCONV_NAMELEN] = {};
    // Speaker cast name (spoken line), target section name (go-to answer),
    // the result (return answer) or the target section index (jump) in its
    // first four bytes.
    char arg2[RPGCONV_NAMELEN] = {};
    // Go-to answer: the target section index. Spoken line: the speaker's
    // GUID, filled in when a run starts.
    uint32_t target = 0;
    const char* pSpeakerText = nullptr;
    uint32_t fileLine = 0;   // where the record stands in its file

    uint32_t GetDelayMs() const;
    int32_t GetResult() const;
    uint32_t GetJumpSection() const;
    // 50, 63, 87, 100 or 75 per cent.
    uint32_t GetVolumePercent() const;
};

struct RpgConversationSection {
    char name[RPGCONV_NAMELEN] = {};
    uint32_t numLines = 0;
    RpgConversationLine* pLines = nullptr;
};

struct RpgConversation {
    int32_t value = 0;
    char name[RPGCONV_NAMELEN] = {};
    char fileName[RPGCONV_NAMELEN] = {};
    uint32_t numSections = 0;
    RpgConversationSection* pSections = nullptr;
};

extern uint32_t rpgConversation_bStartup;
extern uint32_t rpgConversation_bOpen;

int rpgConversation_Startup();
void rpgConversation_Shutdown();
// Frees every loaded conversation and starts again (a new game or chronicle).
void rpgConversation_Reset();

// The per-level runner.
void rpgConversation_Open();
void rpgConversation_Close();
void rpgConversation_Update();

// The conversation of that name, loading its file when it is not loaded yet.
// The file name must be a plain name (no folders, no ".."): on a client it
// comes from the host. Null when the file is missing, refused or does not
// hold the conversation.
RpgConversation* rpgConversation_FindOrLoad(const char* pFileName, const char* pName);
RpgConversation* rpgConversation_Find(const char* pName);
uint32_t rpgConversation_GetCount();

// Why the last file read refused a conversation ("" when nothing was
// refused): the file, its line number and the fault.
const char* rpgConversation_GetLastError();

// The runner: one conversation plays locally at a time.
struct CodexScript;

constexpr uint32_t CONVFLAG_NOTIFY = 0x4;
constexpr uint32_t CONVFLAG_ABORTABLE = 0x8;
constexpr uint32_t CONVFLAG_NOSKIP = 0x10;
constexpr uint32_t CONVFLAG_NOMOTIONS = 0x20;
constexpr uint32_t CONVFLAG_MARKWORLD = 0x100;
constexpr uint32_t CONVFLAG_KEEPWEAPONS = 0x200;
constexpr uint32_t CONVFLAG_KEEPFISTS = 0x400;

constexpr uint32_t RPGCONV_MAXANSWERS = 8;
constexpr uint32_t RPGCONV_MAXACTORS = 32;
constexpr uint32_t RPGCONV_TEXTLEN = 512;

struct GameSound;

constexpr uint32_t RPGCONV_MAXVOICES = 8;

struct RpgConversationAnswer {
    uint32_t kind = CONVLINE_ANSWERGOTO;
    GameSound* pSound = nullptr;   // a reference held while the answer is offered
    int32_t target = 0;          // section index, or the result
    uint32_t volume = 75;
    uint32_t durationMs = 0;
    int32_t line = 0;
    int32_t section = 0;
    const char* pText = "";      // the voice line's text, held in text
    uint32_t flags = 0;
    // A line without a voice of its own shows its key from a buffer the
    // next lookup reuses: the answer keeps its own copy.
    char text[RPGCONV_TEXTLEN] = {};
};

// A voice that may still be sounding: its sound (a reference held) and the
// mixer handle it plays on.
struct RpgConversationVoice {
    uint32_t active = 0;
    GameSound* pSound = nullptr;
    uint32_t channel = 255;
};

struct RpgConversationActor {
    uint32_t guid = 0;
    char castName[RPGCONV_NAMELEN] = {};
};

struct RpgConversationInstance {
    RpgConversation* pConversation = nullptr;
    uint32_t scriptGUID = 0;
    uint32_t flags = 0;
    uint32_t playerGUID = 0;
    uint32_t ownerGUID = 0;
    int32_t section = -1;
    int32_t line = -1;
    uint32_t nextStepMs = 0;
    int32_t result = 0;
    uint32_t numAnswers = 0;
    RpgConversationAnswer answers[RPGCONV_MAXANSWERS];
    uint32_t bAwaitingAnswer = 0;
    uint32_t bClosing = 0;
    uint32_t bEndPending = 0;
    uint32_t numConvActors = 0;
    RpgConversationActor convActors[RPGCONV_MAXACTORS];
    uint32_t speakerGUID = 0;
    uint32_t voiceSlot = 0;
    RpgConversationVoice voices[RPGCONV_MAXVOICES];
    // What the conversation pane shows: the last subtitle ("<speaker> text").
    char subtitle[RPGCONV_TEXTLEN] = {};

    // Ends and frees the record; the starting script hears convended.
    void Finish(int bAborted);
};

extern RpgConversationInstance* rpgConversation_pCurrent;

// Starts a run of the conversation between the player and the owner; 1 when
// started. The starting script (may be null) hears the conversation's events
// when the flags carry CONVFLAG_NOTIFY.
int rpgConversation_Execute(uint32_t playerGUID, uint32_t ownerGUID, RpgConversation* pConversation, uint32_t flags,
                            CodexScript* pScript, int bFromHost);
int rpgConversation_ChooseAnswer(uint32_t index);
void rpgConversation_SkipLine(int bForce);
void rpgConversation_Abort(int bForce);
// Stops the running conversation without an end event; 1 when one ran.
int rpgConversation_End();
// A thing is going away: a conversation it owns or speaks in ends, aborted.
void rpgConversation_ThingGone(uint32_t guid);
