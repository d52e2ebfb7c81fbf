#include "AreaFixture.h"

using namespace selfstock_test;

namespace {

// After an instrument reload that no longer holds a row's stock, the row keeps its own record:
// its name, code and previous close stay, so it can still be opened, priced and deleted.
TEST_F(AreaTest, ReloadKeepsTheRecordOfARowWhoseStockIsGone)
{
    fill(5);
    const StockSearch gone = nth(2);
    OptionStockNodeItem* row = area.item(keyOf(gone));
    ASSERT_NE(row, nullptr);
    const QString name = row->name();
    ASSERT_FALSE(name.isEmpty());
    auto records = market(600);
    records.erase(records.begin() + 2);
    installIndex(records);
    area.reloadData();
    installIndex(market(600));

    EXPECT_EQ(row->code(), gone.code);
    EXPECT_EQ(row->name(), name);
    EXPECT_EQ(row->data().codeCell.text.isEmpty(), false);
    EXPECT_EQ(area.item(keyOf(gone)), row);
    // A push still prices it against its own previous close.
    area.updateSnapshot(push(gone.code.toUtf8().constData(), gone.exchange, gone.preClose * 1.1, gone.preClose, 100), 3);
    area.updateItem();
    EXPECT_DOUBLE_EQ(row->data().preClose, gone.preClose);
    EXPECT_GT(row->changeRate(), 0);
    // The other rows took the index's records again.
    EXPECT_EQ(area.item(keyOf(nth(1)))->name(), nth(1).name);
    expectSound();
}

} // namespace
