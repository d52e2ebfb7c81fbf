// The push dispatcher of the trade agent client fed whole push documents: the first byte
// picks the push name, the rest is the push's parameter document.
#include <QV/Agent/TradeAdapterAgentApi.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/make_shared.hpp>

#include <cstdint>

using namespace QV::Base::Adapter;

namespace {
const char* const kNames[] = {"rtnOrder",
                              "rtnTrade",
                              "onRspUserLogin",
                              "onRspUserLogout",
                              "onRspOrderInsert",
                              "onRspOrderUpdate",
                              "onRspOrderCancel",
                              "onRspQryOrder",
                              "onRspQryTrade",
                              "onRspQryInvestorPosition",
                              "onRspQryInvestorPositionDetails",
                              "onRspQryTradingAccount",
                              "unknownPush"};

// Kept to the end of the process: its destructor must not run after the logging's own.
TradeAdapterAgentApi& api()
{
    static auto* engine = new boost::shared_ptr<QV::Base::Rpc::RpcEngine>(boost::make_shared<QV::Base::Rpc::RpcEngine>());
    static auto* a = new boost::shared_ptr<TradeAdapterAgentApi>(TradeAdapterAgentApi::create(*engine, "127.0.0.1", 1));
    return **a;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    if (!bson::BSONObj::validate(data + 1, size - 1)) return 0;
    const bson::BSONObj params = bson::BSONObj::fromBuffer(data + 1, size - 1);
    api().onPush(kNames[data[0] % (sizeof kNames / sizeof kNames[0])], params);
    return 0;
}
