// The trade message window: its pages of deal cards as the user scrolls, pushed deals, the deals
// of an account that left, and a fill pushed by the local order system.
#include "MessageWindow.h"

#include "EntrustTestSupport.h"
#include "TestPictures.h"
#include "TextRecorder.h"
#include "TradingInstanceMessage.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OMSManager.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikChartLib/Initialize.h>
#include <SharedGlobals/LTranslater.h>

#include <QV/Testing/OmsServer.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace messagewindowtest {

using entrusttest::drain;

QString t(int n) { return LTranslater::getTranstext(n); }

void setFundsAccount(const QString& account)
{
    ReceiveLoginData data = SystemSingleton::getInstance()->getUserInfo();
    data.funds_info.funds_account = account;
    SystemSingleton::getInstance()->setUserInfo(data);
}

// n distinct deals; deal i was done at minute i of the day.
QList<TradeOverInfoData> deals(int n, const QString& prefix = QStringLiteral("T"))
{
    QList<TradeOverInfoData> list;
    for (int i = 0; i < n; ++i) {
        TradeOverInfoData d = entrusttest::deal(QStringLiteral("%1%2").arg(prefix).arg(i), QStringLiteral("O%1").arg(i), i);
        d.side = i % 2 ? -1 : 1;
        d.volume = 100 + i;
        list.append(d);
    }
    return list;
}

class MessageWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setFundsAccount(QStringLiteral("81000001"));
        OMSTradeChannelProbe::setDeals({});
        window = std::make_unique<MessageWindow>(nullptr);
    }
    void TearDown() override
    {
        window.reset();
        OMSTradeChannelProbe::setDeals({});
        drain();
    }
    TradeMessageWidget* list() const { return window->list(); }
    // The page shows the window and refreshes it; the order system's answer fills the cache.
    void showWith(const QList<TradeOverInfoData>& cached)
    {
        window->show();
        window->refresh();
        answer(cached);
    }
    void answer(const QList<TradeOverInfoData>& cached)
    {
        OMSTradeChannelProbe::setDeals(cached);
        emit OMSTradeChannel::getInstance()->sigRespTradeList(QV::RspInfoField{});
        drain();
    }
    // Pushed on another thread, as the order system's dispatch thread does.
    void push(const TradeOverInfoData& deal)
    {
        std::thread([&deal] { emit OMSTradeChannel::getInstance()->sigRespTradeOver(deal); }).join();
    }
    // What a user reaches by dragging the scroll bar to its end (nothing when nothing scrolls).
    void scrollToBottom()
    {
        QScrollBar* bar = window->scrollBar();
        bar->setValue(bar->maximum());
        drain();
    }
    std::vector<QString> cardIds() const
    {
        std::vector<QString> ids;
        for (int i = 0; list()->dealAt(i); ++i) ids.push_back(list()->dealAt(i)->tradeId);
        return ids;
    }

    std::unique_ptr<MessageWindow> window;
};

TEST_F(MessageWindowTest, BuildsItsWindowWithPicturesAndTexts)
{
    EXPECT_EQ(window->size(), QSize(646, 529));
    EXPECT_FALSE(QPixmap(QStringLiteral(":/Images/nomessage.png")).isNull());
    EXPECT_FALSE(QPixmap(QStringLiteral(":/Images/menu/titleMsg.png")).isNull());
    for (int n : {707, 725, 726}) EXPECT_FALSE(t(n).isEmpty()) << n;
    showWith({});
    // The list spans the scroll area, and an empty list keeps the content's height.
    EXPECT_EQ(list()->width(), window->findChild<QScrollArea*>()->width());
    EXPECT_EQ(list()->height(), 497);
    EXPECT_EQ(list()->shownCount(), 0);
}

TEST_F(MessageWindowTest, EmptyListPaintsPictureAndTextOnly)
{
    showWith({});
    const QImage image = list()->grab().toImage();
    const QPixmap picture(QStringLiteral(":/Images/nomessage.png"));
    const int top = 264 - picture.height() / 2;
    auto inked = [&](int y0, int y1) {
        const QRgb background = image.pixel(2, 2);
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != background) return true;
        return false;
    };
    EXPECT_TRUE(inked(top, top + picture.height()));
    EXPECT_FALSE(inked(0, top - 1));
    // Below the picture, its text and nothing else.
    const apptradingtest::TextRecorder drawn = apptradingtest::TextRecorder::of(list());
    EXPECT_EQ(drawn.texts(), QStringList{t(707)});
    const auto said = drawn.find(t(707));
    ASSERT_TRUE(said);
    EXPECT_GT(said->at.y(), top + picture.height());
    EXPECT_LT(said->at.y(), top + picture.height() + 40);
    EXPECT_EQ(list()->lastPaintCount(), 0);
}

// Cards shown and page count after the answer and after each scroll to the end.
struct PagingCase {
    int deals;
    std::vector<std::pair<int, int>> steps; // (cards shown, pages) after the answer, then per scroll
};

TEST_F(MessageWindowTest, ScrollingToTheEndAddsTenCardsUntilTheDealsRunOut)
{
    const std::vector<PagingCase> cases = {
        {0, {{0, 0}, {0, 0}}},
        {7, {{7, 1}, {7, 1}}},
        {10, {{10, 1}, {10, 1}}},
        {25, {{10, 1}, {20, 2}, {25, 3}, {25, 3}}},
        {1000, {{10, 1}, {20, 2}, {30, 3}, {40, 4}}},
    };
    for (const PagingCase& c : cases) {
        SCOPED_TRACE(c.deals);
        window = std::make_unique<MessageWindow>(nullptr);
        showWith(deals(c.deals));
        for (size_t step = 0; step < c.steps.size(); ++step) {
            SCOPED_TRACE(step);
            if (step > 0) scrollToBottom();
            EXPECT_EQ(list()->shownCount(), c.steps[step].first);
            EXPECT_EQ(list()->pageCount(), c.steps[step].second);
            EXPECT_EQ(list()->height(), std::max(list()->shownCount() * list()->rowHeight(), 497));
        }
        // The last deal comes first.
        if (c.deals > 0) {
            EXPECT_EQ(list()->dealAt(0)->tradeId, QStringLiteral("T%1").arg(c.deals - 1));
            EXPECT_EQ(list()->dealAt(list()->shownCount() - 1)->tradeId,
                      QStringLiteral("T%1").arg(c.deals - list()->shownCount()));
        }
        EXPECT_EQ(list()->dealAt(list()->shownCount()), nullptr);
    }
}

TEST_F(MessageWindowTest, EveryShowStartsAtTheTopWithTheFirstPage)
{
    showWith(deals(25));
    scrollToBottom();
    scrollToBottom();
    ASSERT_EQ(list()->shownCount(), 25);
    window->hide();
    showWith(deals(26));
    EXPECT_EQ(window->scrollBar()->value(), 0);
    EXPECT_EQ(list()->shownCount(), 10);
    EXPECT_EQ(list()->pageCount(), 1);
    EXPECT_EQ(list()->dealAt(0)->tradeId, QStringLiteral("T25"));
}

TEST_F(MessageWindowTest, PushedDealsComeFirstWithoutChangingTheCardsShown)
{
    showWith(deals(25));
    TradeOverInfoData repeat = deals(25).at(3);
    repeat.volume = 999;
    TradeOverInfoData fresh = entrusttest::deal(QStringLiteral("N1"), QStringLiteral("O99"), 600);
    TradeOverInfoData noId = entrusttest::deal(QString(), QStringLiteral("O98"), 601);
    struct Push {
        const char* what;
        TradeOverInfoData deal;
        int dealCount;
        QString first;
    };
    const std::vector<Push> pushes = {
        {"an id already listed", repeat, 25, QStringLiteral("T24")},
        {"a new deal", fresh, 26, QStringLiteral("N1")},
        {"the new deal again", fresh, 26, QStringLiteral("N1")},
        {"a deal without an id", noId, 26, QStringLiteral("N1")},
    };
    for (const Push& p : pushes) {
        SCOPED_TRACE(p.what);
        const int before = list()->dealCount();
        push(p.deal);
        // Queued: nothing changes before the GUI thread runs its events.
        EXPECT_EQ(list()->dealCount(), before);
        drain();
        EXPECT_EQ(list()->dealCount(), p.dealCount);
        EXPECT_EQ(list()->shownCount(), 10);
        EXPECT_EQ(list()->dealAt(0)->tradeId, p.first);
    }
    EXPECT_EQ(list()->dealAt(1)->tradeId, QStringLiteral("T24"));
    EXPECT_EQ(list()->dealAt(9)->tradeId, QStringLiteral("T16"));
    // The repeat left the listed deal as it was.
    bool found = false;
    for (int i = 0; list()->dealAt(i); ++i) found |= list()->dealAt(i)->volume == 999;
    EXPECT_FALSE(found);
}

TEST_F(MessageWindowTest, PushesWhileHiddenAreKeptAndAnswersWhileHiddenKeepThePage)
{
    showWith(deals(25));
    window->hide();
    push(entrusttest::deal(QStringLiteral("N1"), QStringLiteral("O99"), 600));
    drain();
    EXPECT_EQ(list()->dealCount(), 26);
    // Another page's deal query answered: the deals are taken, the page is left for the next show.
    answer(deals(3));
    EXPECT_EQ(list()->dealCount(), 3);
    EXPECT_EQ(list()->pageCount(), 1);
    EXPECT_EQ(cardIds(), (std::vector<QString>{QStringLiteral("T2"), QStringLiteral("T1"), QStringLiteral("T0")}));
}

TEST_F(MessageWindowTest, CardTextsNameTheDirectionOnlyWhenItIsKnown)
{
    struct Case {
        int side;
        QString code;
        QString sideText;
        QString unit;
        int volume;
    };
    const std::vector<Case> cases = {
        {1, QStringLiteral("00700"), t(725), t(210), 200},
        {-1, QStringLiteral("00700"), t(726), t(210), 200},
        {0, QStringLiteral("00700"), QStringLiteral("--"), t(210), 200},
        {2, QStringLiteral("00700"), QStringLiteral("--"), t(210), 200},
        {-5, QStringLiteral("00700"), QStringLiteral("--"), t(210), 200},
        {-1, QStringLiteral("HSI@C2612"), t(726), t(995), 200},
        // One is said in the singular ("1 share", "1 lot").
        {1, QStringLiteral("AAPL"), t(725), t(9701), 1},
        {-1, QStringLiteral("HSI@C2612"), t(726), t(9702), 1},
    };
    EXPECT_NE(t(9701), t(210)) << "the suite's language has no singular";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        TradeOverInfoData d = entrusttest::deal(QStringLiteral("T1"), QStringLiteral("O1"), 30);
        d.side = c.side;
        d.code = c.code;
        d.volume = c.volume;
        d.price = 301.2;
        const QString expected = QStringLiteral("2026-12-18 09:30:00  %1 %5  %2,%3: %4")
                                     .arg(c.sideText, c.unit, t(491), Utility::priceToStringByExhchange(301.2, 7))
                                     .arg(c.volume);
        EXPECT_EQ(list()->detailText(d), expected);
        EXPECT_EQ(list()->titleText(d),
                  t(222) + QStringLiteral("：Tencent (%1.%2)").arg(c.code, Utility::exchangeIntToShortName(7)));
    }
}

TEST_F(MessageWindowTest, PaintsOnlyTheCardsItsExposedAreaCrosses)
{
    showWith(deals(1000));
    for (int i = 0; i < 5; ++i) scrollToBottom();
    ASSERT_EQ(list()->shownCount(), 60);
    QScrollBar* bar = window->scrollBar();
    const int H = list()->rowHeight();
    for (int card : {0, 10, 20, 30, 40}) {
        SCOPED_TRACE(card);
        bar->setValue(card * H);
        list()->repaint();
        // A viewport of 497 pixels crosses at most eight cards of 70, the last one's divider included.
        EXPECT_GE(list()->lastPaintFirst(), std::max(0, card - 1));
        EXPECT_LE(list()->lastPaintFirst(), card);
        EXPECT_GT(list()->lastPaintCount(), 0);
        EXPECT_LE(list()->lastPaintCount(), 9);
    }
}

// A logout, a forced logout or a login to another account: nothing of the account that left
// stays listed, and nothing still under way for it is listed later.
TEST_F(MessageWindowTest, DropsTheDealsOfAnAccountThatLeft)
{
    using Leave = std::function<void()>;
    const std::vector<std::pair<const char*, Leave>> leaves = {
        {"trade logout", [] { TradingInstanceMessage::sendListMessage(QVariant::fromValue(RwhfInfoData(3))); }},
        {"forced logout", [] { emit OMSTradeChannel::getInstance()->sigForceLogout(); }},
        {"login to another account",
         [] {
             setFundsAccount(QStringLiteral("81000002"));
             TradingInstanceMessage::sendListMessage(QVariant::fromValue(RwhfInfoData(4)));
         }},
        {"order system login of another account",
         [] {
             setFundsAccount(QStringLiteral("81000002"));
             emit OMSTradeChannel::getInstance()->sigRtnLoginOMS(0, QString());
         }},
    };
    for (const auto& leave : leaves) {
        SCOPED_TRACE(leave.first);
        setFundsAccount(QStringLiteral("81000001"));
        window = std::make_unique<MessageWindow>(nullptr);
        showWith(deals(25, QStringLiteral("A")));
        // A fill and an answer of the first account, queued before it left.
        push(entrusttest::deal(QStringLiteral("A99"), QStringLiteral("O1"), 700));
        emit OMSTradeChannel::getInstance()->sigRespTradeList(QV::RspInfoField{});
        leave.second();
        drain();
        EXPECT_EQ(list()->dealCount(), 0);
        EXPECT_EQ(list()->shownCount(), 0);
        EXPECT_EQ(list()->height(), 497);
        // Shown again: the next account's deals only.
        window->hide();
        showWith(deals(4, QStringLiteral("B")));
        EXPECT_EQ(list()->dealCount(), 4);
        EXPECT_EQ(list()->dealAt(0)->tradeId, QStringLiteral("B3"));
    }
}

TEST_F(MessageWindowTest, KeepsTheDealsWhenTheSameAccountLogsInAgain)
{
    showWith(deals(12));
    TradingInstanceMessage::sendListMessage(QVariant::fromValue(RwhfInfoData(4)));
    emit OMSTradeChannel::getInstance()->sigRtnLoginOMS(0, QString());
    emit OMSTradeChannel::getInstance()->sigRtnLoginOMS(5, QStringLiteral("refused"));
    drain();
    EXPECT_EQ(list()->dealCount(), 12);
    EXPECT_EQ(list()->shownCount(), 10);
}

TEST_F(MessageWindowTest, ConnectionsEndWithTheList)
{
    showWith(deals(3));
    QPointer<TradeMessageWidget> gone(list());
    push(entrusttest::deal(QStringLiteral("N0"), QStringLiteral("O0"), 1));
    window.reset();
    EXPECT_TRUE(gone.isNull()) << "the list outlived its window";
    // A push already queued and one after the window is gone reach nobody (under the
    // sanitizers a call into the destroyed list would end the test).
    push(entrusttest::deal(QStringLiteral("N1"), QStringLiteral("O1"), 1));
    emit OMSTradeChannel::getInstance()->sigRespTradeList(QV::RspInfoField{});
    TradingInstanceMessage::sendListMessage(QVariant::fromValue(RwhfInfoData(3)));
    drain();
    // A new window is connected afresh: its pushes reach it, once each.
    window = std::make_unique<MessageWindow>(nullptr);
    showWith(deals(3));
    push(entrusttest::deal(QStringLiteral("N2"), QStringLiteral("O2"), 2));
    drain();
    EXPECT_EQ(list()->dealCount(), 4);
}

// Pictures in the terminal's skin, written to the build folder.
class MessageWindowScreenshot : public MessageWindowTest {
protected:
    static void SetUpTestSuite() { Initialize::INITIALIZE(0); }
    static void TearDownTestSuite() { qApp->setStyleSheet(QString()); }
    // Saves the picture; hands back what the deal list wrote, top to bottom.
    QStringList save(const QString& name)
    {
        drain();
        const QImage shot = window->grab().toImage();
        EXPECT_TRUE(shot.save(QDir::current().filePath(QStringLiteral("apptrading-skin-%1.png").arg(name))));
        return apptradingtest::TextRecorder::of(list()).texts();
    }
};

TEST_F(MessageWindowScreenshot, EmptyAndWithDeals)
{
    showWith({});
    EXPECT_EQ(save(QStringLiteral("messagewindow-empty")), QStringList{t(707)});
    QList<TradeOverInfoData> list = deals(24);
    TradeOverInfoData warrant = entrusttest::deal(QStringLiteral("W1"), QStringLiteral("O77"), 100);
    warrant.code = QStringLiteral("HSI@C2612");
    warrant.name = QStringLiteral("HSI Call");
    warrant.side = 1;
    list.append(warrant);
    window->hide();
    showWith(list);
    const QStringList drawn = save(QStringLiteral("messagewindow"));
    // Every card painted, in its order: its title and time on one line, its detail below.
    ASSERT_GT(this->list()->lastPaintCount(), 1);
    QStringList cards;
    for (int c = this->list()->lastPaintFirst(); c < this->list()->lastPaintFirst() + this->list()->lastPaintCount(); ++c) {
        const TradeOverInfoData* deal = this->list()->dealAt(c);
        ASSERT_NE(deal, nullptr) << c;
        cards << this->list()->titleText(*deal) << deal->tradeTime.toString(QStringLiteral("yyyy-MM-dd hh:mm"))
              << this->list()->detailText(*deal);
    }
    EXPECT_EQ(drawn, cards) << drawn.join(QStringLiteral(" | ")).toStdString();
}

// --- Against the local order system -----------------------------------------------------------

void configureOms(const QString& url)
{
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/config.ini");
    {
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue(QStringLiteral("Service/OMSUrlDay"), url);
    }
    SystemSingleton::getInstance()->loadConfig(path);
}

bool until(const std::function<bool()>& pred, int ms = 15000) { return QTest::qWaitFor(pred, ms); }

class MessageWindowBackend : public ::testing::Test {
protected:
    void SetUp() override
    {
        entrusttest::userIni();
        server = std::make_unique<QV::Testing::OmsServer>();
        server->addUser(kAccount, "pw");
        QV::Testing::OmsServer::AccountDay day;
        day.historyOrders = 0;
        server->seedAccount(kAccount, day);
        configureOms(QStringLiteral("127.0.0.1:%1").arg(server->port()));
        OMSManager* mgr = OMSManager::getInstance();
        ASSERT_TRUE(mgr->startOMS());
        ASSERT_TRUE(until([&] { return mgr->isConnected(); }));
        setFundsAccount(QString::fromLatin1(kAccount));
        ASSERT_EQ(OMSTradeChannel::getInstance()->reqLogin(QString::fromLatin1(kAccount), QStringLiteral("pw")), 0);
        LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
        window = std::make_unique<MessageWindow>(nullptr);
    }
    void TearDown() override
    {
        window.reset();
        OMSManager::getInstance()->stopOMS();
        OMSTradeChannel::getInstance()->clearCaches();
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
        server.reset();
        drain();
    }
    static constexpr const char* kAccount = "81000031";
    std::unique_ptr<QV::Testing::OmsServer> server;
    std::unique_ptr<MessageWindow> window;
};

TEST_F(MessageWindowBackend, AFillPushedByTheOrderSystemShowsAsTheFirstCard)
{
    TradeMessageWidget* list = window->list();
    window->show();
    window->refresh();
    ASSERT_TRUE(until([&] { return list->dealCount() == 1000; }));
    EXPECT_EQ(list->shownCount(), 10);

    OMSTradeChannel* channel = OMSTradeChannel::getInstance();
    channel->repEntrushList(TradeEntrustReqData{QString::fromLatin1(kAccount)});
    QString open;
    ASSERT_TRUE(until([&] {
        for (const TradeEntrustNodeData& o : channel->getEntrustList())
            if ((o.status == 2 || o.status == 3) && o.volume - o.tradedVolume >= 100) open = o.orderId;
        return !open.isEmpty();
    }));
    ASSERT_TRUE(server->fill(open.toStdString(), 100, 12.5));
    ASSERT_TRUE(until([&] { return list->dealCount() == 1001; }));
    EXPECT_EQ(list->dealAt(0)->orderId, open);
    EXPECT_EQ(list->dealAt(0)->volume, 100);
    EXPECT_EQ(list->shownCount(), 10);
}

} // namespace messagewindowtest
