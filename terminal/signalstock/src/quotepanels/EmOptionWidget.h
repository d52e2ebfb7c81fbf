#pragma once

#include "PaintWidget.h"

#include <SarvikBLL/RTdata.h>

#include <QList>
#include <QWidget>

class StockSearch;

// One column of the option chain (calls, strikes or puts): a stack of painted rows, one per
// strike, rebuilt for every chain. GUI thread.
class EmOptionWidget : public QWidget {
    Q_OBJECT
public:
    // side: the selected side of the column's panel, which its strike rows read.
    explicit EmOptionWidget(int rowHeight, const int* side = nullptr);

    void setOptionList(const QList<QList<paintStruct>>& cells, const QList<Market::Quote::InstrumentKey>& keys,
                       const QList<double>& strikes);
    void setStrikeList(const QList<double>& strikes);
    void setRowHeight(int height);
    void selectRow(int index, bool clearSelection, bool markRow);
    StockSearch selectedOption() const;
    void markInTheMoney(double price, bool callSide);
    void updateRowQuotes(bool callSide, int first, int end, QList<RTdata>& quotes);
    // The flash of a live update lasts this long (tests shorten it).
    void setFlashInterval(int ms) { flashMs = ms; }

    int getSelectedIndex() const { return selectedIndex; }
    void setSelectedIndex(int index) { selectedIndex = index; }
    int getRowCount() const { return rowCount; }
    int getRowHeight() const { return rowHeight; }
    const QList<PaintWidget*>& getRows() const { return rows; }

public slots:
    void setRowHover(int index, bool on);

signals:
    void sigDMclicked(const StockSearch& option);
    void sigDMclickedInt(int index);
    void sigChangeClicked(int index);
    void sigHover(int index, bool on);

private:
    void clearRows();
    PaintWidget* addRow(int index);

    QList<PaintWidget*> rows;
    int rowHeight = 0;
    int selectedIndex = -1;
    int rowCount = 0;
    const int* optionSide = nullptr;
    int flashMs = 500;
};
