#include "LineInput.h"

#include <histedit.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace QV {
namespace Host {

namespace {

LineInput* self(EditLine* editor)
{
    void* data = nullptr;
    el_get(editor, EL_CLIENTDATA, &data);
    return static_cast<LineInput*>(data);
}

std::string g_promptText; // libedit asks for the prompt through a plain function

const char* promptOf(EditLine*) { return g_promptText.c_str(); }

void writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

LineInput::LineInput(const std::string& prompt, int signalFd, const std::string& historyFile)
    : m_prompt(prompt), m_signalFd(signalFd), m_historyFile(historyFile)
{
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) m_wake[0] = m_wake[1] = -1;
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO) || m_wake[0] < 0) return;
    g_promptText = m_prompt;
    m_editor = el_init("qvhost", stdin, stdout, stderr);
    if (m_editor == nullptr) return;
    m_history = history_init();
    HistEvent event;
    history(m_history, &event, H_SETSIZE, 1000);
    history(m_history, &event, H_SETUNIQUE, 1);
    if (!m_historyFile.empty()) history(m_history, &event, H_LOAD, m_historyFile.c_str());
    el_set(m_editor, EL_CLIENTDATA, this);
    el_set(m_editor, EL_EDITOR, "emacs");
    el_set(m_editor, EL_SIGNAL, 0); // the stop signals come through signalFd
    el_set(m_editor, EL_PROMPT, &promptOf);
    el_set(m_editor, EL_HIST, history, m_history);
    el_set(m_editor, EL_GETCFN, &LineInput::readChar);
    el_source(m_editor, nullptr); // the user's ~/.editrc, if any
}

LineInput::~LineInput()
{
    if (m_history) {
        HistEvent event;
        if (!m_historyFile.empty()) history(m_history, &event, H_SAVE, m_historyFile.c_str());
        history_end(m_history);
    }
    if (m_editor) el_end(m_editor);
    if (m_wake[0] >= 0) ::close(m_wake[0]);
    if (m_wake[1] >= 0) ::close(m_wake[1]);
}

void LineInput::print(const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_editing) {
        m_pending.push_back(line);
        if (m_pending.size() == 1) writeAll(m_wake[1], "x");
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void LineInput::showPending()
{
    char drain[64];
    while (::read(m_wake[0], drain, sizeof(drain)) > 0) {
    }
    std::deque<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        lines.swap(m_pending);
    }
    if (lines.empty()) return;
    // Clear the prompt's line, print above it, then let libedit draw prompt and line again.
    std::string text = "\r\033[K";
    for (const std::string& line : lines) text += line + "\r\n"; // the editor may have turned off ONLCR
    std::fflush(stdout);
    writeAll(STDOUT_FILENO, text);
    el_set(m_editor, EL_REFRESH);
}

bool LineInput::waitForInput()
{
    for (;;) {
        pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {m_wake[0], POLLIN, 0}, {m_signalFd, POLLIN, 0}};
        const nfds_t count = m_signalFd >= 0 ? 3 : 2;
        if (::poll(fds, count, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (count == 3 && (fds[2].revents & POLLIN)) {
            signalfd_siginfo info{};
            if (::read(m_signalFd, &info, sizeof(info)) == static_cast<ssize_t>(sizeof(info))) {
                if (info.ssi_signo == SIGWINCH) {
                    if (m_editor) el_resize(m_editor);
                } else {
                    m_stopSignal = static_cast<int>(info.ssi_signo);
                    return false;
                }
            }
        }
        if (fds[1].revents & POLLIN) {
            if (m_editor)
                showPending();
            else {
                char drain[64];
                while (::read(m_wake[0], drain, sizeof(drain)) > 0) {
                }
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) return true;
    }
}

int LineInput::readChar(EditLine* editor, wchar_t* out)
{
    LineInput* input = self(editor);
    if (!input->waitForInput()) return 0;
    // One character, from as many bytes as its UTF-8 form takes.
    std::mbstate_t state{};
    for (;;) {
        char byte;
        const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0 ? 0 : -1;
        const std::size_t used = std::mbrtowc(out, &byte, 1, &state);
        if (used == static_cast<std::size_t>(-2)) continue; // more bytes to come
        if (used == static_cast<std::size_t>(-1)) {
            *out = L'?';
            return 1;
        }
        if (used == 0) *out = L'\0';
        return 1;
    }
}

bool LineInput::readPlain(std::string& line)
{
    for (;;) {
        const std::string::size_type end = m_buffer.find('\n');
        if (end != std::string::npos) {
            line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        if (m_inputEnded || !waitForInput()) {
            if (m_stopSignal != 0 || m_buffer.empty()) return false;
            line.swap(m_buffer); // a last line without its end
            m_buffer.clear();
            return true;
        }
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_inputEnded = true;
            continue;
        }
        m_buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

bool LineInput::readLine(std::string& line)
{
    if (m_stopSignal != 0) return false;
    if (!m_editor) return readPlain(line);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::string& l : m_pending) {
            std::fwrite(l.data(), 1, l.size(), stdout);
            std::fputc('\n', stdout);
        }
        std::fflush(stdout);
        m_pending.clear();
        m_editing = true;
    }
    int count = 0;
    const char* text = el_gets(m_editor, &count);
    std::deque<std::string> left;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_editing = false;
        left.swap(m_pending);
    }
    for (const std::string& l : left) print(l);
    if (text == nullptr || count <= 0) {
        print(""); // end the prompt's line
        return false;
    }
    line.assign(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.find_first_not_of(" \t") != std::string::npos) {
        HistEvent event;
        history(m_history, &event, H_ENTER, line.c_str());
    }
    return true;
}

} // namespace Host
} // namespace QV
