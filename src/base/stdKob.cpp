#include "base/stdKob.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/stdBytes.h"
#include "base/stdDebug.h"
#include "base/stdHashtable.h"
#include "base/stdString.h"
#include "platform/platFile.h"

namespace {

// Reads of at least this many bytes bypass the stream's buffer.
const size_t STDKOB_DIRECT_READ = 16 * 1024;

void FoldName(char* name)
{
    for (char* p = name; *p; ++p) {
        if (*p == '/') *p = '\\';
        *p = stdString_FoldChar(*p);
    }
}

bool ReadExact(PlatFile* f, void* out, size_t n) { return platFile_Read(f, out, n) == n; }

// Why an archive or a member is not read, for the modder who packed it.
// The line starts with the archive's name, as the modder knows it.
#define STDKOB_LOG(archive, ...) stdDebug_Printf(archive, 0, __VA_ARGS__)

// The last end record signature whose comment runs exactly to the end of the
// file: an archive written with a comment, which this reader does not take.
bool HasComment(PlatFile* f, int64_t fileSize)
{
    const int64_t span = fileSize < STDKOB_END_RECORD_SIZE + 0xFFFF ? fileSize : STDKOB_END_RECORD_SIZE + 0xFFFF;
    std::vector<uint8_t> tail(static_cast<size_t>(span));
    if (platFile_ReadAt(f, fileSize - span, tail.data(), tail.size()) != tail.size()) return false;
    for (int64_t i = span - STDKOB_END_RECORD_SIZE; i >= 0; --i) {
        StdByteReader r(tail.data() + i, STDKOB_END_RECORD_SIZE);
        if (r.U32() != STDKOB_SIG_END) continue;
        r.Seek(20);
        if (i + STDKOB_END_RECORD_SIZE + r.U16() == span) return true;
    }
    return false;
}

void FreeArchive(StdKob* k)
{
    if (!k) return;
    if (k->pNameTable) stdHashtable_Destroy(k->pNameTable);
    std::free(k->aEntries);
    std::free(k->aMembers);
    if (k->pStream) platFile_Close(k->pStream);
    std::free(k);
}

// Positions the shared stream for this member unless it was the last one read.
bool Position(StdKobMember* m)
{
    StdKob* k = m->pArchive;
    if (k->pLastPositioned == m) return true;
    int64_t at = static_cast<int64_t>(m->pEntry->dataOffset) + m->position;
    if (!platFile_Seek(k->pStream, at, 0)) return false;
    k->pLastPositioned = m;
    return true;
}

// Finds where a member's bytes start from its local header, once.
bool ReadLocalHeader(StdKob* k, StdKobEntry* e)
{
    if (e->bLocalRead) return true;
    k->pLastPositioned = nullptr;  // the stream moves
    uint8_t h[STDKOB_LOCAL_HEADER_SIZE];
    if (!platFile_Seek(k->pStream, e->localOffset, 0) || !ReadExact(k->pStream, h, sizeof h)) return false;
    StdByteReader r(h, sizeof h);
    if (r.U32() != STDKOB_SIG_LOCAL) return false;
    r.Seek(26);
    uint32_t nameLen = r.U16();
    uint32_t extraLen = r.U16();
    uint64_t data = uint64_t(e->localOffset) + STDKOB_LOCAL_HEADER_SIZE + nameLen + extraLen;
    if (data + e->packedSize > uint64_t(k->fileSize) - STDKOB_END_RECORD_SIZE) return false;
    e->dataOffset = static_cast<uint32_t>(data);
    e->bLocalRead = 1;
    return true;
}

}  // namespace

// A deflated member's stream: the compressed bytes come from the archive a
// chunk at a time (read at their own offset, so the shared stream is not
// moved), and the inflated bytes are kept one window at a time.
struct StdKobInflate {
    z_stream z;
    bool bInit;
    uint32_t packedRead;   // compressed bytes taken from the archive
    uint32_t windowStart;  // the member position of window[0]
    uint32_t windowLen;
    bool bStreamEnd;       // zlib found the end of the deflated data
    bool bDamaged;         // it inflates to more or fewer bytes than its entry says
    uint8_t input[16 * 1024];
    uint8_t window[16 * 1024];
};

namespace {

bool InflateStart(StdKobInflate* f)
{
    if (f->bInit) inflateEnd(&f->z);
    std::memset(&f->z, 0, sizeof f->z);
    f->bInit = inflateInit2(&f->z, -MAX_WBITS) == Z_OK;  // raw deflate, as ZIP stores it
    f->packedRead = 0;
    f->windowStart = 0;
    f->windowLen = 0;
    f->bStreamEnd = false;
    f->bDamaged = !f->bInit;
    return f->bInit;
}

void InflateFree(StdKobInflate* f)
{
    if (!f) return;
    if (f->bInit) inflateEnd(&f->z);
    std::free(f);
}

// Inflates up to n bytes into out, feeding the compressed bytes as needed;
// fewer only at the end of the deflated data or when it is damaged.
uint32_t InflateSome(StdKobMember* m, uint8_t* out, uint32_t n)
{
    StdKobInflate* f = m->pInflate;
    const StdKobEntry* e = m->pEntry;
    f->z.next_out = out;
    f->z.avail_out = n;
    while (f->z.avail_out > 0 && !f->bStreamEnd && !f->bDamaged) {
        if (f->z.avail_in == 0) {
            const uint32_t left = e->packedSize - f->packedRead;
            if (left == 0) {
                f->bDamaged = true;  // the deflated data stops short
                break;
            }
            const uint32_t chunk = left < sizeof f->input ? left : static_cast<uint32_t>(sizeof f->input);
            const size_t got = platFile_ReadAt(m->pArchive->pStream, int64_t(e->dataOffset) + f->packedRead,
                                               f->input, chunk);
            if (got != chunk) {
                f->bDamaged = true;
                break;
            }
            f->packedRead += chunk;
            f->z.next_in = f->input;
            f->z.avail_in = chunk;
        }
        const int r = inflate(&f->z, Z_NO_FLUSH);
        if (r == Z_STREAM_END) f->bStreamEnd = true;
        else if (r != Z_OK && r != Z_BUF_ERROR) f->bDamaged = true;
    }
    return n - f->z.avail_out;
}

// Fills the window with the inflated bytes that follow it. At the member's
// end the deflated data must end too: one byte more shows it does not.
bool InflateNextWindow(StdKobMember* m)
{
    StdKobInflate* f = m->pInflate;
    const uint32_t size = m->pEntry->size;
    f->windowStart += f->windowLen;
    f->windowLen = 0;
    if (f->bDamaged || f->windowStart >= size) return false;
    const uint32_t left = size - f->windowStart;
    const uint32_t want = left < sizeof f->window ? left : static_cast<uint32_t>(sizeof f->window);
    const uint32_t got = InflateSome(m, f->window, want);
    if (got < want) f->bDamaged = true;
    else if (f->windowStart + got == size && !f->bStreamEnd) {
        uint8_t more;
        if (InflateSome(m, &more, 1) != 0 || !f->bStreamEnd) f->bDamaged = true;
    }
    if (f->bDamaged) {
        STDKOB_LOG(m->pArchive->path, "member %s is damaged: it does not inflate to the %u bytes its entry gives\n",
                   m->pEntry->name, size);
        return false;
    }
    f->windowLen = got;
    return true;
}

// Makes the window hold the member's current position; false at the end or
// when the member is damaged.
bool InflateReach(StdKobMember* m)
{
    StdKobInflate* f = m->pInflate;
    const uint32_t at = static_cast<uint32_t>(m->position);
    if (at < f->windowStart && !InflateStart(f)) return false;  // back: from the start again
    while (at >= f->windowStart + f->windowLen)
        if (!InflateNextWindow(m)) {
            // Nothing more comes of a damaged member: it is at its end.
            if (f->bDamaged) m->bEnd = 1;
            return false;
        }
    return true;
}

uint32_t InflateRead(uint8_t* out, uint32_t want, StdKobMember* m)
{
    uint32_t done = 0;
    while (done < want && InflateReach(m)) {
        StdKobInflate* f = m->pInflate;
        const uint32_t off = static_cast<uint32_t>(m->position) - f->windowStart;
        uint32_t n = f->windowLen - off;
        if (n > want - done) n = want - done;
        std::memcpy(out + done, f->window + off, n);
        done += n;
        m->position += static_cast<int32_t>(n);
    }
    return done;
}

}  // namespace

StdKob* stdKob_Open(const char* path, uint32_t numMemberSlots)
{
    if (!path || !*path || numMemberSlots == 0) return nullptr;
    StdKob* k = static_cast<StdKob*>(std::calloc(1, sizeof(StdKob)));
    if (!k) return nullptr;
    stdString_Copy(k->path, sizeof k->path, path);
    k->pStream = platFile_Open(path, "rb");
    k->numMemberSlots = numMemberSlots;
    k->aMembers = static_cast<StdKobMember*>(std::calloc(numMemberSlots, sizeof(StdKobMember)));
    if (!k->pStream || !k->aMembers) {
        FreeArchive(k);
        return nullptr;
    }
    k->fileSize = platFile_Size(k->pStream);

    // The end record must be the file's last 22 bytes: no trailing comment.
    uint8_t end[STDKOB_END_RECORD_SIZE];
    if (k->fileSize < STDKOB_END_RECORD_SIZE || k->fileSize > int64_t(UINT32_MAX) ||
        !platFile_Seek(k->pStream, k->fileSize - STDKOB_END_RECORD_SIZE, 0) || !ReadExact(k->pStream, end, sizeof end)) {
        STDKOB_LOG(path, "not an archive (%lld bytes, too short for its end record)\n",
                   static_cast<long long>(k->fileSize));
        FreeArchive(k);
        return nullptr;
    }
    StdByteReader er(end, sizeof end);
    if (er.U32() != STDKOB_SIG_END) {
        if (HasComment(k->pStream, k->fileSize))
            STDKOB_LOG(path, "the archive ends in a comment, which is not read; pack it without one\n");
        else
            STDKOB_LOG(path, "not an archive (no end record at its end)\n");
        FreeArchive(k);
        return nullptr;
    }
    er.Seek(8);
    uint32_t count = er.U16();
    er.Seek(16);
    uint32_t dirOffset = er.U32();
    const uint64_t dirEnd = uint64_t(k->fileSize) - STDKOB_END_RECORD_SIZE;
    if (count > STDKOB_MAX_ENTRIES) count = STDKOB_MAX_ENTRIES;
    // Every record takes at least its fixed part, so the count must fit.
    if (dirOffset > dirEnd || uint64_t(count) * STDKOB_CENTRAL_RECORD_SIZE > dirEnd - dirOffset) {
        STDKOB_LOG(path, "refused: its directory of %u members at %u does not fit before the end record\n", count,
                   dirOffset);
        FreeArchive(k);
        return nullptr;
    }
    k->aEntries = static_cast<StdKobEntry*>(std::calloc(count ? count : 1, sizeof(StdKobEntry)));
    k->pNameTable = stdHashtable_Create(1024, "stdKob");
    if (!k->aEntries || !k->pNameTable || !platFile_Seek(k->pStream, dirOffset, 0)) {
        FreeArchive(k);
        return nullptr;
    }

    uint64_t pos = dirOffset;
    char skip[1024];
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t fixed[STDKOB_CENTRAL_RECORD_SIZE];
        if (!ReadExact(k->pStream, fixed, sizeof fixed)) break;
        StdByteReader r(fixed, sizeof fixed);
        r.Seek(8);
        const uint32_t gpFlags = r.U16();
        uint32_t method = r.U16();
        r.Seek(20);
        const uint32_t packedSize = r.U32();
        const uint32_t unpackedSize = r.U32();
        r.Seek(28);
        uint32_t nameLen = r.U16();
        uint32_t extraLen = r.U16();
        uint32_t commentLen = r.U16();
        r.Seek(42);
        uint32_t localOffset = r.U32();

        uint64_t recordEnd = pos + STDKOB_CENTRAL_RECORD_SIZE + nameLen + extraLen + commentLen;
        uint64_t dataStart = uint64_t(localOffset) + STDKOB_LOCAL_HEADER_SIZE + nameLen + extraLen;
        bool bad = recordEnd > dirEnd || nameLen == 0 || dataStart + packedSize > dirEnd;
        char name[STDKOB_NAME_LEN];
        const bool bFits = nameLen < STDKOB_NAME_LEN;
        // Bit 0 of the flags: encrypted, which nothing here can read.
        const bool bReadable = (method == STDKOB_METHOD_STORED || method == STDKOB_METHOD_DEFLATED) && !(gpFlags & 1);
        const bool keep = !bad && bReadable && bFits;
        // A stored member's size is its bytes in the archive, whatever the
        // entry says it unpacks to.
        const uint32_t size = method == STDKOB_METHOD_DEFLATED ? unpackedSize : packedSize;
        if (!bad) {
            // The name is read whole even when it is too long to keep.
            uint32_t left = nameLen;
            uint32_t n = 0;
            while (left) {
                uint32_t chunk = left < sizeof skip ? left : sizeof skip;
                if (!ReadExact(k->pStream, skip, chunk)) {
                    bad = true;
                    break;
                }
                if (std::memchr(skip, 0, chunk)) bad = true;
                if (bFits) {
                    std::memcpy(name + n, skip, chunk);
                    n += chunk;
                }
                left -= chunk;
            }
            if (bFits) name[n] = 0;
        }
        if (bad) {
            STDKOB_LOG(path, "refused: directory record %u runs outside the archive or has a bad name\n", i);
            FreeArchive(k);
            return nullptr;
        }
        for (uint32_t left = extraLen + commentLen; left;) {
            uint32_t chunk = left < sizeof skip ? left : sizeof skip;
            if (!ReadExact(k->pStream, skip, chunk)) {
                STDKOB_LOG(path, "refused: directory record %u is cut short\n", i);
                FreeArchive(k);
                return nullptr;
            }
            left -= chunk;
        }
        pos = recordEnd;
        if (!keep) {
            if (!bFits)
                STDKOB_LOG(path, "a member's name is longer than %u characters; it is left out\n",
                           STDKOB_NAME_LEN - 1);
            else if (gpFlags & 1)
                STDKOB_LOG(path, "member %s is encrypted; it is left out\n", name);
            else
                STDKOB_LOG(path, "member %s is compressed (method %u); only stored and deflated members are read\n",
                           name, method);
            continue;
        }
        // Positions in a member are signed 32-bit: past 2 GiB they would wrap.
        if (size > uint32_t(INT32_MAX)) {
            STDKOB_LOG(path, "member %s is 2 GiB or larger; it is left out\n", name);
            continue;
        }

        StdKobEntry& e = k->aEntries[k->numEntries++];
        std::memcpy(e.name, name, nameLen + 1);
        FoldName(e.name);
        e.size = size;
        e.method = static_cast<uint16_t>(method);
        e.packedSize = packedSize;
        e.localOffset = localOffset;
        e.dataOffset = static_cast<uint32_t>(dataStart);
        e.bLocalRead = 0;
        stdHashtable_Insert(k->pNameTable, e.name, &e);  // a name already there keeps its first entry
    }
    if (pos < dirOffset + uint64_t(count) * STDKOB_CENTRAL_RECORD_SIZE) {
        STDKOB_LOG(path, "refused: its directory ends before its %u members\n", count);
        FreeArchive(k);
        return nullptr;
    }
    return k;
}

void stdKob_Close(StdKob* archive)
{
    if (!archive) return;
    for (uint32_t i = 0; i < archive->numMemberSlots; ++i) STD_ASSERT(!archive->aMembers[i].bInUse);
    FreeArchive(archive);
}

StdKobMember* stdKob_OpenMember(StdKob* archive, const char* name)
{
    if (!archive || !name) return nullptr;
    char key[STDKOB_NAME_LEN];
    if (!stdString_Copy(key, sizeof key, name)) return nullptr;  // a cut name could find another member
    FoldName(key);
    StdKobEntry* e = static_cast<StdKobEntry*>(stdHashtable_Find(archive->pNameTable, key));
    if (!e) return nullptr;
    StdKobMember* slot = nullptr;
    for (uint32_t i = 0; i < archive->numMemberSlots && !slot; ++i)
        if (!archive->aMembers[i].bInUse) slot = &archive->aMembers[i];
    if (!slot) return nullptr;
    if (!ReadLocalHeader(archive, e)) {
        STDKOB_LOG(archive->path, "member %s refused: its local header is missing or runs past the archive\n",
                   e->name);
        return nullptr;
    }
    slot->pInflate = nullptr;
    if (e->method == STDKOB_METHOD_DEFLATED) {
        slot->pInflate = static_cast<StdKobInflate*>(std::calloc(1, sizeof(StdKobInflate)));
        if (!slot->pInflate || !InflateStart(slot->pInflate)) {
            InflateFree(slot->pInflate);
            slot->pInflate = nullptr;
            return nullptr;
        }
    }
    slot->bInUse = 1;
    slot->pArchive = archive;
    slot->pEntry = e;
    slot->position = 0;
    slot->bEnd = 0;
    return slot;
}

void stdKob_CloseMember(StdKobMember* member)
{
    if (!member || !member->bInUse) return;
    if (member->pArchive->pLastPositioned == member) member->pArchive->pLastPositioned = nullptr;
    InflateFree(member->pInflate);
    member->pInflate = nullptr;
    member->bInUse = 0;
}

uint32_t stdKob_Read(void* buffer, uint32_t itemSize, uint32_t count, StdKobMember* member)
{
    if (!member || !member->bInUse || !buffer || itemSize == 0 || count == 0) return 0;
    uint32_t size = member->pEntry->size;
    if (uint32_t(member->position) >= size) {
        member->bEnd = 1;
        return 0;
    }
    uint32_t items = (size - member->position) / itemSize;
    if (items > count) items = count;
    if (items == 0) return 0;
    size_t want = size_t(items) * itemSize;
    size_t got;
    if (member->pInflate) {
        // Whole items only: what a damaged member leaves of one is not given.
        const int32_t from = member->position;
        got = InflateRead(static_cast<uint8_t*>(buffer), static_cast<uint32_t>(want), member);
        const uint32_t whole = static_cast<uint32_t>(got / itemSize);
        member->position = from + static_cast<int32_t>(whole * itemSize);
        return whole;
    }
    if (want >= STDKOB_DIRECT_READ) {
        // Large reads go straight to the file at the member's position: one
        // copy, no buffer in between. The stream is left where it was, so the
        // next buffered read of this member positions it again.
        got = platFile_ReadAt(member->pArchive->pStream, int64_t(member->pEntry->dataOffset) + member->position,
                              buffer, want);
        if (member->pArchive->pLastPositioned == member) member->pArchive->pLastPositioned = nullptr;
        uint32_t whole = static_cast<uint32_t>(got / itemSize);
        member->position += static_cast<int32_t>(whole * itemSize);
        return whole;
    }
    if (!Position(member)) return 0;
    got = platFile_Read(member->pArchive->pStream, buffer, want);
    uint32_t whole = static_cast<uint32_t>(got / itemSize);
    member->position += static_cast<int32_t>(whole * itemSize);
    if (got != size_t(whole) * itemSize || got < want) member->pArchive->pLastPositioned = nullptr;
    return whole;
}

char* stdKob_Gets(char* buffer, int capacity, StdKobMember* member)
{
    if (!member || !member->bInUse || !buffer || capacity <= 0) return nullptr;
    uint32_t size = member->pEntry->size;
    if (uint32_t(member->position) >= size) {
        member->bEnd = 1;
        return nullptr;
    }
    uint32_t left = size - member->position;
    int cap = (uint64_t(left) + 1 < uint64_t(capacity)) ? int(left + 1) : capacity;
    if (member->pInflate) {
        // As the platform's line reader: up to the newline, which is kept.
        int n = 0;
        while (n < cap - 1 && InflateReach(member)) {
            StdKobInflate* f = member->pInflate;
            const char c = static_cast<char>(f->window[uint32_t(member->position) - f->windowStart]);
            buffer[n++] = c;
            ++member->position;
            if (c == '\n') break;
        }
        if (n == 0 && cap > 1) return nullptr;
        buffer[n] = 0;
        return buffer;
    }
    if (!Position(member)) return nullptr;
    size_t consumed = 0;
    char* r = platFile_Gets(member->pArchive->pStream, buffer, cap, &consumed);
    member->position += static_cast<int32_t>(consumed);
    if (!r) member->pArchive->pLastPositioned = nullptr;
    return r;
}

char16_t* stdKob_GetWs(char16_t* buffer, int capacity, StdKobMember* member)
{
    if (!member || !member->bInUse || !buffer || capacity <= 0) return nullptr;
    uint32_t size = member->pEntry->size;
    // A lone byte left over cannot make a character: it is the end as well.
    if (uint32_t(member->position) >= size || size - member->position < 2) {
        member->bEnd = 1;
        return nullptr;
    }
    uint32_t left = (size - member->position) / 2;
    int cap = (uint64_t(left) + 1 < uint64_t(capacity)) ? int(left + 1) : capacity;
    if (member->pInflate) {
        int n = 0;
        while (n < cap - 1) {
            uint8_t b[2];
            const int32_t from = member->position;
            if (InflateRead(b, 2, member) != 2) {
                member->position = from;
                break;
            }
            const char16_t c = static_cast<char16_t>(b[0] | (b[1] << 8));
            buffer[n++] = c;
            if (c == u'\n') break;
        }
        if (n == 0 && cap > 1) return nullptr;
        buffer[n] = 0;
        return buffer;
    }
    if (!Position(member)) return nullptr;
    char16_t* r = platFile_GetWs(member->pArchive->pStream, buffer, cap);
    if (!r) {
        member->pArchive->pLastPositioned = nullptr;
        return nullptr;
    }
    size_t n = 0;
    while (n < size_t(cap) && r[n]) ++n;
    // A NUL character inside the line still took its two bytes: count from
    // the stream instead of the text when they differ.
    int64_t at = platFile_Tell(member->pArchive->pStream) - member->pEntry->dataOffset;
    member->position = at >= 0 ? static_cast<int32_t>(at) : member->position + static_cast<int32_t>(2 * n);
    return r;
}

int stdKob_Seek(StdKobMember* member, int32_t offset, int origin)
{
    if (!member || !member->bInUse) return 0;
    int64_t base;
    switch (origin) {
        case 0: base = 0; break;
        case 1: base = member->position; break;
        case 2: base = member->pEntry->size; break;
        default: return 0;
    }
    int64_t to = base + offset;
    // A position before the member would read the bytes in front of it.
    if (to < 0 || to > INT32_MAX) return 0;
    member->position = static_cast<int32_t>(to);
    if (member->pArchive->pLastPositioned == member) member->pArchive->pLastPositioned = nullptr;
    if (uint64_t(to) >= member->pEntry->size) member->bEnd = 1;
    return 1;
}

int32_t stdKob_Tell(StdKobMember* member) { return member ? member->position : 0; }

int stdKob_Eof(StdKobMember* member) { return member ? member->bEnd : 1; }
