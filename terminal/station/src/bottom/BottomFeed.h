#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class ReceiveNomalHeader;
class ResponseBottomIndex;
template <typename Header, typename Body> class ResponseJsonTemplate;

namespace Market {
namespace Quote {
struct InstrumentKey;
}
} // namespace Market

// What the bottom bar takes from the market data centre and the web services: the index list,
// instrument facts, the quote link, market states and the server clock, and the centre's
// login, market-reset and rights notices. The terminal uses centre(); tests hand in a fake.
// Operations may be called from any thread; notices arrive on the thread that raises them.
class BottomFeed {
public:
    struct Instrument {
        QString name;    // local name
        QString nameEn;  // English name
        int decimals = 3;
        double preClose = 0.0;
    };
    // Dropping it ends the subscription.
    using Subscription = std::shared_ptr<void>;
    using IndexAnswer = ResponseJsonTemplate<ReceiveNomalHeader, ResponseBottomIndex>;

    virtual ~BottomFeed();

    // The web list of every market's indices.
    virtual void indexList(IndexAnswer& out) = 0;
    // False when the centre does not know the instrument.
    virtual bool instrument(const Market::Quote::InstrumentKey& key, Instrument& out) = 0;
    virtual void setBottomIndex(const std::vector<Market::Quote::InstrumentKey>& keys) = 0;
    virtual bool isConnection() = 0;
    virtual void reConnection() = 0;
    // Texts by market key (0 A-share, 1 Hong Kong, 2 US); empty on failure.
    virtual void exchangeStates(QHash<int, QString>& states) = 0;
    // Server time in milliseconds; left untouched on failure.
    virtual void serverTime(qint64& ms) = 0;

    // (level, code, text): the centre's login and loading notices.
    virtual Subscription onLoginState(std::function<void(int, int, QString)> slot) = 0;
    // The centre cleared a market's data: 5 A-share, 6 Hong Kong, 7 US (8 other commands).
    virtual Subscription onMarketRefresh(std::function<void(int)> slot) = 0;
    // The user's quote rights changed (command 2 or 4 matter).
    virtual Subscription onRightsChanged(std::function<void(int)> slot) = 0;

    // The terminal's own: StockDataCenter and the account web services.
    static std::shared_ptr<BottomFeed> centre();
};
