#pragma once

#include <string>

namespace QV {
namespace Host {

class Host;
class LineInput;

// The operator's prompt: reads lines until "quit", the end of input or a stop signal, and
// hands every command to the host ("help" and "quit" are its own). The console's thread only.
class HostConsole {
public:
    HostConsole(Host& host, LineInput& input);

    // One line as typed; false when it asks to end.
    bool handle(const std::string& line);
    // Serves the prompt until the operator ends it.
    void run();

private:
    Host& m_host;
    LineInput& m_input;
};

} // namespace Host
} // namespace QV
