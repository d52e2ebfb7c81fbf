#pragma once

#include <ordersystem/Comm/Package.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace QV {

// Builds one order-system package: header, request id, then items. Used by one thread.
class Encoder {
public:
    // Header with mark 1, chain 1, last 'L', then the low 32 bits of seq as the request id.
    static std::shared_ptr<Encoder> create(int32_t msgId, int64_t seq);
    // Starts the package of create(msgId, seq) anew in this encoder, keeping its space: a
    // sender that keeps one encoder builds each package without allocating.
    void restart(int32_t msgId, int64_t seq);

    void addRequestId(int32_t requestId);

    template <class T>
    void add(const T& record)
    {
        addItem(T::StructId, &record, sizeof(T));
    }
    // For records that travel under several struct ids (condition-order insert and update).
    template <class T>
    void add(uint16_t structId, const T& record)
    {
        addItem(structId, &record, sizeof(T));
    }
    void addItem(uint16_t structId, const void* data, uint16_t length);

    // More packages of the same answer follow ('L' cleared); used by peers that answer in parts.
    void setLast(bool last);
    // Chain type of the header; 1 and 2 announce the request id after the header, so a package
    // without one (a push) is built with the constructor and chain 0.
    void setChain(uint8_t chain);

    // Overwrites the whole package with zeros in a way the compiler keeps, so a secret it
    // carried does not linger in freed memory.
    void wipe();

    const unsigned char* data() const { return m_buffer.data(); }
    size_t size() const { return m_buffer.size(); }
    const std::vector<unsigned char>& buffer() const { return m_buffer; }

    Encoder(int32_t msgId, int64_t seq);

private:
    void start(int32_t msgId, int64_t seq);
    proto::PackageHeader* header() { return reinterpret_cast<proto::PackageHeader*>(m_buffer.data()); }

    std::vector<unsigned char> m_buffer;
};

} // namespace QV
