#pragma once

#include <QV/Base/Rpc/Export.h>
#include <QV/Base/Rpc/RpcTypes.h>

#include <boost/thread/mutex.hpp>

#include <semaphore.h>

namespace QV {
namespace Base {
namespace Rpc {

// One request waiting for its outcome: the last answer's status and document, and the
// wake-up of a synchronous waiter. Answers of one request are given on one strand;
// waitForComplete runs on the requester's thread; the rest on any thread.
class QV_RPC_API Result {
public:
    // timeoutSeconds <= 0: no time-out.
    Result(bool isSub, int timeoutSeconds, bool sync);
    virtual ~Result();
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    // The result document; on failure the empty document, with the error document copied
    // to *error when error is not null.
    virtual BSONObj takeAnswer(BSONObj* error);
    // Stores one answer. The first wakes a synchronous waiter; every answer of an
    // asynchronous request, and every later one of a synchronous request, calls notify.
    // The caller keeps the answer alive until this returns: a woken waiter may drop it.
    virtual void giveAnswer(AnswerStatus status, const BSONObj& doc);
    // Arms the time-out and blocks until the first answer; returns at once when it came.
    virtual void waitForComplete();
    virtual void startTimer() {}
    virtual void killTimer() {}
    virtual bool isSub() const { return m_isSub; }
    // True until the first answer is given (the name says the reverse, callers rely on it).
    virtual bool isAnswered() const;
    virtual void notify(BSONObj result, BSONObj error, bool first) = 0;

    // Time-out in milliseconds; the protocol's constant is in seconds, tests set shorter.
    void setTimeoutMs(long long ms) { m_timeoutMs = ms; }
    long long timeoutMs() const { return m_timeoutMs; }

protected:
    bool outstanding() const;

    bool m_isSub;
    bool m_outstanding = true;
    bool m_sync;
    bool m_error = false;
    long long m_timeoutMs;
    BSONObj m_doc;
    mutable boost::mutex m_mutex;
    // The synchronous waiters' wake-up: a woken waiter needs nothing more from the mutex, so
    // it does not meet the answering thread there once more (a condition variable would).
    sem_t m_wakeup;
    int m_waiters = 0;
};

} // namespace Rpc
} // namespace Base
} // namespace QV
