// The single-stock page over the business library logged in to the local backend: frame
// messages by target and kind while active and inactive, the remembered stock, the company
// profile address, and every subscription given back.

#include "LoggedInCentre.h"
#include "SignalStockFakes.h"

#include "GroupTimerWidget.h"
#include "GroupTimerWindow.h"
#include "KLineMainWidget.h"
#include "KLineTitle.h"
#include "KLineWidget.h"
#include "SelfPriceWindow.h"
#include "TargetPannal.h"
#include "TargetTitle.h"
#include "TargetWidget.h"
#include "TimerMainWidget.h"
#include "TimerSpiritWindow.h"

#include <SarvikSignalStock/DishWidget.h>
#include <SarvikSignalStock/KLineTitleListModel.h>
#include <SarvikSignalStock/SarvikSignalStock.h>

#include <SarvikSelfStock/SelfStockList.h>

#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OverlyingStockCache.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/StockSelfPriceBLL.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/TimerKLineChannel.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <SarvikChartLib/CustomListView.h>
#include <SarvikChartLib/Initialize.h>
#include <SarvikChartLib/MessageDialog.h>

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QV/Base/Persistence/SqlDB.h>
#include <SarvikCore/WebBasisAPI.h>

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QThread>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

class UrlRecorder : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { opened.append(url); }

public:
    QList<QUrl> opened;
};

class Page : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startBackendAndLogIn("qv-signalstock-page", {}, {3, "00700", true}));
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &urls, "open");
    }
    void TearDown() override
    {
        drainEvents();
        for (const char* scheme : {"http", "https", "file"}) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        if (centre) {
            EXPECT_EQ(held(), 0) << "every subscription given back";
        }
        logOutAndStopBackend();
    }
    // Subscribers the centre counts, all kinds and stocks together.
    int held() const
    {
        int n = 0;
        for (const auto& kind : centre->subscriptions())
            for (const auto& s : kind.second) n += s.subscriberCount;
        return n;
    }
    static QString ini() { return SettingSingleton::getInstance()->getCurrentUserIni(); }
    static void saveStock(const QVariant& code, const QVariant& exchange)
    {
        QSettings s(ini(), QSettings::IniFormat);
        s.remove(QStringLiteral("Stock"));
        if (code.isValid()) s.setValue(QStringLiteral("Stock/Code"), code);
        if (exchange.isValid()) s.setValue(QStringLiteral("Stock/Exchang"), exchange);
    }
    static QString savedCode() { return QSettings(ini(), QSettings::IniFormat).value(QStringLiteral("Stock/Code")).toString(); }
    static StockSearch known(const char* code, int exchange)
    {
        return StockSearchCache::getInstance()->quickGet(QString::fromLatin1(code), exchange);
    }
    UrlRecorder urls;
};

StockSearch message(int target, int kind, const StockSearch& from = StockSearch())
{
    StockSearch m = from;
    m.target = target;
    m.kind = kind;
    return m;
}

}  // namespace

TEST_F(Page, FrameMessagesByTargetAndKindActiveAndInactive)
{
    const StockSearch first = known("00700", 7);
    const StockSearch other = known("00388", 7);
    ASSERT_EQ(first.kind, 0);
    ASSERT_EQ(other.kind, 0);
    saveStock(first.code, first.exchange);
    StockSearch f10;
    f10.kind = StockSearch::KindCommand;
    f10.target = 0;
    f10.command = 10;

    struct Case {
        const char* what;
        bool active;
        StockSearch sent;
        bool takesOther;
        int urlsOpened;
    };
    const Case cases[] = {
        {"to this page", false, message(3, 0, other), true, 0},
        {"to this page, function entry", true, message(3, 1, other), false, 0},
        {"show a stock, active", true, message(1, 0, other), true, 0},
        {"show a stock, inactive", false, message(1, 0, other), false, 0},
        {"market page", true, message(2, 0, other), false, 0},
        {"F10, active", true, f10, false, 1},
        {"F10, inactive", false, f10, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        urls.opened.clear();
        SarvikSignalStock page(nullptr, c.active);
        ASSERT_EQ(page.currentStock().code, first.code) << "the saved stock";
        FrameManager::getInstance()->FrameManagerSendMessage(c.sent);
        EXPECT_EQ(page.currentStock().code, c.takesOther ? other.code : first.code);
        EXPECT_EQ(page.chartArea()->titleBar()->stock().code, page.currentStock().code);
        EXPECT_EQ(page.orderBook()->currentStock().code, page.currentStock().code);
        ASSERT_EQ(urls.opened.size(), c.urlsOpened);
        if (c.urlsOpened) {
            EXPECT_EQ(urls.opened.front().path(), QStringLiteral("/f10/hk/keypoint"));
            EXPECT_EQ(QUrlQuery(urls.opened.front()).queryItemValue(QStringLiteral("code")), first.code);
        }
        page.SetActivate(false);
        saveStock(first.code, first.exchange);
        drainEvents();
    }
}

TEST_F(Page, RemembersTheLastStockButNeverAnOptionAndFallsBackToTheIndex)
{
    const StockSearch fallback = known("000001", 5);
    struct Case {
        const char* what;
        QVariant code;
        QVariant exchange;
        QString shown;  // empty: the fallback
    };
    const Case cases[] = {
        {"known", QStringLiteral("00388"), 7, QStringLiteral("00388")},
        {"unknown", QStringLiteral("NOPE99"), 7, QString()},
        {"none", QVariant(), QVariant(), QString()},
        {"empty code", QString(), 7, QString()},
        {"no exchange", QStringLiteral("00388"), QVariant(), QString()},
        {"long", QString(200, QLatin1Char('9')), 7, QString()},
        {"symbols", QStringLiteral("0 & # % 7"), 7, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        saveStock(c.code, c.exchange);
        SarvikSignalStock page(nullptr, false);
        EXPECT_EQ(page.currentStock().code, c.shown.isEmpty() ? fallback.code : c.shown);
        // Whatever the stock, the company profile address stays well formed.
        StockSearch odd = known("00700", 7);
        odd.code = c.code.toString();
        const QUrl address = SarvikSignalStock::f10Address(odd);
        if (!odd.code.isEmpty()) {
            ASSERT_TRUE(address.isValid());
            EXPECT_EQ(QUrlQuery(address).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded), odd.code);
            EXPECT_EQ(QUrlQuery(address).queryItems().size(), 2);
            EXPECT_TRUE(address.fragment().isEmpty());
        }
        drainEvents();
    }

    // An option is shown but not remembered; the same stock again writes nothing.
    saveStock(QStringLiteral("00700"), 7);
    SarvikSignalStock page(nullptr, true);
    StockSearch option = known("00388", 7);
    option.instrumentType = 0x20000;
    FrameManager::getInstance()->FrameManagerSendMessage(message(3, 0, option));
    EXPECT_EQ(page.currentStock().code, QStringLiteral("00388"));
    EXPECT_EQ(savedCode(), QStringLiteral("00700"));
    QSettings(ini(), QSettings::IniFormat).setValue(QStringLiteral("Stock/Code"), QStringLiteral("marker"));
    StockSearch again = option;
    again.name = QStringLiteral("other fields differ");
    FrameManager::getInstance()->FrameManagerSendMessage(message(3, 0, again));
    EXPECT_EQ(savedCode(), QStringLiteral("marker"));
    page.SetActivate(false);
}

TEST_F(Page, CompanyProfileAddressPerExchangeAndOnlyOverHttp)
{
    struct Case {
        int exchange;
        const char* path;
        const char* webExchange;
    };
    const Case cases[] = {
        {5, "/f10/cn/keypoint", "SESH"},   {6, "/f10/cn/keypoint", "SESZ"},   {7, "/f10/hk/keypoint", nullptr},
        {9, "/f10/us/profiles", nullptr},  {10, "/f10/us/profiles", nullptr}, {13, "/f10/us/profiles", nullptr},
        {8, "/f10/cn/keypoint", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exchange);
        StockSearch s = stockOf(QStringLiteral("ABC"), c.exchange);
        const QUrl url = SarvikSignalStock::f10Address(s);
        EXPECT_EQ(url.path(), QString::fromLatin1(c.path));
        const QString exchange = QUrlQuery(url).queryItemValue(QStringLiteral("exchange"));
        EXPECT_EQ(exchange, c.webExchange ? QString::fromLatin1(c.webExchange) : Utility::exchangeIntToWebExchange(c.exchange));
    }
    // No stock: nothing to open.
    EXPECT_TRUE(SarvikSignalStock::f10Address(StockSearch()).isEmpty());
    // A base that is no web address opens nothing.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    {
        QSettings s(path, QSettings::IniFormat);
        s.setValue(QStringLiteral("Service/F10BaseUrl"), QStringLiteral("file:///etc/"));
        s.setValue(QStringLiteral("Service/F10HKBaseUrl"), QStringLiteral("javascript:alert(1)//"));
        s.setValue(QStringLiteral("Service/F10USBaseUrl"), QStringLiteral("https://example.test/us/"));
    }
    SystemSingleton::getInstance()->loadConfig(path);
    EXPECT_TRUE(SarvikSignalStock::f10Address(stockOf(QStringLiteral("600000"), 5)).isEmpty());
    EXPECT_TRUE(SarvikSignalStock::f10Address(stockOf(QStringLiteral("00700"), 7)).isEmpty());
    EXPECT_EQ(SarvikSignalStock::f10Address(stockOf(QStringLiteral("AAPL"), 9)).host(), QStringLiteral("example.test"));
}

TEST_F(Page, SubscriptionsBalanceThroughStocksPeriodsTheFourChartWindowAndActivation)
{
    {
        SarvikSignalStock page(nullptr, true);
        page.resize(1600, 900);
        page.show();
        const char* codes[] = {"00700", "00388", "00001", "00005", "00941", "09988", "03690", "01299", "02318", "00883"};
        for (const char* code : codes) {
            const StockSearch s = known(code, 7);
            if (s.kind != 0) continue;
            emit page.watchList()->sigSendStockData(s);
            QCoreApplication::processEvents();
        }
        KLineTitle* title = page.chartArea()->titleBar();
        for (int row : {0, 1, 2, 0, 5, 1, 0}) {
            title->periodRow()->setCurrentIndex(title->periodModel()->index(row, 0));
            QCoreApplication::processEvents();
        }
        title->groupButton()->click();
        ASSERT_NE(title->groupWindow(), nullptr);
        drainEvents();
        title->groupWindow()->onClose();
        page.SetActivate(false);
        drainEvents();
        page.SetActivate(true);
        ASSERT_TRUE(waitUntil([&] { return held() > 0; }, 20000));
        // The time-share page is shown (the last period chosen) and follows the last stock.
        EXPECT_EQ(page.chartArea()->chartStack()->currentWidget(), page.chartArea()->timerPage());
        EXPECT_EQ(page.chartArea()->timerPage()->stock().code, page.currentStock().code);
        drainEvents();
    }
    ASSERT_TRUE(waitUntil([&] { return held() == 0; }, 20000)) << held();
}

TEST_F(Page, ScaleMessageResizesTheWatchListAndSideButtonsHidePanels)
{
    SarvikSignalStock page(nullptr, true);
    page.resize(1600, 900);
    page.show();
    EXPECT_EQ(page.watchList()->width(), int(ScreensDpi::getInstance().getRealRate() * 290));
    EXPECT_EQ(page.getModel().moduleId, 3);
    EXPECT_EQ(page.getModel().icon, ScreensDpi::getInstance().getRealRate() >= 1.5
                                        ? QStringLiteral(":/Images/self/self_21.png")
                                        : QStringLiteral(":/Images/self/self_11.png"));
    FrameManager::getInstance()->FrameManagerSendMessage(QVariant::fromValue(RwhfInfoData(7)));
    FrameManager::getInstance()->FrameManagerSendMessage(QVariant(QStringLiteral("unreadable")));
    EXPECT_EQ(page.watchList()->width(), int(ScreensDpi::getInstance().getRealRate() * 290));

    page.chartArea()->titleBar()->rightShrinkButton()->click();
    EXPECT_TRUE(page.orderBook()->isHidden());
    page.chartArea()->titleBar()->leftShrinkButton()->click();
    EXPECT_TRUE(page.watchList()->isHidden());
    page.chartArea()->titleBar()->rightShrinkButton()->click();
    page.chartArea()->titleBar()->leftShrinkButton()->click();
    EXPECT_FALSE(page.orderBook()->isHidden());
    EXPECT_FALSE(page.watchList()->isHidden());
    page.SetActivate(false);
}

TEST_F(Page, EveryShellKeyCommandByWhatItDoesActiveAndInactive)
{
    const StockSearch first = known("00700", 7);
    ASSERT_EQ(first.kind, 0);
    saveStock(first.code, first.exchange);
    SarvikSignalStock page(nullptr, false);
    page.resize(1600, 900);
    page.show();
    KLineWidget* area = page.chartArea();
    OverlyingStockCache* overlays = LocalMemoryCache::getInstance()->getOverlyingStockCache();
    auto command = [](int n) {
        StockSearch key;
        key.kind = StockSearch::KindCommand;
        key.target = 0;
        key.command = n;
        FrameManager::getInstance()->FrameManagerSendMessage(key);
    };
    // The shown stock's time-share subscriptions: one while the page is active, none while
    // it is not, once the gives and takes on the channel's thread ran out.
    auto timeShareHeld = [&] {
        int n = 0;
        for (const auto& kind : centre->subscriptions())
            if (kind.first == SubTimeLine)
                for (const auto& s : kind.second)
                    if (QString::fromLatin1(s.key.code) == first.code) n += s.subscriberCount;
        return n;
    };
    // Everything queued to the chart's channel thread so far has run, and the answers it
    // posted back here with it. A count read at any other moment may fall between a take
    // and the give queued behind it.
    TimerKLineChannel* channel = area->timerPage()->timerChannel();
    auto channelRanOut = [&] {
        for (int round = 0; round < 2; ++round) {  // an answer may ask the channel once more
            auto ran = std::make_shared<std::atomic<bool>>(false);
            QMetaObject::invokeMethod(channel, [ran] { ran->store(true); }, Qt::QueuedConnection);
            if (!waitUntil([&] { return ran->load(); }, 20000)) return false;
            drainEvents();
        }
        return true;
    };
    // Keeps the channel thread busy until opened, so that what a switch asks for is still on
    // its way when the page goes inactive.
    auto holdChannel = [&] {
        auto open = std::make_shared<std::atomic<bool>>(false);
        QMetaObject::invokeMethod(channel, [open] {
            QElapsedTimer limit;
            limit.start();
            while (!open->load() && limit.elapsed() < 20000) QThread::msleep(1);
        }, Qt::QueuedConnection);
        return open;
    };
    auto showTimeShare = [&] {
        page.SetActivate(true);
        if (area->chartStack()->currentWidget() != area->timerPage()) command(5);
        ASSERT_EQ(area->chartStack()->currentWidget(), area->timerPage());
    };

    enum Effect { Nothing, Picker, ClearOverlays, OtherChart, CompanyProfile };
    struct Case {
        int command;
        Effect effect;
    };
    // The shell sends these for F1 to F6, F8, F10, Tab, Shift+Tab, Ctrl+2 to Ctrl+9 and
    // Ctrl+"."/Ctrl+Delete. The page has a use for the keys its charts would take themselves
    // (F3, F4), the chart switch (F5) and the company profile (F10); the rest are not its own.
    const Case cases[] = {{1, Nothing},    {2, Nothing},  {3, Picker},  {4, ClearOverlays}, {5, OtherChart},
                          {6, Nothing},    {8, Nothing},  {10, CompanyProfile}, {11, Nothing},
                          {91, Nothing},   {92, Nothing}, {93, Nothing}, {94, Nothing}, {95, Nothing},
                          {96, Nothing},   {97, Nothing}, {98, Nothing}, {99, Nothing}, {100, Nothing}};
    for (const bool active : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "command " << c.command << (active ? ", active" : ", inactive"));
            const auto hold = holdChannel();
            showTimeShare();
            overlays->addKey(QStringLiteral("00388"), 7);
            if (!active) page.SetActivate(false);
            hold->store(true);
            urls.opened.clear();
            const int expectedHeld = active ? 1 : 0;
            ASSERT_TRUE(channelRanOut());
            ASSERT_EQ(timeShareHeld(), expectedHeld) << "what the switch asked for was given back in order";
            const bool on = active;
            const Effect effect = on ? c.effect : Nothing;

            command(c.command);

            EXPECT_EQ(page.currentStock().code, first.code);
            EXPECT_EQ(area->chartStack()->currentWidget() == area->timerPage(), effect != OtherChart);
            EXPECT_EQ(area->timerPage()->spirit() != nullptr, effect == Picker);
            EXPECT_EQ(overlays->getAllKeys().empty(), effect == ClearOverlays);
            ASSERT_EQ(urls.opened.size(), effect == CompanyProfile ? 1 : 0);
            if (effect == CompanyProfile) {
                EXPECT_EQ(urls.opened.front().path(), QStringLiteral("/f10/hk/keypoint"));
            }
            if (effect == Nothing) {
                ASSERT_TRUE(channelRanOut());
                EXPECT_EQ(timeShareHeld(), expectedHeld) << "asks for nothing and gives nothing back";
            }
            if (TimerSpiritWindow* picker = area->timerPage()->spirit()) picker->hide();
            overlays->clearKeys();
            drainEvents();
        }
    }
    page.SetActivate(false);
}

TEST_F(Page, OwnPriceTheTableRefusesStaysWithTheCentre)
{
    const StockSearch first = known("00700", 7);
    ASSERT_EQ(first.kind, 0);
    saveStock(first.code, first.exchange);
    // The user's table file, made to refuse every own-price write by SQLite itself.
    StockSelfPriceBLL* table = LocalMemoryCache::getInstance()->getStockSelfPriceBLL();
    ASSERT_FALSE(table->url().empty());
    {
        auto db = QV::Base::Persistence::SqlDB::open(table->url());
        ASSERT_TRUE(db);
        ASSERT_EQ(db->execute("CREATE TRIGGER refuse BEFORE INSERT ON tb_selfprice BEGIN SELECT RAISE(ABORT, "
                              "'refused'); END"),
                  0);
    }
    SarvikSignalStock page(nullptr, true);
    page.resize(1600, 900);
    page.show();
    KLineWidget* area = page.chartArea();
    if (area->chartStack()->currentWidget() != area->timerPage()) {
        StockSearch f5;
        f5.kind = StockSearch::KindCommand;
        f5.target = 0;
        f5.command = 5;
        FrameManager::getInstance()->FrameManagerSendMessage(f5);
    }
    ASSERT_EQ(area->chartStack()->currentWidget(), area->timerPage());
    QTest::keyClick(area->timerPage(), Qt::Key_F12);
    SelfPriceWindow* window = area->timerPage()->selfPrice();
    ASSERT_NE(window, nullptr);
    window->setSelfPrice(12.3456, 300);
    window->applySelfPrice();

    const SelfCustomData kept = StockDataCenter::getInstance()->getSelfData(Utility::convertKey(first.code, first.exchange));
    EXPECT_DOUBLE_EQ(kept.price, 12.346);
    EXPECT_EQ(kept.quantity, 300);
    EXPECT_TRUE(table->getAllSelfPrice().empty());
    {
        auto db = QV::Base::Persistence::SqlDB::open(table->url());
        ASSERT_EQ(db->execute("DROP TRIGGER refuse"), 0);
    }
    page.SetActivate(false);
}

#include "PageTest.moc"

// The F10 button opens the stock's company profile in a browser; when none can start the page
// says so, with the address, instead of doing nothing.
TEST_F(Page, F10WithoutABrowserSaysSoWithTheAddress)
{
    const StockSearch first = known("00700", 7);
    saveStock(first.code, first.exchange);
    SarvikSignalStock page(nullptr, true);
    page.resize(1600, 900);
    page.show();
    QList<QUrl> asked;
    bool browser = true;
    page.setUrlOpener([&](const QUrl& url) {
        asked.append(url);
        return browser;
    });
    auto* f10 = page.findChild<QPushButton*>(QStringLiteral("f10Btn"));
    ASSERT_NE(f10, nullptr);
    const QUrl address = SarvikSignalStock::f10Address(page.currentStock());
    ASSERT_FALSE(address.isEmpty());
    auto notices = [&] {
        int n = 0;
        for (QMessageBox* box : page.findChildren<QMessageBox*>(QStringLiteral("f10NoBrowser")))
            n += box->isVisible() && box->text() == LTranslater::getTranstext(9871).arg(address.toString());
        return n;
    };
    QTest::mouseClick(f10, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.front(), address);
    EXPECT_EQ(notices(), 0);
    browser = false;
    QTest::mouseClick(f10, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(notices(), 1);
    // Its button speaks the interface's language too, as the notice does (in Chinese here).
    ASSERT_TRUE(LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/Sim_chinese.ini")));
    QTest::mouseClick(f10, Qt::LeftButton);
    int chinese = 0;
    for (QMessageBox* box : page.findChildren<QMessageBox*>(QStringLiteral("f10NoBrowser"))) {
        if (box->text() != LTranslater::getTranstext(9871).arg(address.toString())) continue;
        ++chinese;
        EXPECT_EQ(box->button(QMessageBox::Ok)->text(), QString::fromUtf8("确定"));
    }
    EXPECT_EQ(chinese, 1);
    ASSERT_TRUE(LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/English.ini")));
    EXPECT_FALSE(LTranslater::getTranstext(9871).isEmpty());
    for (QMessageBox* box : page.findChildren<QMessageBox*>(QStringLiteral("f10NoBrowser"))) box->close();
    page.SetActivate(false);
}

namespace {

QStringList g_consoleMessages;

void collectConsoleMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_consoleMessages.append(message);
}

} // namespace

// With no browser on the machine the page's own notice is the whole answer: Qt's console line
// about the missing browser does not reach the program's stderr.
TEST_F(Page, F10WithoutABrowserPrintsNothingOnTheConsole)
{
    const StockSearch first = known("00700", 7);
    saveStock(first.code, first.exchange);
    QTemporaryDir noPrograms;
    ASSERT_TRUE(noPrograms.isValid());
    SarvikSignalStock page(nullptr, true);
    page.resize(1600, 900);
    page.show();
    auto* f10 = page.findChild<QPushButton*>(QStringLiteral("f10Btn"));
    ASSERT_NE(f10, nullptr);
    // No program to open a link with: an empty PATH, no browser named, and the platform's own
    // opener instead of the fixture's catcher.
    const QByteArray path = qgetenv("PATH"), browser = qgetenv("BROWSER"), preferred = qgetenv("DEFAULT_BROWSER");
    qputenv("PATH", QFile::encodeName(noPrograms.path()));
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    for (const char* scheme : {"http", "https"}) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    g_consoleMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectConsoleMessage);
    QTest::mouseClick(f10, Qt::LeftButton);
    // A later message of any sender still reaches the handler that was in place.
    qWarning("after the link");
    qInstallMessageHandler(previous);
    for (const char* scheme : {"http", "https"}) QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &urls, "open");
    qputenv("PATH", path);
    if (!browser.isNull()) qputenv("BROWSER", browser);
    if (!preferred.isNull()) qputenv("DEFAULT_BROWSER", preferred);
    // (The offscreen platform's own note on a window's size hints is no matter of the page's.)
    const QUrl address = SarvikSignalStock::f10Address(page.currentStock());
    const QString all = g_consoleMessages.join(QLatin1Char('\n'));
    EXPECT_FALSE(all.contains(address.toString())) << all.toStdString();
    EXPECT_EQ(g_consoleMessages.value(g_consoleMessages.size() - 1), QStringLiteral("after the link")) << all.toStdString();
    QMessageBox* box = page.findChild<QMessageBox*>(QStringLiteral("f10NoBrowser"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), LTranslater::getTranstext(9871).arg(address.toString()));
    box->close();
    page.SetActivate(false);
}

// In the terminal's dark skin the notice's text stands out from its background (the skin's
// label colour is light).
TEST_F(Page, F10NoticeIsReadableInTheDarkSkin)
{
    Initialize::INITIALIZE(0);
    const StockSearch first = known("00700", 7);
    saveStock(first.code, first.exchange);
    {
        SarvikSignalStock page(nullptr, true);
        page.resize(1600, 900);
        page.show();
        page.setUrlOpener([](const QUrl&) { return false; });
        auto* f10 = page.findChild<QPushButton*>(QStringLiteral("f10Btn"));
        ASSERT_NE(f10, nullptr);
        QTest::mouseClick(f10, Qt::LeftButton);
        QMessageBox* box = page.findChild<QMessageBox*>(QStringLiteral("f10NoBrowser"));
        ASSERT_NE(box, nullptr);
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        const QImage picture = box->grab().toImage();
        const QColor background = picture.pixelColor(picture.width() - 4, picture.height() / 2);
        const QColor text = label->palette().color(label->foregroundRole());
        EXPECT_GT(std::abs(text.lightnessF() - background.lightnessF()), 0.4)
            << text.name().toStdString() << " on " << background.name().toStdString();
        box->close();
        page.SetActivate(false);
    }
    qApp->setStyleSheet(QString());
}

// In the dark skin the notice's OK is the terminal's notice button (the colour of a message
// box's OK), not the toolkit's light grey, and holds its word whole.
TEST_F(Page, F10NoticesOkIsTheTerminalsNoticeButton)
{
    Initialize::INITIALIZE(0);
    const StockSearch first = known("00700", 7);
    saveStock(first.code, first.exchange);
    {
        MessageDialog reference(LTranslater::getTranstext(394), true, true);
        reference.SetSizeFont(QStringLiteral("-"), ScreensDpi::getInstance().getFontsize());
        reference.show();
        auto* referenceOk = reference.findChild<QPushButton*>(QStringLiteral("systemBtn"));
        ASSERT_NE(referenceOk, nullptr);
        const QImage referencePicture = referenceOk->grab().toImage();
        const QColor expected = referencePicture.pixelColor(2, referencePicture.height() / 2);

        SarvikSignalStock page(nullptr, true);
        page.resize(1600, 900);
        page.show();
        page.setUrlOpener([](const QUrl&) { return false; });
        auto* f10 = page.findChild<QPushButton*>(QStringLiteral("f10Btn"));
        ASSERT_NE(f10, nullptr);
        QTest::mouseClick(f10, Qt::LeftButton);
        QMessageBox* box = page.findChild<QMessageBox*>(QStringLiteral("f10NoBrowser"));
        ASSERT_NE(box, nullptr);
        QCoreApplication::processEvents();
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        ASSERT_NE(ok, nullptr);
        const QImage picture = ok->grab().toImage();
        EXPECT_EQ(picture.pixelColor(2, picture.height() / 2).name().toStdString(), expected.name().toStdString());
        EXPECT_LE(QFontMetrics(ok->font()).horizontalAdvance(ok->text()), ok->contentsRect().width());
        box->close();
        page.SetActivate(false);
    }
    qApp->setStyleSheet(QString());
}

// The company profile the F10 button opens is a page of the local web server, for a stock of
// each market: the address the configuration gives answers with the stock's own page.
TEST_F(Page, F10OpensTheStocksProfilePageOfTheWebServer)
{
    const StockSearch first = known("00700", 7);
    saveStock(first.code, first.exchange);
    SarvikSignalStock page(nullptr, true);
    page.resize(1600, 900);
    page.show();
    QList<QUrl> asked;
    page.setUrlOpener([&](const QUrl& url) {
        asked.append(url);
        return true;
    });
    auto fetch = [](const QUrl& url) {
        const QString path = QDir::tempPath() + QStringLiteral("/qv-f10-%1.html").arg(QCoreApplication::applicationPid());
        bool ok = false;
        WebBasisAPI::downFile(url.toString(), path, ok, QStringLiteral("text/html"));
        QFile file(path);
        const QString html = ok && file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        file.remove();
        return html;
    };
    auto* f10 = page.findChild<QPushButton*>(QStringLiteral("f10Btn"));
    ASSERT_NE(f10, nullptr);
    QTest::mouseClick(f10, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1);
    const struct {
        const char* code;
        int exchange;
        const char* key; // as the page names the stock
    } stocks[] = {{"00700", 7, "00700.HKEX"}, {"600000", 5, "600000.SESH"}, {"AAPL", 9, "AAPL.NASDAQ"}};
    for (const auto& st : stocks) {
        SCOPED_TRACE(st.code);
        const StockSearch stock = known(st.code, st.exchange);
        const QUrl url = st.exchange == 7 ? asked.front() : SarvikSignalStock::f10Address(stock);
        ASSERT_FALSE(url.isEmpty());
        const QString html = fetch(url);
        ASSERT_FALSE(html.isEmpty()) << url.toString().toStdString();
        EXPECT_TRUE(html.contains(QString::fromLatin1(st.key))) << html.left(300).toStdString();
    }
    // A code the server does not list has no page.
    StockSearch unknown = known("00700", 7);
    unknown.code = QStringLiteral("99999");
    EXPECT_TRUE(fetch(SarvikSignalStock::f10Address(unknown)).isEmpty());
    page.SetActivate(false);
}

// The sub-charts chosen on the K-line page are the user's: a new page (the terminal restarts
// on a language change) shows the same ones, the same one current.
TEST_F(Page, TheSubChartChoiceComesBackOnTheNextStart)
{
    ASSERT_FALSE(ini().isEmpty());
    auto pick = [](KLineMainWidget& page, int row) {
        CustomListView* view = page.selector()->listView();
        const QRect r = view->visualRect(page.selector()->listModel()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    };
    {
        KLineMainWidget page;
        page.resize(900, 600);
        page.show();
        page.twoSubChartsAction()->trigger();  // VOL over MACD
        pick(page, 5);                         // RSI on the first, the current one
        ASSERT_EQ(page.firstSub()->targetType(), TargetRSI);
        ASSERT_EQ(page.secondSub()->targetType(), TargetMACD);
        QTest::mouseClick(page.secondSub(), Qt::LeftButton);
    }
    {
        KLineMainWidget page;
        page.resize(900, 600);
        page.show();
        EXPECT_FALSE(page.firstSub()->isHidden());
        EXPECT_FALSE(page.secondSub()->isHidden());
        EXPECT_EQ(page.firstSub()->targetType(), TargetRSI);
        EXPECT_EQ(page.secondSub()->targetType(), TargetMACD);
        EXPECT_TRUE(page.twoSubChartsAction()->isChecked());
        EXPECT_TRUE(page.secondSub()->isActive());
        EXPECT_FALSE(page.firstSub()->isActive());
        const QList<targetModel> chosen = page.selector()->selectedTargets();
        EXPECT_TRUE(std::any_of(chosen.begin(), chosen.end(),
                                [](const targetModel& m) { return m.group == 2 && m.type == int(TargetMACD); }));
        EXPECT_EQ(page.overlayType(), 1);
        page.secondSub()->titleLine()->closeButton()->click();
    }
    {
        KLineMainWidget page;
        page.show();
        EXPECT_FALSE(page.firstSub()->isHidden());
        EXPECT_TRUE(page.secondSub()->isHidden());
        EXPECT_TRUE(page.firstSub()->isActive());
        EXPECT_TRUE(page.oneSubChartAction()->isChecked());
        page.noSubChartAction()->trigger();
    }
    KLineMainWidget none;
    EXPECT_TRUE(none.firstSub()->isHidden());
    EXPECT_TRUE(none.secondSub()->isHidden());
    EXPECT_TRUE(none.noSubChartAction()->isChecked());
}
