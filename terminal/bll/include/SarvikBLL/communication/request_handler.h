#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/communication/QuoteDef.h>

#include <boost/signals2/signal.hpp>

#include <string>

namespace NetApi {
namespace NetClient {

// Turns one quote-server frame (varint32 length, then a serialized ResMsgStock) into a quote
// record and raises its signal on the calling thread. Fixed-size records live on the stack
// for the call; counted records are owned by the decoder and released after the call, so a
// receiver copies what it keeps and frees nothing. Any thread; frames share no state.
class SARVIKBLL_API request_handler {
public:
    // Frames above this size are dropped without a word.
    static constexpr int kMaxRequestSize = 0x9FFFFF;

    request_handler();
    virtual ~request_handler();
    request_handler(const request_handler&) = delete;
    request_handler& operator=(const request_handler&) = delete;

    // One whole frame, prefix included.
    void handle_request(const char* buffer, int size);
    // The inner message of one type; true for every type.
    bool request_parse(int type, std::string& content);

    virtual void handle_HeartBeatAnswer(std::string& content);
    virtual void handle_AuthAnswer(std::string& content);
    virtual void handle_SubscribeAnswer(std::string& content);
    virtual void handle_Snapshot(std::string& content);
    virtual void handle_BasiInfoList(std::string& content);
    virtual void handle_SnapshotList(std::string& content);
    virtual void handle_SimpleListOption(std::string& content);
    virtual void handle_BasiInfoListSort(std::string& content);
    virtual void handle_TimeShare(std::string& content);
    virtual void handle_Quote10(std::string& content);
    virtual void handle_Transaction(std::string& content);
    virtual void handle_KLine(std::string& content);
    virtual void handle_CloseQuote(std::string& content);
    virtual void handle_ComponentList(std::string& content);
    virtual void handle_ServerOperation(std::string& content);

    boost::signals2::signal<void(int)> sigAuthResult;
    boost::signals2::signal<void(Market::QuoteDef::L2TickEx*)> sigSnapshotL2;
    boost::signals2::signal<void(Market::QuoteDef::L1TickEx*)> sigSnapshotL1;
    boost::signals2::signal<void(Market::QuoteDef::RtnSmallBasicList*)> sigPositionList;
    boost::signals2::signal<void(Market::QuoteDef::RespGetSnapshotList*)> sigSortedSnapshotList;
    boost::signals2::signal<void(Market::QuoteDef::RespGetSnapshotList*)> sigOptionSnapshotList;
    boost::signals2::signal<void(Market::QuoteDef::RtnSmallBasicList*)> sigSimpleOptionList;
    boost::signals2::signal<void(Market::QuoteDef::RespTimerTransaction*)> sigTimerTransaction;
    boost::signals2::signal<void(Market::QuoteDef::RespTransaction*)> sigTransaction;
    boost::signals2::signal<void(Market::QuoteDef::RespPCTimer*)> sigTimeShare;
    boost::signals2::signal<void(Market::QuoteDef::L2TickEx*)> sigQuote10L2;
    boost::signals2::signal<void(Market::QuoteDef::L1TickEx*)> sigQuote10L1;
    boost::signals2::signal<void(Market::QuoteDef::RespPCKLine*)> sigKLine;
    boost::signals2::signal<void(std::string)> sigServerOperation;
    boost::signals2::signal<void(Market::QuoteDef::CloseQuote)> sigCloseQuotation;
    boost::signals2::signal<void(Market::QuoteDef::RtnSmallBasicList*)> sigComponentList;
    // Every heartbeat answer, so the link can tell a live server from a silent one.
    boost::signals2::signal<void()> sigHeartBeatAnswer;

private:
    template <typename Row, typename Record>
    void raiseRows(std::vector<Row>& rows, boost::signals2::signal<void(Record*)>& signal);
};

} // namespace NetClient
} // namespace NetApi
