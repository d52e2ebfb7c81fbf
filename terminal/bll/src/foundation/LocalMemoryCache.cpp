#include <SarvikBLL/LocalMemoryCache.h>

#include <SarvikBLL/AcountLoginBLL.h>
#include <SarvikBLL/AdpterUserStructBLL.h>
#include <SarvikBLL/LoginUserdll.h>
#include <SarvikBLL/MessageBll.h>
#include <SarvikBLL/OptionStockCache.h>
#include <SarvikBLL/OverlyingStockCache.h>
#include <SarvikBLL/StockNumberBLL.h>
#include <SarvikBLL/StockOverlayBLL.h>
#include <SarvikBLL/StockPriceLevelDBLL.h>
#include <SarvikBLL/StockSelfPriceBLL.h>
#include <SarvikBLL/StockKLineCache.h>
#include <SarvikBLL/TargetArgCache.h>
#include <SarvikBLL/UserKeyValueBLL.h>
#include <SarvikBLL/communication/LinkModelCache.h>

#include <QCoreApplication>
#include <QThread>

LocalMemoryCache::LocalMemoryCache(QObject* parent) : QObject(parent)
{
    m_targetArgBLL = new TargetArgBLL();
    m_targetCache = new TargetArgCache();
    m_klineCache = new StockKLineCache();
    m_optionStockThread = new QThread();
    m_optionStockCache = new OptionStockCache();
    m_optionStockCache->moveToThread(m_optionStockThread);
    startOptionStockThread();
    m_overlyingStockCache = new OverlyingStockCache();
    m_linkCache = new LinkModelCache(this);
    m_selfPriceBLL = new StockSelfPriceBLL();
    m_overlayBLL = new StockOverlayBLL();
    m_adpterUserBLL = new AdpterUserStructBLL();
    m_userKeyValueBLL = new UserKeyValueBLL();
    m_acountBLL = new AcountLoginBLL();
    m_stockNumberBLL = new StockNumberBLL();
    m_priceLevelBLL = new StockPriceLevelDBLL();
    m_loginBLL = new LoginUserdll();
    m_messageBLL = new MessageBll();
}

LocalMemoryCache::~LocalMemoryCache()
{
    // The watch-list cache is released on its own thread's end, then the thread itself.
    if (m_optionStockThread->isRunning()) {
        QMetaObject::invokeMethod(m_optionStockCache, "deleteLater");
        m_optionStockThread->quit();
        m_optionStockThread->wait();
    } else {
        delete m_optionStockCache;
    }
    delete m_optionStockThread;
    delete m_selfPriceBLL;
    delete m_overlayBLL;
    delete m_overlyingStockCache;
    delete m_adpterUserBLL;
    delete m_userKeyValueBLL;
    delete m_acountBLL;
    delete m_stockNumberBLL;
    delete m_priceLevelBLL;
    delete m_loginBLL;
    delete m_messageBLL;
    delete m_targetArgBLL;
    delete m_targetCache;
    delete m_klineCache;
}

void LocalMemoryCache::startOptionStockThread()
{
    // An event loop needs the application object: a library loaded before it exists starts
    // the thread from SarvikBLL::Init instead.
    if (QCoreApplication::instance() && !m_optionStockThread->isRunning()) m_optionStockThread->start();
}

void LocalMemoryCache::setUserTargetArgs(const std::vector<TargetArgData>& rows)
{
    std::vector<TargetArgData> copy;
    {
        std::lock_guard<std::mutex> lock(m_targetArgsMutex);
        m_userTargetArgs = rows;
        copy = rows;
    }
    // The indicator lines of the new user: stored values over the defaults.
    m_targetCache->getUserData(copy);
    m_targetCache->loadData();
}

std::vector<TargetArgData> LocalMemoryCache::userTargetArgs() const
{
    std::lock_guard<std::mutex> lock(m_targetArgsMutex);
    return m_userTargetArgs;
}
