#pragma once

#include <QV/Base/Rpc/Export.h>

#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Rpc {

// Address texts of clients and servers: entries separated by ";", each
// scheme "://" host ":" port, optionally followed by "/" path and "?" query, blanks around
// an entry ignored. Hosts are numeric addresses; an IPv6 host is written in brackets
// ("tcp://[::1]:9000"). Entries that do not parse are dropped. Stateless; any thread.
class QV_RPC_API AddressList {
public:
    AddressList() = delete;

    // One entry; false when it does not have the form above or the port is out of range.
    static bool parseEntry(const std::string& entry, std::string& host, int& port);
    // Every accepted entry of the text, in written order.
    static void parse(const std::string& text, std::vector<std::string>& hosts, std::vector<int>& ports);
    // The pieces split at ";" and trimmed of blanks, empty ones dropped.
    static std::vector<std::string> split(const std::string& text);
};

} // namespace Rpc
} // namespace Base
} // namespace QV
