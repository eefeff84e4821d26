/*
 * Lays out lobby datagrams and game records field by field through NetPayloadWriter, so integers
 * are little-endian and names take 32 bytes.
 */
#include "support/lanDatagramWriter.h"

#include "support/netPacketWriter.h"

std::vector<uint8_t> lanWriter_Presence(const std::string& name)
{
    return NetPayloadWriter().U8(78).Name(name).Bytes();
}

std::vector<uint8_t> lanWriter_Advert(const LanAdvert& a)
{
    NetPayloadWriter w;
    w.U8(77).Name(a.gameName).Name(a.chronicleName).U32(a.flags).U32(a.protocol).U8(a.option).U8(a.numPlayers);
    for (uint8_t b : a.guid) w.U8(b);
    return w.Bytes();
}

std::vector<uint8_t> lanWriter_Chat(const std::string& text, int length)
{
    // The default for "hi" is 3. An explicit length is written as given, whatever the text holds.
    const int n = length >= 0 ? length : static_cast<int>(text.size()) + 1;
    NetPayloadWriter w;
    w.U8(8).U8(static_cast<uint8_t>(n)).U8(0);
    for (char c : text) w.U8(static_cast<uint8_t>(c));
    w.U8(0);
    return w.Bytes();
}

std::vector<uint8_t> lanWriter_GameRecord(const LanGameRecord& g)
{
    NetPayloadWriter w;
    w.Name(g.chronicleName).Name(g.gameName).U32(g.flags).U32(g.hostAddress).U32(g.option).U32(g.lastHeard);
    for (uint8_t b : g.guid) w.U8(b);
    // Names, words and guid make 96 bytes; three words, the count and three bytes of padding bring
    // 112.
    w.U32(g.protocol).U32(0).U32(g.clientId).U8(g.numPlayers).Fill(3, 0);
    return w.Bytes();
}
