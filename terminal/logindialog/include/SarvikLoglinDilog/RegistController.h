#pragma once

#include <SarvikLoglinDilog/Export.h>

#include <QObject>
#include <QString>

// The web requests of the registration and password-reset dialog. Each operation blocks its
// calling thread until the request has ended, emits sendMessage with the outcome before it
// returns, and returns whether the request succeeded. Passwords leave only as their MD5
// digest. Any thread (the dialog calls them off the GUI thread).
class SARVIKLOGLINDILOG_API RegistController : public QObject {
    Q_OBJECT
public:
    RegistController() = default;

    bool requestVerifyCode(const QString& phone, int type, QString areaCode, QString areaId);
    bool regist(const QString& phone, const QString& password, const QString& verifyCode, const QString& areaCode,
                int type);
    // The code is checked by the server first; a refused code ends the reset there.
    bool resetPassword(const QString& phone, const QString& password, const QString& verifyCode,
                       const QString& areaCode, int type);
    bool checkVerifyCode(const QString& phone, const QString& verifyCode);

signals:
    void sendMessage(bool isSuccess, QString errorMessage);
    void sendRegistMsg(bool isSuccess, QString errorMessage);
    void sendResetPwdMsg(bool isSuccess, QString errorMessage);
};
