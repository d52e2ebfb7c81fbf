#include <QV/Base/Common/Console.h>

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/UTC.h>
#include <QV/Base/Common/Utils.h>

#include <QV/Base/Common/SplitText.h>

#include <exception>
#include <iostream>
#include <istream>
#include <ostream>

namespace QV {
namespace Base {
namespace Common {

Console::Console() : m_in(&std::cin), m_out(&std::cout) {}
Console::Console(const Console& other) : m_commands(other.m_commands), m_in(other.m_in), m_out(other.m_out) {}

Console& Console::operator=(const Console& other)
{
    m_commands = other.m_commands;
    m_in = other.m_in;
    m_out = other.m_out;
    return *this;
}

Console::~Console() = default;

void Console::setStreams(std::istream& in, std::ostream& out)
{
    m_in = &in;
    m_out = &out;
}

bool Console::addCommand(const std::string& word, const std::string& description)
{
    if (word.empty()) return false;
    m_commands[word] = description;
    return true;
}

bool Console::removeCommand(const std::string& word)
{
    m_commands.erase(word);
    return true;
}

void Console::help()
{
    std::ostream& o = *m_out;
    o << "1:" << "help" << std::endl;
    o << "2:" << "quit" << std::endl;
    int number = 3;
    for (const auto& c : m_commands) {
        o << number++ << ": " << c.first << '\t' << c.second << std::endl;
    }
    o << std::endl;
}

void Console::run()
{
    std::ostream& o = *m_out;
    std::string line;
    for (;;) {
        o << std::endl << "please input command(" << UTC().toBeiJing() << "):" << std::flush;
        if (!std::getline(*m_in, line)) return;
        std::vector<std::string> words = splitTrimmed(line, ' ');
        if (words.empty()) continue;
        const std::string word = words.front();
        words.erase(words.begin());
        o << std::endl << "response time(bj):" << UTC().toBeiJing() << std::endl;
        if (word == "help") {
            help();
        } else if (word == "quit") {
            return;
        } else {
            // A host's handler that throws must not end the operator's console.
            try {
                onCustomCommand(word, words);
            } catch (const std::exception& e) {
                QV_LOG_ERROR("", "console command %s failed: %s", word.c_str(), e.what());
            } catch (...) {
                QV_LOG_ERROR("", "console command %s failed", word.c_str());
            }
        }
    }
}

void Console::onCustomCommand(const std::string& word, const std::vector<std::string>& /*args*/)
{
    *m_out << " unknown command:" << word << std::endl;
}

} // namespace Common
} // namespace Base
} // namespace QV
