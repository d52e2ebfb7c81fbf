#pragma once

#include <SarvikBLL/communication/QuoteDef.h>

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

class QTimer;
class StockSearch;

// One painted cell of an option row.
struct paintStruct {
    QString text = QStringLiteral("--");
    int width = 88;
    QColor color = QColor(QStringLiteral("#dbe2e8"));
    int flash = 0;  // 0 none, 1 the price rose, 2 it fell
    int align = int(Qt::AlignRight | Qt::AlignVCenter);
};

// One row of an option chain column: twelve painted cells of an option, or the centred strike
// of a strike row (no cells). It marks itself selected or hovered, flashes moved cells and is
// shaded while in the money. GUI thread.
class PaintWidget : public QWidget {
    Q_OBJECT
public:
    // side: the selected side of the row's panel (-1 calls, 1 puts), read when painting.
    PaintWidget(int rowHeight, int rowIndex, QWidget* parent, const int* side = nullptr, int flashMs = 500);

    void setRowData(const QList<paintStruct>& cells, const Market::Quote::InstrumentKey& key, double strike);
    void setText(const QString& text);
    QList<paintStruct> cells() const { return cellList; }
    void updateCells(const QList<paintStruct>& cells);
    void clearFlash();
    void setHover(bool on);
    void checkInTheMoney(double price, bool callSide);
    void setRowFont(int pixelSize);

    bool isSelected() const { return selected; }
    void setSelected(bool on);
    bool isHovered() const { return hovered; }
    bool isInTheMoney() const { return inTheMoney; }
    int index() const { return rowIndex; }
    double getStrike() const { return strike; }
    QString optionCode() const { return QString::fromUtf8(instrumentKey.code); }
    const Market::Quote::InstrumentKey& key() const { return instrumentKey; }
    QString text() const { return rowText; }
    bool isStrikeRow() const { return cellList.isEmpty(); }

signals:
    void sigDMclicked(const StockSearch& option);
    void sigDMclickedInt(int index);
    void sigChangeClicked(int index);
    void sigHover(int index, bool on);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QList<paintStruct> cellList;
    Market::Quote::InstrumentKey instrumentKey;
    QColor rowColor;
    QFont font;
    QString rowText;
    bool selected = false;
    bool hovered = false;
    bool inTheMoney = false;
    int rowIndex = 0;
    double strike = 0;
    const int* optionSide = nullptr;
    QTimer* flashTimer = nullptr;
};
