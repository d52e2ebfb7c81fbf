#include <QV/Base/Common/Console.h>

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/UTC.h>
#include <QV/Base/Common/Utils.h>

#include "SplitText.h"

#include <exception>
#include <iostream>
#include <istream>
#include <ostream>

namespace QV {
namespace Base {
namespace Common {

Console::Console() : in_(&std::cin), out_(&std::cout) {}
Console::Console(const Console& other) : commands_(other.commands_), in_(other.in_), out_(other.out_) {}

Console& Console::operator=(const Console& other)
{
    commands_ = other.commands_;
    in_ = other.in_;
    out_ = other.out_;
    return *this;
}

Console::~Console() = default;

void Console::setStreams(std::istream& in, std::ostream& out)
{
    in_ = &in;
    out_ = &out;
}

bool Console::addCommand(const std::string& word, const std::string& description)
{
    if (word.empty()) return false;
    commands_[word] = description;
    return true;
}

bool Console::removeCommand(const std::string& word)
{
    commands_.erase(word);
    return true;
}

void Console::help()
{
    std::ostream& o = *out_;
    o << "1:" << "help" << std::endl;
    o << "2:" << "quit" << std::endl;
    int number = 3;
    for (const auto& c : commands_) {
        o << number++ << ": " << c.first << '\t' << c.second << std::endl;
    }
    o << std::endl;
}

void Console::run()
{
    std::ostream& o = *out_;
    std::string line;
    for (;;) {
        o << std::endl << "please input command(" << UTC().toBeiJing() << "):" << std::flush;
        if (!std::getline(*in_, line)) return;
        std::vector<std::string> words = detail::splitTrimmed(line, ' ');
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
    *out_ << " unknown command:" << word << std::endl;
}

} // namespace Common
} // namespace Base
} // namespace QV
