#include "Game/Codex/codexMain.h"

#include "Game/Gamelib/gameThing.h"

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
