#include "HostConsole.h"

#include "Host.h"

namespace QV {
namespace Host {

HostConsole::HostConsole(Host& host) : m_host(host)
{
    for (const auto& c : Host::commands()) addCommand(c.first, c.second);
}

void HostConsole::onCustomCommand(const std::string& word, const std::vector<std::string>& args)
{
    if (!m_host.command(word, args)) m_host.print("unknown command: " + word + " (see: help)");
}

} // namespace Host
} // namespace QV
