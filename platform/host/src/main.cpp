// qvhost: the host program of the adapter framework. It loads the adapters named in an XML
// configuration from their plug-ins, starts them and serves an operator's console.
//   qvhost [--config qvhost.xml] [--plugins <folder>] [--init-db] [--log log4cxx.xml]
#include "Host.h"
#include "HostConsole.h"

#include <QV/Base/Common/ConsoleRunningMode.h>
#include <QV/Base/Common/Log.h>

#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QV::Host::Host::Options options;
    std::string logConfig;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--config" && i + 1 < argc) {
            options.configPath = argv[++i];
        } else if (arg == "--plugins" && i + 1 < argc) {
            options.pluginDir = argv[++i];
        } else if (arg == "--init-db") {
            options.initDatabases = true;
        } else if (arg == "--log" && i + 1 < argc) {
            logConfig = argv[++i];
        } else {
            std::cerr << "usage: qvhost [--config qvhost.xml] [--plugins <folder>] [--init-db] [--log log.xml]\n";
            return 2;
        }
    }
    QV::Base::Common::commonLibInit(logConfig.empty() ? nullptr : logConfig.c_str());
    int rc;
    {
        QV::Host::Host host(options, std::cout);
        QV::Host::HostConsole console(host);
        rc = QV::Base::Common::ConsoleRunningMode::run("qvhost", host, console);
    }
    QV::Base::Common::commonLibUninit();
    return rc == 0 ? 0 : 1;
}
