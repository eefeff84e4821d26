/*
 * Builds conversation text record by record and can load a small one through the game's
 * conversation module. The record methods end in Raw, which adds the newline and counts the line,
 * so that NextLine agrees with the text. Text appended without Raw would break that count.
 */
#include "support/kcoWriter.h"

#include "Game/RPG/rpgConversation.h"
#include "platform/platFile.h"

KcoWriter& KcoWriter::Raw(const std::string& line)
{
    text += line + "\n";
    ++lines;
    return *this;
}

KcoWriter& KcoWriter::Conversation(const std::string& name, int value)
{
    return Raw("CONVERSATION: " + name + " " + std::to_string(value));
}

KcoWriter& KcoWriter::Event(const std::string& section) { return Raw("EVENT: " + section); }

KcoWriter& KcoWriter::Answer(const char* keyword, const std::string& voice, const std::string& arg, int flags, int padMs)
{
    std::string line = std::string("\t") + keyword + " " + voice + " " + arg;
    // The pad is the second number, so a pad without flags still needs a 0 before it: flags 0 and
    // pad 500 give " 0 500".
    if (flags || padMs) line += " " + std::to_string(flags);
    if (padMs) line += " " + std::to_string(padMs);
    return Raw(line);
}

KcoWriter& KcoWriter::Line(const std::string& voice, const std::string& speaker, int flags, int padMs)
{
    return Answer("LINE:", voice, speaker, flags, padMs);
}

KcoWriter& KcoWriter::AnswerGoto(const std::string& voice, const std::string& section, int flags, int padMs)
{
    return Answer("ANSWERGOTO:", voice, section, flags, padMs);
}

KcoWriter& KcoWriter::AnswerReturn(const std::string& voice, int result, int flags, int padMs)
{
    return Answer("ANSWERRETURN:", voice, std::to_string(result), flags, padMs);
}

KcoWriter& KcoWriter::Jump(const std::string& section) { return Raw("\tJUMP: " + section); }

KcoWriter& KcoWriter::Delay(const std::string& seconds) { return Raw("\tDELAY: " + seconds); }

RpgConversation* kcoWriter_StartPause(const char* delay)
{
    KcoWriter w;
    w.Conversation("pause").Event("start").Delay(delay);
    // The file is registered before the lookup below asks for it. With the default delay it holds
    // "CONVERSATION: pause 0", "EVENT: start" and "DELAY: 1" after a tab.
    platFile_AddMemoryFile("Conversations/pause.kco", w.text.data(), w.text.size());
    if (!rpgConversation_Startup()) return nullptr;
    rpgConversation_Open();
    return rpgConversation_FindOrLoad("pause", "pause");
}
