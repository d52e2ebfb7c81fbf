// Decodes arbitrary bytes as an RPC package body; the first byte picks the package type.
#include <QV/Base/Rpc/RpcMessage.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    std::uint8_t type = static_cast<std::uint8_t>(2 + data[0] % 3);
    QV::Base::Rpc::RpcMessage msg;
    if (QV::Base::Rpc::RpcMessage::decode(type, data + 1, size - 1, msg) != QV::Base::Rpc::RpcMessage::DECODED)
        return 0;
    // Whatever decoded must read and copy safely.
    (void)msg.params.toString();
    (void)msg.params.getOwned().nFields();
    return 0;
}
