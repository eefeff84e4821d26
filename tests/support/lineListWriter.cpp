/*
 * Saves text unchanged: binary mode keeps the line ends the writer chose, and old contents are
 * dropped.
 */
#include "lineListWriter.h"

#include <fstream>

bool lineListWriter_WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(f);
}
