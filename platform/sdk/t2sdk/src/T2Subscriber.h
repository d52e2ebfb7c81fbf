#pragma once

#include "T2Known.h"

#include <string>

namespace t2_standin {

class T2Connection;

// A subscriber of a push connection; released before its connection is closed.
class T2Subscriber : public Counted<CSubscribeInterface> {
public:
    T2Subscriber(T2Connection* connection, CSubCallbackInterface* callback);
    ~T2Subscriber() override;
    int SubscribeTopic(CSubscribeParamInterface* param, unsigned int timeoutMs, IF2UnPacker** answer,
                       IF2Packer* login) override;
    int CancelSubscribeTopic(int subscribeIndex) override;
    // On the connection's reader thread.
    void deliver(int index, const char* data, int length);

private:
    T2Connection* m_connection;
    CSubCallbackInterface* m_callback;
    std::string m_answerBytes;
};

} // namespace t2_standin
