#include <SarvikChartLib/CompleterLine.h>
#include <SarvikChartLib/ICompleterSearch.h>
#include <SarvikChartLib/MyLineEdit.h>
#include <SarvikChartLib/MyListModel.h>
#include <SarvikChartLib/MyListView.h>
#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

CompleterStock stock(const QString& code, const QString& name, int exchange, int kind = 0)
{
    CompleterStock s;
    s.id = 1;
    s.code = code;
    s.name = name;
    s.exchange = exchange;
    s.exchangeText = ICompleterSearch::exchangeShortName(exchange);
    s.kind = kind;
    return s;
}

// A small index: codes that start with the digits typed.
class FakeIndex : public ICompleterSearch {
public:
    void matchStockData(const QString& text, QList<CompleterStock>& result, int kind) override
    {
        queries << text;
        lastKind = kind;
        for (const CompleterStock& s : stocks)
            if (s.code.startsWith(text) || s.name.contains(text)) result << s;
    }
    QList<CompleterStock> stocks = {stock("00700", "腾讯控股", 7), stock("00005", "汇丰控股", 7),
                                    stock("700", "腾讯控股", 7), stock("600519", "贵州茅台", 5)};
    QStringList queries;
    int lastKind = -1;
};

class CompleterLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ICompleterSearch::setInstance(&index);
        auto* box = new QVBoxLayout(&page);
        line = new CompleterLine(&page);
        line->setFixedWidth(220);
        line->setFixedHeight(28);
        box->addWidget(line);
        box->addStretch();
        page.resize(300, 260);
        page.show();
        QApplication::setActiveWindow(&page);
        line->GetLineEdit()->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override { ICompleterSearch::setInstance(nullptr); }

    void type(const QString& keys)
    {
        for (QChar c : keys) {
            QWidget* target = QApplication::focusWidget();
            QTest::keyClick(target, c.toLatin1());
        }
    }

    FakeIndex index;
    QWidget page;
    CompleterLine* line = nullptr;
};

} // namespace

TEST_F(CompleterLineTest, TypingSearchesOpensTheListAndKeepsTypingInTheEntry)
{
    type("9"); // no match: the list opens empty and the notice shows
    EXPECT_TRUE(line->listView()->isVisible());
    EXPECT_EQ(line->listView()->model()->rowCount(), 0);
    EXPECT_TRUE(line->notice()->isVisible());
    line->GetLineEdit()->clear();
    EXPECT_FALSE(line->listView()->isVisible());

    type("70");
    EXPECT_TRUE(line->listView()->isVisible());
    EXPECT_EQ(line->height(), 28 + 150);
    EXPECT_TRUE(line->listView()->hasFocus());
    EXPECT_EQ(line->listView()->currentIndex().row(), 0);
    EXPECT_EQ(index.queries.last(), "70");
    EXPECT_EQ(index.lastKind, 0);

    type("0"); // goes back into the entry, which searches again
    EXPECT_EQ(line->GetLineEdit()->text(), "700");
    EXPECT_EQ(index.queries.last(), "700");
    EXPECT_TRUE(line->listView()->hasFocus());
}

TEST_F(CompleterLineTest, ChoosingARowWritesItsTextAndReportsTheRecord)
{
    QSignalSpy spy(line, &CompleterLine::sigStockChange);
    type("007");
    QTest::keyClick(line->listView(), Qt::Key_Return);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().first().value<CompleterStock>().code, "00700");
    EXPECT_EQ(line->GetLineEdit()->text(), "00700.HK");
    EXPECT_FALSE(line->listView()->isVisible());
    EXPECT_EQ(line->height(), 28);
    EXPECT_TRUE(line->IsTextChange());
    const int searches = index.queries.size();
    EXPECT_EQ(searches, 3); // the widget's own write did not search

    // The same instrument again: signal, changed flag left as it was.
    line->SetEnterLine(false);
    line->GetLineEdit()->clear();
    type("007");
    QTest::keyClick(line->listView(), Qt::Key_Enter);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_FALSE(line->IsTextChange());
}

TEST_F(CompleterLineTest, ReturnInTheEntryReportsTheCurrentRecordWhileTheListStaysOpen)
{
    line->setStock(stock("00005", "汇丰控股", 7));
    QSignalSpy spy(line, &CompleterLine::sigStockChange);
    type("6");
    line->GetLineEdit()->setFocus();
    QTest::keyClick(line->GetLineEdit(), Qt::Key_Return);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().first().value<CompleterStock>().code, "00005");
    EXPECT_TRUE(line->listView()->isVisible());
}

TEST_F(CompleterLineTest, IndexRecordEmptiesTheEntryAndEscapeRestoresTheRecord)
{
    QSignalSpy spy(line, &CompleterLine::sigStockChange);
    line->setStock(stock("600519", "贵州茅台", 5));
    EXPECT_EQ(line->GetLineEdit()->text(), "600519.SH");
    line->setStock(stock("HSI", "恒生指数", 7, CompleterStock::KindIndex));
    EXPECT_TRUE(line->GetLineEdit()->text().isEmpty());
    EXPECT_EQ(line->currentStock().code, "600519");
    QTest::keyClick(line->GetLineEdit(), Qt::Key_Escape);
    EXPECT_EQ(line->GetLineEdit()->text(), "600519.SH");
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(index.queries.isEmpty()); // setStock never searches
}

TEST_F(CompleterLineTest, EveryTypedChangeSearchesEvenAfterAnUnchangedOwnWrite)
{
    line->setStock(stock("00700", "腾讯控股", 7));
    line->setStock(stock("00700", "腾讯控股", 7)); // the same text: no change is signalled
    line->GetLineEdit()->end(false);
    QTest::keyClick(line->GetLineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(index.queries.size(), 1);
    EXPECT_EQ(index.queries.last(), "00700.H");
}

TEST_F(CompleterLineTest, LeavingWritesTheCurrentRecordAndDefaultRecordShowsNothing)
{
    EXPECT_EQ(line->currentStock().exchange, 0);
    type("70");
    ASSERT_TRUE(line->listView()->isVisible());
    QLineEdit other(&page);
    other.show();
    other.setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(line->listView()->isVisible());
    EXPECT_TRUE(line->GetLineEdit()->text().isEmpty());
}

TEST_F(CompleterLineTest, DisplayTextsListHeightAndLock)
{
    EXPECT_EQ(MyListModel::displayText(stock("700", "腾讯控股", 7)), "700.HK");
    EXPECT_EQ(MyListModel::displayText(stock("AAPL@20260320C200", "AAPL CALL", 10, CompleterStock::KindOption)),
              "AAPL@20260320C200");
    EXPECT_EQ(MyListModel::displayText(CompleterStock()), "");

    line->SetViewHeight(90);
    EXPECT_EQ(line->listView()->height(), 90);
    line->SetViewHeight(-1);
    EXPECT_EQ(line->listView()->height(), 150);
    line->setListHeight(60);
    type("70");
    EXPECT_EQ(line->height(), 28 + 60);
    EXPECT_EQ(line->listView()->height(), 150);

    line->lockButton()->click();
    EXPECT_TRUE(line->GetLineEdit()->isReadOnly());
    EXPECT_EQ(line->GetLineEdit()->toolTip(), LTranslater::getTranstext(10));
    line->lockButton()->click();
    EXPECT_FALSE(line->GetLineEdit()->isReadOnly());
    EXPECT_EQ(line->GetLineEdit()->toolTip(), LTranslater::getTranstext(8));
}

TEST(MyListModelTest, RolesOfARow)
{
    MyListModel model;
    model.setStocks({stock("600519", "贵州茅台", 5)});
    const QModelIndex i = model.index(0, 0);
    EXPECT_EQ(i.data(MyListModel::DisplayTextRole).toString(), "600519.SH");
    EXPECT_EQ(i.data(MyListModel::NameRole).toString(), "贵州茅台");
    EXPECT_EQ(i.data(MyListModel::ShortNameRole).toString(), "SH");
    EXPECT_EQ(i.data(MyListModel::ColorRole).value<QColor>(), QColor("#FF861E"));
    EXPECT_EQ(i.data(Qt::DisplayRole).value<CompleterStock>().code, "600519");
    EXPECT_FALSE(model.index(1, 0).data(MyListModel::CodeRole).isValid());
    EXPECT_FALSE(i.data(Qt::DecorationRole).isValid());
}
