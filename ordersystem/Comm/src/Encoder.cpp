#include <ordersystem/Comm/Encoder.h>

#include <cstring>

namespace QV {

Encoder::Encoder(int32_t msgId, int64_t seq)
{
    m_buffer.reserve(64);
    start(msgId, seq);
}

void Encoder::start(int32_t msgId, int64_t seq)
{
    m_buffer.assign(sizeof(proto::PackageHeader), 0);
    proto::PackageHeader* h = header();
    h->mark = 1;
    h->seq = seq;
    h->chain = proto::CHAIN_REQUEST;
    h->last = proto::LAST_PACKAGE;
    h->itemCount = 0;
    h->length = 0;
    h->msgId = msgId;
}

std::shared_ptr<Encoder> Encoder::create(int32_t msgId, int64_t seq)
{
    auto enc = std::make_shared<Encoder>(msgId, seq);
    enc->addRequestId(static_cast<int32_t>(static_cast<uint32_t>(seq)));
    return enc;
}

void Encoder::restart(int32_t msgId, int64_t seq)
{
    start(msgId, seq);
    addRequestId(static_cast<int32_t>(static_cast<uint32_t>(seq)));
}

void Encoder::addRequestId(int32_t requestId)
{
    const size_t at = m_buffer.size();
    m_buffer.resize(at + sizeof requestId);
    std::memcpy(m_buffer.data() + at, &requestId, sizeof requestId);
    proto::PackageHeader* h = header();
    h->length += sizeof requestId;
    h->seq = requestId;
}

void Encoder::addItem(uint16_t structId, const void* data, uint16_t length)
{
    const size_t at = m_buffer.size();
    m_buffer.resize(at + sizeof(proto::StructHeader) + length);
    proto::StructHeader head{structId, length};
    std::memcpy(m_buffer.data() + at, &head, sizeof head);
    if (length) std::memcpy(m_buffer.data() + at + sizeof head, data, length);
    proto::PackageHeader* h = header();
    h->length += sizeof head + length;
    h->itemCount += 1;
}

void Encoder::wipe()
{
    if (!m_buffer.empty()) explicit_bzero(m_buffer.data(), m_buffer.size());
}

void Encoder::setLast(bool last)
{
    header()->last = last ? proto::LAST_PACKAGE : '\0';
}

void Encoder::setChain(uint8_t chain)
{
    header()->chain = chain;
}

} // namespace QV
