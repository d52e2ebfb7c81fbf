#pragma once

#include <SarvikCore/Export.h>

#include <string>

// Process-wide settings of the web transport and the downloads. Connections made after a
// change use it; a kept-alive connection keeps the values it was made with. Any thread.
class SARVIKCORE_API WebBasisSettings {
public:
    struct Limits {
        long postConnectTimeoutMs = 10000;
        long postTotalTimeoutMs = 15000;
        long lowSpeedLimit = 1;   // bytes per second ...
        long lowSpeedTimeS = 10;  // ... for this many seconds (whole seconds: libcurl's unit)
        long downloadConnectTimeoutMs = 5000;
        long downloadTotalTimeoutMs = 60000;
    };

    WebBasisSettings() = delete;

    static Limits limits();
    static void setLimits(const Limits& limits);

    // A PEM file of certificate authorities trusted in addition to the platform's store
    // (empty: none). Verification of certificates and host names always stays on.
    static std::string extraCaFile();
    static void setExtraCaFile(const std::string& path);
};
