#pragma once

#include <SarvikBLL/Export.h>

#include <QPair>
#include <QString>

class AppUserHighPowerResponse;
class AppUserOptionPowerResponse;
class ReceiveNomalHeader;
class ReceiveVersionData;
class SendModifyPasswdData;
class SendNormalHeader;
class SendRegistData;
template <typename Header, typename Body> class ResponseJsonTemplate;

// The user web API: login, device report, logout, SMS codes, registration, password reset,
// version, valid-user check, quote rights and the user code. Each operation is one blocking
// request on the calling thread (any thread); what lasts is stored in SystemSingleton.
// Requests that carry the login hash or the stored header go only to "https://" hosts.
class SARVIKBLL_API UserService {
public:
    UserService() = delete;

    // The response code; on 0 the login data and the stored header are kept. The user code
    // is asked for only after a successful login.
    static int Login(const QString& userName, const QString& password, const QString& areaCode, int userType);
    // The response code (-99999 when nothing was read); on 0 the key code is kept.
    static int GetTerminal(int userType);
    static void LoginOut();
    static void requstVerifyCode(ReceiveNomalHeader& result, const QString& phone, int type, QString areaCountryCode,
                                 QString areaId, int userType);
    static void reqCheckVerifyCode(ReceiveNomalHeader& result, const QString& phone, const QString& code, int userType);
    static void requstRegist(ReceiveNomalHeader& result, const SendRegistData* data, int userType);
    static void requstResetPasswd(ReceiveNomalHeader& result, const SendModifyPasswdData* data, QString areaCode,
                                  int userType);
    static void getVersion(ResponseJsonTemplate<ReceiveNomalHeader, ReceiveVersionData>& response);
    static QPair<int, QString> getVaildUser(const QString& userName, const QString& password, const QString& areaCode,
                                            int userType);
    // Hands over the answer record whatever the outcome; true when the server's answer was read.
    static bool getUserHighPower(const SendNormalHeader& header, AppUserHighPowerResponse& rights);
    static void getUserOptionPower(const SendNormalHeader& header, AppUserOptionPowerResponse& rights);
    static void getUserCode(const QString& phone);

    // The login hash: upper-case MD5 of userName, the password's upper-case MD5 and the time.
    static QString loginHash(const QString& userName, const QString& password, qint64 systemTime);
};
