#include <QV/AdapterDll/Common/RecordFile.h>

#include <QV/Base/Common/LogMacros.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/stat.h>

namespace QV {
namespace AdapterDll {

namespace {
int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

RecordFile::~RecordFile() { close(); }

bool RecordFile::open(const std::string& path, const std::string& head, bool separatorWhenExisting)
{
    close();
    m_path = path;
    m_head = head;
    m_separator = separatorWhenExisting;
    m_lastTry = 0;
    return tryOpen();
}

bool RecordFile::tryOpen()
{
    if (m_path.empty()) return false;
    struct stat st {};
    const bool existed = ::stat(m_path.c_str(), &st) == 0;
    m_file = std::fopen(m_path.c_str(), "ab");
    if (!m_file) {
        m_lastTry = steadyMs();
        QV_LOG_ERROR("", "cannot open record file %s: %s", m_path.c_str(), std::strerror(errno));
        return false;
    }
    std::setvbuf(m_file, nullptr, _IOFBF, 1 << 16);
    if (!existed && !m_head.empty()) {
        std::fputs(m_head.c_str(), m_file);
        std::fputc('\n', m_file);
    } else if (m_separator) {
        std::fputc('\n', m_file);
    }
    std::fflush(m_file);
    return true;
}

void RecordFile::noteLoss(const char* why)
{
    ++m_lost;
    if (!m_reportedLoss) {
        m_reportedLoss = true;
        QV_LOG_ERROR("", "record file %s: a line was lost (%s); %llu lost so far", m_path.c_str(), why,
                     static_cast<unsigned long long>(m_lost));
    }
}

bool RecordFile::write(const std::string& line)
{
    if (!m_file) {
        if (m_path.empty() || steadyMs() - m_lastTry < 1000 || !tryOpen()) {
            noteLoss("no open file");
            return false;
        }
    }
    if (std::fwrite(line.data(), 1, line.size(), m_file) != line.size() || std::ferror(m_file)) {
        std::clearerr(m_file);
        noteLoss(std::strerror(errno));
        return false;
    }
    ++m_written;
    m_reportedLoss = false;
    return true;
}

void RecordFile::flush()
{
    if (m_file && std::fflush(m_file) != 0) {
        std::clearerr(m_file);
        noteLoss(std::strerror(errno));
    }
}

void RecordFile::close()
{
    if (!m_file) return;
    flush();
    std::fclose(m_file);
    m_file = nullptr;
}

} // namespace AdapterDll
} // namespace QV
