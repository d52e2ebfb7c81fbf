#pragma once

#include "T2Known.h"
#include "T2Wire.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace t2_standin {

class T2Subscriber;

// A connection of the stand-in: a request link (Create: calls and answers on the caller's
// thread) or a push link (Create2BizMsg: a reader thread delivers pushes and the close).
// Close joins the reader, so no callback comes after it returns.
class T2Connection : public Counted<CConnectionInterface> {
public:
    T2Connection(std::string servers, std::string loginName);
    ~T2Connection() override;

    int Create(CCallbackInterface* callback) override;
    int Create2BizMsg(CCallbackInterface* callback) override;
    int Connect(unsigned int timeoutMs) override;
    int Close() override;
    int SendBiz(int functionNo, IF2Packer* packer, int asyncMode, int systemNo, int compressId) override;
    int RecvBiz(int hSend, void** result, unsigned int timeoutMs, unsigned int flag) override;
    const char* GetErrorMsg(int code) override;
    int GetConnectStatus() override;
    CSubscribeInterface* NewSubscriber(CSubCallbackInterface* callback, const char* name, int timeoutMs,
                                       int initRecvQLen, int stepRecvQLen) override;
    const char* GetMCLastError() override;

    // For the subscriber.
    int subscribe(const std::string& packed, unsigned int timeoutMs, std::string& answer);
    int cancel(int index);
    void attach(int index, T2Subscriber* subscriber);
    void detach(T2Subscriber* subscriber);

    // One frame of the push link, as its reader thread takes them: the subscription's answer
    // ('s', index, packed answer) or a push ('P', index, packed data) for the subscriber
    // attached under that index; a frame too short for its head is passed over. The reader
    // thread's (a fuzz target hands it frames itself).
    void takeFrame(const char* body, std::size_t size);

private:
    void readLoop();
    void dropAnswer();

    std::string m_servers;
    std::string m_loginName;
    CCallbackInterface* m_callback = nullptr;
    bool m_created = false;
    bool m_pushMode = false;
    int m_fd = -1;
    FrameReader m_frames; // the reading thread's: the caller's in request mode, m_reader's in push mode
    uint32_t m_nextHandle = 0;
    // The last answer, valid until the next call.
    std::string m_answerBytes;
    IF2UnPacker* m_answer = nullptr;
    std::string m_answerText;
    std::string m_errorText;
    std::string m_lastSubscribeError;

    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_subscribeAnswered = false;
    int m_subscribeIndex = 0;
    std::string m_subscribeAnswer;
    bool m_linkDown = false;
    bool m_closing = false;
    // Held while a push is delivered: detaching a subscriber waits for its callback.
    std::recursive_mutex m_dispatch;
    std::map<int, T2Subscriber*> m_subscribers;
};

} // namespace t2_standin
