#include "Game/Gamelib/gameLipsync.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gameMotion.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameSound.h"
#include "Render/renderModel.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdPath.h"
#include "base/stdString.h"

namespace {

// 5000 short lines; anything far larger is not a lip-sync track.
constexpr size_t LIPSYNC_MAXFILEBYTES = 1u << 20;

// The shapes and blend of a channel's sound at its play position.
float gameLipsync_ChannelShapes(const GameMixerChannel* c, uint32_t* pShape1, uint32_t* pShape2)
{
    if (!c || !c->pSound) return -1.0f;
    const GameSound* s = c->pSound;
    if (!(s->flags & GAMESOUND_FLAG_LIPSYNC) || !s->numLipFrames || !s->lipFrames) return -1.0f;
    float f = c->GetPlayTime() * LIPSYNC_FRAMERATE;
    if (!(f >= 0.0f)) f = 0.0f;
    if (f > 1.0e6f) f = 1.0e6f;
    uint32_t i = static_cast<uint32_t>(f);
    float lerp = f - static_cast<float>(i);
    if (s->numLipFrames < 2) {
        // One shape holds the mouth still.
        *pShape1 = *pShape2 = s->lipFrames[0];
        return lerp;
    }
    // Past the track's end its last two shapes keep alternating.
    if (i > s->numLipFrames - 2) i = s->numLipFrames - 2;
    *pShape1 = s->lipFrames[i];
    *pShape2 = s->lipFrames[i + 1];
    return lerp;
}

}  // namespace

void gameLipsync_Load(GameSound* pSound)
{
    if (!STD_ASSERT(pSound)) return;
    pSound->flags &= ~GAMESOUND_FLAG_LIPSYNC;
    std::free(pSound->lipFrames);
    pSound->lipFrames = nullptr;
    pSound->numLipFrames = 0;

    // The track lies beside the sound: the sound's full path, root and all,
    // opens it when the sound is a loose file; inside an archive the sound's
    // own name in its data category finds it.
    char path[STDFILE_PATH_LEN];
    StdFileHandle fh = 0;
    stdString_Copy(path, sizeof path, pSound->path);
    if (*path && stdPath_ChangeExtension(path, sizeof path, "KLP")) fh = stdFile_OpenFullPath(path, "rb");
    if (!fh) {
        stdString_Copy(path, sizeof path, pSound->fileName);
        if (*path && stdPath_ChangeExtension(path, sizeof path, "KLP"))
            fh = stdFile_Open(path, "rb", pSound->fileCategory);
    }
    if (!fh) return;
    std::vector<uint8_t> bytes;
    int read = stdFile_ReadAll(fh, bytes, LIPSYNC_MAXFILEBYTES);
    stdFile_Close(fh);
    if (!read) return;

    std::vector<uint8_t> frames;
    const char* text = reinterpret_cast<const char*>(bytes.data());
    size_t pos = 0;
    bool first = true;
    while (pos < bytes.size() && frames.size() < LIPSYNC_MAXFRAMES) {
        size_t end = pos;
        while (end < bytes.size() && text[end] != '\n') ++end;
        if (end == bytes.size()) break;  // a last line without its newline is not read
        if (first) {
            first = false;
        } else {
            char line[64];
            size_t length = end - pos;
            if (length >= sizeof line) length = sizeof line - 1;
            std::memcpy(line, text + pos, length);
            line[length] = 0;
            int number = 0;
            char letter = 0;
            if (std::sscanf(line, "%d,%c", &number, &letter) == 2) {
                // Unsigned, so a digit or a letter past "i" is shape 0 rather than a bad index.
                uint32_t shape = static_cast<uint8_t>(stdString_FoldChar(letter)) - static_cast<uint32_t>('a');
                frames.push_back(static_cast<uint8_t>(shape > 8 ? 0 : shape));
            }
        }
        pos = end + 1;
    }
    if (frames.empty()) return;
    pSound->lipFrames = static_cast<uint8_t*>(std::malloc(frames.size()));
    if (!pSound->lipFrames) return;
    std::memcpy(pSound->lipFrames, frames.data(), frames.size());
    pSound->numLipFrames = static_cast<uint32_t>(frames.size());
    pSound->flags |= GAMESOUND_FLAG_LIPSYNC;
}

float gameLipsync_GetShapes(uint32_t handle, uint32_t* pShape1, uint32_t* pShape2)
{
    uint32_t s1 = 0, s2 = 0;
    float lerp = gameLipsync_ChannelShapes(gameMixer_pMixer ? gameMixer_pMixer->GetChannel(handle) : nullptr, &s1, &s2);
    if (pShape1) *pShape1 = s1;
    if (pShape2) *pShape2 = s2;
    return lerp;
}

void gameLipsync_Update(GameActor* pActor)
{
    if (!STD_ASSERT(pActor) || !STD_ASSERT(pActor->pRenderModel) || !STD_ASSERT(pActor->pMotionSet)) return;
    if (pActor->lipsyncHandle == GAMEMIXER_HANDLE_NONE ||
        static_cast<int32_t>(pActor->talkUntil - stdClock.gameTime) <= 0)
        return;
    if (!gameMixer_pMixer || !pActor->pRenderModel->pMixer) return;
    uint32_t s1 = 0, s2 = 0;
    float lerp = gameLipsync_ChannelShapes(gameMixer_pMixer->GetChannel(pActor->lipsyncHandle),
                                           &s1, &s2);
    if (lerp < 0.0f) return;
    pActor->pMotionSet->BlendMouth(pActor->pRenderModel, s1, s2, lerp);
    if (pActor->IsPlayer()) {
        GamePlayer* p = static_cast<GamePlayer*>(pActor);
        if (p->pHeadModel && p->pHeadMotionSet && p->pHeadModel->pMixer)
            p->pHeadMotionSet->BlendMouth(p->pHeadModel, s1, s2, lerp);
    }
}

void GameActor::StartLipsync(uint32_t handle, GameSound* pSound)
{
    if (!STD_ASSERT(pSound)) return;
    if (!STD_ASSERT(gameMixer_pMixer && gameMixer_pMixer->GetChannel(handle))) return;
    talkUntil = stdClock.gameTime + pSound->duration;
    lipsyncHandle = handle;
}

namespace {
// A shell already shown stays, unless it is one that gives way. The white
// one flashes up once, at the lowest priority above none.
void FlashWhiteShell(RenderModelInstance* pModel)
{
    constexpr uint32_t kTalkShell = RENDERINSTANCE_BOUNCEONCE | 0x1000;
    if (pModel && (!(pModel->flags & RENDERINSTANCE_SHELL) || (pModel->flags & RENDERINSTANCE_NOGLOW)))
        pModel->SetShell("shellSprite_white", kTalkShell, 0.0f, 1.0f, 0.2f, 1);
}
}  // namespace

void GameActor::StartTalk(uint32_t milliseconds)
{
    // A walker keeps its motion; only a standing actor is busy talking.
    if (!IsMoving()) {
        PlayMotion(GAMEMOTION_TALK, 1, 30.0f);
        talkUntil = stdClock.gameTime + milliseconds;
    }
    actorState |= ACTOR_STATE_TALKING;
    FlashWhiteShell(pRenderModel);
}

void GameActor::Stun(uint32_t milliseconds)
{
    // A held actor is not stunned; the stun time is the talk time, so the
    // actor neither acts nor speaks until it has passed.
    if (actorState & ACTOR_STATE_BUSY) return;
    PlayMotion(GAMEMOTION_TALK, 1, 30.0f);
    talkUntil = stdClock.gameTime + milliseconds;
    actorState |= ACTOR_STATE_TALKING;
    FlashWhiteShell(pRenderModel);
}

void GameActor::EndTalk()
{
    actorState &= ~ACTOR_STATE_TALKING;
    talkUntil = 0;
    PlayStanceMotion(0);
}
