#pragma once

#include <SarvikBLL/Export.h>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

class AppCancelConditionRequestData;
class AppCancelOrderRequestData;
class AppEntrustRequestData;
class AppEntrustResponseData;
class AppHistoryOverRequestData;
class AppHistoryOverResponseData;
class ReceiveNomalHeader;
class ReceiveResponseEmptData;
template <typename Header, typename Body> class ResponseJsonTemplate;

// The account and exchange web API: trade-account login with its codes, device binding,
// orders, history, cancellations, trade password, US condition types, market state, server
// time and the order system's error texts. Each operation is one blocking request on the
// calling thread (any thread). Result vectors get [transport code, response code, message].
// Password fields travel AES-protected, and only to "https://" hosts.
class SARVIKBLL_API AccountService {
public:
    AccountService() = delete;

    static void getSmsVerifyCodeByFundsAccount(QString phone, QString area, QVector<QString>& result);
    static void login(QString& account, QString& password, QString& verifyCode, QVector<QString>& result);
    static void login(QString account, QString password, QString tradeAdapter, QString type, QString verifyCode,
                      int& responseCode, int& transport);
    // Posts the kept trade login again, signed anew with the password hash it was signed with,
    // so a web trade session the server no longer has (it was restarted) is renewed without
    // asking the trader; the kept login is replaced only when the server takes it. Without a
    // kept login nothing is sent and the result's transport code is -1.
    static void renewTradeLogin(QVector<QString>& result);
    static void getUsConditionInfo();
    static void GetBindInfo(QString account, QString tradeAdapter, QString phone, QString verifyCode,
                            QVector<QString>& result);
    static void GetIsBind(QVector<QString>& result);
    static void GetEntrustData(AppEntrustRequestData& request,
                               ResponseJsonTemplate<ReceiveNomalHeader, AppEntrustResponseData>& response);
    static void GetHistoryOverData(AppHistoryOverRequestData& request,
                                   ResponseJsonTemplate<ReceiveNomalHeader, AppHistoryOverResponseData>& response);
    static void SetCancelOrder(AppCancelOrderRequestData& request,
                               ResponseJsonTemplate<ReceiveNomalHeader, ReceiveResponseEmptData>& response);
    static void SetCancelCondition(AppCancelConditionRequestData& request,
                                   ResponseJsonTemplate<ReceiveNomalHeader, ReceiveResponseEmptData>& response);
    static void GetTradePinPic(QString account, QString tradeAdapter, QVector<QString>& result);
    static void AlterAccountPassword(QString& account, QString& oldPassword, QString& newPassword, QString& verifyCode,
                                     ResponseJsonTemplate<ReceiveNomalHeader, ReceiveResponseEmptData>& response);
    static void GetServerTime(ResponseJsonTemplate<ReceiveNomalHeader, ReceiveResponseEmptData>& response);
    static void GetServerDateTime(qint64& serverTime);
    // True only when the server's answer was read and says a trade password is set (any status
    // but "5"); false when it says none is set and also when the request failed.
    static bool getUserPassword();
    // The same question with its three answers: 1 a trade password is set, 0 none yet, -1 the
    // request failed or the answer said neither.
    static int getUserPasswordState();
    static void setTransPwd(QString password, QVector<QString>& result);
    static void getExchangeState(QHash<int, QString>& states);
    static void getOmsErrorMessage();

    // The protected form of a password: Base64 of AES-128-CBC (PKCS#7) under the first 16
    // bytes of the key material as key and initialisation vector. Empty when the password is
    // longer than 239 bytes or the key material shorter than 16 bytes.
    static QString protectPassword(const QString& password, const QByteArray& keyMaterial);

private:
    static void pushVector(QVector<QString>& result, const ReceiveNomalHeader& header);
};
