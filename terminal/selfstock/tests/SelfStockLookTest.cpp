#include "PanelFixture.h"

#include <SarvikBLL/Utility.h>
#include <SarvikChartLib/Initialize.h>
#include <SarvikChartLib/OptionMenu.h>
#include <SharedGlobals/LTranslater.h>

#include <QAction>
#include <QDir>
#include <QPixmap>

using namespace selfstock_test;

namespace {

// The panel in the terminal's dark skin with the real texts, pictured into the build folder
// (selfstock_*.png) to be looked at: nothing cut, drawn twice or unreadable.
class PanelLook : public PanelTest {
protected:
    static void SetUpTestSuite()
    {
        std::vector<Market::QuoteDef::QuoteInstrumentInfo> records = {
            instrument(7, "00700", "\xe8\x85\xbe\xe8\xae\xaf\xe6\x8e\xa7\xe8\x82\xa1", 380.2),
            instrument(7, "09988", "\xe9\x98\xbf\xe9\x87\x8c\xe5\xb7\xb4\xe5\xb7\xb4-SW", 85.6),
            instrument(7, "03690", "\xe7\xbe\x8e\xe5\x9b\xa2-W", 120.4, 4),
            instrument(9, "AAPL", "Apple Inc.", 190.5),
            instrument(9, "NVDA", "NVIDIA Corporation Common Stock", 480.0),
            instrument(10, "IBM", "International Business Machines", 160.1),
            instrument(9, "TSLA", "Tesla Inc.", 250.0, 20),
            instrument(5, "600519", "\xe8\xb4\xb5\xe5\xb7\x9e\xe8\x8c\x85\xe5\x8f\xb0", 1700.0),
            instrument(6, "000001", "\xe5\xb9\xb3\xe5\xae\x89\xe9\x93\xb6\xe8\xa1\x8c", 10.5),
            instrument(5, "688981", "\xe4\xb8\xad\xe8\x8a\xaf\xe5\x9b\xbd\xe9\x99\x85", 0, 1),
            instrument(9, "AMZN", "Amazon.com Inc.", 145.3),
            instrument(9, "MSFT", "Microsoft Corporation", 370.9),
        };
        installIndex(records);
        Initialize::INITIALIZE(0);
        LTranslater::lg = LTranslater::English;
        LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/English.ini"));
    }
    static void TearDownTestSuite()
    {
        qApp->setStyleSheet(QString());
        LTranslater::lg = LTranslater::Chinese;
        loadTestTexts();
    }
    void SetUp() override
    {
        PanelTest::SetUp();
        OptionStockNodeItem::flashMs = 5;
        QList<WatchItem> items;
        const struct {
            const char* code;
            const char* exchange;
            double close, last;
        } list[] = {{"00700", "HKEX", 380.2, 386.4},  {"AAPL", "NASDAQ", 190.5, 192.75}, {"600519", "SESH", 1700, 1688},
                    {"09988", "HKEX", 85.6, 83.15},   {"NVDA", "NASDAQ", 480, 471.2},    {"IBM", "NYSE", 160.1, 160.1},
                    {"03690", "HKEX", 120.4, 121},    {"TSLA", "NASDAQ", 250, 248},      {"000001", "SESZ", 10.5, 10.71},
                    {"688981", "SESH", 0, 0},         {"AMZN", "NASDAQ", 145.3, 151.9},  {"MSFT", "NASDAQ", 370.9, 371.4}};
        for (const auto& i : list) items << WatchItem{i.code, i.exchange, i.close, i.last};
        loadWatchList(items);
    }
    void prices()
    {
        const struct {
            const char* code;
            int exchange;
            double last, close;
        } ticks[] = {{"00700", 7, 386.4, 380.2}, {"09988", 7, 83.15, 85.6},  {"AAPL", 9, 192.75, 190.5},
                     {"NVDA", 9, 471.2, 480.0},  {"IBM", 10, 160.1, 160.1}, {"600519", 5, 1688.0, 1700.0},
                     {"000001", 6, 10.71, 10.5}, {"AMZN", 9, 151.9, 145.3}, {"MSFT", 9, 371.4, 370.9},
                     {"TSLA", 9, 248.0, 250.0},  {"03690", 7, 121.0, 120.4}};
        std::vector<Market::QuoteDef::NewSmallBasic> rows;
        for (const auto& t : ticks) rows.push_back(push(t.code, t.exchange, t.last, t.close, 93000));
        StockDataCenter::getInstance()->sigOptionSmallList(rows);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        OptionStockNodeItem::flashMs = 1000;
        PanelTest::TearDown();
    }
    // Waits until no row flashes any more.
    void calm()
    {
        waitFor([this] {
            for (int i = 0; i < area().rowCount(); ++i)
                if (area().itemAt(i)->data().flash != 0) return false;
            return true;
        });
    }
    void picture(const char* name, QWidget* w = nullptr)
    {
        QCoreApplication::processEvents();
        const QString prefix = qEnvironmentVariable("QV_SELFSTOCK_PICTURES");
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("%1selfstock_%2.png").arg(prefix).arg(name));
        EXPECT_TRUE((w ? w : panel.get())->grab().save(path)) << path.toStdString();
    }
};

TEST_F(PanelLook, PicturesOfEachGroupSortedMenuAndExtendedHours)
{
    makePanel(true, QSize(330, 620));
    prices();
    calm();
    picture("all");
    // One row flashing up, one down.
    OptionStockNodeItem::flashMs = 60000;
    std::vector<Market::QuoteDef::NewSmallBasic> ticks = {push("00700", 7, 386.6, 380.2, 93100),
                                                          push("600519", 5, 1687.0, 1700.0, 93100)};
    StockDataCenter::getInstance()->sigOptionSmallList(ticks);
    QCoreApplication::processEvents();
    picture("flash");
    OptionStockNodeItem::flashMs = 5;
    clickGroup(1);
    prices();
    calm();
    picture("hongkong");
    clickGroup(3);
    prices();
    calm();
    picture("mainland");
    clickGroup(2);
    prices();
    // After hours on the US stocks.
    panel->usTradeStateChange(9);
    std::vector<Market::QuoteDef::NewSmallBasic> late = {push("AAPL", 9, 193.1, 190.5, 170500, 1, 9),
                                                         push("NVDA", 9, 468.0, 480.0, 170500, 1, 9)};
    StockDataCenter::getInstance()->sigOptionSmallList(late);
    QCoreApplication::processEvents();
    ASSERT_TRUE(area().item("AAPL:9")->data().extendedShown);
    calm();
    picture("us_afterhours");

    clickGroup(0);
    prices();
    clickHeader(2);
    settle();
    ASSERT_TRUE(area().isSorted());
    EXPECT_EQ(SelfStockListTestAccess::header(*panel, 2)->orderState(), 2);
    calm();
    picture("sorted_by_change");

    QTest::mouseClick(area().itemAt(2), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(area().prepareMenu());
    area().menu()->popup(panel->mapToGlobal(QPoint(60, 200)));
    QCoreApplication::processEvents();
    picture("menu", area().menu());
    area().menu()->hide();

    panel->resize(260, 420);
    calm();
    picture("narrow");
}

} // namespace
