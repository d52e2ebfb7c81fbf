#include <SarvikBLL/AccountService.h>

#include <SarvikBLL/AesCbc.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/WebCall.h>

#include <SarvikCommon/AppCancelConditionRequestData.h>
#include <SarvikCommon/AppCancelOrderRequestData.h>
#include <SarvikCommon/AppEntrustRequestData.h>
#include <SarvikCommon/AppEntrustResponseData.h>
#include <SarvikCommon/AppHistoryOverRequestData.h>
#include <SarvikCommon/AppHistoryOverResponseData.h>
#include <SarvikCommon/AppTradePinRequestData.h>
#include <SarvikCommon/AppTradePinResponseData.h>
#include <SarvikCommon/FirstSetTradePwd.h>
#include <SarvikCommon/ReceTradePassword.h>
#include <SarvikCommon/ReceiveConditionData.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveResponseEmptData.h>
#include <SarvikCommon/RecieveAppTradingLogingData.h>
#include <SarvikCommon/RespExchangeState.h>
#include <SarvikCommon/ReveiveOmsErrorMessage.h>
#include <SarvikCommon/ReceviceAcountLoginData.h>
#include <SarvikCommon/SearchTradePwd.h>
#include <SarvikCommon/SendACountVerfyData.h>
#include <SarvikCommon/SendAcountLoginData.h>
#include <SarvikCommon/SendAppTradingAlterPasswordData.h>
#include <SarvikCommon/SendAppTradingLogingData.h>
#include <SarvikCommon/SendBindInfo.h>
#include <SarvikCommon/SendNullData.h>
#include <SarvikCommon/SendUsCondition.h>
#include <SarvikCore/QMD5Helper.h>

#include <QV/Base/Common/Log.h>
#include <SharedGlobals/OmsErrorMessage.h>

#include <QDateTime>

#include <cstring>
#include <vector>

#include "WebServiceCommon.h"

#include <SarvikCore/WebBasisAPI.h>

using namespace WebServiceCommon;

namespace {

const char* const kTradeAdapter = "Vozud1";
// Filler of the web login's key material; the server uses the same.
const char* const kWebLoginFiller = "0000000000000000";





// Over the HTTPS host (H) or the account host (A): always the logged TLS call.
template <typename Data, typename Response>
void postTls(const QString& host, const char* path, const SendNormalHeader& header, const Data& data, Response& response)
{
    WebCall::httpsPost(host, QLatin1String(path), RequestJsonTemplate<SendNormalHeader, Data>(header, data), response);
}

// The short signature: MD5 of the header's own user name and time.
SendNormalHeader signedUserHeader()
{
    SendNormalHeader h = sys().getHeader();
    h.auth_code = md5(h.user_name + QString::number(h.system_time));
    return h;
}

// A new time, user_password = MD5 of the password, auth_code over name, that and the time.
void signWithPassword(SendNormalHeader& h, const QString& password)
{
    h.system_time = now();
    h.user_password = md5(password);
    h.auth_code = md5(h.user_name + h.user_password + QString::number(h.system_time));
}

AppTradingLogingData tradeLogin()
{
    QMutexLocker lock(&sys().tradeLock);
    return sys().tradeLoginData;
}

SendNormalHeader tradeHeader()
{
    QMutexLocker lock(&sys().tradeLock);
    return sys().tradeHeader;
}

QByteArray twice(const QString& account)
{
    return (account + account).toUtf8();
}

QString lastEight(const QString& text)
{
    return text.size() > 8 ? text.right(8) : text;
}

// The envelope's transport outcome, where the header's own stays 0: "0" when the exchange took
// place, else why it failed: libcurl's code (28 no answer in time, 60 the server's identity not
// verified), or -1.
QString transportText(const IJsonSerialize& response)
{
    if (transportCode(response) == 0) return QStringLiteral("0");
    const int why = WebBasisAPI::lastPostError();
    return QString::number(why > 0 ? why : -1);
}

void accountError(const std::string& message)
{
    if (QV::Base::Common::Log::isErrorEnabled(""))
        QV::Base::Common::Log::error("", "AccountService", __func__, __LINE__, message);
}

} // namespace

QString AccountService::protectPassword(const QString& password, const QByteArray& keyMaterial)
{
    QByteArray plain = password.toUtf8();
    if (plain.size() > 239) {
        plain.fill('\0');
        return QString();
    }
    // Key material shorter than 16 bytes is filled with "0" characters, as the server does.
    unsigned char key[16];
    std::memset(key, '0', sizeof key);
    std::memcpy(key, keyMaterial.constData(), static_cast<std::size_t>(std::min<int>(keyMaterial.size(), 16)));
    std::vector<unsigned char> input(static_cast<std::size_t>(plain.size()) + 1);
    input[0] = static_cast<unsigned char>(plain.size());
    std::memcpy(input.data() + 1, plain.constData(), static_cast<std::size_t>(plain.size()));
    std::vector<unsigned char> cipher = aesCbcEncrypt(key, key, input.data());
    // The clear text and the key live no longer than this call.
    std::fill(input.begin(), input.end(), 0);
    plain.fill('\0');
    std::memset(key, 0, sizeof key);
    if (cipher.size() < 17 || cipher[0] == 0 || cipher.size() != static_cast<std::size_t>(cipher[0]) + 1)
        return QString();
    const QByteArray bytes(reinterpret_cast<const char*>(cipher.data() + 1), static_cast<int>(cipher.size() - 1));
    return QString::fromLatin1(bytes.toBase64());
}

void AccountService::pushVector(QVector<QString>& result, const ReceiveNomalHeader& header)
{
    if (result.size() < 3)
        result.resize(3);
    result[0] = QString::number(transportCode(header));
    result[1] = QString::number(header.response_code);
    result[2] = header.error_message;
}

void AccountService::getSmsVerifyCodeByFundsAccount(QString phone, QString area, QVector<QString>& result)
{
    SendACountVerfyData d;
    d.phone_number = phone;
    d.phone_area = area;
    Answer<ReceiveResponseEmptData> response;
    postTls(sys().getHttpsHost(), "/exchange/getSmsVerifyCode", signedUserHeader(), d, response);
    pushVector(result, response.header);
    result[0] = transportText(response);
}

void AccountService::login(QString& account, QString& password, QString& verifyCode, QVector<QString>& result)
{
    SendNormalHeader h = sys().getHeader();
    signWithPassword(h, password);

    AppTradingLogingData record;
    record.password = protectPassword(password, twice(account));
    record.account = account;
    record.type = QStringLiteral("0");
    record.trade_adapter = QLatin1String(kTradeAdapter);

    SendAppTradingLogingData d;
    d.random = now();
    d.verify_code = verifyCode;
    d.login = record;

    Answer<RecieveAppTradingLogingData> response;
    if (record.password.isEmpty()) {
        accountError("trade login: the password cannot be protected");
    } else {
        postTls(sys().getHttpsHost(), "/auth/loginauthorization", h, d, response);
    }
    pushVector(result, response.header);
    result[0] = transportText(response);
    if (response.header.response_code != 0)
        return;
    record.type = response.data.funds_info.type;
    QMutexLocker lock(&sys().tradeLock);
    sys().tradeLoginData = record;
    sys().tradeHeader = h;
}

void AccountService::renewTradeLogin(QVector<QString>& result)
{
    AppTradingLogingData record;
    QString passwordHash;
    {
        QMutexLocker lock(&sys().tradeLock);
        record = sys().tradeLoginData;
        passwordHash = sys().tradeHeader.user_password;
    }
    if (result.size() < 3)
        result.resize(3);
    if (record.password.isEmpty() || passwordHash.isEmpty()) {
        result[0] = QStringLiteral("-1");
        result[1] = QString();
        result[2] = QString();
        return;
    }
    SendNormalHeader h = sys().getHeader();
    h.system_time = now();
    h.user_password = passwordHash;
    h.auth_code = md5(h.user_name + h.user_password + QString::number(h.system_time));
    // The kept record carries the account type the server answered; a login sends "0".
    record.type = QStringLiteral("0");
    SendAppTradingLogingData d;
    d.random = now();
    d.login = record;
    Answer<RecieveAppTradingLogingData> response;
    postTls(sys().getHttpsHost(), "/auth/loginauthorization", h, d, response);
    pushVector(result, response.header);
    result[0] = transportText(response);
    if (transportCode(response) != 0 || response.header.response_code != 0)
        return;
    record.type = response.data.funds_info.type;
    QMutexLocker lock(&sys().tradeLock);
    sys().tradeLoginData = record;
    sys().tradeHeader = h;
}

void AccountService::login(QString account, QString password, QString tradeAdapter, QString type, QString verifyCode,
                           int& responseCode, int& transport)
{
    SendAcountLoginData d;
    const QByteArray material = (account + tradeAdapter + QLatin1String(kWebLoginFiller)).toUtf8().left(16);
    d.login.password = protectPassword(password, material);
    d.login.account = account;
    d.login.trade_adapter = tradeAdapter;
    d.login.type = type;
    d.verify_code = verifyCode;
    d.client_id = QStringLiteral("h5");
    Answer<ReceviceAcountLoginData> response;
    postTls(sys().getHttpsHost(), "/exchangeweb/login", signedUserHeader(), d, response);
    responseCode = response.header.response_code;
    transport = transportCode(response);
}

void AccountService::getUsConditionInfo()
{
    Answer<ReceiveConditionData> response;
    postTls(sys().getHttpsHost(), "/exchange/getTradeType", sys().getHeader(), SendUsCondition(), response);
    if (response.header.response_code != 0)
        return;
    QMap<QString, ReceiveConditionData_data> map;
    for (const ReceiveConditionData_data& entry : response.data.trade_types)
        map[entry.condition_key] = entry;
    sys().setUsConditonmap(map);
}

void AccountService::GetBindInfo(QString account, QString tradeAdapter, QString phone, QString verifyCode,
                                 QVector<QString>& result)
{
    SendBindInfo d;
    d.login.account = account;
    d.login.trade_adapter = tradeAdapter;
    d.phone_number = phone;
    d.verify_code = verifyCode;
    d.type = QStringLiteral("1");
    Answer<ReceiveResponseEmptData> response;
    postTls(sys().getHttpsHost(), "/exchange/bindTradeUserDevice", sys().getHeader(), d, response);
    pushVector(result, response.header);
    result[0] = transportText(response);
}

namespace {
SendBindInfo checkDeviceRecord()
{
    SendBindInfo d;
    d.login.account = sys().getFoundsAccount();
    d.login.trade_adapter = QLatin1String(kTradeAdapter);
    return d;
}
} // namespace

void AccountService::GetIsBind(QVector<QString>& result)
{
    Answer<ReceiveResponseEmptData> response;
    postTls(sys().getHttpsHost(), "/exchange/checkDevice", sys().getHeader(), checkDeviceRecord(), response);
    pushVector(result, response.header);
    result[0] = transportText(response);
}

void AccountService::GetEntrustData(AppEntrustRequestData& request,
                                    ResponseJsonTemplate<ReceiveNomalHeader, AppEntrustResponseData>& response)
{
    request.login = tradeLogin();
    postTls(sys().getHttpsHost(), "/exchange/getDepute", tradeHeader(), request, response);
}

void AccountService::GetHistoryOverData(AppHistoryOverRequestData& request,
                                        ResponseJsonTemplate<ReceiveNomalHeader, AppHistoryOverResponseData>& response)
{
    request.login = tradeLogin();
    postTls(sys().getHttpsHost(), "/exchange/getExchangeDetail", tradeHeader(), request, response);
}

void AccountService::SetCancelOrder(AppCancelOrderRequestData& request,
                                    ResponseJsonTemplate<ReceiveNomalHeader, ReceiveResponseEmptData>& response)
{
    request.login = tradeLogin();
    postTls(sys().getHttpsHost(), "/exchange/stockOrderCancel", tradeHeader(), request, response);
}

void AccountService::SetCancelCondition(AppCancelConditionRequestData& request,
                                        ResponseJsonTemplate<ReceiveNomalHeader, ReceiveResponseEmptData>& response)
{
    request.login = tradeLogin();
    postTls(sys().getHttpsHost(), "/condition/cancelConditionOrder", tradeHeader(), request, response);
}

void AccountService::GetTradePinPic(QString account, QString tradeAdapter, QVector<QString>& result)
{
    AppTradePinRequestData d;
    d.login.account = account;
    d.login.trade_adapter = tradeAdapter;
    Answer<AppTradePinResponseData> response;
    postTls(sys().getHttpsHost(), "/exchange/getTradeVerifyCode", sys().getHeader(), d, response);
    if (result.size() < 3)
        result.resize(3);
    result[0] = QString::number(transportCode(response.header));
    result[1] = QString::number(response.header.response_code);
    result[2] = response.data.verify_code;
}

void AccountService::AlterAccountPassword(QString& account, QString& oldPassword, QString& newPassword,
                                          QString& verifyCode,
                                          ResponseJsonTemplate<ReceiveNomalHeader, ReceiveResponseEmptData>& response)
{
    SendNormalHeader h = tradeHeader();
    signWithPassword(h, QString());
    h.user_name = sys().getuser_name();
    h.user_type = 1;
    h.key_code = sys().getkey_code();
    h.setUa(sys().getUA());
    h.version = 1;
    h.imei = sys().getimei();
    // The area the user logged in with; "+86" only when the login record carries none.
    const QString area = sys().getUserInfo().user_info.area_country_code;
    h.area_code = area.isEmpty() ? QStringLiteral("+86") : area;

    const QString oldProtected = protectPassword(oldPassword, twice(account));
    SendAppTradingAlterPasswordData d;
    d.old_password = oldProtected;
    d.new_password = newPassword.isEmpty() ? QString() : protectPassword(newPassword, twice(account));
    d.password_type = QStringLiteral("1");
    d.verify_code = verifyCode;
    d.login = tradeLogin();
    d.login.account = account;
    d.login.password = oldProtected;
    d.login.type = QStringLiteral("0");
    d.login.trade_adapter = QLatin1String(kTradeAdapter);
    postTls(sys().getHttpsHost(), "/user/alterAccountPassword", h, d, response);
    if (response.header.response_code != 0 && QV::Base::Common::Log::isErrorEnabled(""))
        QV::Base::Common::Log::error("", "AccountService", __func__, __LINE__,
                                    QV::Base::Common::Log::format("AlterAccountPassword: account=%s response_code=%d",
                                                                  account.toUtf8().constData(),
                                                                  response.header.response_code));
}

void AccountService::GetServerTime(ResponseJsonTemplate<ReceiveNomalHeader, ReceiveResponseEmptData>& response)
{
    postTls(sys().getHttpsHost(), "/exchange/checkDevice", sys().getHeader(), checkDeviceRecord(), response);
    if (response.header.response_code == 0) return;
    // The request's code answers whether this computer is bound to the funds account, and an
    // answer carries the server's time either way: only a request without a readable answer
    // failed. A computer not yet bound is asked every 30 s, so its code is a note, not an error.
    if (transportCode(response) == 0 && response.header.response_code != -99999) {
        if (QV::Base::Common::Log::isInfoEnabled(""))
            QV::Base::Common::Log::info("", "AccountService", __func__, __LINE__,
                                        QV::Base::Common::Log::format("GetServerTime: response_code=%d",
                                                                      response.header.response_code));
        return;
    }
    if (QV::Base::Common::Log::isErrorEnabled(""))
        QV::Base::Common::Log::error("", "AccountService", __func__, __LINE__,
                                    QV::Base::Common::Log::format("GetServerTime: response_code=%d",
                                                                  response.header.response_code));
}

void AccountService::GetServerDateTime(qint64& serverTime)
{
    ResponseJsonTemplate<ReceiveNomalHeader, ReceiveResponseEmptData> response;
    GetServerTime(response);
    if (transportCode(response) == 0 && response.header.system_time > 0 && response.header.system_time < 9.2e18)
        serverTime = static_cast<qint64>(response.header.system_time);
}

bool AccountService::getUserPassword()
{
    // Only an answer that says a password is set counts; a failed request is no "yes".
    return getUserPasswordState() == ReceTradePassword::PasswordSet;
}

int AccountService::getUserPasswordState()
{
    SearchTradePwd d;
    d.phone = sys().getuser_name();
    Answer<ReceTradePassword> response;
    postTls(sys().getHttpsAccount(), "/torvexaccount/account/getFundsAccountV3", sys().getHeader(), d, response);
    return response.data.passwordState(response.header.response_code);
}

void AccountService::setTransPwd(QString password, QVector<QString>& result)
{
    FirstSetTradePwd d;
    d.phone_number = sys().getuser_name();
    d.trans_pwd = protectPassword(password, (lastEight(sys().getuser_name()) + lastEight(sys().getuser_code())).toUtf8());
    password.fill(QChar(0));
    Answer<ReceiveResponseEmptData> response;
    if (!d.trans_pwd.isEmpty())
        postTls(sys().getHttpsAccount(), "/torvexaccount/account/setPassV3", sys().getHeader(), d, response);
    pushVector(result, response.header);
    result[0] = transportText(response);
}

void AccountService::getExchangeState(QHash<int, QString>& states)
{
    states.clear();
    Answer<RespExchangeState> response;
    WebCall::httpPost(sys().getHttpHost(), QStringLiteral("/TorvexStock/stock/getStockTimeStatus"),
                      RequestJsonTemplate<SendNormalHeader, ReceiveResponseEmptData>(sys().getHeader(),
                                                                                     ReceiveResponseEmptData()),
                      response);
    if (response.header.response_code != 0)
        return;
    states[0] = response.data.A.info;
    states[1] = response.data.HK.info;
    states[2] = response.data.US.info;
    QMap<int, int> map;
    map[0] = response.data.A.timeStatus;
    map[1] = response.data.HK.timeStatus;
    map[2] = response.data.US.timeStatus;
    sys().setTradeStateMap(map);
}

void AccountService::getOmsErrorMessage()
{
    Answer<ReveiveOmsErrorMessage> response;
    WebCall::httpPost(sys().getHttpHost(), QStringLiteral("/TorvexStock/layout/getErrorMsgConfig"),
                      RequestJsonTemplate<SendNormalHeader, SendNullData>(sys().getHeader(), SendNullData()), response);
    if (response.header.response_code != 0)
        return;
    for (const OErrorMessage& e : response.data.item)
        OmsErrorMessage::loadData(e.keyName, e.valueName);
}
