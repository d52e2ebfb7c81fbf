// vesim_setup: prepares the current folder for the simulated exchanges of a host configuration
// (databases with their tables and a demo account per adapter; existing rows are kept).
//   vesim_setup <host configuration>
#include <VESim/DemoSetup.h>
#include <VESim/SimSetup.h>

#include <log4cxx/basicconfigurator.h>
#include <log4cxx/consoleappender.h>
#include <log4cxx/logger.h>
#include <log4cxx/patternlayout.h>

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        std::cerr << "usage: vesim_setup <host configuration>\n"
                     "  makes config/AdapterVE.db and config/AdapterVEAsyc.db in the current folder for the\n"
                     "  simulated exchanges the configuration lists, with a demo account each; keeps what is there\n";
        return argc == 2 ? 0 : 2;
    }
    // No log file: warnings of the libraries go to the console with the tool's own messages.
    auto layout = std::make_shared<log4cxx::PatternLayout>(LOG4CXX_STR("vesim_setup: %m%n"));
    log4cxx::BasicConfigurator::configure(
        std::make_shared<log4cxx::ConsoleAppender>(layout, log4cxx::ConsoleAppender::getSystemErr()));
    log4cxx::Logger::getRootLogger()->setLevel(log4cxx::Level::getWarn());
    std::string error;
    const int rc =
        QV::AdapterDll::VESim::setUpDemo(argv[1], QV::AdapterDll::VESim::workingFolder(), std::cout, error);
    if (rc != 0) std::cerr << "vesim_setup: " << error << std::endl;
    return rc == 0 ? 0 : 1;
}
