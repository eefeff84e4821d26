/*
 * Reads a scene from a byte buffer in one forward pass and puts its things, sounds and point lists
 * into a world that is already loaded. Each record has variable length and no size field, so a
 * part that cannot be used is still read past to keep the next one in step. Bad counts jump to a
 * single failure exit, where gameScene_Destroy takes down a half-built scene just as it does a
 * finished one. Template files load before the things made from them, and things are activated
 * only after the whole buffer has been read. The world's sectors hold pointers to the scene's
 * regions and sound records, so destruction unhooks those before freeing them.
 */
#include "Game/Gamelib/gameScene.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Game/Codex/codexMain.h"
#include "Game/Gamelib/gameMotion.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Gamelib/gameSound.h"
#include "Game/Gamelib/gameTemplate.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Sim/simCollision.h"
#include "Gameutil/gameutilTemplate.h"
#include "Render/renderKeyframe.h"
#include "Render/renderModel.h"
#include "math/mathMatrix.h"
#include "base/stdBytes.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"

namespace {

// The smallest thing record: every count present and zero, one modifier.
constexpr uint64_t THING_MIN_BYTES = 4 + 36 + 4 + 4 + 4 + 4 + 4;
// These sizes let a count be tested against the bytes left before memory is allocated for it. A
// modifier is a 4-byte id followed by its value.
constexpr uint64_t MODIFIER_BYTES = 36;
constexpr uint64_t FRAME_BYTES = 24;
// A 32-byte name and three 4-byte words make 44, and the sector list's own count adds 4. The list
// entries come on top, so this is a lower bound.
constexpr uint64_t SECTOR_SOUND_BYTES = 44 + 4;
// The 44 bytes of a sector sound, a 12-byte position and two 4-byte distances make 64, again plus
// the sector list's count.
constexpr uint64_t POINT_SOUND_BYTES = 64 + 4;
// A 4-byte sector index, twelve floats (48 bytes) and two 4-byte words.
constexpr uint64_t START_POINT_BYTES = 60;
constexpr uint64_t PLACED_POINT_BYTES = 72;
// Marks the sky's model instance for world drawing.
constexpr uint32_t SCENE_SKYMODEL_FLAG = 0x2;

GameSound* GetSound(const char* name)
{
    return gameSound_Get(name, 0, 0);
}

void ReleaseSound(GameSound* sound)
{
    if (sound) gameSound_Release(sound, 0);
}

// Cuts at the last dot only, so "wind.loop.wav" becomes "wind.loop"; a name without a dot stays as
// it is. The name is changed in place and must be terminated.
void StripExtension(char* name)
{
    char* dot = std::strrchr(name, '.');
    if (dot) *dot = 0;
}

// Reads over an embedded model in the level-embedded layout.
bool SkipEmbeddedModel(StdByteReader& r)
{
    uint32_t numMaterials = r.U32();
    // Each count is checked against the bytes left before its block is skipped, and the product is
    // taken in size_t so that a large count cannot wrap in 32 bits.
    if (!r.Ok() || !r.CanHold(numMaterials, 32)) return false;
    r.Skip(static_cast<size_t>(numMaterials) * 32);
    uint32_t numVertices = r.U32();
    uint32_t numFaces = r.U32();
    uint16_t numMeshes = r.U16();
    r.U32();  // flags
    if (!r.Ok() || !r.CanHold(numVertices, 40)) return false;
    r.Skip(static_cast<size_t>(numVertices) * 40);
    if (!r.CanHold(numFaces, 6)) return false;
    r.Skip(static_cast<size_t>(numFaces) * 6);
    if (!r.CanHold(numMeshes, 28)) return false;
    // The 24 bytes after the meshes are not part of the CanHold test; if the data ends inside
    // them, the Ok test after the next read catches it.
    r.Skip(static_cast<size_t>(numMeshes) * 28 + 24);
    uint32_t numExtra = r.U32();
    if (!r.Ok() || !r.CanHold(numExtra, 16)) return false;
    r.Skip(static_cast<size_t>(numExtra) * 16);
    return r.Ok();
}

}  // namespace

// The values are released with std::free, so they must come from the malloc family. Calling this
// on a model without baked lighting changes nothing, but m itself must not be null.
void gameScene_ClearBakedLighting(RenderModelInstance* m)
{
    m->flags &= ~RENDERINSTANCE_LIGHTING;
    std::free(m->pLighting);
    m->pLighting = nullptr;
    // The mesh states carry lighting pointers of their own, which must not outlive the freed
    // values. Their number is known only through the model, hence both tests.
    if (m->pMeshStates && m->pModel)
        for (uint32_t k = 0; k < m->pModel->numMeshes; ++k) m->pMeshStates[k].pLighting = nullptr;
}

namespace {

// One thing record. Its modifiers come first; a record whose thing cannot
// be made is still read over by its parts, so the next record is read in step.
bool ReadThing(GameScene* scene, StdByteReader& r, uint32_t index)
{
    GameWorld* w = scene->pWorld;
    uint32_t numModifiers = r.U32();
    // The upper limit is the size of the fixed array below; a record with no modifier at all
    // refuses the file.
    if (!r.Ok() || numModifiers == 0 || numModifiers > SCENE_MAX_MODIFIERS) return false;
    if (!r.CanHold(numModifiers, MODIFIER_BYTES)) return false;
    GameTemplateModifier mods[SCENE_MAX_MODIFIERS];
    for (uint32_t i = 0; i < numModifiers; ++i) {
        mods[i].id = r.U32();
        r.Bytes(mods[i].value, sizeof mods[i].value);
    }
    char base[GAMETEMPLATE_NAMELEN] = "";
    // The template name is kept only for the messages below, and is taken from the first modifier
    // alone.
    if (mods[0].id == TEMPLATE_MOD_BASEDON) mods[0].StringValue(base);
    // A sector the level does not have (a scene's source placing a thing by
    // another level's sectors) would leave the thing in none, unseen and out
    // of reach: it is left out, and the program's output says which.
    int32_t sector = 0;
    // When several modifiers name a sector the last one wins; when none does, sector 0 is used.
    for (uint32_t i = 0; i < numModifiers; ++i)
        if (mods[i].id == TEMPLATE_MOD_SECTOR) sector = mods[i].IntValue();
    const bool bNoSector = sector < 0 || static_cast<uint32_t>(sector) >= w->numSectors;
    if (bNoSector)
        stdDebug_Printf(scene->fileName, 0, "thing %u (%s) stands in sector %d, and the level has %u sectors; it is left out\n",
                        index, base[0] ? base : "no template named", sector, w->numSectors);
    GameThing* thing = bNoSector ? nullptr : gameTemplate_MakeThing(mods, numModifiers, w);
    if (!thing && !bNoSector) {
        // A modder's typo in a template name: the thing is left out, and the
        // program's output says which.
        stdDebug_Printf(scene->fileName, 0, "thing %u (%s) cannot be made: no template of that name, or it has no type; it is left out\n",
                        index, base[0] ? base : "no template named");
    }
    if (thing) {
        // The thing enters the table before the rest of its record is read, so if a later part
        // fails, gameScene_Destroy finds it there and deletes it.
        scene->aThings[index] = thing;
        thing->pScene = scene;
        thing->sceneIndex = index;
        thing->AddToWorld(w);
        thing->AssignGUID();
    }

    uint32_t numFrames = r.U32();
    if (!r.Ok() || !r.CanHold(numFrames, FRAME_BYTES)) return false;
    // Frames in the record replace those the thing already has; a count of 0 leaves the thing's
    // own frames alone.
    if (thing && numFrames) {
        delete[] thing->aFrames;
        thing->aFrames = new GameFrame[numFrames];
        thing->numFrames = numFrames;
        for (uint32_t i = 0; i < numFrames; ++i) {
            for (float& a : thing->aFrames[i].angles) a = r.F32();
            for (float& p : thing->aFrames[i].position) p = r.F32();
        }
    } else {
        r.Skip(static_cast<size_t>(numFrames) * FRAME_BYTES);
    }

    uint32_t numParams = r.U32();
    if (!r.Ok()) return false;
    // Called even when thing is null, because the parameters still have to be read past.
    if (numParams && !codexMain_ReadParams(thing, numParams, r)) return false;

    if (!gameScene_ReadThingModel(thing, r)) return false;

    uint32_t numRegionSectors = r.U32();
    if (!r.Ok() || !r.CanHold(numRegionSectors, 4)) return false;
    // Only a region stands in sectors' region lists; another thing's list
    // is read over.
    const bool bRegion = thing && thing->GetType() == THING_TYPE_REGION;
    for (uint32_t i = 0; i < numRegionSectors; ++i) {
        // The index is read before any test can skip it, otherwise the reader would fall out of
        // step. An index beyond the world's sectors is ignored here, while ReadSectorList refuses
        // the file for one.
        uint32_t k = r.U32();
        if (!bRegion || k >= w->numSectors) continue;
        GameSector& sec = w->aSectors[k];
        // Takes the first free slot. A sector with no free slot does not record the region, and a
        // sector listed twice gives it two slots, which ForgetRegion clears together.
        for (uint32_t slot = 0; slot < SECTOR_MAX_REGIONS; ++slot) {
            if (sec.aRegions[slot]) continue;
            sec.aRegions[slot] = thing;
            ++sec.numRegions;
            break;
        }
    }

    uint32_t numLightValues = r.U32();
    if (!r.Ok() || numLightValues > SCENE_MAX_LIGHTVALUES || !r.CanHold(numLightValues, 4)) return false;
    RenderModelInstance* model = thing ? thing->pRenderModel : nullptr;
    // No values in the record means the model is to have no baked lighting, so any it came with is
    // removed.
    if (model && numLightValues == 0) {
        gameScene_ClearBakedLighting(model);
    } else if (model) {
        // The start is remembered because a refused read may stop at any point. With 300 values
        // starting at byte 5000, the seek below lands on 6200 however far the model got.
        size_t at = r.Tell();
        // A count that does not match the model's vertices is refused by the
        // model and read over here, keeping the record in step.
        if (!model->ReadVertexLighting(numLightValues, r)) {
            gameScene_ClearBakedLighting(model);
            r.Seek(at + static_cast<size_t>(numLightValues) * 4);
        } else {
            // Count and position are recorded only when the model accepted the values; the
            // position is an offset into the scene's data, not a pointer.
            thing->sceneLightCount = numLightValues;
            thing->sceneLightOffset = static_cast<uint32_t>(at);
        }
    } else {
        r.Skip(static_cast<size_t>(numLightValues) * 4);
    }
    return r.Ok();
}

// Runs once the table is complete, because codexMain_InstantiateThing is handed the whole table
// and not just the things before this one.
void Activate(GameScene* s)
{
    for (uint32_t i = 0; i < s->numThings; ++i) {
        GameThing* t = s->aThings[i];
        if (!t) continue;
        if (t->pCodex) codexMain_InstantiateThing(t, s->aThings, s->numThings);
        // A thing on a track takes its starting angles from frame 0 but keeps its present
        // position. The same angles go into the track state, so that it agrees with the matrix.
        if (t->moveType == THING_MOVE_TRACK && t->numFrames && STD_ASSERT(t->aFrames)) {
            Angles3 a{t->aFrames[0].angles[0], t->aFrames[0].angles[1], t->aFrames[0].angles[2]};
            mathMatrix_FromAnglesPos(&t->matrix, a, t->matrix.pos);
            t->TrackState().angles = a;
        }
        // The matrix is settled before Finalize, and a walking thing looks for its floor only
        // afterwards.
        t->Finalize();
        if (t->moveType == THING_MOVE_WALK) t->UpdateFloor(0);
    }
}

// Takes a thing out of every sector's region slots before it goes.
void ForgetRegion(GameWorld* w, GameThing* t)
{
    if (!w || t->GetType() != THING_TYPE_REGION) return;
    for (uint32_t k = 0; k < w->numSectors; ++k) {
        GameSector& sec = w->aSectors[k];
        // The slot is taken by reference so that the assignment clears the sector's own entry. The
        // loop does not stop at the first match, since a region can hold more than one slot.
        for (GameThing*& slot : sec.aRegions)
            if (slot == t) {
                slot = nullptr;
                // Keeps the unsigned count from wrapping below zero.
                if (sec.numRegions) --sec.numRegions;
            }
    }
}

// Replaces the contents of out, so one vector can serve a run of records. A single index outside
// the world's sectors fails the whole list, which lets callers index aSectors without a further
// check.
bool ReadSectorList(StdByteReader& r, const GameWorld* w, std::vector<uint32_t>& out)
{
    uint32_t n = r.U32();
    if (!r.Ok() || !r.CanHold(n, 4)) return false;
    out.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        out[i] = r.U32();
        if (out[i] >= w->numSectors) return false;
    }
    return r.Ok();
}

bool ReadSounds(GameScene* s, StdByteReader& r)
{
    GameWorld* w = s->pWorld;
    uint32_t hasSounds = r.U32();
    if (!r.Ok()) return false;
    // A zero here stands for the whole sound block: neither of the two counts follows it.
    if (!hasSounds) return true;
    std::vector<uint32_t> sectors;

    uint32_t n = r.U32();
    if (!r.Ok() || n >= SCENE_MAX_SOUNDS || !r.CanHold(n, SECTOR_SOUND_BYTES)) return false;
    // Allocated once for the full count and never regrown, because the sectors are given the
    // addresses of its records.
    s->aSectorSounds = n ? new GameSectorSound[n]() : nullptr;
    for (uint32_t i = 0; i < n; ++i) {
        char name[32];
        r.FixedString(name, sizeof name, 32);
        int32_t volume = r.I32();
        int32_t pan = r.I32();
        uint32_t flags = r.U32();
        // The sector list is read before the sound is looked up, so a sound that is not found can
        // be passed over with the reader already at the next record.
        if (!ReadSectorList(r, w, sectors)) return false;
        StripExtension(name);
        GameSound* sound = GetSound(name);
        if (!sound) continue;
        // Sounds that were not found leave no gap: the counter advances only for records that hold
        // a sound, and gameScene_Destroy walks just that many.
        GameSectorSound& rec = s->aSectorSounds[s->numSectorSounds++];
        rec.pSound = sound;
        // Volume 80 becomes 0.8. Pan runs from -100 to 100 in the file and becomes 0 to 1, with 0
        // landing on 0.5.
        rec.volume = volume * 0.01f;
        rec.pan = (pan + 100) * 0.005f;
        rec.flags = flags;
        for (uint32_t k : sectors) w->aSectors[k].AddSectorSound(&rec);
    }

    n = r.U32();
    if (!r.Ok() || n >= SCENE_MAX_SOUNDS || !r.CanHold(n, POINT_SOUND_BYTES)) return false;
    s->aPointSounds = n ? new GamePointSound[n]() : nullptr;
    for (uint32_t i = 0; i < n; ++i) {
        char name[32];
        r.FixedString(name, sizeof name, 32);
        int32_t volume = r.I32();
        int32_t pan = r.I32();
        uint32_t flags = r.U32();
        // Braced initialisers are evaluated from left to right, so x, y and z are read in file
        // order; ordinary function arguments would not promise that.
        Vector3 pos{r.F32(), r.F32(), r.F32()};
        float minDistance = r.F32();
        float maxDistance = r.F32();
        if (!ReadSectorList(r, w, sectors)) return false;
        StripExtension(name);
        GameSound* sound = GetSound(name);
        if (!sound) continue;
        GamePointSound& rec = s->aPointSounds[s->numPointSounds++];
        rec.pSound = sound;
        rec.volume = volume * 0.01f;
        rec.pan = (pan + 100) * 0.005f;
        rec.flags = flags;
        rec.position = pos;
        rec.minDistance = minDistance;
        rec.maxDistance = maxDistance;
        for (uint32_t k : sectors) w->aSectors[k].AddPointSound(&rec);
    }
    return r.Ok();
}

void ReadStartPoint(StdByteReader& r, GameStartPoint& p)
{
    // The matrix is stored as its three axes and then its position, three floats each. The sector
    // index before it has already been read by ReadPoints.
    Vector3* cols[4] = {&p.matrix.x, &p.matrix.y, &p.matrix.z, &p.matrix.pos};
    for (Vector3* c : cols) *c = Vector3{r.F32(), r.F32(), r.F32()};
    p.id = r.U32();
    p.order = r.U32();
}

void ReadPlacedPoint(StdByteReader& r, GamePlacedPoint& p)
{
    r.U32();  // the floor, found again below
    r.Bytes(p.kept1, sizeof p.kept1);
    p.position = Vector3{r.F32(), r.F32(), r.F32()};
    r.Bytes(p.kept2, sizeof p.kept2);
    // The search starts from the point's sector, which ReadPoints sets before it calls this
    // function.
    p.pFloor = simCollision_FindFloorSurface(p.position, nullptr, p.pInSector, 0.0f, nullptr);
}

// A point list of the scene, read in full before it replaces the world's;
// count 0 keeps the world's list. Each record starts with its sector, which
// the world must have; the rest of it is the kind's own.
template <typename T>
bool ReadPoints(StdByteReader& r, const GameWorld* w, size_t recordBytes, void (*readRest)(StdByteReader&, T&),
                std::vector<T>& out, bool& present)
{
    uint32_t n = r.U32();
    if (!r.Ok() || !r.CanHold(n, recordBytes)) return false;
    // Tells the caller whether to replace the world's list at all.
    present = n != 0;
    out.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        T& p = out[i];
        uint32_t sector = r.U32();
        if (sector >= w->numSectors) return false;
        // Points into the world's own sector array, so the point is good only while that array
        // stays where it is.
        p.pInSector = &w->aSectors[sector];
        readRest(r, p);
    }
    return r.Ok();
}

// Frees the old list and copies the new one byte by byte, so T must be a type that can be copied
// that way. It is called only for lists that were present, so from is not empty.
template <typename T>
void ReplaceList(T*& list, uint32_t& count, const std::vector<T>& from)
{
    delete[] list;
    count = static_cast<uint32_t>(from.size());
    list = new T[from.size()];
    std::memcpy(static_cast<void*>(list), from.data(), from.size() * sizeof(T));
}

}  // namespace

GameScene* gameScene_LoadFromMemory(const void* data, size_t size, const char* fileName, GameWorld* pWorld)
{
    if (!STD_ASSERT(fileName) || !STD_ASSERT(pWorld)) return nullptr;
    // Null data is treated as zero bytes, so it is refused at the header test whatever size was
    // passed.
    StdByteReader r(data, data ? size : 0);
    r.U32();  // tag: any value
    uint32_t version = r.U32();
    if (!r.Ok() || version < SCENE_MIN_VERSION) {
        stdDebug_Printf(fileName, 0, "scene refused: no header of version %u or later\n",
                        SCENE_MIN_VERSION);
        return nullptr;
    }

    // The parentheses zero every field. gameScene_Destroy depends on this when loading stops
    // early: counts are 0 and pointers null for whatever was not reached.
    GameScene* s = new GameScene();
    s->pWorld = pWorld;
    std::snprintf(s->fileName, sizeof s->fileName, "%s", fileName);
    // Points are gathered here first so that a refused file leaves the world's lists untouched.
    // These are declared before the inner block because a goto may not jump forward over an
    // initialisation in its own scope.
    std::vector<GameStartPoint> starts, talks;
    std::vector<GamePlacedPoint> placed;
    bool hasStarts = false, hasPlaced = false, hasTalks = false;
    {
        if (!r.FixedString(s->nameA, sizeof s->nameA, 32) || !r.FixedString(s->nameB, sizeof s->nameB, 32))
            goto fail;
        s->sceneWord = r.U32();
        uint32_t numTemplateFiles = r.U32();
        // The scene keeps eight template files; more would overrun its table.
        if (!r.Ok() || numTemplateFiles > SCENE_MAX_TEMPLATEFILES) goto fail;
        for (uint32_t i = 0; i < numTemplateFiles; ++i) {
            char name[32];
            if (!r.FixedString(name, sizeof name, 32)) goto fail;
            // Recorded whether or not this scene is the one to load the file, unlike
            // aTemplateFiles below. Neither table can overflow, as the count was limited above.
            if (name[0]) std::memcpy(s->aNamedFiles[s->numNamedFiles++], name, sizeof name);
            // A file already loaded (the standard templates, another
            // scene's) stays with whoever loaded it: the scene unloads only
            // what it loaded itself.
            if (gameutilTemplate_FindFile(name)) continue;
            // A file that fails to load does not refuse the scene; it is just not listed for
            // unloading.
            if (gameutilTemplate_LoadFile(name)) {
                std::memcpy(s->aTemplateFiles[s->numTemplateFiles++], name, sizeof name);
            }
        }

        uint32_t numThings = r.U32();
        // A thing record takes at least 60 bytes, so a count of 1000 needs 60000 bytes left before
        // the table is allocated.
        if (!r.Ok() || !r.CanHold(numThings, THING_MIN_BYTES)) goto fail;
        if (numThings) {
            // Taken before ReadThing starts assigning GUIDs.
            s->firstGUID = gameThing_PeekNextGUID();
            // The count is set to the full number at once. The table starts out null, so
            // gameScene_Destroy can walk it safely past the last record read.
            s->numThings = numThings;
            s->aThings = new GameThing*[numThings]();
            for (uint32_t i = 0; i < numThings; ++i)
                if (!ReadThing(s, r, i)) goto fail;
        }

        if (!ReadSounds(s, r)) goto fail;
        if (!ReadPoints(r, pWorld, START_POINT_BYTES, ReadStartPoint, starts, hasStarts)) goto fail;
        if (!ReadPoints(r, pWorld, PLACED_POINT_BYTES, ReadPlacedPoint, placed, hasPlaced)) goto fail;
        if (!ReadPoints(r, pWorld, START_POINT_BYTES, ReadStartPoint, talks, hasTalks)) goto fail;

        r.FixedString(s->musicName, sizeof s->musicName, 32);
        r.FixedString(s->ambientName, sizeof s->ambientName, 32);
        StripExtension(s->musicName);
        StripExtension(s->ambientName);
        s->musicWord = r.U32();
        s->musicVolume = r.U32();
        s->ambientVolume = r.U32();
        s->roomType = r.U32();
        s->fogMode = r.U32();
        for (float& c : s->fogColour) c = r.F32();
        s->fogStart = r.F32();
        s->fogEnd = r.F32();
        s->farDistance = r.F32();
        // Zero in the file selects the default of 10000.
        if (s->farDistance == 0) s->farDistance = SCENE_DEFAULT_FAR;
        s->environmentWord = r.U32();
        char sky[32], skyAnim[32];
        r.FixedString(sky, sizeof sky, 32);
        r.FixedString(skyAnim, sizeof skyAnim, 32);
        // One test covers the run of reads since the music name. The sky is set only after it, so
        // no model is looked up by a name from a truncated file.
        if (!r.Ok()) goto fail;
        gameScene_SetSky(s, sky, skyAnim);
    }
    // Nothing below can refuse the file, so this is the first point where the world's lists may be
    // replaced.
    if (hasStarts) ReplaceList(pWorld->aStartPoints, pWorld->numStartPoints, starts);
    if (hasPlaced) ReplaceList(pWorld->aPlacedPoints, pWorld->numPlacedPoints, placed);
    if (hasTalks) ReplaceList(pWorld->aConversationPoints, pWorld->numConversationPoints, talks);
    // Comes after the lists are in place, so activated things meet the world as this scene leaves
    // it.
    Activate(s);
    return s;

fail:
    stdDebug_Printf(fileName, 0, "scene refused: damaged or cut short near byte %zu of %zu\n",
                    r.Tell(), size);
    gameScene_Destroy(s);
    return nullptr;
}

// The file's bytes are freed on return. Offsets kept in the things, such as sceneModelOffset,
// therefore count from the start of the file and need it read again to be used.
GameScene* gameScene_Load(const char* fileName, GameWorld* pWorld)
{
    if (!STD_ASSERT(fileName) || !STD_ASSERT(pWorld)) return nullptr;
    std::vector<uint8_t> bytes;
    if (!stdFile_LoadFile(fileName, FILE_CATEGORY_SCENES, bytes)) return nullptr;
    return gameScene_LoadFromMemory(bytes.data(), bytes.size(), fileName, pWorld);
}

bool gameScene_ReadThingModel(GameThing* thing, StdByteReader& r)
{
    uint32_t hasModel = r.U32();
    if (!r.Ok()) return false;
    if (!hasModel) return true;
    if (!thing) return SkipEmbeddedModel(r);
    // A model the reader refuses leaves the file at no known place.
    const size_t at = r.Tell();
    // The new model is loaded before the old one is destroyed, so a refused block leaves the thing
    // with the model it had.
    RenderModelInstance* model = renderModel_LoadFromFile(r, 0);
    if (!model) return false;
    if (thing->pRenderModel) thing->pRenderModel->Destroy(1);
    thing->pRenderModel = model;
    thing->sceneModelOffset = static_cast<uint32_t>(at);
    // The set belonged to the replaced model.
    if (thing->pMotionSet) thing->pMotionSet->Release();
    thing->pMotionSet = nullptr;
    return true;
}

// Grows the table by exactly one, copying it each time, so a pointer to the old table is stale
// afterwards. The new thing's index is the returned count minus one; 0 is returned only when an
// argument is null.
uint32_t gameScene_AddThing(GameScene* s, GameThing* thing)
{
    if (!STD_ASSERT(s) || !STD_ASSERT(thing)) return 0;
    GameThing** grown = new GameThing*[s->numThings + 1];
    if (s->numThings) std::memcpy(grown, s->aThings, s->numThings * sizeof(GameThing*));
    delete[] s->aThings;
    s->aThings = grown;
    s->aThings[s->numThings] = thing;
    thing->pScene = s;
    thing->sceneIndex = s->numThings;
    return ++s->numThings;
}

void gameScene_DestroyThing(GameThing* t)
{
    // Destroy only marks; the scene's things go with it.
    t->Destroy(1);
    t->Delete();
}

void gameScene_SetSky(GameScene* s, const char* pModel, const char* pAnim)
{
    // Without a model name nothing is set. If the model is not found, pSkyModel stays null and a
    // later call may still supply a sky.
    if (!STD_ASSERT(s) || s->pSkyModel || !pModel || !pModel[0]) return;
    s->pSkyModel = renderModel_CreateInstanceByName(pModel);
    if (!s->pSkyModel) return;
    s->pSkyModel->flags |= SCENE_SKYMODEL_FLAG;
    s->pSkyModel->CreateMixer(0);
    s->pSkyAnim = pAnim && pAnim[0] ? renderKeyframe_Get(pAnim, 0) : nullptr;
    // The animation needs the mixer created above. It stays in pSkyAnim even when there is no
    // mixer, and gameScene_Destroy releases it.
    if (s->pSkyAnim && s->pSkyModel->pMixer) s->pSkyModel->pMixer->SetAction(s->pSkyAnim, 30.0f, 0);
}

// Also serves scenes whose loading stopped partway. Things go before the template files they were
// made from are unloaded. Point lists that the scene gave to the world stay there.
void gameScene_Destroy(GameScene* s)
{
    if (!STD_ASSERT(s)) return;
    for (uint32_t i = 0; i < s->numThings; ++i) {
        GameThing* t = s->aThings[i];
        if (!t) continue;
        // The entry is cleared first, so the table never holds a pointer to a thing being deleted.
        // ForgetRegion asks the thing for its type and must therefore run while it still exists.
        s->aThings[i] = nullptr;
        ForgetRegion(s->pWorld, t);
        gameScene_DestroyThing(t);
    }
    delete[] s->aThings;
    if (s->pSkyModel) {
        // The mixer goes before the model that carries it, and the animation it was playing is
        // released last.
        s->pSkyModel->FreeMixer();
        s->pSkyModel->Destroy(1);
    }
    if (s->pSkyAnim) s->pSkyAnim->Release();
    // Unloads only the files this scene loaded itself; those it found already loaded are left to
    // their loader.
    for (uint32_t i = 0; i < s->numTemplateFiles; ++i) gameutilTemplate_UnloadFile(s->aTemplateFiles[i]);
    for (uint32_t i = 0; i < s->numPointSounds; ++i) {
        // Sector sound lists store the record's address, so it must leave them before the array is
        // freed. The same holds for the sector sounds below.
        if (s->pWorld) s->pWorld->RemovePointSound(&s->aPointSounds[i]);
        ReleaseSound(s->aPointSounds[i].pSound);
    }
    delete[] s->aPointSounds;
    for (uint32_t i = 0; i < s->numSectorSounds; ++i) {
        if (s->pWorld) s->pWorld->RemoveSectorSound(&s->aSectorSounds[i]);
        ReleaseSound(s->aSectorSounds[i].pSound);
    }
    delete[] s->aSectorSounds;
    delete s;
}
