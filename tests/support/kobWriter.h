#pragma once
// Writes .kob archives: ZIP files with stored members.
//
// Members keep the names they are given (use "/" as ZIP tools do, or "\"),
// duplicates included. Each member may carry an extra field, and the local
// header may be given a different extra field from the central record, as
// ordinary ZIP tools write them. Build() can report where every record lies so
// that tests patch fields to make malformed archives.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct KobWriterMember {
    std::string name;
    std::vector<uint8_t> data;
    std::vector<uint8_t> extra;       // in the central record
    std::vector<uint8_t> localExtra;  // in the local header
    bool bOwnLocalExtra = false;      // else the local header repeats extra
    uint16_t method = 0;              // 0 stored; other values are written as given
    std::string comment;              // the member's comment in its central record
};

struct KobLayout {
    std::vector<size_t> local;    // offset of each local header
    std::vector<size_t> central;  // offset of each central record
    size_t directory = 0;         // offset of the central directory
    size_t endRecord = 0;         // offset of the end record
};

class KobWriter {
public:
    KobWriter& Add(std::string_view name, const std::vector<uint8_t>& data);
    KobWriter& AddText(std::string_view name, std::string_view text);
    KobWriter& Add(const KobWriterMember& member);

    // A ZIP comment after the end record.
    void SetArchiveComment(std::string_view comment) { archiveComment_ = comment; }
    // The entry count the end record announces (else the real count).
    void SetDeclaredCount(uint16_t count) { declaredCount_ = count; bDeclaredCount_ = true; }

    size_t Count() const { return members_.size(); }
    std::vector<uint8_t> Build(KobLayout* layout = nullptr) const;
    bool WriteFile(const std::string& path) const;

private:
    std::vector<KobWriterMember> members_;
    std::string archiveComment_;
    uint16_t declaredCount_ = 0;
    bool bDeclaredCount_ = false;
};

uint32_t kobWriter_Crc32(const uint8_t* data, size_t size);
// Patches a little-endian field of a built archive.
void kobWriter_Patch16(std::vector<uint8_t>& bytes, size_t at, uint16_t value);
void kobWriter_Patch32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);
