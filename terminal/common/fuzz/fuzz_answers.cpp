// Reads arbitrary bytes as a web answer into every answer record, the way the web call does:
// parse, then the envelope reads header and body. Nothing may crash or read out of bounds.
// Built twice: over JsonTextDocument (the records' fast road, our own parser) and, with
// FUZZ_QJSON_ROAD, over QJsonDocument.
#include <SarvikCommon/AppEntrustResponseData.h>
#include <SarvikCommon/AppHistoryOverResponseData.h>
#include <SarvikCommon/AppTradePinResponseData.h>
#include <SarvikCommon/AppUserHighPowerResponse.h>
#include <SarvikCommon/AppUserOptionPowerResponse.h>
#include <SarvikCommon/ReceTradePassword.h>
#include <SarvikCommon/RecSeStockProfile.h>
#include <SarvikCommon/ReceiveACountVerfyData.h>
#include <SarvikCommon/ReceiveAreaInfoDataLs.h>
#include <SarvikCommon/ReceiveCanLoanStockList.h>
#include <SarvikCommon/ReceiveConditionData.h>
#include <SarvikCommon/ReceiveKLineData.h>
#include <SarvikCommon/ReceiveLoanStockTip.h>
#include <SarvikCommon/ReceiveLoginData.h>
#include <SarvikCommon/ReceiveNewsData.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveOptionStockData.h>
#include <SarvikCommon/ReceivePreTrade.h>
#include <SarvikCommon/ReceiveSoption.h>
#include <SarvikCommon/ReceiveSoptionDate.h>
#include <SarvikCommon/ReceiveStockBasicInfo.h>
#include <SarvikCommon/ReceiveStockInfoData.h>
#include <SarvikCommon/ReceiveStockSort.h>
#include <SarvikCommon/ReceiveTerminalHeader.h>
#include <SarvikCommon/ReceiveTimerListData.h>
#include <SarvikCommon/ReceiveTradeCalendar.h>
#include <SarvikCommon/ReceiveTransactionDataList.h>
#include <SarvikCommon/ReceiveTurbine.h>
#include <SarvikCommon/ReceiveUserMoneyInfo.h>
#include <SarvikCommon/ReceiveVersionData.h>
#include <SarvikCommon/RecieveAppTradingLogingData.h>
#include <SarvikCommon/ReceviceAcountLoginData.h>
#include <SarvikCommon/ResSendExchangeRate.h>
#include <SarvikCommon/RespExchangeState.h>
#include <SarvikCommon/RespSearchUserCode.h>
#include <SarvikCommon/ResponseBottomIndex.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/ReveiveOmsErrorMessage.h>

#include <QByteArray>
#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {

#if defined(FUZZ_QJSON_ROAD)
using Answer = QJsonObject;

template <typename Body>
void readAs(const Answer& json)
{
    ResponseJsonTemplate<ReceiveNomalHeader, Body> response;
    response.jsonToObject(json);
}
#else
using Answer = QByteArray;

template <typename Body>
void readAs(const Answer& text)
{
    ResponseJsonTemplate<ReceiveNomalHeader, Body> response;
    response.readAnswer(text);
}
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
#if defined(FUZZ_QJSON_ROAD)
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return 0;
    const QJsonObject json = doc.object();
#else
    const QByteArray& json = bytes; // a copy of its own, so reading past the input shows
#endif

    readAs<AppEntrustResponseData>(json);
    readAs<AppHistoryOverResponseData>(json);
    readAs<AppTradePinResponseData>(json);
    readAs<AppUserHighPowerResponse>(json);
    readAs<AppUserOptionPowerResponse>(json);
    readAs<RecSeStockProfile>(json);
    readAs<ReceTradePassword>(json);
    readAs<ReceiveACountVerfyData>(json);
    readAs<ReceiveAreaInfoDataLs>(json);
    readAs<ReceiveCanLoanStockList>(json);
    readAs<ReceiveConditionData>(json);
    readAs<ReceiveLoanStockTip>(json);
    readAs<ReceiveLoginData>(json);
    readAs<ReceivePreTrade>(json);
    readAs<ReceiveSoption>(json);
    readAs<ReceiveStockBasicInfo>(json);
    readAs<ReceiveTimerListData>(json);
    readAs<ReceiveTradeCalendar>(json);
    readAs<ReceiveTransactionDataList>(json);
    readAs<ReceiveTurbine>(json);
    readAs<ReceiveUserMoneyInfo>(json);
    readAs<ReceiveVersionData>(json);
    readAs<RecieveAppTradingLogingData>(json);
    readAs<ReceviceAcountLoginData>(json);
    readAs<ResSendExchangeRate>(json);
    readAs<RespExchangeState>(json);
    readAs<RespSearchUserCode>(json);
    readAs<ResponseBottomIndex>(json);
    readAs<ReveiveOmsErrorMessage>(json);
    readAs<ResponseListDataTemplate<ReceiveKLineData>>(json);
    readAs<ResponseListDataTemplate<ReceiveNewsData>>(json);
    readAs<ResponseListDataTemplate<ReceiveOptionStockData>>(json);
    readAs<ResponseListDataTemplate<ReceiveStockInfoData>>(json);
    readAs<ResponseListDataTemplate<ReceiveStockSort>>(json);

    ResponseJsonTemplate<ReceiveTerminalHeader, ReceiveSoptionDate> dates;
#if defined(FUZZ_QJSON_ROAD)
    dates.jsonToObject(json);
#else
    dates.readAnswer(json);
#endif
    dates.data.firstMaturityAfter(QDate(2024, 6, 28));
    return 0;
}
