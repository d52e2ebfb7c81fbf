#include "EmOptionWidget.h"

#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/Utility.h>

#include <QV/Base/Common/Log.h>

EmOptionWidget::EmOptionWidget(int height, const int* side) : QWidget(nullptr), rowHeight(height), optionSide(side) {}

void EmOptionWidget::clearRows()
{
    // Closing deletes each row later: a rebuild may start from a row's own click handler.
    for (PaintWidget* row : rows) {
        row->disconnect(this);
        row->close();
    }
    rows.clear();
}

PaintWidget* EmOptionWidget::addRow(int index)
{
    auto* row = new PaintWidget(rowHeight, index, this, optionSide, flashMs);
    rows.append(row);
    connect(row, &PaintWidget::sigDMclicked, this, &EmOptionWidget::sigDMclicked);
    connect(row, &PaintWidget::sigDMclickedInt, this, &EmOptionWidget::sigDMclickedInt);
    connect(row, &PaintWidget::sigChangeClicked, this, &EmOptionWidget::sigChangeClicked);
    connect(row, &PaintWidget::sigHover, this, &EmOptionWidget::sigHover);
    row->setGeometry(0, index * rowHeight, width(), rowHeight);
    return row;
}

void EmOptionWidget::setOptionList(const QList<QList<paintStruct>>& cells,
                                   const QList<Market::Quote::InstrumentKey>& keys, const QList<double>& strikes)
{
    // The caller's lists may differ in length; no row reads past the end of any.
    rowCount = cells.size();
    clearRows();
    selectedIndex = -1;
    if (QV::Base::Common::Log::isInfoEnabled(std::string())) {
        QV::Base::Common::Log::info(std::string(), "UsOptionWidget", __FUNCTION__, __LINE__,
                                    QV::Base::Common::Log::format("EmOptionWidget::setOptionList = %d,%d,%d", rowCount,
                                                                  int(keys.size()), int(strikes.size())));
    }
    for (int i = 0; i < rowCount; ++i) {
        PaintWidget* row = addRow(i);
        row->setRowData(cells.at(i), i < keys.size() ? keys.at(i) : Market::Quote::InstrumentKey(),
                        i < strikes.size() ? strikes.at(i) : 0.0);
    }
}

void EmOptionWidget::setStrikeList(const QList<double>& strikes)
{
    rowCount = strikes.size();
    clearRows();
    selectedIndex = -1;
    for (int i = 0; i < rowCount; ++i) addRow(i)->setText(QString::number(strikes.at(i), 'f', 1));
}

void EmOptionWidget::setRowHeight(int height)
{
    rowHeight = height;
    for (int i = 0; i < rows.size(); ++i) {
        rows[i]->setGeometry(0, i * height, width(), height);
        rows[i]->setRowFont(height - 14);
    }
}

void EmOptionWidget::selectRow(int index, bool clearSelection, bool markRow)
{
    if (selectedIndex >= 0 && selectedIndex < rows.size() && rows[selectedIndex]->isSelected())
        rows[selectedIndex]->setSelected(false);
    if (clearSelection) index = -1;
    selectedIndex = index;
    if (markRow && index >= 0 && index < rows.size() && !rows[index]->isSelected()) rows[index]->setSelected(true);
}

StockSearch EmOptionWidget::selectedOption() const
{
    if (selectedIndex >= 0 && selectedIndex < rows.size())
        return StockSearchCache::getInstance()->getOptionStock(rows[selectedIndex]->optionCode());
    return StockSearch();
}

void EmOptionWidget::setRowHover(int index, bool on)
{
    if (index >= 0 && index < rows.size()) rows[index]->setHover(on);
}

void EmOptionWidget::markInTheMoney(double price, bool callSide)
{
    for (PaintWidget* row : rows) row->checkInTheMoney(price, callSide);
}

void EmOptionWidget::updateRowQuotes(bool callSide, int first, int end, QList<RTdata>& quotes)
{
    if (rows.isEmpty() || first < 0 || first >= rows.size() || end > rows.size()) return;
    // First to last on both sides, so that of two quotes for one row the later one is shown.
    for (int q = 0; q < quotes.size();) {
        const RTdata& quote = quotes.at(q);
        const QString& code = quote.texts[1];
        PaintWidget* match = nullptr;
        for (int i = first; i < end; ++i)
            if (!rows[i]->isStrikeRow() && rows[i]->optionCode() == code) {
                match = rows[i];
                break;
            }
        if (!match) {
            ++q;
            continue;
        }
        const QColor colour = *Utility::getQcolor(quote.numbers[1]);
        const int flash = quote.numbers[2];
        QList<paintStruct> cells = match->cells();
        if (cells.size() >= 12) {
            const auto live = [&](int i, const QString& text) {
                cells[i].text = text;
                cells[i].color = colour;
                cells[i].flash = flash;
            };
            if (callSide) {
                cells[6].text = quote.texts[5];
                cells[7].text = quote.texts[23];
                cells[8].text = quote.texts[24];
                live(9, quote.texts[6]);
                live(10, quote.texts[7]);
                live(11, quote.texts[0]);
            } else {
                live(0, quote.texts[0]);
                live(1, quote.texts[7]);
                live(2, quote.texts[6]);
                cells[3].text = quote.texts[24];
                cells[4].text = quote.texts[23];
                cells[5].text = quote.texts[5];
            }
            match->updateCells(cells);
        }
        if (callSide)
            quotes.removeAt(q);  // the put pass over the same list need not search it again
        else
            ++q;
    }
}
