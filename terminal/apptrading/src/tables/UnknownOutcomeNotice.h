#pragma once

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

class QWidget;

// A table's "no answer in time, result unknown" notice. It is not modal: the trader works on
// while it stays, one notice speaks for every such order, and it goes once each of them has
// its answer or report. GUI thread only.
class UnknownOutcomeNotice {
public:
    UnknownOutcomeNotice() = default;
    UnknownOutcomeNotice(const UnknownOutcomeNotice&) = delete;
    UnknownOutcomeNotice& operator=(const UnknownOutcomeNotice&) = delete;
    ~UnknownOutcomeNotice();

    void add(const QString& orderId) { m_orders.insert(orderId); }
    // Shows the notice, unless it is up already (then it takes the text, which names the
    // orders it stands for now). Nothing is shown while it stands for no order.
    void show(const QString& title, const QString& text, int fontSize);
    // The text of a notice that is up (an order of it was settled, the rest still stand).
    void setText(const QString& text, int fontSize);
    // The order's answer or report came; the notice goes with the last order it named.
    void settle(const QString& orderId);
    // A logout or another account: none of these orders is followed here any more.
    void clear();

    QStringList orders() const { return m_orders.values(); }
    QWidget* widget() const { return m_dialog; }
    // What the notice says while it is up (empty when it is not).
    QString text() const { return m_dialog ? m_text : QString(); }

    // Places a notice about to be shown where it covers no other notice on screen (a table's
    // and an order's notice can come at the same moment): centred, else below the ones it
    // would cover. The trader must see each, not find one under another.
    static void placeClearOfShownNotices(QWidget* notice);

private:
    QString m_text;
    QSet<QString> m_orders;
    QPointer<QWidget> m_dialog;
};
