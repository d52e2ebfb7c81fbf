#pragma once

#include <QV/Base/Common/Export.h>

#include <boost/asio/io_context_strand.hpp>
#include <boost/asio/io_service.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace QV {
namespace Base {
namespace Common {

// Records a stream of opaque messages into ".qvdat" files (see RawDataFormat.h), each
// stamped with the time `write` was called. Files are named "<folder>/<yyyymmdd>.<name>.qvdat"
// (Beijing date when opened), then ".1", ".2" ... for further files of that date; a file is
// replaced once it holds more than the size limit. All file work runs on the strand the host
// passes in and runs; queued work keeps the recorder's state alive, so destroying the
// recorder with records still queued is safe.
class QV_COMMON_API RawDataSaver {
public:
    typedef boost::shared_ptr<boost::asio::io_service::strand> StrandPtr;

    // path: "<folder>/<name>", or "<name>" for the current folder. A size limit of 0 or
    // less never replaces a file by size.
    RawDataSaver(StrandPtr strand, const std::string& path, int sizeLimitMegabytes);
    // Calls stop; records already handed over are still written.
    ~RawDataSaver();
    RawDataSaver(const RawDataSaver&) = delete;
    RawDataSaver& operator=(const RawDataSaver&) = delete;

    // 0 when recording (or already recording), -1 when the first file could not be opened
    // (logged). The controlling thread.
    int start();
    // Always 0. Records handed over before the call are written, then the file is closed on
    // the strand. The controlling thread.
    int stop();

    // Always 0; the caller does no file work. Any thread.
    int write(const std::string& message);
    int write(const void* data, unsigned int size);

    // How soon a file that could not be opened or written is tried again while records keep
    // coming (default 1000 ms). The controlling thread, before start.
    void setRetryInterval(int milliseconds);
    // How often buffered records are flushed to disk (default 10000 ms). Before start.
    void setFlushInterval(int milliseconds);

    // Records lost because no file could be opened for them (each loss is also logged). A
    // file that fails while written is cut back to its last whole record and the recording
    // goes on in the next file, so such a failure alone loses nothing. Any thread.
    uint64_t droppedRecords() const;

private:
    class State;
    std::shared_ptr<State> m_state;
};

} // namespace Common
} // namespace Base
} // namespace QV
