// The news list of the lower tab area and the news window: reading the news cache, fetching on
// the list's own thread, an option contract's underlying, elided titles with their tool tips,
// and double clicks that open web pages only.

#include "NewsTestSupport.h"

#include "NewsController.h"
#include "NewsListDelgate.h"
#include "NewsListView.h"
#include "NewsListViewModel.h"
#include "NewsWindow.h"

#include <SarvikBLL/NewsCache.h>
#include <SarvikChartLib/CustomListView.h>
#include <SharedGlobals/LTranslater.h>

#include <QAbstractButton>
#include <QDesktopServices>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QToolTip>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

class NewsUrlCatcher : public QObject {
    Q_OBJECT
public:
    NewsUrlCatcher()
    {
        for (const char* s : {"http", "https", "file", "javascript", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(s), this, "open");
    }
    ~NewsUrlCatcher() override
    {
        for (const char* s : {"http", "https", "file", "javascript", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(s));
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

namespace {

UINewsModel newsItem(const QString& title, const QString& link, const QDateTime& time = QDateTime(QDate(2026, 3, 5), QTime(9, 30)))
{
    UINewsModel m(title, link, time.toString(QStringLiteral("yyyy/MM/dd")));
    m.newsTime = time;
    return m;
}

void cacheNews(const QString& key, const QString& channel, const QList<UINewsModel>& items)
{
    MapCacheNewsModel record;
    record.lastTime = QDateTime::currentDateTime();
    for (const char* c : {"50", "51", "53"}) record.updateNews(QString::fromLatin1(c), {});
    record.updateNews(channel, items);
    NewsCache::getInstance()->updateNewsMap(key, record);
}

StockSearch newsStock(const QString& code, int exchange, int type = 0)
{
    StockSearch s;
    s.kind = 0;
    s.code = code;
    s.exchange = exchange;
    s.instrumentType = type;
    return s;
}

// A list whose controller counts the fetches and answers status requests from a table.
struct NewsList {
    explicit NewsList(QString relatedCode = QStringLiteral("AAPL"), int relatedExchange = 9)
    {
        auto* controller = new NewsController(
            [this](const QString& code, const QString&, const QString& channel, ResponseListDataTemplate<ReceiveNewsData>&, int, int) {
                // One request fetches the three channels; count it once.
                if (channel != QLatin1String("50")) return;
                std::lock_guard<std::mutex> lock(mutex);
                fetched.append(code);
            },
            [this, relatedCode, relatedExchange](const QString&, const QString&, StockRelateInfo* out) {
                statusOnGuiThread = QThread::currentThread() == qApp->thread();
                out->relateCode = relatedCode;
                out->relateExchange = relatedExchange;
                ++statusRequests;
            });
        view = std::make_unique<NewsListView>(nullptr, controller);
        view->resize(900, 200);
        view->show();
    }
    int fetches()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return fetched.size();
    }
    void choose(const char* channel)
    {
        view->setNewsModel(QVariant::fromValue(NewsModel{QStringLiteral("T") + QLatin1String(channel), QString::fromLatin1(channel), 1}));
    }
    std::mutex mutex;
    QStringList fetched;
    std::atomic<int> statusRequests{0};
    std::atomic<bool> statusOnGuiThread{true};
    std::unique_ptr<NewsListView> view;
};

TEST(NewsList, CachedNewsIsReadAndOnlyAnEmptyListAsks)
{
    cacheNews(QStringLiteral("00700.7"), QStringLiteral("50"), {newsItem(QStringLiteral("a"), QStringLiteral("https://n.test/a")),
                                                                 newsItem(QStringLiteral("b"), QStringLiteral("https://n.test/b"))});
    NewsList l;
    std::atomic<int> stored{0};
    QObject guard;
    QObject::connect(NewsCache::getInstance(), &NewsCache::newsChanged, &guard,
                     [&stored](const QString& key) {
                         if (key == QLatin1String("00700.7")) ++stored;
                     },
                     Qt::DirectConnection);
    l.choose("50");
    l.view->setStock(newsStock(QStringLiteral("00700"), 7));
    l.choose("50");
    EXPECT_EQ(l.view->model()->rowCount(), 2);
    EXPECT_EQ(l.view->captionLabel()->text().toStdString(), "T50:00700");
    QCoreApplication::processEvents();
    EXPECT_EQ(l.fetches(), 0) << "cached items need no request";
    // The other channel of the same stock is empty: the list asks, once per refresh.
    l.choose("53");
    EXPECT_EQ(l.view->model()->rowCount(), 0);
    ASSERT_TRUE(newsWaitFor([&] { return l.fetches() == 1; }));
    EXPECT_EQ(l.fetched.value(0).toStdString(), "00700");
    // The failed fetch stores its empty lists; wait for that before storing news of our own.
    ASSERT_TRUE(newsWaitFor([&] { return stored.load() >= 1; }));
    // News stored for another stock is ignored; for this one the list refreshes without asking.
    cacheNews(QStringLiteral("00005.7"), QStringLiteral("53"), {newsItem(QStringLiteral("x"), QStringLiteral("https://n.test/x"))});
    QCoreApplication::processEvents();
    EXPECT_EQ(l.view->model()->rowCount(), 0);
    cacheNews(QStringLiteral("00700.7"), QStringLiteral("53"), {newsItem(QStringLiteral("c"), QStringLiteral("https://n.test/c"))});
    ASSERT_TRUE(newsWaitFor([&] { return l.view->model()->rowCount() == 1; }));
    EXPECT_EQ(l.fetches(), 1) << l.fetched.join(QLatin1Char(',')).toStdString();
}

TEST(NewsList, AnOptionContractShowsItsUnderlyingsNews)
{
    cacheNews(QStringLiteral("AAPL.9"), QStringLiteral("51"), {newsItem(QStringLiteral("apple"), QStringLiteral("https://n.test/aapl"))});
    {
        NewsList l;
        l.choose("51");
        l.view->setStock(newsStock(QStringLiteral("AAPL240621C00100000"), 9, 0x20000));
        ASSERT_TRUE(newsWaitFor([&] { return l.view->model()->rowCount() == 1; }));
        EXPECT_FALSE(l.statusOnGuiThread) << "the status request blocks the list's thread, not the GUI";
        EXPECT_EQ(l.view->captionLabel()->text().toStdString(), "T51:AAPL");
        EXPECT_EQ(l.view->stock().getStock().toStdString(), "AAPL.9");
        // A stock chosen before the answer arrives wins over the late answer.
        l.view->setStock(newsStock(QStringLiteral("AAPL240621P00100000"), 9, 0x20000));
        l.view->setStock(newsStock(QStringLiteral("00700"), 7));
        QTest::qWait(50);
        EXPECT_EQ(l.view->stock().getStock().toStdString(), "00700.7");
    }
    // No related instrument named: nothing to show and nothing to ask for.
    NewsList none{QString(), 1};
    none.choose("51");
    none.view->setStock(newsStock(QStringLiteral("ZZZZ240621C00100000"), 9, 0x20000));
    ASSERT_TRUE(newsWaitFor([&] { return none.statusRequests == 1; }));
    QTest::qWait(50);
    EXPECT_EQ(none.view->model()->rowCount(), 0);
    EXPECT_EQ(none.fetches(), 0);
}

TEST(NewsList, DoubleClickOpensWebPagesOnly)
{
    const struct {
        const char* link;
        bool opens;
    } cases[] = {
        {"https://news.test/a?id=1", true},
        {"http://news.test/b", true},
        {"HTTPS://news.test/c", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:a@b.test", false},
        {"http://", false},
        {"not a link", false},
        {"", false},
        {"https://news.test/sp ace", false},
    };
    QList<UINewsModel> items;
    for (const auto& c : cases) items.append(newsItem(QString::fromLatin1(c.link), QString::fromLatin1(c.link)));
    cacheNews(QStringLiteral("00388.7"), QStringLiteral("50"), items);
    NewsList l;
    l.choose("50");
    l.view->setStock(newsStock(QStringLiteral("00388"), 7));
    ASSERT_EQ(l.view->model()->rowCount(), int(std::size(cases)));
    NewsUrlCatcher catcher;
    CustomListView* list = l.view->list();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        catcher.opened.clear();
        const QModelIndex index = l.view->model()->index(i);
        list->scrollTo(index);
        const QPoint at = list->visualRect(index).center();
        // As a person does: the first click, then the second that makes it a double click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(catcher.opened.size(), cases[i].opens ? 1 : 0) << cases[i].link;
    }
    // Outside the items: nothing.
    catcher.opened.clear();
    const QPoint outside(list->viewport()->width() - 2, list->viewport()->height() - 2);
    ASSERT_FALSE(list->indexAt(outside).isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, outside);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, outside);
    EXPECT_TRUE(catcher.opened.isEmpty());
}

TEST(NewsList, TitlesAreElidedWithATipAndOddTitlesPaint)
{
    NewsListViewModel model;
    const QString longTitle(10000, QLatin1Char('W'));
    model.updata({newsItem(QStringLiteral("Short"), QString()), newsItem(longTitle, QString()), newsItem(QString(), QString())});
    EXPECT_EQ(model.index(0).data(NewsListViewModel::BulletRole).toString(), QStringLiteral("\u25A0"));
    EXPECT_EQ(model.index(0).data(NewsListViewModel::ShortDateRole).toString().toStdString(), "03/05");
    EXPECT_EQ(model.index(0).data(NewsListViewModel::LongDateRole).toString().toStdString(), "2026/03/05");
    EXPECT_FALSE(model.index(0).data(Qt::DisplayRole).isValid());

    CustomListView view;
    view.setModel(&model);
    view.resize(600, 200);
    view.show();
    const struct {
        bool wide;
        int row;
        bool tip;
    } cases[] = {{true, 0, false}, {true, 1, true}, {true, 2, false}, {false, 1, false}};
    for (const auto& c : cases) {
        NewsListDelgate delegate(c.wide);
        QToolTip::hideText();
        ASSERT_TRUE(newsWaitFor([] { return !QToolTip::isVisible(); }, 5000));
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 300, 30);
        const QModelIndex index = model.index(c.row);
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), view.viewport()->mapToGlobal(QPoint(5, 5)));
        EXPECT_FALSE(delegate.helpEvent(&help, &view, option, index)) << "never reported as handled";
        EXPECT_EQ(QToolTip::isVisible(), c.tip) << "row " << c.row << (c.wide ? " wide" : " narrow");
        if (c.tip) {
            EXPECT_EQ(QToolTip::text(), longTitle);
        }
        // Every title paints within its cell, however long or empty.
        QImage image(300, 30, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        delegate.paint(&p, option, index);
        EXPECT_EQ(delegate.sizeHint(option, index), c.wide ? QSize(300, 30) : QSize(300, 32));
    }
    QToolTip::hideText();
    EXPECT_FALSE(NewsListDelgate(true).sizeHint(QStyleOptionViewItem(), QModelIndex()).isValid());
}

// The lower tab area lays its items in columns: whole columns fill the view at every width,
// so no column stands cut at the right edge (its titles cut without an ellipsis, its dates
// hidden); a wider column gives its titles the room.
TEST(NewsList, WholeColumnsFillTheViewAtEveryWidth)
{
    QList<UINewsModel> items;
    for (int i = 0; i < 60; ++i)
        items << newsItem(QStringLiteral("Company news %1: Northwind Technology Inc").arg(i + 1), QStringLiteral("https://n.test/%1").arg(i));
    cacheNews(QStringLiteral("AAPL.9"), QStringLiteral("50"), items);
    NewsList l;
    l.choose("50");
    l.view->setStock(newsStock(QStringLiteral("AAPL"), 9));
    ASSERT_EQ(l.view->model()->rowCount(), 60);
    CustomListView* list = l.view->list();
    for (const int width : {1150, 700, 900, 1500}) {
        SCOPED_TRACE(width);
        l.view->resize(width, 200);
        QCoreApplication::processEvents();
        const QRect port = list->viewport()->rect();
        ASSERT_TRUE(newsWaitFor([&] {
            QCoreApplication::processEvents();
            return list->visualRect(l.view->model()->index(0)).width() == qMax(300, port.width() / qMax(1, port.width() / 300));
        }, 5000)) << list->visualRect(l.view->model()->index(0)).width() << " in " << port.width();
        int shown = 0;
        for (int r = 0; r < l.view->model()->rowCount(); ++r) {
            const QRect item = list->visualRect(l.view->model()->index(r));
            // What is left over from whole columns (under one pixel per column) shows no text.
            const QRect seen = item.intersected(port);
            if (seen.width() <= port.width() / 300 + 1 || seen.height() <= 0) continue;
            ++shown;
            EXPECT_GE(item.left(), port.left()) << r;
            EXPECT_LE(item.right(), port.right()) << "row " << r << " is cut at the right edge";
        }
        EXPECT_GT(shown, 0);
    }
}

TEST(NewsList, WindowListsAtMostSixRowsAndFollowsAnotherModelsIndex)
{
    NewsWindow window;
    QSignalSpy changed(&window, &NewsWindow::urlChanged);
    QList<UINewsModel> items;
    for (int i = 0; i < 9; ++i) items.append(newsItem(QStringLiteral("item %1").arg(i), QStringLiteral("https://n.test/%1").arg(i)));
    window.loadModelData(items);
    window.resize(400, 300);
    window.show();
    EXPECT_EQ(window.list()->objectName().toStdString(), "newsContentLsv");
    EXPECT_EQ(window.model()->rowCount(), 9);
    NewsListViewModel other;
    other.updata(items.mid(0, 5));
    window.updateUrl(QStringLiteral("unused"), other.index(4));
    EXPECT_EQ(window.list()->currentIndex().row(), 4);
    EXPECT_EQ(window.list()->currentIndex().model(), window.model());
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last().at(0).value<QModelIndex>().row(), 4);
    window.loadModelData({});
    EXPECT_EQ(window.model()->rowCount(), 0);
}

// The news window is as tall as its rows up to six: each row shows whole, a short list needs no
// scroll bar, and a longer one scrolls down to its last row, whole too.
TEST(NewsList, WindowRowsShowWholeAndALongListScrollsToItsLastRow)
{
    for (const int count : {3, 6, 9}) {
        SCOPED_TRACE(count);
        NewsWindow window;
        QList<UINewsModel> items;
        for (int i = 0; i < count; ++i)
            items.append(newsItem(QStringLiteral("item %1").arg(i), QStringLiteral("https://n.test/%1").arg(i)));
        window.loadModelData(items);
        window.resize(400, 300);
        window.show();
        CustomListView* list = window.list();
        const auto wholeRows = [&] {
            QCoreApplication::processEvents();
            const QRect port = list->viewport()->rect();
            int whole = 0;
            for (int r = 0; r < count; ++r) {
                const QRect item = list->visualRect(window.model()->index(r, 0));
                if (!item.intersects(port)) continue;
                EXPECT_TRUE(port.contains(item)) << "row " << r << " " << item.top() << ".." << item.bottom()
                                                 << " in a view " << port.height() << " high";
                ++whole;
            }
            return whole;
        };
        EXPECT_EQ(wholeRows(), std::min(count, 6));
        EXPECT_EQ(list->verticalScrollBar()->isVisible(), count > 6);
        list->scrollToBottom();
        EXPECT_EQ(wholeRows(), std::min(count, 6));
        EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(window.model()->index(count - 1, 0))));
    }
}

} // namespace

#include "NewsListTest.moc"

// A news page no browser could open is not lost without a word: the list shows a notice with
// the address (in the interface's language, its button too); an opened page shows none.
TEST(NewsList, ANewsPageNoBrowserOpensShowsItsAddress)
{
    cacheNews(QStringLiteral("00389.7"), QStringLiteral("50"),
              {newsItem(QStringLiteral("first"), QStringLiteral("https://news.test/first")),
               newsItem(QStringLiteral("second"), QStringLiteral("https://news.test/second"))});
    NewsList l;
    l.choose("50");
    l.view->setStock(newsStock(QStringLiteral("00389"), 7));
    ASSERT_EQ(l.view->model()->rowCount(), 2);
    QList<QUrl> asked;
    bool browser = true;
    l.view->setUrlOpener([&](const QUrl& url) {
        asked.append(url);
        return browser;
    });
    CustomListView* list = l.view->list();
    const auto doubleClick = [&](int row) {
        const QPoint at = list->visualRect(l.view->model()->index(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    };
    doubleClick(0);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(l.view->findChildren<QMessageBox*>(QStringLiteral("newsNoBrowser")).isEmpty());
    browser = false;
    doubleClick(1);
    ASSERT_EQ(asked.size(), 2);
    const QList<QMessageBox*> boxes = l.view->findChildren<QMessageBox*>(QStringLiteral("newsNoBrowser"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first()->isVisible());
    EXPECT_TRUE(boxes.first()->text().contains(asked.last().toString())) << boxes.first()->text().toStdString();
    EXPECT_EQ(boxes.first()->text(), LTranslater::getTranstext(9872).arg(asked.last().toString()));
    EXPECT_EQ(boxes.first()->button(QMessageBox::Ok)->text(), LTranslater::getTranstext(12));
    boxes.first()->close();
}
