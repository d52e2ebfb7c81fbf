#pragma once

#include <SarvikBLL/MarketTypes.h>
#include <SarvikBLL/SimulationTradeSellBuyStruct.h>

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <atomic>
#include <shared_mutex>
#include <utility>
#include <vector>

class QTimer;

// One painted level of the ticket's book.
struct LadderLevel {
    int priceColor = 0;
    double price = 0;
    QString priceText = QStringLiteral("--");
    QRect priceCell;
    int volumeFlag = 0;
    qint64 volumeChange = 0;
    double volume = 0;
    QString volumeText = QStringLiteral("--");
    QRect volumeCell;
};

// The five-level bid and ask ladder of the order ticket. Levels are written from the book
// channel's thread under the write lock and only for the instrument the ladder shows; a click
// offers a level's price or volume. Painting and clicks run on the GUI thread.
class SellOrBuyWidget : public QWidget {
    Q_OBJECT
public:
    explicit SellOrBuyWidget(QWidget* parent = nullptr);

    // GUI thread: shows another instrument; the previous one's levels are gone at once.
    void switchInstrument(const Market::Quote::InstrumentKey& key);
    // Any thread.
    Market::Quote::InstrumentKey currentKey() const;
    bool hasInstrument() const;
    // The channel's thread: copies the levels when they are for the current instrument.
    // Returns false when the book was dropped.
    bool updateLevels(const SimulationTradeSellBuyStruct& book, const Market::Quote::InstrumentKey& key, int followType);

    // GUI thread.
    void clearLevels();
    void updateRects();
    void setLadderFont(const QFont& font);
    void setFlashInterval(int ms) { m_flashMs = ms; }
    bool isFlashing() const;
    // First ask (index 0) or bid price; 0 when the level is empty. Any thread.
    double firstAsk() const;
    double firstBid() const;
    LadderLevel askLevel(int i) const;
    LadderLevel bidLevel(int i) const;

signals:
    void sigPriceType();
    void sigPriceChanged(double price);
    void sigVolunmChanged(double volume);
    void sigTimerstart();

public slots:
    void slotFlashTimeout();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static void copyLevel(LadderLevel& into, const SimulationTradeSellBuyStruct::Row& row);
    // The parts that do not change with the book (areas, row labels, numbered badges), painted
    // once per size, font and language; a repaint draws it and then the levels. GUI thread.
    void paintBackground(QPainter& painter, const QFont& small, const QString& askText, const QString& bidText) const;

    QTimer* flashTimer;
    int m_flashMs = 500;
    QPen pen;
    QFont font;
    QBrush hoverBrush, askAreaBrush, askFirstBrush, bidAreaBrush, bidFirstBrush;
    QPixmap greenMark, redMark;
    std::vector<std::pair<QRect, QRect>> askLabels, bidLabels;
    std::vector<LadderLevel> asks, bids;
    // A standard lock: the thread checker sees its hand-overs, which it cannot in Qt's own.
    mutable std::shared_mutex lock;
    Market::Quote::InstrumentKey m_key;
    bool m_hasKey = false;
    // At most one queued refresh waits for the GUI thread, however fast books arrive.
    std::atomic<bool> m_refreshPending{false};
    std::atomic<bool> m_followPending{false}; // a follow-price notice is on its way
    int rowHeight = 25;
    QPixmap m_background;
    bool m_backgroundValid = false;
    QString m_backgroundTexts;
};
