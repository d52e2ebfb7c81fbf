#pragma once

#include "bottom/BottomFeed.h"

// The bottom bar's feed in the terminal: the market data centre and the account web services.
class CentreBottomFeed : public BottomFeed {
public:
    void indexList(IndexAnswer& out) override;
    bool instrument(const Market::Quote::InstrumentKey& key, Instrument& out) override;
    void setBottomIndex(const std::vector<Market::Quote::InstrumentKey>& keys) override;
    bool isConnection() override;
    void reConnection() override;
    void exchangeStates(QHash<int, QString>& states) override;
    void serverTime(qint64& ms) override;
    Subscription onLoginState(std::function<void(int, int, QString)> slot) override;
    Subscription onMarketRefresh(std::function<void(int)> slot) override;
    Subscription onRightsChanged(std::function<void(int)> slot) override;
};
