#include "SettingsTestSupport.h"
#include "StationTestSupport.h"

#include "settings/BargainMessage.h"
#include "settings/FillSound.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/MarketTypes.h>
#include <SarvikBLL/MessageBll.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/TradeOverInfoData.h>
#include <SarvikBLL/Utility.h>
#include <SarvikChartLib/Initialize.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

namespace {

TradeOverInfoData fillOf(int exchange, const char* code, const char* name, int side, double volume, double price)
{
    TradeOverInfoData d;
    d.exchange = exchange;
    d.code = QString::fromUtf8(code);
    d.name = QString::fromUtf8(name);
    d.side = side;
    d.volume = volume;
    d.price = price;
    d.tradeTimeText = QStringLiteral("10:31:05");
    return d;
}

class BargainMessageTest : public SettingsTest::UserFolder {
protected:
    void SetUp() override
    {
        UserFolder::SetUp();
        LocalMemoryCache::getInstance()->getMess()->saveData(qMakePair(1, 1));
        notice = std::make_unique<BargainMessage>();
        notice->setSoundOutput([this] { ++plays; });
    }
    void TearDown() override
    {
        notice.reset();
        UserFolder::TearDown();
    }
    std::unique_ptr<BargainMessage> notice;
    int plays = 0;
};

} // namespace

TEST_F(BargainMessageTest, DealTextShowsWholeQuantitiesAndTheInstrumentsPriceDecimals)
{
    using namespace Market::Quote;
    struct Case {
        TradeOverInfoData deal;
        QString quantity;
        int sideText;
        int unitText;
        QString price;
    };
    const Case cases[] = {
        {fillOf(HKEX, "00700", "Tencent", 1, 2000, 12.34), "2000", 166, 210, "12.340"},
        {fillOf(NASDAQ, "TSLA", "Tesla", -1, 10, 0.5), "10", 167, 210, "0.5000"},
        {fillOf(NYSE, "IBM", "IBM", 1, 3, 151.2), "3", 166, 210, "151.200"},
        {fillOf(SSE, "600519", "Moutai", 1, 100, 1688.5), "100", 166, 210, "1688.50"},
        {fillOf(HKEX, "00005", "HSBC", 1, 1234567, 60.1), "1234567", 166, 210, "60.100"},
        {fillOf(NASDAQ, "AAPL@C200", "AAPL CALL", -1, 2, 3.25), "2", 167, 995, "3.250"},
        {fillOf(NASDAQ, "AMZN", "Amazon", 1, 0.25, 180), "0.25", 166, 210, "180.000"},
        // One share or lot is said in the singular.
        {fillOf(NASDAQ, "AVGO", "Broadcom", -1, 1, 164.5), "1", 167, 9701, "164.500"},
        {fillOf(NASDAQ, "AAPL@C150", "AAPL CALL", 1, 1, 18.3), "1", 166, 9702, "18.300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deal.code.toStdString());
        notice->showNotice(QPoint(1200, 800), c.deal);
        const QStringList lines = notice->lines();
        ASSERT_GE(lines.size(), 3) << lines.join(QLatin1Char('|')).toStdString();
        const int n = lines.size();
        EXPECT_EQ(QStringList(lines.mid(0, n - 2)).join(QString()), c.deal.name + QLatin1Char('(') + c.deal.code + QLatin1Char('.') +
                                Utility::exchangeIntToShortName(c.deal.exchange) + QStringLiteral(") T84T") +
                                QString::number(c.sideText) + c.quantity + LTranslater::getTranstext(c.unitText));
        EXPECT_EQ(lines[n - 2], QStringLiteral("T491:  ") + c.price);
        EXPECT_EQ(lines[n - 1], QStringLiteral("T489:  10:31:05"));
        EXPECT_EQ(notice->width(), 280);
    }
    // A deal of no known side keeps the lines of the last one.
    const QStringList before = notice->lines();
    notice->showNotice(QPoint(1200, 800), fillOf(HKEX, "00001", "CKH", 0, 500, 40));
    EXPECT_EQ(notice->lines(), before);
}

TEST_F(BargainMessageTest, ALongFirstLineIsWrappedToTheNoticesWidth)
{
    const TradeOverInfoData deal =
        fillOf(Market::Quote::NASDAQ, "VLONG", "An Instrument With A Very Long Name Indeed Holdings", 1, 500, 12.5);
    notice->showNotice(QPoint(1200, 800), deal);
    const QStringList lines = notice->lines();
    ASSERT_GE(lines.size(), 4);
    QFont font;
    font.setPixelSize(ScreensDpi::getInstance().getFontsize() + 2);
    const QFontMetrics metrics(font);
    QString joined;
    for (int i = 0; i + 2 < lines.size(); ++i) {
        // The space a line breaks at may stand past the edge: it draws nothing.
        EXPECT_LE(metrics.horizontalAdvance(lines[i].trimmed()) + 20, notice->width()) << i;
        joined += lines[i];
    }
    EXPECT_EQ(joined, BargainMessage::dealLine(deal));
}

// The lines break between words, and between CJK characters, never inside a word or a code.
TEST_F(BargainMessageTest, TheFirstLineBreaksBetweenWordsNeverInsideOne)
{
    const struct {
        const char* name;
        const char* code;
        int exchange;
    } cases[] = {
        {"Xiling Tourism Co., Ltd.", "000008", Market::Quote::SZSE},
        {"Ironbridge Shipbuilding Holdings Inc", "META", Market::Quote::NASDAQ},
        {"西岭旅游文化产业发展集团股份有限公司", "000008", Market::Quote::SZSE},
    };
    const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    for (const auto& c : cases) {
        const TradeOverInfoData deal = fillOf(c.exchange, c.code, c.name, -1, 100, 4.36);
        notice->showNotice(QPoint(1200, 800), deal);
        QStringList lines = notice->lines();
        ASSERT_GE(lines.size(), 4) << c.name;
        lines = lines.mid(0, lines.size() - 2);
        const QString line = BargainMessage::dealLine(deal);
        EXPECT_EQ(lines.join(QString()), line);
        QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        words << QString::fromUtf8(c.code);
        for (const QString& word : words) {
            // A CJK run may break between any two of its characters.
            if (word.contains(han)) continue;
            bool whole = false;
            for (const QString& l : lines) whole = whole || l.contains(word);
            EXPECT_TRUE(whole) << "'" << word.toStdString() << "' split over " << lines.join(QLatin1Char('|')).toStdString();
        }
    }
}

TEST_F(BargainMessageTest, OpensAtTheCornerAndStaysWhereItIsForLaterDeals)
{
    const QPoint corner(1200, 800);
    notice->showNotice(corner, fillOf(Market::Quote::HKEX, "00700", "Tencent", 1, 100, 300));
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->pos(), QPoint(corner.x() - notice->width() - 1, corner.y() - notice->height() - 1));
    notice->move(300, 200); // dragged by the user
    notice->showNotice(corner, fillOf(Market::Quote::HKEX, "00005", "HSBC", -1, 400, 60));
    EXPECT_EQ(notice->pos(), QPoint(300, 200));
    EXPECT_TRUE(notice->lines()[0].startsWith(QStringLiteral("HSBC(00005.")));
    EXPECT_EQ(plays, 2);
    // Closed, it opens at the corner again.
    notice->hide();
    notice->showNotice(corner, fillOf(Market::Quote::HKEX, "00005", "HSBC", -1, 400, 60));
    EXPECT_EQ(notice->pos(), QPoint(corner.x() - notice->width() - 1, corner.y() - notice->height() - 1));
}

TEST_F(BargainMessageTest, TheIconSwitchesTheSoundAndAClickOnTheBodyAsksForTheMessages)
{
    QSignalSpy body(notice.get(), &BargainMessage::sigShow);
    notice->showNotice(QPoint(1200, 800), fillOf(Market::Quote::HKEX, "00700", "Tencent", 1, 100, 300));
    QApplication::processEvents();
    EXPECT_EQ(notice->iconPath(), QStringLiteral(":/Images/havesound.png"));
    EXPECT_EQ(plays, 1);
    const QPoint icon = notice->iconRect().center();
    ASSERT_FALSE(notice->iconRect().isEmpty());

    struct Step {
        bool soundAfter;
        const char* icon;
    };
    for (const Step& s : {Step{false, ":/Images/nosound.png"}, Step{true, ":/Images/havesound.png"}}) {
        QTest::mouseClick(notice.get(), Qt::LeftButton, Qt::NoModifier, icon);
        EXPECT_EQ(SystemSingleton::getInstance()->getSoundTrade(), s.soundAfter);
        EXPECT_EQ(LocalMemoryCache::getInstance()->getMess()->getBase().second, s.soundAfter ? 1 : 0);
        EXPECT_EQ(notice->iconPath(), QString::fromLatin1(s.icon));
    }
    EXPECT_EQ(body.count(), 0);

    // Sound off: the next deal is shown without a sound.
    QTest::mouseClick(notice.get(), Qt::LeftButton, Qt::NoModifier, icon);
    notice->showNotice(QPoint(1200, 800), fillOf(Market::Quote::HKEX, "00700", "Tencent", 1, 100, 300));
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(notice->iconPath(), QStringLiteral(":/Images/nosound.png"));

    QTest::mouseClick(notice.get(), Qt::LeftButton, Qt::NoModifier, QPoint(notice->width() / 2, notice->height() - 8));
    EXPECT_EQ(body.count(), 1);
}

// Only a press and a release both on the body (or both on the icon) act: a drag that starts on
// the notice and ends elsewhere, or one that ends on it, does nothing.
TEST_F(BargainMessageTest, OnlyAPressAndReleaseOnTheSamePartAct)
{
    notice->showNotice(QPoint(1200, 800), fillOf(Market::Quote::HKEX, "00700", "Tencent", 1, 100, 300));
    QApplication::processEvents();
    QSignalSpy body(notice.get(), &BargainMessage::sigShow);
    const bool soundBefore = SystemSingleton::getInstance()->getSoundTrade();
    const QPoint inBody(notice->width() / 2, notice->height() - 8);
    const QPoint icon = notice->iconRect().center();
    const QPoint outside(notice->width() + 40, notice->height() + 40);
    struct Gesture {
        const char* name;
        QPoint press; // null: no press on the notice
        QPoint release;
        int asked;
        bool soundSwitched;
    };
    const Gesture gestures[] = {
        {"pressed on the body, released outside", inBody, outside, 0, false},
        {"pressed on the body, released on the icon", inBody, icon, 0, false},
        {"released on the body without a press", QPoint(), inBody, 0, false},
        {"pressed on the icon, released on the body", icon, inBody, 0, false},
        {"pressed on the icon, released outside", icon, outside, 0, false},
        {"a click on the body", inBody, inBody, 1, false},
        {"a click on the icon", icon, icon, 0, true},
    };
    for (const Gesture& g : gestures) {
        body.clear();
        const bool before = SystemSingleton::getInstance()->getSoundTrade();
        if (!g.press.isNull()) QTest::mousePress(notice.get(), Qt::LeftButton, Qt::NoModifier, g.press);
        EXPECT_EQ(body.count(), 0) << g.name << ": acted on the press";
        EXPECT_EQ(SystemSingleton::getInstance()->getSoundTrade(), before) << g.name << ": switched on the press";
        QTest::mouseRelease(notice.get(), Qt::LeftButton, Qt::NoModifier, g.release);
        EXPECT_EQ(body.count(), g.asked) << g.name;
        EXPECT_EQ(SystemSingleton::getInstance()->getSoundTrade() != before, g.soundSwitched) << g.name;
    }
    SystemSingleton::getInstance()->setSoundTrade(soundBefore);
}

TEST_F(BargainMessageTest, AMissingSoundFileOrDeviceIsNotFatal)
{
    // The sound made for the terminal lies beside the program.
    QFile made(FillSound::defaultFile());
    ASSERT_TRUE(made.open(QIODevice::ReadOnly)) << FillSound::defaultFile().toStdString();
    const QByteArray head = made.read(12);
    EXPECT_TRUE(head.startsWith("RIFF") && head.endsWith("WAVE"));

    FillSound missing(QString::fromStdString(dir) + QStringLiteral("/no-such.wav"));
    EXPECT_FALSE(missing.play());
    EXPECT_FALSE(missing.play());
    // Whether or not this machine has a media service and a sound device, playing returns.
    FillSound real(FillSound::defaultFile());
    real.play();
    QApplication::processEvents();
    real.play();
    QApplication::processEvents();

    // Without a sound server the media pipeline is not started (it would only warn on stderr).
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR"), server = qgetenv("PULSE_SERVER");
    QTemporaryDir empty;
    qputenv("XDG_RUNTIME_DIR", empty.path().toUtf8());
    qunsetenv("PULSE_SERVER");
    if (!QFileInfo::exists(QStringLiteral("/run/user/%1/pulse/native").arg(getuid()))) {
        EXPECT_FALSE(FillSound::soundServerReachable());
        FillSound silent(FillSound::defaultFile());
        EXPECT_FALSE(silent.play());
    }
    qputenv("XDG_RUNTIME_DIR", runtime);
    if (!server.isEmpty()) qputenv("PULSE_SERVER", server);
}

TEST_F(BargainMessageTest, ScreenshotsInBothSkins)
{
    for (int skin = 0; skin < 2; ++skin) {
        if (skin == 0)
            Initialize::INITIALIZE(0);
        else
            Initialize::loadLightSkin();
        BargainMessage shown;
        shown.setSoundOutput([] {});
        shown.showNotice(QPoint(1200, 800), fillOf(Market::Quote::HKEX, "00700",
                                                   "\xe8\x85\xbe\xe8\xae\xaf\xe6\x8e\xa7\xe8\x82\xa1", 1, 2000, 312.4));
        QApplication::processEvents();
        StationTest::screenshot(&shown, skin == 0 ? QStringLiteral("fill-notice-dark") : QStringLiteral("fill-notice-light"));
    }
}
