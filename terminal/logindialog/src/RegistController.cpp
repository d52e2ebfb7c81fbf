#include <SarvikLoglinDilog/RegistController.h>

#include <SarvikBLL/UserService.h>
#include <SarvikBLL/Utility.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/SendModifyPasswdData.h>
#include <SarvikCommon/SendRegistData.h>
#include <SarvikCore/QMD5Helper.h>
#include <SharedGlobals/LTranslater.h>

namespace {

bool report(RegistController* self, const ReceiveNomalHeader& header, int successText)
{
    if (header.response_code != 0) {
        emit self->sendMessage(false, Utility::getErrorMassage(header.response_code, header.error_message));
        return false;
    }
    if (successText >= 0) emit self->sendMessage(true, LTranslater::getTranstext(successText));
    return true;
}

} // namespace

bool RegistController::requestVerifyCode(const QString& phone, int type, QString areaCode, QString areaId)
{
    ReceiveNomalHeader header;
    UserService::requstVerifyCode(header, phone, type, areaCode, areaId, 1);
    return report(this, header, 47);
}

bool RegistController::regist(const QString& phone, const QString& password, const QString& verifyCode,
                              const QString& areaCode, int type)
{
    SendRegistData data;
    data.mobile_phone_number = phone;
    data.user_type = type;
    data.phone_verify_code = verifyCode;
    QMD5Helper::MD5Encode(password, data.user_password);
    data.area_country_code = areaCode;
    data.install_type = QStringLiteral("1");
    ReceiveNomalHeader header;
    UserService::requstRegist(header, &data, 1);
    return report(this, header, 48);
}

bool RegistController::resetPassword(const QString& phone, const QString& password, const QString& verifyCode,
                                     const QString& areaCode, int type)
{
    if (!checkVerifyCode(phone, verifyCode)) return false;
    SendModifyPasswdData data;
    data.mobile_phone_number = phone;
    QMD5Helper::MD5Encode(password, data.user_password);
    data.user_type = type;
    data.area_country_code = areaCode;
    ReceiveNomalHeader header;
    UserService::requstResetPasswd(header, &data, areaCode, 1);
    return report(this, header, 49);
}

bool RegistController::checkVerifyCode(const QString& phone, const QString& verifyCode)
{
    ReceiveNomalHeader header;
    UserService::reqCheckVerifyCode(header, phone, verifyCode, 1);
    return report(this, header, -1);
}
