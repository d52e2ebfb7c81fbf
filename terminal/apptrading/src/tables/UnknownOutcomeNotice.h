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
    // Shows the notice, unless it is up already.
    void show(const QString& title, const QString& text, int fontSize);
    // The order's answer or report came; the notice goes with the last order it named.
    void settle(const QString& orderId);
    // A logout or another account: none of these orders is followed here any more.
    void clear();

    QStringList orders() const { return m_orders.values(); }
    QWidget* widget() const { return m_dialog; }

private:
    QSet<QString> m_orders;
    QPointer<QWidget> m_dialog;
};
