/*
 * Queues one connection's messages and meters their release. BeginFrame renews the budget Take
 * spends and counts consecutive frames without room, from which IsFlooding judges.
 */
#include "platform/platNetGate.h"

void PlatNetGate::BeginFrame(const PlatNetGateSettings& s, uint32_t now)
{
    packetsTaken_ = bytesTaken_ = 0;
    // With a budget of 0, Take would never release anything.
    packetsBudget_ = s.packetsPerFrame ? s.packetsPerFrame : 1;
    bytesBudget_ = s.bytesPerFrame ? s.bytesPerFrame : 1;
    if (!HasRoom(s)) {
        if (fullFrames_++ == 0) fullSince_ = now;
    } else {
        fullFrames_ = 0;
    }
}

void PlatNetGate::Push(std::vector<uint8_t>&& data)
{
    queuedBytes_ += data.size();
    queue_.push_back(std::move(data));
}

bool PlatNetGate::Take(std::vector<uint8_t>* pOut)
{
    // The budget is tested before this message's size is added, so the last one may overshoot: at
    // 90 of 100 bytes, a 50-byte message still goes.
    if (queue_.empty() || packetsTaken_ >= packetsBudget_ || bytesTaken_ >= bytesBudget_) return false;
    ++packetsTaken_;
    bytesTaken_ += static_cast<uint32_t>(queue_.front().size());
    return TakeAny(pOut);
}

// Spends no budget.
bool PlatNetGate::TakeAny(std::vector<uint8_t>* pOut)
{
    if (queue_.empty()) return false;
    *pOut = std::move(queue_.front());
    queue_.pop_front();
    queuedBytes_ -= pOut->size();
    return true;
}

bool PlatNetGate::IsFlooding(const PlatNetGateSettings& s, uint32_t now) const
{
    // Frames and time both: one long frame (a location loading) is no flood.
    return fullFrames_ >= s.floodFrames && now - fullSince_ >= s.floodMs;
}

bool PlatNetGate::CountRefusal(const PlatNetGateSettings& s, uint32_t now, uint32_t* pCount)
{
    ++quietRefusals_;
    // Until refusalLineMs has passed, refusals only add up for the next line's count.
    if (bLineTold_ && now - lastLine_ < s.refusalLineMs) return false;
    *pCount = quietRefusals_;
    quietRefusals_ = 0;
    lastLine_ = now;
    bLineTold_ = true;
    return true;
}
