#include <SarvikChartLib/CompleterLine.h>
#include <SarvikChartLib/ICompleterSearch.h>
#include <SarvikChartLib/MyLineEdit.h>
#include <SarvikChartLib/MyListView.h>

#include <SarvikBLL/QuoteInstrumentInfo.h>
#include <SarvikBLL/StockSearchCache.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

Market::QuoteDef::QuoteInstrumentInfo instrument(int exchange, const char* code, const char* name)
{
    using Info = Market::QuoteDef::QuoteInstrumentInfo;
    Info info;
    info.setInt(Info::ExchangeAt, exchange);
    info.setText(Info::CodeAt, Info::codeRoom, code);
    info.setText(Info::NameAt, Info::nameRoom, name);
    return info;
}

} // namespace

// Without a search of its own set, the completer searches the business library's index.
TEST(CompleterStockIndexTest, TypedCodeIsFoundInTheStockIndexAndChosen)
{
    StockSearchCache::getInstance()->Initialize(
        std::vector<Market::QuoteDef::QuoteInstrumentInfo>{instrument(7, "00700", "腾讯控股"),
                                                           instrument(5, "600519", "贵州茅台")});
    ICompleterSearch::setInstance(nullptr);

    QWidget page;
    auto* line = new CompleterLine(&page);
    line->setFixedSize(220, 28);
    page.resize(300, 240);
    page.show();
    QApplication::setActiveWindow(&page);
    line->GetLineEdit()->setFocus();
    QSignalSpy spy(line, &CompleterLine::sigStockChange);
    for (char c : {'0', '0', '7'}) QTest::keyClick(QApplication::focusWidget(), c);
    ASSERT_GE(line->listView()->model()->rowCount(), 1);
    QTest::keyClick(line->listView(), Qt::Key_Return);
    ASSERT_EQ(spy.count(), 1);
    const CompleterStock chosen = spy.first().first().value<CompleterStock>();
    EXPECT_EQ(chosen.code, "00700");
    EXPECT_EQ(chosen.exchange, 7);
    EXPECT_EQ(chosen.name, "腾讯控股");
    EXPECT_EQ(line->GetLineEdit()->text(), "00700.HK");
}
