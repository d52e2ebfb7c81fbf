#include "RawDataFileReader.h"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace QV {
namespace Base {
namespace Common {

namespace {

const size_t kFirstPiece = 1 << 16;

// Where the data of a file ends: its size, or the start of its first hole. The recorder
// only appends, so a hole is damage, and a length field that reaches into one would have
// the reader allocate and read bytes the file does not hold (a sparse file can claim
// gigabytes on a few kilobytes of disk).
int64_t dataEnd(const std::string& path, int64_t size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return size;
    const off_t hole = ::lseek(fd, 0, SEEK_HOLE);
    ::close(fd);
    return hole >= 0 && hole < size ? static_cast<int64_t>(hole) : size;
}

} // namespace

RawDataFileReader::RawDataFileReader() = default;
RawDataFileReader::~RawDataFileReader() = default;

bool RawDataFileReader::open(const std::string& path)
{
    close();
    std::unique_ptr<std::ifstream> file(new std::ifstream(path, std::ios::in | std::ios::binary));
    if (!file->is_open()) return false;
    file->seekg(0, std::ios::end);
    const std::streamoff size = file->tellg();
    file->seekg(0, std::ios::beg);
    if (size < 0 || !*file) return false;
    m_file = std::move(file);
    m_in = m_file.get();
    m_left = static_cast<uint64_t>(dataEnd(path, size));
    return true;
}

void RawDataFileReader::attach(std::istream& in, uint64_t size)
{
    close();
    m_in = &in;
    m_left = size;
}

void RawDataFileReader::close()
{
    m_in = nullptr;
    m_file.reset();
    m_left = 0;
    std::vector<char>().swap(m_body);
}

RawDataFormat::Status RawDataFileReader::next(RawDataRecord& record)
{
    record = RawDataRecord();
    if (m_in == nullptr || m_left <= RawDataFormat::RECORD_OVERHEAD) return RawDataFormat::RECORD_END;
    m_in->read(m_head, RawDataFormat::HEAD_SIZE);
    if (m_in->gcount() != static_cast<std::streamsize>(RawDataFormat::HEAD_SIZE)) {
        m_left = 0;
        return RawDataFormat::RECORD_READ_ERROR;
    }
    uint32_t n = 0;
    RawDataFormat::Status status = RawDataFormat::decodeHead(m_head, RawDataFormat::HEAD_SIZE, n);
    if (status == RawDataFormat::RECORD_OK && static_cast<uint64_t>(n) + RawDataFormat::RECORD_OVERHEAD > m_left) {
        status = RawDataFormat::RECORD_TRUNCATED;
    }
    int64_t time = 0;
    if (status == RawDataFormat::RECORD_OK) status = RawDataFormat::decodeTime(m_head, time);
    if (status != RawDataFormat::RECORD_OK) {
        m_left = 0;
        return status;
    }

    // The body grows with the bytes that actually arrive, so a source that holds less than
    // it claims costs no more memory than it delivers.
    const size_t total = static_cast<size_t>(n) + 1;
    size_t have = 0;
    while (have < total) {
        const size_t piece = std::min(total - have, std::max(kFirstPiece, have));
        m_body.resize(have + piece);
        m_in->read(m_body.data() + have, static_cast<std::streamsize>(piece));
        if (m_in->gcount() != static_cast<std::streamsize>(piece)) {
            m_left = 0;
            return RawDataFormat::RECORD_READ_ERROR;
        }
        have += piece;
    }
    m_left -= static_cast<uint64_t>(n) + RawDataFormat::RECORD_OVERHEAD;
    record.timeText = m_head;
    record.data = m_body.data();
    record.size = n;
    record.time = time;
    return RawDataFormat::RECORD_OK;
}

} // namespace Common
} // namespace Base
} // namespace QV
