#include <SarvikBLL/UserService.h>

#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/WebCall.h>
#include <SarvikBLL/communication/CommunicationManager.h>

#include <PlatformOs/DeviceIdentity.h>

#include <SarvikCommon/AppUserHighPowerResponse.h>
#include <SarvikCommon/AppUserOptionPowerResponse.h>
#include <SarvikCommon/ReceiveLoginData.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveResponseEmptData.h>
#include <SarvikCommon/ReceiveTerminalHeader.h>
#include <SarvikCommon/ReceiveVersionData.h>
#include <SarvikCommon/ReqCheckVerfyCodeData.h>
#include <SarvikCommon/ReqSearchUserCode.h>
#include <SarvikCommon/RespSearchUserCode.h>
#include <SarvikCommon/SendLoginHeader.h>
#include <SarvikCommon/SendModifyPasswdData.h>
#include <SarvikCommon/SendNormalHeader.h>
#include <SarvikCommon/SendRegistData.h>
#include <SarvikCommon/SendRegistHeader.h>
#include <SarvikCommon/SendTerminalData.h>
#include <SarvikCommon/SendTerminalHeader.h>
#include <SarvikCommon/SendVerfyCodeData.h>
#include <SarvikCommon/SendVersionData.h>
#include <SarvikCore/QMD5Helper.h>

#include <QDateTime>

#include "WebServiceCommon.h"

using namespace WebServiceCommon;

namespace {



// imei, key code, version 1, the time and the client description, as every header built here.
template <typename H>
void fillHeader(H& h)
{
    h.imei = sys().getimei();
    h.key_code = sys().getkey_code();
    h.version = 1;
    h.system_time = now();
    h.setUa(sys().getUA());
}



} // namespace

QString UserService::loginHash(const QString& userName, const QString& password, qint64 systemTime)
{
    return md5(QStringLiteral("%1%2%3").arg(userName, md5(password), QString::number(systemTime)));
}

int UserService::Login(const QString& userName, const QString& password, const QString& areaCode, int userType)
{
    SendLoginHeader login;
    fillHeader(login);
    login.user_name = userName;
    login.area_code = areaCode;
    login.user_type = userType;

    SendNormalHeader stored;
    fillHeader(stored);
    stored.user_name = userName;
    stored.area_code = areaCode;
    stored.user_type = userType;

    login.auth_code = loginHash(login.user_name, password, login.system_time);
    stored.auth_code = login.auth_code;

    Answer<ReceiveLoginData> response;
    WebCall::httpPost(sys().getHttpHost(), QStringLiteral("/TorvexStock/auth/userlogin"),
                      RequestJsonTemplate<SendLoginHeader, ReceiveResponseEmptData>(login, ReceiveResponseEmptData()),
                      response);
    const int code = response.header.response_code;
    if (code == 0) {
        sys().setUserInfo(response.data);
        sys().setSendNormalHeader(stored);
        // The quote client authenticates and subscribes with the same identity.
        QuoteSessionInfo session;
        session.imei = sys().getimei().toStdString();
        session.keyCode = sys().getkey_code().toStdString();
        session.userId = std::to_string(response.data.user_info.user_id);
        session.version = sys().getUA().app_version.toStdString();
        CommunicationManager::getInstance().setSessionInfo(session);
        // Only the user who just logged in is looked up, never a name that was merely typed.
        getUserCode(userName);
    }
    return code;
}

int UserService::GetTerminal(int userType)
{
    SendTerminalHeader h(sys().getimei(), 1, userType, now(), sys().getUA());
    const PlatformOs::PlatformWords& words = PlatformOs::platformWords();
    SendTerminalData device;
    device.vender = QString::fromLatin1(words.deviceVendor);
    device.model = QString::fromLatin1(words.deviceModel);
    device.os = 1;
    device.os_version = QStringLiteral("6.1.7601.65536");
    device.imei = sys().getimei();
    device.imsi = sys().getimsi();
    device.screen_density = 320;
    device.screen_width = sys().getUA().width > 0 ? sys().getUA().width : 100;
    device.screen_height = 1080;

    ResponseJsonTemplate<ReceiveTerminalHeader, ReceiveResponseEmptData> response;
    WebCall::httpPost(sys().getHttpHost(), QStringLiteral("/TorvexStock/user/reportdeviceinfo"),
                      RequestJsonTemplate<SendTerminalHeader, SendTerminalData>(h, device), response);
    if (response.header.response_code == 0)
        sys().setkey_code(response.header.key_code);
    return response.header.response_code;
}

void UserService::LoginOut()
{
    // Nobody logged in (the program ends at its agreement or login form): no session to end,
    // and maybe no service address read yet.
    if (sys().getHeader().user_name.isEmpty() || sys().getHttpHost().isEmpty()) return;
    Answer<ReceiveResponseEmptData> response;
    WebCall::httpPost(sys().getHttpHost(), QStringLiteral("/TorvexStock/user/userlogout"),
                      RequestJsonTemplate<SendNormalHeader, ReceiveResponseEmptData>(sys().getHeader(),
                                                                                     ReceiveResponseEmptData()),
                      response);
}

void UserService::requstVerifyCode(ReceiveNomalHeader& result, const QString& phone, int type, QString areaCountryCode,
                                   QString areaId, int userType)
{
    SendRegistHeader h;
    fillHeader(h);
    h.user_name = phone;
    h.area_code = areaCountryCode;
    h.user_type = userType;
    SendVerfyCodeData d;
    d.area_id = areaId;
    d.area_country_code = areaCountryCode;
    d.mobile_phone_number = phone;
    d.type = type;
    Answer<ReceiveResponseEmptData> response;
    WebCall::httpPost(sys().getHttpHost(), QStringLiteral("/TorvexStock/user/sendverificationsms"),
                      RequestJsonTemplate<SendRegistHeader, SendVerfyCodeData>(h, d), response);
    result.response_code = response.header.response_code;
}

void UserService::reqCheckVerifyCode(ReceiveNomalHeader& result, const QString& phone, const QString& code, int)
{
    SendRegistHeader h;
    fillHeader(h);
    h.user_name = phone;
    h.user_type = 1;
    ReqCheckVerfyCodeData d;
    d.mobile_phone_number = phone;
    d.phone_verify_code = code;
    d.type = 1;
    Answer<ReceiveResponseEmptData> response;
    WebCall::httpPost(sys().getHttpHost(), QStringLiteral("/TorvexStock/user/checkverificationcode"),
                      RequestJsonTemplate<SendRegistHeader, ReqCheckVerfyCodeData>(h, d), response);
    result = response.header;
}

void UserService::requstRegist(ReceiveNomalHeader& result, const SendRegistData* data, int userType)
{
    SendRegistHeader h;
    fillHeader(h);
    h.area_code = data->area_country_code;
    h.user_type = userType;
    Answer<ReceiveResponseEmptData> response;
    WebCall::httpPost(sys().getHttpHost(), QStringLiteral("/TorvexStock/user/registeruser"),
                      RequestJsonTemplate<SendRegistHeader, SendRegistData>(h, *data), response);
    result.response_code = response.header.response_code;
}

void UserService::requstResetPasswd(ReceiveNomalHeader& result, const SendModifyPasswdData* data, QString areaCode,
                                    int userType)
{
    SendRegistHeader h;
    fillHeader(h);
    h.user_name = data->mobile_phone_number;
    h.area_code = areaCode;
    h.user_type = userType;
    Answer<ReceiveResponseEmptData> response;
    WebCall::httpPost(sys().getHttpHost(), QStringLiteral("/TorvexStock/user/updateuserpassword"),
                      RequestJsonTemplate<SendRegistHeader, SendModifyPasswdData>(h, *data), response);
    result.response_code = response.header.response_code;
}

void UserService::getVersion(ResponseJsonTemplate<ReceiveNomalHeader, ReceiveVersionData>& response)
{
    SendNormalHeader h;
    fillHeader(h);
    const bool beta = SettingSingleton::getInstance()->getVersions().contains(QStringLiteral("Beta"));
    h.setUaTrade(beta ? QStringLiteral("pc_beta_p") : QStringLiteral("pc_release_p"));
    h.user_type = 1;
    WebCall::httpPost(sys().getHttpHost(), QStringLiteral("/TorvexStock/user/getclientlastversioninfo"),
                      RequestJsonTemplate<SendNormalHeader, SendVersionData>(h, SendVersionData()), response);
}

QPair<int, QString> UserService::getVaildUser(const QString& userName, const QString& password, const QString& areaCode,
                                              int userType)
{
    SendLoginHeader login;
    fillHeader(login);
    login.user_name = userName;
    login.area_code = areaCode;
    login.user_type = userType;
    login.auth_code = loginHash(login.user_name, password, login.system_time);
    Answer<ReceiveResponseEmptData> response;
    WebCall::httpPost(sys().getHttpHost(), QStringLiteral("/TorvexStock/user/validUser"),
                      RequestJsonTemplate<SendLoginHeader, ReceiveResponseEmptData>(login, ReceiveResponseEmptData()),
                      response);
    return qMakePair(response.header.response_code, response.header.error_message);
}

bool UserService::getUserHighPower(const SendNormalHeader& header, AppUserHighPowerResponse& rights)
{
    Answer<AppUserHighPowerResponse> response;
    WebCall::httpPost(sys().getHttpHost(), QStringLiteral("/TorvexStock/stock/getLevel2PC"),
                      RequestJsonTemplate<SendNormalHeader, ReceiveResponseEmptData>(header, ReceiveResponseEmptData()),
                      response);
    rights = response.data;
    return response.header.response_code == 0;
}

void UserService::getUserOptionPower(const SendNormalHeader& header, AppUserOptionPowerResponse& rights)
{
    Answer<AppUserOptionPowerResponse> response;
    WebCall::httpPost(sys().getHttpHost(), QStringLiteral("/TorvexStock/layout/getUserRights"),
                      RequestJsonTemplate<SendNormalHeader, ReceiveResponseEmptData>(header, ReceiveResponseEmptData()),
                      response);
    if (response.header.response_code != 0)
        return;
    rights.is_buylv2 = response.data.is_buylv2;
    rights.is_buylv2_hk = response.data.is_buylv2_hk;
    rights.is_buylv2_us = response.data.is_buylv2_us;
}

void UserService::getUserCode(const QString& phone)
{
    ReqSearchUserCode d;
    d.phone_number = phone;
    Answer<RespSearchUserCode> response;
    WebCall::httpPost(sys().getAccountInfoHost(), QStringLiteral("/torvexaccount/account/getIDInfo"),
                      RequestJsonTemplate<SendNormalHeader, ReqSearchUserCode>(sys().getHeader(), d), response);
    if (response.header.response_code == 0)
        sys().setuser_code(response.data.id_info.id);
}
