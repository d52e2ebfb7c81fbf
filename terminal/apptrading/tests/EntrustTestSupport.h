#pragma once
// Helpers shared by the order pages' tests: the channel's caches filled directly, records of
// every kind, and recorders of the pages' prompts and messages.

#include "AppConditionWidget.h"
#include "AppEntrustWidget.h"

#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/SettingSingleton.h>

#include <QApplication>
#include <QDateTime>
#include <QMutexLocker>
#include <QSettings>
#include <QTemporaryDir>

#include <utility>
#include <vector>

// Fills the channel's caches as its answers would (the caches are private to it).
struct OMSTradeChannelProbe {
    static OMSTradeChannel* ch() { return OMSTradeChannel::getInstance(); }
    static void setOrders(const QList<TradeEntrustNodeData>& list)
    {
        QMutexLocker lock(&ch()->m_entrustMutex);
        ch()->m_entrustList = list;
    }
    static void setDeals(const QList<TradeOverInfoData>& list)
    {
        QMutexLocker lock(&ch()->m_tradeMutex);
        ch()->m_tradeList = list;
    }
    static void setConditions(const QList<TradeConditionNodeData>& list)
    {
        QMutexLocker lock(&ch()->m_conditionMutex);
        ch()->m_conditionList = list;
    }
};

namespace entrusttest {

inline QDateTime at(int minute) { return QDateTime(QDate(2026, 12, 18), QTime(9, 0).addSecs(60 * minute)); }

inline TradeEntrustNodeData order(const QString& id, int status, int exchange = 7, int minute = 0)
{
    TradeEntrustNodeData d;
    d.orderId = id;
    d.code = exchange == 9 ? QStringLiteral("AAPL") : QStringLiteral("00700");
    d.name = exchange == 9 ? QStringLiteral("Apple") : QStringLiteral("Tencent");
    d.exchange = exchange;
    d.status = status;
    d.statusText = QStringLiteral("S%1").arg(status);
    d.side = 1;
    d.openClose = 1;
    d.volume = 100;
    d.price = 300.2;
    d.orderType = 2;
    d.orderTypeText = QStringLiteral("Limit");
    d.insertTime = at(minute);
    d.insertTimeText = d.insertTime.toString(QStringLiteral("MM-dd hh:mm:ss"));
    d.updateTimeText = QStringLiteral("--");
    d.instrumentInfo1 = 3;
    d.instrumentInfo2 = 1;
    d.instrumentInfo3 = -1;
    d.instrumentInfo4 = 3;
    return d;
}

inline TradeOverInfoData deal(const QString& tradeId, const QString& orderId, int minute)
{
    TradeOverInfoData d;
    d.tradeId = tradeId;
    d.orderId = orderId;
    d.code = QStringLiteral("00700");
    d.name = QStringLiteral("Tencent");
    d.exchange = 7;
    d.side = -1;
    d.dealAttribute = 2;
    d.volume = 100;
    d.price = 301;
    d.amount = 30100;
    d.tradeTime = at(minute);
    d.tradeTimeText = d.tradeTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return d;
}

inline TradeConditionNodeData condition(const QString& id, int state, int kind = 1, int minute = 0)
{
    TradeConditionNodeData d;
    d.conditionOrderId = id;
    d.code = QStringLiteral("00700");
    d.name = QStringLiteral("Tencent");
    d.exchange = 7;
    d.status = state;
    d.conditionType = kind;
    d.priceReference = '0';
    d.compareOperator = '5';
    d.triggerPrice = 310;
    d.volume = 100;
    d.price = 309;
    d.side = 1;
    d.openClose = 1;
    d.startTime = at(minute);
    d.firstStampText = d.startTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    d.secondStampText = QStringLiteral("2026-12-18 10:00:00");
    d.endTimeText = QStringLiteral("2026-12-31 16:00:00");
    return d;
}

// Runs every queued call that is due (the channel's queued signals among them).
inline void drain()
{
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// A style sheet on the application for one test, as the terminal's skin is: widgets shown
// under it are known to the style sheet's caches. change() runs the deferred deletes of released
// cell widgets and then switches the sheet, as a skin change does; that re-polishes every widget
// the caches still hold, so a widget freed without the style hearing of it is walked there.
class AppliedSkin {
public:
    AppliedSkin() : m_before(qApp->styleSheet())
    {
        qApp->setStyleSheet(QStringLiteral("OperateButtons { margin: 1px; }"));
    }
    ~AppliedSkin() { qApp->setStyleSheet(m_before); }
    AppliedSkin(const AppliedSkin&) = delete;
    AppliedSkin& operator=(const AppliedSkin&) = delete;
    void change()
    {
        drain();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qApp->setStyleSheet(QStringLiteral("OperateButtons { margin: 0px; }"));
    }

private:
    QString m_before;
};

// The current user's ini file, under a temporary configuration folder made once for the run
// when no user's folder is set up yet.
inline QString userIni()
{
    SettingSingleton* settings = SettingSingleton::getInstance();
    if (settings->getCurrentUserIni().isEmpty()) {
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        settings->Initialize();
        settings->InitializeCurrentUserData();
    }
    return settings->getCurrentUserIni();
}

inline void setIni(const QString& key, const QVariant& value)
{
    QSettings ini(userIni(), QSettings::IniFormat);
    if (value.isNull()) ini.remove(key);
    else ini.setValue(key, value);
}

inline QString iniValue(const QString& key)
{
    QSettings ini(userIni(), QSettings::IniFormat);
    return ini.value(key).toString();
}

struct Notice {
    int code;
    QString title, text;
};

} // namespace entrusttest
