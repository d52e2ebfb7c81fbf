#pragma once

#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/TradeOverInfoData.h>
#include <SarvikChartLib/BaseDialog.h>

#include <QFont>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QWidget>

class QPaintEvent;
class QResizeEvent;
class QScrollArea;
class QScrollBar;

// The painted feed of today's deals of the logged-in funds account: two-line cards from the
// last deal backwards, ten more each time the user scrolls to the end. GUI thread; the order
// system's answers and pushes reach it queued.
class TradeMessageWidget : public QWidget {
    Q_OBJECT
public:
    explicit TradeMessageWidget(QWidget* parent);

    void addPage();
    void setPage(int& page);
    // The deal query has answered: the channel's cached deals replace the listed ones.
    void onTradeList(const QV::RspInfoField& info);
    // A deal pushed by the order system.
    void onTradeOver(const TradeOverInfoData& deal);

    // Forgets every deal of the account that left; nothing more is listed until the next query.
    void dropDeals();
    // The window queries the deals of this funds account; their answer is taken again.
    void queryFor(const QString& account);

    int shownCount() const { return m_shown; }
    int pageCount() const { return m_page; }
    int dealCount() const { return m_deals.size(); }
    int rowHeight() const { return m_rowHeight; }
    // The deal drawn as card `card` (0 the top one), null past the shown cards.
    const TradeOverInfoData* dealAt(int card) const;
    // The two lines of a card as painted.
    QString titleText(const TradeOverInfoData& deal) const;
    QString detailText(const TradeOverInfoData& deal) const;
    // Cards drawn by the last paint: the first one's index and how many.
    int lastPaintFirst() const { return m_lastFirst; }
    int lastPaintCount() const { return m_lastCount; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void receiveHubMessage(const QVariant& message);
    void accountLoggedIn();
    void applyPageHeight();
    void paintEmpty(QPainter& painter);
    void paintCard(QPainter& painter, int card, const TradeOverInfoData& deal);

    int m_width = 0;
    int m_rowHeight = 70;
    int m_pad = 10;
    QList<TradeOverInfoData> m_deals;
    QSet<QString> m_ids;
    QFont m_titleFont;
    QFont m_timeFont;
    QPixmap m_emptyPicture;
    int m_page = 1;
    int m_shown = 0;
    // False from a logout or an account switch to the next query, so that an answer or push
    // still under way for the account that left is not listed again.
    bool m_taking = true;
    QString m_account; // the funds account whose deals are listed
    int m_lastFirst = 0;
    int m_lastCount = 0;
};

// The trade message window: a frameless dialog around the scrolling card list. The trading page
// builds it once, hidden, and calls show() and refresh() when the user asks for the messages.
class MessageWindow : public BaseDialog {
    Q_OBJECT
public:
    explicit MessageWindow(QWidget* parent);

    // Back to the top, and the funds account's deals asked for again.
    void refresh();
    TradeMessageWidget* list() const { return m_list; }
    QScrollBar* scrollBar() const { return m_scrollBar; }

signals:
    void sigAddRow();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QScrollArea* m_scroll = nullptr;
    TradeMessageWidget* m_list = nullptr;
    QScrollBar* m_scrollBar = nullptr;
};
