// What the online service's server sends: stanzas, separated by NUL bytes,
// handed to the layer as its connection would hand them, in a run where it
// is entering a room ("hall", as alice), making another ("New", as alice)
// and listing the rooms (the list's query is "items1"). Every answer the
// layer reads is reached: room presences with their adverts, errors, chat,
// the room list and each room's details, the new room's configuration. The
// callbacks' names and records must stay within their bounds.

#include <cstring>
#include <string>

#include "fuzzTarget.h"
#include "platform/platOnline.h"

namespace {

void Check(const std::string& s, size_t max)
{
    FUZZ_CHECK(s.size() <= max);
}

PlatOnlineRoomEvents Events()
{
    PlatOnlineRoomEvents e;
    e.pfnChat = [](void*, uint16_t, const char* t) { FUZZ_CHECK(std::strlen(t) <= PLATONLINE_MAXTEXT); };
    e.pfnClientEnter = [](void*, const PlatOnlineClient& c) { Check(c.name, 255); };
    e.pfnAdvertCreated = [](void*, const PlatOnlineAdvert& a) { Check(a.type, 11 + PLATONLINE_MAXNAME); };
    e.pfnAdvertReplaced = [](void*, const PlatOnlineAdvert& a) { Check(a.type, 11 + PLATONLINE_MAXNAME); };
    e.pfnAdvertDeleted = [](void*, const char* t) { FUZZ_CHECK(std::strlen(t) <= 11 + PLATONLINE_MAXNAME); };
    return e;
}

}  // namespace

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    platOnline_Initialize();
    platOnline_SetTestMode(true);
    platOnline_ListRooms(60000, [](void*, const PlatOnlineRoom& r) {
        Check(r.name, PLATONLINE_MAXNAME);
        FUZZ_CHECK(r.numOccupants <= 100000);
    }, nullptr, nullptr);
    const int hall = platOnline_RoomCreateSession();
    platOnline_RoomSetEvents(hall, Events(), nullptr);
    platOnline_RoomEnter(hall, nullptr, "hall", "alice", nullptr, false, false, nullptr, nullptr);
    const int made = platOnline_RoomCreateSession();
    platOnline_RoomSetEvents(made, Events(), nullptr);
    platOnline_RoomEnter(made, nullptr, "New", "alice", "pw", true, true, nullptr, nullptr);
    size_t at = 0;
    for (int n = 0; n < 64 && at < size; ++n) {
        const void* end = std::memchr(data + at, 0, size - at);
        const size_t len = end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - (data + at)) : size - at;
        platOnline_InjectStanza(reinterpret_cast<const char*>(data + at), len);
        at += len + 1;
        platOnline_Pump();
    }
    uint8_t record[PLATONLINE_RECORDSIZE] = {};
    platOnline_RoomCreateAdvert(hall, "Game", record, nullptr, nullptr);
    platOnline_RoomGetClients(hall, nullptr, nullptr);
    platOnline_RoomGetAdverts(hall, nullptr, nullptr);
    platOnline_Pump();
    platOnline_Terminate();
    return 0;
}
