#pragma once

// The part both stand-in APIs share: one link thread per API object that connects to the
// registered fronts in turn, hands every frame from the front to the API's dispatcher and
// connects again after a loss; the journal and the contract counters of one library.

#include <QV/sdk/ctp/CtpWire.h>
#include <QV/sdk/ctp/StandIn.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace CtpStandIn {

// The disconnect reasons of the kit: read and write failures on the link, a bad frame.
constexpr int kReadFailure = 0x1001;
constexpr int kWriteFailure = 0x1002;
constexpr int kBadFrame = 0x2003;

struct Library {
    std::mutex journalMutex;
    std::vector<QV::sdk::ctp::StandInCall> journal;
    std::atomic<bool> journalOn{true};
    std::atomic<int> live{0};
    std::atomic<int> threads{0};
    std::atomic<int> violations{0};
    std::atomic<int> reconnectMs{1000};

    void record(const void* api, const char* operation, const std::string& text, const void* data, std::size_t size,
                int requestID, int result);
    QV::sdk::ctp::StandInCounts counts() const;
    std::vector<QV::sdk::ctp::StandInCall> calls();
    void clear();
};

class Link {
public:
    struct Callbacks {
        std::function<void()> connected;
        std::function<void(int)> disconnected;
        // False: the frame does not fit its type (the link is then dropped as broken).
        std::function<bool(const CtpWire::Frame&, int& reason)> frame;
    };

    Link(Library& library, Callbacks callbacks);
    ~Link();

    void addFront(const std::string& address);
    void start();
    // Ends the thread and waits for it (unless called on it). No callback afterwards.
    void stop();
    // Blocks until stop.
    void join();
    bool stopping() const { return m_stop.load(); }
    // 0 sent, -1 not connected or the write failed.
    int send(const std::string& frame);

private:
    void run();
    int connectTo(const std::string& address);
    int readLoop();
    void pause();

    Library& m_library;
    Callbacks m_callbacks;
    std::vector<std::string> m_fronts;
    std::thread m_thread;
    std::mutex m_mutex; // m_fd and sending
    int m_fd = -1;
    std::mutex m_waitMutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_started{false};
};

} // namespace CtpStandIn
