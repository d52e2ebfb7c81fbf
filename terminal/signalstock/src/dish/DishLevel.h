#pragma once

#include <SarvikBLL/DishBookData.h>

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QFrame>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QReadWriteLock>

#include <functional>

class Border;
struct DishDispData;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class RefreshPacer;
class StockPriceLevelDBLL;

// The bid and ask levels of the order book, painted by the block itself. GUI thread.
class DishLevel : public QFrame {
    Q_OBJECT
public:
    // One shown level; the volume is kept in 64 bits so that a change is never a wrap.
    struct Row {
        int index = 0;
        QString priceText = QStringLiteral("-");
        QString volumeText = QStringLiteral("-");
        double price = 0;
        qint64 volume = 0;
        qint64 volumeChange = 0;
        qint64 markedAt = 0;  // clock value of the book that set the volume mark
    };

    // `store` keeps the level count per exchange (null: the business library's table).
    explicit DishLevel(StockPriceLevelDBLL* store = nullptr);

    void setStock(bool isOption, bool hasPower, int exchange, double prevClose);
    void setUseChannelReference(bool on) { useChannelReference = on; }
    void reLoaddpi();

    // Milliseconds of a steady clock; tests drive the volume marks with their own.
    void setClock(std::function<qint64()> clock) { now = std::move(clock); }
    // Volume marks older than this are cleared by the one sweep timer.
    static constexpr int kMarkLifeMs = 500;
    void clearExpiredMarks();

    int shownLevels() const { return levels; }
    QList<int> choices() const { return levelChoices; }
    int rememberedLevels(int exchange) const { return levelMap.value(exchange, -1); }
    // Copies taken under the book lock: a book may be written on another thread meanwhile.
    QList<Row> bids() const;
    QList<Row> asks() const;
    double bidShare() const;
    QMenu* levelMenu() const { return menu; }
    QPushButton* levelButton() const { return button; }
    QTimer* markTimer() const { return sweep; }
    // Books arrive at the push rate; the block repaints at most once a pacer interval.
    RefreshPacer* repaintPacer() const { return repaints; }
    int titleHeight() const;
    static int rowHeight();

    // The one lock of every order book in the process: books and resets write under it, the
    // painting reads under it.
    static QReadWriteLock& bookLock();

public slots:
    // Any thread: the book is written under the lock and the repaint is queued to the GUI
    // thread when it arrives elsewhere.
    void slotBs10Changed(double reference, const DishDispData& data);

signals:
    void sigSetheight();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onLevelAction();
    void showLevelMenu();
    void remember(int count);
    void applyHeight();
    void blankRows();
    void copySide(QList<Row>& own, const QList<DishPriceLevel>& incoming, qint64 stamp);
    void bookWritten();

    StockPriceLevelDBLL* store = nullptr;
    std::function<qint64()> now;
    QElapsedTimer clock;
    // Under bookLock(): the rows, both ratios, the references and maxLevels.
    QList<Row> bidRows;
    QList<Row> askRows;
    double bidRatio = 0.5;
    double askRatio = 0.5;
    Border* titleBar = nullptr;
    QLabel* title = nullptr;
    const QColor bidBack{56, 40, 35};
    const QColor askBack{30, 43, 61};
    const QColor red{255, 58, 81};
    const QColor blue{59, 132, 239};
    const QColor green{QStringLiteral("#0fc351")};
    const QColor text{QStringLiteral("#DBE2E8")};
    const QColor bidFirst{78, 54, 45};
    const QColor askFirst{38, 55, 80};
    QFont ratioFont;
    QFont rowFont;
    QPixmap greenMark;
    QPixmap redMark;
    int maxLevels = 0;
    int levels = 1;
    double prevClose = 0;
    double channelReference = 0;
    double rate = 1.0;
    bool useChannelReference = false;
    bool isOption = false;
    QList<int> levelChoices;
    int exchange = 0;
    QMap<int, int> levelMap;
    QPushButton* button = nullptr;
    QMenu* menu = nullptr;
    QAction* one = nullptr;
    QAction* five = nullptr;
    QAction* ten = nullptr;
    QTimer* sweep = nullptr;
    RefreshPacer* repaints = nullptr;
};
