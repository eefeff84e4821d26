// The online service's layer hears stanzas without a server: what each kind
// of room answer does, and that malformed ones are refused and the rest goes
// on. The stanzas are as prosody sends them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platOnline.h"

namespace {

struct Heard {
    // As long as this is 1 no answer has been delivered; the tests use that to show that injecting
    // alone calls nothing back.
    int registerStatus = 1;
    uint16_t ownId = 0;
    std::vector<std::string> created, deleted;
    std::vector<std::pair<uint16_t, std::string>> chat;
    std::vector<PlatOnlineClient> entered;
    std::vector<uint16_t> left;
};

PlatOnlineRoomEvents Events()
{
    PlatOnlineRoomEvents e;
    e.pfnChat = [](void* u, uint16_t from, const char* t) { static_cast<Heard*>(u)->chat.emplace_back(from, t); };
    e.pfnClientEnter = [](void* u, const PlatOnlineClient& c) { static_cast<Heard*>(u)->entered.push_back(c); };
    e.pfnClientLeave = [](void* u, uint16_t id) { static_cast<Heard*>(u)->left.push_back(id); };
    e.pfnAdvertCreated = [](void* u, const PlatOnlineAdvert& a) { static_cast<Heard*>(u)->created.push_back(a.type); };
    e.pfnAdvertDeleted = [](void* u, const char* t) { static_cast<Heard*>(u)->deleted.emplace_back(t); };
    return e;
}

// PLATONLINE_OK means that the stanza was accepted, not that it changed anything: stanzas that the
// layer ignores pass through here as well. One that must be refused is given to
// platOnline_InjectStanza directly.
void Inject(const std::string& xml)
{
    EXPECT_EQ(platOnline_InjectStanza(xml.data(), xml.size()), PLATONLINE_OK) << xml;
}

// The inner text ends up inside the muc#user element, which is where a status code belongs. An
// advert has to stand beside that element and is put in by the test itself.
std::string Presence(const std::string& nick, const std::string& inner)
{
    return "<presence from='hall@conference.localhost/" + nick + "' to='alice@localhost/corvane'" +
           "><x xmlns='http://jabber.org/protocol/muc#user'><item affiliation='none' role='participant'/>" + inner +
           "</x></presence>";
}

// Name and text go in without escaping, so they must hold no quotes or markup.
std::string Advert(const std::string& name, const std::string& base64)
{
    return "<corvane xmlns='urn:corvane:lobby' address='127.0.0.5'><game name='" + name + "'>" + base64 +
           "</game></corvane>";
}

// 112 bytes of 0x41 in base64.
std::string Record112()
{
    // "QUFB" is three bytes, so 37 of them make 111, and "QQ==" adds the last one. The text is 152
    // characters long.
    std::string s;
    for (int i = 0; i < 37; ++i) s += "QUFB";
    return s + "QQ==";
}

class PlatOnlineStanzas : public ::testing::Test {
protected:
    void SetUp() override
    {
        platOnline_Initialize();
        // In this mode a room can be entered without a login, and the test plays the server's part
        // through platOnline_InjectStanza.
        platOnline_SetTestMode(true);
        session = platOnline_RoomCreateSession();
        platOnline_RoomSetEvents(session, Events(), &h);
    }
    void TearDown() override { platOnline_Terminate(); }
    // Leaves the entry open: registerStatus stays 1 until the own presence or an error has been
    // injected and pumped.
    void Enter()
    {
        ASSERT_EQ(platOnline_RoomEnter(session, nullptr, "hall", "alice", nullptr, false, false,
                                       [](void* u, int s, uint16_t id) {
                                           static_cast<Heard*>(u)->registerStatus = s;
                                           static_cast<Heard*>(u)->ownId = id;
                                       },
                                       &h),
                  0);
    }
    void Entered()
    {
        Enter();
        // Status code 110 marks a presence as the client's own and completes the entry.
        Inject(Presence("alice", "<status code='110'/>"));
        platOnline_Pump();
        ASSERT_EQ(h.registerStatus, 0);
    }
    Heard h;
    int session = 0;
};

TEST_F(PlatOnlineStanzas, TheRoomsRefusalsBecomeTheLobbysCodes)
{
    const struct {
        const char* pCondition;
        int expected;
    } cases[] = {
        {"conflict", PLATONLINE_ERR_NAMEINUSE},
        {"not-authorized", PLATONLINE_ERR_ROOMPASSWORD},
        {"service-unavailable", PLATONLINE_ERR_ROOMFULL},
        {"forbidden", PLATONLINE_ERR_BANNED},
        {"registration-required", PLATONLINE_ERR_GENERIC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pCondition);
        // Every case needs an entry that is still open, hence a new session. The record is cleared
        // after the close, so nothing from the old session is left in it.
        platOnline_RoomClose(session);
        session = platOnline_RoomCreateSession();
        h = Heard{};
        Enter();
        Inject(std::string("<presence from='hall@conference.localhost/alice' type='error'><error type='cancel'><") +
               c.pCondition + " xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></presence>");
        EXPECT_EQ(h.registerStatus, 1) << "answers wait for the pump";
        platOnline_Pump();
        EXPECT_EQ(h.registerStatus, c.expected);
    }
}

TEST_F(PlatOnlineStanzas, OccupantsBeforeTheOwnPresenceAreTheRoomAndLaterOnesArrive)
{
    Enter();
    // Bob comes before alice's own presence, so he counts as already there: he takes an id, but no
    // arrival is reported for him.
    Inject(Presence("bob", ""));
    Inject(Presence("alice", "<status code='110'/>"));
    platOnline_Pump();
    ASSERT_EQ(h.registerStatus, 0);
    EXPECT_EQ(h.ownId, 2) << "bob was numbered first";
    EXPECT_TRUE(h.entered.empty());
    Inject(Presence("carol", ""));
    // The line break in the body reaches the callback as a space, giving "hi all".
    Inject("<message type='groupchat' from='hall@conference.localhost/carol'><body>hi\nall</body></message>");
    // A past line, a line from no occupant and a private line are not chat.
    Inject("<message type='groupchat' from='hall@conference.localhost/carol'><body>old</body>"
           "<delay xmlns='urn:xmpp:delay' stamp='2026-01-01T00:00:00Z'/></message>");
    Inject("<message type='groupchat' from='hall@conference.localhost/zed'><body>who</body></message>");
    Inject("<message type='chat' from='hall@conference.localhost/carol'><body>psst</body></message>");
    Inject("<presence from='hall@conference.localhost/carol' type='unavailable'/>");
    // Nobody by this nickname came in, so no departure may be reported; the list of leavers below
    // holds carol alone.
    Inject("<presence from='hall@conference.localhost/nobody' type='unavailable'/>");
    // One pump delivers everything injected since the last one, so carol arrives, speaks and
    // leaves within it.
    platOnline_Pump();
    ASSERT_EQ(h.entered.size(), 1u);
    EXPECT_EQ(h.entered[0].name, "carol");
    EXPECT_EQ(h.entered[0].id, 3);
    ASSERT_EQ(h.chat.size(), 1u);
    EXPECT_EQ(h.chat[0], std::make_pair(uint16_t(3), std::string("hi all")));
    EXPECT_EQ(h.left, std::vector<uint16_t>{3});
}

TEST_F(PlatOnlineStanzas, AnAdvertIsExactlyAHundredAndTwelveBytesWithAName)
{
    Entered();
    const std::string good = Record112();
    // The first 148 characters are the 37 full groups, 111 bytes; "QUE=" adds two for 113. The
    // asterisks have the right length of 152 but are not in the base64 alphabet.
    const struct {
        const char* pWhat;
        std::string element;
        bool bGame;
    } cases[] = {
        {"111 bytes", Advert("g", good.substr(0, 148)), false},
        {"113 bytes", Advert("g", good.substr(0, 148) + "QUE="), false},
        {"not base64", Advert("g", std::string(152, '*')), false},
        {"no text", Advert("g", ""), false},
        {"a long text", Advert("g", std::string(4000, 'A')), false},
        {"no name", "<corvane xmlns='urn:corvane:lobby'><game>" + good + "</game></corvane>", false},
        {"a long name", Advert(std::string(40, 'n'), good), false},
        {"a bad address", "<corvane xmlns='urn:corvane:lobby' address='999.1.1.1'/>", false},
        {"a good one", Advert("Night", good), true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pWhat);
        h.created.clear();
        // A new nickname for every case makes each presence a new occupant, so no case builds on
        // the one before.
        const std::string nick = "host" + std::to_string(n++);
        std::string p = Presence(nick, "");
        // The element goes in just before the closing tag, 11 characters from the end, and so
        // becomes a direct child of the presence.
        p.insert(p.size() - std::string("</presence>").size(), c.element);
        Inject(p);
        platOnline_Pump();
        EXPECT_EQ(h.created.size(), c.bGame ? 1u : 0u);
    }
    // This reads what the last case left behind, as the list is cleared on every turn. The good
    // case must therefore stay last in the table.
    EXPECT_EQ(h.created[0], "CorvaneGameNight");
}

TEST_F(PlatOnlineStanzas, ANonStanzaOrAnotherServicesPresenceChangesNothing)
{
    Entered();
    // These nine characters are a tag that is not finished, so the injection itself must fail.
    EXPECT_NE(platOnline_InjectStanza("<presence", 9), PLATONLINE_OK);
    // From here on the stanzas are well formed and accepted, yet must have no effect: another
    // service, no nickname, an empty room name, and a result that no request here asked for.
    Inject("<presence from='hall@elsewhere.example/mallory'/>");
    Inject("<presence from='hall@conference.localhost'/>");
    Inject("<presence from='@conference.localhost/x'/>");
    Inject("<iq type='result' id='items99'/>");
    platOnline_Pump();
    EXPECT_TRUE(h.entered.empty());
}

}  // namespace
