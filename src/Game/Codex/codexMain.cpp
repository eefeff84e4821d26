#include "Game/Codex/codexMain.h"

#include "Game/Gamelib/gameThing.h"

#include <cstring>

#include "base/stdBytes.h"
#include "base/stdDebug.h"

uint32_t codexMain_bStartup = 0;

int codexMain_Startup()
{
    codexMain_bStartup = 1;
    return 1;
}

void codexMain_Shutdown()
{
    codexMain_bStartup = 0;
}

void codexMain_CreateFromModifier(GameThing*, const GameTemplateModifier*, GameWorld*) {}
int codexMain_InstantiateScript(CodexScript*) { return 0; }
void codexMain_DestroyScript(CodexScript*) {}

void codexMain_ReleaseAllCaptures(GameThing* pThing) {
    if (!pThing) return;
    while (pThing->pCaptures) {
        CodexCapture* next = pThing->pCaptures->pNext;
        delete pThing->pCaptures;
        pThing->pCaptures = next;
    }
}

int codexMain_ReadParam(StdByteReader& r, CodexParam* out)
{
    *out = CodexParam{};
    out->kind = r.U32();
    if (!r.Ok() || out->kind >= CODEX_PARAM_NUM_KINDS) return 0;
    if (out->kind == CODEX_PARAM_TEXT) {
        uint32_t length = r.U32();
        // Checked against the bytes left, so length + 1 cannot wrap.
        if (!r.Ok() || !r.CanHold(length, 1)) return 0;
        out->pText = new char[static_cast<size_t>(length) + 1];
        r.Bytes(out->pText, length);
        out->pText[length] = 0;
    } else if (out->kind != 0 && out->kind != 6) {
        out->value = r.U32();
    }
    return r.Ok() ? 1 : 0;
}

void codexMain_FreeParam(CodexParam* param)
{
    if (!param) return;
    delete[] param->pText;
    param->pText = nullptr;
}

int codexMain_ReadParams(GameThing* pThing, uint32_t numParams, StdByteReader& r)
{
    (void)pThing;
    if (!STD_ASSERT(numParams)) return 0;
    if (!r.CanHold(numParams, 4)) return 0;
    for (uint32_t i = 0; i < numParams; ++i) {
        CodexParam p;
        int ok = codexMain_ReadParam(r, &p);
        // No script instance holds parameters yet, so they are freed.
        codexMain_FreeParam(&p);
        if (!ok) return 0;
    }
    return 1;
}

CodexScript* codexMain_FindScript(uint32_t) { return nullptr; }

CodexScript* codexMain_CreateScript(const char*) { return nullptr; }

void codexMain_UpdateTimers() {}

int codexMain_SaveScript(CodexScript* pScript, uint32_t, int) { return pScript ? 0 : 1; }

int codexMain_RestoreScript(CodexScript*, uint32_t, int) { return 0; }
