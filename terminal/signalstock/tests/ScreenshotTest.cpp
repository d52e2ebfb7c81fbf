// Pictures of the panels in the terminal's skin, written to the build folder for a person to
// look at: the deal strip for Hong Kong, US and mainland stocks, the detail window, and the
// option chain with a selected row and flashing cells.

#include "OptionChainFixture.h"

#include "DealDetailPanel.h"
#include "DealDetailTableWidget.h"
#include "DealWidgets.h"

#include <SarvikSignalStock/DealTableWidget.h>
#include <SarvikSignalStock/MiniTradingTickWidget.h>

#include <SarvikBLL/DealDetailChannel.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikChartLib/Initialize.h>

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class Screenshots : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Initialize::INITIALIZE(0);
        QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    }
    static void TearDownTestSuite() { qApp->setStyleSheet(QString()); }
    void TearDown() override { drainEvents(); }
    static void save(QWidget& w, const QString& name)
    {
        const QPixmap shot = w.grab();
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(shot.save(shotPath(name))) << name.toStdString();
    }
};

TEST_F(Screenshots, DealStripPerMarket)
{
    PagedDealCentre centre;
    struct Case {
        const char* name;
        QString code;
        int exchange;
        bool right;
    } cases[] = {{"deal-strip-hk", QStringLiteral("00700"), 7, false},
                 {"deal-strip-us", QStringLiteral("AAPL"), 9, true},
                 {"deal-strip-mainland", QStringLiteral("600000"), 5, true}};
    // The mainland's minute deals.
    auto& minutes = centre.timerDeals[FakeQuoteCentre::keyText(Utility::convertKey(QStringLiteral("600000"), 5))];
    for (int i = 0; i < 60; ++i) {
        Market::QuoteDef::TimeSharingTrade t;
        t.order = i;
        t.date = 20240528;
        t.time = 93000000 + (i / 2) * 100000;
        t.price = 10 + (i % 7) * 0.01;
        t.quantity = 1000 * (1 + i % 9);
        t.direction = 1 + i % 3;
        minutes.append(t);
    }
    for (const Case& c : cases) {
        centre.setDeals(c.code, c.exchange, 120);
        DealWidgets strip;
        strip.setFixedWidth(410);
        strip.setStock(c.right, c.exchange, stockOf(c.code, c.exchange));
        strip.show();
        ASSERT_TRUE(waitUntil([&] { return !strip.getDealTable()->getRows().isEmpty(); })) << c.name;
        drainEvents();
        save(strip, QString::fromLatin1(c.name));
    }
}

TEST_F(Screenshots, DealDetailWindow)
{
    PagedDealCentre centre;
    centre.setDeals(QStringLiteral("00700"), 7, 1200);
    DealDetailChannel channel(DEAL_TRANSACTION, nullptr, &centre);
    channel.subDealStock(QStringLiteral("00700"), 7, DEAL_TRANSACTION);
    DealDetailPanel panel;
    panel.setStock(stockOf(QStringLiteral("00700"), 7, QStringLiteral("Tencent")), DEAL_TRANSACTION);
    panel.setChannel(&channel);
    panel.showNormal();
    panel.resize(1200, 560);
    ASSERT_TRUE(waitUntil([&] { return panel.getTable()->getRows().size() == panel.getTable()->getPageSize() &&
                                       panel.getTable()->getPageSize() > 0; }));
    drainEvents();
    save(panel, QStringLiteral("deal-detail-window"));
}

TEST_F(Screenshots, OptionChainWithSelectionAndFlash)
{
    SystemSingleton::getInstance()->saveOptionDate(QStringLiteral("AAPL"), {"2024/06/21", "2024/07/19"});
    OptionPanel p(1200, 16);
    p.panel->setTodaySource([] { return QDate(2024, 5, 28); });
    p.panel->setIntervals(300, 60000);
    p.panel->setLastPrice(110.4);
    p.load(chainOf(QStringLiteral("AAPL"), 40));
    drainEvents();
    QTest::mouseClick(p.put(12), Qt::LeftButton);
    p.panel->getPutArea()->verticalScrollBar()->setValue(5 * p.panel->getRowHeight());
    p.panel->setFirstShowRow(5);
    p.panel->countShowRows();
    p.panel->slotOptionQuote({quoteOf(optionCodeOf("AAPL", true, 108), QStringLiteral("3.450"), 1, 1),
                              quoteOf(optionCodeOf("AAPL", false, 114), QStringLiteral("4.120"), 2, 2)});
    drainEvents();
    save(*p.panel, QStringLiteral("option-chain"));
    SystemSingleton::getInstance()->saveOptionDate(QStringLiteral("AAPL"), {});
}

TEST_F(Screenshots, MiniQuoteStrip)
{
    MiniTradingTickWidget strip;
    strip.resize(700, strip.height());
    MiniTickModel a{1, QString(), QStringLiteral("385.20")}, b{1, QString(), QStringLiteral("+2.40")},
        c{1, QString(), QStringLiteral("+0.63%")};
    MiniTickModel r1{0, QStringLiteral("Open"), QStringLiteral("383.00")}, r2{1, QStringLiteral("High"), QStringLiteral("386.60")},
        r3{2, QStringLiteral("Low"), QStringLiteral("--")};
    strip.updateData({a, b, c}, {r1, r2, r3});
    QWidget host;
    host.setStyleSheet(QStringLiteral("background:#1d1f24"));
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&strip);
    host.resize(700, strip.height());
    host.show();
    drainEvents();
    save(host, QStringLiteral("mini-quote-strip"));
    layout->removeWidget(&strip);
    strip.setParent(nullptr);
}

} // namespace
