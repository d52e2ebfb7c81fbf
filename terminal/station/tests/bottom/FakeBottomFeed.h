#pragma once

// A market data centre and web services for the bottom bar's tests: the index list, the
// instruments and the quote link are scripted here; market states and the server time come
// from the loopback web services when `useWeb` is set, else from the script.

#include "bottom/BottomFeed.h"

#include <SarvikBLL/AccountService.h>
#include <SarvikBLL/MarketTypes.h>
#include <SarvikBLL/Utility.h>

#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ResponseBottomIndex.h>
#include <SarvikCommon/ResponseJsonTemplate.h>

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <QVector>

#include <atomic>
#include <map>
#include <mutex>

class FakeBottomFeed : public BottomFeed {
public:
    struct WebIndex {
        QString code;
        QString exchange;  // web word: "SESH", "HKEX", "NYSE" ...
        double last = 0.0;
        double change = 0.0;
        QString rate;
    };

    static Market::Quote::InstrumentKey key(const QString& code, int exchange) { return Utility::convertKey(code, exchange); }

    void addInstrument(const QString& code, int exchange, const QString& name, double preClose, int decimals = 2)
    {
        std::lock_guard<std::mutex> lock(mutex);
        Instrument i;
        i.name = name;
        i.nameEn = name + QStringLiteral(" EN");
        i.decimals = decimals;
        i.preClose = preClose;
        instruments[key(code, exchange)] = i;
    }
    void setWebList(int code, QVector<WebIndex> list)
    {
        std::lock_guard<std::mutex> lock(mutex);
        indexCode = code;
        web = std::move(list);
    }
    void setStates(QHash<int, QString> s)
    {
        std::lock_guard<std::mutex> lock(mutex);
        states = std::move(s);
    }
    std::vector<Market::Quote::InstrumentKey> bottomKeys()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return keys;
    }

    void indexList(IndexAnswer& out) override
    {
        ++indexCalls;
        std::lock_guard<std::mutex> lock(mutex);
        out.header.response_code = indexCode;
        if (indexCode != 0) return;
        for (const WebIndex& w : web) {
            ResponseBottomIndexItem item;
            item.stock_info.code = w.code;
            item.stock_info.exchange = w.exchange;
            item.last_px = w.last;
            item.rise_and_fall_value = w.change;
            item.rise_and_fall_rate = w.rate;
            out.data.item.append(item);
        }
    }
    bool instrument(const Market::Quote::InstrumentKey& k, Instrument& out) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = instruments.find(k);
        if (it == instruments.end()) return false;
        out = it->second;
        return true;
    }
    void setBottomIndex(const std::vector<Market::Quote::InstrumentKey>& k) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        keys = k;
    }
    bool isConnection() override { return connected; }
    void reConnection() override
    {
        ++reconnects;
        if (reconnectSucceeds) {
            connected = true;
            loginState(0, 0, QStringLiteral("T84"));
        }
    }
    void exchangeStates(QHash<int, QString>& out) override
    {
        ++stateCalls;
        if (useWeb) {
            AccountService::getExchangeState(out);
            return;
        }
        std::lock_guard<std::mutex> lock(mutex);
        out = states;
    }
    void serverTime(qint64& ms) override
    {
        ++timeCalls;
        if (useWeb) AccountService::GetServerDateTime(ms);
        else if (scriptedTime != 0) ms = scriptedTime;
    }
    Subscription onLoginState(std::function<void(int, int, QString)> slot) override { return hold(loginState.connect(slot)); }
    Subscription onMarketRefresh(std::function<void(int)> slot) override { return hold(marketRefresh.connect(slot)); }
    Subscription onRightsChanged(std::function<void(int)> slot) override { return hold(rights.connect(slot)); }

    boost::signals2::signal<void(int, int, QString)> loginState;
    boost::signals2::signal<void(int)> marketRefresh;
    boost::signals2::signal<void(int)> rights;

    std::atomic<bool> connected{true};
    std::atomic<bool> reconnectSucceeds{true};
    std::atomic<bool> useWeb{false};
    std::atomic<qint64> scriptedTime{0};
    std::atomic<int> reconnects{0};
    std::atomic<int> indexCalls{0};
    std::atomic<int> stateCalls{0};
    std::atomic<int> timeCalls{0};

private:
    static Subscription hold(boost::signals2::connection c)
    {
        return std::make_shared<boost::signals2::scoped_connection>(c);
    }

    std::mutex mutex;
    int indexCode = 0;
    QVector<WebIndex> web;
    QHash<int, QString> states;
    std::map<Market::Quote::InstrumentKey, Instrument> instruments;
    std::vector<Market::Quote::InstrumentKey> keys;
};
