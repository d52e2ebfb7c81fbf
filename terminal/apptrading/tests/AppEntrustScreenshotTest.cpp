// Pictures of the order pages in the terminal's skin, written to the build folder: orders and
// deals under each filter, the in-row editor with its OK / Cancel popup, the cancel-all
// question and each condition-order filter.
#include "EntrustTestSupport.h"
#include "TestPictures.h"

#include "ChgPriceView.h"
#include "LineTip.h"
#include "TradePrompts.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikChartLib/Initialize.h>
#include <SarvikChartLib/PRadioButton.h>
#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QDir>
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
    // Every row in view has its text drawn in its own cells of `columns`: within the row's
    // rectangle on screen, not beside it.
    static void expectRowsDrawn(const QImage& shot, QWidget& page, CustomTable* table, const QList<int>& columns,
                                const std::string& where)
    {
        int checked = 0;
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column : columns) {
                const QRect cell = table->visualRect(table->model()->index(row, column));
                if (!table->viewport()->rect().contains(cell)) continue;
                const QRect onPage(table->viewport()->mapTo(&page, cell.topLeft()), cell.size());
                EXPECT_GT(apptradingtest::inkIn(shot, onPage.adjusted(1, 1, -1, -1)), 5)
                    << where << " row " << row << " column " << column;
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

QList<TradeEntrustNodeData> dayOfOrders()
{
    QList<TradeEntrustNodeData> list;
    const int statuses[] = {2, 3, 4, 5, 6, 7, 1, 8, 9, 4, 2, 5};
    for (int i = 0; i < 12; ++i) {
        auto d = order(QString::number(5000 + i), statuses[i], i % 3 == 0 ? 9 : (i % 5 == 0 ? 5 : 7), i);
        d.statusText = LTranslater::getTranstext(i % 2 ? 477 : 476);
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
    for (int f = 0; f < 4; ++f) {
        QTest::mousePress(page.filterButtons().at(f), Qt::LeftButton);
        const QImage shot = save(page, QStringLiteral("orders-filter-%1").arg(f));
        expectRowsDrawn(shot, page, page.entrustTable(),
                        {page.entrustColumn(AppEntrustWidget::KeyCode), page.entrustColumn(AppEntrustWidget::KeyStatus),
                         page.entrustColumn(AppEntrustWidget::KeySide)},
                        "filter " + std::to_string(f));
    }
    QTest::mousePress(page.filterButtons().at(0), Qt::LeftButton);
    ChgPriceView* editor = nullptr;
    for (int r = 0; r < page.entrustTable()->rowCount() && !editor; ++r) editor = page.editorAt(r);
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
    // The editor's popup stands drawn over the page, with its price and buttons.
    const QRect tip(page.mapFromGlobal(page.priceTip()->pos()), page.priceTip()->size());
    EXPECT_GT(apptradingtest::inkIn(shot.toImage(), tip), 100);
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
        const QImage question = dialog->grab().toImage();
        EXPECT_TRUE(question.save(file(QStringLiteral("cancel-all-question"))));
        // The question is written in the box.
        EXPECT_GT(apptradingtest::inkIn(question, QRect(QPoint(0, 0), dialog->size())), 300);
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
        d.offsetValue = d.conditionType == 4 ? 0.015 : 1.5;
        d.side = i % 2 ? 1 : -1;
        d.cancelInfo = states[i] == '3' ? QStringLiteral("trigger price invalid") : QString();
        list << d;
    }
    OMSTradeChannelProbe::setConditions(list);
    page.slotReload();
    for (int f = 0; f < 3; ++f) {
        QTest::mousePress(page.filterButtons().at(f), Qt::LeftButton);
        const QImage shot = save(page, QStringLiteral("conditions-filter-%1").arg(f));
        // Code and state of every row in view are drawn in their row.
        expectRowsDrawn(shot, page, page.table(), {0, 2}, "condition filter " + std::to_string(f));
    }
}

} // namespace entrustshots
