// The order ticket family over the business library logged in to the in-process backend:
// the trade login through the dialog by typing, then orders from the docked panel and an
// extra window, and a change from the modify window, each reaching the order system once.

#include "LoggedInCentre.h"
#include "TicketTestSupport.h"

#include "ButtonLine.h"
#include "ModifyWidget.h"
#include "MoreTradePanel.h"
#include "StockNumWidget.h"
#include "TradePswDialog.h"
#include "TradingPanel.h"

#include <QV/Testing/Backend.h>
#include <QV/Testing/OmsServer.h>

#include <SarvikBLL/AppTradingChannel.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OMSManager.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/SystemSingleton.h>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

using namespace tickettest;

size_t countOf(const QV::Testing::OmsServer& oms, const char* prefix)
{
    size_t n = 0;
    for (const auto& p : oms.received()) n += p.summary.rfind(prefix, 0) == 0;
    return n;
}

class TicketEndToEnd : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    void SetUp() override
    {
        QV::Testing::Backend::Options options;
        ASSERT_TRUE(startBackendAndLogIn("qv-ticket-e2e", options, {3, "00700", true}));
    }
    void TearDown() override
    {
        for (int i = 1; i < TradeWidget::kRegistrySize; ++i) delete TradeWidget::s_tradeWidgets[i];
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
        SystemSingleton::getInstance()->setFristLogin(false);
        logOutAndStopBackend();
    }
};

TEST_F(TicketEndToEnd, LogInByTypingThenPlaceAndChangeOrders)
{
    const auto user = QV::Testing::Backend::demoUsers().front();
    ASSERT_FALSE(SystemSingleton::getInstance()->getFoundsAccount().isEmpty());

    QWidget host;
    host.resize(900, 600);
    auto* panel = new TradingPanel(&host);
    panel->ownsOrderSystem = false;
    Recorder recorder;
    recorder.attach(*panel);
    host.show();

    // The web-API channel on its own thread, wired as the trading page wires it.
    QThread thread;
    auto* web = new AppTradingChannel;
    web->moveToThread(&thread);
    thread.start();
    auto* dialog = new TradePswDialog(nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->inform = [&](const QString& title, const QString& text) { recorder.informed << title + "|" + text; };
    dialog->setDeviceBound(true);
    QObject::connect(dialog, &TradePswDialog::SigTradeLogin, dialog, [web](QString& a, QString& p, QString& c) {
        QString account = a, password = p, code = c;
        QMetaObject::invokeMethod(web, [web, account, password, code]() mutable {
            web->SlotTradeLogin(account, password, code);
        });
    });
    QObject::connect(web, &AppTradingChannel::SigLoginR, dialog, &TradePswDialog::slotLoginInfo, Qt::QueuedConnection);
    bool loggedIn = false;
    QStringList steps;
    QObject::connect(web, &AppTradingChannel::SigLoginR, dialog, [&](QVector<QString> a) {
        steps << QStringLiteral("web:") + QStringList(a.toList()).join(',');
    }, Qt::QueuedConnection);
    QObject::connect(dialog, &TradePswDialog::sigClose, panel, [&](bool ok) {
        steps << QStringLiteral("close:%1").arg(ok);
        if (!ok) return;
        loggedIn = true;
        panel->onTradeLogin();
    });
    dialog->resetInput();
    dialog->show();
    QTest::keyClicks(dialog->passwordEdit(), QString::fromStdString(user.tradePassword));
    QTest::keyClick(dialog->passwordEdit(), Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return loggedIn; }, 20000))
        << recorder.informed.join(" / ").toStdString() << " steps " << steps.join(" / ").toStdString();

    if (loggedIn) {
        auto& oms = backend->oms();
        const size_t orders = countOf(oms, "order ");
        StockSearch hk = ticketStock(QStringLiteral("00700"), 7);
        panel->setStock(hk, true);
        panel->priceLine()->setLText(QStringLiteral("10.50"));
        panel->numWidget()->setLText(QStringLiteral("100"));
        panel->slotBuy();
        panel->CreateTradeWC(0);
        panel->CreateTradeWC(0);
        auto* window = static_cast<MoreTradePanel*>(TradeWidget::s_tradeWidgets[2]);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(TradeWidget::s_tradeWidgets[3], nullptr);
        window->priceLine()->setLText(QStringLiteral("10.52"));
        window->numWidget()->setLText(QStringLiteral("200"));
        recorder.now += window->duplicateWindowMs() + 1;
        window->slotBuy();
        EXPECT_TRUE(oms.waitUntil([&](const std::vector<QV::Testing::ReceivedPackage>& p) {
            size_t n = 0;
            for (const auto& r : p) n += r.summary.rfind("order ", 0) == 0;
            return n >= orders + 2;
        }, std::chrono::milliseconds(10000)));
        EXPECT_EQ(countOf(oms, "order "), orders + 2);

        // The modify window reports the confirmed change; the table would send it.
        auto* modify = new ModifyWidget(28, tx(496), 0);
        recorder.attach(*modify);
        modify->loadStock(hk);
        modify->setStockName(tx(71));
        modify->setOrderData(10.5, 1050, 1, 1, 100, 0, QStringLiteral("O-1"), 2);
        const size_t changes = countOf(oms, "change ");
        QObject::connect(modify, &ModifyWidget::sigChangeOrder, modify,
                         [](int quantity, double price, int, const QString& id) {
                             TradeEntrustUpdateData change;
                             change.account = SystemSingleton::getInstance()->getFoundsAccount();
                             change.orderId = id;
                             change.price = price;
                             change.volume = quantity;
                             OMSTradeChannel::getInstance()->reqEntrustUpdate(change);
                         });
        modify->numWidget()->setLText(QStringLiteral("300"));
        modify->onSubmit();
        EXPECT_TRUE(oms.waitUntil([&](const std::vector<QV::Testing::ReceivedPackage>& p) {
            size_t n = 0;
            for (const auto& r : p) n += r.summary.rfind("change ", 0) == 0;
            return n >= changes + 1;
        }, std::chrono::milliseconds(10000)));
        delete modify;
    }
    delete dialog;
    delete panel;
    OMSManager::getInstance()->stopOMS();
    thread.quit();
    thread.wait();
    delete web;
}

} // namespace
