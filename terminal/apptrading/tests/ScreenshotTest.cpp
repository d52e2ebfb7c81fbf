#include "ButtonLine.h"
#include "TestPictures.h"
#include "TextRecorder.h"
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

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QPushButton>
#include <QDir>
#include <QTimer>

namespace {

// Pictures of the order entry in the terminal's skin, written to the build folder.
class Screenshots : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Initialize::INITIALIZE(0); }
    static void TearDownTestSuite() { qApp->setStyleSheet(QString()); }
    // Saves the picture and hands it back for its checks.
    static QImage save(QWidget& w, const QString& name)
    {
        QCoreApplication::processEvents();
        const QPixmap shot = w.grab();
        EXPECT_TRUE(shot.save(apptradingtest::picturePath(QStringLiteral("apptrading-skin-%1.png").arg(name)))) << name.toStdString();
        return shot.toImage();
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
    // Five asks above five bids, each level with its price and, right of it, its volume: the
    // best ask lowest of the asks, the best bid highest of the bids.
    const SimulationTradeSellBuyStruct shown = book(300, 200);
    const apptradingtest::TextRecorder drawn = apptradingtest::TextRecorder::of(&ticket);
    const auto change = drawn.find(QStringLiteral("+1.20"));
    ASSERT_TRUE(change) << "no last price";
    const QList<apptradingtest::DrawnText> strings = drawn.strings();
    // The first level below `above` showing `price` with `volume` right of it; -1 if none.
    const auto levelAt = [&](const QString& price, const QString& volume, qreal above) -> qreal {
        for (const auto& p : strings) {
            if (p.text != price || p.at.y() <= above) continue;
            for (const auto& s : strings)
                if (s.text == volume && std::fabs(s.at.y() - p.at.y()) < 0.5 && s.at.x() > p.at.x() + p.width) return p.at.y();
        }
        return -1;
    };
    qreal above = change->at.y();
    for (int i = 4; i >= 0; --i) {
        const qreal y = levelAt(shown.sell.at(i).price.text, shown.sell.at(i).volume.text, above);
        EXPECT_GT(y, above) << "ask " << i << " (" << shown.sell.at(i).price.text.toStdString() << ") missing, out of order "
                            << "or without its volume: " << drawn.texts().join(QStringLiteral(" | ")).toStdString();
        above = std::max(above, y);
    }
    for (int i = 0; i < 5; ++i) {
        const qreal y = levelAt(shown.buy.at(i).price.text, shown.buy.at(i).volume.text, above);
        EXPECT_GT(y, above) << "bid " << i << " (" << shown.buy.at(i).price.text.toStdString() << ") missing, out of order "
                            << "or without its volume: " << drawn.texts().join(QStringLiteral(" | ")).toStdString();
        above = std::max(above, y);
    }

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
    // Each entry shows its figure in its own field: the price, the grouped quantity, the maximums.
    const auto drawnIn = [&form](const QString& text, const QWidget* field) {
        const auto at = apptradingtest::TextRecorder::of(&form).find(text);
        return at && apptradingtest::areaOf(field, &form).contains(at->at.toPoint());
    };
    ASSERT_TRUE(price.getPLineEdit()->text().startsWith(QStringLiteral("0.25"))) << price.getPLineEdit()->text().toStdString();
    EXPECT_TRUE(drawnIn(price.getPLineEdit()->text(), price.getPLineEdit()))
        << apptradingtest::TextRecorder::of(&form).texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(drawnIn(QStringLiteral("12,000"), quantity.getPLineEdit()));
    const QList<QPushButton*> maximums = max.findChildren<QPushButton*>();
    int figures = 0;
    for (QPushButton* b : maximums) {
        if (!b->isVisible() || b->text().isEmpty()) continue;
        ++figures;
        EXPECT_TRUE(drawnIn(b->text(), b)) << b->text().toStdString();
    }
    EXPECT_GE(figures, 2);
    // An empty quantity leaves its field empty.
    quantity.setLText(QString());
    EXPECT_FALSE(drawnIn(QStringLiteral("12,000"), quantity.getPLineEdit()));
    for (const auto& s : apptradingtest::TextRecorder::of(&form).strings())
        EXPECT_FALSE(apptradingtest::areaOf(quantity.getPLineEdit(), &form).contains(s.at.toPoint()) && !s.text.trimmed().isEmpty())
            << s.text.toStdString();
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
    // An enabled cell is filled in the choosing blue with its share's title over its figure: the
    // cash column's from the 5,000 cash buys, the margin column's from the 20,000, the sell
    // column's from the 3,000 held, each rounded down to the lot; an unset custom cell is not
    // filled and shows no figure.
    const QColor enabled(66, 139, 249);
    auto check = [&](const QImage& shot, const std::string& mode, const QStringList& figures) {
        const apptradingtest::TextRecorder drawn = apptradingtest::TextRecorder::of(&presets);
        for (int k = 0; k < 12; ++k) {
            const QRect r = presets.cell(k).rect;
            const QStringList inCell = apptradingtest::textsWithin(drawn, r);
            const std::string at = mode + " " + std::to_string(k) + ": " + inCell.join(QStringLiteral(" | ")).toStdString();
            if (k % 4 == 3) {
                EXPECT_EQ(apptradingtest::pixelsNear(shot, r, enabled, 6), 0) << at;
                continue;
            }
            ASSERT_TRUE(presets.cell(k).enabled) << at;
            EXPECT_GT(apptradingtest::pixelsNear(shot, r, enabled, 6), r.width() * r.height() / 2) << at;
            ASSERT_EQ(inCell.size(), 2) << at;
            EXPECT_EQ(inCell.at(0), presets.descriptor(k).title) << at;
            EXPECT_EQ(inCell.at(1), figures.at(k / 4 * 3 + k % 4)) << at;
        }
    };
    check(save(presets, QStringLiteral("presets-quantity")), "quantity",
          {QStringLiteral("5,000"), QStringLiteral("2,500"), QStringLiteral("1,200"), QStringLiteral("20,000"),
           QStringLiteral("10,000"), QStringLiteral("5,000"), QStringLiteral("3,000"), QStringLiteral("1,500"),
           QStringLiteral("700")});
    presets.setAmountMode(true);
    presets.updateBuyValues({{200000, 50000, 10}, {5000, 20000}});
    presets.setSellData(3000, 10);
    check(save(presets, QStringLiteral("presets-amount")), "amount",
          {QStringLiteral("$50,000.00"), QStringLiteral("$25,000.00"), QStringLiteral("$12,500.00"), QStringLiteral("$200,000.00"),
           QStringLiteral("$100,000.00"), QStringLiteral("$50,000.00"), QStringLiteral("$30,000.00"), QStringLiteral("$15,000.00"),
           QStringLiteral("$7,500.00")});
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
        const QImage shot = save(dialog, QStringLiteral("confirm-%1").arg(QLatin1String(c.name)));
        // The side is written in its colour: red to buy, blue to sell; the lending form has none.
        const QRect body(0, 0, shot.width(), apptradingtest::areaOf(dialog.okButton(), &dialog).top());
        const int red = apptradingtest::pixelsNear(shot, body, QColor(255, 55, 55), 30);
        const int blue = apptradingtest::pixelsNear(shot, body, QColor(0x3B, 0x84, 0xEF), 30);
        const bool buy = c.lines.value(2) == LTranslater::getTranstext(166);
        const bool sell = c.lines.value(2) == LTranslater::getTranstext(167);
        EXPECT_EQ(red > 10, buy) << c.name << " red " << red;
        EXPECT_EQ(blue > 10, sell) << c.name << " blue " << blue;
        // Each line the form has a place for is written in the body, whole, once: the order
        // forms' title and five values (six in a condition's), the lending form's title and
        // four; the side in its colour, the other values in white.
        const apptradingtest::TextRecorder drawn = apptradingtest::TextRecorder::of(&dialog);
        const std::string said = drawn.texts().join(QStringLiteral(" | ")).toStdString();
        const int places = c.kind == 1 ? 5 : (c.title == LTranslater::getTranstext(583) ? 7 : 6);
        for (int i = 0; i < places; ++i) {
            const QString& line = c.lines.at(i);
            EXPECT_EQ(drawn.texts().count(line), 1) << c.name << " line " << i << " " << line.toStdString() << ": " << said;
            const auto at = drawn.find(line);
            if (!at) continue;
            EXPECT_TRUE(body.contains(at->at.toPoint())) << c.name << " line " << i;
            const QColor colour = (i == 2 && buy) ? QColor(255, 55, 55) : (i == 2 && sell) ? QColor(0x3B, 0x84, 0xEF) : QColor(Qt::white);
            if (i > 0) EXPECT_EQ(at->colour.name(), colour.name()) << c.name << " line " << i;
        }
    }
}

} // namespace
