/*
 * Shares animations by name and turns them into bone poses. renderKeyframe_Get finds or makes a
 * counted record, Load fills it from its file, and Release puts a loaded record without users on a
 * ring, from which Get can take it back without reading again. A mixer's tracks point at such
 * records: SetMotion and SetAction start them, Advance moves the position and raises key tags, and
 * Evaluate writes the pose, blended with the one BeginFade saved. Tracks take no reference of
 * their own, so whoever plays an animation must hold its count for as long as it plays.
 */
#include "Render/renderKeyframe.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "Render/renderMain.h"
#include "base/stdBytes.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdHashtable.h"
#include "base/stdPath.h"
#include "base/stdString.h"
#include "math/mathMisc.h"

uint32_t renderKeyframe_bStartup = 0;
RenderKeyframe* renderKeyframe_apFreeList[RENDERKEYFRAME_RING_SIZE] = {};
uint32_t renderKeyframe_nextFreeListSlot = 0;
RenderKeyTagCallback renderKeyframe_pKeyTagCallback = nullptr;
// Null before startup and after shutdown. In that state renderKeyframe_Get makes an unshared
// record for each call.
static StdHashtable* renderKeyframe_pHashtable = nullptr;

// ---------------------------------------------------------------- records

static void renderKeyframe_FreeData(RenderKeyframe* k)
{
    // Keys that a broken parse did not reach are null from calloc, which free accepts. The counts
    // are zeroed with the pointers so that no later loop walks freed arrays.
    for (uint32_t i = 0; k->pCurves && i < k->numCurves; ++i) std::free(k->pCurves[i].pKeys);
    std::free(k->pCurves);
    std::free(k->pKeyTags);
    k->pCurves = nullptr;
    k->pKeyTags = nullptr;
    k->numCurves = 0;
    k->numKeyTags = 0;
}

// Takes the record out of the table and the ring before its memory goes, since either could still
// lead to it. The name is removed only if the table maps it to this very record, as an unshared
// record may bear the same name.
static void renderKeyframe_Free(RenderKeyframe* k)
{
    if (!k) return;
    if (renderKeyframe_pHashtable && stdHashtable_Find(renderKeyframe_pHashtable, k->name) == k)
        stdHashtable_Remove(renderKeyframe_pHashtable, k->name);
    for (RenderKeyframe*& slot : renderKeyframe_apFreeList)
        if (slot == k) slot = nullptr;
    renderKeyframe_FreeData(k);
    std::free(k);
}

int renderKeyframe_Startup()
{
    if (renderKeyframe_bStartup) return 0;
    renderKeyframe_pHashtable = stdHashtable_Create(1024, "renderKeyframe");
    if (!renderKeyframe_pHashtable) return 0;
    std::memset(renderKeyframe_apFreeList, 0, sizeof renderKeyframe_apFreeList);
    renderKeyframe_nextFreeListSlot = 0;
    renderKeyframe_bStartup = 1;
    return 1;
}

// Frees the records waiting on the ring. Those still referenced live on, and their last Release
// frees them directly because renderKeyframe_bStartup is 0 by then.
int renderKeyframe_Shutdown()
{
    if (!renderKeyframe_bStartup) return 1;
    for (RenderKeyframe*& slot : renderKeyframe_apFreeList) {
        RenderKeyframe* k = slot;
        slot = nullptr;
        renderKeyframe_Free(k);
    }
    renderKeyframe_nextFreeListSlot = 0;
    // Goes after the ring is emptied, because renderKeyframe_Free looks each record up in this
    // table.
    stdHashtable_Destroy(renderKeyframe_pHashtable);
    renderKeyframe_pHashtable = nullptr;
    renderKeyframe_bStartup = 0;
    return 1;
}

void renderKeyframe_SetKeyTagCallback(RenderKeyTagCallback callback)
{
    renderKeyframe_pKeyTagCallback = callback;
}

// Hands out one counted reference, to be given back with Release. The record is returned even when
// RENDERKEYFRAME_GET_LOADNOW fails to read it; null means a null name or no memory.
RenderKeyframe* renderKeyframe_Get(const char* name, uint32_t flags)
{
    if (!STD_ASSERT(name != nullptr)) return nullptr;
    // Looked up under the name the record keeps: a longer name finds the
    // record it made, rather than making (and reading) another each time.
    char key[sizeof RenderKeyframe::name];
    stdString_Copy(key, sizeof key, name);
    RenderKeyframe* k = renderKeyframe_pHashtable
                            ? static_cast<RenderKeyframe*>(stdHashtable_Find(renderKeyframe_pHashtable, key))
                            : nullptr;
    if (k) {
        // A record on the ring has a count of 0. It must leave the ring before it is used again,
        // or a later PutOnFreeList could evict and free it.
        if (k->OnFreeList()) k->TakeOffFreeList();
        ++k->refCount;
    } else {
        k = static_cast<RenderKeyframe*>(std::calloc(1, sizeof(RenderKeyframe)));
        if (!k) return nullptr;
        std::memcpy(k->name, key, sizeof k->name);
        k->refCount = 1;
        if (renderKeyframe_pHashtable) stdHashtable_Insert(renderKeyframe_pHashtable, k->name, k);
    }
    if (flags & RENDERKEYFRAME_GET_LOADNOW) k->Load();
    return k;
}

// Slots are filled in turn, so the record that has waited longest goes first: if none is taken
// back, the 33rd release frees the 1st. A slot emptied by TakeOffFreeList is not sought out but
// refilled when its turn comes.
void RenderKeyframe::PutOnFreeList()
{
    if (!STD_ASSERT(!OnFreeList())) return;
    uint32_t slot = renderKeyframe_nextFreeListSlot % RENDERKEYFRAME_RING_SIZE;
    if (RenderKeyframe* old = renderKeyframe_apFreeList[slot]) {
        STD_ASSERT(old->OnFreeList());
        renderKeyframe_Free(old);
    }
    renderKeyframe_apFreeList[slot] = this;
    flags |= RENDERKEYFRAME_ONRING;
    renderKeyframe_nextFreeListSlot = (slot + 1) % RENDERKEYFRAME_RING_SIZE;
}

void RenderKeyframe::TakeOffFreeList()
{
    if (!STD_ASSERT(OnFreeList())) return;
    for (RenderKeyframe*& slot : renderKeyframe_apFreeList)
        if (slot == this) slot = nullptr;
    flags &= ~RENDERKEYFRAME_ONRING;
}

// Returns the references left. At 0 a loaded animation goes to the ring, while one never read or
// refused as damaged is freed, so its FAILED mark goes with it and a new Get may try the file
// again.
uint32_t RenderKeyframe::Release()
{
    // One release too many would wrap the count.
    if (!STD_ASSERT(refCount > 0)) return 0;
    if (--refCount) return refCount;
    // After shutdown there is no ring to wait on (as with materials, bitmaps
    // and models): the animation goes at once.
    if (!renderKeyframe_bStartup) renderKeyframe_Free(this);
    else if (flags & RENDERKEYFRAME_LOADED) PutOnFreeList();
    else renderKeyframe_Free(this);
    return 0;
}

// The first tag with this id in file order wins. The result is -1 when there is none, which
// includes an animation not loaded yet.
float RenderKeyframe::GetKeyTagFrame(uint32_t id) const
{
    for (uint32_t i = 0; i < numKeyTags; ++i)
        if (pKeyTags[i].id == id) return pKeyTags[i].frame;
    return -1.0f;
}

// ---------------------------------------------------------------- reading

static bool renderKeyframe_Parse(RenderKeyframe* k, StdByteReader& r)
{
    uint32_t version = r.U32();
    if (version != 3 && version != 2) return false;
    uint32_t numCurves = r.U32();
    uint32_t fileFlags = r.U32();
    float duration = r.F32();
    if (!r.Ok()) return false;
    // The file's own word may have these bits set. They are masked so that data cannot claim the
    // record is loaded, failed or on the ring.
    k->flags = fileFlags & ~(RENDERKEYFRAME_LOADED | RENDERKEYFRAME_FAILED | RENDERKEYFRAME_ONRING |
                             RENDERKEYFRAME_GET_LOADNOW);
    // Positions run from 0 to below the duration; wrapping and the end rules
    // divide by it, so it must be a real length.
    if (!(duration > 0.0f) || !std::isfinite(duration)) return false;
    k->duration = duration;
    // A version 2 file is accepted for its duration and key tags, but not with curves.
    if (numCurves && version != 3) return false;
    // A curve takes at least 12 bytes, its three header words, so a count the rest of the data
    // cannot hold is refused before memory is asked for. Allocating at least one element below
    // keeps a null result meaning out of memory.
    if (!r.CanHold(numCurves, 12)) return false;
    k->pCurves = static_cast<RenderKeyframeCurve*>(std::calloc(numCurves ? numCurves : 1, sizeof(RenderKeyframeCurve)));
    if (!k->pCurves) return false;
    // Set before the keys are read, so that renderKeyframe_FreeData finds the finished curves if
    // the parse stops midway.
    k->numCurves = numCurves;
    for (uint32_t i = 0; i < numCurves; ++i) {
        RenderKeyframeCurve& c = k->pCurves[i];
        uint32_t numKeys = r.U32();
        c.bone = r.U32();
        c.kind = r.U32();
        if (!r.Ok() || !r.CanHold(numKeys, 56)) return false;
        c.pKeys = static_cast<RenderKeyframeKey*>(std::calloc(numKeys ? numKeys : 1, sizeof(RenderKeyframeKey)));
        if (!c.pKeys) return false;
        c.numKeys = numKeys;
        for (uint32_t j = 0; j < numKeys; ++j) {
            // A key is 14 floats in a row, 56 bytes: frame, scale, then a, b, c and d with three
            // each. The struct's member order must therefore stay that of the file.
            float* f = &c.pKeys[j].frame;
            for (int n = 0; n < 14; ++n) f[n] = r.F32();
        }
        if (!r.Ok()) return false;
    }
    if (r.Left() == 0) return true;  // no key tags
    uint32_t numTags = r.U32();
    if (!r.Ok()) return false;
    // More tags than an animation may carry is damaged data: refused like
    // any other bad count, without an assertion (which gives up the display).
    if (numTags >= RENDERKEYFRAME_MAX_KEYTAGS) return false;
    if (!r.CanHold(numTags, 8)) return false;
    k->pKeyTags = static_cast<RenderKeyTag*>(std::calloc(numTags ? numTags : 1, sizeof(RenderKeyTag)));
    if (!k->pKeyTags) return false;
    k->numKeyTags = numTags;
    for (uint32_t i = 0; i < numTags; ++i) {
        k->pKeyTags[i].frame = r.F32();
        k->pKeyTags[i].id = r.U32();
    }
    return r.Ok();
}

// Cheap to call before each use: a loaded or refused record answers from its flags without
// touching the file.
int RenderKeyframe::Load()
{
    if (flags & RENDERKEYFRAME_LOADED) return 1;
    if (flags & RENDERKEYFRAME_FAILED) return 0;
    char path[64];
    stdString_Copy(path, sizeof path, name);
    if (!stdPath_GetExtension(path)) stdPath_AddExtension(path, sizeof path, "kad");
    StdFileHandle fh = stdFile_Open(path, "rb", FILE_CATEGORY_ANIMS);
    if (!fh) return 0;  // not marked: a later play tries again
    std::vector<uint8_t> bytes;
    int read = stdFile_ReadAll(fh, bytes);
    stdFile_Close(fh);
    // renderKeyframe_Parse overwrites the flags with the file's word, so the ring bit is set aside
    // and put back. Without it TakeOffFreeList would refuse to clear the record's slot.
    const uint32_t keep = flags & RENDERKEYFRAME_ONRING;
    StdByteReader r(bytes);
    if (!read || !renderKeyframe_Parse(this, r)) {
        // Marked: the damaged file is not read again at every play.
        stdDebug_Printf(path, 0, "animation refused: damaged or cut short near byte %zu of %zu\n",
                        r.Tell(), bytes.size());
        flags |= RENDERKEYFRAME_FAILED | keep;
        return 0;
    }
    flags |= RENDERKEYFRAME_LOADED | keep;
    return 1;
}

// ---------------------------------------------------------------- mixer

RenderKeyframeMixer* renderKeyframe_CreateMixer(uint16_t numBones, uint32_t ownerGuid, RenderModelInstance* pOwner)
{
    RenderKeyframeMixer* m = static_cast<RenderKeyframeMixer*>(std::calloc(1, sizeof(RenderKeyframeMixer)));
    if (!m) return nullptr;
    const size_t n = numBones ? numBones : 1;
    // The four pose arrays share one allocation.
    void* poses = std::calloc(n, 2 * sizeof(Angles3) + 2 * sizeof(Vector3));
    // The base track uses the first 2n cursors and the action track the rest: for 20 bones there
    // are 80, with the action's starting at 40.
    uint32_t* cursors = static_cast<uint32_t*>(std::calloc(4 * n, sizeof(uint32_t)));
    if (!poses || !cursors) {
        std::free(poses);
        std::free(cursors);
        std::free(m);
        return nullptr;
    }
    m->aCurRotation = static_cast<Angles3*>(poses);
    m->aMixRotation = m->aCurRotation + n;
    m->aCurTranslation = reinterpret_cast<Vector3*>(m->aMixRotation + n);
    m->aMixTranslation = m->aCurTranslation + n;
    m->base.pCursors = cursors;
    m->action.pCursors = cursors + 2 * n;
    m->numBones = numBones;
    m->ownerGuid = ownerGuid;
    m->pOwner = pOwner;
    // Differs from the frame number a run starts with, so the first Evaluate does not take the
    // zeroed pose for a finished one.
    m->evaluatedFrame = 0xFFFFFFFFu;
    return m;
}

// Two frees cover six arrays, as aCurRotation and base.pCursors are the starts of the shared
// blocks. The animations being played are not released here.
void renderKeyframe_FreeMixer(RenderKeyframeMixer* m)
{
    if (!m) return;
    std::free(m->aCurRotation);
    std::free(m->base.pCursors);
    std::free(m);
}

// Curves a mixer can follow: one cursor each, two per bone.
static uint32_t renderKeyframe_NumCursors(const RenderKeyframeMixer* m, const RenderKeyframe* anim)
{
    // A model of 20 bones follows at most 40 curves. Later ones are ignored, since they would have
    // no cursor.
    uint32_t most = 2u * (m->numBones ? m->numBones : 1u);
    return anim->numCurves < most ? anim->numCurves : most;
}

int RenderKeyframeMixer::StartTrack(RenderKeyframeTrack* t, RenderKeyframe* anim, float rate, uint32_t flags)
{
    if (!anim || !anim->Load()) return 0;
    if (flags & RENDERKEYFRAME_VARIABLE) {
        float r = static_cast<float>(mathMisc_Rand());
        // Varies the rate by up to a quarter either way: at a rate of 40, a draw of 0 gives 30 and
        // a draw of 32767 gives 50.
        rate = rate + rate * (r * (1.0f / 32767.0f) * 0.5f - 0.25f);
    }
    if (!(rate >= 0.0f)) rate = 0.0f;  // NaN included
    if (rate > RENDERKEYFRAME_MAX_RATE) rate = RENDERKEYFRAME_MAX_RATE;
    t->rate = rate;
    t->pAnim = anim;
    // A track started at its end meets the end rules in AdvanceTrack on its first step.
    t->curFrame = (flags & RENDERKEYFRAME_STARTATEND) ? anim->duration : 0.0f;
    t->flags = flags;
    std::memset(t->pCursors, 0, renderKeyframe_NumCursors(this, anim) * sizeof(uint32_t));
    return 1;
}

// Key tags between the old and the new position are not raised.
void RenderKeyframeMixer::SetTrackFrame(RenderKeyframeTrack* t, float frame)
{
    if (!t->pAnim) return;
    t->curFrame = frame;
    std::memset(t->pCursors, 0, renderKeyframe_NumCursors(this, t->pAnim) * sizeof(uint32_t));
}

int RenderKeyframeMixer::StopTrack(RenderKeyframeTrack* t)
{
    if (!t->pAnim) return 0;
    t->pAnim = nullptr;
    t->flags = 0;
    t->curFrame = 0.0f;
    return 1;
}

void RenderKeyframeMixer::StopMotion()
{
    StopTrack(&base);
}

// The base track stands still while an action plays, so it resumes where it was, blended in from
// the last evaluated pose.
void RenderKeyframeMixer::StopAction()
{
    StopTrack(&action);
    BeginFade(RENDERKEYFRAME_FADE_RATE);
}

// Saves the last evaluated pose as the start of a blend and sets its weight to 1. Advance lowers
// the weight and Evaluate applies it. Starting again during a blend is smooth, because the pose
// saved is the blended one.
void RenderKeyframeMixer::BeginFade(float rate)
{
    if (!STD_ASSERT(aMixRotation && aMixTranslation)) return;
    if (!STD_ASSERT(aCurRotation && aCurTranslation)) return;
    if (!STD_ASSERT(rate > 0.0f)) return;
    std::memcpy(aMixRotation, aCurRotation, numBones * sizeof(Angles3));
    std::memcpy(aMixTranslation, aCurTranslation, numBones * sizeof(Vector3));
    if (numBones) {
        for (int i = 0; i < 3; ++i) {
            // Brings the root's angles into -180 to 180, so 350 becomes -10 and -190 becomes 170.
            // The fmod comes first because summed curves may hold several turns.
            float a = std::fmod(aMixRotation[0][i], 360.0f);
            if (a > 180.0f) a -= 360.0f;
            else if (a <= -180.0f) a += 360.0f;
            aMixRotation[0][i] = std::isfinite(a) ? a : 0.0f;
        }
    }
    fade = 1.0f;
    fadeRate = rate;
}

int RenderKeyframeMixer::SetMotion(RenderKeyframe* anim, float rate, uint32_t flags)
{
    if (!anim) return 0;
    // The same motion goes on from its position at its old rate; just the flags are replaced,
    // which also lifts RENDERKEYFRAME_HELD.
    if (base.pAnim == anim) {
        base.flags = flags;
        return 1;
    }
    // Loaded before the old motion is stopped, so a file that cannot be read leaves that one
    // playing.
    if (!anim->Load()) return 0;
    bool wasPlaying = StopTrack(&base);
    if (!StartTrack(&base, anim, rate, flags)) return 0;
    if (wasPlaying && !action.pAnim && !(flags & RENDERKEYFRAME_NOFADEIN)) BeginFade(RENDERKEYFRAME_FADE_RATE);
    return 1;
}

int RenderKeyframeMixer::SetAction(RenderKeyframe* anim, float rate, uint32_t flags)
{
    if (!anim || !anim->Load()) return 0;
    // StopTrack stands left of the || so that the old action is stopped in either case. With
    // neither track playing there is no pose to blend from.
    bool blend = StopTrack(&action) || base.pAnim != nullptr;
    if (!StartTrack(&action, anim, rate, flags)) return 0;
    if (blend && !(flags & RENDERKEYFRAME_NOFADEIN)) {
        BeginFade(RENDERKEYFRAME_FADE_RATE);
        if (flags & RENDERKEYFRAME_ROOTNOBLEND) rootNoBlend = 1;
    }
    return 1;
}

// Returns 1 when a track that does not loop has reached its end, which Advance answers with a fade
// for the action. Looping and held tracks return 0.
int RenderKeyframeMixer::AdvanceTrack(RenderKeyframeTrack* t, float seconds)
{
    RenderKeyframe* anim = t->pAnim;
    if (!anim || seconds == 0.0f || (t->flags & RENDERKEYFRAME_HELD)) return 0;
    const float delta = t->rate * seconds;
    t->curFrame += delta;
    RenderKeyTagCallback cb = renderKeyframe_pKeyTagCallback;
    if (cb && anim->numKeyTags) {
        const float from = t->curFrame - delta;
        for (uint32_t i = 0; i < anim->numKeyTags; ++i) {
            const RenderKeyTag& tag = anim->pKeyTags[i];
            // Stops at the first tag ahead of the position, which relies on the tags being in
            // rising frame order.
            if (tag.frame > t->curFrame) break;
            if (tag.frame < from) continue;
            cb(t, this, tag.id);
            if (t->pAnim != anim) return 0;  // emptied, or something else started
        }
    }
    if (t->curFrame < anim->duration) {
        STD_ASSERT(t->curFrame >= 0.0f);
        return 0;
    }
    // The animation stays on the track, frozen at its last frame, until the flags or the track are
    // replaced.
    if (t->flags & RENDERKEYFRAME_ENDPAUSE) {
        t->flags |= RENDERKEYFRAME_HELD;
        t->curFrame = anim->duration;
        return 0;
    }
    if (!(t->flags & RENDERKEYFRAME_NOLOOP)) {
        // As many whole durations as the position holds, at once.
        t->curFrame = std::fmod(t->curFrame, anim->duration);
        // Written as a negated range so that a NaN also falls back to 0.
        if (!(t->curFrame >= 0.0f && t->curFrame < anim->duration)) t->curFrame = 0.0f;
        std::memset(t->pCursors, 0, renderKeyframe_NumCursors(this, anim) * sizeof(uint32_t));
        return 0;
    }
    if (t->flags & RENDERKEYFRAME_ENDTAG) {
        // Emptied before the callback runs, so that an animation the callback starts on this track
        // is not wiped afterwards.
        StopTrack(t);
        if (cb) cb(t, this, RENDERKEYFRAME_EVENT_END);
        return 1;
    }
    if (t->flags & RENDERKEYFRAME_FIDGET) {
        if (cb) cb(t, this, RENDERKEYFRAME_EVENT_FIDGET);
        return 1;
    }
    StopTrack(t);
    return 1;
}

void RenderKeyframeMixer::Advance(float seconds)
{
    if (!(seconds > 0.0f)) return;
    if (action.pAnim) {
        if (AdvanceTrack(&action, seconds)) BeginFade(RENDERKEYFRAME_FADE_RATE);
    } else if (base.pAnim) {
        AdvanceTrack(&base, seconds);
    }
    if (fade != 0.0f) {
        // At the usual rate of 5 a step of 0.05 s takes 0.25 off the weight, so a blend lasts 0.2
        // s.
        fade -= seconds * fadeRate;
        if (fade < 0.0f) {
            fade = 0.0f;
            rootNoBlend = 0;
        }
    }
}

// Adds each curve's value to the arrays, which Evaluate has zeroed, so several curves for one bone
// and kind sum up.
void RenderKeyframeMixer::InterpolateTrack(RenderKeyframeTrack* t, Angles3* rotations, Vector3* translations)
{
    RenderKeyframe* anim = t->pAnim;
    if (!anim) return;
    const uint32_t n = renderKeyframe_NumCursors(this, anim);
    // A track kept past its end (a "fidget" waiting for its next motion)
    // shows its final frame: the last key's curve is not carried on beyond it.
    const float at = t->curFrame < anim->duration ? t->curFrame : anim->duration;
    for (uint32_t i = 0; i < n; ++i) {
        const RenderKeyframeCurve& c = anim->pCurves[i];
        // Curves for bones this model lacks, and curves without keys, are not read.
        if (c.numKeys == 0 || c.bone >= numBones) continue;
        // Remembers the key in force between frames, so the search goes on from there instead of
        // from the first key.
        uint32_t& cur = t->pCursors[i];
        const uint32_t last = c.numKeys - 1;
        if (cur > last) cur = last;
        while (cur < last && !(c.pKeys[cur + 1].frame > at)) ++cur;
        const RenderKeyframeKey& k = c.pKeys[cur];
        float past = at - k.frame;
        if (!(past >= 0.0f)) past = 0.0f;  // a position before the first key holds its start
        // With keys at 0, 10 and 20 and a position of 12, the key at 10 is in force; its scale of
        // 0.1 gives s = 0.2, and the value is a + 0.2b + 0.04c + 0.008d.
        const float s = past * k.scale;
        const float s2 = s * s, s3 = s2 * s;
        for (int j = 0; j < 3; ++j) {
            float v = k.a[j] + k.b[j] * s + k.c[j] * s2 + k.d[j] * s3;
            if (c.kind == 0) rotations[c.bone][j] += v;
            else translations[c.bone][j] += v;
        }
    }
}

// Works once per frame number, so it may be called repeatedly, but a track changed after the first
// call shows in the next frame. An action hides the base motion entirely.
void RenderKeyframeMixer::Evaluate()
{
    if (evaluatedFrame == renderMain_frameNum) return;
    std::memset(aCurRotation, 0, numBones * sizeof(Angles3));
    std::memset(aCurTranslation, 0, numBones * sizeof(Vector3));
    if (action.pAnim) InterpolateTrack(&action, aCurRotation, aCurTranslation);
    else if (base.pAnim) InterpolateTrack(&base, aCurRotation, aCurTranslation);
    if (fade != 0.0f) {
        for (uint32_t b = 0; b < numBones; ++b) {
            // With rootNoBlend set, the root's rotation jumps to the new animation at once, while
            // its translation below still blends.
            if (b == 0 && !rootNoBlend) {
                // The root turns the short way round: a facing of 350 blended
                // to one of 10 (or to 350 again, its mix angle kept as -10)
                // must not spin the whole model through a full turn.
                for (int j = 0; j < 3; ++j)
                    aCurRotation[0][j] += mathAngle_Wrap180(aMixRotation[0][j] - aCurRotation[0][j]) * fade;
            } else if (b != 0) {
                for (int j = 0; j < 3; ++j)
                    aCurRotation[b][j] += (aMixRotation[b][j] - aCurRotation[b][j]) * fade;
            }
            for (int j = 0; j < 3; ++j)
                aCurTranslation[b][j] += (aMixTranslation[b][j] - aCurTranslation[b][j]) * fade;
        }
    }
    evaluatedFrame = renderMain_frameNum;
}
