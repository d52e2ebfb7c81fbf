#pragma once

#include <QV/AdapterDll/Common/CsvRecordWriter.h>
#include <QV/Base/Rpc/TcpClient.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace MDParser {
class MDParser;
}
namespace Adapter {

class AdapterMD_Quote;

// The connection to the quote hub: subscribes on every connect, raises each record on the
// adapter's signal of its kind (on the network thread), unpacks batches when asked, feeds
// raw exchange blocks to the parser when asked and hands copies of the level-1, level-2,
// order and trade records to the CSV writers when recording. Lengths from the hub are
// checked before any record is read: a body shorter than its kind's record, a batch item
// that is shorter than a record header or runs past the batch, and a raw block whose own
// length is not the body's are dropped.
class MDClient : public Rpc::TcpClient {
public:
    MDClient(boost::asio::io_context& netIO, const std::string& address);
    ~MDClient() override;

    // Binds the adapter, sets up the parser and the recording from its settings.
    void setAdapter(AdapterMD_Quote* adapter);
    void setSubString(const std::string& text);
    const std::vector<char>& subMessage() const { return m_subMessage; }

    // The walk over a batch: calls `each` for every whole item inside the batch's own
    // length; the number of items visited. Exposed for the fuzz target.
    template <class Each>
    static int walkBatch(const char* body, std::size_t length, Each each);

    // Records the recorders refused or lost (no file, no space).
    uint64_t recordsLost() const;

    void onPackage(const void* body, unsigned int len, boost::shared_ptr<Rpc::NetConnection> connection) override;

protected:
    void onConnected(boost::shared_ptr<Rpc::NetConnection> connection) override;
    void onDisconnected(const boost::system::error_code& ec, boost::shared_ptr<Rpc::NetConnection> connection) override;

private:
    void raise(int kind, const char* record, std::size_t length);
    void record(int kind, const char* record, std::size_t length);
    CsvRecordWriter* writerOf(int kind);

    AdapterMD_Quote* m_adapter = nullptr;
    std::vector<char> m_subMessage;
    std::unique_ptr<MDParser::MDParser> m_parser;
    bool m_parse = false;
    bool m_parseBatch = false;
    bool m_recording = false;
    std::unique_ptr<CsvRecordWriter> m_writers[4]; // 1001, 1004, 1005, 1006
};

// The fixed size of a record kind (1000 to 1006); 0 for another kind.
std::size_t recordSize(int kind);

template <class Each>
int MDClient::walkBatch(const char* body, std::size_t length, Each each)
{
    if (length < 16) return 0;
    int32_t declared, count;
    std::memcpy(&declared, body + 4, 4);
    std::memcpy(&count, body + 12, 4);
    // The batch ends at its own length, never beyond what arrived.
    const std::size_t end = declared >= 16 && static_cast<std::size_t>(declared) <= length
                                ? static_cast<std::size_t>(declared)
                                : 0;
    std::size_t at = 16;
    int visited = 0;
    for (int32_t i = 0; i < count && at + 8 <= end; ++i) {
        int32_t itemLength;
        std::memcpy(&itemLength, body + at + 4, 4);
        if (itemLength < 68 || static_cast<std::size_t>(itemLength) > end - at) break;
        each(body + at, static_cast<std::size_t>(itemLength));
        at += static_cast<std::size_t>(itemLength);
        ++visited;
    }
    return visited;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
