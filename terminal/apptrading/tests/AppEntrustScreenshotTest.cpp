// Pictures of the order pages in the terminal's skin, written to the build folder: orders and
// deals under each filter, the in-row editor with its OK / Cancel popup, the cancel-all
// question and each condition-order filter.
#include "EntrustTestSupport.h"
#include "TestPictures.h"
#include "TextRecorder.h"

#include "ChgPriceView.h"
#include "LineTip.h"
#include "TradePrompts.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikChartLib/Initialize.h>
#include <SarvikChartLib/PRadioButton.h>
#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <QDir>
#include <QHash>
#include <QLineEdit>
#include <QSet>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace entrustshots {

using namespace entrusttest;

class OrderPageShots : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Initialize::INITIALIZE(0); }
    static void TearDownTestSuite() { qApp->setStyleSheet(QString()); }
    static QString file(const QString& name)
    {
        return apptradingtest::picturePath(QStringLiteral("apptrading-tables-%1.png").arg(name));
    }
    static QImage save(QWidget& w, const QString& name)
    {
        drain();
        const QPixmap shot = w.grab();
        EXPECT_TRUE(shot.save(file(name))) << name.toStdString();
        return shot.toImage();
    }
    // What one cell of a row must show, from the row's record.
    using CellText = std::function<QString(int row)>;
    // Every row in view paints, in each cell `columns` names, the text its record gives and
    // nothing else: a cell left empty, a wrong figure or a neighbour's fails.
    static void expectRowsDrawn(QWidget& page, CustomTable* table, const QList<QPair<int, CellText>>& columns,
                                const std::string& where)
    {
        const apptradingtest::TextRecorder drawn = apptradingtest::TextRecorder::of(&page);
        int checked = 0;
        for (int row = 0; row < table->rowCount(); ++row) {
            for (const auto& column : columns) {
                const QRect cell = table->visualRect(table->model()->index(row, column.first));
                if (!table->viewport()->rect().contains(cell)) continue;
                const QRect onPage(table->viewport()->mapTo(&page, cell.topLeft()), cell.size());
                EXPECT_EQ(apptradingtest::textsWithin(drawn, onPage).join(QLatin1Char('|')).toStdString(),
                          column.second(row).toStdString())
                    << where << " row " << row << " column " << column.first;
                ++checked;
            }
        }
        EXPECT_GT(checked, 0) << where << ": no row in view";
    }
    void SetUp() override
    {
        userIni();
        LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
    }
    void TearDown() override { LocalMemoryCache::getInstance()->setAccountLoginStatus(false); }
};

QString t(int n) { return LTranslater::getTranstext(n); }

// Orders of each state, market and side, each with a code and a quantity of its own so a row's
// cells can be told from its neighbours'; the state texts as the order system's are shown.
QList<TradeEntrustNodeData> dayOfOrders()
{
    QList<TradeEntrustNodeData> list;
    const int statuses[] = {2, 3, 4, 5, 6, 7, 1, 8, 9, 4, 2, 5};
    const char* codes[] = {"AAPL", "00700", "00005", "MSFT", "09988", "600519", "NVDA", "03690", "01810", "TSLA", "601318", "02318"};
    const char* names[] = {"Apple", "Tencent", "HSBC", "Microsoft", "Alibaba", "Kweichow Moutai", "NVIDIA", "Meituan", "Xiaomi",
                           "Tesla", "Ping An", "Ping An HK"};
    for (int i = 0; i < 12; ++i) {
        auto d = order(QString::number(5000 + i), statuses[i], i % 3 == 0 ? 9 : (i % 5 == 0 ? 5 : 7), i);
        d.code = QString::fromLatin1(codes[i]);
        d.name = QString::fromLatin1(names[i]);
        d.volume = 100 * (i + 1);
        d.statusText = t(statuses[i] <= 6 ? 74 + statuses[i] : 73 + statuses[i]);
        d.side = i % 2 ? 1 : -1;
        d.openClose = i % 2 ? 1 : 2;
        d.tradedVolume = statuses[i] == 4 ? d.volume : (statuses[i] == 3 ? 40 : 0);
        d.averagePrice = d.tradedVolume > 0 ? d.price : 0;
        d.tradedAmount = d.tradedVolume * d.price;
        if (statuses[i] == 6) d.statusInfo = QStringLiteral("<b>price out of range</b>");
        list << d;
    }
    return list;
}

TEST_F(OrderPageShots, OrdersAndDealsUnderEachFilterAndTheInRowEditor)
{
    AppEntrustWidget page;
    page.setNoticeHook([](int, const QString&, const QString&) {});
    page.resize(1280, 640);
    page.show();
    page.setTradeLogin(true);
    OMSTradeChannelProbe::setOrders(dayOfOrders());
    QList<TradeOverInfoData> deals;
    for (int i = 0; i < 6; ++i) deals << deal(QStringLiteral("T%1").arg(i), QString::number(5000 + i), i);
    OMSTradeChannelProbe::setDeals(deals);
    page.slotRespEntrustList(QV::RspInfoField{});
    page.slotRespTradeList(QV::RspInfoField{});
    const QHash<int, QString> market{{9, QStringLiteral("US")}, {7, QStringLiteral("HK")}, {5, QStringLiteral("SH")}};
    const QList<QPair<int, CellText>> cells = {
        {page.entrustColumn(AppEntrustWidget::KeyCode),
         [&](int row) { return page.recordAt(row).code + QLatin1Char('.') + market.value(page.recordAt(row).exchange); }},
        {page.entrustColumn(AppEntrustWidget::KeyStatus), [&](int row) { return page.recordAt(row).statusText; }},
        {page.entrustColumn(AppEntrustWidget::KeySide), [&](int row) { return t(page.recordAt(row).side == 1 ? 166 : 167); }},
        {page.entrustColumn(AppEntrustWidget::KeyVolume), [&](int row) { return QString::number(page.recordAt(row).volume); }},
    };
    // All, working, filled, cancelled: the orders of that filter, in their rows.
    const QStringList filtered[] = {
        {}, {"00700", "AAPL", "NVDA", "03690", "01810", "601318"}, {"00005", "TSLA"}, {"MSFT", "02318"}};
    for (int f = 0; f < 4; ++f) {
        QTest::mousePress(page.filterButtons().at(f), Qt::LeftButton);
        save(page, QStringLiteral("orders-filter-%1").arg(f));
        QStringList shown;
        for (int row = 0; row < page.entrustTable()->rowCount(); ++row) shown << page.recordAt(row).code;
        if (f == 0) EXPECT_EQ(shown.size(), 12);
        else EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()), QSet<QString>(filtered[f].begin(), filtered[f].end())) << f;
        expectRowsDrawn(page, page.entrustTable(), cells, "filter " + std::to_string(f));
    }
    QTest::mousePress(page.filterButtons().at(0), Qt::LeftButton);
    ChgPriceView* editor = nullptr;
    int editedRow = -1;
    for (int r = 0; r < page.entrustTable()->rowCount() && !editor; ++r) {
        editor = page.editorAt(r);
        editedRow = r;
    }
    ASSERT_NE(editor, nullptr);
    for (QPushButton* b : editor->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("+")) QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_TRUE(page.priceTip()->isVisible());
    // The popup is a window of its own: drawn over the page's picture where it stands.
    drain();
    QPixmap shot = page.grab();
    {
        QPainter p(&shot);
        p.drawPixmap(page.mapFromGlobal(page.priceTip()->pos()), page.priceTip()->grab());
    }
    EXPECT_TRUE(shot.save(file(QStringLiteral("orders-in-row-editor"))));
    // The editor shows the price one step up, and its popup Cancel on the left, OK on the right,
    // each on its own button.
    const TradeEntrustNodeData edited = page.recordAt(editedRow);
    const QString stepped = edited.exchange == 7 ? QStringLiteral("300.40") : QStringLiteral("300.21");
    const apptradingtest::TextRecorder row = apptradingtest::TextRecorder::of(&page);
    EXPECT_EQ(apptradingtest::shown(apptradingtest::textsWithin(row, editor->findChild<QLineEdit*>(), &page)), stepped.toStdString())
        << edited.code.toStdString() << ": " << row.texts().join(QStringLiteral(" | ")).toStdString();
    LineTip* tip = page.priceTip();
    const apptradingtest::TextRecorder popup = apptradingtest::TextRecorder::of(tip);
    EXPECT_EQ(apptradingtest::shown(apptradingtest::textsWithin(popup, tip->cancelButton(), tip)), t(7).toStdString());
    EXPECT_EQ(apptradingtest::shown(apptradingtest::textsWithin(popup, tip->okButton(), tip)), t(6).toStdString());
    EXPECT_LT(tip->cancelButton()->x(), tip->okButton()->x());
    page.priceTip()->cancelButton()->click();
}

TEST_F(OrderPageShots, CancelAllQuestion)
{
    AppEntrustWidget page;
    page.resize(1280, 640);
    page.show();
    page.setTradeLogin(true);
    OMSTradeChannelProbe::setOrders(dayOfOrders());
    page.slotRespEntrustList(QV::RspInfoField{});
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        seen = true;
        drain();
        EXPECT_TRUE(dialog->grab().save(file(QStringLiteral("cancel-all-question"))));
        // The box asks about the four working orders (pending, submitted, partly filled) under
        // its title, and offers its answers each on its own button.
        const apptradingtest::TextRecorder drawn = apptradingtest::TextRecorder::of(dialog);
        const QString said = drawn.texts().join(QStringLiteral(" | "));
        std::optional<apptradingtest::DrawnText> question;
        for (const auto& line : drawn.strings())
            if (line.text.trimmed() == t(493).arg(4)) question = line;
        const auto title = drawn.find(t(494));
        EXPECT_TRUE(question) << said.toStdString();
        EXPECT_TRUE(title) << said.toStdString();
        if (question && title) EXPECT_LT(title->at.y(), question->at.y());
        QStringList answers;
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
            if (!b->isVisible() || (b->text() != t(6) && b->text() != t(7))) continue;
            answers << b->text();
            EXPECT_EQ(apptradingtest::shown(apptradingtest::textsWithin(drawn, b, dialog)), b->text().toStdString()) << said.toStdString();
        }
        QStringList both{t(6), t(7)};
        answers.sort();
        both.sort();
        EXPECT_EQ(apptradingtest::shown(answers), apptradingtest::shown(both)) << said.toStdString();
        dialog->close();
    });
    page.allCancelButton()->click();
    EXPECT_TRUE(seen);
}

TEST_F(OrderPageShots, ConditionOrdersUnderEachFilter)
{
    AppConditionWidget page;
    page.resize(1280, 420);
    page.show();
    page.setTradeLogin(true);
    QList<TradeConditionNodeData> list;
    const char states[] = {'0', '0', '1', '2', '2', '3', '4', '5'};
    for (int i = 0; i < 8; ++i) {
        auto d = condition(QStringLiteral("C%1").arg(i), states[i], 1 + i % 5, i);
        d.code = QStringLiteral("%1").arg(700 + i, 5, 10, QLatin1Char('0'));
        d.offsetValue = d.conditionType == 4 ? 0.015 : 1.5;
        d.side = i % 2 ? 1 : -1;
        d.cancelInfo = states[i] == '3' ? QStringLiteral("trigger price invalid") : QString();
        list << d;
    }
    OMSTradeChannelProbe::setConditions(list);
    page.slotReload();
    // Waiting or pending, filled, ended: the orders of that filter, each its code and state in
    // its own row.
    const QStringList filtered[] = {{"00700", "00701", "00702"}, {"00703", "00704"}, {"00705", "00706", "00707"}};
    const QHash<int, int> stateText{{'0', 466}, {'1', 467}, {'2', 468}, {'3', 469}, {'4', 79}, {'5', 471}};
    const QList<QPair<int, CellText>> cells = {
        {page.column(AppConditionWidget::ColCode), [&](int row) { return page.recordAt(row).code + QStringLiteral(".HK"); }},
        {page.column(AppConditionWidget::ColState), [&](int row) { return t(stateText.value(page.recordAt(row).status)); }},
    };
    for (int f = 0; f < 3; ++f) {
        QTest::mousePress(page.filterButtons().at(f), Qt::LeftButton);
        save(page, QStringLiteral("conditions-filter-%1").arg(f));
        QStringList shown;
        for (int row = 0; row < page.table()->rowCount(); ++row) shown << page.recordAt(row).code;
        EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()), QSet<QString>(filtered[f].begin(), filtered[f].end())) << f;
        expectRowsDrawn(page, page.table(), cells, "condition filter " + std::to_string(f));
    }
}

} // namespace entrustshots
