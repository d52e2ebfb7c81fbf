#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/TargetArgBLL.h>

#include <QObject>

#include <mutex>
#include <vector>

class AcountLoginBLL;
class AdpterUserStructBLL;
class LinkModelCache;
class LoginUserdll;
class MessageBll;
class OptionStockCache;
class OverlyingStockCache;
class QThread;
class StockKLineCache;
class StockNumberBLL;
class StockOverlayBLL;
class StockPriceLevelDBLL;
class StockSelfPriceBLL;
class TargetArgCache;
class TradingManagerBLL;
class UserKeyValueBLL;

// Owner of the terminal's long-lived local state: the memory caches, one object per local
// table and the trade-account flag. Made when the library loads; getters any thread.
// The caches of the chart data and the web services (indicator parameters, K-lines, trading
// manager) are made by those subsystems' own code and are null until they exist.
class SARVIKBLL_API LocalMemoryCache : public QObject {
    Q_OBJECT
public:
    static LocalMemoryCache* getInstance();
    ~LocalMemoryCache() override;

    TargetArgCache* getTargetCache() const { return m_targetCache; }
    StockKLineCache* getStockKLineCache() const { return m_klineCache; }
    OptionStockCache* getOptionStockCache() const { return m_optionStockCache; }
    OverlyingStockCache* getOverlyingStockCache() const { return m_overlyingStockCache; }
    LinkModelCache* getLinkCache() const { return m_linkCache; }
    TargetArgBLL* getTargetArgBLL() const { return m_targetArgBLL; }
    StockSelfPriceBLL* getStockSelfPriceBLL() const { return m_selfPriceBLL; }
    StockOverlayBLL* getStockOverlayBLL() const { return m_overlayBLL; }
    AdpterUserStructBLL* getAdpterUserStructBLL() const { return m_adpterUserBLL; }
    UserKeyValueBLL* getUserKeyValueBLL() const { return m_userKeyValueBLL; }
    AcountLoginBLL* getAcountBLL() const { return m_acountBLL; }
    TradingManagerBLL* getTradingManagerBLL() const { return m_tradingManager; }
    StockNumberBLL* GetStockNumberBLL() const { return m_stockNumberBLL; }
    StockPriceLevelDBLL* GetStockPriceLevelDBLL() const { return m_priceLevelBLL; }
    LoginUserdll* getUser() const { return m_loginBLL; }
    MessageBll* getMess() const { return m_messageBLL; }
    bool getAccountLoginStatus() const { return m_accountLoggedIn; }
    void setAccountLoginStatus(bool loggedIn) { m_accountLoggedIn = loggedIn; }

    // The user's indicator parameter rows read after a login, for the indicator cache.
    void setUserTargetArgs(const std::vector<TargetArgData>& rows);
    std::vector<TargetArgData> userTargetArgs() const;

    QThread* optionStockThread() const { return m_optionStockThread; }
    // Starts the watch list's thread once the application object exists (SarvikBLL::Init).
    void startOptionStockThread();

private:
    explicit LocalMemoryCache(QObject* parent = nullptr);
    LocalMemoryCache(const LocalMemoryCache&) = delete;
    LocalMemoryCache& operator=(const LocalMemoryCache&) = delete;
    friend struct LoadTimeSingletons;

    TargetArgCache* m_targetCache = nullptr;
    StockKLineCache* m_klineCache = nullptr;
    QThread* m_optionStockThread = nullptr;
    OptionStockCache* m_optionStockCache = nullptr;
    OverlyingStockCache* m_overlyingStockCache = nullptr;
    LinkModelCache* m_linkCache = nullptr;
    TargetArgBLL* m_targetArgBLL = nullptr;
    StockSelfPriceBLL* m_selfPriceBLL = nullptr;
    StockOverlayBLL* m_overlayBLL = nullptr;
    AdpterUserStructBLL* m_adpterUserBLL = nullptr;
    UserKeyValueBLL* m_userKeyValueBLL = nullptr;
    AcountLoginBLL* m_acountBLL = nullptr;
    TradingManagerBLL* m_tradingManager = nullptr;
    bool m_accountLoggedIn = false;
    StockNumberBLL* m_stockNumberBLL = nullptr;
    StockPriceLevelDBLL* m_priceLevelBLL = nullptr;
    LoginUserdll* m_loginBLL = nullptr;
    MessageBll* m_messageBLL = nullptr;

    mutable std::mutex m_targetArgsMutex;
    std::vector<TargetArgData> m_userTargetArgs;
};
