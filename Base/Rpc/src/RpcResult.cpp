#include <QV/Base/Rpc/RpcResult.h>

namespace QV {
namespace Base {
namespace Rpc {

Result::Result(bool isSub, int timeoutSeconds, bool sync)
    : m_isSub(isSub), m_sync(sync), m_timeoutMs(static_cast<long long>(timeoutSeconds) * 1000)
{
}

Result::~Result() = default;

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
            m_outstanding = false;
            m_wakeup.notify_all();
            woke = true;
        }
        m_outstanding = false;
        if (!woke) {
            result = m_error ? BSONObj() : m_doc;
            error = m_error ? m_doc : BSONObj();
        }
    }
    if (!woke) notify(result, error, first);
}

void Result::waitForComplete()
{
    boost::unique_lock<boost::mutex> lock(m_mutex);
    if (!m_outstanding) return;
    startTimer();
    while (m_outstanding) m_wakeup.wait(lock);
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
