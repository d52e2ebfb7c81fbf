#include <QV/Base/Rpc/RpcResult.h>

#include <boost/thread/lock_guard.hpp>

#include <cerrno>

namespace QV {
namespace Base {
namespace Rpc {

Result::Result(bool isSub, int timeoutSeconds, bool sync)
    : m_isSub(isSub), m_sync(sync), m_timeoutMs(static_cast<long long>(timeoutSeconds) * 1000)
{
    sem_init(&m_wakeup, 0, 0);
}

Result::~Result()
{
    sem_destroy(&m_wakeup);
}

BSONObj Result::takeAnswer(BSONObj* error)
{
    boost::lock_guard<boost::mutex> lock(m_mutex);
    if (m_error) {
        if (error) *error = m_doc;
        return BSONObj();
    }
    return m_doc;
}

void Result::giveAnswer(AnswerStatus status, const BSONObj& doc)
{
    bool first;
    bool woke = false;
    int waiters = 0;
    BSONObj result;
    BSONObj error;
    {
        boost::lock_guard<boost::mutex> lock(m_mutex);
        first = m_outstanding;
        m_error = status != ANSWER_OK;
        // A response's document points into the connection's receive buffer; what we keep
        // must own its bytes.
        m_doc = doc.getOwned();
        if (m_sync && m_outstanding) {
            killTimer();
            woke = true;
            waiters = m_waiters;
            m_waiters = 0;
        }
        m_outstanding = false;
        if (!woke) {
            result = m_error ? BSONObj() : m_doc;
            error = m_error ? m_doc : BSONObj();
        }
    }
    // Posted after the unlock; the giver holds a reference, so a woken waiter that drops the
    // answer cannot free it meanwhile.
    if (woke) {
        while (waiters-- > 0) sem_post(&m_wakeup);
        return;
    }
    notify(result, error, first);
}

void Result::waitForComplete()
{
    {
        boost::lock_guard<boost::mutex> lock(m_mutex);
        if (!m_outstanding) return;
        startTimer();
        ++m_waiters;
    }
    // Posted once for each waiter counted, after the first answer is stored.
    while (sem_wait(&m_wakeup) != 0 && errno == EINTR) {
    }
}

bool Result::isAnswered() const
{
    return outstanding();
}

bool Result::outstanding() const
{
    boost::lock_guard<boost::mutex> lock(m_mutex);
    return m_outstanding;
}

} // namespace Rpc
} // namespace Base
} // namespace QV
