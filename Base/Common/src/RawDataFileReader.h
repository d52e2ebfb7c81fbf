#pragma once

#include <QV/Base/Common/Export.h>
#include <QV/Base/Common/RawDataFormat.h>

#include <cstdint>
#include <fstream>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Common {

// Reads the records of one raw data file in order, one record at a time, each checked
// against the bytes the file still holds (up to its first hole), so a lying length field
// can neither read past the end nor allocate more than the file has. One thread at a time.
class QV_COMMON_API RawDataFileReader {
public:
    RawDataFileReader();
    ~RawDataFileReader();
    RawDataFileReader(const RawDataFileReader&) = delete;
    RawDataFileReader& operator=(const RawDataFileReader&) = delete;

    bool open(const std::string& path);
    // Reads `size` bytes of `in`, which must outlive the reader or the next open/close.
    void attach(std::istream& in, uint64_t size);
    void close();
    bool isOpen() const { return m_in != nullptr; }

    // The next record; its data stays valid until the next call. After anything but
    // RECORD_OK the rest of the source is not read.
    RawDataFormat::Status next(RawDataRecord& record);

private:
    std::unique_ptr<std::ifstream> m_file;
    std::istream* m_in = nullptr;
    uint64_t m_left = 0;
    char m_head[RawDataFormat::HEAD_SIZE];
    std::vector<char> m_body;
};

} // namespace Common
} // namespace Base
} // namespace QV
