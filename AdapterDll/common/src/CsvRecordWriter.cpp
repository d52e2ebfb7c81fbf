#include <QV/AdapterDll/Common/CsvRecordWriter.h>

#include <QV/AdapterDll/Common/CsvRecordText.h>
#include <QV/AdapterDll/Common/RecorderClock.h>
#include <QV/Base/Adapter/MDRecords.h>
#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/UTC.h>

#include <ctime>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace QV {
namespace Base {
namespace Adapter {

namespace {
int localToday()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

std::size_t fixedSize(int type)
{
    switch (type) {
    case 1001: return sizeof(L1Tick);
    case 1003: return sizeof(L2Index);
    case 1004: return sizeof(L2Tick);
    case 1005: return sizeof(L2Order);
    case 1006: return sizeof(L2Trade);
    default: return 0;
    }
}
} // namespace

CsvRecordWriter::CsvRecordWriter(int kind)
    : m_kind(kind), m_day(localToday()), m_host(QV::AdapterDll::RecorderClock::hostName())
{
}

CsvRecordWriter::~CsvRecordWriter() { stop(); }

void CsvRecordWriter::setPath(const std::string& pattern) { m_directory = CsvRecordText::directory(pattern, m_day); }

std::string CsvRecordWriter::filePath() const
{
    return m_directory + "/" + CsvRecordText::fileName(m_day, m_kind, m_source, m_host);
}

bool CsvRecordWriter::openFile() { return m_file.open(filePath(), CsvRecordText::head(m_kind), true); }

bool CsvRecordWriter::start()
{
    if (m_started.load()) return m_usable.load();
    if (m_directory.empty()) {
        QV_LOG_ERROR("", "CsvRecordWriter %d: no directory; nothing is recorded", m_kind);
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(m_directory, ec);
    if (ec) {
        QV_LOG_ERROR("", "CsvRecordWriter %d: cannot create %s: %s; nothing is recorded", m_kind, m_directory.c_str(),
                     ec.message().c_str());
        return false;
    }
    if (!m_deferred && !openFile()) return false;
    m_writer.start([this] {
        const uint64_t before = m_file.lost();
        m_file.flush();
        m_lost += m_file.lost() - before;
    });
    m_started = true;
    m_usable = true;
    return true;
}

void CsvRecordWriter::stop()
{
    if (!m_started.exchange(false)) return;
    m_usable = false;
    m_writer.stop([this] {
        const uint64_t before = m_file.lost();
        m_file.close();
        m_lost += m_file.lost() - before;
    });
}

bool CsvRecordWriter::post(const void* record, std::size_t length)
{
    if (!record || length < sizeof(BaseMD)) return false;
    int32_t type;
    std::memcpy(&type, record, sizeof type);
    if (type != m_kind && !(type == 1003 && m_kind == 1001)) return false;
    if (length < fixedSize(type)) return false;
    if (!m_usable.load()) {
        ++m_lost;
        return false;
    }
    auto copy = std::make_shared<std::string>(static_cast<const char*>(record), fixedSize(type));
    if (!m_writer.post([this, copy] { write(*copy); })) {
        ++m_lost;
        return false;
    }
    return true;
}

void CsvRecordWriter::write(const std::string& copy)
{
    if (!m_file.isOpen() && m_deferred && m_file.path().empty()) openFile();
    m_line.clear();
    CsvRecordText::line(m_line, *reinterpret_cast<const BaseMD*>(copy.data()), Common::UTC().toBeiJing2());
    const uint64_t before = m_file.lost();
    if (m_file.write(m_line)) ++m_written;
    m_lost += m_file.lost() - before;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
