/*
 * Turns typed lines into calls of handler functions. Enter in the edit line reaches
 * cuiConsole_Execute, which records the line, closes the console, splits off the first word and
 * looks it up in a hash table; in a network game a line whose word is not found goes out as chat.
 * Handlers share one signature: they get the rest of the line, or null when nothing follows the
 * word, and the int they return is ignored by the dispatchers here. cuiConsole_Startup has to load
 * the menu and fill both tables before a line can run. A second, smaller table serves
 * cuiConsole_ExecutePlayerCommand.
 */
#include "Game/UI/cuiConsole.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameCheats.h"
#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gameSound.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netChat.h"
#include "Game/Net/netMessage.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiFps.h"
#include "Game/UI/cuiOptions.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameutilTemplate.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderModel.h"
#include "Render/renderOptions.h"
#include "UI/uiEdit.h"
#include "UI/uiMain.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdHashtable.h"
#include "base/stdInput.h"
#include "platform/platClipboard.h"

// Null before a successful startup and after shutdown; opening, closing and the open test all
// check it, so the game can run without a console.
UiMenu* cuiConsole_pMenu = nullptr;
// Found inside the menu and not deleted separately: shutdown deletes the menu and only clears this
// pointer.
UiEdit* cuiConsole_pEditBox = nullptr;
// Word to handler for cuiConsole_Execute; it is also the table that Tab completion and "commands"
// walk.
StdHashtable* cuiConsole_pCheats = nullptr;
StdHashtable* cuiConsole_pCommands = nullptr;
uint32_t cuiConsole_bStartup = 0;
// Newest line first: entry 0 is the last one entered, and only the first cuiConsole_numHistory
// rows hold lines.
char cuiConsole_aHistory[CUICONSOLE_HISTORY][CUICONSOLE_HISTORY_LEN] = {};
int cuiConsole_numHistory = 0;
// Index of the history row that the bracket keys last showed; they move it before they show a row.
int cuiConsole_historyPos = 0;

namespace {

constexpr const char* kDelimiters = ", \t\n\r";
// A bit of the model instance's flags that "freeze" sets and "freeze off" clears.
constexpr int kModelFrozen = 0x20000;

// The camera side "camtest side" switches, used as the mirror of its shots.
uint32_t g_cameraSide = 0;
// The input frame whose keys were typed into the line before it closed.
uint32_t g_keysHeldUntil = 0;

// The text goes through "%s" and never serves as the format itself, so a percent sign in an echoed
// or pasted line prints as it is.
void Print(const char* pText) { UiTextBox::Printf(cuiStatusBar_pOutput, "%s", pText); }

// Changes the buffer in place and touches only A to Z; other characters, accented ones included,
// stay as they are.
void ToLower(char* p)
{
    for (; *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
}

void ClearEntry()
{
    if (cuiConsole_pEditBox) cuiConsole_pEditBox->SetText("");
}

void ShowEntry(const char* pText)
{
    if (cuiConsole_pEditBox) cuiConsole_pEditBox->SetText(pText);
}

bool Word(const char* pArgs, char* out, size_t size) { return gameCheats_GetWord(pArgs, out, size); }

// Ignores case because SplitLine lowers only the command word: "heads OFF" arrives here with "OFF"
// still in capitals.
bool IsWord(const char* pWord, const char* pWhat) { return strcasecmp(pWord, pWhat) == 0; }

// Takes a leading number and ignores what follows it, so "12 abc" gives 12. On null or unreadable
// text the output keeps its value, which is why callers can set a default first.
bool ReadInt(const char* pArgs, int* pOut) { return pArgs && std::sscanf(pArgs, "%d", pOut) == 1; }
bool ReadFloat(const char* pArgs, float* pOut) { return pArgs && std::sscanf(pArgs, "%f", pOut) == 1; }

// Splits the work buffer into the command word (lower case) and the rest of
// the line up to its first line end; false when the line has no word.
bool SplitLine(char* work, char** ppWord, const char** ppRest)
{
    // The length is taken before strtok_r writes its zero into the buffer; afterwards strlen would
    // stop at the end of the first word and the rest could not be found.
    char* save = nullptr;
    const size_t len = std::strlen(work);
    char* word = strtok_r(work, kDelimiters, &save);
    if (!word) return false;
    ToLower(word);
    *ppWord = word;
    *ppRest = nullptr;
    // This points at the zero that ended the word. If it lies before the old end, a delimiter
    // stood there and the rest starts one further on: "fog 1 0.5" gives the word "fog" and the
    // rest "1 0.5". Only one delimiter is skipped, so further spaces stay at the front of the
    // rest.
    char* rest = word + std::strlen(word);
    if (rest < work + len) {
        ++rest;
        rest[std::strcspn(rest, "\r\n")] = 0;
        // A word followed by a single space and nothing else leaves an empty rest, which is
        // reported as null, so handlers need only one test for "no arguments".
        if (*rest) *ppRest = rest;
    }
    return true;
}

void AddHistory(const char* pLine)
{
    // Entering the same line twice in a row keeps one copy; only the newest entry is compared, so
    // an older duplicate is stored again.
    if (cuiConsole_numHistory > 0 && std::strcmp(cuiConsole_aHistory[0], pLine) == 0) {
        cuiConsole_historyPos = 0;
        return;
    }
    // Moves every row down by one and drops the oldest when the table is full. The ranges overlap,
    // so this has to be memmove and not memcpy.
    std::memmove(cuiConsole_aHistory[1], cuiConsole_aHistory[0], sizeof(cuiConsole_aHistory[0]) * (CUICONSOLE_HISTORY - 1));
    std::snprintf(cuiConsole_aHistory[0], CUICONSOLE_HISTORY_LEN, "%s", pLine);
    if (cuiConsole_numHistory < CUICONSOLE_HISTORY) ++cuiConsole_numHistory;
    // Position 1 lets "]" step down to 0 and show the line just entered.
    cuiConsole_historyPos = 1;
}

void OnEnter(const char* pText) { cuiConsole_Execute(pText); }

// --- display, sound and diagnostics ------------------------------------------------

int Commands(const char*)
{
    StdHashtable* t = cuiConsole_pCheats;
    // Prints in bucket order, then chain order, so the list is not alphabetical; it is the same
    // order in which Tab looks for a match.
    for (uint32_t b = 0; t && b < t->numBuckets; ++b)
        for (StdHashtableNode* n = t->apBuckets[b]; n; n = n->pNext)
            if (n->pKey) Print(n->pKey);
    return 1;
}

void PrintPastedText()
{
    std::string text;
    if (!platClipboard_GetText(&text) || text.empty()) return;
    // Caps how much one paste can print. 511 characters without a line break come out as three
    // lines of 128 and one of 127.
    if (text.size() > 511) text.resize(511);
    char line[129];
    size_t n = 0;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            // Empty lines are skipped, so a carriage return followed by a line feed counts as one
            // break, and a break right after a full 128 characters prints nothing more.
            if (n) {
                line[n] = 0;
                Print(line);
            }
            n = 0;
            continue;
        }
        line[n++] = c;
        // The buffer has 129 places: 128 characters and the closing zero. Flushing here keeps the
        // next write inside it.
        if (n == 128) {
            line[n] = 0;
            Print(line);
            n = 0;
        }
    }
    // The last piece usually has no line break after it and would be lost without this flush.
    if (n) {
        line[n] = 0;
        Print(line);
    }
}

int Echo(const char* pArgs)
{
    if (!pArgs) return 0;
    // The two starred words must match exactly, capitals included, and be the whole argument;
    // anything else is printed as text.
    if (!std::strcmp(pArgs, "*CLS")) {
        if (cuiStatusBar_pOutput) cuiStatusBar_pOutput->Clear();
    } else if (!std::strcmp(pArgs, "*PASTE")) {
        PrintPastedText();
    } else {
        Print(pArgs);
    }
    return 1;
}

int Framerate(const char* pArgs)
{
    int n = 0;
    if (!ReadInt(pArgs, &n)) return 0;
    cuiFps_Show(n != 0);
    return 1;
}

int Netstat(const char*)
{
    float out = 0.0f, in = 0.0f;
    uint32_t queued = 0;
    netMessage_GetBandwidth(&out, &in, &queued);
    UiTextBox::Printf(cuiStatusBar_pOutput, "Network tx=%f, rx=%f, queue=%d.", static_cast<double>(out),
                      static_cast<double>(in), static_cast<int>(queued));
    return 1;
}

int SoundCache(const char* pArgs)
{
    unsigned bytes = 0;
    // Without a readable number the size stays as it is and the line below just reports it.
    if (pArgs && std::sscanf(pArgs, "%u", &bytes) == 1) gameSound_SetCacheSize(bytes);
    UiTextBox::Printf(cuiStatusBar_pOutput, "Sound Cache Size: %d bytes.", static_cast<int>(gameSound_GetCacheSize()));
    return 1;
}

int MaxFps(const char* pArgs)
{
    float rate = 0.0f;
    // No argument leaves the rate at 0 and so turns the cap off, while an argument that is not a
    // number is refused and the cap stays.
    if (pArgs && !ReadFloat(pArgs, &rate)) return 0;
    if (rate <= 0.0f) {
        mainPlatform_minFrameMs = 0;
        Print("Framerate Cap: OFF");
        return 1;
    }
    // The cap is kept in whole milliseconds per frame, so the rate gets rounded: 60 gives 16.67,
    // stored as 17, and the message reports about 58.82 FPS. Rates above 2000 would round to 0,
    // which means no cap, so 1 is the least.
    const long ms = std::lround(1000.0 / static_cast<double>(rate));
    mainPlatform_minFrameMs = static_cast<uint32_t>(ms < 1 ? 1 : ms);
    UiTextBox::Printf(cuiStatusBar_pOutput, "Framerate Cap: ON (%f FPS)",
                      1000.0 / static_cast<double>(mainPlatform_minFrameMs));
    return 1;
}

int TimeScale(const char* pArgs)
{
    // A network client may not change its game clock; the command ends before the argument is even
    // read.
    if (netGame.IsClient()) return 0;
    float scale = 0.0f;
    if (!ReadFloat(pArgs, &scale)) return 0;
    stdClock.SetGameScale(scale);
    return 1;
}

// The player's own pause, the one the Pause key holds and lets go.
int Pause(const char*)
{
    cui_HoldPause(CUIPAUSE_KEY);
    return 1;
}

int Resume(const char*)
{
    cui_ReleasePause(CUIPAUSE_KEY);
    return 1;
}

int Shadow(const char* pArgs)
{
    RenderOptions& o = renderOptions;
    if (!pArgs) {
        UiTextBox::Printf(cuiStatusBar_pOutput, "Current shadow detail %d %.2f %.2f %.2f %.2f",
                          static_cast<int>(o.shadowMode), static_cast<double>(o.shadowDetail),
                          static_cast<double>(o.shadowHeight), static_cast<double>(o.shadowMaxDist),
                          static_cast<double>(o.shadowFullDist));
        return 1;
    }
    int type = 0;
    float a = 0, b = 0, c = 0, d = 0;
    // All five values are required and are read into locals first, so a short or malformed line
    // leaves the current shadow options untouched.
    if (std::sscanf(pArgs, "%d %f %f %f %f", &type, &a, &b, &c, &d) != 5) {
        Print("Invalid shadow args.");
        return 0;
    }
    static const char* const kNames[] = {"Off", "Drop", "Rough texture", "Full texture", "Full texture (HW)",
                                         "Full poly"};
    // The type indexes kNames, which has six entries, so it has to be checked before the name is
    // printed and the option stored.
    if (type < 0 || type > 5) {
        UiTextBox::Printf(cuiStatusBar_pOutput, "Invalid shadow detail %d.", type);
        return 0;
    }
    UiTextBox::Printf(cuiStatusBar_pOutput, "Shadow type %d: %s", type, kNames[type]);
    o.shadowMode = static_cast<uint32_t>(type);
    o.shadowDetail = a;
    o.shadowHeight = b;
    o.shadowMaxDist = c;
    o.shadowFullDist = d;
    UiTextBox::Printf(cuiStatusBar_pOutput, "Shadow detail: %d %.2f %.2f %.2f %.2f", type, static_cast<double>(a),
                      static_cast<double>(b), static_cast<double>(c), static_cast<double>(d));
    return 1;
}

int NumShadows(const char* pArgs)
{
    int n = 0;
    if (!ReadInt(pArgs, &n)) {
        UiTextBox::Printf(cuiStatusBar_pOutput, "Current # shadows per object: %u", renderOptions.maxThingShadows);
        return 1;
    }
    // Clamped to 0 to 10 before the cast: a negative number would otherwise become a huge unsigned
    // count. "numshadows 25" stores 10.
    n = n < 0 ? 0 : (n > 10 ? 10 : n);
    renderOptions.maxThingShadows = static_cast<uint32_t>(n);
    UiTextBox::Printf(cuiStatusBar_pOutput, "Max object shadows set to: %d.", n);
    return 1;
}

int VertexLight(const char* pArgs)
{
    int n = 0;
    if (!ReadInt(pArgs, &n)) return 0;
    if (n) renderOptions.detailFlags |= RENDER_DETAIL_VERTEXLIGHTING;
    else renderOptions.detailFlags &= ~RENDER_DETAIL_VERTEXLIGHTING;
    UiTextBox::Printf(cuiStatusBar_pOutput, "Vertex lighting %s.", n ? "enabled" : "disabled");
    return 1;
}

int ThingLights(const char* pArgs)
{
    int n = 0;
    // Only 0 to 8 is accepted. Unlike "numshadows", a number outside the range is ignored rather
    // than clamped, and the message then shows the old value.
    if (ReadInt(pArgs, &n) && n >= 0 && n < 9) renderOptions.maxThingLights = static_cast<uint8_t>(n);
    UiTextBox::Printf(cuiStatusBar_pOutput, "Max thing lights = %d.\n", static_cast<int>(renderOptions.maxThingLights));
    return 1;
}

int Fog(const char* pArgs)
{
    int type = 0;
    float v[5] = {};
    // Only the type is required; values left out stay 0. In "fog 1 0.5 0.6 0.7 10 200" the three
    // numbers after the type are the colour, and 10 and 200 are passed on separately.
    if (!pArgs || std::sscanf(pArgs, "%d %f %f %f %f %f", &type, &v[0], &v[1], &v[2], &v[3], &v[4]) < 1) return 0;
    const float colour[3] = {v[0], v[1], v[2]};
    // The setter is a function pointer that may be null, in which case the command does nothing
    // and still returns 1.
    if (funcMode_SetFog) funcMode_SetFog(static_cast<uint32_t>(type), v[3], v[4], colour);
    return 1;
}

int ZClip(const char* pArgs)
{
    float d = 0.0f;
    RenderCamera* c = simCamera_GetRenderCamera();
    if (!ReadFloat(pArgs, &d) || !c) return 0;
    c->fFar = d;
    // The projection is built from the camera's fields, so it has to be rebuilt after the far
    // distance changes.
    c->BuildProjection();
    return 1;
}

int ModelLod(const char* pArgs)
{
    float f = 0.0f;
    // Zero is the floor: a negative factor is stored as 0.
    if (ReadFloat(pArgs, &f)) renderOptions.modelLODScale = f > 0.0f ? f : 0.0f;
    UiTextBox::Printf(cuiStatusBar_pOutput, "LODFactor = %f.", static_cast<double>(renderOptions.modelLODScale));
    return 1;
}

// A detail bit that "off" or no word sets (the feature off) and any other word clears.
int DetailSwitch(const char* pArgs, uint32_t bit, const char* pOn, const char* pOff)
{
    char w[32];
    if (Word(pArgs, w, sizeof w) && !IsWord(w, "off")) {
        renderOptions.detailFlags &= ~bit;
        Print(pOn);
    } else {
        renderOptions.detailFlags |= bit;
        Print(pOff);
    }
    return 1;
}

int LightBlobs(const char* pArgs)
{
    return DetailSwitch(pArgs, RENDER_DETAIL_NOLIGHTBLOBS, "Lightblobs enabled", "Lightblobs disabled.");
}

int Sky(const char* pArgs)
{
    return DetailSwitch(pArgs, RENDER_DETAIL_NOHWTRANSFORM, "Sky rendering enabled", "Sky rendering disabled.");
}

int Gamma(const char* pArgs)
{
    float g = 1.0f;
    // Without a readable number the command resets gamma to 1.0.
    if (!ReadFloat(pArgs, &g)) g = 1.0f;
    // The option, not only the driver: the options screen and a screenshot
    // must agree with what the screen shows.
    cuiOptionsDisplay_SetGamma(g);
    return 1;
}

int Prelights(const char* pArgs)
{
    char w[32];
    // With no word the flag stays and only its state is printed. Any word other than "off" enables
    // prelit models.
    if (Word(pArgs, w, sizeof w)) {
        if (IsWord(w, "off")) renderOptions.renderFlags |= RENDER_FLAG_NOPRELIT;
        else renderOptions.renderFlags &= ~RENDER_FLAG_NOPRELIT;
    }
    Print((renderOptions.renderFlags & RENDER_FLAG_NOPRELIT) ? "Prelit models disabled" : "Prelit models enabled");
    return 1;
}

int Particles(const char* pArgs)
{
    char w[32];
    // With no word this only reports. "off" or "0" and "on" or "1" switch, and any other word
    // changes nothing and prints nothing.
    if (!Word(pArgs, w, sizeof w)) {
        Print((renderOptions.renderFlags & RENDER_FLAG_NOPARTICLES) ? "Particles are disabled." : "Particles are enabled.");
    } else if (IsWord(w, "off") || IsWord(w, "0")) {
        renderOptions.renderFlags |= RENDER_FLAG_NOPARTICLES;
        Print("Particles disabled.");
    } else if (IsWord(w, "on") || IsWord(w, "1")) {
        renderOptions.renderFlags &= ~RENDER_FLAG_NOPARTICLES;
        Print("Particles enabled.");
    }
    return 1;
}

int Heads(const char* pArgs)
{
    char w[32];
    if (!Word(pArgs, w, sizeof w)) {
        Print((renderOptions.detailFlags & RENDER_DETAIL_NOHEADS) ? "Heads are disabled." : "Heads are enabled.");
    } else if (IsWord(w, "off") || IsWord(w, "0")) {
        renderOptions.detailFlags |= RENDER_DETAIL_NOHEADS;
        Print("Heads disabled.");
    } else {
        // Here any word other than "off" or "0" turns heads on, which is looser than the particles
        // command.
        renderOptions.detailFlags &= ~RENDER_DETAIL_NOHEADS;
        Print("Headss enabled.");
    }
    return 1;
}

int StatusTest(const char*)
{
    if (pStatusBar) pStatusBar->ShowStorytellerBar();
    return 0;
}

// The first actor or player of the world other than the one given.
GameThing* OtherActor(GameActor* pSelf)
{
    // Needs a non-null actor, which CamTest checks before it calls. An actor without a world gives
    // an empty walk and so null.
    for (GameThing* t = pSelf->pWorld ? pSelf->pWorld->pWorldThings : nullptr; t; t = t->pNextInWorld)
        if (t != pSelf && t->IsActor()) return t;
    return nullptr;
}

int CamTest(const char* pArgs)
{
    char w[32];
    if (Word(pArgs, w, sizeof w) && IsWord(w, "side")) {
        // The side is only stored; a shot already set keeps its own until "camtest" is run again
        // with numbers.
        g_cameraSide = g_cameraSide ? 0 : 1;
        UiTextBox::Printf(cuiStatusBar_pOutput, "Camera side is now: %d", static_cast<int>(g_cameraSide));
        return 1;
    }
    int type = 0, variant = 0, distance = 0;
    GameActor* pControl = GetCurrentControl();
    SimCamera* cam = simCamera_pWorldCamera;
    if (!pArgs || std::sscanf(pArgs, "%d %d %d", &type, &variant, &distance) != 3 || !pControl || !cam) return 0;
    // Checked while still signed, because the casts below would turn -1 into a very large value.
    if (type < 0 || variant < 0 || distance < 0) return 0;
    cam->SetupCutscene(pControl, OtherActor(pControl), 0);
    // The typed order is type, variant, distance, but SetShot takes the distance before the
    // variant: "camtest 2 1 3" passes 2, 3, 1.
    cam->SetShot(static_cast<uint32_t>(type), static_cast<uint32_t>(distance), static_cast<uint32_t>(variant),
                 g_cameraSide, 500, 0);
    return 1;
}

int SavePath(const char* pArgs)
{
    char name[256];
    if (!Word(pArgs, name, sizeof name) || !simCamera_pWorldCamera) return 0;
    return simCamera_pWorldCamera->WritePath(name);
}

int LoadPath(const char* pArgs)
{
    char name[256];
    if (!Word(pArgs, name, sizeof name) || !simCamera_pWorldCamera) return 0;
    return simCamera_pWorldCamera->ReadPath(name);
}

RenderModelInstance* ControlledModel()
{
    GameActor* a = GetCurrentControl();
    return a ? a->pRenderModel : nullptr;
}

int Freeze(const char* pArgs)
{
    RenderModelInstance* m = ControlledModel();
    if (!m) return 0;
    char w[32];
    // Only "off" thaws the model; no word or any other word freezes it.
    if (Word(pArgs, w, sizeof w) && IsWord(w, "off")) m->flags &= ~static_cast<uint32_t>(kModelFrozen);
    else m->flags |= kModelFrozen;
    return 1;
}

int Hands(const char* pArgs)
{
    GameActor* a = GetCurrentControl();
    if (!a) return 0;
    char w[32];
    // The word test binds tighter than the conditional, so only "off" passes 0 and a bare "hands"
    // passes 1.
    a->ShowFists(Word(pArgs, w, sizeof w) && IsWord(w, "off") ? 0 : 1);
    return 1;
}

int Shell(const char* pArgs)
{
    RenderModelInstance* m = ControlledModel();
    if (!m) return 0;
    char material[32];
    // A material name puts the shell on and a bare "shell" takes it off, so "shell off" would look
    // for a material called "off".
    if (Word(pArgs, material, sizeof material)) {
        m->SetShell(material, 0, 1.0f, 1.0f, 0.0f, 0);
        Print("shell on.");
    } else {
        m->EndShell();
        Print("shell off.");
    }
    return 1;
}

int ScaleMe(const char* pArgs)
{
    int ms = 5000;
    Vector3 v = {1.0f, 1.0f, 1.0f};
    // With no arguments the defaults stand: scale 1, 1, 1 over a duration of 5000. Once anything
    // is typed all four numbers are needed.
    if (pArgs && std::sscanf(pArgs, "%d %f %f %f", &ms, &v.x, &v.y, &v.z) != 4) {
        Print("Usage: scaleme duration x y z");
        return 0;
    }
    RenderModelInstance* m = ControlledModel();
    if (!m) return 0;
    m->SetScaleVector(&v, static_cast<float>(ms));
    return 1;
}

int Emit(const char* pArgs)
{
    GameActor* a = GetCurrentControl();
    GameTemplate* t = gameutilTemplate_Find("testemitter");
    if (!t) {
        Print("Could not find base test emitter template.");
        return 0;
    }
    // The name is written through the modifier pointer the template returns, so it must be in
    // place before the spawn below. It is written even when no actor is controlled and nothing
    // gets spawned.
    auto* mod = const_cast<GameTemplateModifier*>(t->GetModifier(119));
    if (!mod) {
        Print("Could not find particle in test emitter template.");
        return 0;
    }
    char name[32];
    if (Word(pArgs, name, sizeof name)) std::snprintf(mod->value, sizeof mod->value, "%s", name);
    if (!a) return 0;
    return gameThing_Spawn(a, t, 1) ? 1 : 0;
}

int ThrowGib(const char* pArgs)
{
    GameActor* a = GetCurrentControl();
    char name[32];
    // The actor is tested first and a name is required, so nothing spawns on a bare "throwgib".
    if (!a || !Word(pArgs, name, sizeof name)) return 0;
    return a->SpawnGib(name, 19);
}

// Gets a sound as a stream and starts it through the starter given.
int PlayStream(const char* pArgs, int (*pfnStart)(GameSound*))
{
    char name[128];
    if (!Word(pArgs, name, sizeof name)) return 0;
    GameSound* s = gameSound_Get(name, 1, 1);
    // Covers two failures with one message: the sound was not found, or it was found but the
    // starter refused it. Only the second holds a reference that must be given back.
    if (!s || !pfnStart(s)) {
        if (s) gameSound_Release(s, 0);
        UiTextBox::Printf(cuiStatusBar_pOutput, "Couldn't load stream '%s'.", name);
        return 0;
    }
    gameSound_Release(s, 0);  // the track holds its own reference
    UiTextBox::Printf(cuiStatusBar_pOutput, "Playing stream '%s'.", name);
    return 1;
}

int PlayMusic(const char* pArgs) { return PlayStream(pArgs, gameMixer_StartMusic); }
int PlayAmbient(const char* pArgs) { return PlayStream(pArgs, gameMixer_StartAmbient); }

int StopMusic(const char*)
{
    gameMixer_StopMusic();
    return 1;
}

int StopAmbient(const char*)
{
    gameMixer_StopAmbient();
    return 1;
}

int MusicVolume(const char* pArgs)
{
    int n = 0;
    if (!ReadInt(pArgs, &n)) return 0;
    gameMixer_SetMusicVolume(n);
    UiTextBox::Printf(cuiStatusBar_pOutput, "Music volume set to %d.", n);
    return 1;
}

int AmbientVolume(const char* pArgs)
{
    int n = 0;
    if (!ReadInt(pArgs, &n)) return 0;
    gameMixer_SetAmbientVolume(n);
    UiTextBox::Printf(cuiStatusBar_pOutput, "Ambient volume set to %d.", n);
    return 1;
}

int Say(const char* pArgs)
{
    char name[128];
    GamePlayer* p = rpgParty.pCurrent;
    // The sound is played at the party's current player, so that player and the mixer must both
    // exist before a sound is fetched.
    if (!Word(pArgs, name, sizeof name) || !p || !gameMixer_pMixer) return 0;
    GameSound* s = gameSound_Get(name, 1, 0);
    if (!s) return 0;
    const int r = gameMixer_pMixer->PlayAtThing(s, p, 5000.0f, 1000.0f, 1.0f, 256, nullptr, -1);
    // The reference from gameSound_Get is given back whether or not playback started; the result
    // was saved first so it can be returned.
    gameSound_Release(s, 0);
    return r;
}

int RoomType(const char* pArgs)
{
    int n = 0;
    // Negative numbers are refused before the cast to unsigned.
    if (!ReadInt(pArgs, &n) || n < 0 || !gameMixer_pMixer) return 0;
    gameMixer_pMixer->SetRoomType(static_cast<uint32_t>(n));
    return 1;
}

// One row of the tables below. Words are written in lower case because SplitLine and Tab
// completion lower what was typed before they compare.
struct Registration {
    const char* pWord;
    CuiConsoleFunc pFunc;
};

// Every console word in its registration order; the order decides the
// tables' bucket chains and so what Tab completes first.
const Registration kCheats[] = {
    {"commands", Commands},
    {"framerate", Framerate},
    {"soundcache", SoundCache},
    {"addthing", gameCheats_AddThing},
    {"playmusic", PlayMusic},
    {"stopmusic", StopMusic},
    {"musicvolume", MusicVolume},
    {"playambient", PlayAmbient},
    {"stopambient", StopAmbient},
    {"ambientvolume", AmbientVolume},
    {"adddiscipline", gameCheats_AddDiscipline},
    {"castdiscipline", gameCheats_CastDiscipline},
    {"maxfps", MaxFps},
    {"timescale", TimeScale},
    {"pause", Pause},
    {"resume", Resume},
    {"shadow", Shadow},
    {"vertexlight", VertexLight},
    {"thinglights", ThingLights},
    {"fog", Fog},
    {"zclip", ZClip},
    {"modellod", ModelLod},
    {"lightblobs", LightBlobs},
    {"numshadows", NumShadows},
    {"sky", Sky},
    {"gamma", Gamma},
    {"prelights", Prelights},
    {"cash", gameCheats_Cash},
    {"echo", Echo},
    {"whereis", gameCheats_WhereIs},
    {"jump", gameCheats_Jump},
    {"scenelist", gameCheats_SceneList},
    {"revive", gameCheats_Revive},
    {"god", gameCheats_God},
    {"ai", gameCheats_AI},
    {"aitrace", gameCheats_AITrace},
    {"freecasting", gameCheats_FreeCasting},
    {"addalldisciplines", gameCheats_AddAllDisciplines},
    {"particles", Particles},
    {"heads", Heads},
    {"loadpath", LoadPath},
    {"savepath", SavePath},
    {"say", Say},
    {"statustest", StatusTest},
    {"changescene", gameCheats_ChangeScene},
    {"advance", gameCheats_Advance},
    {"changechronicle", gameCheats_ChangeChronicle},
    {"getcls", gameCheats_GetCLS},
    {"stakeme", gameCheats_StakeMe},
    {"speed", gameCheats_Speed},
    {"freeammo", gameCheats_FreeAmmo},
    {"combatmessages", gameCheats_CombatMessages},
    {"idkfa", gameCheats_FreeAmmo},
    {"frenzyme", gameCheats_FrenzyMe},
    {"killme", gameCheats_KillMe},
    {"damageme", gameCheats_DamageMe},
    {"diseaseme", gameCheats_DiseaseMe},
    {"poisonme", gameCheats_PoisonMe},
    {"scaleme", ScaleMe},
    {"embraceme", gameCheats_EmbraceMe},
    {"xp", gameCheats_XP},
    {"advancement", gameCheats_Advancement},
    {"aura", gameCheats_Aura},
    {"dropcash", gameCheats_DropCash},
    {"vault", gameCheats_Vault},
    {"camtest", CamTest},
    {"setsoak", gameCheats_SetSoak},
    {"shapeshift", gameCheats_ShapeShift},
    {"getchronflag", gameCheats_GetChronFlag},
    {"setchronflag", gameCheats_SetChronFlag},
    {"clearchronflag", gameCheats_ClearChronFlag},
    {"netstat", Netstat},
    {"read", gameCheats_Read},
    {"shell", Shell},
    {"emit", Emit},
    {"roomtype", RoomType},
    {"autoswitchtest", gameCheats_AutoSwitchTest},
    {"totals", gameCheats_Totals},
    {"enemycount", gameCheats_EnemyCount},
    {"throwgib", ThrowGib},
    {"setdetect", gameCheats_SetDetect},
    {"sethide", gameCheats_SetHide},
    {"freeze", Freeze},
    {"hands", Hands},
    {"stcmd", gameCheats_StCmd},
    {"stcmd2", gameCheats_StCmd2},
    {"team", gameCheats_Team},
    {"maxopenedlocs", gameCheats_MaxOpenedLocs},
    {"noitemstatchecks", gameCheats_NoItemStatChecks},
    {"endgame", gameCheats_EndGame},
    {"pack", gameCheats_Pack},
    {"ping", gameCheats_Ping},
    {"rename", gameCheats_Rename},
    {"humanity", gameCheats_Humanity},
};

// The words cuiConsole_ExecutePlayerCommand accepts. Each is also in kCheats with the same
// handler, so it works from the console line too.
const Registration kPlayerCommands[] = {
    {"aura", gameCheats_Aura},
    {"ping", gameCheats_Ping},
    {"rename", gameCheats_Rename},
    {"humanity", gameCheats_Humanity},
};

}  // namespace

int cuiConsole_Startup()
{
    // A second call succeeds without loading the menu or filling the tables again.
    if (cuiConsole_bStartup) return 1;
    // The layout comes from the data: without it, or without its entry line,
    // the game runs on without a console.
    cuiConsole_pMenu = cui_LoadMenu("ui\\console.kui", 0);
    if (!cuiConsole_pMenu) {
        stdDebug_ReportMissingFile("ui\\console.kui", "ui");
        return 0;
    }
    cuiConsole_pEditBox = cuiConsole_pMenu->FindEdit("consoleEdit");
    if (!cuiConsole_pEditBox) {
        stdDebug_Printf("ui\\console.kui", 0, "no entry line \"consoleEdit\"\n");
        // The menu is deleted and its pointer cleared, so the later null checks treat the console
        // as absent, just as when the layout is missing.
        delete cuiConsole_pMenu;
        cuiConsole_pMenu = nullptr;
        return 0;
    }
    cuiConsole_pEditBox->SetCallback(UICALLBACK_CHAR, cuiConsole_OnKey);
    cuiConsole_pEditBox->SetEnterCallback(OnEnter);
    // Matches the work buffers of the execute functions, which hold this many characters plus the
    // closing zero.
    cuiConsole_pEditBox->SetMaxLength(CUICONSOLE_LINE_LEN);
    cuiConsole_pMenu->Close();
    // Both tables must exist before the loops below, since cuiConsole_AddCheat and
    // cuiConsole_AddCommand return 0 without one.
    cuiConsole_pCheats = stdHashtable_Create(64, "cuiConsole - Cheats");
    cuiConsole_pCommands = stdHashtable_Create(64, "cuiConsole - Commands");
    cuiConsole_bStartup = 1;
    for (const Registration& r : kCheats) cuiConsole_AddCheat(r.pWord, r.pFunc);
    for (const Registration& r : kPlayerCommands) cuiConsole_AddCommand(r.pWord, r.pFunc);
    return 1;
}

void cuiConsole_Shutdown()
{
    if (cuiConsole_bStartup) {
        if (cuiConsole_pMenu) {
            cuiConsole_pMenu->Close();
            delete cuiConsole_pMenu;
        }
        if (cuiConsole_pCheats) stdHashtable_Destroy(cuiConsole_pCheats);
        if (cuiConsole_pCommands) stdHashtable_Destroy(cuiConsole_pCommands);
    }
    // The state is cleared even if startup never succeeded, so a later cuiConsole_Startup begins
    // with an empty history and no held keys.
    cuiConsole_pMenu = nullptr;
    cuiConsole_pEditBox = nullptr;
    cuiConsole_pCheats = cuiConsole_pCommands = nullptr;
    std::memset(cuiConsole_aHistory, 0, sizeof cuiConsole_aHistory);
    cuiConsole_numHistory = 0;
    cuiConsole_historyPos = 0;
    g_cameraSide = 0;
    g_keysHeldUntil = 0;
    gameCheats_Reset();
    cuiConsole_bStartup = 0;
}

int cuiConsole_AddCheat(const char* pWord, CuiConsoleFunc pFunc)
{
    if (!STD_ASSERT(pFunc) || !STD_ASSERT(pWord) || !cuiConsole_pCheats) return 0;
    // The handler is stored as a plain pointer and cast back to CuiConsoleFunc when the line is
    // executed, so nothing but functions of that type may go into the table.
    stdHashtable_Insert(cuiConsole_pCheats, pWord, reinterpret_cast<void*>(pFunc));
    return 1;
}

int cuiConsole_AddCommand(const char* pWord, CuiConsoleFunc pFunc)
{
    if (!STD_ASSERT(pFunc) || !STD_ASSERT(pWord) || !cuiConsole_pCommands) return 0;
    stdHashtable_Insert(cuiConsole_pCommands, pWord, reinterpret_cast<void*>(pFunc));
    return 1;
}

int cuiConsole_Execute(const char* pLine)
{
    if (!STD_ASSERT(cuiConsole_bStartup) || !STD_ASSERT(pLine)) return 0;
    stdInput_Poll();
    char work[CUICONSOLE_LINE_LEN + 1];
    std::snprintf(work, sizeof work, "%s", pLine);
    // Recorded before SplitLine cuts and lowers the buffer, so the history keeps the line as
    // typed, including lines that turn out to be unknown commands or chat.
    AddHistory(work);
    // The console is closed before the command runs, so handlers always see it closed.
    cuiConsole_Close();

    char* pWord = nullptr;
    const char* pRest = nullptr;
    if (!SplitLine(work, &pWord, &pRest)) {
        ClearEntry();
        return 0;
    }
    // Commands come before chat: in a network game "say hello" runs the say command, while "!say
    // hello" has the first word "!say", finds no handler and goes out as chat.
    if (auto pFunc = reinterpret_cast<CuiConsoleFunc>(stdHashtable_Find(cuiConsole_pCheats, pWord))) {
        // Clearing the entry does not disturb the arguments, because the rest points into the
        // local work buffer.
        ClearEntry();
        pFunc(pRest);
        // Reports that the word was found, not that the handler succeeded.
        return 1;
    }
    // With the local player slot free there is no network game to chat in, so an unknown word is
    // an error.
    if (netGame.Local().state == NETPLAYER_STATE_FREE) {
        ClearEntry();
        Print("Unrecognized command");
        return 0;
    }
    // In a network game the line is chat; "!" in front marks it.
    char chat[CUICONSOLE_LINE_LEN + 1];
    // Copied again from the original line, because SplitLine has put a zero after the first word
    // of the work buffer and lowered its letters. The entry is cleared only after the text has
    // been sent.
    std::snprintf(chat, sizeof chat, "%s", pLine);
    const int bMarked = chat[0] == '!';
    const char* pText = bMarked ? chat + 1 : chat;
    if (netGame.IsClient()) netGame.SendChat(pText);
    else netGame.DeliverChat(bMarked ? NETCHAT_SHOUT : NETCHAT_SAY, pText, netGame.Local().pActor, 255);
    ClearEntry();
    return 1;
}

int cuiConsole_ExecutePlayerCommand(const char* pLine)
{
    if (!STD_ASSERT(cuiConsole_bStartup) || !STD_ASSERT(pLine)) return 0;
    stdInput_Poll();
    char work[CUICONSOLE_LINE_LEN + 1];
    std::snprintf(work, sizeof work, "%s", pLine);
    char* pWord = nullptr;
    const char* pRest = nullptr;
    if (!SplitLine(work, &pWord, &pRest)) {
        ClearEntry();
        return 0;
    }
    // Looks only in the small table. Unlike cuiConsole_Execute, it neither records the line nor
    // closes the console, and an unknown word is never sent as chat.
    if (auto pFunc = reinterpret_cast<CuiConsoleFunc>(stdHashtable_Find(cuiConsole_pCommands, pWord))) {
        pFunc(pRest);
        return 1;
    }
    Print("Unrecognized command");
    return 0;
}

void cuiConsole_OnKey(UiElement*, int c)
{
    const int n = cuiConsole_numHistory;
    switch (c) {
    // 27 is Escape. Like the console key, it drops the half-typed line and closes.
    case 27:
    case '`':
        ClearEntry();
        cuiConsole_Close();
        break;
    case '[':
        if (n > 0) {
            // Steps towards older lines and wraps to the newest: with three lines, positions run
            // 1, 2, 0. The test for an empty history above keeps row 0 from being shown before it
            // holds a line.
            if (++cuiConsole_historyPos >= n) cuiConsole_historyPos = 0;
            ShowEntry(cuiConsole_aHistory[cuiConsole_historyPos]);
        }
        break;
    case ']':
        if (n > 0) {
            if (--cuiConsole_historyPos < 0) cuiConsole_historyPos = n - 1;
            ShowEntry(cuiConsole_aHistory[cuiConsole_historyPos]);
        }
        break;
    // 9 is Tab. It completes the typed text to the first word in the cheat table that begins with
    // it, and does nothing on an empty line, which would match every word.
    case 9: {
        if (!cuiConsole_pEditBox || !cuiConsole_pEditBox->GetText()[0] || !cuiConsole_pCheats) break;
        char typed[UIEDIT_MAX_LENGTH + 1];
        std::snprintf(typed, sizeof typed, "%s", cuiConsole_pEditBox->GetText());
        ToLower(typed);
        // The whole line is compared, not just its first word, so once a space and arguments are
        // typed none of the words in kCheats match.
        const size_t len = std::strlen(typed);
        StdHashtable* t = cuiConsole_pCheats;
        for (uint32_t b = 0; b < t->numBuckets; ++b) {
            for (StdHashtableNode* node = t->apBuckets[b]; node; node = node->pNext) {
                if (node->pKey && !std::strncmp(node->pKey, typed, len)) {
                    char done[CUICONSOLE_HISTORY_LEN + 2];
                    // The added space lets the arguments be typed straight on.
                    std::snprintf(done, sizeof done, "%s ", node->pKey);
                    ShowEntry(done);
                    // Returns at the first match, so pressing Tab again does not step through
                    // other candidates.
                    return;
                }
            }
        }
        break;
    }
    default: break;
    }
}

void cuiConsole_Open()
{
    // Without a successful startup this does nothing, so callers need not test for a console
    // first.
    if (!cuiConsole_bStartup || !cuiConsole_pMenu) return;
    // The key that closed it is read in the next frame: it must not open it again.
    if (g_keysHeldUntil && stdInput_frameCount == g_keysHeldUntil) return;
    cuiConsole_pMenu->Open();
    if (cuiConsole_pEditBox) {
        cuiConsole_pMenu->SetFocus(cuiConsole_pEditBox);
        // The keyboard types into the line wherever the mouse is.
        uiMain_SetKeyFocus(cuiConsole_pEditBox);
    }
}

void cuiConsole_Close()
{
    // Leaves early when already closed; otherwise every such call, for example from
    // cuiConsole_Execute on a line that was not typed here, would hold the keys for another frame.
    // Closed in frame 100, the console holds frame 101, and from 102 it can open again.
    if (!cuiConsole_pMenu || !cuiConsole_pMenu->IsOpen()) return;
    cuiConsole_pMenu->Close();
    // The key focus is dropped only if the entry line still has it, so an element that has taken
    // it meanwhile keeps it.
    if (cuiConsole_pEditBox && uiMain_GetKeyFocus() == cuiConsole_pEditBox) {
        uiMain_SetKeyFocus(nullptr);
        cuiConsole_pEditBox->HideCaret();
    }
    // The keys typed into the line come to the game as pressed keys in the
    // next frame (Escape, Enter, the console key): they are the console's.
    g_keysHeldUntil = stdInput_frameCount + 1;
}

bool cuiConsole_IsOpen() { return cuiConsole_pMenu && cuiConsole_pMenu->IsOpen(); }

// True while the console is open and in the one frame after the frame it closed in. The test for
// non-zero is needed because 0 means no hold, and a frame count of 0 would otherwise match it.
bool cuiConsole_HoldsKeys() { return cuiConsole_IsOpen() || (g_keysHeldUntil && stdInput_frameCount == g_keysHeldUntil); }
