#pragma once
// What one connection may hand the game: the inbound gate of a stream.
//
// A peer can send faster than a frame can take it in. Each connection's
// messages wait in a queue of their own, bounded in bytes; while it is full
// the connection's socket is not read, so the kernel holds the rest and the
// sender is slowed down, never our memory grown. A frame takes at most a
// budget of messages and bytes from each connection, so one peer's flood
// cannot starve the others or stretch the frame. A peer that keeps its queue
// full frame after frame for a while is sending far more than any game does:
// its owner drops it.
//
// The gate also keeps a connection's refusal lines down to one a while: the
// first refusal is told at once, the next ones are counted, and the next
// line says how many it stands for.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

struct PlatNetGateSettings {
    uint32_t packetsPerFrame = 32;   // messages a frame takes from one connection
    uint32_t bytesPerFrame = 16384;  // and bytes
    uint32_t queueBytes = 65536;     // read and waiting; the socket is not read past this
    uint32_t floodFrames = 30;       // a queue full at the start of this many frames in a row
    uint32_t floodMs = 3000;         // over at least this long: the peer floods
    uint32_t refusalLineMs = 1000;   // at most one refusal line a connection this often
};

class PlatNetGate {
public:
    // A new frame: a fresh budget; notes whether the queue stayed full.
    // Until the first frame there is no budget (an owner that runs no
    // frames, a test's own side, takes what comes as it comes).
    void BeginFrame(const PlatNetGateSettings& s, uint32_t now);
    // Whether more may be read from the connection.
    bool HasRoom(const PlatNetGateSettings& s) const { return queuedBytes_ < s.queueBytes; }
    void Push(std::vector<uint8_t>&& data);
    // The next waiting message when the frame's budget allows it.
    bool Take(std::vector<uint8_t>* pOut);
    // Every waiting message, budget or not (a connection that ended: its
    // last words still count).
    bool TakeAny(std::vector<uint8_t>* pOut);
    bool IsWaiting() const { return !queue_.empty(); }
    size_t QueuedBytes() const { return queuedBytes_; }
    size_t QueuedCount() const { return queue_.size(); }
    // Far over budget for a while.
    bool IsFlooding(const PlatNetGateSettings& s, uint32_t now) const;
    // A refusal of this connection's: true when a line is to be told now,
    // with *pCount the refusals it stands for (this one and those kept
    // quiet since the last line).
    bool CountRefusal(const PlatNetGateSettings& s, uint32_t now, uint32_t* pCount);

private:
    std::deque<std::vector<uint8_t>> queue_;
    size_t queuedBytes_ = 0;
    uint32_t packetsTaken_ = 0;
    uint32_t bytesTaken_ = 0;
    uint32_t packetsBudget_ = UINT32_MAX;
    uint32_t bytesBudget_ = UINT32_MAX;
    uint32_t fullFrames_ = 0;
    uint32_t fullSince_ = 0;
    uint32_t quietRefusals_ = 0;
    uint32_t lastLine_ = 0;
    bool bLineTold_ = false;
};
