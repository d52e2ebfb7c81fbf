#pragma once

#include "AreaFixture.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OptionStockCache.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <QScrollBar>
#include <QSettings>
#include <QThreadPool>

#include <memory>
#include <mutex>

namespace selfstock_test {

// The subscriptions a panel sent and its answers to the reset question. Any thread.
struct PanelProbe {
    std::mutex mutex;
    std::vector<std::vector<Market::Quote::InstrumentKey>> subscriptions;
    std::atomic<int> unsubscriptions{0};
    std::atomic<int> confirmAnswer{1};
    std::atomic<int> questions{0};

    int subscribeCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(subscriptions.size());
    }
    std::vector<Market::Quote::InstrumentKey> lastSubscription()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return subscriptions.empty() ? std::vector<Market::Quote::InstrumentKey>() : subscriptions.back();
    }
};

inline void setStoredGroup(int index)
{
    QSettings ini(SettingSingleton::getInstance()->getCurrentUserIni(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("OptionStockGroup/TradeOptionGroup"), index);
}

inline int storedGroup()
{
    QSettings ini(SettingSingleton::getInstance()->getCurrentUserIni(), QSettings::IniFormat);
    return ini.value(QStringLiteral("OptionStockGroup/TradeOptionGroup"), -100).toInt();
}

// A watch list of 40 stocks over the three markets (the first 40 of the market), a panel over
// it 330 x 600 with the calls that leave the process caught.
class PanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { installIndex(market(600)); }

    void SetUp() override
    {
        web().failList = false;
        web().failDelete = false;
        web().hangMs = 0;
        web().takeEdits();
        web().takeOrders();
        setStoredGroup(0);
        QList<WatchItem> items;
        for (const auto& r : market(40)) items << WatchItem{QString::fromStdString(r.code()), webExchange(r.exchange()),
                                                            r.preClose(), r.preClose() + 0.5};
        loadWatchList(items);
    }
    void TearDown() override { panel.reset(); }

    void makePanel(bool show = true, QSize size = QSize(330, 600))
    {
        panel = std::make_unique<SelfStockList>();
        SelfStockLinks& links = SelfStockListTestAccess::links(*panel);
        std::shared_ptr<PanelProbe> p = probe;
        links.subscribe = [p](const std::vector<Market::Quote::InstrumentKey>& keys) {
            std::lock_guard<std::mutex> lock(p->mutex);
            p->subscriptions.push_back(keys);
        };
        links.unsubscribe = [p] { ++p->unsubscriptions; };
        links.confirm = [p](const QString&, const QString&, int, QWidget*) {
            ++p->questions;
            return p->confirmAnswer.load();
        };
        panel->resize(size);
        if (show) {
            panel->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        }
    }
    OptionStocksArea& area() { return *SelfStockListTestAccess::area(*panel); }
    QScrollBar* bar() { return SelfStockListTestAccess::scrollArea(*panel)->verticalScrollBar(); }
    void clickGroup(int i)
    {
        QTest::mouseClick(SelfStockListTestAccess::button(*panel, i), Qt::LeftButton, {}, QPoint(5, 5));
    }
    void clickHeader(int i)
    {
        QTest::mouseClick(SelfStockListTestAccess::header(*panel, i), Qt::LeftButton, {}, QPoint(5, 5));
    }
    // Waits until the queued end of the sort task ran.
    bool settle()
    {
        QThreadPool::globalInstance()->waitForDone(5000);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return true;
    }

    std::shared_ptr<PanelProbe> probe = std::make_shared<PanelProbe>();
    std::unique_ptr<SelfStockList> panel;
};

} // namespace selfstock_test
