#pragma once
// Writes explosion scripts: one timed event per line, "<time> <command>
// <arguments...>", plus raw lines for comments and malformed input.

#include <cstdint>
#include <initializer_list>
#include <string>

struct KexWriter {
    std::string text;

    KexWriter& Event(int32_t time, const std::string& command, std::initializer_list<std::string> args = {});
    KexWriter& Raw(const std::string& line);  // written as it stands, with a newline
};
