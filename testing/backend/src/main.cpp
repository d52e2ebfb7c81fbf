// The terminal's local backend: every peer on 127.0.0.1 with the demo data, until stopped.
//   qvbackend [--https-port N] [--http-port N] [--quote-port N] [--market-open] [--out FILE]
// Prints (and writes to FILE) the configuration server, the authority to trust and the demo
// accounts.
#include <QV/Testing/Backend.h>

#include <QV/Base/Common/ProgramLocale.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <signal.h>

namespace {

bool portValue(const char* text, std::uint16_t& out)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 0 || v > 65535) return false;
    out = static_cast<std::uint16_t>(v);
    return true;
}

int usage()
{
    std::fprintf(stderr, "usage: qvbackend [--https-port N] [--http-port N] [--quote-port N] [--market-open] "
                         "[--out FILE]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QV::Base::Common::setProgramLocale();
    QV::Testing::Backend::Options options;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--market-open") {
            options.marketOpen = true;
        } else if (a == "--out" && hasValue) {
            out = argv[++i];
        } else if (a == "--https-port" && hasValue) {
            if (!portValue(argv[++i], options.httpsPort)) return usage();
        } else if (a == "--http-port" && hasValue) {
            if (!portValue(argv[++i], options.plainPort)) return usage();
        } else if (a == "--quote-port" && hasValue) {
            if (!portValue(argv[++i], options.quotePort)) return usage();
        } else {
            return usage();
        }
    }
    // Blocked before any server thread starts, so only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QV::Testing::Backend backend(options);
    if (!backend.start()) {
        std::fprintf(stderr, "qvbackend: cannot listen on the ports given\n");
        return 1;
    }
    const std::string summary = backend.summary();
    if (!out.empty()) {
        // Written whole under another name, then renamed: a reader never sees half of it.
        const std::string part = out + ".part";
        {
            std::ofstream file(part, std::ios::trunc);
            file << summary;
        }
        if (std::rename(part.c_str(), out.c_str()) != 0) {
            std::fprintf(stderr, "qvbackend: cannot write %s\n", out.c_str());
            return 1;
        }
    }
    std::fputs(summary.c_str(), stdout);
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    backend.stop();
    std::printf("qvbackend: stopped\n");
    return 0;
}
