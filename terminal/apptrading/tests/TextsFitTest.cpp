// Every text of the order ticket, its notices, the trade login and the chart's period strip
// fits the place it is drawn in, in both languages at the default scale: no label is cut, no
// two texts lie over each other.

#include "EntrustTestSupport.h"
#include "TicketTestSupport.h"

#include <SarvikAppTrading/SarvikAppTrading.h>
#include <SarvikAppTrading/TradeMessage.h>
#include <SharedGlobals/ScreensDpi.h>

#include "AppAssetPanel.h"
#include "AppConditionWidget.h"
#include "AppHistoryWidget.h"
#include "AppStockPanel.h"
#include "AppTablePanel.h"
#include "BindDialog.h"
#include "ElidedCellTips.h"
#include "StockLoanWidget.h"
#include "MaxBuySellView.h"
#include "PropertyWidget.h"
#include "TotalAssets.h"
#include "TradePswDialog.h"
#include "TradingPanel.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikChartLib/CustomTable.h>
#include <SarvikChartLib/Initialize.h>
#include <SarvikChartLib/MessageDialog.h>
#include <SarvikChartLib/PRadioButton.h>
#include <SarvikSignalStock/KStockTypeWidget.h>
#include <SharedGlobals/LTranslater.h>

#include <QV/Testing/EventsUntil.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

// A named namespace: a unity batch joins this file with the other tests.
namespace textsfit {

using namespace tickettest;

struct Language {
    const char* file;
    LTranslater::Language lg;
};
const Language kLanguages[] = {{"/Sim_chinese.ini", LTranslater::Chinese}, {"/English.ini", LTranslater::English}};

// The suite runs in English; each case switches and switches back.
struct UseLanguage {
    explicit UseLanguage(const Language& l)
    {
        EXPECT_TRUE(LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR) + QLatin1String(l.file)));
        LTranslater::lg = l.lg;
    }
    ~UseLanguage()
    {
        LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/English.ini"));
        LTranslater::lg = LTranslater::English;
    }
};

QString describe(const QWidget* w, const QString& text)
{
    return QStringLiteral("%1 '%2'").arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                                  : w->objectName(),
                                         text);
}

// The one-line text a widget draws and the room it gives it; empty when it draws none of its
// own (pictures, wrapped or rich labels, hidden widgets).
bool textAndRoom(const QWidget& root, QWidget* w, QString& text, int& room)
{
    if (!w->isVisibleTo(&root)) return false;
    w->ensurePolished();
    if (auto* l = qobject_cast<QLabel*>(w)) {
        text = l->text();
        if (text.isEmpty() || l->wordWrap() || l->textFormat() == Qt::RichText ||
            (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            return false;
        const int indent = l->indent() > 0 ? l->indent() : 0;
        room = l->contentsRect().width() - 2 * l->margin() - indent;
        return true;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        text = b->text();
        text.remove(QLatin1Char('&'));
        if (text.isEmpty()) return false;
        room = b->contentsRect().width();
        if (qobject_cast<QCheckBox*>(b))
            room -= b->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) +
                    b->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
        return true;
    }
    return false;
}

// The texts of `root`'s labels and buttons that are wider than their widgets, and the pairs of
// them that overlap their neighbours.
QStringList cutTexts(QWidget& root)
{
    QStringList found;
    QList<QPair<QWidget*, QString>> drawn;
    for (QWidget* w : root.findChildren<QWidget*>()) {
        QString text;
        int room = 0;
        if (!textAndRoom(root, w, text, room)) continue;
        drawn.append({w, text});
        const int needed = QFontMetrics(w->font()).horizontalAdvance(text);
        if (needed > room) found << QStringLiteral("%1 needs %2 px, has %3").arg(describe(w, text)).arg(needed).arg(room);
    }
    for (int i = 0; i < drawn.size(); ++i)
        for (int j = i + 1; j < drawn.size(); ++j) {
            QWidget* a = drawn[i].first;
            QWidget* b = drawn[j].first;
            if (a->parentWidget() != b->parentWidget() || !a->geometry().intersects(b->geometry())) continue;
            found << QStringLiteral("%1 at %2,%3 (%4 wide) overlaps %5 at %6,%7")
                         .arg(describe(a, drawn[i].second))
                         .arg(a->x())
                         .arg(a->y())
                         .arg(a->width())
                         .arg(describe(b, drawn[j].second))
                         .arg(b->x())
                         .arg(b->y());
        }
    return found;
}

// The tool tip shown over `at` of `w`, empty when none is shown.
QString tipAt(QWidget* w, const QPoint& at)
{
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, at, w->mapToGlobal(at));
    QCoreApplication::sendEvent(w, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The cells in sight and the header sections of `table` whose text does not stand whole on one
// line: cut without a tool tip holding it, or wrapped onto lines the row's height cuts off.
QStringList cutCells(QTableView& table)
{
    QStringList found;
    QHeaderView* header = table.horizontalHeader();
    const auto name = [&](int column) {
        return table.model()->headerData(column, Qt::Horizontal).toString();
    };
    for (int c = 0; c < table.model()->columnCount(); ++c) {
        if (header->isSectionHidden(c) || !ElidedCellTips::isCut(header, c)) continue;
        const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
        if (tipAt(header->viewport(), at) != name(c))
            found << QStringLiteral("header '%1' cut in %2 px without a tip").arg(name(c)).arg(header->sectionSize(c));
    }
    for (int r = 0; r < table.model()->rowCount(); ++r) {
        for (int c = 0; c < table.model()->columnCount(); ++c) {
            const QModelIndex index = table.model()->index(r, c);
            const QString text = index.data().toString();
            const QRect place = table.visualRect(index);
            if (text.isEmpty() || table.indexWidget(index) || !table.viewport()->rect().contains(place.center()))
                continue;
            if (!ElidedCellTips::isCut(&table, index)) continue;
            if (table.wordWrap())
                found << QStringLiteral("'%1' under '%2' wraps in %3 px").arg(text, name(c)).arg(place.width());
            else if (tipAt(table.viewport(), place.center()) != AppTableBaseWidget::plainToolTip(text))
                found << QStringLiteral("'%1' under '%2' cut without a tip").arg(text, name(c));
        }
    }
    return found;
}

// The header titles of `table` that its right edge cuts: a section the view shows only in part
// still shows its title whole.
QStringList titlesPastTheEdge(QTableView& table)
{
    QStringList found;
    QHeaderView* header = table.horizontalHeader();
    const int edge = header->viewport()->width();
    for (int c = 0; c < table.model()->columnCount(); ++c) {
        const int left = header->sectionViewportPosition(c);
        if (header->isSectionHidden(c) || left >= edge) continue;
        QStyleOptionHeader option;
        option.initFrom(header);
        option.rect = QRect(left, 0, header->sectionSize(c), header->height());
        option.section = c;
        option.text = table.model()->headerData(c, Qt::Horizontal).toString();
        if (option.text.isEmpty()) continue;
        const QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
        const int right = label.left() + QFontMetrics(header->font()).horizontalAdvance(option.text);
        if (right > edge) found << QStringLiteral("header '%1' ends at %2 past %3").arg(option.text).arg(right).arg(edge);
    }
    return found;
}

// The assets panel's rows whose label comes up to its value with less than a space between.
QStringList crowdedRows(AppAssetPanel& panel)
{
    // Painting finds a row too tight for two columns and turns the panel to one.
    panel.grab();
    QCoreApplication::processEvents();
    panel.grab();
    QStringList found;
    const auto check = [&](QWidget* block, const QList<QPair<QString, QString>>& rows,
                           const QList<QPair<QRect, QRect>>& placed) {
        const int gap = QFontMetrics(block->font()).horizontalAdvance(QLatin1Char(' '));
        for (int i = 0; i < rows.size() && i < placed.size(); ++i)
            if (placed[i].second.left() < placed[i].first.right() + 1 + gap ||
                placed[i].second.right() >= block->width())
                found << QStringLiteral("'%1' at %2-%3, '%4' at %5-%6 in %7")
                             .arg(rows[i].first)
                             .arg(placed[i].first.left())
                             .arg(placed[i].first.right())
                             .arg(rows[i].second)
                             .arg(placed[i].second.left())
                             .arg(placed[i].second.right())
                             .arg(block->width());
    };
    check(panel.totals(), panel.totals()->shownRows(), panel.totals()->placedRows());
    for (PropertyWidget* box : panel.boxes()) check(box, box->rows(), box->placedRows());
    return found;
}

QString positionIni()
{
    entrusttest::userIni();
    return SettingSingleton::getInstance()->getPositionIni();
}

// The page's outside services, answered at once, for one test.
struct PageServices {
    PageServices()
    {
        auto& s = SarvikAppTrading::services();
        s.screenRect = [](const QWidget*) { return QRect(0, 0, 1920, 1040); };
        s.passwordCheck = [] { return 1; };
        s.bindCheck = [](QVector<QString>& answer) { answer = {QStringLiteral("0"), QStringLiteral("0"), QString()}; };
        s.loadQuantities = [] {};
        s.inform = [](const QString&, const QString&) {};
        s.askRestart = [](const QString&, const QString&) { return false; };
        s.exit = [](int) {};
    }
    ~PageServices() { SarvikAppTrading::services() = saved; }
    const SarvikAppTrading::Services saved = SarvikAppTrading::services();
};

// The figures of the account the last tour showed, whose labels touched their values.
AssetsMap tourAccount()
{
    AssetsMap account;
    const auto figures = [&](StockMarket market, double total, double value, double cash, double withdrawable) {
        rtnAssetsdata& d = account[market];
        d.totalAssets = d.netAssets = total;
        d.holdingValue = d.totalValue = value;
        d.cash = cash;
        d.withdrawable = withdrawable;
        d.positionProfit = 52614.49;
        d.t0Count = 3;
    };
    figures(StockMarketHKD, 768644.00, 168644.00, 600000.00, 600000.00);
    figures(StockMarketUSD, 278534.18, 199757.08, 40000.00, 40000.00);
    figures(StockMarketCNY, 2033801.70, 1444117.42, 966000.00, 966000.00);
    figures(StockMarketHKTotal, 3080979.88, 1812518.50, 966000.00, 966000.00);
    figures(StockMarketUSTotal, 395000.12, 232373.65, 123846.15, 123846.15);
    figures(StockMarketCNTotal, 2795390.51, 1644503.12, 876470.59, 876470.59);
    account[StockMarketHKD].currencyExchangeRate = 1;
    account[StockMarketUSD].currencyExchangeRate = 7.8;
    account[StockMarketCNY].currencyExchangeRate = 1.1;
    return account;
}

// In the terminal's skin, which sizes the buttons and sets the fonts.
class TextsFit : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Initialize::INITIALIZE(0); }
    static void TearDownTestSuite() { qApp->setStyleSheet(QString()); }
    void TearDown() override
    {
        for (int i = 1; i < TradeWidget::kRegistrySize; ++i) delete TradeWidget::s_tradeWidgets[i];
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
    }
};

// The docked ticket of a borrowable stock with its quantities shown, for a cash and a margin
// account: captions, the maximum quantities, the lending row and the buttons.
TEST_F(TextsFit, TheTicketsTextsFitTheirPlaces)
{
    LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
    for (const Language& language : kLanguages) {
        UseLanguage use(language);
        for (bool margin : {false, true}) {
            for (StockSearch stock : {ticketStock(QStringLiteral("00700"), 7), ticketStock(QStringLiteral("AAPL"), 9, 1)}) {
                const std::string where = std::string(language.file) + (margin ? " margin " : " cash ") +
                                          stock.code.toStdString();
                ReceiveLoginData login = SystemSingleton::getInstance()->getUserInfo();
                login.funds_info.type = margin ? QStringLiteral("1") : QStringLiteral("0");
                SystemSingleton::getInstance()->setUserInfo(login);
                TradingPanel panel;
                panel.ownsOrderSystem = false;
                Recorder recorder;
                recorder.attach(panel);
                panel.stockInfoSource = [](const QString&, const QString&) {
                    ServiceStockInfo info;
                    info.isMargin = true;
                    return info;
                };
                panel.show();
                panel.setStock(stock, true);
                panel.setTradeLogin(true, false);
                ASSERT_TRUE(QV::Testing::eventsUntil([&] { return panel.stockInfo().isMargin; }, 5000)) << where;
                panel.maxView()->setMaxBuy(34000);
                panel.maxView()->setMaxSell(34000);
                panel.maxView()->setMarginBuy(34000);
                panel.maxView()->setLoanSell(34000);
                panel.maxView()->showBothRows();
                QCoreApplication::processEvents();
                EXPECT_EQ(cutTexts(panel).join(QLatin1Char('\n')).toStdString(), "") << where;
            }
        }
    }
    ReceiveLoginData login = SystemSingleton::getInstance()->getUserInfo();
    login.funds_info.type.clear();
    SystemSingleton::getInstance()->setUserInfo(login);
}

// The ticket's refusals are told in the notice box: each of its lines lies within the box.
TEST_F(TextsFit, TheTicketsNoticesLieWithinTheirBox)
{
    for (const Language& language : kLanguages) {
        UseLanguage use(language);
        for (const QString& text : {tx(9650).arg(100), tx(9651), tx(9654).arg(100), tx(1027), tx(1028)}) {
            MessageDialog box(tx(394), true, true);
            box.SetSizeFont(text, 12);
            if (box.isCentred()) {
                QFont font = box.font();
                font.setPixelSize(18);
                EXPECT_LE(QFontMetrics(font).horizontalAdvance(text), box.width()) << language.file << " " << text.toStdString();
                continue;
            }
            for (const auto& run : box.textRuns())
                EXPECT_LE(run.first.right(), box.width()) << language.file << " " << run.second.toStdString();
        }
        // The working orders the order system no longer lists: each id stands whole on a line.
        QStringList ids;
        for (const char* id : {"P80012345-000003 (NFLX.US)", "P80012345-000004 (00012.HK)", "P80012345-000006 (00012.HK)",
                               "P80012345-000007 (00004.HK)", "P80012345-000009 (00003.HK)", "P80012345-000010 (00007.HK)",
                               "P80012345-000012 (COST.US)", "P80012345-000013 (600018.SH)"})
            ids << QString::fromLatin1(id);
        MessageDialog box(tx(394), true, true);
        box.SetSizeFont(tx(9185).arg(ids.join(QStringLiteral(", "))), 12);
        ASSERT_FALSE(box.isCentred());
        for (const QString& id : ids) {
            const QString number = id.section(QLatin1Char(' '), 0, 0);
            bool whole = false;
            for (const auto& run : box.textRuns()) {
                whole = whole || run.second.contains(number);
                EXPECT_LE(run.first.right(), box.width()) << language.file << " " << run.second.toStdString();
            }
            EXPECT_TRUE(whole) << language.file << " " << number.toStdString() << " is broken";
        }
    }
}

// The period strip above the trading page's chart: each period's name within its button.
TEST_F(TextsFit, ThePeriodNamesFitTheirButtons)
{
    for (const Language& language : kLanguages) {
        UseLanguage use(language);
        KStockTypeWidget strip;
        const int buttons = 9, spacing = 5;
        const int button = strip.width() / buttons - spacing;
        QFont font;
        font.setPixelSize(12);
        for (int text : {249, 251, 252, 254, 256, 694, 695, 696, 697})
            EXPECT_LE(QFontMetrics(font).horizontalAdvance(tx(text)), button) << language.file << " " << text;
    }
}

// The trade login and its device binding.
TEST_F(TextsFit, TheTradeLoginsTextsFitTheirPlaces)
{
    for (const Language& language : kLanguages) {
        UseLanguage use(language);
        TradePswDialog login(nullptr);
        login.setAttribute(Qt::WA_DeleteOnClose, false);
        login.inform = [](const QString&, const QString&) {};
        login.resetInput();
        login.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(cutTexts(login).join(QLatin1Char('\n')).toStdString(), "") << language.file;

        BindDialog bind;
        bind.m_account = QStringLiteral("80012345");
        bind.m_userName = QStringLiteral("13800138000");
        bind.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(cutTexts(bind).join(QLatin1Char('\n')).toStdString(), "") << language.file;
    }
}

// Today's orders and deals of the names and order kinds the backend gives, at the width the
// page gives its table at 1920 pixels: each cell and header text stands on one line, and one
// that its column cuts short shows whole in a tool tip.
TEST_F(TextsFit, TheOrderAndDealTablesCellsStandOnOneLine)
{
    entrusttest::userIni();
    entrusttest::setIni(QStringLiteral("HeaderWidth/AppEntrustWidget"), QVariant());
    entrusttest::setIni(QStringLiteral("HeaderWidth/AppEntrustWidgetTrade"), QVariant());
    LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
    for (const Language& language : kLanguages) {
        UseLanguage use(language);
        const bool english = language.lg == LTranslater::English;
        const QString name = english ? QStringLiteral("Xiling Tourism Co., Ltd.") : QStringLiteral("西岭旅游");
        QList<TradeEntrustNodeData> orders;
        for (int status : {2, 3, 4}) {
            TradeEntrustNodeData d = entrusttest::order(QStringLiteral("S80012345-0100%1").arg(status), status, 6, status);
            d.code = QStringLiteral("000008");
            d.name = name;
            d.orderTypeText = tx(71);
            d.statusText = tx(480);
            orders << d;
        }
        TradeOverInfoData deal = entrusttest::deal(QStringLiteral("T80012345-00999"), QStringLiteral("S80012345-01004"), 5);
        deal.code = QStringLiteral("000008");
        deal.exchange = 6;
        deal.name = name;
        AppEntrustWidget page;
        page.resize(1560, 480);
        page.show();
        page.setTradeLogin(true);
        OMSTradeChannelProbe::setOrders(orders);
        OMSTradeChannelProbe::setDeals({deal});
        emit OMSTradeChannel::getInstance()->sigRespEntrustList(QV::RspInfoField{});
        emit OMSTradeChannel::getInstance()->sigRespTradeList(QV::RspInfoField{});
        entrusttest::drain();
        ASSERT_EQ(page.entrustTable()->rowCount(), 3) << language.file;
        ASSERT_EQ(page.tradeTable()->rowCount(), 1) << language.file;
        EXPECT_EQ(cutCells(*page.entrustTable()).join(QLatin1Char('\n')).toStdString(), "") << language.file;
        EXPECT_EQ(cutCells(*page.tradeTable()).join(QLatin1Char('\n')).toStdString(), "") << language.file;
        OMSTradeChannelProbe::setOrders({});
        OMSTradeChannelProbe::setDeals({});
    }
}

// The assets panel at every width the page gives it, from the narrow screen's 250 pixels to
// beyond the wide screen's 300: each label stands a space or more apart from its value, the
// panel turning to one column where two would bring them together.
TEST_F(TextsFit, TheAssetsLabelsStandApartFromTheirValuesAtEveryWidth)
{
    for (const Language& language : kLanguages) {
        UseLanguage use(language);
        AppAssetPanel panel(nullptr);
        panel.setSessionCheck([] { return true; });
        panel.resize(250, 700);
        panel.show();
        panel.slotRtnAssets(tourAccount());
        QStringList found;
        for (int width = 240; width <= 340; ++width) {
            panel.resize(width, 700);
            QCoreApplication::processEvents();
            for (const QString& row : crowdedRows(panel)) found << QStringLiteral("%1 px: %2").arg(width).arg(row);
        }
        EXPECT_EQ(found.mid(0, 6).join(QLatin1Char('\n')).toStdString(), "") << language.file << ", " << found.size();
    }
}

// The totals' fourth row is the positions' market value, which the market boxes open with: both
// call it alike (the stock's market capitalisation is another figure).
TEST_F(TextsFit, TheTotalsCallThePositionsValueAsTheMarketBoxesDo)
{
    for (const Language& language : kLanguages) {
        UseLanguage use(language);
        AppAssetPanel panel(nullptr);
        panel.setSessionCheck([] { return true; });
        panel.resize(300, 700);
        panel.show();
        panel.slotRtnAssets(tourAccount());
        QCoreApplication::processEvents();
        const auto& totals = panel.totals()->shownRows();
        ASSERT_GT(totals.size(), 3) << language.file;
        for (PropertyWidget* box : panel.boxes()) {
            ASSERT_FALSE(box->rows().isEmpty()) << language.file;
            EXPECT_TRUE(box->rows().first().first.endsWith(totals[3].first))
                << language.file << ": box '" << box->rows().first().first.toStdString() << "', totals '"
                << totals[3].first.toStdString() << "'";
        }
    }
}

// The page itself: the assets, quote and table panels as the page lays them out, the titles of
// today's and the condition orders at their first widths, and its lending form.
TEST_F(TextsFit, ThePagesTextsFitTheirPlaces)
{
    PageServices services;
    entrusttest::userIni();
    entrusttest::setIni(QStringLiteral("HeaderWidth/AppEntrustWidget"), QVariant());
    entrusttest::setIni(QStringLiteral("HeaderOrder/AppEntrustWidget"), QVariant());
    entrusttest::setIni(QStringLiteral("HeaderOrder/AppConditionWidget"), QVariant());
    for (const Language& language : kLanguages) {
        UseLanguage use(language);
        {
            SarvikAppTrading page(nullptr, true);
            page.tradingPanel()->ownsOrderSystem = false;
            page.resize(1400, 900);
            page.show();
            EXPECT_TRUE(page.waitForChecks(5000));
            QCoreApplication::processEvents();
            for (QWidget* panel : {static_cast<QWidget*>(page.assetPanel()), static_cast<QWidget*>(page.stockPanel()),
                                   static_cast<QWidget*>(page.tablePanel())})
                EXPECT_EQ(cutTexts(*panel).join(QLatin1Char('\n')).toStdString(), "")
                    << language.file << " " << panel->metaObject()->className();
            // The condition page's entry button, shown with its page.
            page.tablePanel()->orderWindowButton()->show();
            EXPECT_EQ(cutTexts(*page.tablePanel()).join(QLatin1Char('\n')).toStdString(), "")
                << language.file << " with the condition-order entry";
            // Today's and the condition orders at their first widths, each in sight.
            page.tablePanel()->setCurrentTab(2);
            QCoreApplication::processEvents();
            AppTablePanel* tables = page.tablePanel();
            EXPECT_EQ(titlesPastTheEdge(*tables->entrustPage()->entrustTable()).join(QLatin1Char('\n')).toStdString(), "")
                << language.file << " today's orders";
            tables->setCurrentTab(4);
            QCoreApplication::processEvents();
            EXPECT_EQ(titlesPastTheEdge(*tables->conditionPage()->table()).join(QLatin1Char('\n')).toStdString(), "")
                << language.file << " condition orders";
            tables->setCurrentTab(1);
            QCoreApplication::processEvents();
            page.assetPanel()->setSessionCheck([] { return true; });
            page.assetPanel()->slotRtnAssets(tourAccount());
            EXPECT_EQ(crowdedRows(*page.assetPanel()).join(QLatin1Char('\n')).toStdString(), "") << language.file;
        }
        StockLoanWidget loan(nullptr);
        loan.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(cutTexts(loan).join(QLatin1Char('\n')).toStdString(), "") << language.file;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("QDialog")) w->close();
}

// The condition-order table's own texts (the kinds, the market price and their headers) stand
// whole in their columns, in both languages, without needing a tip.
// The loan confirmation's labels (order type, quantity, validity, rate) are drawn whole, each
// left of its value: the values start after the widest label, as in the order layout.
TEST_F(TextsFit, TheLoanConfirmationsLabelsStandWholeBeforeTheirValues)
{
    for (const Language& language : kLanguages) {
        UseLanguage use(language);
        // Painted once with empty values (the labels' ink alone) and once with values.
        auto paint = [](const QString& value) {
            TradeMessage dialog(LTranslater::getTranstext(12));
            dialog.SetPaintValue({QStringLiteral("AAPL.US"), value, value, value, value}, 1);
            dialog.show();
            QCoreApplication::processEvents();
            return dialog.grab().toImage();
        };
        const QImage labelsOnly = paint(QStringLiteral(" ")), withValues = paint(QStringLiteral("W"));
        const double rate = ScreensDpi::getInstance().getRealRate();
        QFont small;
        small.setPixelSize(int(rate * 14));
        const QFontMetrics metrics(small);
        const int h = metrics.height();
        const int y0 = int(rate * 28 + 42), s = int(rate * 28 + 18 + y0);
        const int labels[] = {446, 1002, 451, 1025};
        for (int i = 0; i < 4; ++i) {
            const int top = s + 20 + i * (h + 15);
            int inkRight = -1, valueLeft = withValues.width();
            for (int y = qMax(0, top - 7); y < top + h + 7 && y < labelsOnly.height(); ++y)
                for (int x = 10; x < labelsOnly.width() - 10; ++x) {
                    if (labelsOnly.pixelColor(x, y).lightness() > 90) inkRight = qMax(inkRight, x);
                    if (withValues.pixelColor(x, y).lightness() > 90 && labelsOnly.pixelColor(x, y).lightness() <= 90)
                        valueLeft = qMin(valueLeft, x);
                }
            const QString label = LTranslater::getTranstext(labels[i]);
            // A cut label's ink runs up to the edge its value starts at; a whole one ends a gap
            // before it.
            EXPECT_GE(valueLeft - inkRight, 4) << language.file << " '" << label.toStdString() << "' is cut or runs into its value";
        }
    }
}

TEST_F(TextsFit, TheConditionTablesKindsAndPricesStandWhole)
{
    entrusttest::userIni();
    entrusttest::setIni(QStringLiteral("HeaderOrder/AppConditionWidget"), QVariant());
    LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
    for (const Language& language : kLanguages) {
        UseLanguage use(language);
        QList<TradeConditionNodeData> list;
        for (int kind = 1; kind <= 5; ++kind) {
            TradeConditionNodeData d = entrusttest::condition(QStringLiteral("C%1").arg(kind), '0', kind, kind);
            d.price = 0;
            list << d;
        }
        AppConditionWidget page;
        page.resize(1560, 480);
        page.show();
        page.setTradeLogin(true);
        OMSTradeChannelProbe::setConditions(list);
        emit OMSTradeChannel::getInstance()->sigRespConditionList(QV::RspInfoField{});
        entrusttest::drain();
        CustomTable* table = page.table();
        ASSERT_EQ(table->rowCount(), 5) << language.file;
        QStringList cut;
        for (int design : {int(AppConditionWidget::ColKind), int(AppConditionWidget::ColPrice)}) {
            const int c = page.column(design);
            if (ElidedCellTips::isCut(table->horizontalHeader(), c))
                cut << QStringLiteral("header '%1'").arg(table->model()->headerData(c, Qt::Horizontal).toString());
            for (int r = 0; r < table->rowCount(); ++r)
                if (ElidedCellTips::isCut(table, table->model()->index(r, c)))
                    cut << QStringLiteral("'%1'").arg(table->item(r, c)->text());
        }
        EXPECT_EQ(cut.join(QLatin1Char('\n')).toStdString(), "") << language.file;
        OMSTradeChannelProbe::setConditions({});
    }
}

// How `table` shows the number in `row`, `column` once the column is scrolled into sight: the
// cell's text when the cell holds it whole, else the tool tip over the cell; empty when neither
// gives the whole number.
QString numberShown(CustomTable* table, int row, int column)
{
    const QModelIndex index = table->model()->index(row, column);
    table->scrollTo(index);
    QCoreApplication::processEvents();
    const QString text = index.data().toString();
    const QRect place = table->visualRect(index);
    if (!table->viewport()->rect().contains(place.center())) return QString();
    if (!ElidedCellTips::isCut(table, index)) return text;
    return tipAt(table->viewport(), place.center()) == AppTableBaseWidget::plainToolTip(text) ? text : QString();
}

// The order, deal and condition numbers the order system gives, in every table of the trading
// page that shows them, at the widths the pages give their columns: each reads whole in its
// cell or, where its column cuts it, in the cell's tool tip.
TEST_F(TextsFit, EveryOrderNumberReadsWholeInItsCellOrItsTip)
{
    entrusttest::userIni();
    for (const char* table : {"AppEntrustWidget", "AppEntrustWidgetTrade", "AppConditionWidget", "AppHistoryEntrust",
                              "AppHistoryOver"})
        for (const char* group : {"HeaderWidth/", "HeaderOrder/"})
            entrusttest::setIni(QLatin1String(group) + QLatin1String(table), QVariant());
    LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
    for (const Language& language : kLanguages) {
        UseLanguage use(language);
        QStringList unread;
        const auto check = [&](const char* where, CustomTable* table, int row, int column) {
            const QString text = table->item(row, column) ? table->item(row, column)->text() : QString();
            const QString shown = numberShown(table, row, column);
            if (text.isEmpty() || shown != text)
                unread << QStringLiteral("%1 '%2' in %3 px")
                              .arg(QLatin1String(where), text)
                              .arg(table->columnWidth(column));
        };
        {
            TradeEntrustNodeData d = entrusttest::order(QStringLiteral("S80012345-00017"), 4, 5);
            d.code = QStringLiteral("600000");
            d.clientOrderId = QStringLiteral("C80012345-0000000017");
            TradeOverInfoData deal = entrusttest::deal(QStringLiteral("T80012345-00031"), d.orderId, 5);
            AppEntrustWidget page;
            page.resize(1560, 480);
            page.show();
            page.setTradeLogin(true);
            OMSTradeChannelProbe::setOrders({d});
            OMSTradeChannelProbe::setDeals({deal});
            emit OMSTradeChannel::getInstance()->sigRespEntrustList(QV::RspInfoField{});
            emit OMSTradeChannel::getInstance()->sigRespTradeList(QV::RspInfoField{});
            entrusttest::drain();
            ASSERT_EQ(page.entrustTable()->rowCount(), 1);
            ASSERT_EQ(page.tradeTable()->rowCount(), 1);
            check("order id", page.entrustTable(), 0, page.entrustColumn(AppEntrustWidget::KeyOrderId));
            check("client order id", page.entrustTable(), 0, page.entrustColumn(AppEntrustWidget::KeyClientId));
            check("deal's trade id", page.tradeTable(), 0, page.tradeColumn(AppEntrustWidget::TKeyTradeId));
            check("deal's order id", page.tradeTable(), 0, page.tradeColumn(AppEntrustWidget::TKeyOrderId));
            OMSTradeChannelProbe::setOrders({});
            OMSTradeChannelProbe::setDeals({});
        }
        {
            TradeConditionNodeData d = entrusttest::condition(QStringLiteral("K80012345-000000013"), '2', 1);
            d.realOrderId = QStringLiteral("P80012345-000042");
            AppConditionWidget page;
            page.resize(1560, 480);
            page.show();
            page.setTradeLogin(true);
            OMSTradeChannelProbe::setConditions({d});
            emit OMSTradeChannel::getInstance()->sigRespConditionList(QV::RspInfoField{});
            entrusttest::drain();
            QTest::mousePress(page.filterButtons().at(1), Qt::LeftButton);
            entrusttest::drain();
            ASSERT_EQ(page.table()->rowCount(), 1);
            check("condition order id", page.table(), 0, page.column(AppConditionWidget::ColOrderId));
            check("condition's real order id", page.table(), 0, page.column(AppConditionWidget::ColRealId));
            OMSTradeChannelProbe::setConditions({});
        }
        {
            AppHistoryWidget page;
            page.setToday(QDate(2026, 12, 21));
            page.resize(1560, 480);
            page.show();
            AppEntrustResponseData_Node o;
            o.exchange = o.stock_info.exchange = QStringLiteral("SESH");
            o.code = o.stock_info.code = QStringLiteral("600000");
            o.stock_info.name = QStringLiteral("PF Bank");
            o.orderqty = 100;
            o.orderprice = 5.53;
            o.orderstatus = QStringLiteral("Filled");
            o.orderstatusval = QStringLiteral("4");
            o.dir = 1;
            o.orderdatetime = QStringLiteral("2026-12-18 09:30:00");
            o.order_seq = QStringLiteral("H20261218-00017");
            page.searchButton()->click();
            EntrustAnswer orders;
            orders.header.response_code = 0;
            orders.data.details.append(o);
            page.takeEntrustAnswer(page.latestQuery(), orders);
            entrusttest::drain();
            ASSERT_EQ(page.entrustTable()->rowCount(), 1);
            check("history order number", page.entrustTable(), 0, page.entrustColumnOf(10));
            QTest::mouseClick(page.typeRadio(1), Qt::LeftButton, {}, QPoint(3, 3));
            AppHistoryOverResponseData_Node v;
            v.exchange = v.stock_info.exchange = QStringLiteral("SESH");
            v.code = v.stock_info.code = QStringLiteral("600000");
            v.stock_info.name = QStringLiteral("PF Bank");
            v.match_qty = 100;
            v.match_price = 5.53;
            v.matchamt = 553;
            v.dir = 1;
            v.matchtype = QStringLiteral("0");
            v.exchange_date = QStringLiteral("2026-12-18 09:31:00");
            v.depute_seq = QStringLiteral("D20261218-00031");
            v.order_seq = QStringLiteral("H20261218-00017");
            HistoryOverAnswer deals;
            deals.header.response_code = 0;
            deals.data.details.append(v);
            page.takeOverAnswer(page.latestQuery(), deals);
            entrusttest::drain();
            ASSERT_EQ(page.overTable()->rowCount(), 1);
            check("history deal's first number", page.overTable(), 0, page.overColumnOf(8));
            check("history deal's second number", page.overTable(), 0, page.overColumnOf(9));
        }
        EXPECT_EQ(unread.join(QLatin1Char('\n')).toStdString(), "") << language.file;
    }
}

// The ticket is wider in English than in Chinese: a layout saved in one language and loaded in
// the other leaves the quote panel (its chart's price axis and title) beside the ticket, not under it.
TEST_F(TextsFit, TheTicketLeavesTheQuotePanelBesideItInALayoutOfTheOtherLanguage)
{
    PageServices services;
    QFile::remove(positionIni());
    const Language* saving = &kLanguages[0];
    for (const Language& loading : {kLanguages[1], kLanguages[0]}) {
        {
            UseLanguage use(*saving);
            SarvikAppTrading page(nullptr, true);
            page.tradingPanel()->ownsOrderSystem = false;
            page.show();
            QCoreApplication::processEvents();
            page.savePsize();
        }
        UseLanguage use(loading);
        SarvikAppTrading page(nullptr, true);
        page.tradingPanel()->ownsOrderSystem = false;
        page.show();
        QCoreApplication::processEvents();
        const QRect ticket = page.tradingPanel()->geometry(), stock = page.stockPanel()->geometry();
        EXPECT_FALSE(ticket.intersects(stock)) << saving->file << " then " << loading.file << ": ticket right edge "
                                               << ticket.right() << ", quote panel from " << stock.left();
        EXPECT_EQ(stock.right(), page.assetArea()->x() - 5 - 1) << loading.file;
        // The chart with its right-hand axis stays within the panel.
        EXPECT_LE(page.stockPanel()->panelSize().width(), stock.width()) << loading.file;
        page.savePsize();
        saving = &loading;
    }
    // A quote panel the user laid over the ticket's edge comes back where he left it.
    QRect over;
    {
        SarvikAppTrading page(nullptr, true);
        page.tradingPanel()->ownsOrderSystem = false;
        page.show();
        QCoreApplication::processEvents();
        over = page.stockPanel()->geometry().adjusted(-20, 0, 0, 0);
        page.stockPanel()->setGeometry(over);
        page.savePsize();
    }
    SarvikAppTrading page(nullptr, true);
    page.tradingPanel()->ownsOrderSystem = false;
    page.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.stockPanel()->geometry(), over);
    page.savePsize();
    // A page closed before it was ever shown saved its chart at an unlaid widget's 100 by 30,
    // which would squeeze the chart into its first hundred pixels: a stored chart narrower than
    // the panel's least width gives the quote panel its default place, the chart its width.
    const QRect beside = over.adjusted(20, 0, 0, 0);
    {
        QSettings file(positionIni(), QSettings::IniFormat);
        file.setValue(QStringLiteral("Stock/stock/pos"), beside.topLeft() + QPoint(40, 0));
        file.setValue(QStringLiteral("Stock/stock/size"), beside.size() - QSize(40, 0));
        file.setValue(QStringLiteral("Stock/tick/size"), QSize(100, 30));
    }
    SarvikAppTrading again(nullptr, true);
    again.tradingPanel()->ownsOrderSystem = false;
    again.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(again.stockPanel()->geometry(), beside);
    EXPECT_GE(again.stockPanel()->panelSize().width(), again.stockPanel()->minimumWidth());
    again.savePsize();
    QFile::remove(positionIni());
}

} // namespace textsfit
