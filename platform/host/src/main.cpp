// qvhost: the host program of the adapter framework. It loads the adapters named in an XML
// configuration from their plug-ins, starts them and serves an operator's console.
#include "Host.h"
#include "HostConsole.h"
#include "LineInput.h"

#include <QV/Base/Common/Log.h>

#include <log4cxx/basicconfigurator.h>
#include <log4cxx/fileappender.h>
#include <log4cxx/logger.h>
#include <log4cxx/patternlayout.h>

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <iostream>
#include <string>

namespace {

const char* const kUsage =
    "usage: qvhost [--config <file>] [--plugins <folder>] [--log <log4cxx.xml>]\n"
    "  --config   the host configuration (default qvhost.xml)\n"
    "  --plugins  the folder of the adapter plug-ins (default: the configuration's pluginDir,\n"
    "             else the plug-in folder of the build qvhost belongs to)\n"
    "  --log      a log4cxx configuration; without it the log goes to qvhost.log in the current folder\n"
    "  --help     this text\n"
    "Type help at the prompt for the commands. quit, Ctrl-D, SIGINT and SIGTERM end the host\n"
    "after every order it sent has been answered and booked.\n";

std::string programFolder()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return ".";
    const std::string exe(path, static_cast<std::size_t>(n));
    const std::string::size_type slash = exe.rfind('/');
    return slash == std::string::npos ? "." : exe.substr(0, slash);
}

std::string absolute(const std::string& file)
{
    if (!file.empty() && file[0] == '/') return file;
    char cwd[4096];
    return ::getcwd(cwd, sizeof(cwd)) ? std::string(cwd) + "/" + file : file;
}

// Texts of the libraries are UTF-8; a minimal container starts in the C locale, where the
// log would turn them into "?". Numbers stay in the C form whatever the environment says.
void setLocale()
{
    const char* chosen = std::setlocale(LC_ALL, "");
    const std::string name = chosen ? chosen : "";
    if (!chosen || name == "C" || name == "POSIX") {
        if (!std::setlocale(LC_ALL, "C.UTF-8")) std::setlocale(LC_ALL, "C");
    }
    std::setlocale(LC_NUMERIC, "C");
}

// The log file of a run without a log configuration; its path is said at start.
void logToFile(const std::string& file)
{
    auto layout = std::make_shared<log4cxx::PatternLayout>(LOG4CXX_STR("%d{yyyy-MM-dd HH:mm:ss.SSS} %-5p %m%n"));
    log4cxx::LogString name;
    log4cxx::helpers::Transcoder::decode(file, name);
    auto appender = std::make_shared<log4cxx::FileAppender>(layout, name, true);
    log4cxx::BasicConfigurator::configure(appender);
    log4cxx::Logger::getRootLogger()->setLevel(log4cxx::Level::getInfo());
}

} // namespace

int main(int argc, char** argv)
{
    QV::Host::Host::Options options;
    std::string logConfig;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if ((arg == "--config" || arg == "--plugins" || arg == "--log") && i + 1 < argc) {
            const std::string value = argv[++i];
            (arg == "--config" ? options.configPath : arg == "--plugins" ? options.pluginDir : logConfig) = value;
        } else {
            std::cerr << "qvhost: unknown or incomplete argument \"" << arg << "\"\n" << kUsage;
            return 2;
        }
    }
    options.defaultPluginDir = programFolder() + "/" + QV_HOST_PLUGIN_RELDIR;
    setLocale();

    // The stop signals are read by the console (before any thread starts, so that every
    // thread leaves them blocked): the host then ends as after "quit".
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGWINCH}) sigaddset(&signals, s);
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    const int signalFd = ::signalfd(-1, &signals, SFD_CLOEXEC);

    if (logConfig.empty()) {
        QV::Base::Common::commonLibInit(""); // configures nothing: the host does, below
        const std::string file = absolute("qvhost.log");
        logToFile(file);
        std::cout << "log: " << file << std::endl;
    } else {
        QV::Base::Common::commonLibInit(logConfig.c_str());
    }

    int rc = 0;
    {
        QV::Host::Host host(options, std::cout, std::cerr);
        QV::Host::LineInput input("qvhost> ", signalFd, ".qvhost_history");
        host.setSink([&input](const std::string& line) { input.print(line); });
        if (host.start()) {
            if (input.interactive()) host.print("ready; type help for the commands");
            QV::Host::HostConsole console(host, input);
            console.run();
            if (input.stopSignal() != 0)
                host.print(std::string("qvhost: ") + strsignal(input.stopSignal()) +
                           ": finishing the orders sent, then ending");
            // A second stop signal ends the program at once.
            ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
        } else {
            rc = 1;
        }
        host.stop();
        host.setSink(nullptr);
    }
    QV::Base::Common::commonLibUninit();
    if (signalFd >= 0) ::close(signalFd);
    return rc;
}
