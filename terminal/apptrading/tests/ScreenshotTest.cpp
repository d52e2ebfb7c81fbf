#include "ButtonLine.h"
#include "TestPictures.h"
#include "MaxBuySellView.h"
#include "MiniStockSellOrBuyWidget.h"
#include "SellOrBuyWidget.h"
#include "StockNumWidget.h"
#include "StorageWidget.h"

#include <SarvikAppTrading/TradeMessage.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/TradingDishChannel.h>
#include <SarvikChartLib/Initialize.h>
#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTimer>

namespace {

// Pictures of the order entry in the terminal's skin, written to the build folder.
class Screenshots : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Initialize::INITIALIZE(0); }
    static void TearDownTestSuite() { qApp->setStyleSheet(QString()); }
    static void save(QWidget& w, const QString& name)
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.grab().save(apptradingtest::picturePath(QStringLiteral("apptrading-skin-%1.png").arg(name)))) << name.toStdString();
    }
};

SimulationTradeSellBuyStruct book(double base, int volumeStep)
{
    SimulationTradeSellBuyStruct b;
    for (int i = 0; i < 5; ++i) {
        SimulationTradeSellBuyStruct::Row a;
        a.price.value = base + 0.02 * (i + 1);
        a.price.text = QString::number(a.price.value, 'f', 2);
        a.price.color = 1;
        a.volume.value = 1000 * (i + 1) + volumeStep * (i % 2 ? 1 : -1);
        a.volume.text = QString::number(a.volume.value, 'f', 0);
        SimulationTradeSellBuyStruct::Row d = a;
        d.price.value = base - 0.02 * i;
        d.price.text = QString::number(d.price.value, 'f', 2);
        d.price.color = 2;
        b.sell.append(a);
        b.buy.append(d);
    }
    return b;
}

TEST_F(Screenshots, LadderWithVolumeMarksAndEntries)
{
    MiniStockSellOrBuyWidget ticket;
    ticket.resize(160, 330);
    ticket.show();
    StockSearch s;
    s.code = QStringLiteral("00700");
    s.exchange = 7;
    s.tickRule = 1;
    ticket.setStock(s.code, s.exchange, &s, true);
    const auto key = Utility::convertKey(s.code, s.exchange);
    ticket.ladder()->setFlashInterval(60000);
    emit ticket.channel()->sigTick(book(300, 0), key);
    emit ticket.channel()->sigTick(book(300, 200), key);
    SimulationTradeLastPrice last;
    last.price = QStringLiteral("300.00");
    last.change = QStringLiteral("+1.20");
    last.color = 1;
    ticket.slotLastTick(last, key, 2);
    save(ticket, QStringLiteral("ladder"));

    QWidget form;
    form.resize(300, 150);
    ButtonLine price(&form, 7, 1);
    price.setGeometry(10, 10, 260, 30);
    price.resetState();
    price.setPrice(0.25);
    StockNumWidget quantity(&form);
    quantity.setGeometry(10, 50, 200, 30);
    quantity.setLText(QStringLiteral("12,000"));
    MaxBuySellView max(&form, false);
    max.setGeometry(10, 90, 280, 50);
    max.setMaxBuy(123456);
    max.setMaxSell(800);
    form.show();
    save(form, QStringLiteral("entries"));
}

TEST_F(Screenshots, PresetsInBothModes)
{
    StorageWidget presets;
    presets.m_lotSize = 100;
    presets.m_canSelect = true;
    presets.setBuyData({200000, 50000, 10}, 10, 0);
    presets.updateBuyValues({{200000, 50000, 10}, {5000, 20000}});
    presets.setSellData(3000, 10);
    presets.show();
    save(presets, QStringLiteral("presets-quantity"));
    presets.setAmountMode(true);
    presets.updateBuyValues({{200000, 50000, 10}, {5000, 20000}});
    presets.setSellData(3000, 10);
    save(presets, QStringLiteral("presets-amount"));
}

TEST_F(Screenshots, ConfirmationOfEachKind)
{
    const QString t68 = LTranslater::getTranstext(68);
    const struct {
        const char* name;
        QString title;
        QList<QString> lines;
        int kind;
    } cases[] = {
        {"order", LTranslater::getTranstext(12),
         {QStringLiteral("Tencent 00700"), t68, LTranslater::getTranstext(166), QStringLiteral("1,000"), QStringLiteral("300.20"),
          QStringLiteral("Today")}, 0},
        {"change", LTranslater::getTranstext(12),
         {QStringLiteral("Tencent 00700"), t68, LTranslater::getTranstext(167), QStringLiteral("500"), QStringLiteral("301.00"),
          QStringLiteral("Today")}, 0},
        {"condition", LTranslater::getTranstext(583),
         {QStringLiteral("Apple AAPL"), t68, LTranslater::getTranstext(167), QStringLiteral("10"), QStringLiteral("190.00"),
          QStringLiteral(">= 195.00"), QStringLiteral("12-31"), QStringLiteral("0"), QStringLiteral("1")}, 0},
        {"cancel", LTranslater::getTranstext(12),
         {QStringLiteral("Tencent 00700"), t68, LTranslater::getTranstext(166), QStringLiteral("200"), QStringLiteral("299.80"),
          QStringLiteral("Today")}, 0},
        {"lending", LTranslater::getTranstext(12),
         {QStringLiteral("Tencent 00700"), t68, QStringLiteral("1,000"), QStringLiteral("30 days"), QStringLiteral("3.5%")}, 1},
    };
    for (const auto& c : cases) {
        TradeMessage dialog(c.title);
        dialog.SetPaintValue(c.lines, c.kind);
        dialog.show();
        save(dialog, QStringLiteral("confirm-%1").arg(QLatin1String(c.name)));
    }
}

} // namespace
