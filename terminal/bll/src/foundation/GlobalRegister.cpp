// AppCancelOrderRequestData is the base of the condition-cancel request, so it cannot be final;
// the only destruction clang sees here is Qt's metatype helper destroying an object it made as
// exactly that type, which is sound.
#ifdef __clang__
#pragma clang diagnostic ignored "-Wdelete-non-abstract-non-virtual-dtor"
#endif

#include <SarvikBLL/GlobalRegister.h>

#include <SarvikBLL/AdpterUserStructBLL.h>
#include <SarvikBLL/LoginUserdll.h>
#include <SarvikBLL/MentStock.h>
#include <SarvikBLL/MetaTypeNames.h>
#include <SarvikBLL/QuoteInstrumentInfo.h>
#include <SarvikBLL/RTdata.h>
#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/TimerKLineSendData.h>
#include <SarvikBLL/quotedata/QuoteDataTypes.h>
#include <SarvikBLL/communication/LinkModelCache.h>

#include <KLineViewKit/ChartData.h>
#include <SarvikCommon/AppCancelOrderRequestData.h>
#include <SarvikCommon/AppEntrustRequestData.h>
#include <SarvikCommon/AppEntrustResponseData.h>
#include <SarvikCommon/AppHistoryOverRequestData.h>
#include <SarvikCommon/AppHistoryOverResponseData.h>
#include <SarvikCommon/OptionMarket.h>
#include <SarvikCommon/ReceiveAreaInfoData.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceivePositions_Positions.h>
#include <SarvikCommon/ReceiveResponseEmptData.h>
#include <SarvikCommon/ReceiveStockSort.h>
#include <SarvikCommon/ReceiveUserMoneyInfo_Assets.h>
#include <SarvikCommon/RequestEditOptionStockOrderList.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/SendKLineData.h>

#include <QList>
#include <QMap>
#include <QPair>
#include <QVector>

#include <vector>

// Records of other libraries that travel by name through this library's queued signals.
Q_DECLARE_METATYPE(EntrustDataArg)
Q_DECLARE_METATYPE(TimerDataKey)
Q_DECLARE_METATYPE(TimerData)
Q_DECLARE_METATYPE(ReceiveAreaInfoData)
Q_DECLARE_METATYPE(std::vector<ReceiveAreaInfoData>)
Q_DECLARE_METATYPE(ResponseListDataTemplate<ReceiveUserMoneyInfo_Assets>)
Q_DECLARE_METATYPE(ResponseListDataTemplate<ReceivePositions_Positions>)
Q_DECLARE_METATYPE(ResponseListDataTemplate<ReceiveStockSort>)
Q_DECLARE_METATYPE(RequestEditOptionStockOrderList)

namespace {
using AppEntrustAnswer = ResponseJsonTemplate<ReceiveNomalHeader, AppEntrustResponseData>;
using EmptyAnswer = ResponseJsonTemplate<ReceiveNomalHeader, ReceiveResponseEmptData>;
using HistoryAnswer = ResponseJsonTemplate<ReceiveNomalHeader, AppHistoryOverResponseData>;

// An alias name ("X&") of a type's own registration.
template <typename T>
void alias(const char* name)
{
    qMetaTypeId<T>();
    qRegisterMetaType<T>(name);
}
} // namespace

void GlobalRegister::TypeRegister()
{
    // Steps in ascending order; the types of subsystems that are not here yet register
    // themselves when they come.
    qMetaTypeId<StockSearch>();                                               // 3
    qMetaTypeId<QVector<StockSearch>>();  // the watch list's change signal
    qMetaTypeId<TimePointMap>();                                              // 4
    alias<TimerKLineSendData>("TimerKLineSendData&");                         // 5
    qMetaTypeId<QMap<QDateTime, QList<InformationNewsData>>>();               // 6
    qMetaTypeId<SendKLineData>();                                             // 7
    qMetaTypeId<QList<QDateTime>>();                                          // 8
    qMetaTypeId<EntrustDataArg>();                                            // 11
    qMetaTypeId<QList<QString>>();                                            // 12
    qMetaTypeId<Qt::SortOrder>();                                             // 13
    qMetaTypeId<Market::Quote::Exchange>();                                   // 14
    qMetaTypeId<QVector<LinkModel>>();                                        // 42
    qMetaTypeId<AdpterUserStruct>();                                          // 43
    alias<ReceiveAreaInfoData>("ReceiveAreaInfoData&");                       // 48
    alias<std::vector<ReceiveAreaInfoData>>("std::vector<ReceiveAreaInfoData>&");  // 49
    qMetaTypeId<ResponseListDataTemplate<ReceiveUserMoneyInfo_Assets>>();    // 52
    qMetaTypeId<ResponseListDataTemplate<ReceivePositions_Positions>>();     // 53
    alias<RequestEditOptionStockOrderList>("RequestEditOptionStockOrderList&");  // 56
    alias<std::vector<Market::Quote::InstrumentKey>>("std::vector<InstrumentKey>&");  // 58
    alias<QVector<QString>>("QVector<QString>&");                             // 59
    qRegisterMetaType<AppEntrustRequestData>("AppEntrustRequestData&");       // 60
    qRegisterMetaType<AppEntrustAnswer>("ResponseJsonTemplate<ReceiveNomalHeader, AppEntrustResponseData>&");  // 61
    qRegisterMetaType<AppCancelOrderRequestData>("AppCancelOrderRequestData&");  // 62
    qRegisterMetaType<EmptyAnswer>("ResponseJsonTemplate<ReceiveNomalHeader, ReceiveResponseEmptData>&");  // 63
    qRegisterMetaType<AppHistoryOverRequestData>("AppHistoryOverRequestData&");  // 64
    qRegisterMetaType<HistoryAnswer>("ResponseJsonTemplate<ReceiveNomalHeader, AppHistoryOverResponseData>&");  // 65
    qRegisterMetaType<ReceiveNomalHeader>("ReceiveNomalHeader&");             // 66
    alias<QVector<LoginUserData>>("QVector<LoginUserData>&");                 // 70
    alias<Market::Quote::InstrumentKey>("InstrumentKey&");                    // 74
    qRegisterMetaType<Market::QuoteDef::QuoteInstrumentInfo>("QuoteInstrumentInfo");  // 75
    alias<QMap<TimerDataKey, QMap<QDateTime, TimerData>>>("QMap<TimerDataKey, QMap<QDateTime, TimerData>>&");  // 77
    alias<std::vector<QDateTime>>("std::vector<QDateTime>&");                 // 78
    alias<QMap<QString, QPair<int, MentStock>>>("QMap<QString, QPair<int, MentStock>>&");  // 79
    alias<QList<QPair<int, MentStock>>>("QList<QPair<int, MentStock>>&");     // 80
    alias<ResponseListDataTemplate<ReceiveStockSort>>("ResponseListDataTemplate<ReceiveStockSort>&");  // 82
    alias<QList<QPair<QString, QString>>>("QList<QPair<QString, QString>>&"); // 83
    alias<QList<RTdata>>("QList<RTdata>&");                                   // 84
    alias<QMap<QString, RTdata>>("QMap<QString, RTdata>&");                   // 85
    alias<QList<OptionMarket>>("QList<OptionMarket>&");                       // 86
    registerQuoteDataTypes();

    // A queued connection looks each argument up by the spelling of the signal's own
    // signature; these signals spell their records otherwise than the names above.
    qRegisterMetaType<Market::QuoteDef::QuoteInstrumentInfo>("Market::QuoteDef::QuoteInstrumentInfo");
    alias<Market::Quote::InstrumentKey>("Market::Quote::InstrumentKey");
    alias<std::vector<Market::Quote::InstrumentKey>>("std::vector<Market::Quote::InstrumentKey>");
    qRegisterMetaType<AppEntrustAnswer>("EntrustAnswer&");
    qRegisterMetaType<HistoryAnswer>("HistoryOverAnswer&");
    qRegisterMetaType<EmptyAnswer>("EmptyAnswer&");
    alias<QString>("QString&");
}
