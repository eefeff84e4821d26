/*
 * Hangs things on a carrier and moves them with it. The carrier owns a linked list of records, and
 * each carried thing points back through pAttachedTo; both sides must change together. Attach
 * stores the thing's placement relative to a bone or the carrier's origin, and
 * simAttachment_PlaceAttached multiplies it back onto the carrier's current frame, working from
 * the outermost carrier down. Detach, DetachAll and simAttachment_Unlink delete the records and
 * clear the back pointers.
 */
#include "Game/Sim/simAttachment.h"

#include <new>

#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gameThing.h"
#include "Render/renderModel.h"
#include "base/stdDebug.h"

namespace {

bool HasBone(const GameThing* carrier, int32_t bone)
{
    const RenderModelInstance* inst = carrier->pRenderModel;
    return inst && inst->pModel && inst->pBoneStates && bone >= 0 && bone < static_cast<int32_t>(inst->pModel->numBones);
}

// The frame a record hangs in: the carrier's matrix, or its bone's
// animated placement in the world.
Matrix34 Frame(const GameThing* carrier, int32_t bone)
{
    // A bone that is gone, say after a model change, falls back to the carrier's origin instead of
    // reading past the bone states.
    if (bone == -1 || !HasBone(carrier, bone)) return carrier->matrix;
    Matrix34 m;
    mathMatrix_Multiply(&m, carrier->matrix, carrier->pRenderModel->pBoneStates[bone].animated);
    return m;
}

void KeepTranslation(Matrix34* m, const Matrix34& rotation)
{
    // The assignment below overwrites the whole matrix, position included, so the position is
    // saved first.
    const Vector3 pos = m->pos;
    *m = rotation;
    m->pos = pos;
}

}  // namespace

int GameThing::Attach(GameThing* pThingToAttach, int32_t bone, const Vector3& offset, const Angles3& angles,
                      uint32_t attachFlags)
{
    if (!STD_ASSERT(pThingToAttach)) return 0;
    // A thing has one carrier at a time; it must be detached before it can be attached elsewhere.
    if (pThingToAttach->pAttachedTo) return 0;
    // A thing carrying itself, directly or down a chain, would never be placed.
    for (const GameThing* c = this; c; c = c->pAttachedTo)
        if (c == pThingToAttach) return 0;
    if (bone != -1 && !HasBone(this, bone)) return 0;

    SimAttachment* rec = new (std::nothrow) SimAttachment{};
    if (!rec) return 0;
    rec->pThing = pThingToAttach;
    rec->attachFlags = attachFlags;
    rec->node = bone;

    const Matrix34 b = Frame(this, bone);
    Matrix34 bInv;
    mathMatrix_InvertRigid(&bInv, b);
    // From here the thing's matrix is working space for computing the relative one. With no flags
    // it becomes the bone's frame shifted by the offset turned into the bone's axes, so an offset
    // of (0, 0, 2) comes back out as a relative position of (0, 0, 2) whichever way the bone
    // points.
    if (!(attachFlags & SIMATTACH_KEEPMATRIX)) pThingToAttach->matrix = b;
    if (!(attachFlags & SIMATTACH_NOOFFSET)) {
        Vector3 turned;
        mathMatrix_RotateVector(&turned, offset, b);
        pThingToAttach->matrix.pos.x += turned.x;
        pThingToAttach->matrix.pos.y += turned.y;
        pThingToAttach->matrix.pos.z += turned.z;
    }
    mathMatrix_Multiply(&rec->relative, bInv, pThingToAttach->matrix);
    if (!(attachFlags & SIMATTACH_KEEPROTATION)) {
        // Only the position survives from the product above; the rotation becomes identity, or the
        // given angles unless SIMATTACH_NOANGLES is set.
        KeepTranslation(&rec->relative, mathMatrix_identity);
        if (!(attachFlags & SIMATTACH_NOANGLES)) {
            Matrix34 r;
            mathMatrix_FromAngles(&r, angles);
            KeepTranslation(&rec->relative, r);
        }
    }

    rec->pNext = pFirstAttachment;
    pFirstAttachment = rec;
    pThingToAttach->pAttachedTo = this;
    // The thing takes the carrier's own matrix, and its sector if it has one, until the next
    // placement applies the relative matrix.
    pThingToAttach->matrix = matrix;
    if (pSector) pThingToAttach->SetSector(pSector);
    return 1;
}

int GameThing::Detach(GameThing* pThingToDetach)
{
    if (!STD_ASSERT(pThingToDetach)) return 0;
    if (!pFirstAttachment || pThingToDetach->pAttachedTo != this) return 0;
    // Walking the links rather than the records lets the first record be unhooked in the same way
    // as a later one.
    for (SimAttachment** link = &pFirstAttachment; *link; link = &(*link)->pNext) {
        SimAttachment* rec = *link;
        if (rec->pThing != pThingToDetach) continue;
        *link = rec->pNext;
        pThingToDetach->pAttachedTo = nullptr;
        // The flag is read before the record that holds it is deleted.
        const bool destroy = (rec->attachFlags & SIMATTACH_DESTROY) != 0;
        delete rec;
        if (destroy) pThingToDetach->Destroy(0);
        gameThing_QueueIfOrphan(pThingToDetach);
        return 1;
    }
    return 0;
}

void GameThing::DetachAll()
{
    SimAttachment* rec = pFirstAttachment;
    // The list is emptied and each back pointer cleared before Destroy is called, so an unlink of
    // that thing finds no carrier and returns at once.
    pFirstAttachment = nullptr;
    while (rec) {
        SimAttachment* next = rec->pNext;
        GameThing* t = rec->pThing;
        const bool destroy = (rec->attachFlags & SIMATTACH_DESTROY) != 0;
        delete rec;
        if (t) {
            t->pAttachedTo = nullptr;
            // A thing left with no carrier and no world would never be
            // updated again: it goes with the end of the frame.
            if (destroy || t->HasNoUpdater()) t->Destroy(destroy ? 0 : 1);
        }
        rec = next;
    }
}

uint32_t GameThing::GetNumAttachments() const
{
    uint32_t n = 0;
    for (const SimAttachment* r = pFirstAttachment; r; r = r->pNext) ++n;
    return n;
}

// Counts from the newest: after attaching A, B and C, 0 gives C, 2 gives A and 3 gives null.
// Indices shift when things are attached or detached.
GameThing* GameThing::GetNthAttachment(uint32_t n) const
{
    const SimAttachment* r = pFirstAttachment;
    for (; r && n; r = r->pNext) --n;
    return r ? r->pThing : nullptr;
}

void GameThing::UpdateAttachments()
{
    if (pAttachedTo) return;  // the outer carrier places this one's tree
    simAttachment_PlaceAttached(this, nullptr);
}

void simAttachment_PlaceAttached(GameThing* pThing, SimAttachment* pRecord)
{
    if (!STD_ASSERT(pThing)) return;
    GameThing* carrier = pThing->pAttachedTo;
    if (carrier && pRecord) {
        // The carrier's matrix must already be current, which is why a thing is placed before the
        // recursion below reaches what it carries.
        mathMatrix_Multiply(&pThing->matrix, Frame(carrier, pRecord->node), pRecord->relative);
        if (carrier->pSector) {
            // The search starts from the carrier's sector; if it finds none, the thing keeps the
            // sector it had.
            GameSector* s = carrier->pSector->LocatePoint(pThing->matrix.pos);
            if (s) pThing->SetSector(s);
        }
    }
    for (SimAttachment* r = pThing->pFirstAttachment; r; r = r->pNext)
        if (r->pThing) simAttachment_PlaceAttached(r->pThing, r);
}

// Unlike Detach, this ignores SIMATTACH_DESTROY. The back pointer is cleared even if no record
// matches.
void simAttachment_Unlink(GameThing* pThing)
{
    if (!pThing || !pThing->pAttachedTo) return;
    GameThing* carrier = pThing->pAttachedTo;
    for (SimAttachment** link = &carrier->pFirstAttachment; *link; link = &(*link)->pNext) {
        SimAttachment* rec = *link;
        if (rec->pThing != pThing) continue;
        *link = rec->pNext;
        delete rec;
        break;
    }
    pThing->pAttachedTo = nullptr;
    gameThing_QueueIfOrphan(pThing);
}
