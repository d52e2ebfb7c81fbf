#include "RawDataFileReader.h"

namespace QV {
namespace Base {
namespace Common {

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
    m_left = static_cast<uint64_t>(size);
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

    m_body.resize(static_cast<size_t>(n) + 1);
    m_in->read(m_body.data(), static_cast<std::streamsize>(m_body.size()));
    if (m_in->gcount() != static_cast<std::streamsize>(m_body.size())) {
        m_left = 0;
        return RawDataFormat::RECORD_READ_ERROR;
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
