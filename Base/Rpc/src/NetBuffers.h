#pragma once

#include <QV/Base/Common/Compressor.h>
#include <QV/Base/Rpc/NetPackageParser.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace QV {
namespace Base {
namespace Rpc {

// The large buffers of one framed connection: receive buffer, package parser, compressor
// work areas and the space for decompressed bodies. None is zero-filled or
// built before it is used, so an idle connection costs little. The receive side is used on
// the connection's strand, the compressing side under its send mutex.
class NetBuffers {
public:
    static constexpr std::size_t kRecvSize = 102400;
    // A decompressed body beyond this gets its own space, released after the package.
    static constexpr std::size_t kKeptPlainSize = 1u << 20;

    NetBuffers();
    NetBuffers(const NetBuffers&) = delete;
    NetBuffers& operator=(const NetBuffers&) = delete;

    unsigned char* recv() { return m_recv.get(); }
    NetPackageParser& parser() { return m_parser; }
    Common::Compressor& compressor() { return m_compressor; }
    // Room for n bytes, its old content dropped; null when it cannot be had.
    unsigned char* plain(std::size_t n);
    void releaseLargePlain();
    // Ready for another connection.
    void reset();

private:
    std::unique_ptr<unsigned char[]> m_recv;
    NetPackageParser m_parser;
    Common::Compressor m_compressor;
    std::unique_ptr<unsigned char[]> m_plain;
    std::size_t m_plainSize = 0;
};

// Spaces for received bodies that wait for their turn and for the bodies decompressed aside
// (or for bodies to send and their compressed packages): taken and given back on the strand,
// by senders and by the worker threads, so a stream of large packages reuses a few spaces
// instead of allocating (and faulting in) two per package. Keeps at most `kept` spaces of at
// most kMaxKeptSize bytes. Any thread.
class BodyStore {
public:
    static constexpr std::size_t kMaxKept = 6;
    static constexpr std::size_t kMaxKeptSize = 256u * 1024;

    explicit BodyStore(std::size_t kept = kMaxKept)
        : m_kept(kept)
    {
    }

    // From the C heap, as the send queue's buffers are: a finished package's space can become
    // the queue's waiting buffer instead of being copied into it.
    struct FreeBytes {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    struct Space {
        std::unique_ptr<unsigned char, FreeBytes> data;
        std::size_t size = 0;
        unsigned char* get() const { return data.get(); }
    };

    // Room for at least n bytes (its old content dropped); empty when it cannot be had.
    Space take(std::size_t n);
    void give(Space space);

private:
    const std::size_t m_kept;
    std::mutex m_mutex;
    std::vector<Space> m_free;
};

// Buffers that outlive their connection: a reconnecting client takes those of its last
// connection again instead of fragmenting the heap with a new set per reconnect. Any thread.
class NetBufferPool {
public:
    static constexpr std::size_t kMaxKept = 4;

    std::unique_ptr<NetBuffers> take();
    void give(std::unique_ptr<NetBuffers> buffers);

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<NetBuffers>> m_free;
};

} // namespace Rpc
} // namespace Base
} // namespace QV
