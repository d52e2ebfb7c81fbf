// Address lists of clients and servers (also the VDE client's feed addresses): any text
// gives only well-formed entries with ports in range.
#include <QV/Base/Rpc/AddressList.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using QV::Base::Rpc::AddressList;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> hosts;
    std::vector<int> ports;
    AddressList::parse(text, hosts, ports);
    if (hosts.size() != ports.size()) __builtin_trap();
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (ports[i] < 0 || ports[i] > 65535 || hosts[i].empty()) __builtin_trap();
    for (const std::string& piece : AddressList::split(text)) {
        if (piece.empty()) __builtin_trap();
        std::string host;
        int port = 0;
        AddressList::parseEntry(piece, host, port);
    }
    return 0;
}
