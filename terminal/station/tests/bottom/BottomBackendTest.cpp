// The bottom bar's index ticker over the business library logged in to the local backend:
// its values are the ones the index's own page shows, they move with the market, and the
// names are the interface language's.

#include "bottom/BottomControl.h"
#include "bottom/CentreBottomFeed.h"

#include "../../../../testing/backend/tests/LoggedInCentre.h"

#include <SarvikBLL/Utility.h>
#include <SharedGlobals/LTranslater.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

class BottomOnBackend : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    void SetUp() override
    {
        language = LTranslater::lg;
        QV::Testing::Backend::Options options;
        options.rates.snapshots = 0;
        ASSERT_TRUE(startBackendAndLogIn("bottom-backend", options, Steps()));
        // The market moves on the server clock: stopped, a figure read twice is one figure.
        clock->set(clock->nowMs(), false);
    }
    void TearDown() override
    {
        LTranslater::lg = language;
        QCoreApplication::processEvents();
        logOutAndStopBackend();
    }
    static const StockIndex* find(const QMap<int, QList<StockIndex>>& groups, const QString& code)
    {
        for (const auto& list : groups)
            for (const StockIndex& i : list)
                if (i.code == code) return &i;
        return nullptr;
    }
    LTranslater::Language language = LTranslater::lg;
    // The last price text of an index as the quote server shows it now.
    QString quoted(const char* webKey, int decimals)
    {
        return Utility::doubleToQString(backend->quotes().figures().at(webKey).last, decimals);
    }
};

TEST_F(BottomOnBackend, IndicesShowTheQuotedValuesMoveWithThemAndUseTheLanguagesNames)
{
    LTranslater::lg = LTranslater::Chinese;
    BottomControl control(std::make_shared<CentreBottomFeed>(), 1);
    control.waitIdle();
    const StockIndex* dji = find(control.groupsCopy(), QStringLiteral(".DJI"));
    ASSERT_NE(dji, nullptr);
    EXPECT_EQ(dji->name, QString::fromUtf8("道琼斯工业平均指数"));
    EXPECT_EQ(dji->lastText, quoted("NYSE:.DJI", dji->decimals));
    const QString before = dji->lastText;
    const int decimals = dji->decimals;

    // The index trades: a snapshot subscription and a few pushes move its tape.
    const auto key = Utility::convertKey(QStringLiteral(".DJI"), 10);
    centre->updateExistStockMsg(key, SubSnapshot, true);
    ASSERT_TRUE(backend->quotes().waitFor([&] { return !backend->quotes().snapshotSubscriptions().empty(); }));
    for (int i = 0; i < 5; ++i) backend->quotes().pushSnapshotsNow();
    ASSERT_TRUE(backend->quotes().waitFor([&] { return quoted("NYSE:.DJI", decimals) != before; }));
    // Every fourth tick asks the web list again.
    for (int i = 0; i < 4; ++i) control.onTimeout();
    control.waitIdle();
    const StockIndex* moved = find(control.groupsCopy(), QStringLiteral(".DJI"));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->lastText, quoted("NYSE:.DJI", decimals));
    EXPECT_NE(moved->lastText, before);
    centre->updateExistStockMsg(key, SubSnapshot, false);
}

// Indices nobody watches move with the market as the clock runs, and the bar shows what each
// index's own page would: the quote server's figure of the moment.
TEST_F(BottomOnBackend, IndicesNobodyWatchesMoveWithTheClock)
{
    LTranslater::lg = LTranslater::Chinese;
    BottomControl control(std::make_shared<CentreBottomFeed>(), 1);
    control.waitIdle();
    const struct {
        const char* code;
        const char* webKey;
    } indices[] = {{".DJI", "NYSE:.DJI"}, {"HSI", "HKEX:HSI"}, {"000001", "SESH:000001"}};
    std::map<std::string, QString> before;
    for (const auto& i : indices) {
        const StockIndex* shown = find(control.groupsCopy(), QString::fromLatin1(i.code));
        ASSERT_NE(shown, nullptr) << i.code;
        EXPECT_EQ(shown->lastText, quoted(i.webKey, shown->decimals)) << i.code;
        before[i.code] = shown->lastText;
    }
    // Twenty minutes on; every fourth tick asks the web list again.
    clock->advance(20 * 60000);
    for (int i = 0; i < 4; ++i) control.onTimeout();
    control.waitIdle();
    for (const auto& i : indices) {
        SCOPED_TRACE(i.code);
        const StockIndex* shown = find(control.groupsCopy(), QString::fromLatin1(i.code));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->lastText, quoted(i.webKey, shown->decimals));
        EXPECT_NE(shown->lastText, before[i.code]) << "the index stood still";
    }
}

// Logged in under the English interface, so the centre holds the English names.
class BottomOnBackendInEnglish : public BottomOnBackend {
protected:
    void SetUp() override
    {
        language = LTranslater::lg;
        LTranslater::lg = LTranslater::English;
        QV::Testing::Backend::Options options;
        options.rates.snapshots = 0;
        ASSERT_TRUE(startBackendAndLogIn("bottom-backend-en", options, Steps()));
    }
};

TEST_F(BottomOnBackendInEnglish, IndicesCarryTheirEnglishNamesNotTheirSearchLetters)
{
    BottomControl control(std::make_shared<CentreBottomFeed>(), 1);
    control.waitIdle();
    for (const auto& [code, exchange] : {std::pair<const char*, int>{"000001", 5}, {"HSI", 7}, {".DJI", 10}}) {
        SCOPED_TRACE(code);
        const auto stock = centre->getStock(Utility::convertKey(QString::fromLatin1(code), exchange));
        ASSERT_TRUE(stock);
        const auto info = stock->getInstrumentInfo();
        const QString english = QString::fromStdString(info.name());
        ASSERT_FALSE(english.isEmpty());
        ASSERT_NE(english, QString::fromStdString(info.shortName()));
        const StockIndex* shown = find(control.groupsCopy(), QString::fromLatin1(code));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->name.toStdString(), english.toStdString());
        // A reset of the market's values keeps the name.
        control.onDataRefresh(exchange == 5 ? 5 : exchange == 7 ? 6 : 7);
        EXPECT_EQ(find(control.groupsCopy(), QString::fromLatin1(code))->name.toStdString(), english.toStdString());
    }
}

} // namespace

namespace {

// A Hong Kong index moves by hundredths of a point, not by the stocks' spread-table steps (five
// points above 5,000), under which a quiet one sits on its previous close and the bar shows a
// change of "--" for minutes while the other indices move.
TEST_F(BottomOnBackend, HongKongIndicesMoveByHundredthsOfAPoint)
{
    LTranslater::lg = LTranslater::Chinese;
    BottomControl control(std::make_shared<CentreBottomFeed>(), 1);
    control.waitIdle();
    for (const char* code : {"HSCEI", "HSI"}) {
        SCOPED_TRACE(code);
        int offFivePointGrid = 0;
        for (int minute = 0; minute < 10; ++minute) {
            clock->advance(60000);
            for (int i = 0; i < 4; ++i) control.onTimeout();
            control.waitIdle();
            const StockIndex* shown = find(control.groupsCopy(), QString::fromLatin1(code));
            ASSERT_NE(shown, nullptr);
            const auto f = backend->quotes().figures().at(std::string("HKEX:") + code);
            EXPECT_EQ(shown->lastText, Utility::doubleToQString(f.last, shown->decimals));
            const long long hundredths = std::llround(f.last * 100.0);
            if (hundredths % 500 != 0) ++offFivePointGrid;
            // A change is shown whenever the index stands off its previous close.
            if (hundredths != std::llround(f.preClose * 100.0)) EXPECT_NE(shown->changeText, QStringLiteral("--"));
        }
        EXPECT_GE(offFivePointGrid, 5) << "the index stepped on the stocks' five-point grid";
    }
}

} // namespace
