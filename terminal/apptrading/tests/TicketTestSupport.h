#pragma once
// Shared pieces of the order ticket's tests: stock records, a ticket whose confirmation and
// refusal boxes are recorded instead of shown, and a steady clock the test moves.

#include "TradeWidget.h"

#include <SarvikBLL/OMSManager.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SharedGlobals/LTranslater.h>

#include <QCoreApplication>
#include <QV/Testing/EventsUntil.h>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <functional>
#include <thread>

namespace tickettest {

inline QString tx(int n) { return LTranslater::getTranstext(n); }

inline StockSearch ticketStock(const QString& code, int exchange, int lot = 100, int precision = 3)
{
    StockSearch s;
    s.kind = StockSearch::KindInstrument;
    s.code = code;
    s.name = QStringLiteral("Name ") + code;
    s.exchange = exchange;
    s.precision = precision;
    s.tradingUnit = lot;
    s.tickRule = 1;
    s.priceTick = exchange == 7 ? 0.001 : 0.01;
    return s;
}

// Records what the ticket would have shown; the confirmation answers `answer`.
struct Recorder {
    QList<QList<QString>> confirmations;
    QStringList notices;
    QStringList informed;
    int answer = 1;
    // The ticket's yes/no questions (a price off the step, an order repeated while the first
    // is unanswered), answered `questionAnswer`.
    QStringList questions;
    bool questionAnswer = false;
    qint64 now = 1000000;
    std::function<void()> duringConfirm;
    // Signed positions by code; the ticket asks for the stock it shows.
    QMap<QString, qint64> positions;
    // Whether those positions count as answered; with `channelPositions` the ticket keeps the
    // order-system channel's own cache instead.
    bool positionsReady = true;
    bool channelPositions = false;

    void attach(TradeWidget& w)
    {
        w.confirm = [this](ReadLocalDataBase::DataName, const QString&, const QPoint&, QList<QString>& lines) {
            confirmations << lines;
            if (duringConfirm) duringConfirm();
            return answer;
        };
        w.notify = [this](const QString& text) { notices << text; };
        w.askPriceStep = [this](const QString& text) {
            questions << text;
            return questionAnswer;
        };
        w.askRepeatOrder = [this](const QString& text) {
            questions << text;
            return questionAnswer;
        };
        w.inform = [this](const QString& title, const QString& text) { informed << title + QLatin1Char('|') + text; };
        w.steadyMs = [this] { return now; };
        w.riskCue = [](const QString&) { return true; };
        w.stockInfoSource = [](const QString&, const QString&) { return ServiceStockInfo(); };
        w.savedNumSource = [](const QString&, int) { return QStringLiteral("-1"); };
        if (channelPositions) return;
        w.positionSource = [this](const QString& code, int, qint64& position) {
            position = positions.value(code, 0);
            return qMakePair(position, 0.0);
        };
        w.positionReady = [this] { return positionsReady; };
    }
};

inline bool waitUntil(const std::function<bool()>& condition, int limitMs = 10000)
{
    return QV::Testing::eventsUntil(condition, limitMs);
}

// Points the order-system link at the in-process server on `port` (a configuration file in
// `folder`) and makes `account` the user's cash funds account.
inline void pointAtOrderServer(const QString& folder, quint16 port, const QString& account)
{
    const QString path = folder + QStringLiteral("/config.ini");
    {
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue(QStringLiteral("Service/OMSUrlDay"), QStringLiteral("127.0.0.1:%1").arg(port));
    }
    SystemSingleton::getInstance()->loadConfig(path);
    ReceiveLoginData data = SystemSingleton::getInstance()->getUserInfo();
    data.funds_info.funds_account = account;
    data.funds_info.type = QStringLiteral("0");
    SystemSingleton::getInstance()->setUserInfo(data);
}

// Starts the order-system link and logs `account` in: false when the link or the login's
// success does not come in time.
inline bool startAndLogIn(const QString& account, const QString& password)
{
    OMSManager* mgr = OMSManager::getInstance();
    if (!mgr->startOMS() || !waitUntil([&] { return mgr->isConnected(); })) return false;
    bool answered = false;
    // The guard ends the connection on every way out.
    QObject guard;
    QObject::connect(OMSTradeChannel::getInstance(), &OMSTradeChannel::sigRtnLoginOMS, &guard,
                     [&](int code, QString) { answered = code == 0; });
    return OMSTradeChannel::getInstance()->reqLogin(account, password) == 0 && waitUntil([&] { return answered; });
}

} // namespace tickettest
