// One event delivered to a script method through the host (its local frame,
// the class's method table, the exception check) against a bare JNI upcall
// of the same method with its ids cached.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "Game/Codex/codexMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Script/script.h"
#include "benchSampleTree.h"

namespace {

// The machine is made once for the process; the scripts are the game tree's.
CodexScript* SampleScript()
{
    static CodexScript* s = [] {
        if (chdir(benchSampleTree_Path("").c_str()) != 0) return static_cast<CodexScript*>(nullptr);
        if (!codexMain_Startup()) return static_cast<CodexScript*>(nullptr);
        script_RegisterAllNatives();
        CodexScript* made = codexMain_CreateScript("SampleHall");
        return made && codexMain_InstantiateScript(made) ? made : nullptr;
    }();
    return s;
}

// Timer id 0 is one the script ignores, so both sides time the call alone.
void BM_ScriptEvent(benchmark::State& state)
{
    CodexScript* s = SampleScript();
    if (!s) {
        state.SkipWithError("no Java machine or no sample script");
        return;
    }
    const float values[4] = {};
    for (auto _ : state) codexMessage_SendTimer(s, 0, values);
}
BENCHMARK(BM_ScriptEvent);

void BM_BareUpcall(benchmark::State& state)
{
    CodexScript* s = SampleScript();
    if (!s) {
        state.SkipWithError("no Java machine or no sample script");
        return;
    }
    JNIEnv* env = codexMain_pJavaEnv;
    jmethodID m = s->pClass->methods[CODEX_EVENT_TIMER];
    jvalue args[5] = {};
    for (auto _ : state) {
        env->CallVoidMethodA(s->pObject, m, args);
        benchmark::DoNotOptimize(env->ExceptionCheck());
    }
}
BENCHMARK(BM_BareUpcall);

}  // namespace
