#pragma once
// Writer of conversation files (.kco): "CONVERSATION:" headers, "EVENT:"
// sections and their spoken lines, answers, jumps and pauses.

#include <string>

struct RpgConversation;

class KcoWriter {
public:
    KcoWriter& Raw(const std::string& line);
    KcoWriter& Conversation(const std::string& name, int value = 0);
    KcoWriter& Event(const std::string& section);
    KcoWriter& Line(const std::string& voice, const std::string& speaker, int flags = 0, int padMs = 0);
    KcoWriter& AnswerGoto(const std::string& voice, const std::string& section, int flags = 0, int padMs = 0);
    KcoWriter& AnswerReturn(const std::string& voice, int result, int flags = 0, int padMs = 0);
    KcoWriter& Jump(const std::string& section);
    KcoWriter& Delay(const std::string& seconds);

    // The 1-based line number the next record will have.
    unsigned NextLine() const { return lines + 1; }

    std::string text;
    unsigned lines = 0;

private:
    KcoWriter& Answer(const char* keyword, const std::string& voice, const std::string& arg, int flags, int padMs);
};

// The conversation "pause", a single pause (of a second unless `delay` names
// another), put in as the memory file "Conversations/pause.kco" and loaded,
// with the conversation module started and open: one any actor can take part
// in. Null when it does not load; the caller shuts the module down.
RpgConversation* kcoWriter_StartPause(const char* delay = "1");
