// A request link's answers as the gateway's bytes: the kit sends a call, the peer answers with
// arbitrary bytes and closes, and RecvBiz takes the call's answer out of its envelope (kind,
// handle, packed answer or text); whatever it hands out is read through. The call is the link's
// first, so its handle is 1.
#include <QV/sdk/t2sdk/t2sdk_interface.h>

#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int listener(uint16_t& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) std::abort();
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// The request frame the kit sent (its head and body), read whole so the answer follows it.
bool readRequest(int fd)
{
    unsigned char head[4];
    std::size_t got = 0;
    while (got < 4) {
        const ssize_t n = ::recv(fd, head + got, 4 - got, 0);
        if (n <= 0) return false;
        got += std::size_t(n);
    }
    std::size_t left = uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24;
    char skip[4096];
    while (left > 0) {
        const ssize_t n = ::recv(fd, skip, left < sizeof skip ? left : sizeof skip, 0);
        if (n <= 0) return false;
        left -= std::size_t(n);
    }
    return true;
}

void walk(IF2UnPacker* u)
{
    for (int d = 0; d < u->GetDatasetCount(); ++d) {
        u->SetCurrentDatasetByIndex(d);
        (void)u->GetDatasetName();
        for (u->First(); !u->IsEOF(); u->Next())
            for (int c = 0; c < u->GetColCount(); ++c) {
                int len = 0;
                (void)u->GetRawByIndex(c, &len);
                (void)std::strlen(u->GetStrByIndex(c));
                (void)u->GetInt(u->GetColName(c));
            }
    }
    (void)u->GetPackLen();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size > 64 * 1024) return 0; // all of it fits the link before it is read
    static uint16_t port = 0;
    static const int server = listener(port);
    static IF2Packer* request = [] {
        IF2Packer* p = NewPacker(2);
        p->AddRef();
        p->BeginPack();
        p->AddField("user_token", 'S', 16, 0);
        p->AddStr("T");
        p->EndPack();
        return p;
    }();

    CConfigInterface* config = NewConfig();
    config->AddRef();
    config->SetString("t2sdk", "servers", ("127.0.0.1:" + std::to_string(port)).c_str());
    CConnectionInterface* conn = NewConnection(config);
    conn->AddRef();
    config->Release();
    if (conn->Create(nullptr) != 0 || conn->Connect(1000) != 0) std::abort();
    const int peer = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) std::abort();
    const int handle = conn->SendBiz(91001, request, 0, 0, 1);
    if (handle != 1 || !readRequest(peer)) std::abort();
    std::size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(peer, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += std::size_t(n);
    }
    ::shutdown(peer, SHUT_WR);
    // Twice: the second call finds what the first left on the link, or its end.
    for (int call = 0; call < 2; ++call) {
        void* result = nullptr;
        const int kind = conn->RecvBiz(handle, &result, 200, 0);
        if (kind == T2_RECV_ANSWER || kind == T2_RECV_BIZ_ERROR) {
            if (!result) std::abort();
            walk(static_cast<IF2UnPacker*>(result));
        } else if (kind == T2_RECV_TEXT) {
            if (!result) std::abort();
            (void)std::strlen(static_cast<const char*>(result));
        } else if (result) {
            std::abort(); // a failure hands nothing out
        }
        (void)conn->GetErrorMsg(kind);
    }
    conn->Close();
    conn->Release();
    ::close(peer);
    return 0;
}
