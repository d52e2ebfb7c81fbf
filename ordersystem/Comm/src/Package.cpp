#include <ordersystem/Comm/Package.h>

#include <QV/Base/Common/LogMacros.h>

#include <algorithm>
#include <stdexcept>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the records are read in place as little-endian");

namespace proto {

void throwNeedLen(uint32_t length, uint32_t pos, uint32_t need)
{
    throw std::runtime_error(QV::Base::Common::Log::format(
        "invalid package length %d, pos: %d, need_len: %d", static_cast<int>(length), static_cast<int>(pos),
        static_cast<int>(need)));
}

std::shared_ptr<Package> decodePackage(const void* body, uint32_t length)
{
    auto pkg = std::make_shared<Package>();
    decodePackage(body, length, *pkg);
    return pkg;
}

void decodePackage(const void* bodyPtr, uint32_t length, Package& pkg)
{
    const auto* body = static_cast<const unsigned char*>(bodyPtr);
    pkg.header = nullptr;
    pkg.items.clear();
    pkg.requestId = 0;
    uint32_t pos = 0;
    pkg.header = readStruct<PackageHeader>(body, length, pos);
    if (pkg.header->chain == CHAIN_REQUEST || pkg.header->chain == CHAIN_REPLY) {
        int32_t id;
        std::memcpy(&id, readStruct<int32_t>(body, length, pos), sizeof id);
        pkg.requestId = id;
    }
    // Each item needs at least its head, so a declared count beyond that is a lie; reserve only
    // what the body can hold.
    const uint32_t count = pkg.header->itemCount;
    pkg.items.reserve(std::min<uint32_t>(count, (length - pos) / sizeof(StructHeader)));
    for (uint32_t i = 0; i < count; ++i) {
        StructData item;
        item.head = readStruct<StructHeader>(body, length, pos);
        const uint32_t len = item.head->length;
        if (length - pos < len) {
            throw std::runtime_error(QV::Base::Common::Log::format(
                "invalid package length %d, pos: %d, struct_len: %d", static_cast<int>(length),
                static_cast<int>(pos), static_cast<int>(len)));
        }
        item.data = body + pos;
        pos += len;
        pkg.items.push_back(item);
    }
}

void checkStructSize(unsigned short size, size_t required)
{
    if (size != required) {
        QV_LOG_WARN("", "Invalid struct data size %d as %d is required", static_cast<int>(size),
            static_cast<int>(required));
    }
}

const void* RawRecords::pad(const void* data, size_t have, size_t size)
{
    if (have >= size) return data;
    std::unique_ptr<unsigned char[]> copy(new unsigned char[size]());
    if (have) std::memcpy(copy.get(), data, have);
    m_copies.push_back(std::move(copy));
    return m_copies.back().get();
}

} // namespace proto
