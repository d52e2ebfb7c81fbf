#include <QV/Base/Common/RawDataSaver.h>

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/RawDataFormat.h>
#include <QV/Base/Common/UTC.h>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace QV {
namespace Base {
namespace Common {

namespace fs = std::filesystem;

// Everything the strand's handlers touch; they hold it by shared_ptr so that none of them
// can outlive what it refers to.
class RawDataSaver::State : public std::enable_shared_from_this<RawDataSaver::State> {
public:
    State(StrandPtr strand, const std::string& path, int sizeLimitMegabytes)
        : m_strand(std::move(strand))
        , m_timer(m_strand->context())
        , m_sizeLimit(static_cast<int64_t>(sizeLimitMegabytes) * 1048576)
    {
        RawDataFormat::splitPath(path, m_folder, m_baseName);
    }

    ~State() { closeFile(); }

    int start();
    int stop();
    void post(std::string record);
    void setRetryInterval(int ms) { m_retryInterval = std::chrono::milliseconds(ms < 0 ? 0 : ms); }
    void setFlushInterval(int ms) { m_flushInterval = std::chrono::milliseconds(ms < 1 ? 1 : ms); }

private:
    struct OpenedFile {
        std::FILE* file = nullptr;
        std::string path;
        int64_t size = 0;
        ~OpenedFile()
        {
            if (file != nullptr) std::fclose(file);
        }
    };

    void install(OpenedFile& opened);
    void onStop();
    void doWrite(const std::string& record);
    void armTimer(unsigned session);
    void onTimer(unsigned session, const boost::system::error_code& error);
    // Opens the next file of today without touching the current one; null on failure (logged).
    std::FILE* openNewFile(std::string& fullPath, int64_t& size) const;
    bool ensureFile();
    void failFile(const char* what);
    void closeFile();

    StrandPtr m_strand;
    boost::asio::steady_timer m_timer; // the strand only
    std::string m_folder;
    std::string m_baseName;
    const int64_t m_sizeLimit;
    std::chrono::milliseconds m_retryInterval{1000};
    std::chrono::milliseconds m_flushInterval{10000};
    bool m_started = false; // the controlling thread only

    // The strand only.
    unsigned m_session = 0;  // raised by every start; a stale flush timer stops re-arming
    bool m_active = false;   // recording: records are written, failed files are retried
    std::FILE* m_file = nullptr;
    std::string m_filePath;
    int64_t m_byteCount = 0;
    std::chrono::steady_clock::time_point m_nextRetry{};
    bool m_dropReported = false;
};

int RawDataSaver::State::start()
{
    if (m_started) return 0;
    // Opened here to report failure at once; installed on the strand, behind every record
    // and close still queued from an earlier run, so those reach the file they belong to.
    auto opened = std::make_shared<OpenedFile>();
    opened->file = openNewFile(opened->path, opened->size);
    if (opened->file == nullptr) return -1;
    m_started = true;
    auto self = shared_from_this();
    boost::asio::post(*m_strand, [self, opened]() { self->install(*opened); });
    return 0;
}

int RawDataSaver::State::stop()
{
    if (!m_started) return 0;
    m_started = false;
    // Queued behind every record handed over so far.
    auto self = shared_from_this();
    boost::asio::post(*m_strand, [self]() { self->onStop(); });
    return 0;
}

void RawDataSaver::State::post(std::string record)
{
    auto self = shared_from_this();
    boost::asio::post(*m_strand, [self, record = std::move(record)]() { self->doWrite(record); });
}

void RawDataSaver::State::install(OpenedFile& opened)
{
    try {
        closeFile();
        m_file = opened.file;
        opened.file = nullptr;
        m_filePath = opened.path;
        m_byteCount = opened.size;
        m_active = true;
        m_dropReported = false;
        m_nextRetry = std::chrono::steady_clock::time_point{};
        armTimer(++m_session);
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "RawDataSaver start failed : %s", e.what());
    }
}

void RawDataSaver::State::onStop()
{
    try {
        boost::system::error_code ignored;
        m_timer.cancel(ignored);
        m_active = false;
        closeFile();
        QV_LOG_INFO("", "RawDataSaver finished : %s", (m_folder + m_baseName).c_str());
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "RawDataSaver stop failed : %s", e.what());
    }
}

void RawDataSaver::State::armTimer(unsigned session)
{
    m_timer.expires_after(m_flushInterval);
    auto self = shared_from_this();
    m_timer.async_wait(boost::asio::bind_executor(
        *m_strand, [self, session](const boost::system::error_code& error) { self->onTimer(session, error); }));
}

void RawDataSaver::State::onTimer(unsigned session, const boost::system::error_code& error)
{
    if (error) return; // cancelled by stop
    try {
        if (session != m_session || !m_active) return;
        if (m_file != nullptr && std::fflush(m_file) != 0) failFile("flushing");
        armTimer(session);
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "RawDataSaver flush failed : %s", e.what());
    } catch (...) {
        QV_LOG_ERROR("", "RawDataSaver flush failed");
    }
}

void RawDataSaver::State::doWrite(const std::string& record)
{
    try {
        if (!m_active) return; // before start or after stop
        if (!ensureFile()) {
            if (!m_dropReported) {
                m_dropReported = true;
                QV_LOG_ERROR("", "RawDataSaver dropping records, no file open for %s !", (m_folder + m_baseName).c_str());
            }
            return;
        }
        if (std::fwrite(record.data(), 1, record.size(), m_file) != record.size()) {
            failFile("writing");
            return;
        }
        m_byteCount += static_cast<int64_t>(record.size());
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "RawDataSaver write failed : %s", e.what());
    } catch (...) {
        QV_LOG_ERROR("", "RawDataSaver write failed");
    }
}

// A file over the limit is replaced by the next one; when that cannot be
// opened the records go on into the old file and the replacement is tried again later.
// Without any file (a failed write closed it) opening is retried at the retry interval.
bool RawDataSaver::State::ensureFile()
{
    const bool full = m_file != nullptr && m_sizeLimit > 0 && m_byteCount > m_sizeLimit;
    if (m_file != nullptr && !full) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now < m_nextRetry) return m_file != nullptr;

    int64_t size = 0;
    std::string path;
    std::FILE* file = openNewFile(path, size);
    if (file == nullptr) {
        m_nextRetry = now + m_retryInterval;
        return m_file != nullptr;
    }
    closeFile();
    m_file = file;
    m_filePath = path;
    m_byteCount = size;
    m_dropReported = false;
    m_nextRetry = std::chrono::steady_clock::time_point{};
    return true;
}

void RawDataSaver::State::failFile(const char* what)
{
    const int code = errno;
    QV_LOG_ERROR("", "RawDataSaver failed %s file %s : %s !", what, m_filePath.c_str(), std::strerror(code));
    std::fclose(m_file); // buffered records are lost with the file
    m_file = nullptr;
    m_byteCount = 0;
    m_nextRetry = std::chrono::steady_clock::now() + m_retryInterval;
}

void RawDataSaver::State::closeFile()
{
    if (m_file == nullptr) return;
    if (std::fclose(m_file) != 0) {
        const int code = errno;
        QV_LOG_ERROR("", "RawDataSaver failed closing file %s : %s !", m_filePath.c_str(), std::strerror(code));
    }
    m_file = nullptr;
}

std::FILE* RawDataSaver::State::openNewFile(std::string& fullPath, int64_t& size) const
{
    const std::string date = UTC().toBeiJing1().substr(0, 8);
    std::string name = date + "." + m_baseName;
    fullPath = m_folder + name;

    std::error_code ec;
    if (!fs::exists(m_folder, ec) && !ec) fs::create_directories(m_folder, ec);
    if (ec) {
        QV_LOG_ERROR("", "RawDataSaver failed creating folder %s : %s !", m_folder.c_str(), ec.message().c_str());
        QV_LOG_ERROR("", "RawDataSaver failed creating file %s !", fullPath.c_str());
        return nullptr;
    }

    // A day's plain file is used only when absent; otherwise the next free number.
    if (fs::symlink_status(fullPath, ec).type() != fs::file_type::not_found && !ec) {
        long long highest = 0;
        for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string entry = it->path().filename().string();
            std::error_code typeError;
            if (entry.compare(0, name.size(), name) != 0 || !it->is_regular_file(typeError)) continue;
            const std::string::size_type dot = entry.rfind('.');
            const long long number = std::atoll(entry.c_str() + dot + 1);
            if (number > highest && number < 0x7fffffff) highest = number;
        }
        if (ec) {
            QV_LOG_ERROR("", "RawDataSaver failed scanning folder %s : %s !", m_folder.c_str(), ec.message().c_str());
            QV_LOG_ERROR("", "RawDataSaver failed creating file %s !", fullPath.c_str());
            return nullptr;
        }
        name += "." + std::to_string(highest + 1);
        fullPath = m_folder + name;
    } else if (ec && ec != std::errc::no_such_file_or_directory) {
        QV_LOG_ERROR("", "RawDataSaver failed creating file %s : %s !", fullPath.c_str(), ec.message().c_str());
        return nullptr;
    }

    std::FILE* file = std::fopen(fullPath.c_str(), "ab");
    if (file == nullptr) {
        QV_LOG_ERROR("", "RawDataSaver failed creating file %s !", fullPath.c_str());
        return nullptr;
    }
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    size = 0;
    if (::fseeko(file, 0, SEEK_END) == 0) {
        const off_t end = ::ftello(file);
        if (end > 0) size = end;
    }
    return file;
}

RawDataSaver::RawDataSaver(StrandPtr strand, const std::string& path, int sizeLimitMegabytes)
    : m_state(std::make_shared<State>(std::move(strand), path, sizeLimitMegabytes))
{
}

RawDataSaver::~RawDataSaver()
{
    stop();
}

int RawDataSaver::start()
{
    try {
        return m_state->start();
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "RawDataSaver start failed : %s", e.what());
        return -1;
    }
}

int RawDataSaver::stop()
{
    try {
        return m_state->stop();
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "RawDataSaver stop failed : %s", e.what());
        return 0;
    }
}

int RawDataSaver::write(const std::string& message)
{
    return write(message.data(), static_cast<unsigned int>(message.size()));
}

int RawDataSaver::write(const void* data, unsigned int size)
{
    try {
        std::string record;
        RawDataFormat::appendRecord(record, UTC(), data, size);
        m_state->post(std::move(record));
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "RawDataSaver write failed : %s", e.what());
    }
    return 0;
}

void RawDataSaver::setRetryInterval(int milliseconds)
{
    m_state->setRetryInterval(milliseconds);
}

void RawDataSaver::setFlushInterval(int milliseconds)
{
    m_state->setFlushInterval(milliseconds);
}

} // namespace Common
} // namespace Base
} // namespace QV
