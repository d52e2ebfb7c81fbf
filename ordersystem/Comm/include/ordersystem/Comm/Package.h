#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Decoding side of the order-system package: a 32-byte little-endian header, an optional
// int32 request id, then items of {uint16 struct id, uint16 length, data}. Decoding makes
// views into the caller's body, never copies; every length is checked against the body.
namespace proto {

enum ChainType : uint8_t {
    CHAIN_NONE = 0,
    CHAIN_REQUEST = 1, // a request id follows the header
    CHAIN_REPLY = 2,   // likewise
};

#pragma pack(push, 1)
struct PackageHeader {
    uint8_t mark;
    uint8_t reserved1[7];
    int64_t seq;
    uint8_t chain;
    char last;
    uint8_t reserved2[2];
    uint32_t itemCount;
    uint32_t length;
    int32_t msgId;
};

struct StructHeader {
    uint16_t structId;
    uint16_t length;
};
#pragma pack(pop)

static_assert(sizeof(PackageHeader) == 32 && sizeof(StructHeader) == 4, "wire size");

constexpr char LAST_PACKAGE = 'L';

struct StructData {
    const StructHeader* head = nullptr;
    const unsigned char* data = nullptr;
};

struct Package {
    const PackageHeader* header = nullptr;
    std::vector<StructData> items;
    int32_t requestId = 0;
};

// Reads a piece of sizeof(T) bytes at pos, advancing pos; throws std::runtime_error
// "invalid package length %d, pos: %d, need_len: %d" when fewer bytes remain.
template <class T>
const T* readStruct(const unsigned char* body, uint32_t length, uint32_t& pos);

void throwNeedLen(uint32_t length, uint32_t pos, uint32_t need);

template <class T>
const T* readStruct(const unsigned char* body, uint32_t length, uint32_t& pos)
{
    if (pos > length || length - pos < sizeof(T)) throwNeedLen(length, pos, sizeof(T));
    const T* p = reinterpret_cast<const T*>(body + pos);
    pos += sizeof(T);
    return p;
}

// Throws std::runtime_error on a body too short for what it announces.
std::shared_ptr<Package> decodePackage(const void* body, uint32_t length);
// The same into a package kept by the caller, whose item space is reused.
void decodePackage(const void* body, uint32_t length, Package& out);

// Writes the "Invalid struct data size" warning when an item's size differs from its record's.
void checkStructSize(unsigned short size, size_t required);

// A zero-filled copy of the item holding min(size, sizeof(T)) bytes: never reads past the item.
// Peers whose records may differ in size from ours by design take it as it is.
template <class T>
std::shared_ptr<T> copyStructData(const void* data, unsigned short size)
{
    auto rec = std::make_shared<T>();
    std::memset(static_cast<void*>(rec.get()), 0, sizeof(T));
    std::memcpy(static_cast<void*>(rec.get()), data, size < sizeof(T) ? size : sizeof(T));
    return rec;
}

// The same, warning when the item's size differs from the record's.
template <class T>
std::shared_ptr<T> toStructData(const void* data, unsigned short size)
{
    checkStructSize(size, sizeof(T));
    return copyStructData<T>(data, size);
}

template <class T>
std::shared_ptr<T> findStructData(const std::vector<StructData>& items, uint16_t structId)
{
    for (const StructData& it : items) {
        if (it.head->structId == structId) return toStructData<T>(it.data, it.head->length);
    }
    return {};
}

template <class T>
void collectStructData(const std::vector<StructData>& items, uint16_t structId, std::vector<std::shared_ptr<T>>& out)
{
    for (const StructData& it : items) {
        if (it.head->structId == structId) out.push_back(toStructData<T>(it.data, it.head->length));
    }
}

// Holds the zero-filled copies that stand in for items shorter than their record, for as long
// as the record pointers handed out are used.
class RawRecords {
public:
    template <class T>
    const T* view(const StructData& item);
    // At least `size` readable bytes: the item in place when it is long enough, else a copy.
    const void* pad(const void* data, size_t have, size_t size);
    const void* pad(const StructData& item, size_t size) { return pad(item.data, item.head->length, size); }

private:
    std::vector<std::unique_ptr<unsigned char[]>> m_copies;
};

// A record pointer for an item without copying where the item holds the whole record. A short
// item is copied into a zero-filled record kept in `holder`, so the pointer never reaches past
// the item (or the body).
template <class T>
const T* toRawStructData(const void* data, unsigned short size, RawRecords& holder)
{
    checkStructSize(size, sizeof(T));
    return static_cast<const T*>(holder.pad(data, size, sizeof(T)));
}

template <class T>
const T* RawRecords::view(const StructData& item)
{
    return toRawStructData<T>(item.data, item.head->length, *this);
}

template <class T>
const T* findRawStructData(const std::vector<StructData>& items, uint16_t structId, RawRecords& holder)
{
    for (const StructData& it : items) {
        if (it.head->structId == structId) return holder.view<T>(it);
    }
    return nullptr;
}

template <class T>
void collectRawStructData(const std::vector<StructData>& items, uint16_t structId, std::vector<const T*>& out,
    RawRecords& holder)
{
    for (const StructData& it : items) {
        if (it.head->structId == structId) out.push_back(holder.view<T>(it));
    }
}

} // namespace proto
