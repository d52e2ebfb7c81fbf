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
#include "RelatedModel.h"
#include "RelatedTableView.h"
#include "RelatedTurbine.h"
#include "UsOptionWidget.h"

#include <QV/Testing/Backend.h>

#include <SarvikBLL/StockSearchCache.h>
#include <SarvikChartLib/CustomListView.h>
#include <SarvikChartLib/Initialize.h>

#include <QDesktopServices>
#include <QPushButton>
#include <QDir>
#include <QVBoxLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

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
// announcements, the research tab research reports, for a Hong Kong, a mainland and a US stock.
TEST_F(NewsBackend, EachNewsTabListsItsOwnKind)
{
    start();
    openArea(1, "50");
    NewTitleWidget bar;
    QObject::connect(&bar, &NewTitleWidget::selectNewsChanged, area.get(), &NewsWidget::setCheck);
    bar.show();
    NewsListView* news = area->newsList();
    const struct {
        int row;
        const char* topic;  // what every item of the tab is about
    } tabs[] = {{0, "公司新闻"}, {1, "公告"}, {2, "研报"}};
    for (const auto& stock : {std::make_pair(QStringLiteral("00700"), 7), std::make_pair(QStringLiteral("600000"), 5),
                              std::make_pair(QStringLiteral("AAPL"), 9)}) {
        SCOPED_TRACE(stock.first.toStdString());
        area->setStock(found(stock.first, stock.second));
        for (const auto& tab : tabs) {
            SCOPED_TRACE(tab.topic);
            const QRect r = bar.tabList()->visualRect(bar.model()->index(tab.row));
            QTest::mouseClick(bar.tabList()->viewport(), Qt::LeftButton, {}, r.center());
            ASSERT_EQ(bar.getSelectItem().channel, bar.model()->getList().at(tab.row).channel);
            ASSERT_TRUE(waitUntil([&] {
                return news->model()->rowCount() > 0 &&
                       news->model()->index(0).data(NewsListViewModel::TitleRole).toString().contains(QString::fromUtf8(tab.topic));
            }, 20000)) << news->model()->index(0).data(NewsListViewModel::TitleRole).toString().toStdString();
            for (int i = 0; i < news->model()->rowCount(); i += 97)
                EXPECT_TRUE(news->model()->index(i).data(NewsListViewModel::TitleRole).toString().contains(QString::fromUtf8(tab.topic)))
                    << i;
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
