#include "HostConsole.h"

#include "CommandWords.h"
#include "Host.h"
#include "LineInput.h"

#include <QV/Base/Common/LogMacros.h>

#include <exception>
#include <sstream>

namespace QV {
namespace Host {

HostConsole::HostConsole(Host& host, LineInput& input) : m_host(host), m_input(input) {}

bool HostConsole::handle(const std::string& line)
{
    std::vector<std::string> words = splitWords(line);
    if (words.empty() || words.front()[0] == '#') return true; // blank lines and comments in scripts
    const std::string word = lowerCase(words.front());
    words.erase(words.begin());
    if (word == "quit" || word == "exit") return false;
    if (word == "help" || word == "?") {
        std::istringstream help(Host::help());
        for (std::string l; std::getline(help, l);) m_host.print(l);
        return true;
    }
    // A command that throws must not end the operator's console.
    try {
        if (!m_host.command(word, words)) m_host.print("unknown command: " + word + " (see: help)");
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "console command %s failed: %s", word.c_str(), e.what());
        m_host.print("command " + word + " failed: " + e.what());
    } catch (...) {
        QV_LOG_ERROR("", "console command %s failed", word.c_str());
        m_host.print("command " + word + " failed");
    }
    return true;
}

void HostConsole::run()
{
    std::string line;
    while (m_input.readLine(line))
        if (!handle(line)) return;
}

} // namespace Host
} // namespace QV
