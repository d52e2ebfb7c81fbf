#pragma once

// What the plug-in's three adapters share besides the code tables.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <QV/Base/Adapter/SplitString.h>

namespace QV {
namespace Base {
namespace Adapter {
namespace CtpCodes {

// The adapter states (the base's numbering).
constexpr int kStopped = 0;
constexpr int kStarting = 1;
constexpr int kReady = 2;
constexpr int kClosing = 3;

// The base keeps an adapter's state in a plain field; the kit's threads read and change it too.
inline int loadStatus(const volatile int32_t& status)
{
    return __atomic_load_n(const_cast<const int32_t*>(&status), __ATOMIC_SEQ_CST);
}
inline void storeStatus(volatile int32_t& status, int value)
{
    __atomic_store_n(const_cast<int32_t*>(&status), value, __ATOMIC_SEQ_CST);
}
inline bool exchangeStatus(volatile int32_t& status, int from, int to)
{
    return __atomic_compare_exchange_n(const_cast<int32_t*>(&status), &from, to, false, __ATOMIC_SEQ_CST,
                                       __ATOMIC_SEQ_CST);
}
inline bool runningStatus(int status) { return status == kStarting || status == kReady; }

// Hands the callbacks and every front of a ';'-separated list to a kit API, then starts it.
template <class Api, class Spi>
void startApi(Api* api, Spi* spi, const std::string& fronts)
{
    api->RegisterSpi(spi);
    std::vector<std::string> addresses;
    splitString(fronts, ";", addresses);
    for (std::string& address : addresses) api->RegisterFront(&address[0]);
    api->Init();
}

// Clears a login record's password from memory once it is sent.
inline void wipe(void* data, std::size_t size)
{
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    while (size--) *p++ = 0;
}

// Writes a text into a kit field, cut to its width minus one and zero-terminated.
template <std::size_t N>
void put(char (&field)[N], const std::string& value)
{
    std::memset(field, 0, N);
    std::memcpy(field, value.data(), std::min(value.size(), N - 1));
}

} // namespace CtpCodes
} // namespace Adapter
} // namespace Base
} // namespace QV
