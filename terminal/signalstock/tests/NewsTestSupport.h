#pragma once

// What the lower tab area's tests share: pushed quotes, warrant rows as the stock search index
// files them, and the market data centre's subscription count.

#include <SarvikBLL/ExtQuote.h>
#include <SarvikBLL/RTdata.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <functional>

inline ExtQuote newsQuoteOf(const QString& code, int exchange, double last, double preClose, int time,
                            double bid = 0, double ask = 0)
{
    ExtQuote q;
    q.tick.key = Utility::convertKey(code, exchange);
    q.tick.last = last;
    q.tick.preClose = preClose;
    q.tick.time = time;
    q.tick.volume = 12345;
    q.tick.turnover = 6789012;
    if (bid > 0) {
        q.tick.bidLevelCount = 1;
        q.tick.bidLevels[0].price = bid;
        q.tick.bidLevels[0].volume = 5000;
    }
    if (ask > 0) {
        q.tick.askLevelCount = 1;
        q.tick.askLevels[0].price = ask;
        q.tick.askLevels[0].volume = 7000;
    }
    return q;
}

// A warrant row: kind (1 call, 2 put, 3 bull, 4 bear), strike, ratio and maturity texts.
inline RTdata warrantRowOf(const QString& code, int kind, const QString& strike = QStringLiteral("300.000"),
                           const QString& ratio = QStringLiteral("10"), const QString& maturity = QStringLiteral("20270302"))
{
    RTdata r;
    r.numbers[0] = kind;
    r.numbers[4] = 7;
    r.texts[1] = code;
    r.texts[2] = QStringLiteral("W") + code;
    r.texts[8] = maturity;
    r.texts[13] = ratio;
    r.texts[21] = strike;
    return r;
}

inline int newsSubscriberCount(StockDataCenter* centre)
{
    int n = 0;
    for (const auto& kind : centre->subscriptions())
        for (const auto& s : kind.second) n += s.subscriberCount;
    return n;
}

// Runs the event loop until the condition holds or the limit passes.
inline bool newsWaitFor(const std::function<bool()>& condition, int limitMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
