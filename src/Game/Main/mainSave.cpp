#include "Game/Main/mainSave.h"

#include "base/stdBytes.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"

uint32_t mainSave_bRestoring = 0;
uint32_t mainSave_bLoadingLocation = 0;

int mainSave_WriteTag(uint32_t file, uint32_t tag)
{
    const uint8_t b[4] = {static_cast<uint8_t>(tag), static_cast<uint8_t>(tag >> 8), static_cast<uint8_t>(tag >> 16),
                          static_cast<uint8_t>(tag >> 24)};
    return STD_ASSERT(stdFile_Write(b, 1, sizeof b, file) == sizeof b) ? 1 : 0;
}

int mainSave_ReadTag(uint32_t file, uint32_t expectedTag)
{
    uint8_t b[4];
    if (stdFile_Read(b, 1, sizeof b, file) != sizeof b) {
        STD_ASSERT(!"the stream ends before the tag");
        return 0;
    }
    StdByteReader r(b, sizeof b);
    uint32_t tag = r.U32();
    return STD_ASSERT(tag == expectedTag) ? 1 : 0;
}

const char* mainSave_GetCurrentDir()
{
    return "SaveGames\\__Current__";
}
