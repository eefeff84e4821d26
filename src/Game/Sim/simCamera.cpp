/*
 * Places the game camera for each frame and hands the result to the render camera. Update runs the
 * screen effects, then the zoom step, then the method held in pfnUpdate for the current mode:
 * third person, first person, free, cutscene shot or keyframed path. The mode methods work out
 * position, angles and matrix from their targets, and the matrix goes to the renderer last.
 * Cutscene calls first ask whether the player is remote; on a host such calls are sent over the
 * network or stored on that player's camera. The keyframe editor, path files and effect slots work
 * on the same object.
 */
#include "Game/Sim/simCamera.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Game/Codex/codexMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameMotion.h"
#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSequence.h"
#include "Game/Services/netServices.h"
#include "Game/Sim/simCollision.h"
#include "Game/Sim/simControl.h"
#include "Game/Services/cuiServices.h"
#include "UI/uiMenu.h"
#include "Render/rasterLib.h"
#include "base/stdString.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "Render/renderOptions.h"
#include "UI/uiCursor.h"
#include "base/stdBytes.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdInput.h"
#include "base/stdPath.h"
#include "math/mathAngle.h"
#include "math/mathTrig.h"
#include "platform/platFile.h"

// Created by simCamera_Startup and deleted by simCamera_Shutdown; null outside that span, which
// simCamera_GetRenderCamera allows for.
SimCamera* simCamera_pWorldCamera = nullptr;
// Screen state shared by all camera objects: UpdateEffects writes the levels and DrawEffects reads
// them, so the effects must be updated before they are drawn.
SimCameraScreenEffects simCamera_effects;
RenderMaterial* simCamera_pFadeMaterial = nullptr;
RenderMaterial* simCamera_pFlashMaterial = nullptr;
uint32_t simCamera_bStartup = 0;
char simCamera_iniSection[STDINI_SECTION_SIZE] = "";

namespace {

constexpr uint32_t SIMCAMERA_HEAD_TAG = 20;
constexpr uint32_t SIMCAMERA_RENDER_HIDDEN = 0x80;
constexpr uint32_t SIMCAMERA_RENDER_FADED = 0x2;
constexpr uint32_t SIMCAMERA_THING_BLOCKS_CAMERA = 0x4000;
// Largest distance between the old and the new target at which SetTarget still blends the look
// point; beyond it the camera cuts.
constexpr float SIMCAMERA_BLEND_RANGE = 1000.0f;
// Cosine of about 10 degrees. AutoSlew restarts its wait when the target's facing has turned
// further than this from the facing it remembered.
constexpr float SIMCAMERA_SLEW_COS = 0.9848f;
constexpr float SIMCAMERA_MAX_ORBIT = 50000.0f;
constexpr float SIMCAMERA_SWEEP_RADIUS = 10.0f;
constexpr const char* SIMCAMERA_PATH_FOLDER = "Paths";
// Bytes ahead of the keyframes in a path file: a 32-bit count and a 32-bit length, 4 + 4.
constexpr size_t SIMCAMERA_PATH_HEADER = 8;

// The sector holding the point, searched from pFrom; null without a start.
GameSector* LocateFrom(GameSector* pFrom, const Vector3& p)
{
    return pFrom ? pFrom->LocatePoint(p) : nullptr;
}

// A NaN fails both comparisons and comes back unchanged; SetDistanceScale counts on that and tests
// for it afterwards.
float Clamp(float v, float lo, float hi)
{
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

// 0 below 0, 360 above 360 (NaN too reads as 0).
float ClampFov(float v)
{
    if (!(v >= 0.0f)) return 0.0f;
    return v > 360.0f ? 360.0f : v;
}

float Cos(float degrees)
{
    float s, c;
    mathTrig_SinCos(degrees, &s, &c);
    return c;
}

float ThingYaw(const GameThing* pThing)
{
    Angles3 a;
    mathMatrix_ToAngles(pThing->matrix, &a);
    return a.yaw;
}

float ThingPitch(const GameThing* pThing)
{
    Angles3 a;
    mathMatrix_ToAngles(pThing->matrix, &a);
    return a.pitch;
}

// Eye point for first person: the position of the tagged head bone when the thing has a motion
// set, a model and that bone, otherwise its origin raised by lookHeight.
Vector3 HeadPoint(const GameThing* pThing, float lookHeight)
{
    Vector3 eye = pThing->matrix.pos;
    if (pThing->pMotionSet && pThing->pRenderModel) {
        const int32_t bone = pThing->pMotionSet->GetTagBone(SIMCAMERA_HEAD_TAG);
        if (bone >= 0) {
            pThing->pRenderModel->GetBonePosition(static_cast<uint32_t>(bone), &eye, pThing->matrix);
            return eye;
        }
    }
    eye.z += lookHeight;
    return eye;
}

void Message(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));
void Message(const char* pFormat, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, pFormat);
    std::vsnprintf(buffer, sizeof buffer, pFormat, args);
    va_end(args);
    // The finished text is passed as an argument and not as the format, so a percent sign in a
    // path name is printed and not interpreted.
    cuiStatusBar_Print("%s", buffer);
}

void NotifyPathEnded(uint32_t scriptGUID, uint32_t param)
{
    // A client's paths are the host's: its script hears of the end there.
    if (netSession.IsClient()) {
        netSession.SendPathEnded(scriptGUID);
        return;
    }
    // A script that has gone by the time its path ends is simply not told.
    if (CodexScript* pScript = codexMain_FindScript(scriptGUID)) codexMessage_SendPathEnded(pScript, param);
}

// On a network host, the client slot whose character a cutscene is for, or
// -1: that player's cutscene is framed on its own machine.
int RemoteSlot(uint32_t playerGUID)
{
    return netSession.IsServer() ? netSession.FindClientSlotByGuid(playerGUID) : -1;
}

// Packs alpha, red, green and blue from the top byte down. Each channel is cut to 0..255 and loses
// its fraction: 127.9 gives 127, 300 gives 255, and a negative or NaN value gives 0.
uint32_t PackColor(float a, float r, float g, float b)
{
    auto channel = [](float v) -> uint32_t {
        if (!(v > 0.0f)) return 0;
        return v >= 255.0f ? 255u : static_cast<uint32_t>(v);
    };
    return (channel(a) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

// A path name becomes a file in the path folder: plain names only.
bool JoinPathName(const char* pName, char (&out)[SIMCAMERA_PATH_NAME_LEN])
{
    // Emptied first, so a refused name leaves an empty string and not stale bytes.
    out[0] = 0;
    if (!pName || !stdPath_IsPlainName(pName, SIMCAMERA_PATH_NAME_LEN)) return false;
    return stdPath_Join(out, sizeof out, SIMCAMERA_PATH_FOLDER, pName) != 0;
}

// Writes 26 floats: start and time scale, four vectors, then four angle triples in the order
// pitch, roll, yaw. ReadKeyframe must take them in exactly this order, so a change here needs the
// same change there.
void WriteKeyframe(StdByteWriter& w, const SimCameraKeyframe& k)
{
    w.F32(k.start);
    w.F32(k.timeScale);
    for (const Vector3* v : {&k.position, &k.p1, &k.p2, &k.p3}) {
        w.F32(v->x);
        w.F32(v->y);
        w.F32(v->z);
    }
    for (const Angles3* a : {&k.angles, &k.a1, &k.a2, &k.a3}) {
        w.F32(a->pitch);
        w.F32(a->roll);
        w.F32(a->yaw);
    }
}

bool KeyframeIsFinite(const SimCameraKeyframe& k)
{
    if (!std::isfinite(k.start) || !std::isfinite(k.timeScale)) return false;
    for (const Vector3* v : {&k.position, &k.p1, &k.p2, &k.p3})
        if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z)) return false;
    for (const Angles3* a : {&k.angles, &k.a1, &k.a2, &k.a3})
        if (!std::isfinite(a->pitch) || !std::isfinite(a->roll) || !std::isfinite(a->yaw)) return false;
    return true;
}

void ReadKeyframe(StdByteReader& r, SimCameraKeyframe* k)
{
    k->start = r.F32();
    k->timeScale = r.F32();
    for (Vector3* v : {&k->position, &k->p1, &k->p2, &k->p3}) {
        v->x = r.F32();
        v->y = r.F32();
        v->z = r.F32();
    }
    for (Angles3* a : {&k->angles, &k->a1, &k->a2, &k->a3}) {
        a->pitch = r.F32();
        a->roll = r.F32();
        a->yaw = r.F32();
    }
}

}  // namespace

// --- life ----------------------------------------------------------------------

SimCamera::SimCamera()
{
    // Reset comes first because the render camera is created with the fov it sets.
    Reset();
    pRenderCamera = RenderCamera::Create(fov, 0, 10.0f, 5000.0f, 1.0f);
    if (pRenderCamera) {
        if (mainSequence_pCanvas) pRenderCamera->SetCanvas(mainSequence_pCanvas);
        pRenderCamera->SetCurrent();
    }
}

SimCamera::~SimCamera()
{
    RenderCamera::Destroy(pRenderCamera);
    pRenderCamera = nullptr;
}

void SimCamera::Reset()
{
    // Only the SimCameraState part is assigned, so a member declared outside that base keeps its
    // value. pfnUpdate is set after the assignment so that the assignment cannot undo it.
    static_cast<SimCameraState&>(*this) = SimCameraState{};
    pfnUpdate = &SimCamera::UpdateThirdPerson;
    uiCursor_Show();
}

// Returns 1 when it built the camera and 0 when the module was already up, so a second call
// neither leaks a camera nor takes the materials again.
int simCamera_Startup()
{
    if (simCamera_bStartup) return 0;
    stdString_Copy(simCamera_iniSection, sizeof simCamera_iniSection, "camera");
    simCamera_pWorldCamera = new SimCamera();
    STD_ASSERT(simCamera_pWorldCamera);
    simCamera_pFadeMaterial = renderMaterial_GetRequired("fade", 0);
    simCamera_pFlashMaterial = renderMaterial_GetRequired("whiteFlash", 0);
    simCamera_bStartup = 1;
    return 1;
}

// Undoes the startup and can be called twice: the flag turns the second call away, and the
// pointers are nulled so nothing here keeps hold of a released object.
void simCamera_Shutdown()
{
    if (!simCamera_bStartup) return;
    if (simCamera_pFadeMaterial) simCamera_pFadeMaterial->Release();
    if (simCamera_pFlashMaterial) simCamera_pFlashMaterial->Release();
    simCamera_pFadeMaterial = simCamera_pFlashMaterial = nullptr;
    delete simCamera_pWorldCamera;
    simCamera_pWorldCamera = nullptr;
    // A fade or flash under way at the shutdown does not darken the next start.
    simCamera_effects = SimCameraScreenEffects{};
    simCamera_iniSection[0] = 0;
    simCamera_bStartup = 0;
}

RenderCamera* simCamera_GetRenderCamera()
{
    return simCamera_pWorldCamera ? simCamera_pWorldCamera->pRenderCamera : nullptr;
}

// --- the frame -----------------------------------------------------------------

void SimCamera::Update()
{
    // The order matters: ZoomStep settles distance and fov before the mode method uses them, and
    // the render camera gets the matrix only after the mode method has built it.
    UpdateEffects();
    if (flags & SIMCAMERA_FLAG_ZOOMSTEP) ZoomStep(stdClock.realDeltaSec);
    if (pfnUpdate) (this->*pfnUpdate)();
    if (pRenderCamera) pRenderCamera->SetMatrix(matrix);
    // The sector search starts from the last known sector. When the point lies in none, the old
    // sector is kept, so there is still a start for the next search.
    if (pInSector) {
        GameSector* pFound = LocateFrom(pInSector, matrix.pos);
        if (pFound && pFound != pInSector) pInSector = pFound;
    }
}

// Moves distance towards desiredDistance by distanceSpeed per second and puts fov on targetFov in
// one go. The flag that requests it is dropped only on a call that finds nothing left to change,
// one call after the last change.
void SimCamera::ZoomStep(float dt)
{
    bool bChanged = false;
    // A shot's glide moves the field of view itself; the step takes what is left after it.
    const bool bShotGlide = mode == SIMCAMERA_MODE_SHOT && shotTimeLeft > 0;
    // Counting the glide as a change keeps the flag raised, so a later call can put fov exactly on
    // its target once the glide is over.
    if (bShotGlide) {
        bChanged = true;
    } else if (fov != targetFov) {
        fov = targetFov = ClampFov(targetFov);
        if (pRenderCamera) pRenderCamera->SetFov(fov);
        bChanged = true;
    }
    if (distance == desiredDistance) {
        if (!bChanged) flags &= ~SIMCAMERA_FLAG_ZOOMSTEP;
        return;
    }
    const float step = distanceSpeed * dt;
    // Both directions stop at the wanted distance and do not overshoot: from 10 towards 12 with a
    // step of 3 gives 12, not 13.
    if (distance < desiredDistance) {
        distance += step;
        if (distance < 0.0f) distance = 0.0f;
        if (distance > desiredDistance) distance = desiredDistance;
    } else {
        distance -= step;
        if (distance < desiredDistance) distance = desiredDistance;
        if (distance > SIMCAMERA_MAX_ORBIT) distance = SIMCAMERA_MAX_ORBIT;
    }
}

void SimCamera::BuildMatrixFromAngles()
{
    mathMatrix_FromAnglesPos(&matrix, angles, position);
}

// Orbits the target: turns the angles, finds the look point above the target, sweeps backwards
// from it to find how far out the camera can sit, then derives the distance wanted for the next
// frame. Without a target in a sector the matrix stays as it was.
void SimCamera::UpdateThirdPerson()
{
    if (!pTarget || !pTarget->GetSector()) return;
    const float dt = stdClock.realDeltaSec;

    if (pitchSpeed != 0.0f || yawSpeed != 0.0f) {
        // The clamp works on the stored pitch, which is kept wrapped (330 on entry to this mode),
        // so minPitch and maxPitch must be on that same scale.
        angles.pitch = mathAngle_Wrap360(Clamp(angles.pitch + pitchSpeed * dt, minPitch, maxPitch));
        angles.yaw = mathAngle_Wrap360(angles.yaw + yawSpeed * dt);
        bSlewDone = 1;  // turning by hand cancels the automatic slew
    }
    // Must run before the matrix is built below, since it may change the yaw.
    if (gameOptions.flags[0] & GAMEOPTIONS_AUTOSLEW) AutoSlew();
    angles.roll = 0.0f;

    Vector3 raised = pTarget->matrix.pos;
    raised.z += lookHeight;
    if (targetBlendTime > 0) {
        // Share of the blend already done: with 100 left t is 0 and the look point is at the old
        // target, with 40 left it is 0.6. The countdown is lowered after use, so the first blended
        // frame starts exactly at the old point.
        const float t = static_cast<float>(100 - targetBlendTime) * 0.01f;
        targetBlendTime -= static_cast<int32_t>(stdClock.realDelta);
        if (targetBlendTime < 0) targetBlendTime = 0;
        Vector3 d;
        mathVector_Subtract3(&d, raised, targetBlendStart);
        mathVector_Scale3(&d, t);
        mathVector_Add3(&lookPoint, targetBlendStart, d);
    } else {
        lookPoint = raised;
    }
    // The sweep needs the sector its start lies in. If the look point is in none, the frame is
    // abandoned and the previous matrix holds.
    pLookSector = LocateFrom(pTarget->GetSector(), lookPoint);
    if (!STD_ASSERT(pLookSector)) return;

    Matrix34 m;
    mathMatrix_FromAnglesPos(&m, angles, lookPoint);
    Vector3 back;
    // The matrix's y axis is the viewing direction, so its negation leads from the look point out
    // to the camera.
    mathVector_Negate3(&back, m.y);
    SimCollision query;
    query.Reset();
    query.flags = SIMCOLLISION_THINGS | SIMCOLLISION_SURFACES | SIMCOLLISION_REGIONS;
    query.kindMask = 1u << THING_TYPE_PROP;
    // A sphere and not a ray, so the camera keeps some room from walls it passes close to.
    query.TraceSphere(pLookSector, lookPoint, back, distance, SIMCAMERA_SWEEP_RADIUS);
    // Hits come nearest first, so the first one that stops the camera decides. Surfaces stop it,
    // and so do things that carry the blocking flag or are regions; other things are passed
    // through.
    while (SimCollisionHit* pHit = query.PopNearestHit()) {
        bool bStops = (pHit->flags & SIMCOLLISION_HIT_SURFACE) != 0;
        if (!bStops && (pHit->flags & SIMCOLLISION_HIT_THING) && pHit->pObject) {
            const GameThing* pThing = static_cast<const GameThing*>(pHit->pObject);
            bStops = (pThing->flags & SIMCAMERA_THING_BLOCKS_CAMERA) || pThing->type == THING_TYPE_REGION;
        }
        if (bStops) {
            // The camera jumps in at once. desiredDistance is worked out anew from the pitch at
            // the end of this method, so when the way is clear again ZoomStep moves it back out at
            // distanceSpeed.
            distance = desiredDistance = pHit->distance;
            break;
        }
    }

    matrix = m;
    Vector3 offset;
    mathVector_Scale3(&offset, m.y, distance);
    mathVector_Subtract3(&matrix.pos, lookPoint, offset);
    position = matrix.pos;

    // Place of the pitch within its limits, 0 at minPitch and 1 at maxPitch. Equal limits would
    // divide by zero, so they count as 0.
    float s = 0.0f;
    if (maxPitch != minPitch) s = (angles.pitch - minPitch) / (maxPitch - minPitch);
    // The orbit shrinks as the pitch nears maxPitch. With distances 100 to 300 and a scale of 1, s
    // = 0 gives 300, s = 0.5 gives 100 + 200 * 0.707 = 241, and s = 1 gives 100. ZoomStep carries
    // it out from the next Update on.
    desiredDistance = (minDistance + (maxDistance - minDistance) * Cos(90.0f * std::fabs(s))) * distanceScale;
    flags |= SIMCAMERA_FLAG_ZOOMSTEP;
}

// Turns the yaw round behind the target once the target has held its facing for slewDelay.
// bSlewStarted marks that the start direction has been captured, bSlewDone that the turn is
// finished or was cancelled by hand.
void SimCamera::AutoSlew()
{
    const Vector3 facing = pTarget->matrix.y;
    const float now = stdClock.gameSeconds;
    // The target turned away from the remembered facing: remember the new one and start the wait
    // again. While it keeps turning, the start time keeps moving ahead and no slew begins.
    if (mathVector_Dot3(slewFacing, facing) < SIMCAMERA_SLEW_COS) {
        bSlewStarted = 0;
        bSlewDone = 0;
        slewStartTime = now + slewDelay;
        slewFacing = facing;
        return;
    }
    if (now < slewStartTime || bSlewDone) return;
    // Captured on the first frame after the wait, not when the wait began, so the turn starts from
    // wherever the camera looks by then.
    if (!bSlewStarted) {
        slewStartDir = matrix.y;
        slewStartDir.z = 0.0f;
        mathVector_Normalize3(&slewStartDir);
        mathVector_Subtract3(&slewDelta, facing, slewStartDir);
        bSlewStarted = 1;
    }
    const float elapsed = now - slewStartTime;
    STD_ASSERT(elapsed >= 0.0f);
    // Eases from 0 to 1 along a cosine: elapsed 0 gives (cos 180 + 1) / 2 = 0, half the duration
    // gives 0.5, the full duration 1. A duration of zero or less completes the turn at once.
    float e = 1.0f;
    if (slewDuration > 0.0f && elapsed < slewDuration)
        e = (Cos(180.0f * (slewDuration - elapsed) / slewDuration) + 1.0f) * 0.5f;
    Vector3 dir, step;
    mathVector_Scale3(&step, slewDelta, e);
    mathVector_Add3(&dir, slewStartDir, step);
    // Half-way through a turn of exactly 180 degrees the direction vanishes:
    // the yaw stays for that frame.
    if (mathVector_Normalize3(&dir) > 0.0f) angles.yaw = mathAngle_Wrap360(mathTrig_Atan2Order9(dir.y, dir.x));
    if (now >= slewStartTime + slewDuration) bSlewDone = 1;
}

// Reuses the state of AutoSlew to turn towards a point without the wait. It only sets that state
// up; the turning happens in AutoSlew, which UpdateThirdPerson calls when the auto-slew option is
// on.
void SimCamera::BeginSlewToPoint(const Vector3& point)
{
    if (!pTarget) return;
    Vector3 dir;
    mathVector_Subtract3(&dir, point, pTarget->matrix.pos);
    dir.z = 0.0f;
    mathVector_Normalize3(&dir);
    slewStartDir = matrix.y;
    slewStartDir.z = 0.0f;
    mathVector_Normalize3(&slewStartDir);
    mathVector_Subtract3(&slewDelta, dir, slewStartDir);
    // Remembering the present facing keeps the turn test in AutoSlew from throwing this slew away
    // on the next frame.
    slewFacing = pTarget->matrix.y;
    slewStartTime = stdClock.gameSeconds;
    // Marked as started so that AutoSlew keeps the delta set here and does not capture one towards
    // the target's facing.
    bSlewStarted = 1;
    bSlewDone = 0;
}

void SimCamera::UpdateFirstPerson()
{
    if (!pTarget) return;
    const Vector3 eye = HeadPoint(pTarget, lookHeight);
    // The pitch is made signed before the clamp, because the first-person limits lie around level:
    // a stored 350 becomes -10, a mouse step of 4 makes it -12, and it is stored again as 348. The
    // mouse values are already movement per frame, so no frame time enters.
    float pitch = mathAngle_Wrap180(angles.pitch) - static_cast<float>(stdInput_mouseDY) * 0.5f;
    angles.pitch = mathAngle_Wrap360(Clamp(pitch, fpMinPitch, fpMaxPitch));
    angles.yaw = mathAngle_Wrap360(angles.yaw - static_cast<float>(stdInput_mouseDX) * 0.5f);
    angles.roll = 0.0f;
    position = eye;
    positionCopy = eye;
    BuildMatrixFromAngles();
}

void SimCamera::UpdateFree()
{
    // Position and angles are whatever other calls last left in them; this mode adds no movement
    // of its own.
    BuildMatrixFromAngles();
}

// --- cutscene shots ---------------------------------------------------------------

namespace {

// A shot's view of a thing's head: the head bone, else the position raised
// by the collision radius (the height for an upright cylinder).
Vector3 ShotHead(const GameThing* pThing)
{
    if (pThing->pMotionSet && pThing->pRenderModel) {
        const int32_t bone = pThing->pMotionSet->GetTagBone(SIMCAMERA_HEAD_TAG);
        if (bone >= 0) {
            Vector3 eye;
            pThing->pRenderModel->GetBonePosition(static_cast<uint32_t>(bone), &eye, pThing->matrix);
            return eye;
        }
    }
    Vector3 eye = pThing->matrix.pos;
    eye.z += pThing->collide == 2 ? pThing->height : pThing->radius;
    return eye;
}

// t is not limited here, so a value outside 0..1 runs past the end points; SetShot and UpdateShot
// pass shares within that range.
Vector3 Lerp(const Vector3& a, const Vector3& b, float t)
{
    return Vector3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vector3 Mid(const Vector3& a, const Vector3& b)
{
    return Lerp(a, b, 0.5f);
}

Vector3 Turned(const Vector3& base, float yaw)
{
    Vector3 out;
    mathVector_RotateByAngles(&out, base, Angles3{0.0f, 0.0f, yaw});
    return out;
}

float Sin(float degrees)
{
    float s, c;
    mathTrig_SinCos(degrees, &s, &c);
    return s;
}

// far / (2 tan) with a zero tangent read as no distance.
float Over2Tan(float v, float tangent)
{
    return tangent != 0.0f ? v / (2.0f * tangent) : 0.0f;
}

// Default table of camera distances, the last one beyond the far distance. Near 10 and far 50 give
// 10, 20, 30, 50 and 100.
void QuarterPattern(SimCameraShotSetup* s)
{
    const float n = s->nearDistance, f = s->farDistance;
    const float d[SIMCAMERA_NUM_SHOT_DISTANCES] = {n, n + 0.25f * (f - n), n + 0.5f * (f - n), f, 2.0f * f};
    std::memcpy(s->distances, d, sizeof d);
}

void SetShotFrame(SimCameraShotSetup* s, float fov, float yaw, float farD, float nearD, const Vector3& lookFar,
                  const Vector3& lookNear, const Vector3& dir)
{
    s->fov = fov;
    s->yaw = yaw;
    s->farDistance = farD;
    s->nearDistance = nearD;
    s->lookFar = lookFar;
    s->lookNear = lookNear;
    s->direction = dir;
    // Has to follow the near and far distances, which it reads. A shot type with its own distance
    // table overwrites this one after the call.
    QuarterPattern(s);
}

// Replaces the z of a shot's direction before it is normalised, so a negative entry puts the eye
// below the look point and a positive one above it.
const float SIMCAMERA_VARIANT_HEIGHT[SIMCAMERA_NUM_SHOT_VARIANTS] = {-0.3f, -0.25f, 0.1f, 0.5f, 0.7f};

}  // namespace

// Frames the pair A and B for shot types 1 to 9; both targets must be set. Each type supplies a
// field of view, a near and a far distance, a look point for each, and the direction from the look
// point to the eye.
void SimCamera::ComputeTwoShot(uint32_t type, SimCameraShotSetup* s)
{
    const Vector3 a = pTargetA->matrix.pos, b = pTargetB->matrix.pos;
    const Vector3 hA = ShotHead(pTargetA), hB = ShotHead(pTargetB);
    const float sA = (hA.z - a.z) * 1.2f, sB = (hB.z - b.z) * 1.2f, sM = (sA + sB) * 0.5f;
    const Vector3 mH = Mid(hA, hB), mP = Mid(a, b);
    Vector3 ab;
    mathVector_Subtract3(&ab, b, a);
    const float d = mathVector_Length3(ab);
    Vector3 base;
    // Horizontal direction square to the line from A to B: for B due +x of A it is -y. The shot
    // types turn it by their yaw to choose the side and shoulder.
    mathVector_Cross3(&base, ab, Vector3{0.0f, 0.0f, 1.0f});
    mathVector_Normalize3(&base);
    // Over2Tan(size, tangent) is the distance at which something of that size just fills twice the
    // angle. For a size of 10 and 27.5 degrees that is 10 / (2 * 0.5206), about 9.6.
    const float t16 = mathTrig_Tan(16.917294f), t22 = mathTrig_Tan(22.556391f), t27 = mathTrig_Tan(27.5f);
    // The triangle on the pair's distance for the over-the-shoulder types.
    const float d1 = d * Sin(97.5f) / Sin(45.0f);
    const float d2 = d1 * Sin(22.5f) / Sin(120.0f);
    const float x = d2 * Sin(37.5f) / Sin(22.5f);
    // A and B in one place have no line between them: the shoulder points sit on them.
    const float along = d > 0.0f ? (d - d2) / d : 0.0f;

    switch (type) {
        case 1: {
            Vector3 lf = Lerp(a, b, along);
            lf.z += sM * 0.5f;
            SetShotFrame(s, 45, -60, x, Over2Tan(sA * 0.2f, t16), lf, hB, Turned(base, -60));
            // Replaces the default table, with even steps between near and far and one more stop
            // at 1.5 times far.
            const float n = s->nearDistance, f = s->farDistance;
            const float dist[SIMCAMERA_NUM_SHOT_DISTANCES] = {n, (n + f) * 0.5f, f, 1.5f * f, 2.0f * f};
            std::memcpy(s->distances, dist, sizeof dist);
            break;
        }
        case 2: {
            const float dd = 1.2f * d;
            const Vector3 look = Mid(mH, mP);
            SetShotFrame(s, 55, 0, Over2Tan(4.0f * dd, t27), Over2Tan(dd, t27), look, look, base);
            break;
        }
        case 3: {
            Vector3 lf = Lerp(b, a, along);
            lf.z += sM * 0.5f;
            SetShotFrame(s, 45, 60, 2.0f * x, x, lf, lf, Turned(base, 60));
            break;
        }
        case 4: SetShotFrame(s, 45, -60, Over2Tan(sA, t16), Over2Tan(sA * 0.2f, t16), mH, hA, Turned(base, -60)); break;
        case 5: SetShotFrame(s, 45, 60, Over2Tan(sB, t16), Over2Tan(sB * 0.2f, t16), mH, hB, Turned(base, 60)); break;
        case 6: {
            Vector3 lf = a;
            lf.z += sA * 0.5f;
            SetShotFrame(s, 60, 90, Over2Tan(sA, t22), Over2Tan(sA * 0.2f, t22), lf, hA, Turned(base, 90));
            break;
        }
        case 7:
            SetShotFrame(s, 60, -90, Over2Tan(sB, t22), Over2Tan(sB * 0.2f, t22), Mid(b, hB), hB, Turned(base, -90));
            break;
        // The near look point lies a little in front of A's head on the side of B, by a fifth of
        // A's scaled head height.
        case 8: {
            Vector3 toB;
            mathVector_Subtract3(&toB, hB, hA);
            mathVector_Normalize3(&toB);
            Vector3 ln = hA;
            mathVector_Scale3(&toB, sA * 0.2f);
            mathVector_Add3(&ln, toB);
            SetShotFrame(s, 45, 0, Over2Tan(sA, t16), Over2Tan(sA * 0.2f, t16), Mid(a, hA), ln, base);
            break;
        }
        case 9: SetShotFrame(s, 45, 0, Over2Tan(sA, t16), Over2Tan(sA * 0.2f, t16), Mid(b, hB), hB, base); break;
        default: break;
    }
}

// Frames A alone, from its own axes and not from a line to a partner: the x axis is the base
// direction and the y axis its facing. The shot changes with the way A is turned.
void SimCamera::ComputeOneShot(uint32_t type, SimCameraShotSetup* s)
{
    const Vector3 a = pTargetA->matrix.pos;
    const Vector3 hA = ShotHead(pTargetA);
    const float sA = (hA.z - a.z) * 1.25f;
    const Vector3 base = pTargetA->matrix.x;
    const Vector3 facing = pTargetA->matrix.y;
    const Vector3 mid = Mid(a, hA);
    const float t16 = mathTrig_Tan(16.917294f), t22 = mathTrig_Tan(22.556391f), t22h = mathTrig_Tan(22.5f);
    const float far16 = Over2Tan(sA, t16), near16 = Over2Tan(sA * 0.2f, t16);

    switch (type) {
        case 1: SetShotFrame(s, 45, -50, far16, near16, mid, hA, Turned(base, -50)); break;
        case 2: SetShotFrame(s, 45, 0, Over2Tan(4.0f * sA, t22h), Over2Tan(sA, t22h), mid, hA, base); break;
        case 3: SetShotFrame(s, 45, 50, far16, near16, mid, hA, Turned(base, 50)); break;
        case 4: SetShotFrame(s, 45, -60, far16, near16, hA, hA, Turned(base, -60)); break;
        case 5: SetShotFrame(s, 45, 60, far16, near16, hA, hA, Turned(base, 60)); break;
        case 6: {
            SetShotFrame(s, 60, 90, Over2Tan(sA, t22), Over2Tan(sA * 0.25f, t22), mid, hA, Turned(base, 90));
            // Own table, weighted towards the far end. Near 10 and far 40 give 10, 20.5, 32.5, 40
            // and 80.
            const float n = s->nearDistance, f = s->farDistance;
            const float dist[SIMCAMERA_NUM_SHOT_DISTANCES] = {n, n + 0.35f * (f - n), n + 0.75f * (f - n), f,
                                                              2.0f * f};
            std::memcpy(s->distances, dist, sizeof dist);
            break;
        }
        case 7: {
            // The direction leads from the look point to the eye, so the reversed facing puts the
            // camera behind A.
            Vector3 back;
            mathVector_Negate3(&back, facing);
            SetShotFrame(s, 60, -90, Over2Tan(sA, t22), Over2Tan(sA * 0.2f, t22), mid, hA, back);
            break;
        }
        case 8:
        case 9: {
            Vector3 ahead;
            // Types 8 and 9 differ only in the near look point, which is moved ahead of the head
            // or behind it by the same amount.
            mathVector_Scale3(&ahead, facing, type == 8 ? sA * 0.2f : -sA * 0.2f);
            Vector3 ln;
            mathVector_Add3(&ln, hA, ahead);
            SetShotFrame(s, 45, 0, far16, near16, mid, ln, base);
            break;
        }
        default: break;
    }
}

// Fills the cached setup of one type from where the targets stand now. The positions noted at the
// end let SetShot tell later whether the setup still fits.
void SimCamera::ComputeSetup(uint32_t type)
{
    if (!STD_ASSERT(type < SIMCAMERA_NUM_SHOTS)) return;
    if (!STD_ASSERT(pTargetA)) return;
    SimCameraShotSetup* s = &aShotSetups[type];
    // Type 0 frames nothing: its setup keeps what it held.
    if (pTargetB) ComputeTwoShot(type, s);
    else ComputeOneShot(type, s);
    s->bValid = 1;
    s->posA = pTargetA->matrix.pos;
    s->posB = pTargetB ? pTargetB->matrix.pos : Vector3{};
}

// Refreshes the cached setup only. A glide under way keeps its end points, which were copied out
// by SetShot, so the new framing shows from the next SetShot on.
void SimCamera::RecomputeShot(uint32_t type)
{
    if (mode != SIMCAMERA_MODE_SHOT || type >= SIMCAMERA_NUM_SHOTS || !pTargetA) return;
    ComputeSetup(type);
}

void SimCamera::SetupCutscene(GameThing* pA, GameThing* pB, uint32_t playerGUID)
{
    // A thing in no place of the world (carried in a pack) has nothing to
    // frame: as a missing one, it starts no cutscene, and a B of that kind
    // leaves a one-target shot.
    if (!pA || !pA->GetSector()) return;
    if (pB && !pB->GetSector()) pB = nullptr;
    // Must come before the targets are stored, because opening a cutscene clears them.
    BeginCutscene(playerGUID);
    // A remote player's cutscene is framed on that player's machine, through
    // the network session's camera messages: the host's camera of that
    // player keeps the targets the shots carry.
    const int remote = RemoteSlot(playerGUID);
    if (remote >= 0) {
        SimCamera* c = netSession.Player(remote).pCamera;
        if (!STD_ASSERT(c)) return;
        c->pTargetA = pA;
        c->pTargetB = pB;
        c->targetAGUID = pA->guid;
        c->targetBGUID = pB ? pB->guid : 0;
        return;
    }
    pTargetA = pA;
    pTargetB = pB;
    targetAGUID = pA->guid;
    targetBGUID = pB ? pB->guid : 0;
    // The position test in SetShot cannot tell one pair from another that stands on the same
    // spots, so setups of the previous targets are discarded here.
    for (SimCameraShotSetup& s : aShotSetups) s.bValid = 0;
    savedFov = fov;
    // Opens on type 6, variant 1, the third distance, unmirrored, with a 100 ms glide.
    SetShot(6, 1, 2, 0, 100, 0);
}

// Picks a framing and starts the glide to it from wherever the camera is. An index outside the
// tables is ignored. So is a duration above 0x7FFFFFFF, which would turn negative when stored as a
// signed time.
void SimCamera::SetShot(uint32_t type, uint32_t variant, uint32_t distanceIndex, uint32_t bMirror, uint32_t ms,
                        uint32_t playerGUID)
{
    // The tables hold ten types, five variants and five distances; the values
    // may come from a script or a peer.
    if (type >= SIMCAMERA_NUM_SHOTS || variant >= SIMCAMERA_NUM_SHOT_VARIANTS ||
        distanceIndex >= SIMCAMERA_NUM_SHOT_DISTANCES || ms > 0x7FFFFFFFu)
        return;
    const int remote = RemoteSlot(playerGUID);
    if (remote >= 0) {
        if (const SimCamera* c = netSession.Player(remote).pCamera)
            netSession.SendCameraShot(playerGUID, type, variant, distanceIndex, bMirror, c, ms,
                                   static_cast<uint32_t>(remote));
        return;
    }
    if (mode != SIMCAMERA_MODE_SHOT) return;
    // A cutscene entered without targets has nothing to frame.
    if (!pTargetA) return;
    if (type == 0) {
        // No framing: the camera holds where it is.
        shotType = 0;
        // UpdateShot returns at once for type 0, so the matrix stays as it is and no old glide
        // carries on.
        shotTimeLeft = shotTimeTotal = 0;
        return;
    }
    SimCameraShotSetup& s = aShotSetups[type];
    // A cached setup serves until a target has moved more than one unit: 0.8 reuses it, 1.5 builds
    // it anew. Only positions are compared; RecomputeShot refreshes a setup on request.
    if (!s.bValid || mathVector_Distance3(pTargetA->matrix.pos, s.posA) > 1.0f ||
        (pTargetB && mathVector_Distance3(pTargetB->matrix.pos, s.posB) > 1.0f))
        ComputeSetup(type);

    const float dist = s.distances[distanceIndex];
    // Near can exceed far, as when a pair stands very close together, so the bounds are sorted
    // before the clamp.
    const float lo = std::fmin(s.nearDistance, s.farDistance), hi = std::fmax(s.nearDistance, s.farDistance);
    const float d = Clamp(dist, lo, hi);
    const float span = s.farDistance - s.nearDistance;
    // Share of the way from the near to the far look point. Near 10, far 50 and distance 30 give
    // 0.5. Distance 100 is cut to 50 and gives 1, while the eye below still goes out the full 100.
    const float t = span != 0.0f ? (d - s.nearDistance) / span : 0.0f;
    // Taken from the present look point, and the eye from the present position, so a shot called
    // in the middle of another's glide goes on without a jump.
    shotLookStart = lookPoint;
    shotLookEnd = Lerp(s.lookNear, s.lookFar, t);

    Vector3 dir = s.direction;
    // Mirrored before z is set, so the camera changes sides but keeps the height of its variant.
    if (bMirror) mathVector_Negate3(&dir);
    // For a level direction (1, 0) variant 3 gives (1, 0, 0.5), which normalises to about (0.89,
    // 0, 0.45).
    dir.z = SIMCAMERA_VARIANT_HEIGHT[variant];
    mathVector_Normalize3(&dir);
    shotEyeStart = position;
    Vector3 out;
    mathVector_Scale3(&out, dir, dist);
    mathVector_Add3(&shotEyeEnd, shotLookEnd, out);

    shotFovStart = fov;
    targetFov = ClampFov(s.fov);
    flags |= SIMCAMERA_FLAG_ZOOMSTEP;
    shotTimeTotal = shotTimeLeft = static_cast<int32_t>(ms);
    shotType = type;
    shotVariant = variant;
    shotDistance = distanceIndex;
    shotMirror = bMirror ? 1 : 0;
    shotPlayerGUID = playerGUID;
    // Takes the first step at once, so the matrix already belongs to the new shot on return; with
    // a duration of 0 that step goes straight to the end.
    Update();
}

void SimCamera::UpdateShot()
{
    if (shotType == 0) return;
    // A target A that is gone, or taken out of the world into a pack, freezes
    // the camera; a B that is gone leaves a one-target shot.
    if (!pTargetA || (targetAGUID && !gameThing_FindByGUID(targetAGUID)) || !pTargetA->GetSector()) return;
    if (targetBGUID && !gameThing_FindByGUID(targetBGUID)) {
        pTargetB = nullptr;
        targetBGUID = 0;
    }

    Vector3 look = shotLookEnd, eye = shotEyeEnd;
    if (shotTimeLeft > 0 && shotTimeTotal > 0) {
        const float f = static_cast<float>(shotTimeTotal - shotTimeLeft) / static_cast<float>(shotTimeTotal);
        // Cosine ease, slow at both ends: a quarter of the time gives (1 - 0.707) / 2 = 0.146,
        // half gives 0.5.
        const float e = (1.0f - Cos(180.0f * f)) * 0.5f;
        look = Lerp(shotLookStart, shotLookEnd, e);
        eye = Lerp(shotEyeStart, shotEyeEnd, e);
        // The field of view eases with the glide.
        fov = shotFovStart + (targetFov - shotFovStart) * e;
        if (pRenderCamera) pRenderCamera->SetFov(fov);
        // Lowered after use, so the first frame of a glide draws exactly the start. When it
        // reaches 0, the next frame takes the end points, and ZoomStep closes what is left of the
        // field of view.
        shotTimeLeft -= static_cast<int32_t>(stdClock.realDelta);
        if (shotTimeLeft < 0) shotTimeLeft = 0;
    }
    // Kept for the next SetShot, which starts its glide from here.
    lookPoint = look;
    pLookSector = LocateFrom(pTargetA->GetSector(), look);
    if (!STD_ASSERT(pTargetA->GetSector()) || !STD_ASSERT(pLookSector)) return;

    Vector3 toEye;
    mathVector_Subtract3(&toEye, eye, look);
    const float len = mathVector_Normalize3(&toEye);
    // With eye and look point in one place there is no direction to trace. Otherwise the ray runs
    // from the look point outwards and the nearest surface pulls the eye in to it; things do not
    // block a shot.
    if (len > 0.0f) {
        SimCollision query;
    query.Reset();
        query.flags = SIMCOLLISION_SURFACES;
        query.TraceRay(pLookSector, look, toEye, len);
        while (SimCollisionHit* pHit = query.PopNearestHit()) {
            if (pHit->flags & SIMCOLLISION_HIT_SURFACE) {
                eye = pHit->point;
                break;
            }
        }
    }
    position = eye;
    positionCopy = eye;
    mathMatrix_LookAt(&matrix, eye, look, 0.0f);
    matrix.pos = eye;
    // The angles are read back from the matrix, so a change of mode or a recorded keyframe starts
    // from the view on screen.
    mathMatrix_ToAngles(matrix, &angles);
}

// --- targets -------------------------------------------------------------------

void SimCamera::SetTarget(GameThing* pThing)
{
    if (!pThing) return;
    pPrevTarget = pTarget;
    pTarget = pThing;
    // A blend towards the former target ends here; a new one is set up below only when blending is
    // on and the two targets are near each other.
    targetBlendTime = 0;
    if (pThing->GetSector()) pInSector = pThing->GetSector();
    bSlewStarted = 0;
    bSlewDone = 0;
    // The new target's facing is taken as known, so switching does not look like a turn to
    // AutoSlew.
    slewFacing = pThing->matrix.y;
    if (bTargetBlend && pPrevTarget && pPrevTarget != pThing &&
        mathVector_Distance3(pPrevTarget->matrix.pos, pThing->matrix.pos) <= SIMCAMERA_BLEND_RANGE) {
        targetBlendStart = pPrevTarget->matrix.pos;
        // Raised by the same lookHeight as the end point in UpdateThirdPerson, so the blend does
        // not dip towards the old target's feet.
        targetBlendStart.z += lookHeight;
        targetBlendTime = 100;
    }
}

void SimCamera::ClearTargets()
{
    pTarget = pPrevTarget = nullptr;
    pTargetA = pTargetB = nullptr;
    targetAGUID = targetBGUID = 0;
}

// Drops the plain pointers to a thing that is going away. It compares addresses without following
// them. pTarget has no GUID check like the shot targets, so without this call the orbit would go
// on reading the thing.
void SimCamera::ForgetThing(GameThing* pThing)
{
    if (!pThing) return;
    if (pTarget == pThing) pTarget = nullptr;
    if (pPrevTarget == pThing) pPrevTarget = nullptr;
    if (pTargetA == pThing) pTargetA = nullptr;
    if (pTargetB == pThing) pTargetB = nullptr;
}

// --- modes ---------------------------------------------------------------------

void SimCamera::RunThirdPersonEntry(GameThing* pFocus)
{
    pFocus->renderFlags &= ~(SIMCAMERA_RENDER_HIDDEN | SIMCAMERA_RENDER_FADED);
    SetTarget(pFocus);
    angles.pitch = 330.0f;
    fov = targetFov = 80.0f;
    if (pRenderCamera) pRenderCamera->SetFov(fov);
    distance = desiredDistance = minDistance;
    cui_UpdateViewport();
    uiCursor_Show();
    mode = SIMCAMERA_MODE_THIRDPERSON;
}

void SimCamera::SetThirdPerson()
{
    if (mode == SIMCAMERA_MODE_THIRDPERSON) return;
    pfnUpdate = &SimCamera::UpdateThirdPerson;
    // With no focus the mode is left unchanged, so a later call gets past the test above and can
    // finish the entry.
    if (GameThing* pFocus = GetCurrentFocus()) RunThirdPersonEntry(pFocus);
}

// Refused without a focus or with a dead one, leaving the present mode untouched. The body is
// hidden because the eye sits at its head; RunThirdPersonEntry shows it again.
void SimCamera::SetFirstPerson()
{
    if (mode == SIMCAMERA_MODE_FIRSTPERSON) return;
    GameThing* pFocus = GetCurrentFocus();
    if (!pFocus || gameActor_IsDead(pFocus)) return;
    pfnUpdate = &SimCamera::UpdateFirstPerson;
    pFocus->renderFlags |= SIMCAMERA_RENDER_HIDDEN;
    uiCursor_Hide();
    mode = SIMCAMERA_MODE_FIRSTPERSON;
}

void SimCamera::SetFreeMode()
{
    pfnUpdate = &SimCamera::UpdateFree;
    GameActor* pControl = GetCurrentControl();
    if (STD_ASSERT(pControl)) pControl->renderFlags &= ~SIMCAMERA_RENDER_HIDDEN;
    uiCursor_Show();
    mode = SIMCAMERA_MODE_FREE;
}

// Sets the camera up for a world: behind the controlled actor when there is one, else free in the
// first sector.
void SimCamera::PlaceAtSceneStart(GameWorld* pWorld)
{
    if (!STD_ASSERT(pWorld)) return;
    GameSector* pFirst = pWorld->numSectors && pWorld->aSectors ? &pWorld->aSectors[0] : nullptr;
    GameActor* pControl = GetCurrentControl();
    if (!pControl) {
        pfnUpdate = &SimCamera::UpdateFree;
        mode = SIMCAMERA_MODE_FREE;
        pInSector = pFirst;
        return;
    }
    // Has to come before SetTarget, since it would wipe the target and the sector again.
    Reset();
    SetTarget(pControl);
    angles.pitch = 330.0f;
    angles.yaw = mathAngle_Wrap360(ThingYaw(pControl) + 360.0f);
    pControl->renderFlags &= ~SIMCAMERA_RENDER_HIDDEN;
    // An actor that is in no sector yet leaves pInSector empty; the first sector then gives Update
    // a place to search from.
    if (!pInSector) pInSector = pFirst;
}

void SimCamera::BeginCutscene(uint32_t playerGUID)
{
    // A shot for a remote player's actor goes to that player with the
    // network session's camera messages.
    if (RemoteSlot(playerGUID) >= 0) return;
    // Already in a shot: the targets and the running glide are left alone.
    if (mode == SIMCAMERA_MODE_SHOT) return;
    if (GameActor* pControl = GetCurrentControl())
        pControl->renderFlags &= ~(SIMCAMERA_RENDER_HIDDEN | SIMCAMERA_RENDER_FADED);
    // The cutscene takes the screen: advancement ends as accepted, then the
    // bar's panes close.
    cuiAdvancement_Close(1);
    cuiStatusBar_CloseAll();
    uiCursor_Hide();
    pfnUpdate = &SimCamera::UpdateShot;
    pTargetA = pTargetB = nullptr;
    targetAGUID = targetBGUID = 0;
    shotType = 0;
    // Start and end are both the present view, so nothing moves until a shot is chosen.
    shotLookStart = shotLookEnd = lookPoint;
    shotEyeStart = shotEyeEnd = position;
    mode = SIMCAMERA_MODE_SHOT;
    // Stays set through shots and paths; EndCutscene takes it off.
    if (pRenderCamera) pRenderCamera->flags |= RENDER_CAMERA_FULLDETAIL;
}

// Closes a shot or path and returns to the orbit behind the controlled actor. In the other modes
// it does nothing, so an extra call is harmless to them.
void SimCamera::EndCutscene(uint32_t playerGUID)
{
    const int remote = RemoteSlot(playerGUID);
    if (remote >= 0) {
        netSession.SendCameraEnd(static_cast<uint32_t>(remote), 1);
        return;
    }
    if (mode != SIMCAMERA_MODE_PATH && mode != SIMCAMERA_MODE_SHOT) return;
    if (GameActor* pControl = GetCurrentControl()) angles.yaw = mathAngle_Wrap360(ThingYaw(pControl) + 360.0f);
    // The status bar the cutscene closed comes back with the player's control.
    cuiStatusBar_ReopenMenu();
    uiCursor_Show();
    if (pRenderCamera) pRenderCamera->flags &= ~RENDER_CAMERA_FULLDETAIL;
    pfnUpdate = &SimCamera::UpdateThirdPerson;
    if (GameThing* pFocus = GetCurrentFocus()) RunThirdPersonEntry(pFocus);
}

// --- turning and zoom ------------------------------------------------------------

void SimCamera::AddPitch(float d)
{
    // Adds to a turning speed and not to the angle; UpdateThirdPerson applies it over time until
    // ResetPitchYaw. With a limit of 90, a speed of 80 plus 20 stays at 90.
    pitchSpeed = Clamp(pitchSpeed + d, -pitchSpeedLimit, pitchSpeedLimit);
}

// Moves the angle at once, without the speed, but within the same limits as the orbit.
void SimCamera::MouseLookPitch(float delta)
{
    angles.pitch = mathAngle_Wrap360(Clamp(angles.pitch + delta, minPitch, maxPitch));
}

void SimCamera::AddYaw(float d)
{
    yawSpeed = Clamp(yawSpeed + d, -yawSpeedLimit, yawSpeedLimit);
}

void SimCamera::ResetPitchYaw()
{
    pitchSpeed = yawSpeed = 0.0f;
}

void SimCamera::AddDistanceScale(float delta)
{
    SetDistanceScale(distanceScale + delta);
}

void SimCamera::SetDistanceScale(float scale)
{
    distanceScale = Clamp(scale, 0.1f, 1.0f);
    // Only a NaN differs from itself. It passes through Clamp, and left here it would spread to
    // the distance and the matrix.
    if (!(distanceScale == distanceScale)) distanceScale = 1.0f;
}

void SimCamera::SetDesiredDistance(float d)
{
    // In third person this lasts only until UpdateThirdPerson derives the distance from the pitch
    // again.
    desiredDistance = d * distanceScale;
    flags |= SIMCAMERA_FLAG_ZOOMSTEP;
}

void SimCamera::SetFov(float degrees)
{
    // Both values are set, so ZoomStep finds no difference and the change is immediate.
    // SetTargetFov leaves it to the next zoom step or to a shot's glide.
    fov = targetFov = ClampFov(degrees);
    if (pRenderCamera) pRenderCamera->SetFov(fov);
}

void SimCamera::SetTargetFov(float degrees)
{
    targetFov = ClampFov(degrees);
    flags |= SIMCAMERA_FLAG_ZOOMSTEP;
}

void SimCamera::SetAngles(const Angles3& a)
{
    angles.pitch = mathAngle_Wrap360(a.pitch);
    angles.roll = mathAngle_Wrap360(a.roll);
    angles.yaw = mathAngle_Wrap360(a.yaw);
}

void SimCamera::SetYawFromThing(const GameThing* pThing, float offset)
{
    // The half turn makes the camera look against the thing's heading: with offset 0 and a thing
    // at yaw 90 the camera gets 270.
    if (pThing) angles.yaw = mathAngle_Wrap360(ThingYaw(pThing) + offset + 180.0f);
}

void SimCamera::SetPitchFromThing(const GameThing* pThing, float offset)
{
    if (pThing) angles.pitch = mathAngle_Wrap360(ThingPitch(pThing) + offset);
}

// Derives the position from angles, look point and distance, as the orbit does but without a
// collision sweep. LookAtLookPoint goes the other way and derives the angles from the position.
void SimCamera::PlaceBehindLookPoint()
{
    mathMatrix_FromAnglesPos(&matrix, angles, lookPoint);
    Vector3 offset;
    mathVector_Scale3(&offset, matrix.y, distance);
    mathVector_Subtract3(&matrix.pos, lookPoint, offset);
    position = matrix.pos;
}

void SimCamera::LookAtLookPoint()
{
    mathMatrix_LookAt(&matrix, position, lookPoint, 0.0f);
    mathMatrix_ToAngles(matrix, &angles);
}

void SimCamera::SetViewAngles()
{
    // Changes no angle; it only makes the next Update run ZoomStep.
    flags |= SIMCAMERA_FLAG_ZOOMSTEP;
}

// --- screen effects -------------------------------------------------------------

SimCameraEffect* SimCamera::FreeSlot()
{
    // A handle of 0 marks a free slot, which is why the handle counter skips 0 when it wraps.
    for (SimCameraEffect& e : aEffects)
        if (e.handle == 0) return &e;
    return nullptr;
}

// Starts a fade or flash and returns its handle, or 0 when all slots are taken.
uint32_t SimCamera::AddEffect(uint32_t kind, float from, float to, uint32_t ms, uint32_t colorOrReturn, int bReturn)
{
    SimCameraEffect* e = FreeSlot();
    if (!e) return 0;
    *e = SimCameraEffect{};
    e->kind = kind;
    // A returning effect spends half its time each way: 1000 ms gives 500 out, and UpdateEffects
    // then adds another 500 back.
    const uint32_t d = bReturn ? ms / 2 : ms;
    e->endTime = stdClock.realTime + d;
    e->durationOrColor = d;
    e->startValue = e->curValue = from;
    e->endValue = to;
    // The rate divides by the (possibly halved) duration: a returning effect
    // of 1 ms has a duration of 0.
    e->rate = d ? (to - from) / static_cast<float>(d) : 0.0f;
    // returnOrColor has two meanings: for a fade it is the return mark, for a flash the colour,
    // whose return mark is in flashReturn. UpdateEffects reads them the same way.
    if (kind == SIMCAMERA_EFFECT_FADE) {
        e->returnOrColor = bReturn ? 1 : 0;
    } else {
        e->returnOrColor = colorOrReturn;
        e->flashReturn = bReturn ? 1 : 0;
    }
    e->handle = nextEffectHandle++;
    if (nextEffectHandle == 0) nextEffectHandle = 1;
    return e->handle;
}

uint32_t SimCamera::AddFade(float from, float to, uint32_t ms, int bReturn)
{
    // A level of 255 leaves the picture untouched and 0 covers it fully, the opposite sense to a
    // flash.
    return AddEffect(SIMCAMERA_EFFECT_FADE, from, to, ms, 0, bReturn);
}

uint32_t SimCamera::AddFlash(float from, float to, uint32_t ms, uint32_t color, int bReturn)
{
    return AddEffect(SIMCAMERA_EFFECT_FLASH, from, to, ms, color, bReturn);
}

uint32_t SimCamera::AddFilter(uint32_t ms, uint32_t color)
{
    SimCameraEffect* e = FreeSlot();
    if (!e) return 0;
    *e = SimCameraEffect{};
    e->kind = SIMCAMERA_EFFECT_FILTER;
    e->endTime = stdClock.realTime + ms;
    // For a filter this field holds the colour, where fades and flashes keep their duration.
    e->durationOrColor = color;
    e->handle = nextEffectHandle++;
    if (nextEffectHandle == 0) nextEffectHandle = 1;
    return e->handle;
}

void SimCamera::ClearAllEffects()
{
    for (SimCameraEffect& e : aEffects) e = SimCameraEffect{};
    simCamera_effects.fadeLevel = 255.0f;
    simCamera_effects.flashLevel = 0.0f;
    simCamera_effects.bFilterOn = 0;
    simCamera_effects.filterPhase = 0.0f;
}

// Advances the slots and combines them into the shared screen state: the lowest fade and the
// highest flash win, and among filters the last running one in slot order.
void SimCamera::UpdateEffects()
{
    const uint32_t now = stdClock.realTime;
    const float delta = static_cast<float>(stdClock.realDelta);
    float fade = 255.0f, flash = 0.0f;
    uint32_t flashColor = 0, bFilter = 0, filterColor = 0;
    bool bSawFade = false, bSawFlash = false;

    for (SimCameraEffect& e : aEffects) {
        if (e.handle == 0) continue;
        // The signed difference stays right when the 32-bit clock wraps: an end of 5 seen from
        // 0xFFFFFFFB is 10 ahead.
        const bool bRunning = static_cast<int32_t>(e.endTime - now) > 0;
        switch (e.kind) {
            case SIMCAMERA_EFFECT_FADE: {
                bSawFade = true;
                if (bRunning) {
                    e.curValue += delta * e.rate;
                    if (e.curValue < fade) fade = e.curValue;
                    break;
                }
                // The last frame uses the exact end value and not the running sum, so uneven frame
                // times leave no error.
                if (e.endValue < fade) fade = e.endValue;
                // Copied and cleared before the return half is added, so a slot is sure to be
                // free. The new effect lands in this slot or an earlier one and waits for the next
                // update; it has a new handle, so the caller's old one no longer names it.
                const SimCameraEffect done = e;
                e = SimCameraEffect{};
                if (done.returnOrColor) AddEffect(SIMCAMERA_EFFECT_FADE, done.endValue, done.startValue,
                                                  done.durationOrColor, 0, 0);
                break;
            }
            case SIMCAMERA_EFFECT_FLASH: {
                bSawFlash = true;
                if (bRunning) {
                    e.curValue += delta * e.rate;
                    if (e.curValue > flash) {
                        flash = e.curValue;
                        flashColor = e.returnOrColor;
                    }
                    break;
                }
                if (e.endValue > flash) {
                    flash = e.endValue;
                    flashColor = e.returnOrColor;
                }
                const SimCameraEffect done = e;
                e = SimCameraEffect{};
                if (done.flashReturn) AddEffect(SIMCAMERA_EFFECT_FLASH, done.endValue, done.startValue,
                                                done.durationOrColor, done.returnOrColor, 0);
                break;
            }
            case SIMCAMERA_EFFECT_FILTER:
                if (bRunning) {
                    bFilter = 1;
                    filterColor = e.durationOrColor;
                } else {
                    e = SimCameraEffect{};
                }
                break;
            default: e = SimCameraEffect{}; break;
        }
    }
    // Written only when a fade was seen, so the level of a finished fade persists and a screen
    // faded out stays dark. The filter below is written on each update and vanishes with its slot.
    if (bSawFade) simCamera_effects.fadeLevel = fade;
    if (bSawFlash) {
        simCamera_effects.flashLevel = flash;
        simCamera_effects.flashColor = flashColor;
    }
    simCamera_effects.bFilterOn = bFilter;
    simCamera_effects.filterColor = filterColor;
}

// Draws the filter first, then the flash, then the fade, so a fade covers the other two.
void SimCamera::DrawEffects()
{
    SimCameraScreenEffects& fx = simCamera_effects;
    const float rect[4] = {0.0f, 0.0f, static_cast<float>(renderOptions.screenWidth),
                           static_cast<float>(renderOptions.screenHeight)};
    const float uvs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    float texMatrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

    if (fx.bFilterOn) {
        const RenderLightStyle& style = renderMain_aLightStyles[1];
        const float intensity = style.bOn ? style.intensity : 0.0f;
        // The second light style dims the filter by up to a quarter when its intensity is 1: 1 -
        // 0.25 = 0.75.
        const float k = 1.0f - 0.25f * intensity;
        const float r = static_cast<float>((fx.filterColor >> 16) & 0xFF) * k;
        const float g = static_cast<float>((fx.filterColor >> 8) & 0xFF) * k;
        const float b = static_cast<float>(fx.filterColor & 0xFF) * k;
        texMatrix[10] = fx.filterPhase;
        funcDraw_ScreenFace(nullptr, rect, uvs, PackColor(k * 255.0f, r, g, b), texMatrix);
        // Cleared again because the flash and fade share this matrix and must not be shifted. The
        // phase grows with each draw, not with time.
        texMatrix[10] = 0.0f;
        fx.filterPhase += 0.02f;
    }
    if (fx.flashLevel > 0.0f) {
        // The colour is scaled along with the alpha: level 127.5 halves a channel of 200 to 100.
        const float k = fx.flashLevel / 255.0f;
        const float r = static_cast<float>((fx.flashColor >> 16) & 0xFF) * k;
        const float g = static_cast<float>((fx.flashColor >> 8) & 0xFF) * k;
        const float b = static_cast<float>(fx.flashColor & 0xFF) * k;
        funcDraw_ScreenFace(simCamera_pFlashMaterial, rect, uvs, PackColor(fx.flashLevel, r, g, b), texMatrix);
    }
    if (fx.fadeLevel < 255.0f) {
        // The fade level turned into cover: 55 gives 200 in all four channels.
        const float a = 255.0f - fx.fadeLevel;
        funcDraw_ScreenFace(simCamera_pFadeMaterial, rect, uvs, PackColor(a, a, a, a), texMatrix);
    }
}

// --- paths ---------------------------------------------------------------------

void SimCamera::TakeKeyframe(const SimCameraKeyframe& k)
{
    position = k.position;
    positionCopy = k.position;
    SetAngles(k.angles);
}

// Path time only runs forward, so zero, negative, NaN and infinite speeds are refused.
bool simCamera_IsPathSpeed(float speed) { return std::isfinite(speed) && speed > 0.0f; }

int SimCamera::PlayPath(uint32_t param, const char* pName, float speed, uint32_t scriptGUID,
                        uint32_t startKeyframe, float fovDegrees)
{
    if (!simCamera_IsPathSpeed(speed)) return 0;
    // The cutscene is opened before the file is read. When the read fails the return is 0 and the
    // camera is left in shot mode, which EndCutscene closes.
    if (mode != SIMCAMERA_MODE_SHOT) BeginCutscene(0);
    if (!ReadPath(pName)) return 0;
    return PlayLoadedPath(param, speed, scriptGUID, startKeyframe, fovDegrees);
}

int SimCamera::PlayLoadedPath(uint32_t param, float speed, uint32_t scriptGUID, uint32_t startKeyframe,
                              float fovDegrees)
{
    if (!simCamera_IsPathSpeed(speed)) return 0;
    // A start past the last keyframe falls back to the first. The path time begins at that
    // keyframe's own start, so the earlier part is skipped.
    curKeyframe = startKeyframe < numKeyframes ? startKeyframe : 0;
    pathSpeed = speed;
    pathTime = numKeyframes ? aKeyframes[curKeyframe].start : 0.0f;
    pathScriptGUID = scriptGUID;
    pathParam = param;
    if (numKeyframes == 0) return 0;
    SetFov(fovDegrees);
    pfnUpdate = &SimCamera::UpdatePath;
    mode = SIMCAMERA_MODE_PATH;
    return 1;
}

// Ends a path early and leaves the camera in shot mode. The script is told last, so if it answers
// by starting something new, the lines above do not overwrite it.
void SimCamera::SkipPath()
{
    pfnUpdate = &SimCamera::UpdateShot;
    curKeyframe = numKeyframes;
    mode = SIMCAMERA_MODE_SHOT;
    NotifyPathEnded(pathScriptGUID, pathParam);
}

void SimCamera::UpdatePath()
{
    if (numKeyframes == 0 || numKeyframes > SIMCAMERA_MAX_KEYFRAMES) return;
    if (pathTime > pathLength) return;  // rests where it stopped; the end was told once
    // Path time is measured in distance, so the speed is in world units per second.
    pathTime += stdClock.realDeltaSec * pathSpeed;
    if (pathTime <= pathLength) {
        // The editor may leave the cursor one past the last keyframe; it must be a real index
        // before the array is read. The loop then steps over as many segments as the frame
        // covered.
        if (curKeyframe >= numKeyframes) curKeyframe = 0;
        while (curKeyframe + 1 < numKeyframes && pathTime >= aKeyframes[curKeyframe + 1].start) ++curKeyframe;
        const SimCameraKeyframe& k = aKeyframes[curKeyframe];
        // Place within the segment, 0 to 1: start 20, a segment of 40 (scale 0.025) and time 30
        // give 0.25. The coefficients from FitKeyframe are made for this range.
        const float u = (pathTime - k.start) * k.timeScale;
        const float u2 = u * u, u3 = u2 * u;
        for (int i = 0; i < 3; ++i) {
            position[i] = k.position[i] + u * k.p1[i] + u2 * k.p2[i] + u3 * k.p3[i];
            angles[i] = mathAngle_Wrap360(k.angles[i] + u * k.a1[i] + u2 * k.a2[i] + u3 * k.a3[i]);
        }
        positionCopy = position;
    } else {
        // Ends exactly on the last keyframe, however far the frame's step went past it.
        TakeKeyframe(aKeyframes[numKeyframes - 1]);
        NotifyPathEnded(pathScriptGUID, pathParam);
    }
    BuildMatrixFromAngles();
}

// Gives each keyframe the distance covered up to it: points at 0, 30 and 70 on a line start at 0,
// 30 and 70, and the length is 70.
void SimCamera::RetimePath()
{
    pathLength = 0.0f;
    if (numKeyframes == 0) return;
    aKeyframes[0].start = 0.0f;
    for (uint32_t i = 1; i < numKeyframes && i < SIMCAMERA_MAX_KEYFRAMES; ++i) {
        pathLength += mathVector_Distance3(aKeyframes[i - 1].position, aKeyframes[i].position);
        aKeyframes[i].start = pathLength;
    }
}

// Fits the cubic from keyframe i to the next. It reads the keyframe before and the one after the
// pair for the tangents. The last keyframe has no segment and is left alone.
void SimCamera::FitKeyframe(uint32_t i)
{
    if (i + 1 >= numKeyframes || i + 1 >= SIMCAMERA_MAX_KEYFRAMES) return;
    SimCameraKeyframe& k = aKeyframes[i];
    const Vector3& p0 = k.position;
    const Vector3& p1 = aKeyframes[i + 1].position;
    Vector3 d;
    mathVector_Subtract3(&d, p1, p0);
    const float len = mathVector_Length3(d);
    // Two keyframes in one place would divide by zero. RetimePath gives them the same start, so
    // UpdatePath steps past that segment without evaluating it.
    if (!(len > 0.0f)) return;
    Vector3 dir;
    mathVector_Scale3(&dir, d, 1.0f / len);
    k.timeScale = 1.0f / len;

    // A tangent stays zero where there is no neighbour, so a path starts and ends with the camera
    // at rest.
    Vector3 t0 = {}, t1 = {};
    if (i > 0) {
        Vector3 in;
        mathVector_Subtract3(&in, p0, aKeyframes[i - 1].position);
        mathVector_Normalize3(&in);
        // The mean of the incoming and outgoing directions, scaled to this segment's length, so
        // the path bends through the keyframe without a corner.
        mathVector_Add3(&t0, dir, in);
        mathVector_Scale3(&t0, 0.5f * len);
    }
    const bool bHasNext2 = i + 2 < numKeyframes;
    if (bHasNext2) {
        Vector3 out;
        mathVector_Subtract3(&out, aKeyframes[i + 2].position, p1);
        mathVector_Normalize3(&out);
        mathVector_Add3(&t1, dir, out);
        mathVector_Scale3(&t1, 0.5f * len);
    }
    // With these terms the curve is p0 at u = 0 and p0 + d at u = 1, with slopes t0 and t1. On a
    // straight run with d = 10 and both tangents 10, p2 is 30 - 10 - 20 = 0 and p3 is 0, leaving
    // an even glide.
    for (int a = 0; a < 3; ++a) {
        k.p1[a] = t0[a];
        k.p2[a] = 3.0f * d[a] - t1[a] - 2.0f * t0[a];
        k.p3[a] = -2.0f * d[a] + t0[a] + t1[a];
    }

    // Differences are wrapped so that a turn over the 360 mark, such as from 350 to 10, is not
    // taken as a swing of -340.
    auto wrapped = [](const Angles3& to, const Angles3& from) {
        Angles3 r = {to.pitch - from.pitch, to.roll - from.roll, to.yaw - from.yaw};
        mathAngle_Wrap3(&r);
        return r;
    };
    const Angles3 dA = wrapped(aKeyframes[i + 1].angles, k.angles);
    Angles3 s0 = {}, s1 = {};
    if (i > 0) {
        // Half the turn between the two neighbours of the keyframe, the angle counterpart of the
        // position tangent.
        s0 = wrapped(aKeyframes[i + 1].angles, aKeyframes[i - 1].angles);
        for (int a = 0; a < 3; ++a) s0[a] *= 0.5f;
    }
    if (bHasNext2) {
        s1 = wrapped(aKeyframes[i + 2].angles, k.angles);
        for (int a = 0; a < 3; ++a) s1[a] *= 0.5f;
    }
    for (int a = 0; a < 3; ++a) {
        k.a1[a] = s0[a];
        k.a2[a] = 3.0f * dA[a] - s1[a] - 2.0f * s0[a];
        k.a3[a] = -2.0f * dA[a] + s0[a] + s1[a];
    }
}

namespace {
// All segments are refitted after an edit, because one keyframe shapes the curves on both sides of
// it and shifts the start times of those after it.
void RefitAll(SimCamera* c)
{
    c->RetimePath();
    for (uint32_t i = 0; i < c->numKeyframes; ++i) c->FitKeyframe(i);
}
}  // namespace

// Stores the present view at the cursor: at the end it appends, elsewhere it replaces. The cursor
// moves on in both cases, so repeated calls at the end record a path in order.
int SimCamera::AddKeyframe()
{
    // A cursor beyond the end would leave a gap of unset keyframes, so it is refused along with a
    // full array.
    if (curKeyframe >= SIMCAMERA_MAX_KEYFRAMES || curKeyframe > numKeyframes) return 0;
    const uint32_t index = curKeyframe;
    SimCameraKeyframe& k = aKeyframes[index];
    k.position = position;
    k.angles = angles;
    if (index == numKeyframes) {
        ++numKeyframes;
        ++curKeyframe;
        Message("Appended keyframe #%d at (%f,%f,%f)", static_cast<int>(index), k.position.x, k.position.y,
                k.position.z);
    } else {
        Message("Replaced keyframe #%d at (%f,%f,%f)", static_cast<int>(index), k.position.x, k.position.y,
                k.position.z);
        ++curKeyframe;
    }
    Message("Angles (%f,%f,%f)", k.angles.pitch, k.angles.roll, k.angles.yaw);
    RefitAll(this);
    return 1;
}

// Puts the present view after the current keyframe; at the end that is the same as appending.
int SimCamera::InsertKeyframe()
{
    if (curKeyframe >= numKeyframes) return AddKeyframe();
    if (numKeyframes >= SIMCAMERA_MAX_KEYFRAMES) return 0;
    const uint32_t at = curKeyframe + 1;
    // The ranges overlap, so this must be memmove. With 5 keyframes and the cursor at 1, at is 2
    // and the 3 entries 2 to 4 move up to 3 to 5.
    std::memmove(&aKeyframes[at + 1], &aKeyframes[at], (numKeyframes - at) * sizeof(SimCameraKeyframe));
    ++numKeyframes;
    SimCameraKeyframe& k = aKeyframes[at];
    k.position = position;
    k.angles = angles;
    Message("Inserted keyframe #%d at (%f,%f,%f)", static_cast<int>(at), k.position.x, k.position.y, k.position.z);
    Message("Angles (%f,%f,%f)", k.angles.pitch, k.angles.roll, k.angles.yaw);
    // The cursor stays on the new keyframe, so the next insert goes after it.
    curKeyframe = at;
    RefitAll(this);
    return 1;
}

int SimCamera::DeleteKeyframe()
{
    if (numKeyframes == 0 || curKeyframe >= numKeyframes) {
        Message("--END OF PATH-- Can't delete.");
        return 0;
    }
    const uint32_t at = curKeyframe;
    // Closes the gap: with 5 keyframes and the cursor at 1, the 3 entries after it move down by
    // one.
    std::memmove(&aKeyframes[at], &aKeyframes[at + 1], (numKeyframes - at - 1) * sizeof(SimCameraKeyframe));
    Message("Delete frame %d.", static_cast<int>(at));
    --numKeyframes;
    RefitAll(this);
    // The same index now holds the following keyframe, or is the end position if the last one was
    // deleted. The camera moves there too.
    SelectKeyframe(static_cast<int>(at));
    return 1;
}

int SimCamera::SelectKeyframe(int n)
{
    if (n >= 0 && static_cast<uint32_t>(n) < numKeyframes) {
        TakeKeyframe(aKeyframes[n]);
        curKeyframe = static_cast<uint32_t>(n);
        Message("Current keyframe is %d.", n);
        return 1;
    }
    // One past the last keyframe is a valid cursor: the camera shows the last keyframe and
    // AddKeyframe appends.
    if (n >= 0 && static_cast<uint32_t>(n) == numKeyframes) {
        if (numKeyframes) TakeKeyframe(aKeyframes[numKeyframes - 1]);
        curKeyframe = numKeyframes;
        Message("-- At end of keyframes --");
        return 1;
    }
    Message("At end of track.");
    return 0;
}

void SimCamera::ClearPath()
{
    numKeyframes = 0;
    pathLength = 0.0f;
    pathTime = 0.0f;
    curKeyframe = 0;
    Message("Path cleared.\n");
}

void SimCamera::PlayEditedPath()
{
    // Plays from the cursor at the last used speed, with a script GUID of 0. No cutscene is opened
    // and no file is read.
    PlayLoadedPath(0, pathSpeed, 0, curKeyframe, 80.0f);
}

int SimCamera::WritePath(const char* pName)
{
    char path[SIMCAMERA_PATH_NAME_LEN];
    char temp[SIMCAMERA_PATH_NAME_LEN];
    const bool bNameOk = JoinPathName(pName, path);
    // A truncated temporary name could match some other file, so a name that does not fit with its
    // suffix is refused.
    if (!bNameOk || std::snprintf(temp, sizeof temp, "%s.tmp", path) >= static_cast<int>(sizeof temp)) {
        Message("Write to %s failed.", bNameOk ? path : (pName ? pName : ""));
        return 0;
    }
    const uint32_t count = numKeyframes <= SIMCAMERA_MAX_KEYFRAMES ? numKeyframes : SIMCAMERA_MAX_KEYFRAMES;
    // A path file holds at least one keyframe (the reader refuses any other
    // count), so an empty path is not written over one that plays.
    if (count == 0) {
        Message("Write to %s failed.", path);
        return 0;
    }
    StdByteWriter w;
    w.U32(count);
    w.F32(pathLength);
    for (uint32_t i = 0; i < count; ++i) WriteKeyframe(w, aKeyframes[i]);

    // Written beside the old file and renamed over it, so a failed write never
    // leaves half a path where a good one was.
    StdFileHandle h = stdFile_OpenPath(temp, "wb");
    if (!h) {
        Message("Write to %s failed.", path);
        return 0;
    }
    char tempOnDisk[STDFILE_PATH_LEN];
    // The rename and the delete need the path the file was really opened under, so it is asked
    // from the handle.
    stdFile_GetPath(h, tempOnDisk);
    // A short write or a failed flush counts as failure; either one keeps the temporary file from
    // replacing the old path.
    const bool bWritten = stdFile_Write(w.Data().data(), 1, w.Size(), h) == w.Size() && stdFile_Flush(h);
    stdFile_Close(h);
    char finalOnDisk[STDFILE_PATH_LEN];
    std::snprintf(finalOnDisk, sizeof finalOnDisk, "%s", tempOnDisk);
    const size_t len = std::strlen(finalOnDisk);
    // Removes the four characters of ".tmp" to get back the final name.
    if (len > 4) finalOnDisk[len - 4] = 0;
    // On failure only the temporary file is deleted, and the path file already there is kept.
    if (!bWritten || !platFile_Rename(tempOnDisk, finalOnDisk)) {
        platFile_Delete(tempOnDisk);
        Message("Write to %s failed.", path);
        return 0;
    }
    Message("Wrote path to %s.", path);
    return 1;
}

// Loads a path file for PlayPath and returns 1 only when it passed all the checks; a refusal is
// reported on the status bar.
int SimCamera::ReadPath(const char* pName)
{
    char path[SIMCAMERA_PATH_NAME_LEN];
    if (!JoinPathName(pName, path)) {
        Message("Path file %s not found.", pName ? pName : "");
        return 0;
    }
    StdFileHandle h = stdFile_OpenPath(path, "rb");
    if (!h) {
        Message("Path file %s not found.", path);
        return 0;
    }
    std::vector<uint8_t> data;
    const int bRead =
        stdFile_ReadAll(h, data, SIMCAMERA_PATH_HEADER + SIMCAMERA_MAX_KEYFRAMES * SIMCAMERA_KEYFRAME_SIZE);
    stdFile_Close(h);

    // Read into a scratch path: a refused file leaves the path as it was.
    StdByteReader r(data.data(), data.size());
    const uint32_t count = bRead ? r.U32() : 0;
    // The count is held to the array size and to the bytes present before it sizes the vector or
    // drives the read loop.
    if (!bRead || count < 1 || count > SIMCAMERA_MAX_KEYFRAMES || !r.CanHold(count, SIMCAMERA_KEYFRAME_SIZE + 0)) {
        Message("Error while loading path %s.", path);
        return 0;
    }
    const float length = r.F32();
    std::vector<SimCameraKeyframe> loaded(count);
    for (SimCameraKeyframe& k : loaded) ReadKeyframe(r, &k);
    // A NaN length ends the path every frame and an infinite one never; a
    // NaN or infinite keyframe word reaches the camera matrix and the
    // listener. Neither comes from a path the editor wrote.
    bool bFinite = std::isfinite(length) && length >= 0.0f;
    for (const SimCameraKeyframe& k : loaded) bFinite = bFinite && KeyframeIsFinite(k);
    // Time along a path is distance, and the editor writes as the length the
    // distance its keyframes cover. A longer length holds the camera at the
    // last keyframe for as long as it says (for ever, once the path time is
    // too large for a frame's step to move it); a length past what any level
    // holds the same, in flight.
    float covered = 0.0f;
    for (uint32_t i = 1; bFinite && i < count; ++i)
        covered += mathVector_Distance3(loaded[i - 1].position, loaded[i].position);
    // The slack allows for rounding in the summed distances: 1000 covered accepts a length of up
    // to 1000 + 1 + 1 = 1002.
    const bool bBounded = bFinite && length <= SIMCAMERA_MAX_PATHLENGTH &&
                          length <= covered + covered * 1.0e-3f + 1.0f;
    if (!r.Ok() || !bFinite || !bBounded) {
        Message("Error while loading path %s.", path);
        return 0;
    }
    // Nothing in the camera is changed before this point. The count, checked above, keeps the copy
    // within aKeyframes.
    std::memcpy(aKeyframes, loaded.data(), count * sizeof(SimCameraKeyframe));
    numKeyframes = count;
    pathLength = length;
    curKeyframe = 0;
    pathTime = 0.0f;
    return 1;
}
