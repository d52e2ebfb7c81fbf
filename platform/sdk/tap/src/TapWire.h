#pragma once

// The stand-in's wire to its front: frames of a 4-byte little-endian body length, a 2-byte
// little-endian message type and the body. Bodies hold the kit's packed records verbatim
// behind a few fixed fields; every body has an exact size for its type.

#include <QV/sdk/tap/iTapTradeAPI.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace TapWire {

enum MsgType : uint16_t {
    // to the front
    Login = 1,
    InsertOrder = 2,
    CancelOrder = 3,
    QryFund = 4,
    QryPosition = 5,
    QryOrder = 6,
    QryFill = 7,
    QryExchange = 8,
    QryContract = 9,
    QryCurrency = 10,
    QryCommodity = 11,
    // from the front
    RspLogin = 101,
    ApiReady = 102,
    Disconnect = 103,
    RspOrderAction = 104,
    RtnOrder = 105,
    RtnFill = 106,
    RspQryFund = 107,
    RspQryPosition = 108,
    RspQryOrder = 109,
    RspQryFill = 110,
    RspQryExchange = 111,
    RspQryContract = 112,
    RspQryCurrency = 113,
    RspQryCommodity = 114,
    RspOrderLocalRemove = 115,
    RspOrderLocalInput = 116,
    RspOrderLocalModify = 117,
};

constexpr std::size_t kHeaderSize = 6;
// Larger than every body; a peer that declares more is broken.
constexpr uint32_t kMaxBody = 4096;

struct Frame {
    uint16_t type = 0;
    const unsigned char* body = nullptr;
    uint32_t size = 0;
};

enum class Decode { NeedMore, Complete, Error };

// Takes the first frame of data. Complete: frame set, consumed its length. Error: the length
// is beyond kMaxBody.
Decode decodeFrame(const unsigned char* data, std::size_t size, Frame& frame, std::size_t& consumed);

// Appends a frame made of the given parts.
void appendFrame(std::string& out, uint16_t type, const void* a, std::size_t aSize, const void* b = nullptr,
                 std::size_t bSize = 0);

// Hands one frame from the front to the receiver. False for an unknown type or a body whose
// size does not fit its type (the receiver then saw nothing). A Disconnect frame sets reason.
bool dispatch(const Frame& frame, ITapTrade::ITapTradeAPINotify& notify, bool& ready, int& reason);

} // namespace TapWire
