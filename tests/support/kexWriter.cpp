/*
 * Appends script lines to text: an event is its time, command and arguments joined by single
 * spaces, ended by a newline.
 */
#include "support/kexWriter.h"

KexWriter& KexWriter::Event(int32_t time, const std::string& command, std::initializer_list<std::string> args)
{
    text += std::to_string(time);
    text += ' ';
    text += command;
    for (const std::string& a : args) {
        text += ' ';
        text += a;
    }
    text += '\n';
    return *this;
}

KexWriter& KexWriter::Raw(const std::string& line)
{
    text += line;
    text += '\n';
    return *this;
}
