#pragma once
// The world camera: where the world is seen from. It follows the focus thing
// in an orbit behind it, sits in its head, flies free for the path editor,
// plays a keyframe path or frames a cutscene. It owns the render camera the
// world is drawn through and the full-screen effects (fades, flashes, colour
// filters) drawn over the frame.
//
// Effects run on the real-time clock, so they go on while the game is paused.
// Target pointers are borrowed: ForgetThing must be called when a thing is
// destroyed and ClearTargets on every location exit.

#include <cstddef>
#include <cstdint>

#include "base/stdIni.h"
#include "math/mathMatrix.h"

class GameThing;
struct GameSector;
struct GameWorld;
struct RenderCamera;
struct RenderMaterial;

constexpr uint32_t SIMCAMERA_MAX_KEYFRAMES = 128;
constexpr uint32_t SIMCAMERA_MAX_EFFECTS = 8;
constexpr uint32_t SIMCAMERA_FLAG_ZOOMSTEP = 0x1;
constexpr size_t SIMCAMERA_KEYFRAME_SIZE = 104;
constexpr size_t SIMCAMERA_PATH_NAME_LEN = 128;
// Longest path a file may hold, in world units: at the editor's speed of 100
// units a second such a path still plays for almost three hours.
constexpr float SIMCAMERA_MAX_PATHLENGTH = 1.0e6f;

// A speed a path plays at (world units a second): finite and above 0. A NaN
// ends a path at once, 0 never ends it and a negative speed runs it off its
// first keyframe backwards.
bool simCamera_IsPathSpeed(float speed);

enum : uint32_t {
    SIMCAMERA_MODE_THIRDPERSON = 1,
    SIMCAMERA_MODE_FIRSTPERSON = 2,
    SIMCAMERA_MODE_FREE = 3,
    SIMCAMERA_MODE_PATH = 4,
    SIMCAMERA_MODE_SHOT = 5,
};

enum : uint32_t {
    SIMCAMERA_EFFECT_FADE = 0,
    SIMCAMERA_EFFECT_FLASH = 1,
    SIMCAMERA_EFFECT_FILTER = 2,
};

constexpr uint32_t SIMCAMERA_NUM_SHOTS = 10;        // shot types 0..9 (0: none)
constexpr uint32_t SIMCAMERA_NUM_SHOT_VARIANTS = 5;
constexpr uint32_t SIMCAMERA_NUM_SHOT_DISTANCES = 5;

// The framing a shot type yields for the current targets.
struct SimCameraShotSetup {
    uint32_t bValid;
    float fov;
    float yaw;
    float farDistance, nearDistance;
    Vector3 lookFar, lookNear;
    Vector3 direction;
    float distances[SIMCAMERA_NUM_SHOT_DISTANCES];
    Vector3 posA, posB;
};

// One keyframe of a path: 26 little-endian 32-bit words in a path file.
struct SimCameraKeyframe {
    float start;          // path time (distance from keyframe 0) at which it is reached
    float timeScale;      // 1 / the distance to the next keyframe
    Vector3 position;
    Vector3 p1, p2, p3;   // position coefficients of u, u^2, u^3
    Angles3 angles;       // pitch, roll, yaw in degrees
    Angles3 a1, a2, a3;   // angle coefficients
};
static_assert(sizeof(SimCameraKeyframe) == SIMCAMERA_KEYFRAME_SIZE);

struct SimCameraEffect {
    uint32_t kind;
    uint32_t handle;          // 0: free slot
    uint32_t endTime;         // real time in ms
    uint32_t durationOrColor; // fades and flashes: duration; filter: colour 0xAARRGGBB
    float startValue;
    float curValue;
    float endValue;
    float rate;               // per millisecond
    uint32_t returnOrColor;   // fade: return flag; flash: colour
    uint32_t flashReturn;
};

// Everything a reset puts back to its defaults.
struct SimCameraState {
    uint32_t flags = 0;
    uint32_t mode = SIMCAMERA_MODE_THIRDPERSON;
    Vector3 positionCopy = {};
    float fov = 80.0f, targetFov = 80.0f;
    Vector3 lookPoint = {};
    GameSector* pLookSector = nullptr;
    float distance = 354.791f, desiredDistance = 354.791f;
    float distanceSpeed = 1000.0f;
    GameThing* pTarget = nullptr;
    GameThing* pPrevTarget = nullptr;
    float pitchSpeed = 0.0f, pitchSpeedLimit = 180.0f;
    float yawSpeed = 0.0f, yawSpeedLimit = 180.0f;
    float minPitch = 280.0f, maxPitch = 340.0f;
    float minDistance = 300.0f, maxDistance = 512.0f;
    float lookHeight = 128.0f;
    uint32_t bTargetBlend = 1;
    uint32_t bSlewStarted = 0, bSlewDone = 0;
    float slewStartTime = 0.0f;
    float slewDelay = 1.0f, slewDuration = 2.0f;
    Vector3 slewFacing = {};
    Vector3 slewStartDir = {}, slewDelta = {};
    int32_t targetBlendTime = 0;
    Vector3 targetBlendStart = {};
    float distanceScale = 1.0f;
    float fpMinPitch = -80.0f, fpMaxPitch = 80.0f;

    // Cutscene shot.
    GameThing* pTargetA = nullptr;
    GameThing* pTargetB = nullptr;
    uint32_t targetAGUID = 0, targetBGUID = 0;
    SimCameraShotSetup aShotSetups[SIMCAMERA_NUM_SHOTS] = {};
    Vector3 shotEyeStart = {}, shotEyeEnd = {};
    Vector3 shotLookStart = {}, shotLookEnd = {};
    int32_t shotTimeLeft = 0, shotTimeTotal = 0;   // ms
    uint32_t shotType = 0;                         // 0: no shot
    uint32_t shotVariant = 0, shotDistance = 0, shotMirror = 0;
    uint32_t shotPlayerGUID = 0;
    float shotFovStart = 80.0f;                    // field of view when the transition began
    float savedFov = 80.0f;

    // Path.
    float pathSpeed = 100.0f;
    float pathTime = 0.0f;
    uint32_t curKeyframe = 0;
    uint32_t numKeyframes = 0;
    SimCameraKeyframe aKeyframes[SIMCAMERA_MAX_KEYFRAMES] = {};
    float pathLength = 0.0f;
    uint32_t pathScriptGUID = 0;
    uint32_t pathParam = 0;

    Vector3 position = {};
    Angles3 angles = {};
    Matrix34 matrix = mathMatrix_identity;
    GameSector* pInSector = nullptr;
    uint32_t nextEffectHandle = 1;
    SimCameraEffect aEffects[SIMCAMERA_MAX_EFFECTS] = {};

};

class SimCamera : public SimCameraState {
public:
    using UpdateFn = void (SimCamera::*)();

    SimCamera();
    ~SimCamera();
    SimCamera(const SimCamera&) = delete;
    SimCamera& operator=(const SimCamera&) = delete;

    void Reset();
    void Update();

    void SetTarget(GameThing* pThing);
    void ClearTargets();
    void ForgetThing(GameThing* pThing);

    void SetThirdPerson();
    void SetFirstPerson();
    void SetFreeMode();
    void PlaceAtSceneStart(GameWorld* pWorld);
    void BeginCutscene(uint32_t playerGUID);
    // Frames target A (and B when given) from the opening shot.
    void SetupCutscene(GameThing* pA, GameThing* pB, uint32_t playerGUID);
    // Type 1..9 (0 holds the camera where it is), height variant 0..4,
    // distance index 0..4; a value out of range is refused.
    void SetShot(uint32_t type, uint32_t variant, uint32_t distanceIndex, uint32_t bMirror, uint32_t ms,
                 uint32_t playerGUID);
    void RecomputeShot(uint32_t type);
    void EndCutscene(uint32_t playerGUID);

    void AddPitch(float degrees);
    // Mouse look: the pitch moves by the delta, held between the limits.
    void MouseLookPitch(float delta);
    void AddYaw(float degrees);
    void ResetPitchYaw();
    void AddDistanceScale(float delta);
    void SetDistanceScale(float scale);
    void SetDesiredDistance(float d);
    void SetFov(float degrees);
    void SetTargetFov(float degrees);
    void SetAngles(const Angles3& a);
    void SetYawFromThing(const GameThing* pThing, float offset);
    void SetPitchFromThing(const GameThing* pThing, float offset);
    void PlaceBehindLookPoint();
    void LookAtLookPoint();
    void SetViewAngles();
    void BeginSlewToPoint(const Vector3& point);

    // The per-mode updates and the zoom step.
    void UpdateThirdPerson();
    void UpdateFirstPerson();
    void UpdateFree();
    void UpdatePath();
    void UpdateShot();
    void ZoomStep(float dt);

    // Screen effects; each Add returns the effect's handle, 0 when all slots are busy.
    uint32_t AddFade(float from, float to, uint32_t ms, int bReturn);
    uint32_t AddFlash(float from, float to, uint32_t ms, uint32_t color, int bReturn);
    uint32_t AddFilter(uint32_t ms, uint32_t color);
    void ClearAllEffects();
    void UpdateEffects();
    void DrawEffects();

    // Paths.
    int PlayPath(uint32_t param, const char* pName, float speed, uint32_t scriptGUID, uint32_t startKeyframe,
                 float fov);
    int PlayLoadedPath(uint32_t param, float speed, uint32_t scriptGUID, uint32_t startKeyframe, float fov);
    void SkipPath();
    int WritePath(const char* pName);
    int ReadPath(const char* pName);
    int AddKeyframe();
    int InsertKeyframe();
    int DeleteKeyframe();
    int SelectKeyframe(int n);
    void ClearPath();
    void PlayEditedPath();
    void RetimePath();
    void FitKeyframe(uint32_t i);

    // Rebuilds the camera matrix from the angles at the camera position.
    void BuildMatrixFromAngles();

    UpdateFn pfnUpdate = &SimCamera::UpdateThirdPerson;
    RenderCamera* pRenderCamera = nullptr;

private:
    void RunThirdPersonEntry(GameThing* pFocus);
    void AutoSlew();
    void TakeKeyframe(const SimCameraKeyframe& k);
    void ComputeTwoShot(uint32_t type, SimCameraShotSetup* s);
    void ComputeOneShot(uint32_t type, SimCameraShotSetup* s);
    void ComputeSetup(uint32_t type);
    uint32_t AddEffect(uint32_t kind, float from, float to, uint32_t ms, uint32_t colorOrReturn, int bReturn);
    SimCameraEffect* FreeSlot();
};

// The reduced effects of this frame, one set for the program.
struct SimCameraScreenEffects {
    float fadeLevel = 255.0f;   // 255: no fade, 0: black
    float flashLevel = 0.0f;
    uint32_t flashColor = 0;
    uint32_t bFilterOn = 0;
    uint32_t filterColor = 0;
    float filterPhase = 0.0f;
};

extern SimCamera* simCamera_pWorldCamera;
extern SimCameraScreenEffects simCamera_effects;
extern RenderMaterial* simCamera_pFadeMaterial;
extern RenderMaterial* simCamera_pFlashMaterial;
extern uint32_t simCamera_bStartup;
// The name of the camera's own section of the options file, given at
// start-up ("camera"), empty before.
extern char simCamera_iniSection[STDINI_SECTION_SIZE];

int simCamera_Startup();
void simCamera_Shutdown();
// The render camera the world is drawn from, or null before start-up.
RenderCamera* simCamera_GetRenderCamera();
