// Pictures of the order ticket family and the trade login dialogs in the terminal's skin,
// written to the build folder for a look before a change is accepted.

#include "TicketTestSupport.h"
#include "TestPictures.h"
#include "TextRecorder.h"

#include "BindDialog.h"
#include "ButtonLine.h"
#include "ModifyWidget.h"
#include "MoreTradePanel.h"
#include "SetTradePassword.h"
#include "StockNumWidget.h"
#include "TradePswDialog.h"
#include "TradingPanel.h"
#include "TypeCombox.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikChartLib/Initialize.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QPushButton>

namespace {

using namespace tickettest;

class TicketScreenshots : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Initialize::INITIALIZE(0); }
    static void TearDownTestSuite() { qApp->setStyleSheet(QString()); }
    void TearDown() override
    {
        for (int i = 1; i < TradeWidget::kRegistrySize; ++i) delete TradeWidget::s_tradeWidgets[i];
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
    }
    static QImage save(QWidget& w, const QString& name)
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        const QImage image = w.grab().toImage();
        EXPECT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_TRUE(image.save(apptradingtest::picturePath(QStringLiteral("ticket-skin-%1.png").arg(name))))
            << name.toStdString();
        return image;
    }
    static void chooseKind(TradeWidget& w, int kind)
    {
        for (int i = 0; i < 8 && w.typeCombox()->currentKind() != kind; ++i) w.typeCombox()->selectIndex(i);
    }
};

TEST_F(TicketScreenshots, DockedTicketPerMarketAndKind)
{
    LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
    const struct {
        const char* code;
        int exchange;
        int kind;
        const char* name;
    } cases[] = {
        {"00700", 7, 9, "hk-limit"},   {"00700", 7, 12, "hk-auction"}, {"AAPL", 9, 10, "us-limit"},
        {"AAPL", 9, 14, "us-market"},  {"AAPL", 9, 16, "us-stop"},     {"600000", 5, 10, "cn-limit"},
    };
    for (const auto& c : cases) {
        TradingPanel panel;
        panel.ownsOrderSystem = false;
        Recorder recorder;
        recorder.attach(panel);
        StockSearch s = ticketStock(QString::fromLatin1(c.code), c.exchange, c.exchange == 9 ? 1 : 100);
        panel.setStock(s, true);
        panel.setTradeLogin(true, false);
        chooseKind(panel, c.kind);
        if (c.kind != 12 && c.kind != 14 && c.kind != 16) panel.priceLine()->setPrice(10.5);
        panel.numWidget()->setLText(QStringLiteral("1,000"));
        panel.resize(panel.size());
        panel.show();
        EXPECT_EQ(panel.typeCombox()->currentKind(), c.kind) << c.name;
        save(panel, QString::fromLatin1(c.name));
        const apptradingtest::TextRecorder drawn = apptradingtest::TextRecorder::of(&panel);
        const std::string said = drawn.texts().join(QStringLiteral(" | ")).toStdString();
        // The order buttons the kind offers stand with their texts; the price and the quantity
        // entries show what they hold (the market-price text for a market order), each in its
        // own field.
        int buttons = 0;
        for (QPushButton* b : {panel.buyButton(), panel.sellButton()}) {
            if (!b->isVisible()) continue;
            ++buttons;
            EXPECT_TRUE(apptradingtest::drawnWithin(drawn, b->text(), b, &panel)) << c.name << ": " << said;
        }
        EXPECT_EQ(buttons, c.kind == 16 ? 1 : 2) << c.name;
        const QLineEdit* price = panel.priceLine()->getPLineEdit();
        const QString priceShown = price->text().isEmpty() ? price->placeholderText() : price->text();
        ASSERT_FALSE(priceShown.isEmpty()) << c.name;
        EXPECT_TRUE(apptradingtest::drawnWithin(drawn, priceShown, price, &panel)) << c.name << ": " << said;
        EXPECT_TRUE(apptradingtest::drawnWithin(drawn, QStringLiteral("1,000"), panel.numWidget()->getPLineEdit(), &panel))
            << c.name << ": " << said;
    }
}

// The order-kind list unfolds over the price and quantity rows: its caption stays on the kind's
// own row, the other captions stay where they are, and every kind of the list shows whole.
TEST_F(TicketScreenshots, OpenKindListKeepsTheCaptionsOnTheirRows)
{
    LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
    TradingPanel panel;
    panel.ownsOrderSystem = false;
    Recorder recorder;
    recorder.attach(panel);
    StockSearch stock = ticketStock(QStringLiteral("00011"), 7, 2000);
    panel.setStock(stock, true);
    panel.setTradeLogin(true, false);
    panel.show();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    TypeCombox* kinds = panel.typeCombox();
    ASSERT_GE(kinds->list()->count(), 3);
    const QRect headRow = kinds->geometry();
    const QRect rows[] = {headRow, panel.priceLine()->geometry(), panel.numWidget()->geometry()};
    // The captions drawn left of the value column, row by row.
    const auto captions = [&] {
        const apptradingtest::TextRecorder drawn = apptradingtest::TextRecorder::of(&panel);
        QStringList out;
        for (const QRect& row : rows) {
            QStringList inRow;
            for (const apptradingtest::DrawnText& s : drawn.strings())
                if (s.at.x() < headRow.left() && s.at.y() > row.top() && s.at.y() <= row.bottom() + 1) inRow << s.text;
            out << inRow.join(QLatin1Char('+'));
        }
        return out.join(QStringLiteral(" | ")).toStdString();
    };
    const std::string closed = captions();
    const QStringList shown = QString::fromStdString(closed).split(QStringLiteral(" | "));
    ASSERT_EQ(shown.size(), 3);
    ASSERT_EQ(shown.at(0), tx(487));
    ASSERT_FALSE(shown.at(1).isEmpty());
    ASSERT_EQ(shown.at(2), tx(690));

    kinds->openList();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(kinds->isOpen());
    save(panel, QStringLiteral("kind-list-open"));
    EXPECT_EQ(captions(), closed);
    QListWidget* list = kinds->list();
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
    for (int row = 0; row < list->count(); ++row)
        EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(row)))) << "row " << row;

    kinds->closeList();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(kinds->geometry(), headRow);
    EXPECT_EQ(captions(), closed);
}

TEST_F(TicketScreenshots, ModifyAndExtraWindows)
{
    ModifyWidget modify(28, tx(496), 0);
    Recorder r1;
    r1.attach(modify);
    modify.loadStock(ticketStock(QStringLiteral("00700"), 7));
    modify.setStockName(tx(71));
    modify.setOrderData(10.5, 10500, -1, 2, 1000, 200, QStringLiteral("O-1"), 2);
    modify.show();
    save(modify, QStringLiteral("modify"));

    auto* window = new MoreTradePanel(2, tx(612) + QStringLiteral("2(Ctrl+2)"), QString(), nullptr);
    Recorder r2;
    r2.attach(*window);
    window->loadStock(ticketStock(QStringLiteral("00700"), 7));
    window->show();
    save(*window, QStringLiteral("window-whole"));
    window->SlotSimple();
    save(*window, QStringLiteral("window-simple"));
}

TEST_F(TicketScreenshots, LoginDialogsAndPasswordSetup)
{
    TradePswDialog login(nullptr);
    login.setAttribute(Qt::WA_DeleteOnClose, false);
    login.inform = [](const QString&, const QString&) {};
    login.resetInput();
    QImage picture(80, 30, QImage::Format_RGB32);
    picture.fill(QColor(QStringLiteral("#DBE2E8")));
    {
        QPainter p(&picture);
        p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("4 7 1 9"));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    login.slotLoginInfo({QStringLiteral("0"), QStringLiteral("0"), QString::fromLatin1(bytes.toBase64()),
                         QStringLiteral("getTradeVerifyCode")});
    login.show();
    save(login, QStringLiteral("login-picture-code"));

    BindDialog bind;
    bind.m_account = QStringLiteral("80012345");
    bind.m_userName = QStringLiteral("85291234567");
    bind.show();
    save(bind, QStringLiteral("bind"));

    // The title's lock and the picture above the introduction are drawn, not blank.
    for (const char* path : {":/Images/trade/linelock.png", ":/Images/trade/tradepwd.png"})
        EXPECT_FALSE(QPixmap(QString::fromLatin1(path)).isNull()) << path;
    SetTradePassword setup;
    int pictures = 0;
    for (const QLabel* label : setup.findChildren<QLabel*>())
        pictures += !label->pixmap(Qt::ReturnByValue).isNull();
    EXPECT_EQ(pictures, 2);
    setup.resize(setup.sizeHint().expandedTo(QSize(360, 0)));
    setup.show();
    save(setup, QStringLiteral("password-setup"));
}

} // namespace
