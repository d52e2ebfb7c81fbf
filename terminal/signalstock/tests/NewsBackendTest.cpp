// The lower tab area over the business library logged in to the in-process local backend with
// a demo account: the Hong Kong underlying's 1,700 warrants and contracts scroll with live
// prices and figures that wait for a held-back underlying, the news tabs fill and open pages
// (hostile links refused), and a US stock's option tab loads its chain through the channel.

#include "LoggedInCentre.h"
#include "NewsTestSupport.h"
#include "SignalStockFakes.h"

#include "EmOptionWidget.h"
#include "NewTitleWidget.h"
#include "NewsListView.h"
#include "NewsListViewModel.h"
#include "NewsTitleListModel.h"
#include "NewsWidget.h"
#include "PaintWidget.h"
#include "RelatedModel.h"
#include "RelatedTableView.h"
#include "RelatedTurbine.h"
#include "UsOptionWidget.h"

#include <QV/Testing/Backend.h>
#include <QV/Testing/QuoteServer.h>
#include <QV/Testing/Universe.h>

#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/Utility.h>
#include <SarvikChartLib/CustomListView.h>
#include <SarvikChartLib/Initialize.h>
#include <SharedGlobals/LTranslater.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDesktopServices>
#include <QPushButton>
#include <QDir>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

class NewsBackendUrls : public QObject {
    Q_OBJECT
public:
    NewsBackendUrls()
    {
        for (const char* s : {"http", "https", "file", "javascript", "data"}) QDesktopServices::setUrlHandler(QString::fromLatin1(s), this, "open");
    }
    ~NewsBackendUrls() override
    {
        for (const char* s : {"http", "https", "file", "javascript", "data"}) QDesktopServices::unsetUrlHandler(QString::fromLatin1(s));
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

namespace {

class NewsBackend : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    void start(QV::Testing::Backend::Options options = {})
    {
        ASSERT_TRUE(startBackendAndLogIn("qv-news", options, {3, "00700", false}));
    }
    void TearDown() override
    {
        area.reset();
        drainEvents();
        if (centre) {
            EXPECT_EQ(newsSubscriberCount(centre), 0) << "the area left subscriptions behind";
        }
        logOutAndStopBackend();
    }
    void openArea(int kind, const char* channel = "54")
    {
        area = std::make_unique<NewsWidget>();
        area->resize(1200, 420);
        area->show();
        area->setCheck(NewsModel{QString(), QString::fromLatin1(channel), kind});
    }
    static StockSearch found(const QString& code, int exchange)
    {
        StockSearch s = StockSearchCache::getInstance()->quickGet(code, exchange);
        s.kind = 0;
        return s;
    }
    std::set<std::string> listCodes()
    {
        std::set<std::string> codes;
        const auto all = centre->subscriptions();
        const auto it = all.find(SubBlockList);
        if (it != all.end())
            for (const auto& s : it->second) codes.insert(s.key.code);
        return codes;
    }
    std::unique_ptr<NewsWidget> area;
};

TEST_F(NewsBackend, WarrantsScrollWithLivePricesAndFigures)
{
    QV::Testing::Backend::Options o;
    o.rates.snapshots = 300;
    start(o);
    backend->quotes().holdSnapshots("HKEX", "00700", true);
    openArea(4);
    QSignalSpy hides(area.get(), &NewsWidget::sigIshide);
    area->setStock(found(QStringLiteral("00700"), 7));
    RelatedTurbine* panel = area->relatedPanel();
    ASSERT_TRUE(waitUntil([&] { return panel->model()->rowCount() == 1700; }, 20000)) << panel->model()->rowCount();
    ASSERT_FALSE(hides.isEmpty());
    EXPECT_FALSE(hides.last().at(0).toBool());
    // The rows on view are subscribed, with the underlying.
    const auto onView = [&] {
        std::set<std::string> codes{"00700"};
        for (int r = panel->firstRow(); r < panel->firstRow() + panel->visibleRows() && r < 1700; ++r)
            codes.insert(panel->model()->getRows().at(r).texts[1].toStdString());
        return codes;
    };
    ASSERT_TRUE(waitUntil([&] { return listCodes() == onView(); }, 10000));
    const auto priced = [&](int first, int count) {
        int n = 0;
        for (int r = first; r < first + count; ++r)
            if (panel->model()->getRows().at(r).texts[0] != QLatin1String("--")) ++n;
        return n;
    };
    ASSERT_TRUE(waitUntil([&] { return priced(panel->firstRow(), 5) >= 3; }, 20000)) << "no live prices";
    // The underlying's own snapshots are held back; its price comes with the list the rows
    // subscribe, and the figures that need it fill in without anyone waiting for it.
    ASSERT_TRUE(waitUntil([&] {
        for (int r = 0; r < 5; ++r)
            if (panel->model()->getRows().at(r).texts[14] != QLatin1String("--")) return true;
        return false;
    }, 20000)) << "figures did not fill in";
    backend->quotes().holdSnapshots("HKEX", "00700", false);
    // Scroll sideways and down: the frozen part stays, the new rows subscribe once settled
    // and get their prices.
    RelatedTableView* table = panel->table();
    table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
    table->verticalScrollBar()->setValue(800);
    ASSERT_TRUE(waitUntil([&] { return panel->firstRow() == 800 && listCodes() == onView(); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return priced(800, 5) >= 3; }, 20000));
    EXPECT_EQ(table->frozenView()->horizontalScrollBar()->value(), 0);
    // The warrant with ratio 0 shows no figures that divide by it.
    for (const RTdata& r : panel->model()->getRows()) {
        if (r.texts[1] == QLatin1String("10013")) {
            EXPECT_EQ(r.texts[14].toStdString(), "--");
        }
    }
    // A stock without warrants takes the tab away.
    area->setStock(found(QStringLiteral("00005"), 7));
    ASSERT_TRUE(waitUntil([&] { return hides.last().at(0).toBool(); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return newsSubscriberCount(centre) == 0; }, 10000));
}

// Every column of the warrant table for a call, a put, a bull and a bear contract of the
// backend, with pushes off: the instrument file's columns as issued, the live ones from the
// quote, the figures from the quote and the underlying's price. A warrant's price is what it is
// worth at its own volatility, so the effective leverage is its gearing times its delta.
TEST_F(NewsBackend, EachWarrantColumnShowsItsOwnFigure)
{
    QV::Testing::Backend::Options o;
    o.rates.snapshots = 0;
    start(o);
    // Prices walk on the server clock: stopped, the table's figures and the server's are one moment's.
    clock->set(clock->nowMs(), false);
    openArea(4);
    area->setStock(found(QStringLiteral("00700"), 7));
    RelatedTurbine* panel = area->relatedPanel();
    ASSERT_TRUE(waitUntil([&] { return panel->model()->rowCount() == 1700; }, 20000));
    const struct {
        int box;               // the kind box that alone shows it
        const char* code;      // column 0
        const char* name;      // 1, and in English
        const char* englishName;
        const char* callPrice; // 9, "--" for a warrant, which is never called
        const char* strike;    // 10
        const char* outstanding; // 12, per cent of the issue
        int kindText;          // 21
    } rows[] = {
        {0, "10010", "嘉峰玉峰2712購A", "KAFUNG JP2712CA", "--", "300.000", "10.000%", 952},
        {1, "20010", "嘉峰玉峰2712沽A", "KAFUNG JP2712PA", "--", "451.900", "21.000%", 953},
        {2, "50010", "嘉峰玉峰2712牛A", "KAFUNG JP2712RA", "326.740", "320.330", "32.000%", 954},
        {3, "60010", "嘉峰玉峰2712熊A", "KAFUNG JP2712BA", "407.750", "416.070", "3.000%", 955},
    };
    const auto column = [&](int row, int c) {
        if (c >= 2 && c <= 4) {
            const RTdata r = panel->model()->index(row, c).data(RelatedModel::RowRole).value<RTdata>();
            return r.texts[c == 2 ? 0 : c == 3 ? 6 : 7].toStdString();
        }
        return panel->model()->index(row, c).data(Qt::DisplayRole).toString().toStdString();
    };
    // The headers name the figures under them: the delta-weighted one is the effective gearing.
    const bool english = LTranslater::lg == LTranslater::English;
    const auto header = [&](int c) { return panel->model()->headerData(c, Qt::Horizontal).toString().toStdString(); };
    EXPECT_EQ(header(7), english ? "Eff. gearing" : "有效杠杆");
    EXPECT_EQ(header(8), english ? "Gearing" : "杠杆比率");
    EXPECT_EQ(header(12), english ? "Outst. %" : "街货比");
    for (const auto& w : rows) {
        SCOPED_TRACE(w.code);
        // Only this kind's box checked, as the user clicks them.
        for (int b = 0; b < 4; ++b)
            if (panel->kindBox(b)->isChecked() != (b == w.box)) QTest::mouseClick(panel->kindBox(b), Qt::LeftButton);
        int row = -1;
        ASSERT_TRUE(waitUntil([&] {
            row = -1;
            const QList<RTdata>& all = panel->model()->getRows();
            for (int r = 0; r < all.size() && r < panel->visibleRows(); ++r)
                if (all.at(r).texts[1] == QLatin1String(w.code)) row = r;
            return row >= 0 && column(row, 2) != "--" && column(row, 8) != "--";
        }, 20000));
        const auto figures = backend->quotes().figures();
        const auto quote = figures.at(std::string("HKEX:") + w.code);
        const double spot = figures.at("HKEX:00700").last;
        const QV::Testing::Universe::Instrument* u = QV::Testing::Universe::instance().find("HKEX", w.code);
        ASSERT_TRUE(u);
        const double p = quote.last, k = u->strike, ratio = u->ratio;
        const bool call = w.box == 0 || w.box == 2;
        const auto fixed = [](double v, int decimals) { return QString::number(v, 'f', decimals).toStdString(); };
        const auto shortened = [](double v, int decimals = 0) {
            return Utility::getTextByPrecision(false, v, decimals, true, QString()).toStdString();
        };
        // The rows' quotes come in the snapshot list, which carries the turnover as text with
        // three decimals and holds its whole units: 679765.8 shows as 679.76K, not 679.77K.
        const auto wholeUnits = [](double v) {
            char text[64];
            std::snprintf(text, sizeof text, "%.3f", v);
            return static_cast<double>(std::strtoll(text, nullptr, 10));
        };
        const double gearing = spot / (p * ratio);
        const double premium = call ? (p * ratio + k - spot) / spot * 100 : (spot - (k - p * ratio)) / spot * 100;
        const std::string expected[RelatedModel::ColumnCount] = {
            w.code,
            english ? w.englishName : w.name,
            fixed(p, 3),
            Utility::getUdValue(p - quote.preClose, 3).toStdString(),
            Utility::getUdRate(p - quote.preClose, quote.preClose).toStdString(),
            shortened(quote.volume),
            shortened(wholeUnits(quote.turnover), 2),
            column(row, 7), // worked out below
            fixed(gearing, 2),
            w.callPrice,
            w.strike,
            "20271227", // last trading day
            w.outstanding,
            fixed(premium, 2) + "%",
            fixed(call ? k + p * ratio : k - p * ratio, 2), // break-even
            "20271231", // maturity
            "20250630", // listing date
            fixed(quote.bid, 3),
            fixed(quote.ask, 3),
            shortened(quote.bidQty),
            shortened(quote.askQty),
            LTranslater::getTranstext(w.kindText).toStdString(),
            "100", // conversion ratio
            "2",   // issuer number
            "Jadepeak Financial Products Limited",
            shortened(1e8), // issue size
        };
        for (int c = 0; c < RelatedModel::ColumnCount; ++c) EXPECT_EQ(column(row, c), expected[c]) << "column " << c;
        // Effective leverage: the gearing times the delta, a call's positive and a put's
        // negative; for a warrant the delta at the volatility its price was set at.
        const double leverage = QString::fromStdString(column(row, 7)).toDouble();
        ASSERT_NE(column(row, 7), "--");
        EXPECT_GT(call ? leverage : -leverage, 0.2 * gearing);
        EXPECT_LE(std::fabs(leverage), gearing + 0.01);
        if (w.box < 2) {
            const double years = QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs()).date().daysTo(QDate(2027, 12, 31)) / 365.0;
            const double sd = u->impliedVolatility * std::sqrt(years);
            const double d1 = (std::log(spot / k) + sd * sd / 2) / sd;
            const double n1 = 0.5 * std::erfc(-d1 / std::sqrt(2.0));
            EXPECT_NEAR(leverage, gearing * (call ? n1 : n1 - 1), 0.05 * gearing) << "delta " << n1;
        }
    }
}

TEST_F(NewsBackend, NewsTabsFillAndOpenWebPagesOnly)
{
    start();
    openArea(1, "50");
    area->setStock(found(QStringLiteral("00700"), 7));
    NewsListView* news = area->newsList();
    std::map<std::string, int> counts;
    for (const char* channel : {"50", "51", "53"}) {
        area->setCheck(NewsModel{QStringLiteral("t"), QString::fromLatin1(channel), 1});
        ASSERT_TRUE(waitUntil([&] { return news->model()->rowCount() > 0; }, 20000)) << channel;
        counts[channel] = news->model()->rowCount();
        EXPECT_LE(counts[channel], 1000);
    }
    // Double clicks: the plain links open through the handler, the hostile ones do not.
    NewsBackendUrls urls;
    CustomListView* list = news->list();
    int plain = 0, hostile = 0;
    for (int i = 0; i < news->model()->rowCount() && (plain < 3 || hostile < 3); ++i) {
        const QModelIndex index = news->model()->index(i);
        const QString link = index.data(NewsListViewModel::UrlRole).toString();
        const bool ordinary = link.startsWith(QLatin1String("https://news.example/")) && link.endsWith(QLatin1String(".html"));
        if ((ordinary && plain >= 3) || (!ordinary && hostile >= 3)) continue;
        list->scrollTo(index);
        const QPoint at = list->visualRect(index).center();
        urls.opened.clear();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(urls.opened.size(), ordinary ? 1 : 0) << link.left(80).toStdString();
        (ordinary ? plain : hostile)++;
    }
    EXPECT_EQ(plain, 3);
    EXPECT_GE(hostile, 1);
}

// Each news tab chosen on the bar lists its own kind: the news tab news, the announcement tab
// announcements, the research tab research reports, for a Hong Kong, a mainland and a US stock;
// the items are in the interface's language, which the requests name.
TEST_F(NewsBackend, EachNewsTabListsItsOwnKindInTheInterfacesLanguage)
{
    const bool english = LTranslater::lg == LTranslater::English;
    start();
    openArea(1, "50");
    NewTitleWidget bar;
    QObject::connect(&bar, &NewTitleWidget::selectNewsChanged, area.get(), &NewsWidget::setCheck);
    bar.show();
    NewsListView* news = area->newsList();
    const struct {
        int row;
        const char* topic;  // what every item of the tab is about
        const char* englishTopic;
    } tabs[] = {{0, "公司新闻", "Company news"}, {1, "公告", "Announcement"}, {2, "研报", "Research"}};
    const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}\\x{3000}-\\x{303f}\\x{ff00}-\\x{ffef}]"));
    for (const auto& stock : {std::make_pair(QStringLiteral("00700"), 7), std::make_pair(QStringLiteral("600000"), 5),
                              std::make_pair(QStringLiteral("AAPL"), 9)}) {
        SCOPED_TRACE(stock.first.toStdString());
        area->setStock(found(stock.first, stock.second));
        for (const auto& tab : tabs) {
            const QString topic = QString::fromUtf8(english ? tab.englishTopic : tab.topic);
            SCOPED_TRACE(topic.toStdString());
            const QRect r = bar.tabList()->visualRect(bar.model()->index(tab.row));
            QTest::mouseClick(bar.tabList()->viewport(), Qt::LeftButton, {}, r.center());
            ASSERT_EQ(bar.getSelectItem().channel, bar.model()->getList().at(tab.row).channel);
            ASSERT_TRUE(waitUntil([&] {
                return news->model()->rowCount() > 0 &&
                       news->model()->index(0).data(NewsListViewModel::TitleRole).toString().contains(topic);
            }, 20000)) << news->model()->index(0).data(NewsListViewModel::TitleRole).toString().toStdString();
            for (int i = 0; i < news->model()->rowCount(); i += 97) {
                const QString title = news->model()->index(i).data(NewsListViewModel::TitleRole).toString();
                EXPECT_TRUE(title.contains(topic)) << i;
                if (english) EXPECT_FALSE(title.contains(chinese)) << title.toStdString();
            }
        }
    }
}

TEST_F(NewsBackend, OptionTabAppearsForAUsStockAndItsChainLoadsThroughTheChannel)
{
    start();
    openArea(1, "50");
    NewTitleWidget bar;
    bar.resize(900, 26);
    bar.show();
    QObject::connect(&bar, &NewTitleWidget::selectNewsChanged, area.get(), &NewsWidget::setCheck);
    QObject::connect(area.get(), &NewsWidget::sigIshide, &bar, &NewTitleWidget::onRelatedHide);
    QObject::connect(area.get(), &NewsWidget::sigOpishide, &bar, &NewTitleWidget::onOptionHide);
    area->setStock(found(QStringLiteral("AAPL"), 9));
    UsOptionWidget* options = area->getUsOptionWidget();
    // The page tells the chain that its stock has options (the status answer).
    options->slotSupport(1, 0, QStringLiteral("AAPL"));
    ASSERT_TRUE(waitUntil([&] { return bar.model()->rowCount() == 4; }, 10000));
    EXPECT_EQ(bar.model()->getList().last().kind, 5);
    ASSERT_TRUE(waitUntil([&] { return options->getRowCount() >= 100 && options->isDataReady(); }, 30000));
    // Choosing the tab subscribes the rows on view through the channel.
    bar.tabList()->setCurrentIndex(bar.model()->index(3));
    EXPECT_EQ(area->stack()->currentWidget(), options);
    ASSERT_TRUE(waitUntil([&] { return !listCodes().empty(); }, 10000));
    // Hiding the tab area ends the subscription; showing it again subscribes again.
    area->hide();
    ASSERT_TRUE(waitUntil([&] { return listCodes().empty(); }, 10000));
    area->show();
    ASSERT_TRUE(waitUntil([&] { return !listCodes().empty(); }, 10000));
}

// An option shows its underlying's chain at its own expiry: opened from that chain (a double
// click hands the row's option to the page, which gives it to the area and the order book,
// whose status answer names the underlying), and opened directly while another stock was shown.
TEST_F(NewsBackend, AnOptionShowsItsUnderlyingsChainAtItsOwnExpiry)
{
    start();
    openArea(1, "50");
    UsOptionWidget* options = area->getUsOptionWidget();
    area->setStock(found(QStringLiteral("AAPL"), 9));
    options->slotSupport(1, 0, QStringLiteral("AAPL"));
    ASSERT_TRUE(waitUntil([&] { return options->getRowCount() >= 100 && options->isDataReady(); }, 30000));
    QComboBox* expiry = options->getExpiryCombo();
    ASSERT_GE(expiry->count(), 3);
    const QString shownExpiry = expiry->currentText();
    const int rows = options->getRowCount();
    const QList<PaintWidget*>& callRows = options->getCallRows()->getRows();
    const QString code = QString::fromUtf8(callRows.at(rows / 2)->key().code);
    const StockSearch fromChain = StockSearchCache::getInstance()->getOptionStock(code);
    ASSERT_EQ(fromChain.code, code);

    area->setStock(fromChain);
    options->slotSupport(0, 1, QStringLiteral("AAPL"));
    drainEvents();
    EXPECT_EQ(options->getRowCount(), rows);
    EXPECT_EQ(expiry->currentText(), shownExpiry);
    EXPECT_EQ(QString::fromUtf8(options->getCallRows()->getRows().at(rows / 2)->key().code), code);

    // Another stock closes the chain; an option of the third expiry opened from the search
    // brings the chain back at that expiry.
    area->setStock(found(QStringLiteral("00700"), 7));
    ASSERT_TRUE(waitUntil([&] { return options->getRowCount() == 0; }, 5000));
    const QString third = expiry->itemText(2);
    const QString yymmdd = QDate::fromString(third, QStringLiteral("yyyy/MM/dd")).toString(QStringLiteral("yyMMdd"));
    StockSearch direct;
    StockSearchCache::getInstance()->processOptionStock(code.left(4) + yymmdd + code.mid(10), direct, false);
    area->setStock(direct);
    options->slotSupport(0, 1, QStringLiteral("AAPL"));
    ASSERT_TRUE(waitUntil([&] { return options->getRowCount() > 0 && options->isDataReady(); }, 30000))
        << options->getUnderlyingCode().toStdString();
    EXPECT_EQ(expiry->currentText(), third);
    EXPECT_TRUE(QString::fromUtf8(options->getCallRows()->getRows().at(0)->key().code).startsWith(QStringLiteral("AAPL") + yymmdd));
}

// The tab bar over the area in a plain window, wired as the chart page does, in the terminal's
// skin; the pictures go to the build folder (under a real X server with the prefix the parent
// names).
class NewsScreens : public NewsBackend {
protected:
    static void SetUpTestSuite()
    {
        Initialize::INITIALIZE(0);
        QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    }
    static void TearDownTestSuite() { qApp->setStyleSheet(QString()); }
    void build()
    {
        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("newsTestWindow"));
        window->setStyleSheet(QStringLiteral("QWidget#newsTestWindow { background-color: #1d1f24; }"));
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        bar = new NewTitleWidget(window.get());
        area = std::make_unique<NewsWidget>();
        area->setParent(window.get());
        layout->addWidget(bar);
        layout->addWidget(area.get(), 1);
        QObject::connect(bar, &NewTitleWidget::selectNewsChanged, area.get(), &NewsWidget::setCheck);
        QObject::connect(bar, &NewTitleWidget::sendShowOrHide, area.get(), [this](bool show) {
            if (show) {
                area->show();
            } else {
                area->hide();
                bar->clearSelect();
            }
        });
        QObject::connect(area.get(), &NewsWidget::sigIshide, bar, &NewTitleWidget::onRelatedHide);
        QObject::connect(area.get(), &NewsWidget::sigOpishide, bar, &NewTitleWidget::onOptionHide);
        area->setCheck(bar->getSelectItem());
        area->hide();
        window->resize(1200, 460);
        window->show();
    }
    void TearDown() override
    {
        // The area goes with the window: the fixture must not delete it twice.
        (void)area.release();
        window.reset();
        NewsBackend::TearDown();
    }
    void clickTab(int row)
    {
        const QRect r = bar->tabList()->visualRect(bar->model()->index(row));
        QTest::mouseClick(bar->tabList()->viewport(), Qt::LeftButton, {}, r.center());
    }
    void save(const QString& name)
    {
        drainEvents(5);
        const QPixmap shot = window->grab();
        ASSERT_FALSE(shot.isNull());
        const QString prefix = qEnvironmentVariable("QV_NEWS_PICTURES");
        ASSERT_TRUE(shot.save(shotPath(prefix + name))) << name.toStdString();
    }
    std::unique_ptr<QWidget> window;
    NewTitleWidget* bar = nullptr;
};

TEST_F(NewsScreens, NewsTabsWarrantTableAndOptionTab)
{
    QV::Testing::Backend::Options o;
    o.rates.snapshots = 300;
    start(o);
    build();
    area->setStock(found(QStringLiteral("00700"), 7));
    ASSERT_TRUE(waitUntil([&] { return bar->model()->rowCount() == 4; }, 20000)) << "no warrant tab";
    for (int tab = 0; tab < 3; ++tab) {
        clickTab(tab);
        ASSERT_TRUE(area->isVisible());
        ASSERT_TRUE(waitUntil([&] { return area->newsList()->model()->rowCount() > 0; }, 20000)) << tab;
        save(QStringLiteral("news-tab-%1").arg(tab + 1));
    }
    RelatedTurbine* panel = area->relatedPanel();
    panel->setIntervals(300, 60000);  // flashes that stay for the picture
    clickTab(3);
    ASSERT_EQ(area->stack()->currentWidget(), panel);
    panel->table()->horizontalScrollBar()->setValue(panel->table()->horizontalScrollBar()->maximum() / 2);
    const auto flashing = [&] {
        for (int r = 0; r < panel->visibleRows() && r < panel->model()->rowCount(); ++r)
            if (panel->model()->getRows().at(r).numbers[2] != 0) return true;
        return false;
    };
    ASSERT_TRUE(waitUntil(flashing, 20000)) << "no flashing cell";
    save(QStringLiteral("warrant-table-scrolled"));
    // Shrink and reopen: the warrant tab comes back.
    QTest::mouseClick(bar->shrinkButton(), Qt::LeftButton);
    EXPECT_FALSE(area->isVisible());
    QTest::mouseClick(bar->shrinkButton(), Qt::LeftButton);
    EXPECT_TRUE(area->isVisible());
    EXPECT_EQ(area->stack()->currentWidget(), panel);

    area->setStock(found(QStringLiteral("AAPL"), 9));
    area->getUsOptionWidget()->slotSupport(1, 0, QStringLiteral("AAPL"));
    ASSERT_TRUE(waitUntil([&] { return bar->model()->rowCount() == 4 && bar->model()->getList().last().kind == 5; }, 20000));
    ASSERT_TRUE(waitUntil([&] { return area->getUsOptionWidget()->getRowCount() >= 100; }, 30000));
    EXPECT_EQ(area->stack()->currentWidget(), area->getUsOptionWidget()) << "the new tab became the chosen one";
    save(QStringLiteral("option-tab"));
}

} // namespace

#include "NewsBackendTest.moc"
#include <QV/Base/Common/WallClock.h>
