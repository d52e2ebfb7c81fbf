#pragma once

#include <QV/Base/Common/Console.h>

#include <string>
#include <vector>

namespace QV {
namespace Host {

class Host;

// The operator's prompt: every word but "help" and "quit" goes to the host.
class HostConsole : public QV::Base::Common::Console {
public:
    explicit HostConsole(Host& host);

protected:
    void onCustomCommand(const std::string& word, const std::vector<std::string>& args) override;

private:
    Host& m_host;
};

} // namespace Host
} // namespace QV
