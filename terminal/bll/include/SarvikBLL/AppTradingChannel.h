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

#include <atomic>

using EntrustAnswer = ResponseJsonTemplate<ReceiveNomalHeader, AppEntrustResponseData>;
using HistoryOverAnswer = ResponseJsonTemplate<ReceiveNomalHeader, AppHistoryOverResponseData>;
using EmptyAnswer = ResponseJsonTemplate<ReceiveNomalHeader, ReceiveResponseEmptData>;

// The trading pages' calls of the account web API, run off the GUI thread: each slot makes one
// blocking AccountService call on the thread the channel was moved to and answers with a signal
// (received queued by the pages). No state of its own but its stop flag.
class SARVIKBLL_API AppTradingChannel : public QObject {
    Q_OBJECT
public:
    explicit AppTradingChannel(QObject* parent = nullptr);
    ~AppTradingChannel() override;

    // The code a cancel reports when its request did not complete (no answer was read).
    static constexpr int kTransportFailed = -99999;

    // Any thread. A closing page stops the channel: calls still queued for it return at once
    // without a request, so its thread ends after the one in flight instead of sending them all.
    void stop() { m_stopped.store(true); }
    bool stopped() const { return m_stopped.load(); }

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

private:
    std::atomic<bool> m_stopped{false};
};
