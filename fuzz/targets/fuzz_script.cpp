// The scripts' calls into the game: every native of the 18 tables, called on
// a thing of each kind (or a GUID that names none, or a world) with the
// values a script may pass (GUIDs of things there and gone, numbers at their
// extremes, NaN and infinite floats, null, long and strange strings, arrays
// of any length), in a fresh two-room world that is location 0 of the
// chronicle. Each of those things carries a particle emitter of its own
// kind (gas, fire, liquid and five others), so the emitter natives reach
// every emitter's fields; after the calls the emitters are stepped and drawn
// for a few frames as the game would, so a field a native set out of bounds
// is seen. The call list's layout is tests/support/scriptCallWriter.h.
//
// No Java machine runs here: the natives get an environment of our own
// whose objects carry a GUID, a string or a float array, and whose other
// entries stop the run loudly, so a native that reaches for anything else
// is seen. The script machine itself is not started, so what the natives
// would send to scripts is refused as when no machine is there.

#include <jni.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Game/Codex/codexMain.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSave.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netMessage.h"
#include "Game/Gamelib/gameTeleport.h"
#include "Game/RPG/rpgParty.h"
#include "Game/RPG/rpgText.h"
#include "Game/Script/script.h"
#include "Game/Sim/simParticle.h"
#include "Gameutil/gameutilTemplate.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "base/stdClock.h"
#include "base/stdFile.h"
#include "math/mathMatrix.h"
#include "platform/platFile.h"
#include "saveFuzzWorld.h"
#include "support/kpdWriter.h"
#include "support/scriptCallWriter.h"

namespace {

// ---- the environment ----

enum class Kind { Thing, Class, String, Floats };
struct FakeObject {
    Kind kind = Kind::Thing;
    int32_t guid = 0;
    std::u16string text;
    std::vector<float> floats;
};

std::deque<FakeObject> g_objects;
bool g_bPending = false;  // an exception is pending
bool g_bTrace = false;

jobject Make(FakeObject o)
{
    g_objects.push_back(std::move(o));
    return reinterpret_cast<jobject>(&g_objects.back());
}

FakeObject* As(jobject o, Kind kind, const char* what)
{
    if (!o) {
        std::fprintf(stderr, "a native passed null to %s\n", what);
        std::abort();
    }
    auto* f = reinterpret_cast<FakeObject*>(o);
    if (f->kind != kind) {
        std::fprintf(stderr, "a native passed the wrong kind of object to %s\n", what);
        std::abort();
    }
    return f;
}

jint JNICALL GetIntField(JNIEnv*, jobject o, jfieldID) { return As(o, Kind::Thing, "GetIntField")->guid; }
void JNICALL SetIntField(JNIEnv*, jobject o, jfieldID, jint v) { As(o, Kind::Thing, "SetIntField")->guid = v; }

jsize JNICALL GetArrayLength(JNIEnv*, jarray a)
{
    return static_cast<jsize>(As(a, Kind::Floats, "GetArrayLength")->floats.size());
}
void JNICALL GetFloatArrayRegion(JNIEnv*, jfloatArray a, jsize start, jsize len, jfloat* buf)
{
    const std::vector<float>& v = As(a, Kind::Floats, "GetFloatArrayRegion")->floats;
    if (start < 0 || len < 0 || static_cast<size_t>(start) + static_cast<size_t>(len) > v.size()) {
        g_bPending = true;  // the machine throws and writes nothing
        return;
    }
    if (len) std::memcpy(buf, v.data() + start, sizeof(float) * static_cast<size_t>(len));
}
void JNICALL SetFloatArrayRegion(JNIEnv*, jfloatArray a, jsize start, jsize len, const jfloat* buf)
{
    std::vector<float>& v = As(a, Kind::Floats, "SetFloatArrayRegion")->floats;
    if (start < 0 || len < 0 || static_cast<size_t>(start) + static_cast<size_t>(len) > v.size()) {
        g_bPending = true;
        return;
    }
    if (len) std::memcpy(v.data() + start, buf, sizeof(float) * static_cast<size_t>(len));
}
jfloatArray JNICALL NewFloatArray(JNIEnv*, jsize len)
{
    if (len < 0) {
        g_bPending = true;
        return nullptr;
    }
    FakeObject o;
    o.kind = Kind::Floats;
    o.floats.assign(static_cast<size_t>(len), 0.0f);
    return static_cast<jfloatArray>(Make(std::move(o)));
}

jstring JNICALL NewString(JNIEnv*, const jchar* chars, jsize len)
{
    if (len < 0 || (len && !chars)) {
        g_bPending = true;
        return nullptr;
    }
    FakeObject o;
    o.kind = Kind::String;
    o.text.assign(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(len));
    return static_cast<jstring>(Make(std::move(o)));
}
jsize JNICALL GetStringLength(JNIEnv*, jstring s)
{
    return static_cast<jsize>(As(s, Kind::String, "GetStringLength")->text.size());
}
void JNICALL GetStringRegion(JNIEnv*, jstring s, jsize start, jsize len, jchar* buf)
{
    const std::u16string& t = As(s, Kind::String, "GetStringRegion")->text;
    if (start < 0 || len < 0 || static_cast<size_t>(start) + static_cast<size_t>(len) > t.size()) {
        g_bPending = true;
        return;
    }
    if (len) std::memcpy(buf, t.data() + start, sizeof(jchar) * static_cast<size_t>(len));
}

jobject JNICALL NewLocalRef(JNIEnv*, jobject o) { return o; }
void JNICALL DeleteLocalRef(JNIEnv*, jobject) {}
jint JNICALL PushLocalFrame(JNIEnv*, jint) { return JNI_OK; }
jobject JNICALL PopLocalFrame(JNIEnv*, jobject o) { return o; }
jboolean JNICALL ExceptionCheck(JNIEnv*) { return g_bPending ? JNI_TRUE : JNI_FALSE; }
void JNICALL ExceptionClear(JNIEnv*) { g_bPending = false; }
void JNICALL ExceptionDescribe(JNIEnv*) {}
jthrowable JNICALL ExceptionOccurred(JNIEnv*) { return nullptr; }

template <size_t N>
void JNICALL Unexpected()
{
    std::fprintf(stderr, "a native called entry %zu of the environment, which this target does not give\n", N);
    std::abort();
}

template <size_t... N>
void FillUnexpected(void** slots, std::index_sequence<N...>)
{
    ((slots[N] = reinterpret_cast<void*>(&Unexpected<N>)), ...);
}

JNINativeInterface_ g_table;
JNIEnv g_env;

void MakeEnvironment()
{
    constexpr size_t SLOTS = sizeof(JNINativeInterface_) / sizeof(void*);
    void* slots[SLOTS] = {};
    FillUnexpected(slots, std::make_index_sequence<SLOTS>{});
    std::memcpy(&g_table, slots, sizeof g_table);
    g_table.GetIntField = &GetIntField;
    g_table.SetIntField = &SetIntField;
    g_table.GetArrayLength = &GetArrayLength;
    g_table.GetFloatArrayRegion = &GetFloatArrayRegion;
    g_table.SetFloatArrayRegion = &SetFloatArrayRegion;
    g_table.NewFloatArray = &NewFloatArray;
    g_table.NewString = &NewString;
    g_table.GetStringLength = &GetStringLength;
    g_table.GetStringRegion = &GetStringRegion;
    g_table.NewLocalRef = &NewLocalRef;
    g_table.DeleteLocalRef = &DeleteLocalRef;
    g_table.PushLocalFrame = &PushLocalFrame;
    g_table.PopLocalFrame = &PopLocalFrame;
    g_table.ExceptionCheck = &ExceptionCheck;
    g_table.ExceptionClear = &ExceptionClear;
    g_table.ExceptionDescribe = &ExceptionDescribe;
    g_table.ExceptionOccurred = &ExceptionOccurred;
    g_env.functions = &g_table;
}

// Every class's "guid" field is there (the value is never looked at: every
// object has one GUID).
jfieldID FieldId() { return reinterpret_cast<jfieldID>(&g_table); }

void BindFields()
{
    for (CodexBound& c : codexThing_aClasses) c.guid = FieldId();
    for (CodexBound* c : {&codexConsole_class, &codexSystem_class, &codexSequence_class, &codexWorld_class,
                          &codexSector_class, &codexCamera_class, &codexQuest_class, &codexSound_class,
                          &codexCodex_class, &codexCollision_class})
        c->guid = FieldId();
}

// ---- reading the call list ----

class Reader {
public:
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool More() const { return i_ < n_; }
    uint8_t U8() { return i_ < n_ ? p_[i_++] : 0; }
    uint32_t U32()
    {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(U8()) << (8 * k);
        return v;
    }

private:
    const uint8_t* p_;
    size_t n_;
    size_t i_ = 0;
};

constexpr const char* KINDS[] = {"w_actor", "w_item", "w_prop", "w_region", "w_weapon", "w_armor", "w_player", "w_container"};
constexpr size_t NUM_KINDS = sizeof KINDS / sizeof KINDS[0];
constexpr const char* NAMES[] = {"w_actor", "w_item", "w_prop", "w_region", "w_weapon", "w_armor", "w_player",
                                 "w_container", "", "glow", "ef_hurt", "missing", "..\\..\\etc\\passwd",
                                 "two.kil", "%s%s%n", "SampleHall"};
constexpr size_t NUM_NAMES = sizeof NAMES / sizeof NAMES[0];

static_assert(NUM_KINDS == sizeof SCRIPTCALL_EMITTERS / sizeof SCRIPTCALL_EMITTERS[0], "one emitter a thing");

int32_t g_aGuids[NUM_KINDS];
int32_t g_deletedGuid;

jint ReadInt(Reader& r)
{
    const uint8_t s = r.U8();
    switch (s & 7) {
        case 0:
        case 1:
        case 2: return g_aGuids[(s >> 3) % NUM_KINDS];
        case 3: return static_cast<jint>(s >> 3) - 4;
        case 4: return static_cast<jint>(r.U32());
        case 5: {
            static const jint extremes[] = {std::numeric_limits<jint>::min(), std::numeric_limits<jint>::max(),
                                            -1, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 256, 257, 1000000,
                                            -1000000, g_deletedGuid, 0, 1, 150, 151};
            return (s >> 3) < 16 ? extremes[s >> 3] : g_deletedGuid;
        }
        case 6: return SCRIPT_CURRENT_WORLD;
        default: return static_cast<jint>(s >> 3);
    }
}

jfloat ReadFloat(Reader& r)
{
    const uint8_t s = r.U8();
    switch (s & 3) {
        case 0: {
            const uint32_t bits = r.U32();
            float f;
            std::memcpy(&f, &bits, 4);
            return f;
        }
        case 1: return static_cast<float>(s >> 2) - 8.0f;
        case 2: {
            static const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                                             std::numeric_limits<float>::infinity(),
                                             -std::numeric_limits<float>::infinity(),
                                             std::numeric_limits<float>::max(),
                                             -std::numeric_limits<float>::max(),
                                             std::numeric_limits<float>::denorm_min(),
                                             1e30f, -1e30f, 1e-30f, 0.5f, -0.0f, 1e9f, -1e9f, 3.14159265f, 100.0f, 2.0f};
            return specials[(s >> 2) % 16];
        }
        default: return 10.0f * static_cast<float>(s >> 2);
    }
}

jstring ReadString(Reader& r)
{
    const uint8_t s = r.U8();
    FakeObject o;
    o.kind = Kind::String;
    switch (s & 3) {
        case 0: return nullptr;
        case 1: {
            const char* name = NAMES[r.U8() % NUM_NAMES];
            for (const char* p = name; *p; ++p) o.text.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
            break;
        }
        case 2: {
            // The high bits of the selector make the string longer than any buffer.
            const size_t n = r.U8() + static_cast<size_t>(s >> 2) * 64;
            for (size_t i = 0; i < n; ++i) o.text.push_back(static_cast<char16_t>(r.More() ? r.U8() : 'a'));
            break;
        }
        default: {
            const size_t n = r.U8();
            for (size_t i = 0; i < n; ++i) o.text.push_back(static_cast<char16_t>(r.U8() | (r.U8() << 8)));
            break;
        }
    }
    return static_cast<jstring>(Make(std::move(o)));
}

jfloatArray ReadFloats(Reader& r)
{
    const uint8_t s = r.U8();
    if (s == 0) return nullptr;
    FakeObject o;
    o.kind = Kind::Floats;
    const int n = (s - 1) % 6;
    for (int i = 0; i < n; ++i) o.floats.push_back(ReadFloat(r));
    return static_cast<jfloatArray>(Make(std::move(o)));
}

jobject ReadSelf(Reader& r)
{
    const uint8_t s = r.U8() % 12;
    FakeObject o;
    if (s < NUM_KINDS) o.guid = g_aGuids[s];
    else if (s == 8) o.guid = 0;
    else if (s == 9) o.guid = g_deletedGuid;
    else if (s == 10) o.guid = SCRIPT_CURRENT_WORLD;
    else o.guid = 1;
    return Make(std::move(o));
}

// ---- calling a native of any signature ----

// Where the calling convention is not known to pass them so, nothing is called.
#if defined(__x86_64__) || defined(__aarch64__)
constexpr bool CAN_CALL = true;
#else
constexpr bool CAN_CALL = false;
#endif

constexpr int MAX_INTS = 10;    // int-like arguments after the object
constexpr int MAX_FLOATS = 8;

using AnyNative = void (*)(JNIEnv*, jobject, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                           intptr_t, intptr_t, intptr_t, float, float, float, float, float, float, float, float);

// The natives are called through one type that passes the int-like and the
// float arguments where the platform's calling convention puts them (each
// kind in its own registers, the rest of the ints on the stack in order),
// so any row of the tables can be called with the arguments its signature
// names.
#if defined(__clang__)
__attribute__((no_sanitize("function")))
#endif
void CallNative(void* fn, jobject self, const intptr_t (&ints)[MAX_INTS], const float (&floats)[MAX_FLOATS])
{
    reinterpret_cast<AnyNative>(fn)(&g_env, self, ints[0], ints[1], ints[2], ints[3], ints[4], ints[5], ints[6],
                                    ints[7], ints[8], ints[9], floats[0], floats[1], floats[2], floats[3],
                                    floats[4], floats[5], floats[6], floats[7]);
}

// Reads one call's arguments for its signature; false when the signature
// has more arguments of a kind than CallNative passes.
bool ReadArguments(Reader& r, const char* signature, intptr_t (&ints)[MAX_INTS], float (&floats)[MAX_FLOATS])
{
    int ni = 0, nf = 0;
    for (const char* p = signature + 1; *p && *p != ')'; ++p) {
        if (*p == 'F') {
            if (nf == MAX_FLOATS) return false;
            floats[nf++] = ReadFloat(r);
            continue;
        }
        if (ni == MAX_INTS) return false;
        switch (*p) {
            case 'I': ints[ni++] = ReadInt(r); break;
            case 'Z': ints[ni++] = r.U8(); break;
            case 'L':
                while (*p && *p != ';') ++p;
                ints[ni++] = reinterpret_cast<intptr_t>(ReadString(r));
                break;
            case '[':
                ++p;
                if (*p != 'F') return false;
                ints[ni++] = reinterpret_cast<intptr_t>(ReadFloats(r));
                break;
            default: return false;
        }
    }
    return true;
}

// The particle templates, one of each emitter the things carry, read from a
// memory file by the game's own loader; the file layer is stopped again so
// no native opens anything.
void StartParticles()
{
    KpdWriter kpd;
    for (const char* kind : SCRIPTCALL_EMITTERS)
        kpd.Template(kind, std::string("e_") + kind)
            .SmallEmitterKeys()
            .End();
    stdFile_Startup();
    platFile_AddMemoryFile("Misc/game.kpd", kpd.text.data(), kpd.text.size());
    simParticle_Startup();
    platFile_RemoveMemoryFile("Misc/game.kpd");
    stdFile_Shutdown();
    FUZZ_CHECK(simParticle_GetNumTemplates() == NUM_KINDS);
}

// A few frames of the emitters of the things still there, as the game steps
// and draws the emitters of what it draws.
void StepEmitters()
{
    for (int frame = 0; frame < 3; ++frame) {
        ++renderMain_frameNum;
        for (int32_t guid : g_aGuids)
            if (GameThing* t = gameThing_FindByGUID(static_cast<uint32_t>(guid)))
                if (t->pEmitter) t->pEmitter->Touch();
        stdClock.gameTime += 200;
        stdClock.gameDeltaSec = 0.2f;
        simParticle_UpdateEmitters();
    }
}

void ResetGame()
{
    netGame = NetGame{};
    netMessage_ClearPackets();
    mainSave_bRestoring = mainSave_bLoadingLocation = 0;
    rpgParty = RpgParty{};
    stdClock.gameTime = 1000;
    stdClock.gamePaused = 0;
    stdClock.SetGameScale(1.0f);
    gameChronicle.Clear();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // SCRIPT_TRACE=1 names each call as it is made (to read a crash input).
    g_bTrace = std::getenv("SCRIPT_TRACE") != nullptr;
    MakeEnvironment();
    BindFields();
    renderOptions.SetDefaults();
    renderOptions.particleLOD = 1.0f;
    // The modules the natives reach are up in the game before any script
    // runs: a document to read, a teleport to look up.
    rpgText_Startup();
    gameTeleport_Startup();
    return 0;
}

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    if (!CAN_CALL) return 0;
    ResetGame();
    StartParticles();
    GameWorld* w = saveFuzz_Begin();
    gameChronicle.numLocations = 1;
    gameChronicle.curLocation = 0;
    gameChronicle.aLocations[0].pWorld = w;
    for (size_t k = 0; k < NUM_KINDS; ++k) {
        Matrix34 m = mathMatrix_identity;
        m.pos = {20.0f + 10.0f * static_cast<float>(k), 50.0f, 0.0f};
        GameThing* t = gameThing_CreateAt(gameutilTemplate_Find(KINDS[k]), w, &w->aSectors[k % 2], m);
        FUZZ_CHECK(t != nullptr);
        t->pEmitter = simParticle_CreateEmitter(t, (std::string("e_") + SCRIPTCALL_EMITTERS[k]).c_str());
        FUZZ_CHECK(t->pEmitter != nullptr);
        g_aGuids[k] = static_cast<int32_t>(t->GetGUID());
    }
    GameThing* gone = gameThing_CreateAt(gameutilTemplate_Find("w_prop"), w, &w->aSectors[0], mathMatrix_identity);
    FUZZ_CHECK(gone != nullptr);
    g_deletedGuid = static_cast<int32_t>(gone->GetGUID());
    gone->Delete();
    gameThing_FreePending();

    Reader r(data, size);
    for (int calls = 0; calls < 256 && r.More(); ++calls) {
        const ScriptTable* table = script_GetTable(r.U8() % SCRIPT_NUM_TABLES);
        const JNINativeMethod& row = table->pRows[r.U8() % table->numRows];
        jobject self = ReadSelf(r);
        intptr_t ints[MAX_INTS] = {};
        float floats[MAX_FLOATS] = {};
        if (!ReadArguments(r, row.signature, ints, floats)) {
            std::fprintf(stderr, "%s%s: a signature this target cannot call\n", row.name, row.signature);
            std::abort();
        }
        if (g_bTrace) std::fprintf(stderr, "call %s%s\n", row.name, row.signature);
        CallNative(row.fnPtr, self, ints, floats);
        g_bPending = false;
        // A thing a native deleted is freed before the next call, so a native
        // that kept a pointer to it is seen.
        gameThing_FreePending();
    }
    StepEmitters();

    script_Shutdown();
    gameChronicle.Clear();
    saveFuzz_End(w);
    simParticle_Shutdown();
    g_objects.clear();
    ResetGame();
    return 0;
}
