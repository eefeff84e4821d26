/*
 * Writes things and scenes into a save file as tagged binary records and reads them back. Each
 * thing record is a kind, a length and a body; the body holds the base part, the script, a section
 * for its kind and, for actors, the carried items. Reading goes through a cursor that knows where
 * the record ends and keeps its first error. Links between things are queued while records are
 * read and made afterwards, when both ends can exist. A second set of functions walks the same
 * stream without making anything, so readers, writers and walkers must change together.
 */
#include "Game/Gamelib/gameSave.h"

#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgInventory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Game/Codex/codexMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameArmor.h"
#include "Game/Gamelib/gameContainer.h"
#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameProp.h"
#include "Game/Gamelib/gameRegion.h"
#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameTemplate.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSave.h"
#include "Game/Services/netServices.h"
#include "Game/Sim/simAttachment.h"
#include "Game/RPG/rpgClan.h"
#include "Render/renderBitmap.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdBytes.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdPath.h"
#include "base/stdString.h"

// While the write hook is null an actor's effects are saved as a single 0, and while the read or
// check hook is null nothing but that 0 is accepted, since the length of real effects would be
// unknown here.
void (*gameSave_pWriteActorEffects)(const GameActor* pActor, StdByteWriter& w) = nullptr;
int (*gameSave_pReadActorEffects)(GameActor* pActor, GameSaveCursor& in) = nullptr;
int (*gameSave_pCheckActorEffects)(GameSaveCursor& in) = nullptr;

// --- the cursor -------------------------------------------------------------------

GameSaveCursor::GameSaveCursor(uint32_t file, long end) : file_(file), end_(end) {}

// A cursor for a record inside a record. It shares the file position, the link queue, the scene
// file cache and the version with the outer one, but has its own end and its own error, so the
// caller must pass a failure outward itself.
GameSaveCursor::GameSaveCursor(GameSaveCursor& outer, long end)
    : file_(outer.file_), end_(end), pLinks_(outer.pLinks_), pScene_(outer.pScene_), version_(outer.version_)
{
}

// Gives 0 both when the position cannot be told and when it lies past the end, so callers may cast
// the result to an unsigned type.
long GameSaveCursor::Left() const
{
    const long at = stdFile_Tell(file_);
    return at < 0 || at > end_ ? 0 : end_ - at;
}

// Keeps the first reason and ignores later ones, because one bad field tends to upset those after
// it. It returns false so that a reader can fail and return in one statement.
bool GameSaveCursor::Fail(const char* pWhat)
{
    if (ok_) stdString_Copy(error_, sizeof error_, pWhat ? pWhat : "refused");
    ok_ = false;
    return false;
}

// A read that does not fit, or that follows an earlier failure, fills the output with zeros. That
// lets readers take many fields in a row and test Ok once at the end.
bool GameSaveCursor::Bytes(void* out, size_t n)
{
    if (!ok_ || static_cast<long>(n) > Left() || (n && stdFile_Read(out, 1, n, file_) != n)) {
        std::memset(out, 0, n);
        return Fail("the record ends early");
    }
    return true;
}

// Gives 0 after a failure, so a count or a flag read from a failed cursor leads to an empty loop
// or an untaken branch.
uint32_t GameSaveCursor::U32()
{
    uint8_t b[4];
    if (!Bytes(b, 4)) return 0;
    return StdByteReader(b, 4).U32();
}

// The four bytes are copied as a bit pattern, not converted, so the float comes back exactly as it
// was written.
float GameSaveCursor::F32()
{
    const uint32_t u = U32();
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

uint8_t GameSaveCursor::U8()
{
    uint8_t b = 0;
    Bytes(&b, 1);
    return b;
}

// Tags mark where sections begin. When a reader and its writer disagree about a length, the next
// tag is where it shows, and the message gives both numbers.
bool GameSaveCursor::Tag(uint32_t expected)
{
    const uint32_t tag = U32();
    if (!ok_) return false;
    if (tag == expected) return true;
    char what[64];
    std::snprintf(what, sizeof what, "tag %u where tag %u belongs", tag, expected);
    return Fail(what);
}

// Reads a fixed-width text field and copies all of it, so out must have room for field bytes. On a
// failed read out becomes an empty string.
bool GameSaveCursor::Name(char* out, size_t field)
{
    char buf[128];
    if (!STD_ASSERT(field <= sizeof buf)) return false;
    if (!Bytes(buf, field)) {
        out[0] = 0;
        return false;
    }
    // The terminator must lie inside the field: with a width of 32, a name of 31 characters passes
    // and 32 bytes without a zero are refused. Without this, later string calls could run off the
    // buffer.
    if (!memchr(buf, 0, field)) {
        out[0] = 0;
        return Fail("a name runs past its field");
    }
    std::memcpy(out, buf, field);
    return true;
}

// Reads a count and refuses it before anyone allocates or loops by it. With 480 bytes left and
// records of 60 bytes, 8 passes and 9 fails. A recordSize of 0 leaves just the limit, and a
// refused count becomes 0.
bool GameSaveCursor::Count(uint32_t& out, uint32_t recordSize, uint32_t limit)
{
    out = U32();
    if (!ok_) return false;
    if (out > limit || (recordSize && out > static_cast<uint64_t>(Left()) / recordSize)) {
        char what[64];
        std::snprintf(what, sizeof what, "a count of %u is more than the record holds", out);
        out = 0;
        return Fail(what);
    }
    return true;
}

// Keeps one scene file in memory, so a run of things from the same scene loads it once. The
// returned pointer holds until another scene is asked for. Null means a name that is empty or not
// plain, or a file that cannot be loaded.
const std::vector<uint8_t>* GameSaveCursor::SceneFile(const char* pName)
{
    if (!pName[0] || !stdPath_IsPlainName(pName, 31)) return nullptr;
    char name[40];
    stdString_Copy(name, sizeof name, pName);
    // A name without a dot gets the scene extension, and the full name is what the cache is
    // compared by, so both spellings of a scene find the same bytes.
    if (!std::strchr(name, '.')) std::strncat(name, ".ksd", sizeof name - std::strlen(name) - 1);
    SceneBytes& s = *pScene_;
    if (std::strcmp(name, s.name) != 0) {
        // Emptied before loading, so that a failed load does not leave the former scene's bytes
        // under its old name.
        s = SceneBytes{};
        if (!stdFile_LoadFile(name, FILE_CATEGORY_SCENES, s.bytes)) return nullptr;
        stdString_Copy(s.name, sizeof s.name, name);
    }
    return &s.bytes;
}

namespace {

// An empty writer counts as written: some things have no kind section, and that must not fail
// their save.
bool WriteAll(const StdByteWriter& w, uint32_t file)
{
    return w.Size() == 0 || stdFile_Write(w.Data().data(), 1, w.Size(), file) == w.Size();
}

void PutMatrix(StdByteWriter& w, const Matrix34& m)
{
    const float* f = reinterpret_cast<const float*>(&m);
    for (int i = 0; i < 12; ++i) w.F32(f[i]);
}

void GetMatrix(GameSaveCursor& in, Matrix34& m)
{
    float* f = reinterpret_cast<float*>(&m);
    for (int i = 0; i < 12; ++i) f[i] = in.F32();
}
// Both matrix functions treat the struct as twelve floats in memory order, and the link size and
// CheckBody count 48 bytes for it. A padded or larger matrix has to stop the build here.
static_assert(sizeof(Matrix34) == 48);

// The sector's place in its world's array, found by pointer difference, since a pointer means
// nothing in a later run. It is -1 for no sector, no world or a pointer outside the array.
int32_t SectorIndex(const GameThing* t)
{
    if (!t->pSector || !t->pWorld) return -1;
    const ptrdiff_t i = t->pSector - t->pWorld->aSectors;
    if (!STD_ASSERT(i >= 0 && i < static_cast<ptrdiff_t>(t->pWorld->numSectors))) return -1;
    return static_cast<int32_t>(i);
}

// Codes the scene in one number: -1 for none, -2 for the world's static scene, otherwise the
// scene's own number. gameSave_RestoreThing takes the code apart again.
int32_t SceneValue(const GameThing* t)
{
    if (!t->pScene || !t->pWorld) return -1;
    if (t->pScene == t->pWorld->pStaticScene) return -2;
    return static_cast<int32_t>(t->pScene->sceneNumber);
}

// Declared ahead because the base record below writes and reads its kind section through them.
void WriteKind(GameThing* t, StdByteWriter& w);
bool ReadKind(GameThing* t, GameSaveCursor& in);

// The name the storyteller gave an actor travels in a field this wide.
constexpr size_t ACTOR_SAVED_NAME_BYTES = 80;
// More restrictions or effects than an item's template can give it, with
// room for what scripts add.
constexpr uint32_t ITEM_MAX_SAVED_LIST = 64;

// The head a player's record names replaces the one its template gave, with
// the portrait of the same name.
void ReadHead(GamePlayer* p, const char* pName)
{
    // A name that is not plain, or a program running without the model renderer, leaves the
    // player's head and portrait as the template made them.
    if (!stdPath_IsPlainName(pName, 31) || !renderModel_bStartup) return;
    // The same head is already there, compared without regard to case, so neither the model nor
    // the portrait is made again.
    if (p->pHeadModel && p->pHeadModel->pModel && stdString_CompareNoCase(p->pHeadModel->pModel->name, pName) == 0)
        return;
    if (p->pHeadModel) {
        // The instance SetModel hands back is the one to keep, hence the assignment.
        p->pHeadModel = p->pHeadModel->SetModel(pName);
    } else if (RenderModelInstance* head = renderModel_CreateInstanceByName(pName)) {
        p->pHeadModel = head;
    }
    char picture[32];
    stdString_Copy(picture, sizeof picture, pName);
    // The portrait goes by the head's name without its extension: a head called face.abc looks for
    // the picture face.
    if (char* dot = std::strrchr(picture, '.')) *dot = 0;
    // The player's hold on the old portrait is given up before the pointer is overwritten. Without
    // the bitmap system there is no portrait at all.
    if (p->pPortrait) p->pPortrait->Release();
    p->pPortrait = renderBitmap_bStartup ? renderBitmap_Get(picture, 0) : nullptr;
}

// These numbers stand in the file and choose how the rest of the model section is laid out, so
// existing values must keep their meaning.
constexpr uint32_t MODEL_FORM_NONE = 0;
constexpr uint32_t MODEL_FORM_SCENE = 1;
constexpr uint32_t MODEL_FORM_NAMED = 2;
// An action worth bringing back: one the mixer plays on its own (not a
// motion a walk or a blow starts again).
constexpr uint32_t SAVED_ACTION_FLAGS = 0x1010;
// Added to the saved flags when the action is set again, so flags of 0x10 go to the mixer as
// 0x810.
constexpr uint32_t RESTORED_ACTION_FLAG = 0x800;
constexpr float RESTORED_ACTION_RATE = 30.0f;
// The linked thing's GUID, the attach flags, the node and the matrix: 60 bytes. The carrier is not
// in it, as it is the thing whose record this is.
constexpr size_t LINK_RECORD_BYTES = 4 + 4 + 4 + 48;

// A model the scene file holds itself (it has no name of its own to load by).
bool IsSceneModel(const GameThing* t)
{
    // Every condition must hold. An offset of 0 means no place in the scene file was noted, and
    // such a model has to be saved by name.
    const RenderModelInstance* m = t->pRenderModel;
    return m && m->pModel && t->pScene && t->sceneModelOffset && (m->flags & RENDERINSTANCE_FROMLEVEL) &&
           std::strncmp(m->pModel->name, "AUTO_", 5) == 0;
}

// The baked lighting the scene gave the model, read from the scene file
// again; a model whose lighting cannot be had loses its lighting flag.
void ReadSceneLighting(GameThing* t, GameSaveCursor& in, const char* pScene, uint32_t count, uint32_t offset)
{
    RenderModelInstance* m = t->pRenderModel;
    // A count of 0 means no lighting was saved, so the scene file is not loaded for it and the
    // model goes down the unlit path.
    const std::vector<uint8_t>* file = count ? in.SceneFile(pScene) : nullptr;
    bool lit = false;
    // The offset comes from the save and the file may have changed since, so it is tested before a
    // reader is set on it. An offset equal to the size gives an empty reader.
    if (file && offset <= file->size()) {
        StdByteReader r(file->data() + offset, file->size() - offset);
        lit = m->ReadVertexLighting(count, r) != 0;
    }
    // The count and offset are kept with the thing so that WriteModel can write them again at the
    // next save; both go to 0 when the lighting is lost.
    if (lit) {
        t->sceneLightCount = count;
        t->sceneLightOffset = offset;
    } else {
        gameScene_ClearBakedLighting(m);
        t->sceneLightCount = t->sceneLightOffset = 0;
    }
}

// The model by name, so a model a script swapped in survives the save (the
// template gives the thing its first model when it is read), or, for a model
// the scene file holds, where it lies there; with the place of its baked
// lighting in the scene file either way.
void WriteModel(const GameThing* t, StdByteWriter& w)
{
    w.U32(GAMESAVE_TAG_MODEL);
    const RenderModelInstance* m = t->pRenderModel;
    // A shifted actor is saved in its own form and takes the form again
    // once it is read.
    if (t->IsActor()) {
        // GetOwnForm gives the model the actor has outside its borrowed form. A null here is
        // written as no model.
        RenderModelInstance* own = nullptr;
        static_cast<const GameActor*>(t)->GetOwnForm(&own, nullptr, nullptr);
        m = own;
    }
    if (!m || !m->pModel) {
        w.U32(MODEL_FORM_NONE);
        return;
    }
    // Lighting is saved when the scene gave some and the model still carries the flag, so a model
    // whose lighting was cleared is not saved as lit.
    const bool bLit = t->pScene && t->sceneLightCount && (m->flags & RENDERINSTANCE_LIGHTING);
    // For a shifted actor m differs from the model being shown, and IsSceneModel looks at the
    // shown one, so its answer would be about the wrong model.
    if (m == t->pRenderModel && IsSceneModel(t)) {
        w.U32(MODEL_FORM_SCENE);
        w.U32(m->flags);
        w.FixedString(t->pScene->fileName, 32);
        w.U32(bLit ? t->sceneLightCount : 0);
        w.U32(bLit ? t->sceneLightOffset : 0);
        w.U32(t->sceneModelOffset);
        return;
    }
    w.U32(MODEL_FORM_NAMED);
    w.U32(m->flags);
    w.U32(bLit ? 1 : 0);
    if (bLit) {
        w.FixedString(t->pScene->fileName, 32);
        w.U32(t->sceneLightCount);
        w.U32(t->sceneLightOffset);
    }
    w.FixedString(m->pModel->name, 32);
    // The action is saved by its animation's name, and just when one of the two bits in
    // SAVED_ACTION_FLAGS is set. Otherwise a 0 stands in its place.
    const RenderKeyframeTrack* action = m->pMixer ? &m->pMixer->action : nullptr;
    const bool bAction = action && action->pAnim && (action->flags & SAVED_ACTION_FLAGS);
    w.U32(bAction ? 1 : 0);
    if (bAction) {
        w.FixedString(action->pAnim->name, 32);
        w.U32(action->flags);
    }
}

// Puts back the model WriteModel described. The form is read first, because the fields after it
// differ: no model ends at once, a scene model is loaded by offset, a named one is swapped in by
// name.
bool ReadModel(GameThing* t, GameSaveCursor& in)
{
    if (!in.Tag(GAMESAVE_TAG_MODEL)) return false;
    const uint32_t form = in.U32();
    if (!in.Ok()) return false;
    // Nothing was saved, so whatever model the template gave stays.
    if (form == MODEL_FORM_NONE) return true;
    if (form == MODEL_FORM_SCENE) {
        const uint32_t flags = in.U32();
        char scene[32];
        if (!in.Name(scene, 32)) return false;
        const uint32_t count = in.U32();
        const uint32_t lightAt = in.U32();
        const uint32_t modelAt = in.U32();
        if (!in.Ok()) return false;
        const std::vector<uint8_t>* file = in.SceneFile(scene);
        // The saved offset must still lie inside the scene file. At 5000 in a file of 5000 bytes
        // there is nothing left to read, so the record is refused.
        if (!file || modelAt >= file->size()) return in.Fail("its model's scene file is gone or shorter");
        StdByteReader r(file->data() + modelAt, file->size() - modelAt);
        RenderModelInstance* m = renderModel_LoadFromFile(r, 0);
        if (!m) return in.Fail("its model in the scene file cannot be read");
        // The old instance goes after the new one has been read, so a refused record does not
        // leave the thing pointing at a destroyed model.
        if (t->pRenderModel) t->pRenderModel->Destroy(1);
        t->pRenderModel = m;
        t->sceneModelOffset = modelAt;
        // The from-level flag is set whatever the save says, as IsSceneModel needs it to recognise
        // the model at the next save.
        m->flags = flags | RENDERINSTANCE_FROMLEVEL;
        ReadSceneLighting(t, in, scene, count, lightAt);
        return true;
    }
    if (form != MODEL_FORM_NAMED) return in.Fail("an unknown model form");
    in.U32();  // the flags the model had: a restored model starts plain
    char scene[32] = "";
    uint32_t lightCount = 0, lightAt = 0;
    // This word tells whether the three lighting fields follow. Without them the count stays 0.
    if (in.U32()) {
        if (!in.Name(scene, 32)) return false;
        lightCount = in.U32();
        lightAt = in.U32();
    }
    char name[32];
    if (!in.Name(name, 32)) return false;
    char anim[32] = "";
    uint32_t actionFlags = 0;
    const bool bAction = in.U32() != 0;
    if (bAction && !in.Name(anim, 32)) return false;
    if (bAction) actionFlags = in.U32();
    if (!in.Ok()) return false;
    // A thing may have no model to change. The return stands here, after every field has been
    // read, so that the cursor still reaches the next tag.
    if (!t->pRenderModel) return true;
    if (name[0] && stdPath_IsPlainName(name, 31)) {
        // The swap may give another instance, so the pointer is stored before anything uses it,
        // and m below is taken afterwards.
        t->pRenderModel = t->pRenderModel->SetModel(name);
        t->pRenderModel->flags = 0;
    }
    RenderModelInstance* m = t->pRenderModel;
    // Also called when the count is 0 but the model carries the lighting flag: ReadSceneLighting
    // then clears lighting that the save did not have.
    if (m->flags & RENDERINSTANCE_LIGHTING || lightCount) ReadSceneLighting(t, in, scene, lightCount, lightAt);
    // The mixer is made on demand, under the thing's GUID. If it cannot be made, or the animation
    // is not found, the model simply comes back without its action.
    if (bAction && anim[0] && stdPath_IsPlainName(anim, 31) && (m->pMixer || m->CreateMixer(t->GetGUID()))) {
        if (RenderKeyframe* k = renderKeyframe_Get(anim, 0)) {
            m->pMixer->SetAction(k, RESTORED_ACTION_RATE, actionFlags | RESTORED_ACTION_FLAG);
            // Gives back the reference taken by renderKeyframe_Get a few lines up.
            k->Release();
        }
    }
    return true;
}

// The thing's light as it shines now: the template's, or one a script gave
// it or changed, so the record brings back what the player saw.
void WriteLight(const GameThing* t, StdByteWriter& w)
{
    // The base intensity is written and the momentary one is not; ReadLight sets both from the
    // base. Whether the light is on is a flag of the thing, written last.
    const GameDynamicLight* l = t->pDynamicLight;
    w.U32(l ? 1 : 0);
    if (!l) return;
    w.U32(l->flags);
    w.FixedString(l->pMaterial ? l->pMaterial->name : "", 32);
    w.U32(l->light.type);
    w.U32(l->light.style);
    for (float c : l->light.color) w.F32(c);
    w.F32(l->light.baseIntensity);
    w.F32(l->light.range);
    w.F32(l->light.falloff);
    w.I32(l->bone);
    w.F32(l->offset.x);
    w.F32(l->offset.y);
    w.F32(l->offset.z);
    // Written as its own word even though the thing's flags are saved too, since ReadLight settles
    // the flag after the light itself is there.
    w.U32((t->flags & THING_FLAG_LIGHTON) ? 1 : 0);
}

bool ReadLight(GameThing* t, GameSaveCursor& in)
{
    const uint32_t has = in.U32();
    if (!in.Ok()) return false;
    if (has > 1) return in.Fail("a light flag that is neither 0 nor 1");
    if (!has) {
        // A light the template gives that a script took away stays away.
        if (t->pDynamicLight) t->ClearDynamicLight();
        return true;
    }
    // Everything is read into a local light and checked before the thing is touched, so a refused
    // light section leaves the thing's own light as it was.
    GameDynamicLight l;
    l.flags = in.U32();
    char material[32];
    if (!in.Name(material, 32)) return false;
    l.light.type = in.U32();
    l.light.style = in.U32();
    for (float& c : l.light.color) c = in.F32();
    l.light.baseIntensity = in.F32();
    l.light.range = in.F32();
    l.light.falloff = in.F32();
    l.bone = in.I32();
    l.offset.x = in.F32();
    l.offset.y = in.F32();
    l.offset.z = in.F32();
    const uint32_t on = in.U32();
    if (!in.Ok()) return false;
    // Styles run from 0 to 31. CheckLight has the same limit and the two must agree.
    if (l.light.style >= 32) return in.Fail("a light style out of range");
    // A light the template made is reused. A new one is allocated just when the thing has none.
    if (!t->pDynamicLight && !t->AllocateDynamicLight(0)) return in.Fail("its light cannot be made");
    GameDynamicLight* d = t->pDynamicLight;
    d->flags = l.flags;
    d->light.type = l.light.type;
    d->light.style = l.light.style;
    for (int i = 0; i < 3; ++i) d->light.color[i] = l.light.color[i];
    d->light.intensity = d->light.baseIntensity = l.light.baseIntensity;
    d->light.range = l.light.range;
    d->light.falloff = l.light.falloff;
    // A bone the model lacks puts the light at the thing's origin.
    const RenderModelInstance* m = t->pRenderModel;
    // Bone 12 on a model with 10 bones becomes -1, while bone 9 is kept. This needs ReadModel to
    // have run first, as the restored model's bones are the ones that count.
    d->bone = l.bone >= 0 && m && m->pModel && static_cast<uint32_t>(l.bone) < m->pModel->numBones ? l.bone : -1;
    d->offset = l.offset;
    RenderMaterial* mat = material[0] && stdPath_IsPlainName(material, 31) ? gameThing_GetMaterial(material) : nullptr;
    // The new material is fetched before the old one is released, and an empty or unplain name
    // leaves the light with none.
    if (d->pMaterial) d->pMaterial->Release();
    d->pMaterial = mat;
    if (on) t->flags |= THING_FLAG_LIGHTON;
    else t->flags &= ~THING_FLAG_LIGHTON;
    return true;
}


// The same test as gameSave_ShouldSave, made on the attached thing: a link is worth writing when
// the thing at its other end gets a record of its own.
bool SavesLink(const SimAttachment* a)
{
    const GameThing* c = a->pThing;
    if (!c || !c->GetGUID() || (c->flags & THING_FLAG_NOSAVE)) return false;
    const bool bNetwork = netSession.IsServer() || netSession.IsClient();
    return !(bNetwork && (c->flags & THING_FLAG_SAVEOFFLINEONLY));
}

void WriteLinks(const GameThing* t, StdByteWriter& w)
{
    w.U32(GAMESAVE_TAG_LINKS);
    const bool bEquipped = t->IsItem() && (static_cast<const GameItem*>(t)->itemFlags & ITEM_FLAG_EQUIPPED);
    // An equipped item is written as unattached even though it hangs on its wearer. The reader
    // skips this word, as links are rebuilt from the carrier's side.
    w.U32(t->pAttachedTo && !bEquipped ? t->pAttachedTo->GetGUID() : 0);
    uint32_t n = 0;
    // A player's attachments are not written as links; the count stays 0 and the function ends
    // there.
    if (!t->IsPlayer())
        for (const SimAttachment* a = t->pFirstAttachment; a; a = a->pNext) n += SavesLink(a) ? 1 : 0;
    w.U32(n);
    if (!n) return;
    // Oldest first, so that reading them in order rebuilds the list as it was.
    std::vector<const SimAttachment*> list;
    for (const SimAttachment* a = t->pFirstAttachment; a; a = a->pNext)
        if (SavesLink(a)) list.push_back(a);
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        w.U32((*it)->pThing->GetGUID());
        w.U32((*it)->attachFlags);
        w.I32((*it)->node);
        PutMatrix(w, (*it)->relative);
    }
}

// Queues the links and makes none, because the attached thing may stand later in the file. The
// carrier is this thing's GUID, which must therefore be set before Load runs.
bool ReadLinks(GameThing* t, GameSaveCursor& in)
{
    if (!in.Tag(GAMESAVE_TAG_LINKS)) return false;
    in.U32();  // what it is attached to: the carrier's record restores the link
    uint32_t n = 0;
    if (!in.Count(n, LINK_RECORD_BYTES, GAMESAVE_MAX_RECORD)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        GameSaveLink l{};
        l.carrier = t->GetGUID();
        l.thing = in.U32();
        l.flags = in.U32();
        l.node = in.I32();
        GetMatrix(in, l.relative);
        if (!in.Ok()) return false;
        // A link to nothing or to the thing itself is left out of the queue, but its 60 bytes have
        // been read, so the next one starts in the right place.
        if (l.thing && l.thing != l.carrier) in.Links().push_back(l);
    }
    return true;
}

// Makes the links read so far whose carrier and thing both exist; a link
// that can no longer be made (a thing gone, a bone the model lacks) is dropped.
void RelinkPending(std::vector<GameSaveLink>& links)
{
    for (const GameSaveLink& l : links) {
        GameThing* carrier = gameThing_FindByGUID(l.carrier);
        GameThing* thing = gameThing_FindByGUID(l.thing);
        // A thing can hang on one carrier at a time, so if two saved links name it the first one
        // made stands.
        if (!carrier || !thing || thing->pAttachedTo) continue;
        // Attached with a zero offset and the flags that keep its matrix, because the saved
        // relative matrix is put in straight afterwards.
        if (!carrier->Attach(thing, l.node, Vector3{}, Angles3{}, l.flags | SIMATTACH_KEEPMATRIX | SIMATTACH_NOOFFSET))
            continue;
        // Relies on Attach putting the new link at the head of the carrier's list. Then the thing
        // is placed anew from the restored matrix.
        carrier->pFirstAttachment->relative = l.relative;
        simAttachment_PlaceAttached(thing, carrier->pFirstAttachment);
    }
    // Links whose ends were missing are dropped with the rest, so this must run after all the
    // things they name have been read.
    links.clear();
}

}  // namespace

// --- the base record --------------------------------------------------------------

int GameThing::Save(uint32_t file)
{
    // The fields are gathered in memory and written in four steps: the base part, the script, the
    // kind section, the carried items. gameSave_WriteThing puts the kind and length in front. Load
    // and CheckBody follow this exact order.
    StdByteWriter w;
    w.U32(GAMESAVE_TAG_BASE);
    w.U32(guid);
    w.FixedString(templateName, 32);
    w.FixedString(descriptionKey, 32);
    w.U32(pWorld ? pWorld->locationNumber : 0xFFFFFFFFu);
    w.I32(SceneValue(this));
    w.I32(SectorIndex(this));
    PutMatrix(w, matrix);
    PutMatrix(w, startMatrix);
    w.U32(expireTime);
    w.U32(flags);
    w.U32(renderFlags);
    w.U32(collide);
    w.F32(radius);
    w.F32(proxRadius);
    w.F32(height);
    for (float b : box) w.F32(b);
    w.U32(moveType);
    // Track and physics states are written as raw bytes, so changing either struct changes the
    // file format. A walking thing writes no state, and Load starts it with a cleared one.
    if (moveType == THING_MOVE_TRACK) w.Bytes(move.track, sizeof(SimTrackState));
    if (moveType == THING_MOVE_PHYSICS) w.Bytes(&move.physics, sizeof(GamePhysicsState));
    w.U32(numFrames);
    for (uint32_t i = 0; i < numFrames; ++i) {
        for (float a : aFrames[i].angles) w.F32(a);
        for (float p : aFrames[i].position) w.F32(p);
    }
    GameFoleySet* foley = pFoley;
    // A shifted actor saves the sounds of its own form, as WriteModel does with its model.
    if (IsActor()) static_cast<GameActor*>(this)->GetOwnForm(nullptr, &foley, nullptr);
    w.U32(foley ? 1 : 0);
    if (foley) w.FixedString(foley->name, 32);
    w.U32(sceneIndex);
    WriteModel(this, w);
    // Two bare tags with nothing between them. They still have to be written, since the reader and
    // the walker both expect them.
    w.U32(GAMESAVE_TAG_EMPTY1);
    w.U32(GAMESAVE_TAG_EMPTY2);
    WriteLight(this, w);
    WriteLinks(this, w);
    w.U32(GAMESAVE_TAG_SCRIPT);
    w.U32(pCodex ? 1 : 0);
    if (pCodex) {
        w.FixedString(pCodex->pClass ? pCodex->pClass->name : "", 32);
        w.U32(pCodex->guid);
    }
    // Must reach the file before the script does, because codexMain_SaveScript writes to the file
    // directly and would otherwise land ahead of the base part.
    if (!WriteAll(w, file)) return 0;
    // A thing's script is rebuilt from the arguments its record keeps.
    if (pCodex && !codexMain_SaveScript(pCodex, file, 0)) return 0;
    StdByteWriter k;
    WriteKind(this, k);
    if (!WriteAll(k, file)) return 0;
    // Carried items come last, as full records of their own nested inside the actor's record and
    // counted in its length.
    return !IsActor() || rpgInventory_SaveItems(static_cast<GameActor*>(this), file);
}

int GameThing::Load(GameSaveCursor& in, GameWorld*, GameScene*)
{
    // The record's end was set by gameSave_RestoreThing; the tag, GUID and
    // template name before this point were read there.
    char key[32];
    if (!in.Name(key, 32)) return 0;
    stdString_Copy(descriptionKey, sizeof descriptionKey, key);
    in.U32();  // the world's number: the reader's world stands
    // The scene and sector codes are left in the cursor. gameSave_RestoreThing uses them to place
    // the thing once the whole record has been accepted.
    in.placeScene = in.I32();
    in.placeSector = in.I32();
    GetMatrix(in, matrix);
    GetMatrix(in, startMatrix);
    expireTime = in.U32();
    flags = in.U32();
    // The light section below says whether a light comes back; a record
    // without one must not claim it.
    if (!pDynamicLight) flags &= ~THING_FLAG_LIGHTON;
    renderFlags = in.U32();
    collide = in.U32();
    radius = in.F32();
    proxRadius = in.F32();
    height = in.F32();
    for (float& b : box) b = in.F32();
    const uint32_t mt = in.U32();
    if (!in.Ok()) return 0;
    // Refused before moveType is overwritten, since an unknown type would leave the length of what
    // follows unknown too.
    if (mt > THING_MOVE_PHYSICS) return in.Fail("an unknown move type"), 0;
    // Freed while moveType still holds the old value, which is what tells that the template left a
    // walk state here.
    if (moveType == THING_MOVE_WALK) WalkState().Free();
    moveType = mt;
    if (mt == THING_MOVE_WALK) WalkState().Clear();
    if (mt == THING_MOVE_TRACK) in.Bytes(move.track, sizeof(SimTrackState));
    if (mt == THING_MOVE_PHYSICS) in.Bytes(&move.physics, sizeof(GamePhysicsState));
    uint32_t n = 0;
    if (!in.Count(n, sizeof(GameFrame), GAMESAVE_MAX_RECORD)) return 0;
    // The template may have given frames of its own. They are replaced, also when the saved count
    // is 0, and the count was checked against the record before this allocation.
    delete[] aFrames;
    aFrames = n ? new GameFrame[n] : nullptr;
    numFrames = n;
    for (uint32_t i = 0; i < n; ++i) {
        for (float& a : aFrames[i].angles) a = in.F32();
        for (float& p : aFrames[i].position) p = in.F32();
    }
    if (in.U32()) {
        char foley[32];
        if (!in.Name(foley, 32)) return 0;
        SetFoley(foley);
    }
    sceneIndex = in.U32();
    if (!ReadModel(this, in)) return 0;
    if (!in.Tag(GAMESAVE_TAG_EMPTY1) || !in.Tag(GAMESAVE_TAG_EMPTY2)) return 0;
    // Lights entered the record with version 5. An older save goes straight on to the links, and
    // the template's light stays.
    if (in.Version() >= 5 && !ReadLight(this, in)) return 0;
    if (!ReadLinks(this, in)) return 0;
    if (!in.Tag(GAMESAVE_TAG_SCRIPT)) return 0;
    if (in.U32()) {
        char className[32];
        if (!in.Name(className, 32)) return 0;
        const uint32_t scriptGuid = in.U32();
        if (!in.Ok()) return 0;
        // The template made the script afresh; the saved one takes its place.
        if (pCodex && (!pCodex->pClass || stdString_CompareNoCase(pCodex->pClass->name, className) != 0)) {
            codexMain_DestroyScript(pCodex);
            pCodex = nullptr;
        }
        const CodexNamer namer{mainSave_ReadingName(), 0, "the saved game"};
        if (!pCodex && className[0]) pCodex = codexMain_CreateScript(className, &namer);
        if (pCodex) {
            // The script gets its thing and its saved GUID before its data is restored, so it
            // already has its identity when its arguments are read.
            pCodex->pThing = this;
            if (scriptGuid) codexMain_SetGuid(pCodex, scriptGuid);
        }
        // Called even if no script could be made, since the script's bytes stand in the file
        // either way.
        if (!codexMain_RestoreScript(pCodex, in.File(), 1)) return in.Fail("its script record"), 0;
        // The script code reads from the file itself and not through this cursor, so the end of
        // the record is checked afterwards.
        if (in.Left() < 0 || stdFile_Tell(in.File()) > in.End()) return in.Fail("its script runs past the record"), 0;
    }
    if (!ReadKind(this, in) || !in.Ok()) return 0;
    // Things that are not actors end here, and so do actors saved before version 3, whose records
    // hold no carried items.
    if (!IsActor() || in.Version() < 3) return 1;
    // The carried items are records of their own, each read through a
    // cursor of its own.
    GameActor* a = static_cast<GameActor*>(this);
    if (!rpgInventory_RestoreItems(a, in) || !in.Ok()) return 0;
    // The record keeps no unarmed weapon, and the template made none while
    // reading: it is made again, and taken up when nothing else is wielded,
    // or the actor read back could not fight at all.
    if (!a->pUnarmedWeapon && a->MakeUnarmedWeapon() && !a->pWeapon) a->SetWeapon(nullptr);
    // The form is taken last, when the actor's own model, items and weapon are in place. One that
    // is not known here is reported and the actor stays as it is; the record is not refused.
    if (in.shiftTemplate[0] && stdPath_IsPlainName(in.shiftTemplate, 31) &&
        !a->ShapeShift(in.shiftTemplate, in.shiftFlags, 1)) {
        stdDebug_Printf(mainSave_ReadingName(), 0, "a saved actor's form \"%s\" is not known here: it is in its own\n",
                        in.shiftTemplate);
    }
    return 1;
}

namespace {

void WriteActor(GameActor* a, StdByteWriter& w)
{
    w.U32(GAMESAVE_TAG_ACTOR);
    w.U32(a->actorFlags);
    w.U32(a->actorState);
    w.U8(a->actorType);
    w.U8(a->aura);
    w.U32(a->treasureClass);
    w.U32(a->cash);
    // At most 255 characters are written, with their number in front and no terminator. ReadActor
    // has a buffer of 256 and adds the zero itself.
    const uint32_t auraLen = a->pAuraText ? static_cast<uint32_t>(strnlen(a->pAuraText, 255)) : 0;
    w.U32(auraLen);
    if (auraLen) w.Bytes(a->pAuraText, auraLen);
    w.U32(a->pClan ? 1 : 0);
    if (a->pClan) w.FixedString(a->pClan->name, 32);
    // No word says whether the name follows. The reader decides by the same bit of the actor
    // state, which it has read earlier.
    if (a->actorState & ACTOR_STATE_OWNNAME) w.FixedString(a->ownName, ACTOR_SAVED_NAME_BYTES);
    w.U8(a->team);
    w.U8(a->originalTeam);
    w.F32(a->health);
    w.F32(a->maxHealth);
    w.F32(a->walkSpeed);
    w.F32(a->runSpeed);
    w.F32(a->moveScale);
    w.F32(a->attackScale);
    w.U32(a->xpValue);
    for (float v : a->baseStats) w.F32(v);
    for (float v : a->baseSoaks) w.F32(v);
    for (float v : a->stats) w.F32(v);
    for (float v : a->soaks) w.F32(v);
    w.U32(a->fadeTime);
    w.U32(GAMESAVE_TAG_ACTOREMPTY);
    w.U32(GAMESAVE_TAG_EFFECTS);
    if (gameSave_pWriteActorEffects)
        gameSave_pWriteActorEffects(a, w);
    else
        w.U32(0);
    w.U32(GAMESAVE_TAG_DISCIPLINES);
    rpgDiscipline_SaveInstances(a, w);
    w.U32(GAMESAVE_TAG_HELD);
    uint32_t shiftFlags = 0;
    // The template of the borrowed form, or null for an actor in its own. Just its name and flags
    // are kept, as the rest of the record describes the actor's own form.
    const char* shift = a->GetShapeShiftTemplate(&shiftFlags);
    w.U32(shift ? 1 : 0);
    if (shift) {
        w.FixedString(shift, 32);
        w.U32(shiftFlags);
    }
}

// Reads what WriteActor wrote, over the values the template gave. Later versions added parts:
// effects from 2, disciplines from 4, clan, own name and borrowed form from 5. An older record
// ends early at the matching test, which is not an error.
bool ReadActor(GameActor* a, GameSaveCursor& in)
{
    if (!in.Tag(GAMESAVE_TAG_ACTOR)) return false;
    a->actorFlags = in.U32();
    a->actorState = in.U32();
    a->actorType = in.U8();
    a->aura = in.U8();
    a->treasureClass = in.U32();
    a->cash = in.U32();
    uint32_t auraLen = 0;
    // The limit of 255 leaves the last byte of the zeroed buffer untouched, so copying auraLen + 1
    // bytes below brings the terminator along.
    if (!in.Count(auraLen, 1, 255)) return false;
    char aura[256] = {};
    in.Bytes(aura, auraLen);
    if (auraLen) {
        std::free(a->pAuraText);  // the actor frees its aura text with free
        a->pAuraText = static_cast<char*>(std::malloc(auraLen + 1));
        if (a->pAuraText) std::memcpy(a->pAuraText, aura, auraLen + 1);
    }
    if (in.Version() >= 5) {
        // The clan the actor was read with is the record's, none included.
        const uint32_t hasClan = in.U32();
        char clan[32] = "";
        if (hasClan && !in.Name(clan, 32)) return false;
        if (!in.Ok()) return false;
        // Cleared first, so that an unknown clan leaves the actor with none and not with the
        // template's. That is reported but does not refuse the record.
        a->SetClan(nullptr);
        if (hasClan && !a->SetClanByName(clan))
            stdDebug_Printf(mainSave_ReadingName(), 0, "a saved actor's clan \"%s\" is not known here: it has none\n", clan);
        if (a->actorState & ACTOR_STATE_OWNNAME) {
            char name[ACTOR_SAVED_NAME_BYTES];
            // Read as bytes and not through Name: a name that fills all 80 bytes is cut to 79
            // characters, where Name would refuse the whole record.
            if (!in.Bytes(name, sizeof name)) return false;
            name[sizeof name - 1] = 0;
            stdString_Copy(a->ownName, sizeof a->ownName, name);
        }
    }
    a->team = in.U8();
    a->originalTeam = in.U8();
    a->health = in.F32();
    a->maxHealth = in.F32();
    a->walkSpeed = in.F32();
    a->runSpeed = in.F32();
    a->moveScale = in.F32();
    a->attackScale = in.F32();
    a->xpValue = in.U32();
    for (float& v : a->baseStats) v = in.F32();
    for (float& v : a->baseSoaks) v = in.F32();
    for (float& v : a->stats) v = in.F32();
    for (float& v : a->soaks) v = in.F32();
    a->fadeTime = in.U32();
    if (!in.Tag(GAMESAVE_TAG_ACTOREMPTY)) return false;
    if (in.Version() < 2) return true;
    if (!in.Tag(GAMESAVE_TAG_EFFECTS)) return false;
    if (gameSave_pReadActorEffects) {
        if (!gameSave_pReadActorEffects(a, in) || !in.Ok()) return false;
    } else if (in.U32() != 0) {
        return in.Fail("its effects need the role-playing rules");
    }
    if (in.Version() < 4) return in.Ok();
    if (!in.Tag(GAMESAVE_TAG_DISCIPLINES)) return false;
    if (!rpgDiscipline_RestoreInstances(a, in) || !in.Ok()) return false;
    if (in.Version() < 5) return true;
    if (!in.Tag(GAMESAVE_TAG_HELD)) return false;
    const uint32_t shifted = in.U32();
    if (shifted) {
        // Only noted in the cursor. GameThing::Load applies it after the carried items, and a
        // nested cursor has its own copy of these fields.
        if (!in.Name(in.shiftTemplate, sizeof in.shiftTemplate)) return false;
        in.shiftFlags = in.U32();
    }
    return in.Ok();
}

// Shared by items, weapons and armor, whose own sections follow it. Both lists are counted before
// they are written, because the reader needs the count to check and to loop.
void WriteItem(GameItem* i, StdByteWriter& w)
{
    w.U32(GAMESAVE_TAG_ITEM);
    w.U32(i->itemFlags);
    w.U32(i->amount);
    w.U32(i->baseCost);
    w.U32(i->sellFlags);
    w.U32(i->minPerception);
    w.U32(i->curGrid);
    uint32_t n = 0;
    for (const GameItemRestriction* r = i->pRestrictions; r; r = r->pNext) ++n;
    w.U32(n);
    for (const GameItemRestriction* r = i->pRestrictions; r; r = r->pNext) {
        w.U32(r->type);
        w.F32(r->value);
    }
    n = 0;
    for (const GameItemEffect* e = i->pItemEffects; e; e = e->pNext) ++n;
    w.U32(n);
    for (const GameItemEffect* e = i->pItemEffects; e; e = e->pNext) {
        w.FixedString(e->name, 32);
        w.I32(e->level);
        w.U32(e->value);
        w.U32(e->time);
        w.U32(e->word);
    }
}

bool ReadItem(GameItem* i, GameSaveCursor& in)
{
    if (!in.Tag(GAMESAVE_TAG_ITEM)) return false;
    i->itemFlags = in.U32();
    i->amount = in.U32();
    i->baseCost = in.U32();
    i->sellFlags = in.U32();
    i->minPerception = in.U32();
    i->curGrid = in.U32();
    // Records before version 5 stop after the six words and leave the item's lists alone.
    if (in.Version() < 5 || !in.Ok()) return in.Ok();
    // The lists as they were when saved, in their order: the template made
    // none while the record was read.
    uint32_t n = 0;
    // A restriction takes 8 bytes, a type and a value, and the count may be 64 at most. The old
    // list is freed after the count has passed.
    if (!in.Count(n, 8, ITEM_MAX_SAVED_LIST)) return false;
    i->FreeRestrictionList();
    // Points at the link to fill next, first the list's head and then each new entry's pNext, so
    // entries are appended and the saved order is kept.
    GameItemRestriction** tailR = &i->pRestrictions;
    for (uint32_t k = 0; k < n; ++k) {
        GameItemRestriction* r = new GameItemRestriction();
        r->type = in.U32();
        r->value = in.F32();
        *tailR = r;
        tailR = &r->pNext;
    }
    // An effect takes 48 bytes: a name field of 32 and four words.
    if (!in.Count(n, 32 + 16, ITEM_MAX_SAVED_LIST)) return false;
    i->FreeEffectList();
    GameItemEffect** tailE = &i->pItemEffects;
    for (uint32_t k = 0; k < n; ++k) {
        GameItemEffect* e = new GameItemEffect();
        if (!in.Name(e->name, 32)) {
            // This effect is not in the list yet, so it has to be deleted here. Those before it
            // already belong to the item.
            delete e;
            return false;
        }
        e->level = in.I32();
        e->value = in.U32();
        e->time = in.U32();
        e->word = in.U32();
        *tailE = e;
        tailE = &e->pNext;
    }
    return in.Ok();
}

// Each thing type writes its own section, opened by its own tag. A new field needs the same change
// in ReadKind and CheckKind, and a version test if older saves are still to be read.
void WriteKind(GameThing* t, StdByteWriter& w)
{
    switch (t->GetType()) {
        case THING_TYPE_ACTOR: WriteActor(static_cast<GameActor*>(t), w); break;
        case THING_TYPE_PLAYER: {
            GamePlayer* p = static_cast<GamePlayer*>(t);
            WriteActor(p, w);
            w.U32(GAMESAVE_TAG_PLAYER);
            w.FixedString(p->playerName, 32);
            w.U32(p->experience);
            w.U32(p->totalExperience);
            RenderModelInstance* head = nullptr;
            // The head of the player's own form, so that a borrowed form does not end up in the
            // save as the real head.
            p->GetOwnForm(nullptr, nullptr, &head);
            const bool bHead = head && head->pModel;
            w.U32(bHead ? 1 : 0);
            if (bHead) w.FixedString(head->pModel->name, 32);
            w.FixedString(p->sheetText, 32);
            break;
        }
        case THING_TYPE_ITEM: WriteItem(static_cast<GameItem*>(t), w); break;
        case THING_TYPE_WEAPON: {
            GameWeapon* g = static_cast<GameWeapon*>(t);
            WriteItem(g, w);
            w.U32(GAMESAVE_TAG_WEAPON);
            w.U8(g->numModes);
            // One ammo count for each mode, two at the most. The reader takes as many as the
            // number of modes written just before.
            for (uint32_t m = 0; m < g->numModes && m < 2; ++m) w.U32(g->modes[m].ammo);
            w.U8(g->curMode);
            break;
        }
        case THING_TYPE_ARMOR: {
            GameArmor* a = static_cast<GameArmor*>(t);
            WriteItem(a, w);
            w.U32(GAMESAVE_TAG_ARMOR);
            w.U32(a->word);
            w.U32(a->armorType);
            break;
        }
        case THING_TYPE_PROP: {
            GameProp* p = static_cast<GameProp*>(t);
            w.U32(GAMESAVE_TAG_PROP);
            w.U32(p->propFlags);
            w.U32(p->ownerGUID);
            break;
        }
        case THING_TYPE_REGION:
            w.U32(GAMESAVE_TAG_REGION);
            w.U32(static_cast<GameRegion*>(t)->regionFlags);
            break;
        case THING_TYPE_CONTAINER: {
            GameContainer* c = static_cast<GameContainer*>(t);
            w.U32(GAMESAVE_TAG_CONTAINER);
            w.U32(c->containerFlags);
            w.F32(c->containerHealth);
            w.U32(c->treasureClass);
            break;
        }
        default: break;  // projectiles, explosions and bare things have no section
    }
}

// Casts by the thing's actual type. gameSave_RestoreThing has compared that type with the record's
// kind before, so section and object belong together.
bool ReadKind(GameThing* t, GameSaveCursor& in)
{
    switch (t->GetType()) {
        case THING_TYPE_ACTOR: return ReadActor(static_cast<GameActor*>(t), in);
        case THING_TYPE_PLAYER: {
            GamePlayer* p = static_cast<GamePlayer*>(t);
            if (!ReadActor(p, in) || !in.Tag(GAMESAVE_TAG_PLAYER)) return false;
            if (!in.Name(p->playerName, 32)) return false;
            p->experience = in.U32();
            // The total experience and the head came with version 5. In older records the sheet
            // text follows the experience directly.
            if (in.Version() >= 5) {
                p->totalExperience = in.U32();
                char head[32] = "";
                if (in.U32() && !in.Name(head, 32)) return false;
                if (in.Ok() && head[0]) ReadHead(p, head);
            }
            return in.Name(p->sheetText, 32);
        }
        case THING_TYPE_ITEM: return ReadItem(static_cast<GameItem*>(t), in);
        case THING_TYPE_WEAPON: {
            GameWeapon* g = static_cast<GameWeapon*>(t);
            if (!ReadItem(g, in) || !in.Tag(GAMESAVE_TAG_WEAPON)) return false;
            const uint8_t modes = in.U8();
            // Tested before the loop, as the number comes from the file and indexes the weapon's
            // modes.
            if (modes > 2) return in.Fail("a weapon with more than two modes");
            g->numModes = modes;
            for (uint32_t m = 0; m < modes; ++m) g->modes[m].ammo = in.U32();
            const uint8_t cur = in.U8();
            // With two modes, 0 and 1 pass and 2 is refused. A weapon without modes may hold any
            // value, as there is nothing to choose.
            if (in.Ok() && modes && cur >= modes) return in.Fail("a weapon mode out of range");
            g->curMode = cur;
            return in.Ok();
        }
        case THING_TYPE_ARMOR: {
            GameArmor* a = static_cast<GameArmor*>(t);
            if (!ReadItem(a, in) || !in.Tag(GAMESAVE_TAG_ARMOR)) return false;
            a->word = in.U32();
            a->armorType = in.U32();
            return in.Ok();
        }
        case THING_TYPE_PROP: {
            GameProp* p = static_cast<GameProp*>(t);
            if (!in.Tag(GAMESAVE_TAG_PROP)) return false;
            p->propFlags = in.U32();
            p->ownerGUID = in.U32();
            return in.Ok();
        }
        case THING_TYPE_REGION:
            if (!in.Tag(GAMESAVE_TAG_REGION)) return false;
            static_cast<GameRegion*>(t)->regionFlags = in.U32();
            return in.Ok();
        case THING_TYPE_CONTAINER: {
            GameContainer* c = static_cast<GameContainer*>(t);
            if (!in.Tag(GAMESAVE_TAG_CONTAINER)) return false;
            c->containerFlags = in.U32();
            c->containerHealth = in.F32();
            c->treasureClass = in.U32();
            return in.Ok();
        }
        default: return true;
    }
}

}  // namespace

// --- things -----------------------------------------------------------------------

int gameSave_ShouldSave(GameThing* t)
{
    // A thing without a GUID could not be found again and is refused on reading, so it is not
    // saved. Things flagged for offline saving are left out while a network session runs, whether
    // as server or client.
    if (!t || !t->GetGUID() || (t->flags & THING_FLAG_NOSAVE)) return 0;
    if (t->flags & THING_FLAG_SAVEOFFLINEONLY) return netSession.IsServer() || netSession.IsClient() ? 0 : 1;
    return 1;
}

// Writes the head with a length of 0, lets the thing write itself, then goes back to fill the
// length in. The length cannot be known earlier, because scripts and carried items write to the
// file directly.
int gameSave_WriteThing(GameThing* t, uint32_t file)
{
    if (!STD_ASSERT(t) || !STD_ASSERT(t->GetType() < THING_TYPE_NUMTYPES)) return 0;
    StdByteWriter head;
    head.U32(t->GetType());
    head.U32(0);  // the length, filled in once the record is written
    const long at = stdFile_Tell(file);
    if (at < 0 || !WriteAll(head, file)) return 0;
    if (!t->Save(file)) return 0;
    const long end = stdFile_Tell(file);
    if (end < at + 8) return 0;
    StdByteWriter len;
    // The length leaves out the 8 bytes of the head. A record starting at 1000 and ending at 1500
    // stores 492, written at 1004.
    len.U32(static_cast<uint32_t>(end - at - 8));
    // The last seek puts the position back at the end, or the next record would overwrite this
    // one.
    if (!stdFile_Seek(file, at + 4, 0) || !WriteAll(len, file) || !stdFile_Seek(file, end, 0)) return 0;
    return 1;
}

// Has three outcomes: a thing; null with pSkipped set, where the file stands behind the record and
// reading can go on; or null with the cursor failed, where it cannot. Callers must tell the two
// nulls apart.
GameThing* gameSave_RestoreThing(GameSaveCursor& in, GameWorld* pWorld, GameScene* pScene, int* pSkipped)
{
    if (pSkipped) *pSkipped = 0;
    const uint32_t kind = in.U32();
    uint32_t length = 0;
    if (!in.Count(length, 1, GAMESAVE_MAX_RECORD)) return nullptr;
    // Taken from the length and not from what the readers consume, so that a skipped record can be
    // stepped over without understanding its body.
    const long end = stdFile_Tell(in.File()) + static_cast<long>(length);
    GameSaveCursor rec(in, end);
    char tname[32] = "";
    auto skip = [&](const char* why) -> GameThing* {
        // Told under the save file's name as the player knows it, with the
        // template the modder would look for.
        char path[STDFILE_PATH_LEN];
        stdFile_GetPath(in.File(), path);
        char named[STDFILE_PATH_LEN];
        mainSave_NameForPlayer(path, named, sizeof named);
        stdDebug_Printf(named, 0, "a saved thing of template %s is passed over: %s\n", tname, why);
        if (pSkipped) *pSkipped = 1;
        // Moves past the rest of the record, so the caller finds the next one there.
        if (!stdFile_Seek(in.File(), end, 0)) in.Fail("the file cannot be read on");
        return nullptr;
    };
    auto refuse = [&](GameThing* t) -> GameThing* {
        // Deletes the half-read thing and hands the record's own error to the outer cursor. Unlike
        // a skip, this means the data itself is damaged.
        if (t) t->Delete();
        char what[128];
        std::snprintf(what, sizeof what, "thing record: %s", rec.Ok() ? "refused" : rec.Error());
        in.Fail(what);
        return nullptr;
    };
    if (kind >= THING_TYPE_NUMTYPES) return refuse(nullptr);
    if (!rec.Tag(GAMESAVE_TAG_BASE)) return refuse(nullptr);
    const uint32_t guid = rec.U32();
    if (!rec.Name(tname, 32)) return refuse(nullptr);
    if (!rec.Ok() || guid == 0) {
        rec.Fail("a thing without a GUID");
        return refuse(nullptr);
    }
    GameTemplate* tpl = gameutilTemplate_Find(tname);
    if (!tpl || !tpl->aModifiers) return skip("its template is gone");
    // The template builds the thing first and Load then writes the saved state over it, so
    // anything the record does not hold comes from today's template.
    GameThing* t = gameTemplate_CreateThing(tpl, pWorld);
    if (!t) return skip("its template makes nothing");
    // A template may have changed since the save. Load casts by the thing's type, so another kind
    // would read the wrong section.
    if (t->GetType() != kind) {
        t->Delete();
        return skip("its template makes another kind now");
    }
    // Set before Load, because ReadLinks names this GUID as the carrier of every link it queues.
    t->SetGUID(guid);
    const int loaded = t->Load(rec, pWorld, pScene);
    // The record must end exactly where its length says. Bytes left over count as damage just as
    // missing ones do.
    if (!loaded || !rec.Ok() || stdFile_Tell(in.File()) != end) {
        if (rec.Ok()) rec.Fail("the record's length does not match what it holds");
        return refuse(t);
    }
    if (t->IsPlayer() && (static_cast<GameActor*>(t)->actorFlags & 0x20000000u)) return t;  // the party places it
    if (pWorld) {
        if (rec.placeSector >= 0 && static_cast<uint32_t>(rec.placeSector) >= pWorld->numSectors) {
            // Dropped before it joins the world. Links already queued for it find no thing at
            // relinking and are dropped there.
            t->Delete();
            return skip("its sector is out of range");
        }
        t->AddToWorld(pWorld);
        if (rec.placeSector >= 0) {
            // The thing is in the world before it goes into a sector, and its floor is worked out
            // after that, as it depends on where it stands.
            t->AddToSector(&pWorld->aSectors[rec.placeSector]);
            t->UpdateFloor(1);
        }
        GameScene* s = nullptr;
        if (rec.placeScene == -2) s = pWorld->pStaticScene;
        else if (rec.placeScene >= 0 && pScene && static_cast<uint32_t>(rec.placeScene) == pScene->sceneNumber) s = pScene;
        if (s) {
            // The slot must exist and be empty. gameSave_RestoreScene made the table with null
            // slots, so the scene has to be restored before its things. A thing without a slot
            // stays in the world but belongs to no scene.
            if (t->sceneIndex < s->numThings && !s->aThings[t->sceneIndex]) {
                s->aThings[t->sceneIndex] = t;
                t->pScene = s;
            } else {
                t->pScene = nullptr;  // its place in the scene is taken or gone
            }
        } else {
            t->pScene = nullptr;
        }
    }
    return t;
}

// --- whole records walked, nothing made ------------------------------------------
//
// The walk follows the readers above field by field with their bounds and
// refusals and keeps nothing: a record it passes, the reader reads without
// refusing it (given the same templates and data). A change to a reader's
// stream is a change here too; the fuzz targets hold the two together.

namespace {

// carrier: the GUID of the actor whose carried items the record is among
// (bCarried: one of its list, not the hand's), 0 for none.
bool CheckRecord(GameSaveCursor& in, bool bMade, bool bCarried, uint32_t carrier);

// Steps over n bytes without reading them. The bound is tested before the seek, which knows
// nothing of where the record ends.
bool Skip(GameSaveCursor& in, size_t n)
{
    if (in.Ok() && static_cast<uint64_t>(in.Left()) < n) return in.Fail("the record ends early");
    return in.Ok() && (n == 0 || stdFile_Seek(in.File(), static_cast<long>(n), SEEK_CUR));
}

// Walks the model section as ReadModel reads it, using the same name buffer again for names it has
// no use for.
bool CheckModel(GameSaveCursor& in)
{
    if (!in.Tag(GAMESAVE_TAG_MODEL)) return false;
    const uint32_t form = in.U32();
    if (!in.Ok()) return false;
    if (form == MODEL_FORM_NONE) return true;
    char name[32];
    if (form == MODEL_FORM_SCENE) {
        in.U32();
        if (!in.Name(name, 32)) return false;
        in.U32();
        in.U32();
        const uint32_t modelAt = in.U32();
        if (!in.Ok()) return false;
        // The model is made from the scene file's bytes only when read; that
        // the file is there and reaches it is what can be known beforehand.
        const std::vector<uint8_t>* file = in.SceneFile(name);
        if (!file || modelAt >= file->size()) return in.Fail("its model's scene file is gone or shorter");
        return true;
    }
    if (form != MODEL_FORM_NAMED) return in.Fail("an unknown model form");
    in.U32();
    // The 8 bytes are the light count and offset that follow the scene's name; the 4 bytes two
    // lines on are the action's flags.
    if (in.U32() && (!in.Name(name, 32) || !Skip(in, 8))) return false;
    if (!in.Name(name, 32)) return false;
    if (in.U32() && (!in.Name(name, 32) || !Skip(in, 4))) return false;
    return in.Ok();
}

bool CheckLight(GameSaveCursor& in)
{
    const uint32_t has = in.U32();
    if (!in.Ok()) return false;
    if (has > 1) return in.Fail("a light flag that is neither 0 nor 1");
    if (!has) return true;
    char material[32];
    in.U32();
    if (!in.Name(material, 32)) return false;
    in.U32();
    const uint32_t style = in.U32();
    // Color, then intensity, range and falloff, then the bone, the offset and the on word. With a
    // color of three floats that is 44 bytes.
    if (!Skip(in, sizeof(RenderLight{}.color) + 3 * 4 + 4 + 3 * 4 + 4)) return false;
    // Judged after the skip, as in ReadLight, so a record that is both cut short and has a bad
    // style gives the same message in both.
    return style < 32 || in.Fail("a light style out of range");
}

bool CheckLinks(GameSaveCursor& in)
{
    if (!in.Tag(GAMESAVE_TAG_LINKS)) return false;
    in.U32();
    uint32_t n = 0;
    if (!in.Count(n, LINK_RECORD_BYTES, GAMESAVE_MAX_RECORD)) return false;
    // Three links, for example, are 180 bytes. Count has already made sure that they fit.
    return Skip(in, static_cast<size_t>(n) * LINK_RECORD_BYTES);
}

bool CheckActor(GameSaveCursor& in)
{
    if (!in.Tag(GAMESAVE_TAG_ACTOR)) return false;
    in.U32();
    // Kept, unlike its neighbours, because one of its bits decides below whether the 80 bytes of
    // the own name follow.
    const uint32_t state = in.U32();
    if (!Skip(in, 1 + 1 + 4 + 4)) return false;
    uint32_t auraLen = 0;
    if (!in.Count(auraLen, 1, 255) || !Skip(in, auraLen)) return false;
    if (in.Version() >= 5) {
        char clan[32];
        if (in.U32() && !in.Name(clan, 32)) return false;
        if ((state & ACTOR_STATE_OWNNAME) && !Skip(in, ACTOR_SAVED_NAME_BYTES)) return false;
    }
    constexpr size_t stats = sizeof(GameActor::baseStats) + sizeof(GameActor::baseSoaks) + sizeof(GameActor::stats) +
                             sizeof(GameActor::soaks);
    // Two team bytes, six floats, the experience value, the four stat arrays and the fade time: 34
    // bytes and the arrays.
    if (!Skip(in, 1 + 1 + 6 * 4 + 4 + stats + 4) || !in.Tag(GAMESAVE_TAG_ACTOREMPTY)) return false;
    if (in.Version() < 2) return true;
    if (!in.Tag(GAMESAVE_TAG_EFFECTS)) return false;
    // The effects are walked by their own hook, as their layout is known just to the code that
    // writes them. Without it the same rule holds as in ReadActor.
    if (gameSave_pCheckActorEffects) {
        if (!gameSave_pCheckActorEffects(in) || !in.Ok()) return false;
    } else if (in.U32() != 0) {
        return in.Fail("its effects need the role-playing rules");
    }
    if (in.Version() < 4) return in.Ok();
    if (!in.Tag(GAMESAVE_TAG_DISCIPLINES) || !rpgDiscipline_CheckInstances(in) || !in.Ok()) return false;
    if (in.Version() < 5) return true;
    if (!in.Tag(GAMESAVE_TAG_HELD)) return false;
    char shift[32];
    if (in.U32() && (!in.Name(shift, 32) || !Skip(in, 4))) return false;
    return in.Ok();
}

bool CheckItem(GameSaveCursor& in)
{
    // The six words from the item's flags to its grid place, 24 bytes.
    if (!in.Tag(GAMESAVE_TAG_ITEM) || !Skip(in, 6 * 4)) return false;
    if (in.Version() < 5) return true;
    uint32_t n = 0;
    if (!in.Count(n, 8, ITEM_MAX_SAVED_LIST) || !Skip(in, static_cast<size_t>(n) * 8)) return false;
    if (!in.Count(n, 32 + 16, ITEM_MAX_SAVED_LIST)) return false;
    char name[32];
    // Walked one by one and not skipped in a block, since each name must hold its terminator as
    // ReadItem demands.
    for (uint32_t k = 0; k < n; ++k)
        if (!in.Name(name, 32) || !Skip(in, 16)) return false;
    return in.Ok();
}

// The counterpart of ReadKind for each kind. It takes the kind from the record, as there is no
// thing here to ask.
bool CheckKind(uint32_t kind, GameSaveCursor& in)
{
    char name[32];
    switch (kind) {
        case THING_TYPE_ACTOR: return CheckActor(in);
        case THING_TYPE_PLAYER:
            if (!CheckActor(in) || !in.Tag(GAMESAVE_TAG_PLAYER) || !in.Name(name, 32)) return false;
            in.U32();
            if (in.Version() >= 5) {
                in.U32();
                if (in.U32() && !in.Name(name, 32)) return false;
            }
            return in.Name(name, 32);
        case THING_TYPE_ITEM: return CheckItem(in);
        case THING_TYPE_WEAPON: {
            if (!CheckItem(in) || !in.Tag(GAMESAVE_TAG_WEAPON)) return false;
            const uint8_t modes = in.U8();
            if (modes > 2) return in.Fail("a weapon with more than two modes");
            // Each mode has one ammo word, so two modes are 8 bytes.
            if (!Skip(in, modes * 4u)) return false;
            const uint8_t cur = in.U8();
            if (in.Ok() && modes && cur >= modes) return in.Fail("a weapon mode out of range");
            return in.Ok();
        }
        case THING_TYPE_ARMOR: return CheckItem(in) && in.Tag(GAMESAVE_TAG_ARMOR) && Skip(in, 8);
        case THING_TYPE_PROP: return in.Tag(GAMESAVE_TAG_PROP) && Skip(in, 8);
        case THING_TYPE_REGION: return in.Tag(GAMESAVE_TAG_REGION) && Skip(in, 4);
        case THING_TYPE_CONTAINER: return in.Tag(GAMESAVE_TAG_CONTAINER) && Skip(in, 12);
        default: return true;
    }
}

// The body of a record past its head, as GameThing::Load reads it.
bool CheckBody(uint32_t kind, uint32_t guid, GameSaveCursor& in)
{
    // Projectiles and explosions keep nothing past their head.
    if (kind == THING_TYPE_PROJECTILE || kind == THING_TYPE_EXPLOSION) return true;
    char name[32];
    // World, scene and sector, two matrices, four words from the expire time to the collide value,
    // three floats from the radius to the height: 136 bytes, and then the box.
    if (!in.Name(name, 32) || !Skip(in, 4 + 4 + 4 + 2 * 48 + 4 * 4 + 3 * 4 + sizeof(GameThing::box))) return false;
    const uint32_t mt = in.U32();
    if (!in.Ok()) return false;
    if (mt > THING_MOVE_PHYSICS) return in.Fail("an unknown move type");
    if (mt == THING_MOVE_TRACK && !Skip(in, sizeof(SimTrackState))) return false;
    if (mt == THING_MOVE_PHYSICS && !Skip(in, sizeof(GamePhysicsState))) return false;
    uint32_t n = 0;
    if (!in.Count(n, sizeof(GameFrame), GAMESAVE_MAX_RECORD) || !Skip(in, static_cast<size_t>(n) * sizeof(GameFrame)))
        return false;
    if (in.U32() && !in.Name(name, 32)) return false;
    in.U32();
    if (!CheckModel(in)) return false;
    if (!in.Tag(GAMESAVE_TAG_EMPTY1) || !in.Tag(GAMESAVE_TAG_EMPTY2)) return false;
    if (in.Version() >= 5 && !CheckLight(in)) return false;
    if (!CheckLinks(in) || !in.Tag(GAMESAVE_TAG_SCRIPT)) return false;
    if (in.U32()) {
        if (!in.Name(name, 32)) return false;
        in.U32();
        if (!in.Ok()) return false;
        if (!gameSave_CheckScript(in)) return false;
    }
    if (!CheckKind(kind, in) || !in.Ok()) return false;
    // Load asks IsActor at this point. Without a thing, the kinds for actors and players stand for
    // the same answer.
    if (!(kind == THING_TYPE_ACTOR || kind == THING_TYPE_PLAYER) || in.Version() < 3) return true;
    // The carried items, each a whole record of its own.
    if (!in.Tag(GAMESAVE_TAG_INVENTORY)) return false;
    uint32_t count = 0;
    // The smallest nested record is its head of 8 bytes, so the count is held to what could fit as
    // well as to the carried limit.
    if (!in.Count(count, 8, GAMESAVE_MAX_CARRIED)) return false;
    const uint32_t hasHand = in.U32();
    if (!in.Ok()) return false;
    if (hasHand > 1) return in.Fail("a hand holds one item at most");
    for (uint32_t k = 0; k < count; ++k) {
        if (!CheckRecord(in, false, true, guid)) return false;
        // After each listed item come three words and then a counted list of at most 64 words. The
        // item in the hand, checked last, has neither.
        if (!Skip(in, 4 + 4 + 4)) return false;
        uint32_t ids = 0;
        if (!in.Count(ids, 4, 64) || !Skip(in, ids * 4u)) return false;
    }
    return !hasHand || CheckRecord(in, false, false, guid);
}

}  // namespace

// Walks a script's saved arguments and its data block without making a script. The checks bound
// each stated length before it is skipped.
bool gameSave_CheckScript(GameSaveCursor& in)
{
    if (!in.Tag(CODEX_SAVETAG_SCRIPT)) return false;
    in.U32();
    const uint32_t count = in.U32();
    if (in.Ok() && count > CODEX_MAX_PARAMS) return in.Fail("a saved script has more parameters than a script holds");
    for (uint32_t i = 0; i < count && in.Ok(); ++i) {
        const uint32_t kind = in.U32();
        // A text parameter carries its own length; every other kind is passed over as 12 bytes
        // after its kind word.
        if (kind != CODEX_PARAM_TEXT) {
            Skip(in, 12);
            continue;
        }
        const uint32_t length = in.U32();
        if (in.Ok() && length > CODEX_TEXT_MAXSIZE) return in.Fail("a saved script's parameter is too long");
        Skip(in, length);
    }
    if (!in.Tag(CODEX_SAVETAG_SCRIPTDATA)) return false;
    const uint32_t length = in.U32();
    // The limit is 16777216 bytes. The same tag that opens the block must also close it, which
    // catches a wrong length.
    if (in.Ok() && length > (1u << 24)) return in.Fail("a script's saved block is too long");
    return Skip(in, length) && in.Tag(CODEX_SAVETAG_SCRIPTDATA);
}

namespace {

// Checks one whole record, nested ones included, and calls itself through CheckBody for carried
// items. Unlike the reader it does not pass over a record by its template: the body is walked and
// can fail.
bool CheckRecord(GameSaveCursor& in, bool bMade, bool bCarried, uint32_t carrier)
{
    const uint32_t kind = in.U32();
    uint32_t length = 0;
    if (!in.Count(length, 1, GAMESAVE_MAX_RECORD)) return false;
    const long end = stdFile_Tell(in.File()) + static_cast<long>(length);
    GameSaveCursor rec(in, end);
    char name[32];
    if (kind >= THING_TYPE_NUMTYPES) rec.Fail("a thing of no kind the program knows");
    uint32_t guid = 0;
    // The GUID is fetched inside the condition. The second Ok test keeps a read that ran out,
    // which also gives 0, from being reported as a missing GUID.
    if (rec.Ok() && rec.Tag(GAMESAVE_TAG_BASE) && !(guid = rec.U32()) && rec.Ok()) rec.Fail("a thing without a GUID");
    if (rec.Ok()) rec.Name(name, 32);
    if (!rec.Ok()) return in.Fail(rec.Error());
    // The reader's own lookups, in its order, with its words.
    const GameTemplate* tpl = gameutilTemplate_Find(name);
    const int made = tpl && tpl->aModifiers ? gameTemplate_KindOf(tpl) : -1;
    const bool bRead = made >= 0 && static_cast<uint32_t>(made) == kind;
    // With bMade the caller needs this thing to come back, so a template that is gone or makes
    // another kind now is an error and not a skip.
    if (bMade && !bRead) return in.Fail("a member that cannot be made again");
    const bool bItem = kind == THING_TYPE_ITEM || kind == THING_TYPE_WEAPON || kind == THING_TYPE_ARMOR;
    if (bCarried && bRead && !bItem) return in.Fail("a carried thing that is no item");
    // An actor carrying a thing under its own GUID would put two things under one identity. The
    // rule applies just to records the reader would really make.
    if (carrier && bRead && guid == carrier) return in.Fail("a carried thing with its carrier's GUID");
    // A record the reader would pass over by its template is walked all the
    // same: the templates a restore finds are not all loaded while the
    // running game still runs, and a body damaged past its head is damage
    // whatever its template.
    const bool walked = CheckBody(kind, guid, rec);
    if (walked && stdFile_Tell(in.File()) != end) rec.Fail("the record's length does not match what it holds");
    // Fail keeps the first reason, so this word shows up just when the walk gave none of its own.
    if (!walked) rec.Fail("refused");
    if (!rec.Ok()) {
        char what[128];
        std::snprintf(what, sizeof what, "thing record%s: %s", bRead ? "" : " its template would pass over", rec.Error());
        return in.Fail(what);
    }
    if (!stdFile_Seek(in.File(), end, 0)) return in.Fail("the file cannot be read on");
    return in.Ok();
}

}  // namespace

// Starts the check at a record that no actor carries, hence the carrier of 0.
bool gameSave_CheckThing(GameSaveCursor& in, bool bMade) { return CheckRecord(in, bMade, false, 0); }

void gameSave_RelinkPending(GameSaveCursor& in) { RelinkPending(in.Links()); }

// Call it once every thing of the world has been read. It joins the links first, then refreshes
// each thing, and then tells the scripts.
int gameSave_RelinkWorld(GameWorld* pWorld, int bRestore, GameSaveCursor& in)
{
    if (!STD_ASSERT(pWorld)) return 0;
    RelinkPending(in.Links());
    for (GameThing* t = pWorld->pWorldThings; t; t = t->pNextInWorld) {
        t->RestoreVisuals();
        if (t->IsActor()) static_cast<GameActor*>(t)->AIRestoreForcedModes();
    }
    // A loop of its own, so that no script hears of the restore until every thing has its visuals
    // and each actor its forced modes back.
    for (GameThing* t = pWorld->pWorldThings; t; t = t->pNextInWorld)
        if (t->pCodex) codexMessage_SendRestored(t->pCodex, static_cast<uint32_t>(bRestore));
    return 1;
}

// --- scenes -----------------------------------------------------------------------

int gameSave_SaveScene(GameScene* s, uint32_t file)
{
    if (!STD_ASSERT(s)) return 0;
    StdByteWriter w;
    w.U32(GAMESAVE_TAG_SCENE);
    // Just the size of the scene's table. The things in it have records of their own and find
    // their slot by index.
    w.U32(s->numThings);
    w.U32(s->sceneWord);
    w.U32(s->sceneNumber);
    w.FixedString(s->fileName, 32);
    w.FixedString(s->nameA, 32);
    w.FixedString(s->nameB, 32);
    w.U32(s->fogMode);
    for (float c : s->fogColour) w.F32(c);
    w.F32(s->fogStart);
    w.F32(s->fogEnd);
    w.F32(s->farDistance);
    w.U32(s->environmentWord);
    w.U32(s->roomType);
    w.FixedString(s->pSkyModel && s->pSkyModel->pModel ? s->pSkyModel->pModel->name : "", 32);
    // The animation is named just when a sky model exists, since it has nothing to play on
    // otherwise.
    w.FixedString(s->pSkyModel && s->pSkyAnim ? s->pSkyAnim->name : "", 32);
    w.U32(s->numNamedFiles);
    for (uint32_t i = 0; i < s->numNamedFiles; ++i) w.FixedString(s->aNamedFiles[i], 32);
    w.U32(s->musicWord);
    w.FixedString(s->musicName, 32);
    w.U32(s->musicVolume);
    w.FixedString(s->ambientName, 32);
    w.U32(s->ambientVolume);
    return WriteAll(w, file) ? 1 : 0;
}

// Fills a scene that has been newly made: the file names are added behind any already listed, and
// the thing table is set without freeing an old one.
int gameSave_RestoreScene(GameScene* s, GameSaveCursor& in)
{
    if (!in.Tag(GAMESAVE_TAG_SCENE)) return 0;
    uint32_t n = 0;
    // A scene's table is as large as the things its file placed, each of
    // which took at least a record's worth in it; a generous bound.
    if (!in.Count(n, 0, 65536)) return 0;
    s->sceneWord = in.U32();
    s->sceneNumber = in.U32();
    if (!in.Name(s->fileName, 32) || !in.Name(s->nameA, 32) || !in.Name(s->nameB, 32)) return 0;
    s->fogMode = in.U32();
    for (float& c : s->fogColour) c = in.F32();
    s->fogStart = in.F32();
    s->fogEnd = in.F32();
    s->farDistance = in.F32();
    s->environmentWord = in.U32();
    s->roomType = in.U32();
    char sky[32], skyAnim[32];
    if (!in.Name(sky, 32) || !in.Name(skyAnim, 32)) return 0;
    uint32_t files = 0;
    // The limit keeps the loop within the scene's name lists, as long as they start out empty.
    if (!in.Count(files, 32, SCENE_MAX_TEMPLATEFILES)) return 0;
    for (uint32_t i = 0; i < files; ++i) {
        char name[32];
        if (!in.Name(name, 32)) return 0;
        if (!name[0]) continue;
        // The name is noted in any case, so that the next save lists it again, even if the file is
        // already loaded or cannot be.
        std::memcpy(s->aNamedFiles[s->numNamedFiles++], name, 32);
        // A file that is already loaded is not entered in aTemplateFiles; that list gets just the
        // ones loaded here for this scene.
        if (gameutilTemplate_FindFile(name)) continue;
        if (gameutilTemplate_LoadFile(name)) std::memcpy(s->aTemplateFiles[s->numTemplateFiles++], name, 32);
    }
    s->musicWord = in.U32();
    if (!in.Name(s->musicName, 32)) return 0;
    s->musicVolume = in.U32();
    if (!in.Name(s->ambientName, 32)) return 0;
    s->ambientVolume = in.U32();
    if (!in.Ok()) return 0;
    // Set once the whole section has been read without error. An animation name that is not plain
    // becomes an empty one, and the sky itself is still set.
    if (stdPath_IsPlainName(sky, 31)) gameScene_SetSky(s, sky, stdPath_IsPlainName(skyAnim, 31) ? skyAnim : "");
    s->numThings = n;
    // The slots start as null, which gameSave_RestoreThing takes to mean free. A scene with no
    // things gets no table.
    s->aThings = n ? new GameThing*[n]() : nullptr;
    return 1;
}

// Makes a scene for the world and fills it from the save. If that is refused, the partly filled
// scene is destroyed and null returned, with the reason left in the cursor.
GameScene* gameSave_NewScene(GameSaveCursor& in, GameWorld* pWorld)
{
    GameScene* s = new GameScene();
    s->pWorld = pWorld;
    if (!gameSave_RestoreScene(s, in)) {
        gameScene_Destroy(s);
        return nullptr;
    }
    return s;
}
