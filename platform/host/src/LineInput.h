#pragma once

#include <deque>
#include <mutex>
#include <string>

struct editline;
struct history;

namespace QV {
namespace Host {

// The operator's input and the program's output on the terminal. On a terminal (standard
// input and output both) lines are edited with libedit, with history, and lines printed
// meanwhile from other threads appear above the prompt, which is drawn again below them. Any
// other input (a pipe, a file) is read as plain lines and every printed line goes straight out.
// A stop signal (SIGINT, SIGTERM, SIGHUP) read from `signalFd` ends the input as its end would.
// readLine: the console's thread only. print: any thread.
class LineInput {
public:
    // `signalFd`: a signalfd for the blocked stop signals (and SIGWINCH), or -1.
    LineInput(const std::string& prompt, int signalFd, const std::string& historyFile = std::string());
    ~LineInput();
    LineInput(const LineInput&) = delete;
    LineInput& operator=(const LineInput&) = delete;

    // The next line without its end; false at the end of input or after a stop signal.
    bool readLine(std::string& line);
    void print(const std::string& line);
    bool interactive() const { return m_editor != nullptr; }
    // The stop signal that ended the input, or 0.
    int stopSignal() const { return m_stopSignal; }

private:
    static int readChar(editline* editor, wchar_t* out);
    // Waits for input; answers wake-ups and signals meanwhile. False: stop.
    bool waitForInput();
    void showPending();
    bool readPlain(std::string& line);

    std::string m_prompt;
    int m_signalFd;
    std::string m_historyFile;
    int m_wake[2] = {-1, -1};
    editline* m_editor = nullptr;
    history* m_history = nullptr;
    std::mutex m_mutex;
    bool m_editing = false;             // a line is being edited: output goes above it
    std::deque<std::string> m_pending;  // printed while editing, not shown yet
    std::string m_buffer;               // plain input read ahead
    bool m_inputEnded = false;
    int m_stopSignal = 0;
};

} // namespace Host
} // namespace QV
