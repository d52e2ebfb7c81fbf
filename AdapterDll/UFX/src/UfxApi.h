#pragma once

// UfxApi: the adapter's request service, one T2 connection to the UFX gateway over which
// every request is a synchronous call of a numbered function. Any thread: every operation
// holds the recursive mutex for its whole call, so calls queue behind each other.

#include "UfxRecords.h"

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

struct CErrorInfo {
    int ErrorCode = 0;
    std::string ErrorMsg;
};

// How far a call got: its request written to the link, and its answer back whole and readable
// (an error text included). Sent but not answered (the link closed, the time ran out, the
// answer was cut or unreadable): whether the gateway acted on the request is unknown.
struct CallProgress {
    bool sent = false;
    bool answered = false;
};

// The holder of one answer: its own copy of the packed bytes and an unpacker over them.
class RwIF2UnPacker {
public:
    explicit RwIF2UnPacker(std::string tag);
    ~RwIF2UnPacker();
    RwIF2UnPacker(const RwIF2UnPacker&) = delete;
    RwIF2UnPacker& operator=(const RwIF2UnPacker&) = delete;
    void LoadIF2UnPackerPackBuf(const void* buffer, int length);
    IF2UnPacker* GetIF2UnPacker() const { return m_lpUnPack; }
    const std::string& tag() const { return m_tag; }

private:
    std::string m_packBuf;
    IF2UnPacker* m_lpUnPack = nullptr;
    std::string m_tag;
};

class UfxApi {
public:
    UfxApi();
    ~UfxApi();
    UfxApi(const UfxApi&) = delete;
    UfxApi& operator=(const UfxApi&) = delete;

    int GetState();
    CErrorInfo Connect(const std::string& server);
    CErrorInfo UserLogin_10001(const boost::shared_ptr<_10001_in>& in);
    CErrorInfo UserLogout_10002();
    CErrorInfo HeartBeat_10000();
    void Disconnect();
    CErrorInfo CallService(int functionNo, IF2Packer* packer, boost::shared_ptr<RwIF2UnPacker>& answer);

    CErrorInfo StockEntrust_91001(const boost::shared_ptr<UfxEntrust>& in, boost::shared_ptr<RwIF2UnPacker>& answer);
    CErrorInfo FuturesEntrust_91004(const boost::shared_ptr<UfxEntrust>& in, boost::shared_ptr<RwIF2UnPacker>& answer);
    // Either of the two (91001 or 91004) for a record the caller holds; the token is written into it.
    // With `readInPlace`, a successful answer is handed to it where the kit holds it (valid during
    // the call) instead of being copied into `answer`; a failed one is copied as always, for its log.
    // `whileWaiting` runs once the request is sent, before the answer is waited for: work the
    // caller needs after the answer but not from it is done while the gateway works.
    // `progress` (when given) tells how far the call got.
    CErrorInfo Entrust(int functionNo, UfxEntrust& in, boost::shared_ptr<RwIF2UnPacker>& answer,
                       const std::function<void(IF2UnPacker*)>* readInPlace = nullptr,
                       const std::function<void()>* whileWaiting = nullptr, CallProgress* progress = nullptr);
    CErrorInfo StockWithdraw_91101(const boost::shared_ptr<_91101_in>& in, boost::shared_ptr<RwIF2UnPacker>& answer,
                                   CallProgress* progress = nullptr);
    CErrorInfo FuturesWithdraw_91105(const boost::shared_ptr<_91105_in>& in, boost::shared_ptr<RwIF2UnPacker>& answer,
                                     CallProgress* progress = nullptr);
    // Any other function with a prepared field list (the queries).
    CErrorInfo CallFields(int functionNo, std::vector<PackField> fields, boost::shared_ptr<RwIF2UnPacker>& answer);
    // The same call in two steps, so that a caller can ask for a query's next page before
    // reading the one it has: SendFields gives the call's handle (0 and `error` when it
    // failed), ReceiveAnswer waits for that call's answer as CallFields does. Between the
    // two the caller holds lockCalls(): another call in between would take the answer.
    std::unique_lock<std::recursive_mutex> lockCalls() { return std::unique_lock<std::recursive_mutex>(m_mutex); }
    int SendFields(int functionNo, std::vector<PackField> fields, CErrorInfo& error);
    CErrorInfo ReceiveAnswer(int functionNo, int handle, boost::shared_ptr<RwIF2UnPacker>& answer);

    // The answer's error information from its first dataset (and the third's risk_summary).
    static CErrorInfo ReadErrorInfo(IF2UnPacker* unpacker);
    // An answer of kind 0 (success) or 1 (business error): copied into `answer`, its error
    // information read, and left on its rows' dataset.
    static CErrorInfo ReadAnswer(int functionNo, int kind, IF2UnPacker* unpacker, boost::shared_ptr<RwIF2UnPacker>& answer);
    // Debug dump of every dataset and row; user_token and password values are masked.
    static void LogUnPacker(IF2UnPacker* unpacker, const std::string& info);
    static std::string RowText(IF2UnPacker* unpacker);

    // Tests: the receive time-out of a call (30 s by default).
    void setReceiveTimeoutMs(unsigned int ms) { m_recvTimeoutMs = ms; }

private:
    // CallService's halves, under m_mutex; each marks its step in `progress` when given.
    int send(int functionNo, IF2Packer* packer, CErrorInfo& error, CallProgress* progress = nullptr);
    CErrorInfo receive(int functionNo, int handle, boost::shared_ptr<RwIF2UnPacker>& answer,
                       const std::function<void(IF2UnPacker*)>* readInPlace = nullptr, CallProgress* progress = nullptr);
    // The error information of an answer of kind 0 or 1, read from its first dataset.
    static CErrorInfo AnswerError(int kind, IF2UnPacker* unpacker);

    template <class In>
    CErrorInfo callWithToken(int functionNo, const boost::shared_ptr<In>& in, IF2Packer* (*pack)(const boost::shared_ptr<In>&),
                             boost::shared_ptr<RwIF2UnPacker>& answer, CallProgress* progress);

    std::recursive_mutex m_mutex;
    CConnectionInterface* m_connection = nullptr;
    std::string m_userToken;
    int m_state = 0;
    std::atomic<unsigned int> m_recvTimeoutMs{30000};
};

} // namespace Adapter
} // namespace Base
} // namespace QV
