#pragma once

#include <SarvikBLL/StockSearch.h>

#include <QBasicTimer>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QRect>
#include <QStaticText>
#include <QString>
#include <QWidget>

#include <atomic>
#include <mutex>

class QPainter;

struct OptionAreaStyle;

// What a row reports to the rows area.
enum OptionItemState { ItemNormal = 0, ItemHover = 1, ItemSelected = 2, ItemHoverEnd = 3, ItemSelectEnd = 4 };

struct OptionNodeText {
    QString text;
    QRect rect;
};

// Everything a row paints; copied whole under the row's lock at each paint.
struct OptionNodeData {
    int row = 0;
    QRect rowRect;
    QString key;
    QString name;
    bool nameComplete = true;
    OptionNodeText nameCell;
    QString code;
    OptionNodeText codeCell;
    int exchange = 0;
    double preClose = 0;
    double lastPrice = 0;
    OptionNodeText priceCell;
    // The decimals every other view shows this instrument's price with (Utility::getPrecision).
    int precision = 3;
    int instrumentType = 0;
    double changeRate = 0;
    OptionNodeText changeCell;
    int direction = 0;
    QColor priceColor{216, 223, 235, 255};
    QColor boxColor{0x49, 0x53, 0x63};
    int flash = 0;
    QColor flashColor{0, 0, 0, 0};
    int itemState = 0;
    QColor stateColor{0, 0, 0, 0};
    int dropMark = 0;
    QColor dropColor{0x55, 0x9A, 0xFF};
    bool delayed = false;
    bool alwaysRealTime = false;
    bool extendedShown = false;
    int extendedPhase = -999;
    QString extendedPriceText;
    QRect extendedLineRect;
    double extendedReference = 0;
    double extendedPrice = 0;
    QString extendedChangeText;
    QRect extendedChangeRect;
    QRect extendedHoverRect;
    int status = 0;
    bool valid = true;
    int marketState = -999;
    QRect tagRect;
    bool compact = false;
};

// One painted row of the watch list: name, last price and change rate on the first line; the
// delay tag, the code and, for US stocks outside regular hours, the extended price on the
// second. The live data may be written from any thread (always under the row's lock, taken
// after the rows area's main lock); painting, timers and signals stay on the GUI thread.
class OptionStockNodeItem : public QWidget {
    Q_OBJECT
public:
    explicit OptionStockNodeItem(QWidget* parent = nullptr);
    ~OptionStockNodeItem() override;

    // Any thread (the caller serialises writers with the area's main lock).
    void setStyle(OptionAreaStyle* style) { m_style = style; }
    void setColors(bool redUp);
    void resetFonts();
    void setStockData(const StockSearch& stock, int row, bool delayed);
    bool refreshStockData(const StockSearch& stock, bool delayed);
    void setRowRect(int row, int width, int height);
    void setKey(const QString& key);
    void setDragEnabled(bool enabled) { m_dragEnabled = enabled; }
    bool updatePrice(double price, double previousClose, int precision);
    bool updateExtendedPrice(double price, double reference, int phase);
    void setExtendedTime(const QDateTime& time);
    void setMarketState(int state);
    bool setUsTradeState(int state);
    void setPower();

    // GUI thread.
    void setRow(int row);
    void startFlash();
    // A row off view does not flash: it shows its values, unflashed, when it comes on view.
    void dropFlash();
    void setState(int state, int button);
    void setItemState(int state);
    void setDropMark(int mark);

    int lastRegularTime = -1;
    int lastExtendedTime = -1;

    // Copies for the area and the tests, taken under the row's lock.
    OptionNodeData data() const;
    int row() const;
    QString key() const;
    QString code() const;
    int exchange() const;
    QString name() const;
    double lastPrice() const;
    double changeRate() const;
    // The same without the row's lock, for the sort (written with the live data).
    double sortPrice() const { return m_sortPrice.load(std::memory_order_relaxed); }
    double sortRate() const { return m_sortRate.load(std::memory_order_relaxed); }
    bool isSelected() const { return m_selected; }
    QString tagText() const { return m_tagText; }
    QString extendedLabel() const { return m_extendedLabel; }
    QString toolTipAt(const QPoint& pos) const;

    // The flash length; tests shorten it.
    static int flashMs;
    // Forgets the pre-drawn fills the rows share, so a test can paint with none kept. GUI thread.
    static void clearFillCaches();

signals:
    void sigSendItemState(OptionStockNodeItem* _sender, OptionItemState _state, bool bSendStock = true);
    void sigDragMove(QPoint& _pos);

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Under m_lock.
    void updateDirection(double price);
    void setDirection(int direction);
    void updateFlash(double price);
    void setFlash(int flash);
    void formatChange();
    void calcLayout();
    void layoutSecondLine();
    void applyStatusWord();

    // GUI thread: a text laid out once per font and text, drawn where drawText(rect, flags)
    // would put it.
    enum TextSlot { NameSlot, PriceSlot, ChangeSlot, TagSlot, CodeSlot, ExtendedSlot, SlotCount };
    struct LaidText {
        QStaticText text;
        qreal advance = 0;
    };
    void drawCell(QPainter& painter, TextSlot slot, const QRect& rect, int flags, const QString& text);

    mutable std::mutex m_lock;
    OptionNodeData m_data;
    OptionNodeData m_paint;
    QBasicTimer m_flashTimer;
    double m_rate = 1.0;
    int m_margin = 4;
    QFont m_tagFont, m_nameFont, m_priceFont, m_codeFont;
    QColor m_normalText, m_upText, m_downText, m_flatBox, m_upBox, m_downBox, m_nameText, m_secondText, m_upFlash,
        m_downFlash, m_gradientStart;
    bool m_changed = false;
    bool m_hover = false;
    bool m_selected = false;
    bool m_pressed = false;
    bool m_dragEnabled = false;
    OptionAreaStyle* m_style = nullptr;
    QString m_extendedLabel;
    QString m_tagText;
    QDateTime m_extendedTime;
    int m_lastButton = 0;
    // Kept per slot, so a price moving between a few ticks is not laid out again each time.
    struct SlotTexts {
        QFont font;
        QHash<QString, LaidText> texts;
    };
    SlotTexts m_laid[SlotCount];
    std::atomic<double> m_sortPrice{0};
    std::atomic<double> m_sortRate{0};
};
