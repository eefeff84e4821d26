/*
 * Runs the game's Java scripts: it starts the machine, binds the Java classes the natives work
 * with, and keeps the loaded script classes, the live scripts, their timers, their captures of
 * things and their saved records. A script is made in two steps: codexMain_CreateScript gives a
 * host record with empty parameter slots, and an Instantiate function later allocates the Java
 * object and runs its constructor, so scene or save data can fill the slots between. Calls into
 * scripts are bracketed by codexMain_BeginCall and codexMain_EndCall, which let a second thread
 * interrupt one that runs too long. Only the record in watch is locked; the tables and lists rely
 * on one thread using them. codexMain_Startup comes before all of it, and codexMain_Shutdown
 * destroys the scripts before the tables and bindings they need.
 */
#include "Game/Codex/codexMain.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <unordered_set>

#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameTemplate.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSave.h"
#include "Game/Main/mainVideo.h"
#include "Game/Services/netServices.h"
#include "Game/Services/scriptServices.h"
#include "Game/RPG/rpgEffects.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdBytes.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdHashtable.h"
#include "base/stdIni.h"
#include "base/stdPath.h"
#include "base/stdString.h"
#include "platform/platJava.h"

// Both are null while the host is stopped or when the machine could not be made. A JNIEnv belongs
// to one thread, so the watch attaches and uses its own instead of codexMain_pJavaEnv.
JavaVM* codexMain_pJavaVM = nullptr;
JNIEnv* codexMain_pJavaEnv = nullptr;
uint32_t codexMain_bStartup = 0;
// The next GUID to try. 0 means no GUID and is stepped over, as is a number still held in
// pInstHash; the counter is saved and restored with the game.
uint32_t codexMain_nextGuid = 1;
uint32_t codexMain_numClasses = 0;
uint32_t codexMain_numScripts = 0;
// Rises by one with each script made and goes back to 0 at startup and shutdown, so within a run
// it tells scripts apart by age even when their GUIDs are changed.
uint32_t codexMain_lastSerial = 0;
uint32_t codexMain_numNatives = 0;
// 0 switches the watch off. BeginCall copies it into the watch's record, so a new value counts
// from the next call on.
uint32_t codexMain_watchLimitMs = 0;
// Sorted by due time, the soonest first, so the update looks at the head alone to know whether
// anything is due.
CodexTimer* codexMain_pTimers = nullptr;

// Filled by the BindClass functions and emptied by ForgetBindings. A null classRef, ctor or guid
// means the lookup failed, so users test the member they need.
CodexBound codexConsole_class, codexSystem_class, codexSequence_class, codexWorld_class, codexSector_class,
    codexCamera_class, codexQuest_class, codexSound_class, codexCodex_class, codexCollision_class;
CodexBound codexThing_aClasses[CODEX_NUM_THING_CLASSES];

namespace {

// Loaded script classes under their name, each with a count of the scripts and callers that hold
// it.
StdHashtable* pClassHash = nullptr;
// The thread that started the host; read by the natives' entry from any thread.
std::atomic<std::thread::id> mainThread{};

// The watch: its thread, and what the main thread is running in a script.
// The main thread holds the lock only to change the record; the watch holds
// it while it acts, so it never acts on a call that has already ended.
using WatchClock = std::chrono::steady_clock;
// Taken when the scripts setting named watchdog is absent. A setting of 0 or below turns the watch
// off.
constexpr uint32_t WATCH_DEFAULT_MS = 10000;
constexpr uint32_t WATCH_GRACE_MS = 250;  // from the interrupt to the stop, and between stops
// The names are copied, not pointed to, since the watch reads them on its own thread; longer ones
// are cut to 31 characters.
struct WatchCall {
    char className[32];
    char event[32];
};
// Read and written under lock by both threads. The clock covers a whole nest of calls, from the
// outermost BeginCall to its EndCall.
struct Watch {
    std::mutex lock;
    std::condition_variable wake;
    bool bStop = false;
    bool bActive = false;
    uint32_t limitMs = 0;
    // Set when the outermost call begins; a nested call leaves it alone.
    WatchClock::time_point start;
    WatchClock::time_point lastAct;
    int stage = 0;  // 0 untouched, 1 interrupted, 2 stopped
    std::vector<WatchCall> calls;  // outermost first
    // Counts interrupts, at most one for each outermost call, since stage leaves 0 just once
    // before the nest ends.
    uint32_t numTakenBack = 0;
};
Watch watch;
// Must be joined before the program ends: destroying a std::thread that is still joinable
// terminates the process.
std::thread watchThread;
// Null also means there is no watch: BeginCall and EndCall then keep callDepth and nothing else.
jobject mainJavaThread = nullptr;  // global reference to the main thread's Thread
// Classes of the throwables told in lines of their own (global references).
jclass stackOverflowClass = nullptr;
jclass initializerErrorClass = nullptr;
// How many script calls are nested now. It is kept with or without a watch and has no lock, so it
// belongs to the main thread.
uint32_t callDepth = 0;
// Every live instance, GUID or not, so that shutdown leaves none behind.
std::unordered_set<CodexScript*> allScripts;
// The script classes found missing, each told once a run: a template or a
// chronicle naming a class the class path lacks runs without its script.
std::unordered_set<std::string> missingClasses;
// Scripts by GUID. A script whose GUID is still 0, or whose number another script has taken over,
// is found in allScripts alone.
StdHashtable* pInstHash = nullptr;
// Timers set while the firing pass runs wait here, in due order, until it ends.
CodexTimer* pHeldTimers = nullptr;
// While set, new timers go to pHeldTimers and a nested codexMain_UpdateTimers returns at once.
bool bFiringTimers = false;
// Captures ended during a walk of a thing's captures, freed when the last walk ends.
int captureWalkDepth = 0;
// Chained through pScriptNext, because pNext must keep its value for a walk that still stands on
// the capture.
CodexCapture* pEndedCaptures = nullptr;
// A host with no Java machine says so at the first script asked of it in a
// run, not at every one.
bool bToldNoMachine = false;

// The one template modifier id that codexMain_CreateFromModifier acts on.
constexpr uint32_t MODIFIER_SCRIPT = 11;

JNIEnv* Env() { return codexMain_pJavaEnv; }

// Null when the class is not found, with the exception cleared. FindClass gives a local reference,
// which does not last beyond the native frame, so a global one is kept; the holder has to delete
// it.
jclass GlobalClass(const char* name)
{
    jclass local = Env()->FindClass(name);
    if (!local) {
        Env()->ExceptionClear();
        return nullptr;
    }
    auto global = static_cast<jclass>(Env()->NewGlobalRef(local));
    Env()->DeleteLocalRef(local);
    return global;
}

// Needs the Java environment still in place to delete the global references, so shutdown calls it
// before the pointers are cleared. Method and field ids are plain handles and need no release;
// resetting the whole record keeps a later user from trying them.
void ForgetBindings()
{
    JNIEnv* env = Env();
    CodexBound* all[] = {&codexConsole_class, &codexSystem_class, &codexSequence_class, &codexWorld_class,
                         &codexSector_class, &codexCamera_class, &codexQuest_class, &codexSound_class,
                         &codexCodex_class, &codexCollision_class};
    for (CodexBound* b : all) {
        if (env && b->classRef) env->DeleteGlobalRef(b->classRef);
        *b = CodexBound{};
    }
    for (CodexBound& b : codexThing_aClasses) {
        if (env && b.classRef) env->DeleteGlobalRef(b.classRef);
        b = CodexBound{};
    }
}

// Looks a class up and keeps a global reference; a missing class clears the
// exception and gives 0.
int Bind(CodexBound& b, const char* name, bool ctor, bool guid)
{
    jclass local = codexMain_FindClass(name);
    if (!local) {
        codexMain_ClearException();
        return 0;
    }
    b.classRef = static_cast<jclass>(Env()->NewGlobalRef(local));
    Env()->DeleteLocalRef(local);
    if (ctor) {
        // The constructor that takes one int, the GUID. A class without it leaves ctor null and an
        // exception pending, which the next line clears.
        b.ctor = Env()->GetMethodID(b.classRef, "<init>", "(I)V");
        codexMain_ClearException();
    }
    if (guid) {
        // Stays null when the class has no int field named guid; those who write the field test
        // for that first.
        b.guid = Env()->GetFieldID(b.classRef, "guid", "I");
        codexMain_ClearException();
    }
    return 1;
}

void InsertTimer(CodexTimer** ppHead, CodexTimer* t)
{
    // Before every timer due at the same time or later: of timers due at
    // once, the one set last fires first.
    CodexTimer* prev = nullptr;
    CodexTimer* at = *ppHead;
    // Strictly earlier timers are passed. With timers due at 100 and 200 in the list, a new one
    // due at 200 stops at the old 200 and goes in before it.
    while (at && at->dueTime < t->dueTime) {
        prev = at;
        at = at->pNext;
    }
    t->pPrev = prev;
    t->pNext = at;
    if (at) at->pPrev = t;
    if (prev) prev->pNext = t;
    else *ppHead = t;
}

// The timer must be in the list ppHead names: one without a predecessor is taken for the head, and
// the head is overwritten.
void UnlinkTimer(CodexTimer** ppHead, CodexTimer* t)
{
    if (t->pPrev) t->pPrev->pNext = t->pNext;
    else *ppHead = t->pNext;
    if (t->pNext) t->pNext->pPrev = t->pPrev;
    t->pPrev = t->pNext = nullptr;
}

// Removes the script's timers of the id (any id when all) from one list.
int KillFrom(CodexTimer** ppHead, CodexScript* s, bool all, int32_t id)
{
    int removed = 0;
    for (CodexTimer* t = *ppHead; t;) {
        // Read before the timer may be deleted.
        CodexTimer* next = t->pNext;
        if (t->pCodex == s && (all || t->id == id)) {
            UnlinkTimer(ppHead, t);
            delete t;
            // numTimers counts a script's timers in both lists, the running and the held, so each
            // call takes off just what it found in its own.
            if (s->numTimers > 0) --s->numTimers;
            ++removed;
        }
        t = next;
    }
    return removed;
}

// Leaves the scripts' numTimers as they are and does not touch pCodex, so it can run after the
// scripts are gone, as it does in shutdown.
void FreeAllTimers(CodexTimer** ppHead)
{
    while (CodexTimer* t = *ppHead) {
        *ppHead = t->pNext;
        delete t;
    }
}

// The Java type name of a constructor parameter to its kind and letters,
// appended to sig; false (sig as it was) when they do not fit.
bool KindOf(const char* typeName, CodexParam* p, char* sig, size_t size)
{
    struct Row { const char* name; uint32_t kind; const char* letters; };
    // The name as Class.getName gives it, the kind of value the host supplies, and the JNI
    // descriptor that goes into the constructor's signature.
    static const Row kRows[] = {
        {"int", CODEX_PARAM_INT, "I"},
        {"short", CODEX_PARAM_INT, "S"},
        {"float", CODEX_PARAM_FLOAT, "F"},
        {"CodexThing", CODEX_PARAM_THING, "LCodexThing;"},
        {"CodexSector", CODEX_PARAM_SECTOR, "LCodexSector;"},
        {"CodexRegion", CODEX_PARAM_REGION, "LCodexRegion;"},
        {"CodexVector", CODEX_PARAM_VECTOR, "LCodexVector;"},
        {"java.lang.String", CODEX_PARAM_TEXT, "Ljava/lang/String;"},
        {"CodexActor", CODEX_PARAM_ACTOR, "LCodexActor;"},
        {"CodexPlayer", CODEX_PARAM_PLAYER, "LCodexPlayer;"},
        {"CodexItem", CODEX_PARAM_ITEM, "LCodexItem;"},
        {"CodexProp", CODEX_PARAM_PROP, "LCodexProp;"},
        // Other primitives take no value of the game's but must still match
        // the constructor, which then gets zero.
        {"long", CODEX_PARAM_OTHER, "J"},
        {"boolean", CODEX_PARAM_OTHER, "Z"},
        {"byte", CODEX_PARAM_OTHER, "B"},
        {"char", CODEX_PARAM_OTHER, "C"},
        {"double", CODEX_PARAM_OTHER, "D"},
    };
    // KindOf appends, so the end is remembered: on a failed copy the text is cut back there and
    // the parameters before it stay whole.
    const size_t used = strlen(sig);
    for (const Row& r : kRows) {
        if (strcmp(typeName, r.name) == 0) {
            if (!stdString_Copy(sig + used, size - used, r.letters)) {
                sig[used] = 0;
                return false;
            }
            p->kind = r.kind;
            // A one-letter descriptor is kept as it is and a class gives 0: "S" gives 'S',
            // "LCodexThing;" gives 0. The letter is what later tells a short from an int, as both
            // have the kind CODEX_PARAM_INT.
            p->letter = r.letters[1] ? 0 : r.letters[0];
            return true;
        }
    }
    // Any other class: its reported name uses dots between packages, a
    // signature slashes; an array's name is already a descriptor.
    std::string name = typeName;
    for (char& c : name)
        if (c == '.') c = '/';
    if (name[0] != '[') name = "L" + name + ";";
    if (!stdString_Copy(sig + used, size - used, name.c_str())) {
        sig[used] = 0;
        return false;
    }
    // The host has no value for such a parameter; the constructor gets zero or null in its place.
    p->kind = CODEX_PARAM_OTHER;
    return true;
}

// Gives a local reference that the caller's local frame frees, or null when the class or its
// constructor was not bound. The object carries just the GUID; the host's thing is not touched
// here.
jobject NewThingObject(uint32_t kind, uint32_t guid)
{
    uint32_t which = CODEX_CLASS_THING;
    switch (kind) {
        case CODEX_PARAM_REGION: which = CODEX_CLASS_REGION; break;
        case CODEX_PARAM_ACTOR: which = CODEX_CLASS_ACTOR; break;
        case CODEX_PARAM_PLAYER: which = CODEX_CLASS_PLAYER; break;
        case CODEX_PARAM_ITEM: which = CODEX_CLASS_ITEM; break;
        case CODEX_PARAM_PROP: which = CODEX_CLASS_PROP; break;
        default: break;
    }
    // The object is of the class the constructor declares, so the natives
    // of that class find what they expect.
    const CodexBound& b = codexThing_aClasses[which];
    if (!b.classRef || !b.ctor) return nullptr;
    jvalue arg;
    arg.i = static_cast<jint>(guid);
    jobject o = Env()->NewObjectA(b.classRef, b.ctor, &arg);
    codexMain_ClearException("making a thing argument");
    return o;
}

// The second test relies on the actor, player, item and prop kinds standing in one unbroken run of
// the enumeration.
bool IsThingKind(uint32_t kind)
{
    return kind == CODEX_PARAM_THING || kind == CODEX_PARAM_REGION ||
           (kind >= CODEX_PARAM_ACTOR && kind <= CODEX_PARAM_PROP);
}

// Makes the object, gives it its GUID and runs the constructor with args.
int MakeObject(CodexScript* s, const jvalue* args)
{
    JNIEnv* env = Env();
    // AllocObject makes the object without running a constructor. That leaves room to write the
    // GUID first, so natives the constructor calls can already find their script by it.
    jobject local = env->AllocObject(s->pClass->classRef);
    if (!local || codexMain_ClearException("allocating a script object")) return 0;
    s->pObject = env->NewGlobalRef(local);
    env->DeleteLocalRef(local);
    if (!s->pObject) {
        codexMain_ClearException();
        return 0;
    }
    if (codexCodex_class.guid) {
        env->SetIntField(s->pObject, codexCodex_class.guid, static_cast<jint>(s->guid));
        codexMain_ClearException();
    }
    // A class with no usable constructor still gets its object, with the fields at Java's zero
    // values.
    if (s->pClass->ctorMethod) {
        codexMain_BeginCall(s->pClass->name, "constructor");
        // The constructor is run by hand on the allocated object; JNI calls an <init> through the
        // nonvirtual form, with the class that declares it.
        env->CallNonvirtualVoidMethodA(s->pObject, s->pClass->classRef, s->pClass->ctorMethod, args);
        // A constructor that throws is told but does not undo the object: the result is still 1
        // and the script lives on.
        codexMain_ClearException(s->pClass->name);
        codexMain_EndCall();
    }
    return 1;
}

// The capture is already off both lists. During a walk its memory has to stay, since the walk may
// stand on it and read pNext next; outside a walk it goes at once.
void FreeCapture(CodexCapture* c)
{
    if (captureWalkDepth > 0) {
        c->pScriptNext = pEndedCaptures;
        pEndedCaptures = c;
    } else {
        delete c;
    }
}

bool WriteAll(const StdByteWriter& w, uint32_t file)
{
    return stdFile_Write(w.Data().data(), 1, w.Size(), file) == w.Size();
}

bool ReadExact(uint32_t file, void* out, size_t n)
{
    return stdFile_Read(out, 1, n, file) == n;
}

// On a short read the value at out is left as it was.
bool ReadU32(uint32_t file, uint32_t* out)
{
    uint8_t b[4];
    if (!ReadExact(file, b, 4)) return false;
    StdByteReader r(b, 4);
    *out = r.U32();
    return true;
}

// Calls a method of java/lang/Thread on env's thread; the exception it leaves is cleared.
void CallThread(JNIEnv* env, jobject thread, const char* name, bool bStatic)
{
    // Works through the env it is handed, not Env(): the watch calls it from its own thread with
    // its own environment.
    jclass c = env->FindClass("java/lang/Thread");
    if (!c) {
        env->ExceptionClear();
        return;
    }
    if (bStatic) {
        // The static form is for Thread.interrupted, which gives a boolean. The result is dropped,
        // as asking is what clears the flag. The instance form below is for interrupt and stop,
        // which give nothing.
        jmethodID m = env->GetStaticMethodID(c, name, "()Z");
        if (m) env->CallStaticBooleanMethod(c, m);
    } else {
        jmethodID m = env->GetMethodID(c, name, "()V");
        if (m) env->CallVoidMethod(thread, m);
    }
    env->ExceptionClear();
    env->DeleteLocalRef(c);
}

// The watch thread's body. It holds the lock except while it waits, so the main thread cannot
// begin or end a call while the watch is acting on one.
void WatchLoop(JavaVM* vm, jobject thread)
{
    JNIEnv* env = nullptr;
    std::unique_lock<std::mutex> hold(watch.lock);
    while (!watch.bStop) {
        // Looks about every 20 ms, or sooner when StopWatch wakes it. A wake without cause does no
        // harm, as all conditions are tested again below.
        watch.wake.wait_for(hold, std::chrono::milliseconds(20));
        if (watch.bStop || !watch.bActive || !watch.limitMs || watch.calls.empty()) continue;
        const WatchClock::time_point now = WatchClock::now();
        const auto ran = std::chrono::duration_cast<std::chrono::milliseconds>(now - watch.start).count();
        const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - watch.lastAct).count();
        // With a limit of 10000 ms the interrupt comes at about 10000 ms. If the call goes on, the
        // stop follows some 250 ms later and is repeated at that pace until the outermost call
        // ends.
        const bool bInterrupt = watch.stage == 0 && ran >= watch.limitMs;
        const bool bStopIt = watch.stage >= 1 && since >= WATCH_GRACE_MS;
        if (!bInterrupt && !bStopIt) continue;
        // The thread joins the machine when it first has to act, and as a daemon, so it does not
        // keep the machine from ending. If that fails the stage is unchanged and the next round
        // tries again.
        if (!env && vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
            env = nullptr;
            continue;
        }
        // The innermost call is the one named in the message, although the time counts from the
        // start of the outermost.
        const WatchCall& c = watch.calls.back();
        if (bInterrupt) {
            stdDebug_Printf(c.className, 0, "the script's %s has run for %lld ms without returning (the limit is %u ms): "
                                            "it is interrupted\n", c.event, static_cast<long long>(ran), watch.limitMs);
            CallThread(env, thread, "interrupt", false);
            watch.stage = 1;
            ++watch.numTakenBack;
        } else {
            // Told at the first stop alone; the repeated ones are silent.
            if (watch.stage == 1)
                stdDebug_Printf(c.className, 0, "the script's %s goes on after %lld ms: it is stopped\n", c.event,
                                static_cast<long long>(ran));
            CallThread(env, thread, "stop", false);
            watch.stage = 2;
        }
        // The grace period counts from here. Before the first interrupt lastAct has no meaning,
        // and stage 0 keeps it from being used.
        watch.lastAct = now;
    }
    hold.unlock();
    // A thread that attached itself must detach before it ends.
    if (env) vm->DetachCurrentThread();
}

// Runs on the main thread, because Thread.currentThread is how it learns which Java thread to
// watch. It must follow the machine's creation.
void StartWatch()
{
    JNIEnv* env = Env();
    jclass c = env->FindClass("java/lang/Thread");
    jmethodID current = c ? env->GetStaticMethodID(c, "currentThread", "()Ljava/lang/Thread;") : nullptr;
    jobject self = current ? env->CallStaticObjectMethod(c, current) : nullptr;
    codexMain_ClearException();
    mainJavaThread = self ? env->NewGlobalRef(self) : nullptr;
    if (self) env->DeleteLocalRef(self);
    if (c) env->DeleteLocalRef(c);
    // Without the thread object nothing can be interrupted, so no watch runs; BeginCall and
    // EndCall look at the same pointer.
    if (!mainJavaThread) return;
    codexMain_watchLimitMs = static_cast<uint32_t>(std::max(0, StdIni("scripts").GetInt("watchdog", WATCH_DEFAULT_MS)));
    {
        // The record is cleared before the thread exists, so the loop starts from an idle state.
        std::lock_guard<std::mutex> hold(watch.lock);
        watch.bStop = false;
        watch.bActive = false;
        watch.calls.clear();
        watch.numTakenBack = 0;
    }
    watchThread = std::thread(WatchLoop, codexMain_pJavaVM, mainJavaThread);
}

void StopWatch()
{
    if (watchThread.joinable()) {
        {
            std::lock_guard<std::mutex> hold(watch.lock);
            // Set under the lock, so the loop cannot miss it between its test and its wait.
            watch.bStop = true;
        }
        watch.wake.notify_all();
        // The join comes before the global reference is deleted, since the loop uses that
        // reference for its interrupt and stop calls.
        watchThread.join();
    }
    if (mainJavaThread) Env()->DeleteGlobalRef(mainJavaThread);
    mainJavaThread = nullptr;
    std::lock_guard<std::mutex> hold(watch.lock);
    watch.bActive = false;
    watch.calls.clear();
    watch.stage = 0;
    watch.numTakenBack = 0;
    callDepth = 0;
}

// Puts the scripts under CodexSecurity: a mod's script may not write files,
// start processes, end the program or read the user's properties. The
// manager is made here and put in place by CodexSecurity.install, a Java
// frame, since the machine names the caller of setSecurityManager and a call
// straight from here has none. Without the class the scripts run without one.
void InstallSecurity()
{
    JNIEnv* env = Env();
    // The frame collects the local references made below, and the pop at the end frees them
    // together whichever step failed.
    if (env->PushLocalFrame(8) != JNI_OK) {
        codexMain_ClearException();
        return;
    }
    jclass system = codexMain_FindClass("java/lang/System");
    codexMain_ClearException();
    jclass security = system ? codexMain_FindClass("CodexSecurity") : nullptr;
    codexMain_ClearException();
    // From here each step is tried only when the one before gave something, so a failure anywhere
    // falls through to the message at the end.
    jmethodID ctor = security ? env->GetMethodID(security, "<init>", "()V") : nullptr;
    codexMain_ClearException();
    jobject manager = ctor ? env->NewObject(security, ctor) : nullptr;
    codexMain_ClearException();
    jmethodID install = manager ? env->GetStaticMethodID(security, "install", "(Ljava/lang/SecurityManager;)V") : nullptr;
    codexMain_ClearException();
    if (install) {
        env->CallStaticVoidMethod(security, install, manager);
        codexMain_ClearException("putting the scripts' security manager in place");
    } else {
        stdDebug_Printf(nullptr, 0, "no CodexSecurity in the class path: the scripts run without a security manager\n");
    }
    env->PopLocalFrame(nullptr);
}

}  // namespace

// ---- machine and classes ----

void codexMain_BuildClassPath(const char* userDir, char* out, size_t size)
{
    static const char kShipped[] = "classes.zip;codex;codex\\SP;codex\\MP;codex\\system;codex.kob";
    char path[CODEX_CLASSPATH_MAXSIZE + 1];
    if (!userDir || !*userDir) {
        snprintf(path, sizeof path, "%s", kShipped);
    } else {
        // The user's folders stand ahead of the shipped codex folders, and a class path is
        // searched in order, so a user's class wins over a shipped one of the same name;
        // classes.zip still comes first. For the folder "u" the path begins
        // classes.zip:u/codex:u/codex/system:u/codex.kob:codex once the marks are turned below.
        int n = snprintf(path, sizeof path,
                         "classes.zip;%s\\codex;%s\\codex\\system;%s\\codex.kob;codex;codex\\SP;codex\\MP;codex\\system;"
                         "codex.kob",
                         userDir, userDir, userDir);
        // snprintf gives the length it wanted to write, so a value at or over the buffer's size
        // means the path was cut. A cut path could end in the middle of an entry, so the shipped
        // one is used whole.
        if (n < 0 || static_cast<size_t>(n) >= sizeof path) {
            stdDebug_Printf(nullptr, 0, "user folder too long for the class path: its scripts are left out\n");
            snprintf(path, sizeof path, "%s", kShipped);
        }
    }
    // The machine here separates entries with ':' and folders with '/'.
    for (char* c = path; *c; ++c) {
        // The user's folder goes through the same change as the fixed entries.
        if (*c == ';') *c = ':';
        else if (*c == '\\') *c = '/';
    }
    snprintf(out, size, "%s", path);
}

// Before the first startup and after shutdown the stored id is the empty one, which matches no
// running thread, so the answer is false.
bool codexMain_OnMainThread()
{
    return mainThread.load() == std::this_thread::get_id();
}

// Gives 1 when the host runs, also when it ran already, and 0 when the machine or the tables could
// not be made. The order matters: machine, tables, the started flag, security, the watch, then the
// bindings.
int codexMain_Startup()
{
    if (codexMain_bStartup) return 1;
    // Stored before the machine is made, so the main thread is known by the time a native can be
    // entered.
    mainThread.store(std::this_thread::get_id());
    bToldNoMachine = false;
    char classPath[CODEX_CLASSPATH_MAXSIZE + 1];
    codexMain_BuildClassPath(mainPlatform_userDir, classPath, sizeof classPath);
    if (!platJava_Create(classPath, &codexMain_pJavaVM, &codexMain_pJavaEnv)) {
        codexMain_pJavaVM = nullptr;
        codexMain_pJavaEnv = nullptr;
        return 0;
    }
    pClassHash = stdHashtable_Create(128, "codexMain - Classes");
    // Both tables or none: when the second fails the first is destroyed and the host stays
    // stopped.
    pInstHash = pClassHash ? stdHashtable_Create(256, "codexMain - Scripts") : nullptr;
    if (!pClassHash || !pInstHash) {
        if (pClassHash) stdHashtable_Destroy(pClassHash);
        pClassHash = nullptr;
        return 0;
    }
    codexMain_numClasses = codexMain_numScripts = codexMain_numNatives = 0;
    codexMain_lastSerial = 0;
    codexMain_pTimers = nullptr;
    // Raised before the steps below because codexMain_ClearException and codexMain_FindClass
    // refuse to work without it.
    codexMain_bStartup = 1;
    codexMain_ClearException();
    // Fetched now so that codexMain_ClearException can compare against it later without a lookup,
    // at a moment when there may be no stack left for one.
    stackOverflowClass = GlobalClass("java/lang/StackOverflowError");
    initializerErrorClass = GlobalClass("java/lang/ExceptionInInitializerError");
    // In place before any of the game's script classes is bound or loaded.
    InstallSecurity();
    StartWatch();
    // The results are not looked at: a class that is not found leaves its binding empty. The Codex
    // class weighs most, since codexMain_LoadClass refuses every script class while it is unbound.
    codexConsole_BindClass();
    codexSystem_BindClass();
    codexSequence_BindClass();
    codexThing_BindClass();
    codexWorld_BindClass();
    codexSector_BindClass();
    codexCamera_BindClass();
    codexQuest_BindClass();
    codexSound_BindClass();
    codexCodex_BindClass();
    codexCollision_BindClass();
    return 1;
}

// Gives 0 when the host was not running. The scripts go first, while the tables, the bindings and
// the environment they are released through still exist.
int codexMain_Shutdown()
{
    bToldNoMachine = false;
    if (!codexMain_bStartup) return 0;
    // Things and the chronicle may still hold their scripts; the scripts go
    // first and nothing keeps them, so a thing deleted later finds none.
    while (!allScripts.empty()) {
        CodexScript* s = *allScripts.begin();
        if (s->pThing && s->pThing->pCodex == s) s->pThing->pCodex = nullptr;
        rpgEffects_ForgetScript(s->pThing, s);
        for (CodexScript*& c : gameChronicle.aScripts)
            if (c == s) c = nullptr;
        // Takes the script out of allScripts, which is what brings the loop to its end.
        codexMain_DestroyScript(s);
    }
    FreeAllTimers(&codexMain_pTimers);
    FreeAllTimers(&pHeldTimers);
    // Captures left by a walk that did not finish. With the depth then set to 0, a late
    // codexMain_EndCaptureWalk finds nothing to do.
    while (pEndedCaptures) {
        CodexCapture* next = pEndedCaptures->pScriptNext;
        delete pEndedCaptures;
        pEndedCaptures = next;
    }
    captureWalkDepth = 0;
    bFiringTimers = false;
    // Has to come while the environment pointer is still set, as it deletes the main thread's
    // global reference.
    StopWatch();
    codexMain_watchLimitMs = 0;
    for (jclass* c : {&stackOverflowClass, &initializerErrorClass}) {
        if (*c) Env()->DeleteGlobalRef(*c);
        *c = nullptr;
    }
    if (pInstHash) stdHashtable_Destroy(pInstHash);
    if (pClassHash) stdHashtable_Destroy(pClassHash);
    pInstHash = pClassHash = nullptr;
    // A later run tells of its missing classes afresh.
    missingClasses.clear();
    ForgetBindings();
    script_Shutdown();
    codexMain_bStartup = 0;
    codexMain_nextGuid = 1;
    codexMain_numClasses = codexMain_numScripts = codexMain_numNatives = 0;
    codexMain_lastSerial = 0;
    // Cleared after the last use of Env() above.
    codexMain_pJavaVM = nullptr;
    codexMain_pJavaEnv = nullptr;
    mainThread.store(std::thread::id{});
    return 1;
}

// Each call needs its codexMain_EndCall, on the same thread and after the script has returned.
// Null names are recorded as "?".
void codexMain_BeginCall(const char* pClass, const char* pEvent)
{
    ++callDepth;
    if (!mainJavaThread) return;
    WatchCall c{};
    std::snprintf(c.className, sizeof c.className, "%s", pClass ? pClass : "?");
    std::snprintf(c.event, sizeof c.event, "%s", pEvent ? pEvent : "?");
    std::lock_guard<std::mutex> hold(watch.lock);
    watch.limitMs = codexMain_watchLimitMs;
    // Only the outermost call starts the clock, so nested calls share its time: with a limit of
    // 10000 ms, an event sent 9000 ms into its caller has about 1000 ms before the interrupt.
    if (watch.calls.empty()) {
        watch.start = WatchClock::now();
        watch.stage = 0;
        watch.bActive = true;
    }
    watch.calls.push_back(c);
}

// Ends the innermost call. The clock stops, and anything the watch left behind is cleared, only
// when the whole nest has ended.
void codexMain_EndCall()
{
    if (callDepth) --callDepth;
    if (!mainJavaThread) return;
    bool bTaken = false;
    {
        std::lock_guard<std::mutex> hold(watch.lock);
        if (!watch.calls.empty()) watch.calls.pop_back();
        if (watch.calls.empty()) {
            // Read before stage is reset. The Java calls it leads to are made after the lock is
            // let go.
            bTaken = watch.stage != 0;
            watch.bActive = false;
            watch.stage = 0;
        }
    }
    // An interrupt the script never saw would end its next sleep at once.
    if (bTaken) {
        // The watch's stop may leave a throwable pending on the main thread even as the script
        // returns; it is told and cleared before the next Java call.
        codexMain_ClearException("a script the watch took back");
        CallThread(Env(), nullptr, "interrupted", true);
    }
}

uint32_t codexMain_CallDepth() { return callDepth; }

// Takes the lock because the watch thread raises the count.
uint32_t codexMain_NumTakenBack()
{
    std::lock_guard<std::mutex> hold(watch.lock);
    return watch.numTakenBack;
}

// Gives 1 when an exception was pending, which callers use as a sign of failure, and 0 when there
// was none. With a null pDoing the exception is dropped without a word; otherwise it is told under
// that text.
int codexMain_ClearException(const char* pDoing)
{
    if (!STD_ASSERT(codexMain_bStartup) || !STD_ASSERT(codexMain_pJavaEnv)) return 0;
    JNIEnv* env = Env();
    if (!env->ExceptionCheck()) return 0;
    if (pDoing) {
        jthrowable t = env->ExceptionOccurred();
        // Cleared before the test of its class, since JNI allows few calls while an exception is
        // pending.
        env->ExceptionClear();
        // A stack that ran out cannot print its own trace where it ran out
        // (the printing needs stack too): it is told in a line made here.
        if (t && stackOverflowClass && env->IsInstanceOf(t, stackOverflowClass)) {
            stdDebug_Printf(nullptr, 0, "script exception in %s: java.lang.StackOverflowError, the script's stack ran "
                                        "out\n", pDoing);
        } else if (t) {
            stdDebug_Printf(nullptr, 0, "script exception in %s:\n", pDoing);
            // ExceptionDescribe prints the pending exception, so the one taken off above is put
            // back for it.
            env->Throw(t);
            env->ExceptionDescribe();  // prints the trace and clears it
        }
        if (t) env->DeleteLocalRef(t);
    }
    // Covers the silent path and whatever the telling itself may have raised.
    env->ExceptionClear();
    return 1;
}

namespace {

// The text of a throwable (its toString), cut to size; "" when there is none.
void DescribeThrowable(jthrowable t, char* out, size_t size)
{
    out[0] = 0;
    JNIEnv* env = Env();
    jclass c = t ? env->GetObjectClass(t) : nullptr;
    jmethodID text = c ? env->GetMethodID(c, "toString", "()Ljava/lang/String;") : nullptr;
    auto s = text ? static_cast<jstring>(env->CallObjectMethod(t, text)) : nullptr;
    // A toString written by a script can throw as well; the text then stays empty.
    if (env->ExceptionCheck()) env->ExceptionClear();
    else codexMain_CopyString(env, s, out, size);
    if (s) env->DeleteLocalRef(s);
    if (c) env->DeleteLocalRef(c);
}

// The cause of an ExceptionInInitializerError, told; null when t is another.
bool TellInitializerError(jthrowable t, const char* key, const CodexNamer* pNamer)
{
    JNIEnv* env = Env();
    // False leaves the telling to the caller, which then gives its own message.
    if (!t || !initializerErrorClass || !env->IsInstanceOf(t, initializerErrorClass)) return false;
    jclass c = env->GetObjectClass(t);
    jmethodID getCause = env->GetMethodID(c, "getCause", "()Ljava/lang/Throwable;");
    auto cause = getCause ? static_cast<jthrowable>(env->CallObjectMethod(t, getCause)) : nullptr;
    if (env->ExceptionCheck()) env->ExceptionClear();
    char text[512];
    // Without a cause the error's own text is given. A long one is cut to 511 characters.
    DescribeThrowable(cause ? cause : t, text, sizeof text);
    if (cause) env->DeleteLocalRef(cause);
    env->DeleteLocalRef(c);
    if (pNamer && pNamer->pFile && pNamer->pWhat)
        stdDebug_Printf(pNamer->pFile, pNamer->line, "%s names the script class \"%s\", whose static initializer "
                                                     "threw %s: it runs without it\n", pNamer->pWhat, key, text);
    else
        stdDebug_Printf(key, 0, "the script class's static initializer threw %s; what names it runs without it\n",
                        text);
    return true;
}

}  // namespace

// Gives a local reference the caller must delete. An exception left from before is cleared first,
// as the lookup must not run with one pending. On failure the new exception is left pending on
// purpose: codexMain_LoadClass reads it to tell a missing class from a damaged one.
jclass codexMain_FindClass(const char* name)
{
    if (!STD_ASSERT(codexMain_bStartup) || !name) return nullptr;
    codexMain_ClearException();
    return Env()->FindClass(name);
}

// The host makes no objects of the classes bound here, so none asks for the GUID constructor; the
// last argument says whether the guid field is wanted.
int codexConsole_BindClass() { return Bind(codexConsole_class, "CodexConsole", false, false); }
int codexSystem_BindClass() { return Bind(codexSystem_class, "CodexSystem", false, false); }
int codexSequence_BindClass() { return Bind(codexSequence_class, "CodexSequence", false, false); }
int codexWorld_BindClass() { return Bind(codexWorld_class, "CodexWorld", false, true); }
int codexSector_BindClass() { return Bind(codexSector_class, "CodexSector", false, true); }
int codexCamera_BindClass() { return Bind(codexCamera_class, "CodexCamera", false, false); }
int codexQuest_BindClass() { return Bind(codexQuest_class, "CodexQuest", false, true); }
int codexSound_BindClass() { return Bind(codexSound_class, "CodexSound", false, true); }
int codexCodex_BindClass() { return Bind(codexCodex_class, "Codex", false, true); }
int codexCollision_BindClass() { return Bind(codexCollision_class, "CodexCollision", false, true); }

// The names stand in the order of the CODEX_CLASS_ indexes that NewThingObject picks from, so the
// two must be changed together. 0 is given just when CodexThing itself is not found.
int codexThing_BindClass()
{
    static const char* const kNames[CODEX_NUM_THING_CLASSES] = {
        "CodexThing", "CodexActor", "CodexPlayer", "CodexItem", "CodexProp", "CodexProjectile", "CodexRegion"};
    if (!Bind(codexThing_aClasses[0], kNames[0], true, true)) return 0;
    // Stops at the first subclass that is not found: those after it stay unbound, and arguments of
    // their kinds are passed as null.
    for (uint32_t i = 1; i < CODEX_NUM_THING_CLASSES; ++i) {
        // Each kind of thing argument is made as its own class, so each has its constructor.
        if (!Bind(codexThing_aClasses[i], kNames[i], true, false)) break;
        // The subclasses share the field of CodexThing.
        codexThing_aClasses[i].guid = codexThing_aClasses[0].guid;
    }
    return 1;
}

// Gives the class with one more reference, to be paired with codexMain_ReleaseClass, or null. The
// first request reads the constructor and the event methods; later ones find the class in the
// table. A refusal is not stored, so the next request looks again, but the message comes once for
// each name.
CodexClass* codexMain_LoadClass(const char* name, const CodexNamer* pNamer)
{
    if (!STD_ASSERT(codexMain_bStartup) || !STD_ASSERT(name)) return nullptr;
    char key[32];
    snprintf(key, sizeof key, "%s", name);
    if (auto* c = static_cast<CodexClass*>(stdHashtable_Find(pClassHash, key))) {
        ++c->refCount;
        return c;
    }
    jclass local = codexMain_FindClass(name);
    if (!local) {
        // A class file that is there but does not load (cut short, damaged,
        // made by a newer compiler) is told as such, not as missing.
        JNIEnv* env = Env();
        bool bMissing = true;
        bool bTold = false;
        // True for the first failure under this name alone, which is what keeps the log to one
        // message.
        const bool bFirst = missingClasses.insert(key).second;
        // Taken before any call that would clear it: the throwable's class is the sole sign of why
        // the lookup failed.
        if (jthrowable t = env->ExceptionOccurred()) {
            env->ExceptionClear();
            // The file loads but its static initializer throws: the cause is the modder's to see.
            bTold = bFirst && TellInitializerError(t, key, pNamer);
            if (jclass notFound = env->FindClass("java/lang/NoClassDefFoundError")) {
                // The machine throws NoClassDefFoundError for a class it cannot find. Other
                // throwables mean that something was found but could not be used.
                bMissing = env->IsInstanceOf(t, notFound);
                env->DeleteLocalRef(notFound);
            }
            env->DeleteLocalRef(t);
        }
        codexMain_ClearException();
        if (bFirst && !bTold) {
            const char* pWhy = bMissing ? "is not in the class path (codex)"
                                        : "has a file that does not load (damaged, cut short or made for a newer Java)";
            // The modder is sent to the line that names the class where it is known.
            if (pNamer && pNamer->pFile && pNamer->pWhat)
                stdDebug_Printf(pNamer->pFile, pNamer->line, "%s names the script class \"%s\", which %s: it runs without it\n",
                                pNamer->pWhat, key, pWhy);
            else
                stdDebug_Printf(key, 0, bMissing ? "the script class is not in the class path (codex); what names it runs without it\n"
                                                 : "the script class's file does not load (damaged, cut short or made for a newer Java); "
                                                   "what names it runs without it\n");
        }
        return nullptr;
    }
    JNIEnv* env = Env();
    // The host writes the script's GUID through the field of Codex and calls
    // the event methods as a Codex's: an object of any other class would have
    // its memory written over, so such a class is refused (a mod's data may
    // name any class on the class path).
    if (!codexCodex_class.classRef || !env->IsAssignableFrom(local, codexCodex_class.classRef)) {
        // The class was found, so the local reference has to be given back on this path too.
        env->DeleteLocalRef(local);
        codexMain_ClearException();
        if (missingClasses.insert(key).second) {
            if (pNamer && pNamer->pFile && pNamer->pWhat)
                stdDebug_Printf(pNamer->pFile, pNamer->line,
                                "%s names the class \"%s\", which does not extend Codex: it runs without a script\n",
                                pNamer->pWhat, key);
            else
                stdDebug_Printf(key, 0, "the class does not extend Codex, so it is no script class; what names it runs "
                                        "without it\n");
        }
        return nullptr;
    }
    auto* c = new (std::nothrow) CodexClass{};
    if (!c) {
        env->DeleteLocalRef(local);
        return nullptr;
    }
    // The global reference keeps the class loaded, and with it the method ids below, which are
    // valid only as long as the class is.
    c->classRef = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    snprintf(c->name, sizeof c->name, "%s", name);
    c->refCount = 1;
    ++codexMain_numClasses;
    // Comes before any script of the class is made, because numParams decides how many parameter
    // slots each gets.
    codexMain_ReflectClass(c);
    for (uint32_t k = 0; k < CODEX_NUM_EVENTS; ++k) {
        // Inherited methods are found too. An event the class does not have leaves a null id and a
        // pending exception, which is cleared before the next lookup.
        c->methods[k] = env->GetMethodID(c->classRef, codexMessage_aEvents[k].name, codexMessage_aEvents[k].signature);
        codexMain_ClearException();
        if (c->methods[k]) ++c->numMethods;
    }
    stdHashtable_Insert(pClassHash, c->name, c);
    return c;
}

// The last reference frees the class. Its table entry goes before the delete, while the name it is
// filed under still exists.
void codexMain_ReleaseClass(CodexClass* c)
{
    if (!STD_ASSERT(c) || !STD_ASSERT(codexMain_bStartup)) return;
    if (c->refCount) --c->refCount;
    if (c->refCount) return;
    Env()->DeleteGlobalRef(c->classRef);
    stdHashtable_Remove(pClassHash, c->name);
    delete c;
    if (codexMain_numClasses) --codexMain_numClasses;
}

// Fills the parameter list, the signature and the constructor id from the first public constructor
// Java reports. The result is 1 whatever happens: a class that cannot be read simply keeps no
// parameters and no constructor.
int codexMain_ReflectClass(CodexClass* c)
{
    if (!STD_ASSERT(c) || !codexMain_bStartup) return 1;
    JNIEnv* env = Env();
    // All the lookups below leave local references; the frame frees them together at the end.
    if (env->PushLocalFrame(32) != JNI_OK) {
        codexMain_ClearException();
        return 1;
    }
    jclass classClass = env->FindClass("java/lang/Class");
    jclass ctorClass = env->FindClass("java/lang/reflect/Constructor");
    jmethodID getCtors = classClass ? env->GetMethodID(classClass, "getConstructors", "()[Ljava/lang/reflect/Constructor;") : nullptr;
    jmethodID getTypes = ctorClass ? env->GetMethodID(ctorClass, "getParameterTypes", "()[Ljava/lang/Class;") : nullptr;
    jmethodID getName = classClass ? env->GetMethodID(classClass, "getName", "()Ljava/lang/String;") : nullptr;
    codexMain_ClearException();
    auto ctors = getCtors ? static_cast<jobjectArray>(env->CallObjectMethod(c->classRef, getCtors)) : nullptr;
    codexMain_ClearException();
    // A class without a public constructor gets no parameters and no constructor.
    if (ctors && env->GetArrayLength(ctors) > 0 && getTypes) {
        // A class with several public constructors is used through the first in Java's list, and
        // the others are not looked at.
        jobject ctor = env->GetObjectArrayElement(ctors, 0);
        auto types = ctor ? static_cast<jobjectArray>(env->CallObjectMethod(ctor, getTypes)) : nullptr;
        codexMain_ClearException();
        // Shorter than a full signature by room for the brackets and the V put round it below.
        char sig[CODEX_SIG_MAXSIZE - 4] = "";
        bool bFits = true;
        if (types) {
            jsize n = env->GetArrayLength(types);
            c->numParams = n > static_cast<jsize>(CODEX_MAX_PARAMS) ? CODEX_MAX_PARAMS : static_cast<uint32_t>(n);
            for (uint32_t i = 0; i < c->numParams && getName; ++i) {
                jobject type = env->GetObjectArrayElement(types, static_cast<jsize>(i));
                auto name = type ? static_cast<jstring>(env->CallObjectMethod(type, getName)) : nullptr;
                codexMain_ClearException();
                char typeName[CODEX_SIG_MAXSIZE];
                codexMain_CopyString(env, name, typeName, sizeof typeName);
                // A parameter left out of the signature would name some other
                // constructor, one the values are not laid out for: a
                // signature too long to hold gives the class no constructor.
                if (strlen(typeName) + 1 >= sizeof typeName || !KindOf(typeName, &c->params[i], sig, sizeof sig))
                    bFits = false;
                // Dropped in each round, so a long parameter list does not fill the frame.
                env->DeleteLocalRef(name);
                env->DeleteLocalRef(type);
            }
        }
        if (bFits) {
            // A constructor taking an int and a CodexThing gives (ILCodexThing;)V.
            snprintf(c->ctorSignature, sizeof c->ctorSignature, "(%s)V", sig);
            c->ctorMethod = env->GetMethodID(c->classRef, "<init>", c->ctorSignature);
            codexMain_ClearException();
        } else {
            // numParams stays, so scripts of the class still have their slots and their blocks are
            // read as usual; MakeObject passes over the null constructor.
            c->ctorSignature[0] = 0;
            stdDebug_Printf(c->name, 0, "the constructor's signature is too long; it is not run\n");
        }
    }
    env->PopLocalFrame(nullptr);
    return 1;
}

// Binds a class's natives and gives 1 when all rows took. A null class gives 0 without a message,
// so the result of a failed binding can be passed straight in.
int codexMain_RegisterNatives(jclass classRef, const JNINativeMethod* pTable, int count)
{
    if (!classRef) return 0;
    codexMain_ClearException();
    JNIEnv* env = Env();
    // The machine stops at the first row it cannot bind and keeps the rows
    // before it, so a refusal is reported with the row that failed.
    for (int i = 0; i < count; ++i) {
        if (env->RegisterNatives(classRef, &pTable[i], 1) != JNI_OK || env->ExceptionCheck()) {
            codexMain_ClearException();
            stdDebug_Printf(nullptr, 0, "native %s %s not registered\n", pTable[i].name, pTable[i].signature);
            return 0;
        }
    }
    // Counted when the whole table is bound; a table that fails part of the way adds nothing.
    codexMain_numNatives += static_cast<uint32_t>(count);
    return 1;
}

// Each byte becomes one character of the same number, so byte 0xE9 gives U+00E9. NewStringUTF
// would read the bytes as modified UTF-8 instead. A null text gives the empty string.
jstring codexMain_NewString(JNIEnv* env, const char* pText)
{
    if (!pText) pText = "";
    size_t n = strlen(pText);
    std::unique_ptr<jchar[]> chars(new jchar[n ? n : 1]);
    // Through unsigned char, or a byte of 0x80 and above would be widened with its sign, 0xE9 to
    // 0xFFE9.
    for (size_t i = 0; i < n; ++i) chars[i] = static_cast<unsigned char>(pText[i]);
    return env->NewString(chars.get(), static_cast<jsize>(n));
}

// The way back from codexMain_NewString: characters up to 0xFF become one byte and others '?'. The
// text is always ended, so a null string gives "" and a buffer of 4 holds "Gua" of "Guard".
void codexMain_CopyString(JNIEnv* env, jstring s, char* out, size_t size)
{
    if (!size) return;
    out[0] = 0;
    if (!s) return;
    jsize len = env->GetStringLength(s);
    size_t n = static_cast<size_t>(len) < size - 1 ? static_cast<size_t>(len) : size - 1;
    std::unique_ptr<jchar[]> chars(new jchar[n ? n : 1]);
    env->GetStringRegion(s, 0, static_cast<jsize>(n), chars.get());
    for (size_t i = 0; i < n; ++i) out[i] = chars[i] <= 0xFF ? static_cast<char>(chars[i]) : '?';
    out[n] = 0;
}

// ---- instances ----

bool codexMain_CanMakeScript(const char* pClassName, const CodexNamer* pNamer)
{
    if (!codexMain_bStartup || !pClassName) return false;
    // A full load, with its messages and the mark in missingClasses. If nobody else holds the
    // class it is freed again at once.
    CodexClass* c = codexMain_LoadClass(pClassName, pNamer);
    if (!c) return false;
    codexMain_ReleaseClass(c);
    return true;
}

// Makes the host's record alone: no Java object, no link to a thing, and parameter slots that are
// all zero. The caller sets pThing, has the slots filled if there is data for them, then
// instantiates. Null when the class is refused or memory runs out, with the class reference given
// back.
CodexScript* codexMain_CreateScript(const char* pClassName, const CodexNamer* pNamer)
{
    // A stopped host (no Java machine here) makes no scripts, and says so once.
    if (!STD_ASSERT(pClassName)) return nullptr;
    if (!codexMain_bStartup) {
        if (!bToldNoMachine) stdDebug_Printf(nullptr, 0, "no Java machine: script %s and the others run without one\n", pClassName);
        bToldNoMachine = true;
        return nullptr;
    }
    CodexClass* c = codexMain_LoadClass(pClassName, pNamer);
    if (!c) return nullptr;
    auto* s = new (std::nothrow) CodexScript{};
    if (!s) {
        codexMain_ReleaseClass(c);
        return nullptr;
    }
    s->pClass = c;
    if (c->numParams) {
        s->params = new (std::nothrow) CodexParam[c->numParams]{};
        if (!s->params) {
            codexMain_ReleaseClass(c);
            delete s;
            return nullptr;
        }
    }
    // While a save or a location is being read no fresh number is drawn, which would use up the
    // counter. The script keeps GUID 0 and stays out of pInstHash until codexMain_SetGuid is
    // called for it.
    if (!mainSave_bRestoring && !mainSave_bLoadingLocation) codexMain_SetGuid(s, 0);
    s->serial = ++codexMain_lastSerial;
    allScripts.insert(s);
    ++codexMain_numScripts;
    return s;
}

// Gives the script the wanted GUID, or the next free one for 0, and files it in pInstHash. It also
// serves to renumber: the old entry goes and an object that already exists has its field
// rewritten.
void codexMain_SetGuid(CodexScript* s, uint32_t wanted)
{
    if (!STD_ASSERT(s) || !codexMain_bStartup) return;
    // Tests that the entry is this script's own, as another may have taken the number over through
    // the wanted path below.
    if (s->guid && stdHashtable_FindInt(pInstHash, s->guid) == s) stdHashtable_RemoveInt(pInstHash, s->guid);
    uint32_t guid = wanted;
    if (guid) {
        // A wanted number is taken from whoever holds it. That script keeps the number in its
        // record but can no longer be found by it.
        if (stdHashtable_FindInt(pInstHash, guid)) stdHashtable_RemoveInt(pInstHash, guid);
    } else {
        do {
            // When the counter has wrapped to 0, this draws 0 and the next line draws 1, leaving
            // the counter at 2. Numbers in use are passed over by the loop.
            guid = codexMain_nextGuid++;
            if (guid == 0) guid = codexMain_nextGuid++;
        } while (stdHashtable_FindInt(pInstHash, guid));
    }
    s->guid = guid;
    if (s->pObject && codexCodex_class.guid) {
        Env()->SetIntField(s->pObject, codexCodex_class.guid, static_cast<jint>(guid));
        codexMain_ClearException();
    }
    stdHashtable_InsertInt(pInstHash, guid, s);
}

CodexScript* codexMain_FindScript(uint32_t guid)
{
    if (!codexMain_bStartup || !pInstHash || guid == 0) return nullptr;
    return static_cast<CodexScript*>(stdHashtable_FindInt(pInstHash, guid));
}

// Frees the script with everything that points to it from this module. It does not clear the
// thing's pCodex, so a caller with a linked thing has to do that itself.
void codexMain_DestroyScript(CodexScript* s)
{
    if (!STD_ASSERT(codexMain_bStartup) || !STD_ASSERT(s)) return;
    // Timers held aside by a firing pass go too, or they would fire for a
    // script that is gone.
    KillFrom(&codexMain_pTimers, s, true, 0);
    KillFrom(&pHeldTimers, s, true, 0);
    STD_ASSERT(s->numTimers == 0);
    // Takes the script out of the capture lists of the things it watches, which would otherwise
    // hold a pointer to freed memory.
    codexMain_ReleaseCaptures(s);
    // A movie playing for it would tell it as it ends (a quit during the
    // movie ends the game before the movie).
    mainVideo_ForgetScript(s);
    if (s->pObject) Env()->DeleteGlobalRef(s->pObject);
    s->pObject = nullptr;
    // Before the class is released, since the number of slots is read from it.
    codexMain_FreeParams(s->params, s->pClass ? s->pClass->numParams : 0);
    s->params = nullptr;
    if (s->pClass) codexMain_ReleaseClass(s->pClass);
    // Not removed when another script has since been filed under the same number.
    if (s->guid && stdHashtable_FindInt(pInstHash, s->guid) == s) stdHashtable_RemoveInt(pInstHash, s->guid);
    allScripts.erase(s);
    if (codexMain_numScripts) --codexMain_numScripts;
    delete s;
}

namespace {

// The template whose own line gives the script: the thing's template or one
// it is based on (null when the line is the scene's or a script's).
const GameTemplate* NamingTemplate(const GameThing* pThing, const GameTemplateModifier* m)
{
    // The template being made comes first, when there is one; otherwise the name the thing
    // carries.
    const char* pMaking = gameTemplate_MakingName();
    const char* pName = pMaking && pMaking[0] ? pMaking : pThing->templateName;
    const GameTemplate* t = pName[0] ? gameutilTemplate_Find(pName) : nullptr;
    // std::less orders any two pointers, also those of different arrays, for which a plain < has
    // no defined answer.
    const std::less<const GameTemplateModifier*> before;
    // The limit ends the search where templates are based on each other in a ring.
    for (int depth = 0; t && depth < 32; ++depth) {
        // Whether the modifier's address lies inside this template's own array; that is how its
        // line is told from an inherited one.
        if (t->aModifiers && !before(m, t->aModifiers) && before(m, t->aModifiers + t->numModifiers)) return t;
        const GameTemplateModifier* base = t->GetModifier(TEMPLATE_MOD_BASEDON);
        char name[GAMETEMPLATE_NAMELEN];
        if (!base) break;
        base->StringValue(name);
        t = gameutilTemplate_Find(name);
    }
    return nullptr;
}

}  // namespace

// Gives 1 when the thing has a new script. Any other modifier id gives 0 and changes nothing.
int codexMain_CreateFromModifier(GameThing* pThing, const GameTemplateModifier* m, GameWorld*)
{
    if (!STD_ASSERT(pThing) || !STD_ASSERT(m) || !codexMain_bStartup) return 0;
    if (m->id != MODIFIER_SCRIPT) return 0;
    char name[32];
    m->StringValue(name);
    stdPath_StripExtension(name);
    // A thing has one script, so a later script line replaces the earlier one. If the new class is
    // refused the thing ends up with none.
    if (pThing->pCodex) codexMain_DestroyScript(pThing->pCodex);
    char what[GAMETEMPLATE_NAMELEN + 16] = {};
    char file[GAMETEMPLATE_NAMELEN] = {};
    CodexNamer namer;
    if (const GameTemplate* t = NamingTemplate(pThing, m); t && t->pFile) {
        std::snprintf(what, sizeof what, "template \"%s\"", t->name);
        std::snprintf(file, sizeof file, "%s", t->pFile->name);
        // Only the extension is put in lower case; the name before it stays as it is.
        if (char* dot = std::strrchr(file, '.')) stdString_ToLower(dot);
        // Points into the local buffers, so the namer is good for the duration of this call and no
        // longer. Without a template it stays as constructed and the message names the class
        // alone.
        namer = {file, 0, what};
    }
    pThing->pCodex = codexMain_CreateScript(name, &namer);
    if (!pThing->pCodex) return 0;
    pThing->pCodex->pThing = pThing;
    return 1;
}

// Builds the constructor's arguments from the script's slots and makes the Java object. With
// apScene the things are given as indexes into that array; without it, as after a restore, they
// are GUIDs already. On failure the script is destroyed and the thing's link cleared.
int codexMain_InstantiateThing(GameThing* pThing, GameThing* const* apScene, uint32_t numScene)
{
    if (!STD_ASSERT(codexMain_bStartup) || !STD_ASSERT(pThing)) return 0;
    CodexScript* s = pThing->pCodex;
    if (!s) return 0;
    JNIEnv* env = Env();
    if (env->PushLocalFrame(CODEX_MAX_PARAMS + 8) != JNI_OK) {
        codexMain_ClearException();
        return 0;
    }
    jvalue args[CODEX_MAX_PARAMS] = {};
    const CodexClass* c = s->pClass;
    for (uint32_t i = 0; i < c->numParams; ++i) {
        // The class decides how a slot is read. Kinds with no branch below keep the zero or null
        // that args starts with.
        const CodexParam& d = c->params[i];
        CodexParam* p = s->params ? &s->params[i] : nullptr;
        if (d.kind == CODEX_PARAM_INT) {
            // jvalue is a union, so a short has to be written through its own member to be read
            // back right.
            if (d.letter == 'S') args[i].s = static_cast<jshort>(p ? p->value[0] : 0);
            else args[i].i = static_cast<jint>(p ? p->value[0] : 0);
        } else if (d.kind == CODEX_PARAM_FLOAT) {
            float f = 0.0f;
            // The slot holds the float's bits in an integer; a plain cast would convert the number
            // instead.
            if (p) memcpy(&f, &p->value[0], 4);
            args[i].f = f;
        } else if (IsThingKind(d.kind)) {
            uint32_t guid = p ? p->value[0] : 0;
            if (apScene && p) {
                // A freshly read scene names things by their index in it; the
                // instance keeps the GUID, which is what it saves.
                GameThing* t = guid < numScene ? apScene[guid] : nullptr;
                // An index past the scene's end, or one whose thing was not made, becomes 0 and
                // reaches the script as null.
                guid = t ? t->GetGUID() : 0;
                p->value[0] = guid;
            }
            args[i].l = guid ? NewThingObject(d.kind, guid) : nullptr;
        } else if (d.kind == CODEX_PARAM_TEXT) {
            // The slot's own kind is tested as well, since stored data may hold another kind there
            // than the class now asks for.
            args[i].l = codexMain_NewString(env, p && p->kind == CODEX_PARAM_TEXT ? p->pText : "");
        }
    }
    int ok = MakeObject(s, args);
    // The argument objects must last through the constructor, so the frame is closed after it.
    env->PopLocalFrame(nullptr);
    if (!ok) {
        codexMain_DestroyScript(s);
        pThing->pCodex = nullptr;
    }
    return ok;
}

// For a script without a thing, or one whose values are not to be passed: the constructor gets
// zeros and nulls. When the object cannot be made the script is deleted, so the caller must not
// use the pointer after a 0.
int codexMain_InstantiateScript(CodexScript* s)
{
    if (!STD_ASSERT(codexMain_bStartup) || !STD_ASSERT(s)) return 0;
    JNIEnv* env = Env();
    if (env->PushLocalFrame(8) != JNI_OK) {
        codexMain_ClearException();
        return 0;
    }
    jvalue args[CODEX_MAX_PARAMS] = {};
    int ok = MakeObject(s, args);
    env->PopLocalFrame(nullptr);
    if (!ok) {
        if (s->pThing && s->pThing->pCodex == s) s->pThing->pCodex = nullptr;
        codexMain_DestroyScript(s);
    }
    return ok;
}

int codexMain_InstantiateThingScript(GameThing* pThing)
{
    if (pThing && pThing->pCodex && !codexMain_InstantiateScript(pThing->pCodex)) pThing->pCodex = nullptr;
    return 1;
}

// The count must be the one the array was made with, as a text beyond it would not be freed.
void codexMain_FreeParams(CodexParam* params, uint32_t count)
{
    if (!params) return;
    for (uint32_t i = 0; i < count; ++i) codexMain_FreeParam(&params[i]);
    delete[] params;
}

// ---- timers ----

int codexMain_AddTimer(CodexScript* s, int32_t id, uint32_t dueTime, const float values[4])
{
    // dueTime is a moment of game time, not a delay. Several timers may share an id. Without
    // values the four numbers are zero.
    if (!STD_ASSERT(codexMain_bStartup) || !STD_ASSERT(s)) return 0;
    auto* t = new (std::nothrow) CodexTimer{};
    if (!t) return 0;
    t->pCodex = s;
    t->dueTime = dueTime;
    t->id = id;
    if (values) memcpy(t->values, values, sizeof t->values);
    // A timer set from a timer event waits in the held list. Otherwise one that is due at once and
    // sets itself again would keep the firing pass from ending.
    InsertTimer(bFiringTimers ? &pHeldTimers : &codexMain_pTimers, t);
    ++s->numTimers;
    return 1;
}

// Removes all the script's timers with that id and gives 1 if there were any.
int codexMain_KillTimer(CodexScript* s, int32_t id)
{
    if (!STD_ASSERT(codexMain_bStartup) || !STD_ASSERT(s) || s->numTimers == 0) return 0;
    // Both lists are searched, since an event may kill a timer set earlier in the same pass.
    int removed = KillFrom(&codexMain_pTimers, s, false, id) + KillFrom(&pHeldTimers, s, false, id);
    return removed ? 1 : 0;
}

int codexMain_KillAllTimers(CodexScript* s)
{
    if (!STD_ASSERT(codexMain_bStartup) || !STD_ASSERT(s)) return 0;
    int removed = KillFrom(&codexMain_pTimers, s, true, 0) + KillFrom(&pHeldTimers, s, true, 0);
    STD_ASSERT(s->numTimers == 0);
    return removed ? 1 : 0;
}

// Fires what is due by game time, in due order, and gives 1 in any case. A call made from inside a
// timer event does nothing.
int codexMain_UpdateTimers()
{
    if (!codexMain_bStartup || bFiringTimers) return 1;
    bFiringTimers = true;
    const uint32_t now = stdClock.gameTime;
    const GameWorld* current = gameChronicle.curLocation < gameChronicle.numLocations
                                   ? gameChronicle.aLocations[gameChronicle.curLocation].pWorld
                                   : nullptr;
    // With timers due at 100 and 150 and the time at 120, the first fires and the second stays.
    // The head is read anew each round, as the event before may have killed timers.
    while (codexMain_pTimers && codexMain_pTimers->dueTime <= now) {
        CodexTimer* t = codexMain_pTimers;
        // Off the list and out of the count before the event is sent: the script may kill its
        // timers or be destroyed in it, and this timer must not be freed twice.
        UnlinkTimer(&codexMain_pTimers, t);
        CodexScript* s = t->pCodex;
        STD_ASSERT(s->numTimers > 0);
        if (s->numTimers > 0) --s->numTimers;
        // A carried item is in no world of its own: it is where its owner is.
        bool drop = !netSession.IsServer() && s->pThing && script_FindWorld(s->pThing, 0) != current;
        // A dropped timer is gone, not put off: outside a server, scripts whose things are in
        // another location do not get it later. The script may no longer exist after this line, so
        // nothing below uses it.
        if (!drop) codexMessage_SendTimer(s, t->id, t->values);
        delete t;
    }
    bFiringTimers = false;
    // Timers set during the pass join the sorted list now, so the next update is the first to look
    // at them, even at those already due.
    while (CodexTimer* t = pHeldTimers) {
        UnlinkTimer(&pHeldTimers, t);
        InsertTimer(&codexMain_pTimers, t);
    }
    return 1;
}

// ---- captures ----

void CodexCapture::Link(CodexScript* s, GameThing* t, int32_t arg)
{
    // A capture stands in two lists: the thing's, walked to find who is listening, and the
    // script's, used to free them when the script goes.
    pScript = s;
    pThing = t;
    argument = arg;
    pPrev = nullptr;
    // Put at the head, so a walk of the thing's captures already under way does not come upon it.
    pNext = t->pCaptures;
    if (pNext) pNext->pPrev = this;
    t->pCaptures = this;
    pScriptPrev = nullptr;
    pScriptNext = s->captures;
    if (pScriptNext) pScriptNext->pScriptPrev = this;
    s->captures = this;
    ++s->numCaptures;
}

void CodexCapture::Unlink()
{
    // A capture that has ended may still lie in memory during a walk, so a second call has to be
    // harmless: the links are not touched again.
    if (!STD_ASSERT(pScript) || !STD_ASSERT(pThing) || bEnded) return;
    if (pPrev) pPrev->pNext = pNext;
    else pThing->pCaptures = pNext;
    if (pNext) pNext->pPrev = pPrev;
    if (pScriptPrev) pScriptPrev->pScriptNext = pScriptNext;
    else pScript->captures = pScriptNext;
    if (pScriptNext) pScriptNext->pScriptPrev = pScriptPrev;
    if (pScript->numCaptures > 0) --pScript->numCaptures;
    // pNext stays, so a walk standing here goes on to what followed.
    bEnded = true;
    // May delete this object, so it must stay the last statement.
    FreeCapture(this);
}

// Put round any walk of a thing's captures that may end some of them on the way, paired with
// codexMain_EndCaptureWalk. Walks may be nested.
void codexMain_BeginCaptureWalk() { ++captureWalkDepth; }

void codexMain_EndCaptureWalk()
{
    // Ended captures are freed when the outermost walk is over, as an outer one may still stand on
    // one of them.
    if (captureWalkDepth > 0 && --captureWalkDepth == 0) {
        while (pEndedCaptures) {
            CodexCapture* next = pEndedCaptures->pScriptNext;
            delete pEndedCaptures;
            pEndedCaptures = next;
        }
    }
}

// A script holds at most one capture of a thing: asking again changes the argument and leaves the
// capture's place in the list.
int codexMain_Capture(CodexScript* s, GameThing* t, int32_t argument)
{
    if (!STD_ASSERT(codexMain_bStartup) || !STD_ASSERT(s) || !STD_ASSERT(t)) return 0;
    for (CodexCapture* c = t->pCaptures; c; c = c->pNext) {
        if (c->pScript == s) {
            c->argument = argument;
            return 1;
        }
    }
    auto* c = new (std::nothrow) CodexCapture{};
    if (!c) return 0;
    c->Link(s, t, argument);
    return 1;
}

int codexMain_Release(CodexScript* s, GameThing* t)
{
    if (!s || !t) return 0;
    for (CodexCapture* c = t->pCaptures; c; c = c->pNext) {
        if (c->pScript == s) {
            // The capture may be freed here, so the function returns without reading its pNext.
            c->Unlink();
            return 1;
        }
    }
    return 0;
}

void codexMain_ReleaseCaptures(CodexScript* s)
{
    // Each Unlink moves the list's head on, also during a walk, so the loop ends.
    if (!s) return;
    while (s->captures) s->captures->Unlink();
    STD_ASSERT(s->numCaptures == 0);
}

// The same from the thing's side, so that no script keeps a capture of a thing that is going away.
void codexMain_ReleaseAllCaptures(GameThing* pThing)
{
    if (!pThing) return;
    while (pThing->pCaptures) pThing->pCaptures->Unlink();
}

// ---- saved records ----

int codexMain_SaveScriptData(CodexScript* s, uint32_t file, int flags)
{
    // The record is the tag, a length, the script's bytes and the tag again. The second tag lets
    // the reader see that it is still in step.
    if (!mainSave_WriteTag(file, CODEX_SAVETAG_SCRIPTDATA)) return 0;
    // The script's own block goes out with its length, so a reader that
    // cannot (or does not) read it all still finds what follows.
    std::vector<uint8_t> block;
    if (s && s->pObject) {
        // The stream the script's writes go to while its save event runs. It points to a local
        // block, so it is cleared straight after.
        script_pSaveStream = &block;
        codexMessage_SendSave(s, static_cast<uint32_t>(flags));
        script_pSaveStream = nullptr;
    }
    StdByteWriter w;
    w.U32(static_cast<uint32_t>(block.size()));
    w.Bytes(block.data(), block.size());
    if (!WriteAll(w, file)) return 0;
    return mainSave_WriteTag(file, CODEX_SAVETAG_SCRIPTDATA);
}

int codexMain_SaveScript(CodexScript* s, uint32_t file, int flags)
{
    // A script that is not there (its class was missing when it was read)
    // leaves an empty record, so the stream reads back the same way.
    StdByteWriter w;
    w.U32(CODEX_SAVETAG_SCRIPT);
    w.U32(static_cast<uint32_t>(flags));
    // The class can be asked here because a script with slots has one. A script with none writes a
    // count of 0.
    const uint32_t n = s && s->params ? s->pClass->numParams : 0;
    w.U32(n);
    for (uint32_t i = 0; i < n; ++i) {
        const CodexParam& p = s->params[i];
        w.U32(p.kind);
        if (p.kind == CODEX_PARAM_TEXT) {
            const char* text = p.pText ? p.pText : "";
            const uint32_t len = static_cast<uint32_t>(strnlen(text, CODEX_TEXT_MAXSIZE - 1));
            // The length counts the closing zero: "door" is written as 5, four letters and a zero,
            // and a null text as 1 and a lone zero.
            w.U32(len + 1);
            w.Bytes(text, len);
            w.U8(0);
        } else {
            // The other kinds write all their value words, used or not; the reader takes the same
            // 12 bytes for each.
            for (uint32_t v : p.value) w.U32(v);
        }
    }
    if (!WriteAll(w, file)) return 0;
    return codexMain_SaveScriptData(s, file, flags);
}

// Reads the whole block before the script sees any of it, so a script that reads too little, or is
// null, leaves the file at the closing tag all the same.
int codexMain_RestoreScriptData(CodexScript* s, uint32_t file, int flags)
{
    uint32_t length = 0;
    if (!mainSave_ReadTag(file, CODEX_SAVETAG_SCRIPTDATA) || !ReadU32(file, &length)) return 0;
    // At most 16 MiB, tested before the memory for it is asked for.
    if (length > (1u << 24)) {
        char what[96];
        std::snprintf(what, sizeof what, "a script's saved block of %u bytes is too long", length);
        mainSave_Refuse(nullptr, nullptr, what);
        return 0;
    }
    std::vector<uint8_t> block(length);
    if (length && !ReadExact(file, block.data(), length)) return 0;
    if (s && s->pObject) {
        StdByteReader r(block);
        // Points to a local reader for the length of the restore event, as in saving.
        script_pRestoreStream = &r;
        codexMessage_SendRestore(s, static_cast<uint32_t>(flags));
        script_pRestoreStream = nullptr;
        if (r.Tell() != length)
            stdDebug_Printf(s->pClass->name, 0, "the script read %zu of its %u saved bytes\n", r.Tell(), length);
    }
    return mainSave_ReadTag(file, CODEX_SAVETAG_SCRIPTDATA);
}

// Reads what codexMain_SaveScript wrote. A null script is allowed: its record is read and dropped,
// so the records after it are still found.
int codexMain_RestoreScript(CodexScript* s, uint32_t file, int flags)
{
    uint32_t stored = 0, count = 0;
    if (!mainSave_ReadTag(file, CODEX_SAVETAG_SCRIPT) || !ReadU32(file, &stored) || !ReadU32(file, &count)) return 0;
    // The flags stored with the record replace the caller's from here on.
    flags = static_cast<int>(stored);
    // Tested before the loop because the array below has that many places.
    if (count > CODEX_MAX_PARAMS) {
        char what[96];
        std::snprintf(what, sizeof what, "a saved script has %u parameters, more than %u", count,
                      static_cast<unsigned>(CODEX_MAX_PARAMS));
        mainSave_Refuse(nullptr, nullptr, what);
        return 0;
    }
    // The stored entries are read whatever the class has now; those it has are kept.
    CodexParam read[CODEX_MAX_PARAMS] = {};
    bool ok = true;
    for (uint32_t i = 0; i < count && ok; ++i) {
        CodexParam& p = read[i];
        ok = ReadU32(file, &p.kind);
        if (ok && p.kind == CODEX_PARAM_TEXT) {
            uint32_t len = 0;
            ok = ReadU32(file, &len) && len <= CODEX_TEXT_MAXSIZE;
            if (ok && len) {
                p.pText = new char[len];
                ok = ReadExact(file, p.pText, len);
                // The text is ended here whatever the file held in its last byte.
                p.pText[len - 1] = 0;
            }
        } else if (ok) {
            uint8_t b[12];
            ok = ReadExact(file, b, 12);
            StdByteReader r(b, 12);
            for (uint32_t& v : p.value) v = r.U32();
        }
    }
    if (!ok) {
        mainSave_Refuse(nullptr, nullptr, "a saved script's parameter is cut short or too long");
        // Texts read before the failure are owned by this array and freed with it; entries not
        // reached have none.
        for (CodexParam& p : read) codexMain_FreeParam(&p);
        return 0;
    }
    const uint32_t n = s ? s->pClass->numParams : 0;
    for (uint32_t i = 0; i < CODEX_MAX_PARAMS; ++i) {
        // The script's slot takes the entry over, text included, so it is not freed here. A class
        // that now has more parameters than were saved gets empty entries for the rest, and
        // entries it has no slot for are freed.
        if (i < n && s->params) {
            codexMain_FreeParam(&s->params[i]);
            s->params[i] = read[i];
        } else {
            codexMain_FreeParam(&read[i]);
        }
    }
    if (s) {
        s->flags = static_cast<uint32_t>(flags);
        GameThing* t = s->pThing;
        // Without bit 1 in the flags a thing's script gets its saved values as arguments; with it,
        // or without a thing, the constructor gets zeros. No scene array is passed, since saved
        // thing values are GUIDs.
        int built = (t && !(flags & 1)) ? codexMain_InstantiateThing(t, nullptr, 0) : codexMain_InstantiateScript(s);
        // A script that could not be made is gone; its block is passed over.
        if (!built) s = nullptr;
    }
    return codexMain_RestoreScriptData(s, file, flags);
}

// Kept with the save so that scripts made after a load go on from the saved numbers.
int codexMain_SaveGuidCounter(uint32_t file)
{
    StdByteWriter w;
    w.U32(CODEX_SAVETAG_GUIDS);
    w.U32(codexMain_nextGuid);
    return WriteAll(w, file) ? 1 : 0;
}

int codexMain_RestoreGuidCounter(uint32_t file)
{
    uint32_t next = 0;
    if (!mainSave_ReadTag(file, CODEX_SAVETAG_GUIDS) || !ReadU32(file, &next)) return 0;
    codexMain_nextGuid = next;
    return 1;
}

// ---- scene parameter blocks ----

int codexMain_ReadParam(StdByteReader& r, CodexParam* out)
{
    *out = CodexParam{};
    // Kinds outside the known range are refused, as the length of what follows cannot be told. On
    // a 0 the entry may already own a text, so the caller frees it in that case too.
    out->kind = r.U32();
    if (!r.Ok() || out->kind >= CODEX_PARAM_NUM_KINDS) return 0;
    if (out->kind == CODEX_PARAM_TEXT) {
        // Held in 64 bits so the + 1 below cannot wrap, and checked against both the limit and the
        // bytes left before memory is asked for.
        const uint64_t length = r.U32();
        if (!r.Ok() || length > CODEX_TEXT_MAXSIZE || !r.CanHold(length, 1)) return 0;
        out->pText = new char[length + 1];
        r.Bytes(out->pText, static_cast<size_t>(length));
        out->pText[length] = 0;
    } else if (out->kind != CODEX_PARAM_OTHER && out->kind != CODEX_PARAM_VECTOR) {
        // Scene blocks carry one word for these kinds, and none for a vector or another class; a
        // saved record has all the value words instead.
        out->value[0] = r.U32();
    }
    return r.Ok() ? 1 : 0;
}

void codexMain_FreeParam(CodexParam* param)
{
    if (!param) return;
    delete[] param->pText;
    param->pText = nullptr;
}

// Gives 1 when the block was read whole, also when there is no script to keep it. The caller must
// not ask for a block of 0 parameters.
int codexMain_ReadParams(GameThing* pThing, uint32_t numParams, StdByteReader& r)
{
    // Without a thing (its template is missing) the block is read and dropped.
    if (!STD_ASSERT(numParams)) return 0;
    // A parameter takes at least the 4 bytes of its kind, so a count the rest of the data cannot
    // hold is refused before the loop.
    if (!r.CanHold(numParams, 4)) return 0;
    CodexScript* s = pThing ? pThing->pCodex : nullptr;
    const uint32_t size = s ? s->pClass->numParams : 0;
    // Sized by the class and not by the block, as constructors go by the class's count.
    CodexParam* params = size ? new (std::nothrow) CodexParam[size]{} : nullptr;
    if (size && !params) return 0;
    for (uint32_t i = 0; i < numParams; ++i) {
        CodexParam p;
        if (!codexMain_ReadParam(r, &p)) {
            codexMain_FreeParam(&p);
            codexMain_FreeParams(params, size);
            return 0;
        }
        // The array takes the text over. With 5 parameters in the block and 3 in the class, three
        // are kept and two read and freed; with fewer in the block the remaining slots stay zero.
        if (i < size) params[i] = p;
        else codexMain_FreeParam(&p);
    }
    // The old slots are replaced only now, so a block that fails part of the way leaves the script
    // as it was.
    if (s) {
        codexMain_FreeParams(s->params, size);
        s->params = params;
    }
    return 1;
}
