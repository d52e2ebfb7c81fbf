#pragma once

#include <QV/Base/Common/Export.h>

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Common {

// The operator's line-oriented prompt of a host process. Words other than "help" and
// "quit" go to onCustomCommand; the registered words only feed the help list.
// Runs entirely on the calling thread.
class QV_COMMON_API Console {
public:
    Console();
    Console(const Console& other);
    Console& operator=(const Console& other);
    virtual ~Console();

    bool addCommand(const std::string& word, const std::string& description);
    bool removeCommand(const std::string& word);
    void help();
    // Serves the prompt until "quit" or the end of input.
    void run();

    // Standard input and output unless a host (or a test) chooses other streams.
    void setStreams(std::istream& in, std::ostream& out);

protected:
    virtual void onCustomCommand(const std::string& word, const std::vector<std::string>& args);
    std::ostream& out() { return *m_out; }

private:
    std::map<std::string, std::string> m_commands;
    std::istream* m_in;
    std::ostream* m_out;
};

} // namespace Common
} // namespace Base
} // namespace QV
