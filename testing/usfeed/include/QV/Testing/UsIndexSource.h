#pragma once

#include <memory>
#include <string>

namespace QV {
namespace Testing {

// A US index source: connects to the adapter's listener (from a chosen local address, so a
// test can come from a non-allowed one) and sends frames or any bytes. One thread.
class UsIndexSource {
public:
    UsIndexSource();
    ~UsIndexSource();
    // False when the connection cannot be made.
    bool connect(int port, const std::string& fromAddress = "127.0.0.1");
    // A frame: 3 bytes, uint16 type, uint16 body length, the body, 3 bytes.
    static std::string frame(int type, const std::string& body);
    // "code;last;x;x;preClose;open;time;high;low;volume"
    static std::string snapshot(const std::string& code, double last, const std::string& time, long long volume);
    bool send(const std::string& bytes);
    // True once the listener closed the connection (within the limit).
    bool waitClosed(int milliseconds = 30000);
    void close();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace Testing
} // namespace QV
