#pragma once

// What the panel tests share: a market data centre that serves deal pages as the real one
// does (the latest `count`, or `count` from `start`), counts the page reads, and a few
// helpers to drive widgets offscreen.

#include "FakeQuoteCentre.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/StockPriceLevelDBLL.h>
#include <SarvikBLL/StockSearch.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// For its life, the order book's remembered level counts are the defaults and nothing is
// stored: the shared table may still hold the database of a user an earlier test logged in,
// where a book without the right remembered one level for Hong Kong.
class NoRememberedLevels {
public:
    NoRememberedLevels()
    {
        if (!store()) return;
        m_url = store()->url();
        store()->initSqlLite(std::string());
    }
    ~NoRememberedLevels()
    {
        if (store()) store()->initSqlLite(m_url);
    }
    NoRememberedLevels(const NoRememberedLevels&) = delete;
    NoRememberedLevels& operator=(const NoRememberedLevels&) = delete;

private:
    static StockPriceLevelDBLL* store()
    {
        LocalMemoryCache* cache = LocalMemoryCache::getInstance();
        return cache ? cache->GetStockPriceLevelDBLL() : nullptr;
    }
    std::string m_url;
};

class PagedDealCentre : public FakeQuoteCentre {
public:
    // Out of the installed place before its own tables go, and the centre it replaced back in:
    // a later test's centre must not stay uninstalled.
    ~PagedDealCentre() override
    {
        if (instance() == this) install(previous);
    }

    // n deals of the instrument, deal i priced i (precision 0), so a row's price text is its
    // index in the day's list.
    void setDeals(const QString& code, int exchange, int n, bool valid = true)
    {
        addInstrument(code, exchange, 0, 0);
        std::lock_guard<std::mutex> lock(dealMutex);
        auto& list = paged[keyText(Utility::convertKey(code, exchange))];
        list.clear();
        for (int i = 0; i < n; ++i) {
            Market::QuoteDef::Transaction t;
            t.order = valid ? i : -1;
            t.date = 20240528;
            t.time = 100000000 + ((i / 60) % 60) * 100000 + (i % 60) * 1000;  // HHMMSSmmm
            t.price = i;
            t.quantity = 100 + i;
            t.tag = i % 2 ? 'B' : 'S';
            list.append(t);
        }
    }
    void appendDeals(const QString& code, int exchange, int n)
    {
        std::lock_guard<std::mutex> lock(dealMutex);
        auto& list = paged[keyText(Utility::convertKey(code, exchange))];
        const int from = list.size();
        for (int i = from; i < from + n; ++i) {
            Market::QuoteDef::Transaction t;
            t.order = i;
            t.date = 20240528;
            t.time = 100000000 + ((i / 60) % 60) * 100000 + (i % 60) * 1000;  // HHMMSSmmm
            t.price = i;
            t.quantity = 100 + i;
            t.tag = 'B';
            list.append(t);
        }
    }
    // The day numbered from 1, as the quote server numbers it: index 0 holds no deal, and a read
    // over it gets the placeholder a centre gives for a number it cannot provide.
    void numberFromOne(const QString& code, int exchange)
    {
        std::lock_guard<std::mutex> lock(dealMutex);
        auto& list = paged[keyText(Utility::convertKey(code, exchange))];
        if (list.isEmpty()) return;
        list[0] = Market::QuoteDef::Transaction();
        list[0].order = -1;
    }
    int dealCount(const QString& code, int exchange)
    {
        std::lock_guard<std::mutex> lock(dealMutex);
        return paged[keyText(Utility::convertKey(code, exchange))].size();
    }
    // The centre announces the instrument's deal count from its own thread, as a push does.
    void push(const QString& code, int exchange)
    {
        const Key key = Utility::convertKey(code, exchange);
        const int n = dealCount(code, exchange);
        onProducerThread([&] { sigTransactionCount(key, n); });
    }

    void getTransaction(const Key& key, int start, int count, QList<Market::QuoteDef::Transaction>& out,
                        double& preClose, int& precision) override
    {
        ++pageReads;
        preClose = 0;
        precision = 0;
        std::lock_guard<std::mutex> lock(dealMutex);
        const auto& list = paged[keyText(key)];
        const int n = list.size();
        int from = start < 0 ? n - count : start;
        if (from < 0) from = 0;
        for (int i = from; i < n && i < from + count; ++i) out.append(list.at(i));
    }
    bool subTransaction(const Key& key) override
    {
        ExtQuote q;
        if (!getQuote(key, q)) return false;
        updateExistStockMsg(key, SubTransaction, true);
        int held = 0;
        {
            std::lock_guard<std::mutex> lock(dealMutex);
            held = paged[keyText(key)].size();
        }
        sigTransactionCount(key, held);
        return true;
    }

    std::atomic<int> pageReads{0};

private:
    std::mutex dealMutex;
    std::map<std::string, QList<Market::QuoteDef::Transaction>> paged;
};

inline StockSearch stockOf(const QString& code, int exchange, const QString& name = QString())
{
    StockSearch s;
    s.kind = 0;
    s.code = code;
    s.exchange = exchange;
    s.name = name;
    return s;
}

// Runs the event loop until the condition holds or a generous limit passes (no fixed sleep).
inline bool waitUntil(const std::function<bool()>& condition, int limitMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::yield();
    }
    return true;
}

// Lets queued calls between the GUI thread and the channel threads run out.
inline void drainEvents(int rounds = 20)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The widget painted into an image over a known background.
inline QImage grabOver(QWidget& w, QColor background = Qt::black)
{
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(background);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Pixels of the image inside r that differ from the background.
inline int inkIn(const QImage& image, const QRect& r, QColor background = Qt::black)
{
    int n = 0;
    const QRect c = r.intersected(image.rect());
    for (int y = c.top(); y <= c.bottom(); ++y)
        for (int x = c.left(); x <= c.right(); ++x)
            if (image.pixelColor(x, y) != background) ++n;
    return n;
}

// Where the build folder keeps the screenshots of the tests.
inline QString shotPath(const QString& name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots/") + name + QStringLiteral(".png");
}
