#pragma once

// What an API object of either stand-in does the same way: the released check, the flow file,
// fronts and the SPI, the login request (its password kept out of the journal), the trading
// day taken from the login answer, and the release of the link. Spi is the kit's callback class.

#include "CtpLink.h"

#include <QV/sdk/ctp/ThostFtdcUserApiStruct.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace CtpStandIn {

template <typename Spi>
class ApiCore {
public:
    using Dispatch = bool (*)(const CtpWire::Frame&, Spi*, int&);

    ApiCore(Library& library, const void* owner, const std::string& flowPath, Dispatch dispatch)
        : m_library(library), m_owner(owner), m_flowPath(flowPath), m_dispatch(dispatch),
          m_link(library, {[this] { connected(); }, [this](int reason) { disconnected(reason); },
                           [this](const CtpWire::Frame& f, int& reason) { return frame(f, reason); }})
    {
    }

    Library& library() { return m_library; }
    Link& link() { return m_link; }

    bool alive(const char* operation)
    {
        if (!m_released) return true;
        ++m_library.violations;
        m_library.record(m_owner, operation, "released", nullptr, 0, 0, -1);
        return false;
    }
    int unused(const char* operation)
    {
        if (!alive(operation)) return -1;
        m_library.record(m_owner, operation, "not supported", nullptr, 0, 0, -3);
        return -3;
    }

    // The flow files live under the flow path, as the kit keeps them.
    void init(const char* flowFile)
    {
        if (!alive("Init")) return;
        if (!m_flowPath.empty()) {
            if (std::FILE* f = std::fopen((m_flowPath + flowFile).c_str(), "ab")) std::fclose(f);
        }
        m_library.record(m_owner, "Init", m_flowPath, nullptr, 0, 0, 0);
        m_link.start();
    }
    int join()
    {
        if (!alive("Join")) return -1;
        m_link.join();
        return 0;
    }
    const char* tradingDay() const { return m_tradingDay; }
    void registerFront(const char* address)
    {
        if (!alive("RegisterFront")) return;
        const std::string text = address ? address : "";
        m_library.record(m_owner, "RegisterFront", text, nullptr, 0, 0, 0);
        m_link.addFront(text);
    }
    void registerSpi(Spi* spi)
    {
        if (!alive("RegisterSpi")) return;
        m_spi.store(spi);
        m_library.record(m_owner, "RegisterSpi", spi ? "set" : "null", nullptr, 0, 0, 0);
    }

    // The caller has checked the object is alive and the record is there. The frame's copy of
    // the password is wiped once sent, and the journal keeps the record without it.
    int login(const CThostFtdcReqUserLoginField& req, int requestID)
    {
        std::string frame;
        CtpWire::appendRecord(frame, CtpWire::ReqUserLogin, requestID, true, nullptr, &req, sizeof req);
        const int result = m_link.send(frame);
        std::memset(&frame[CtpWire::kHeaderSize], 0, frame.size() - CtpWire::kHeaderSize);
        CThostFtdcReqUserLoginField kept = req;
        std::memset(kept.Password, 0, sizeof kept.Password);
        m_library.record(m_owner, "ReqUserLogin", std::string(), &kept, sizeof kept, requestID, result);
        return result;
    }

    // False on a second release (a contract violation). Otherwise no callback follows.
    bool release()
    {
        if (m_released.exchange(true)) {
            ++m_library.violations;
            return false;
        }
        m_spi.store(nullptr);
        m_link.stop();
        m_library.record(m_owner, "Release", std::string(), nullptr, 0, 0, 0);
        --m_library.live;
        return true;
    }

private:
    Spi* spi() { return m_spi.load(); }
    void connected()
    {
        if (auto* s = spi()) s->OnFrontConnected();
    }
    void disconnected(int reason)
    {
        if (auto* s = spi()) s->OnFrontDisconnected(reason);
    }
    bool frame(const CtpWire::Frame& f, int& reason)
    {
        if (f.type == CtpWire::RspUserLogin && (f.flags & CtpWire::HasRecord)) {
            const unsigned char* rsp = nullptr;
            const unsigned char* rec = nullptr;
            if (CtpWire::recordParts(f, rsp, rec)) std::memcpy(m_tradingDay, rec, sizeof m_tradingDay - 1);
        }
        return m_dispatch(f, spi(), reason);
    }

    Library& m_library;
    const void* m_owner;
    std::atomic<bool> m_released{false};
    std::string m_flowPath;
    Dispatch m_dispatch;
    char m_tradingDay[9] = {};
    std::atomic<Spi*> m_spi{nullptr};
    Link m_link;
};

} // namespace CtpStandIn
