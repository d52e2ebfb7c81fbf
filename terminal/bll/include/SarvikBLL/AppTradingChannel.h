#pragma once

#include <SarvikBLL/Export.h>

#include <SarvikCommon/AppCancelOrderRequestData.h>
#include <SarvikCommon/AppEntrustRequestData.h>
#include <SarvikCommon/AppEntrustResponseData.h>
#include <SarvikCommon/AppHistoryOverRequestData.h>
#include <SarvikCommon/AppHistoryOverResponseData.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveResponseEmptData.h>
#include <SarvikCommon/ResponseJsonTemplate.h>

#include <QObject>
#include <QString>
#include <QVector>

using EntrustAnswer = ResponseJsonTemplate<ReceiveNomalHeader, AppEntrustResponseData>;
using HistoryOverAnswer = ResponseJsonTemplate<ReceiveNomalHeader, AppHistoryOverResponseData>;
using EmptyAnswer = ResponseJsonTemplate<ReceiveNomalHeader, ReceiveResponseEmptData>;

// The trading pages' calls of the account web API, run off the GUI thread: each slot makes one
// blocking AccountService call on the thread the channel was moved to and answers with a signal
// (received queued by the pages). No state of its own.
class SARVIKBLL_API AppTradingChannel : public QObject {
    Q_OBJECT
public:
    explicit AppTradingChannel(QObject* parent = nullptr);
    ~AppTradingChannel() override;

    // The code a cancel reports when its request did not complete (no answer was read).
    static constexpr int kTransportFailed = -99999;

public slots:
    void slotLoadOms();
    void SlotGetEntrust(AppEntrustRequestData& request);
    void SlotCancelOrder(AppCancelOrderRequestData& request, QString& text);
    void SlotGetHistoryEntrust(AppEntrustRequestData& request);
    void SlotGetHistoryOver(AppHistoryOverRequestData& request);
    void SlotTradeLogin(QString& account, QString& password, QString& verifyCode);
    // The same, the answer carrying the caller's request number as a fifth element, so that
    // only the dialog that asked acts on it.
    void SlotTradeLogin(QString& account, QString& password, QString& verifyCode, quint64 request);
    void SlotSms(QString phone, QString area);
    void SlotBind(QString account, QString tradeAdapter, QString phone, QString verifyCode);
    void SlotPicture(QString account, QString tradeAdapter);
    void SlotTradeAlterPassword(QString& account, QString& oldPassword, QString& newPassword, QString& verifyCode);
    void SlotPictureVerifyCode(QString& account, QString& tradeAdapter);
    void SlotGetServerTimeR();
    void slotCancelConditon(QString& conditionOrderId);
    void firstSetPwd(QString password);

signals:
    void sigRespEntrust(EntrustAnswer& answer);
    void sigRespCancelOrder(EmptyAnswer& answer, QString& text);
    void sigRespHistoryEntrust(EntrustAnswer& answer);
    void sigRespHistoryOver(HistoryOverAnswer& answer);
    void SigTZero(QString code, QVector<int> values);
    void SigLoginR(QVector<QString> result);
    void SigSmsR(QVector<QString> result);
    void SigBindR(QVector<QString> result);
    void SigPictureR(QVector<QString> result);
    void SigAlterPasswordR(EmptyAnswer& answer);
    void SigPictureVerifyCodeR(QVector<QString> result);
    void SigGetServerTimeR(double serverTime);
    void sigRespCancelCondition(ReceiveNomalHeader& header, QString& conditionOrderId);
    void sigTransPwd(QVector<QString> result);
};
