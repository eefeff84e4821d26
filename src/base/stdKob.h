#pragma once
// .kob archives: ZIP files whose members are stored uncompressed.
//
// The central directory is read once when an archive opens; members are found
// by name without regard to case ("/" and "\" alike), and up to a fixed number
// of members are open at once, all reading through the archive's one stream.
// The stream is positioned again only when the member being read changes.
//
// Members are stored or deflated (as ordinary ZIP tools pack by default).
// Stored members read straight from the archive; a deflated member is
// inflated as it is read, a window at a time, and never to more bytes than
// its directory entry gives: a member that inflates to more or to fewer is
// damaged, and reads nothing past the point where that shows. Seeking back in
// a deflated member inflates it again from its start.
//
// Nothing in an archive is trusted: the end record must end exactly at the end
// of the file, and an archive whose directory or members lie outside the file,
// or whose names are empty or hold a NUL, is refused whole. A member's data
// starts after its local header, whose own name and extra lengths are read
// when the member is first opened (ordinary ZIP tools give the local header a
// longer extra field than the central record). Members packed any other way
// (or encrypted), names longer than 127 characters and members of 2 GiB or
// more (positions are signed 32-bit) are left out, and an archive that ends in
// a ZIP comment is refused; each is reported on the error stream with the
// archive's path and the member's name, so whoever packed it learns why a file
// is missing.

#include <cstdint>

class PlatFile;
struct StdHashtable;

constexpr uint32_t STDKOB_MAX_ENTRIES = 20000;
constexpr uint32_t STDKOB_NAME_LEN = 128;
constexpr uint32_t STDKOB_END_RECORD_SIZE = 22;
constexpr uint32_t STDKOB_CENTRAL_RECORD_SIZE = 46;
constexpr uint32_t STDKOB_LOCAL_HEADER_SIZE = 30;
constexpr uint32_t STDKOB_SIG_END = 0x06054b50;
constexpr uint32_t STDKOB_SIG_CENTRAL = 0x02014b50;
constexpr uint32_t STDKOB_SIG_LOCAL = 0x04034b50;
constexpr uint16_t STDKOB_METHOD_STORED = 0;
constexpr uint16_t STDKOB_METHOD_DEFLATED = 8;

struct StdKob;
struct StdKobInflate;

struct StdKobEntry {
    uint32_t dataOffset;
    uint32_t size;               // the member's bytes as read (inflated)
    char name[STDKOB_NAME_LEN];  // "\" separators, lower case
    uint32_t localOffset;        // the member's local header
    uint8_t bLocalRead;          // dataOffset comes from the local header
    uint16_t method;             // STDKOB_METHOD_STORED or STDKOB_METHOD_DEFLATED
    uint32_t packedSize;         // its bytes in the archive
};

struct StdKobMember {
    uint32_t bInUse;
    StdKob* pArchive;
    StdKobEntry* pEntry;
    int32_t position;  // bytes from the member's start
    uint8_t bEnd;
    StdKobInflate* pInflate;  // a deflated member's stream while it is open
};

struct StdKob {
    char path[128];
    PlatFile* pStream;
    int64_t fileSize;
    uint32_t numEntries;
    StdKobEntry* aEntries;        // central directory order
    StdHashtable* pNameTable;     // "stdKob": name -> entry, the first of equal names
    uint32_t numMemberSlots;
    StdKobMember* aMembers;
    StdKobMember* pLastPositioned;
};

StdKob* stdKob_Open(const char* path, uint32_t numMemberSlots);
void stdKob_Close(StdKob* archive);
StdKobMember* stdKob_OpenMember(StdKob* archive, const char* name);
void stdKob_CloseMember(StdKobMember* member);
uint32_t stdKob_Read(void* buffer, uint32_t itemSize, uint32_t count, StdKobMember* member);
char* stdKob_Gets(char* buffer, int capacity, StdKobMember* member);
char16_t* stdKob_GetWs(char16_t* buffer, int capacity, StdKobMember* member);
int stdKob_Seek(StdKobMember* member, int32_t offset, int origin);
int32_t stdKob_Tell(StdKobMember* member);
int stdKob_Eof(StdKobMember* member);
