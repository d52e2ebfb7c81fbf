// The push link's reader over a stream of arbitrary bytes from the gateway, which then closes:
// frames as its reader thread reads them (in place), each taken by the connection as on that
// thread: subscription answers, and pushes for the subscribers attached under their index,
// which read each push through an unpacker the way the trade adapter does. The first byte
// picks the indexes attached (its bits: 1, 2, 3; the rest of the stream follows it).
#include "T2Connection.h"
#include "T2Subscriber.h"
#include "T2Wire.h"

#include <QV/sdk/t2sdk/t2sdk_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace t2_standin;

namespace {

class ReadingCallback : public CSubCallbackInterface {
public:
    unsigned long QueryInterface(const char*, IKnown**) override { return 1; }
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 1; }
    void OnReceived(CSubscribeInterface*, int, const void* data, int length, tagSubscribeRecvData*) override
    {
        if (length < 0 || (length > 0 && !data)) std::abort();
        // The adapter reads from a copy of its own, as the push's bytes are the reader's.
        std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
        IF2UnPacker* u = NewUnPacker(copy.empty() ? nullptr : copy.data(), static_cast<unsigned int>(copy.size()));
        if (!u) return;
        u->AddRef();
        for (int d = 0; d < u->GetDatasetCount(); ++d) {
            u->SetCurrentDatasetByIndex(d);
            for (u->First(); !u->IsEOF(); u->Next())
                for (int c = 0; c < u->GetColCount(); ++c) (void)u->GetStr(u->GetColName(c));
        }
        u->Release();
    }
    void OnRecvTickMsg(CSubscribeInterface*, int, const char*) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 64 * 1024) return 0; // all of it fits the socket pair before it is read
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
    std::size_t sent = 1;
    while (sent < size) {
        const ssize_t n = ::send(fds[1], data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += std::size_t(n);
    }
    ::shutdown(fds[1], SHUT_WR);
    // The kit's objects are released, never deleted; subscribers before their connection.
    auto* connection = new T2Connection("", "");
    ReadingCallback callback;
    std::vector<T2Subscriber*> subscribers;
    for (int index = 1; index <= 3; ++index)
        if (data[0] & (1 << (index - 1))) {
            subscribers.push_back(new T2Subscriber(connection, &callback));
            connection->attach(index, subscribers.back());
        }
    FrameReader frames;
    frames.reset();
    for (int n = 0; n < 100000; ++n) {
        const char* body = nullptr;
        std::size_t bodySize = 0;
        bool timedOut = false;
        if (!frames.nextView(fds[0], body, bodySize, -1, timedOut)) break;
        connection->takeFrame(body, bodySize);
    }
    for (T2Subscriber* subscriber : subscribers) subscriber->Release();
    connection->Release();
    ::close(fds[0]);
    ::close(fds[1]);
    return 0;
}
