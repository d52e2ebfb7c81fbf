#include <QV/Base/Common/RawDataSaver.h>

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/RawDataFormat.h>
#include <QV/Base/Common/UTC.h>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace QV {
namespace Base {
namespace Common {

namespace fs = std::filesystem;

namespace {

const std::size_t kWriteChunk = 1 << 16; // records are handed to the file in pieces of about this size

// The length of the whole record at `at` of a run of records the recorder made itself.
std::size_t recordLength(const std::string& records, std::size_t at)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(records.data() + at + 23);
    const uint32_t n = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                       (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<std::size_t>(n) + RawDataFormat::RECORD_OVERHEAD;
}

// How many whole records `records` holds from `from` up to `to`, and their bytes.
std::size_t wholeRecords(const std::string& records, std::size_t from, std::size_t to, std::size_t& bytes)
{
    std::size_t count = 0;
    bytes = 0;
    while (from + bytes < records.size()) {
        const std::size_t next = bytes + recordLength(records, from + bytes);
        if (from + next > to) break;
        bytes = next;
        ++count;
    }
    return count;
}

// Writes as much of `data` as the file takes; errno tells why it stopped short.
std::size_t writeSome(int fd, const char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n == 0) errno = EIO;
            break;
        }
    }
    return done;
}

} // namespace

// Everything the strand's handlers touch; they hold it by shared_ptr so that none of them
// can outlive what it refers to.
//
// Records wait in a buffer of the recorder's own (not the C library's) until they are handed
// to the file, so that a failed write loses none of them: the file is cut back to its last
// whole record and the rest goes on into the next file.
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
    uint64_t droppedRecords() const { return m_dropped; }

private:
    struct OpenedFile {
        int fd = -1;
        std::string path;
        int64_t size = 0;
        ~OpenedFile()
        {
            if (fd >= 0) ::close(fd);
        }
    };

    void install(OpenedFile& opened);
    void onStop();
    void doWrite(const std::string& record);
    void armTimer(unsigned session);
    void onTimer(unsigned session, const boost::system::error_code& error);
    // Opens the next file of today without touching the current one; -1 on failure (logged).
    int openNewFile(std::string& fullPath, int64_t& size) const;
    void useFile(int fd, const std::string& path, int64_t size);
    bool ensureFile();
    // Hands every buffered record to a file, moving on to a new file when one fails.
    void flushBuffer();
    void dropBuffer();
    void closeFile();

    StrandPtr m_strand;
    boost::asio::steady_timer m_timer; // the strand only
    std::string m_folder;
    std::string m_baseName;
    const int64_t m_sizeLimit;
    std::chrono::milliseconds m_retryInterval{1000};
    std::chrono::milliseconds m_flushInterval{10000};
    bool m_started = false; // the controlling thread only
    std::atomic<uint64_t> m_dropped{0};

    // The strand only.
    unsigned m_session = 0;  // raised by every start; a stale flush timer stops re-arming
    bool m_active = false;   // recording: records are written, failed files are retried
    int m_fd = -1;
    std::string m_filePath;
    int64_t m_fileSize = 0;  // bytes in the file
    int64_t m_byteCount = 0; // bytes in the file and in the buffer, for the size limit
    std::string m_buffer;    // whole records not yet in the file
    std::chrono::steady_clock::time_point m_nextRetry{};
    uint64_t m_droppedSinceFile = 0;
};

int RawDataSaver::State::start()
{
    if (m_started) return 0;
    // Opened here to report failure at once; installed on the strand, behind every record
    // and close still queued from an earlier run, so those reach the file they belong to.
    auto opened = std::make_shared<OpenedFile>();
    opened->fd = openNewFile(opened->path, opened->size);
    if (opened->fd < 0) return -1;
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
        useFile(opened.fd, opened.path, opened.size);
        opened.fd = -1;
        m_active = true;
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
        flushBuffer();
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
            if (m_droppedSinceFile == 0) {
                QV_LOG_ERROR("", "RawDataSaver dropping records, no file open for %s !", (m_folder + m_baseName).c_str());
            }
            ++m_droppedSinceFile;
            ++m_dropped;
            return;
        }
        m_buffer += record;
        m_byteCount += static_cast<int64_t>(record.size());
        if (m_buffer.size() >= kWriteChunk) flushBuffer();
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "RawDataSaver write failed : %s", e.what());
    } catch (...) {
        QV_LOG_ERROR("", "RawDataSaver write failed");
    }
}

// A file over the limit is replaced by the next one; when that cannot be
// opened the records go on into the old file and the replacement is tried again later.
// Without any file (none could be opened) opening is retried at the retry interval.
bool RawDataSaver::State::ensureFile()
{
    const bool full = m_fd >= 0 && m_sizeLimit > 0 && m_byteCount > m_sizeLimit;
    if (m_fd >= 0 && !full) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now < m_nextRetry) return m_fd >= 0;

    if (full) {
        // The old file's records go into it first; should that fail, they and the next
        // records go on into the file that takes over.
        flushBuffer();
        if (m_fd >= 0 && m_byteCount <= m_sizeLimit) return true;
    }
    int64_t size = 0;
    std::string path;
    const int fd = openNewFile(path, size);
    if (fd < 0) {
        m_nextRetry = now + m_retryInterval;
        return m_fd >= 0;
    }
    closeFile();
    useFile(fd, path, size);
    return true;
}

void RawDataSaver::State::useFile(int fd, const std::string& path, int64_t size)
{
    m_fd = fd;
    m_filePath = path;
    m_fileSize = size;
    m_byteCount = size + static_cast<int64_t>(m_buffer.size());
    m_nextRetry = std::chrono::steady_clock::time_point{};
    if (m_droppedSinceFile > 0) {
        QV_LOG_ERROR("", "RawDataSaver dropped %llu records while no file was open, recording into %s",
                     static_cast<unsigned long long>(m_droppedSinceFile), path.c_str());
        m_droppedSinceFile = 0;
    }
}

void RawDataSaver::State::flushBuffer()
{
    std::size_t offset = 0;
    while (offset < m_buffer.size()) {
        if (m_fd < 0) {
            m_buffer.erase(0, offset);
            offset = 0;
            std::string path;
            int64_t size = 0;
            const int fd = openNewFile(path, size);
            if (fd < 0) {
                dropBuffer();
                return;
            }
            useFile(fd, path, size);
        }
        const std::size_t want = m_buffer.size() - offset;
        const std::size_t written = writeSome(m_fd, m_buffer.data() + offset, want);
        if (written == want) {
            m_fileSize += static_cast<int64_t>(written);
            break;
        }
        const int code = errno;
        QV_LOG_ERROR("", "RawDataSaver failed writing file %s : %s !", m_filePath.c_str(), std::strerror(code));
        // A record cut short is taken back out of the file and written whole into the next
        // one; should the cut fail, a reader stops at the torn tail.
        std::size_t whole = 0;
        wholeRecords(m_buffer, offset, offset + written, whole);
        if (whole < written) (void)::ftruncate(m_fd, static_cast<off_t>(m_fileSize + static_cast<int64_t>(whole)));
        m_fileSize += static_cast<int64_t>(whole);
        offset += whole;
        ::close(m_fd);
        m_fd = -1;
        if (m_fileSize == 0) {
            // A new file that takes nothing: the disk itself refuses, so would the next file.
            ::unlink(m_filePath.c_str());
            m_buffer.erase(0, offset);
            dropBuffer();
            return;
        }
    }
    m_buffer.clear();
    m_byteCount = m_fileSize;
}

void RawDataSaver::State::dropBuffer()
{
    std::size_t bytes = 0;
    const std::size_t count = wholeRecords(m_buffer, 0, m_buffer.size(), bytes);
    m_buffer.clear();
    m_byteCount = m_fileSize;
    m_nextRetry = std::chrono::steady_clock::now() + m_retryInterval;
    if (count == 0) return;
    m_dropped += count;
    m_droppedSinceFile += count;
    QV_LOG_ERROR("", "RawDataSaver dropped %llu records, no file can be opened for %s !",
                 static_cast<unsigned long long>(count), (m_folder + m_baseName).c_str());
}

void RawDataSaver::State::closeFile()
{
    if (m_fd < 0) return;
    flushBuffer();
    if (m_fd < 0) return;
    if (::close(m_fd) != 0) {
        const int code = errno;
        QV_LOG_ERROR("", "RawDataSaver failed closing file %s : %s !", m_filePath.c_str(), std::strerror(code));
    }
    m_fd = -1;
}

int RawDataSaver::State::openNewFile(std::string& fullPath, int64_t& size) const
{
    const std::string date = UTC().toBeiJing1().substr(0, 8);
    std::string name = date + "." + m_baseName;
    fullPath = m_folder + name;

    std::error_code ec;
    if (!fs::exists(m_folder, ec) && !ec) fs::create_directories(m_folder, ec);
    if (ec) {
        QV_LOG_ERROR("", "RawDataSaver failed creating folder %s : %s !", m_folder.c_str(), ec.message().c_str());
        QV_LOG_ERROR("", "RawDataSaver failed creating file %s !", fullPath.c_str());
        return -1;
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
            return -1;
        }
        name += "." + std::to_string(highest + 1);
        fullPath = m_folder + name;
    } else if (ec && ec != std::errc::no_such_file_or_directory) {
        QV_LOG_ERROR("", "RawDataSaver failed creating file %s : %s !", fullPath.c_str(), ec.message().c_str());
        return -1;
    }

    const int fd = ::open(fullPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
        QV_LOG_ERROR("", "RawDataSaver failed creating file %s !", fullPath.c_str());
        return -1;
    }
    size = 0;
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end > 0) size = end;
    return fd;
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

uint64_t RawDataSaver::droppedRecords() const
{
    return m_state->droppedRecords();
}

} // namespace Common
} // namespace Base
} // namespace QV
