#include <SarvikBLL/AppTradingChannel.h>

#include <SarvikBLL/AccountService.h>

#include <SarvikCommon/AppCancelConditionRequestData.h>

#include <QV/Base/Common/LogMacros.h>

#include <QElapsedTimer>

namespace {

const char* const kLog = "";

bool failed(const IJsonSerialize& answer) { return answer.postResult != 0; }

// A cancel whose request did not complete reports that, not whatever its unread header holds.
void markTransportFailure(ReceiveNomalHeader& header)
{
    header.response_code = AppTradingChannel::kTransportFailed;
    header.error_message.clear();
}

void logAnswer(const char* query, const ReceiveNomalHeader& header)
{
    if (header.response_code == 0) {
        QV_LOG_INFO(kLog, "%s answer code: 0", query);
        return;
    }
    QV_LOG_ERROR(kLog, "%s answer code: %d, message: %s", query, header.response_code,
                 header.error_message.toUtf8().constData());
}

// A refused history query may only have found the web trade session gone (the server was
// restarted, or dropped it): the kept trade login is posted again and, when the server takes
// it, the caller asks once more. True when it should.
bool refusedOnce(const char* query, const ReceiveNomalHeader& header)
{
    logAnswer(query, header);
    if (header.response_code == 0) return false;
    QVector<QString> renewed(3);
    AccountService::renewTradeLogin(renewed);
    if (renewed[0] != QLatin1String("0") || renewed[1] != QLatin1String("0")) {
        QV_LOG_ERROR(kLog, "%s trade session not renewed: transport %s, code %s, message: %s", query,
                     renewed[0].toUtf8().constData(), renewed[1].toUtf8().constData(),
                     renewed[2].toUtf8().constData());
        return false;
    }
    QV_LOG_INFO(kLog, "%s trade session renewed; asking again", query);
    return true;
}

} // namespace

AppTradingChannel::AppTradingChannel(QObject* parent) : QObject(parent) {}

AppTradingChannel::~AppTradingChannel() = default;

void AppTradingChannel::slotLoadOms()
{
    if (stopped()) return;
    AccountService::getOmsErrorMessage();
}

void AppTradingChannel::SlotGetEntrust(AppEntrustRequestData& request)
{
    if (stopped()) return;
    EntrustAnswer answer;
    QElapsedTimer clock;
    clock.start();
    QV_LOG_INFO(kLog, "start getDepute");
    AccountService::GetEntrustData(request, answer);
    QV_LOG_INFO(kLog, "end getDepute : %d ms", static_cast<int>(clock.elapsed()));
    if (failed(answer)) {
        QV_LOG_ERROR(kLog, "getDepute timeOut");
        return;
    }
    emit sigRespEntrust(answer);
}

void AppTradingChannel::SlotCancelOrder(AppCancelOrderRequestData& request, QString& text)
{
    if (stopped()) return;
    EmptyAnswer answer;
    QElapsedTimer clock;
    clock.start();
    QV_LOG_INFO(kLog, "start stockOrderCancel");
    AccountService::SetCancelOrder(request, answer);
    QV_LOG_INFO(kLog, "end stockOrderCancel : %d ms", static_cast<int>(clock.elapsed()));
    if (failed(answer)) {
        QV_LOG_ERROR(kLog, "stockOrderCancel timeOut");
        markTransportFailure(answer.header);
    }
    emit sigRespCancelOrder(answer, text);
}

void AppTradingChannel::SlotGetHistoryEntrust(AppEntrustRequestData& request)
{
    if (stopped()) return;
    EntrustAnswer answer;
    QElapsedTimer clock;
    clock.start();
    QV_LOG_INFO(kLog, "start HistoryEntrust");
    AccountService::GetEntrustData(request, answer);
    QV_LOG_INFO(kLog, "end HistoryEntrust : %d ms", static_cast<int>(clock.elapsed()));
    if (failed(answer)) {
        QV_LOG_ERROR(kLog, "HistoryEntrust timeOut");
        return;
    }
    if (!stopped() && refusedOnce("HistoryEntrust", answer.header)) {
        answer = EntrustAnswer();
        AccountService::GetEntrustData(request, answer);
        if (failed(answer)) {
            QV_LOG_ERROR(kLog, "HistoryEntrust timeOut");
            return;
        }
        logAnswer("HistoryEntrust", answer.header);
    }
    emit sigRespHistoryEntrust(answer);
}

void AppTradingChannel::SlotGetHistoryOver(AppHistoryOverRequestData& request)
{
    if (stopped()) return;
    HistoryOverAnswer answer;
    QElapsedTimer clock;
    clock.start();
    QV_LOG_INFO(kLog, "start getExchangeDetail");
    AccountService::GetHistoryOverData(request, answer);
    QV_LOG_INFO(kLog, "end getExchangeDetail : %d ms", static_cast<int>(clock.elapsed()));
    if (failed(answer)) {
        QV_LOG_ERROR(kLog, "getExchangeDetail timeOut");
        return;
    }
    if (!stopped() && refusedOnce("getExchangeDetail", answer.header)) {
        answer = HistoryOverAnswer();
        AccountService::GetHistoryOverData(request, answer);
        if (failed(answer)) {
            QV_LOG_ERROR(kLog, "getExchangeDetail timeOut");
            return;
        }
        logAnswer("getExchangeDetail", answer.header);
    }
    emit sigRespHistoryOver(answer);
}

void AppTradingChannel::SlotTradeLogin(QString& account, QString& password, QString& verifyCode)
{
    if (stopped()) return;
    QVector<QString> result(4);
    AccountService::login(account, password, verifyCode, result);
    result[3] = QStringLiteral("tradeLogin");
    emit SigLoginR(result);
}

void AppTradingChannel::SlotTradeLogin(QString& account, QString& password, QString& verifyCode, quint64 request)
{
    if (stopped()) return;
    QVector<QString> result(4);
    AccountService::login(account, password, verifyCode, result);
    result.resize(4);
    result[3] = QStringLiteral("tradeLogin");
    result.append(QString::number(request));
    emit SigLoginR(result);
}

void AppTradingChannel::SlotSms(QString phone, QString area)
{
    if (stopped()) return;
    QVector<QString> result(4);
    AccountService::getSmsVerifyCodeByFundsAccount(phone, area, result);
    result[3] = QStringLiteral("getSmsVerifyCode");
    emit SigSmsR(result);
}

void AppTradingChannel::SlotBind(QString account, QString tradeAdapter, QString phone, QString verifyCode)
{
    if (stopped()) return;
    QVector<QString> result(4);
    AccountService::GetBindInfo(account, tradeAdapter, phone, verifyCode, result);
    result[3] = QStringLiteral("bindTradeUserDevice");
    emit SigBindR(result);
}

void AppTradingChannel::SlotPicture(QString account, QString tradeAdapter)
{
    if (stopped()) return;
    QVector<QString> result(4);
    AccountService::GetTradePinPic(account, tradeAdapter, result);
    result[3] = QStringLiteral("getTradeVerifyCode");
    emit SigPictureR(result);
}

void AppTradingChannel::SlotTradeAlterPassword(QString& account, QString& oldPassword, QString& newPassword,
                                               QString& verifyCode)
{
    if (stopped()) return;
    EmptyAnswer answer;
    AccountService::AlterAccountPassword(account, oldPassword, newPassword, verifyCode, answer);
    emit SigAlterPasswordR(answer);
}

void AppTradingChannel::SlotPictureVerifyCode(QString& account, QString& tradeAdapter)
{
    if (stopped()) return;
    QVector<QString> result(3);
    AccountService::GetTradePinPic(account, tradeAdapter, result);
    result.resize(3);
    emit SigPictureVerifyCodeR(result);
}

void AppTradingChannel::SlotGetServerTimeR()
{
    if (stopped()) return;
    EmptyAnswer answer;
    AccountService::GetServerTime(answer);
    if (answer.header.response_code == kTransportFailed) return;
    emit SigGetServerTimeR(answer.header.system_time);
}

void AppTradingChannel::slotCancelConditon(QString& conditionOrderId)
{
    if (stopped()) return;
    EmptyAnswer answer;
    AppCancelConditionRequestData request;
    AppCancelOrderRequestData_Node node;
    node.order_seq = conditionOrderId;
    // The condition form of the request carries the id under its own key.
    node.condition_order_seq = conditionOrderId;
    request.seqs.append(node);
    QElapsedTimer clock;
    clock.start();
    QV_LOG_INFO(kLog, "start stockCancelConditon");
    AccountService::SetCancelCondition(request, answer);
    QV_LOG_INFO(kLog, "end stockCancelConditon : %d ms", static_cast<int>(clock.elapsed()));
    if (failed(answer)) {
        QV_LOG_ERROR(kLog, "stockCancelConditon timeOut");
        markTransportFailure(answer.header);
    }
    ReceiveNomalHeader header = answer.header;
    emit sigRespCancelCondition(header, conditionOrderId);
}

void AppTradingChannel::firstSetPwd(QString password)
{
    if (stopped()) return;
    QVector<QString> result(3);
    AccountService::setTransPwd(password, result);
    result.resize(3);
    emit sigTransPwd(result);
}
