// Web-service answers read into each service's records through the fast reader: lists,
// nested records, wrong types, huge arrays.
#include <SarvikCommon/AppEntrustResponseData.h>
#include <SarvikCommon/AppHistoryOverResponseData.h>
#include <SarvikCommon/AppUserHighPowerResponse.h>
#include <SarvikCommon/RecSeStockProfile.h>
#include <SarvikCommon/ReceTradePassword.h>
#include <SarvikCommon/ReceiveAreaInfoDataLs.h>
#include <SarvikCommon/ReceiveConditionData.h>
#include <SarvikCommon/ReceiveKLineData.h>
#include <SarvikCommon/ReceiveLoginData.h>
#include <SarvikCommon/ReceiveNewsData.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveOptionStockData.h>
#include <SarvikCommon/ReceiveSoption.h>
#include <SarvikCommon/ReceiveSoptionDate.h>
#include <SarvikCommon/ReceiveStockBasicInfo.h>
#include <SarvikCommon/ReceiveStockSort.h>
#include <SarvikCommon/ReceiveTerminalHeader.h>
#include <SarvikCommon/ReceiveTimerListData.h>
#include <SarvikCommon/ReceiveTradeCalendar.h>
#include <SarvikCommon/ReceiveTransactionDataList.h>
#include <SarvikCommon/ReceiveUserMoneyInfo.h>
#include <SarvikCommon/ResSendExchangeRate.h>
#include <SarvikCommon/RespExchangeState.h>
#include <SarvikCommon/RespSearchUserCode.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/ReveiveOmsErrorMessage.h>

#include <QByteArray>
#include <QDate>

#include <cstddef>
#include <cstdint>

namespace {

template <typename Data>
Data read(const QByteArray& text)
{
    ResponseJsonTemplate<ReceiveNomalHeader, Data> answer;
    answer.readAnswer(text);
    return answer.data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    read<ReceiveLoginData>(text);
    read<AppUserHighPowerResponse>(text);
    read<RespSearchUserCode>(text);
    read<ReceiveStockBasicInfo>(text);
    read<RecSeStockProfile>(text);
    read<ReceiveTimerListData>(text);
    read<ReceiveTransactionDataList>(text);
    read<ResponseListDataTemplate<ReceiveKLineData>>(text);
    read<ResponseListDataTemplate<ReceiveStockSort>>(text);
    read<ResponseListDataTemplate<ReceiveOptionStockData>>(text);
    read<ResponseListDataTemplate<ReceiveNewsData>>(text);
    read<ReceiveSoption>(text);
    read<ReceiveTradeCalendar>(text);
    read<ReceiveAreaInfoDataLs>(text);
    read<ReceiveConditionData>(text);
    read<AppEntrustResponseData>(text);
    read<AppHistoryOverResponseData>(text);
    read<ReceiveUserMoneyInfo>(text);
    read<RespExchangeState>(text);
    read<ReveiveOmsErrorMessage>(text);
    double rate = 0;
    read<ResSendExchangeRate>(text).rate(0, rate);
    read<ReceTradePassword>(text).passwordState(0);
    read<ReceiveSoptionDate>(text).firstMaturityAfter(QDate(2024, 7, 1), 6);
    ResponseJsonTemplate<ReceiveTerminalHeader, ReceiveNomalHeader> device;
    device.readAnswer(text);
    return 0;
}
