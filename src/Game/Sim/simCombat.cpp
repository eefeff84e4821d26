#include "Game/Sim/simCombat.h"

#include "Render/renderModel.h"

// The nocked arrow: the meshes of the actor's model drawn with this material.
static const char* const kArrowMeshShape = "arrowmeshshape";

void GameActor::ShowArrowMesh() {
    if (pRenderModel) pRenderModel->ShowMesh(kArrowMeshShape);
}

void GameActor::HideArrowMesh() {
    if (pRenderModel) pRenderModel->HideMesh(kArrowMeshShape);
}

// No attack is ever under way yet, so the key-frame moments of one have
// nothing to release, repeat or land.
void GameActor::ReleaseWeapon() {}
void GameActor::RepeatFire() {}
void GameActor::LandThrown() {}
