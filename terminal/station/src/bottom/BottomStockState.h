#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

class QLabel;

// The three markets' flags with their state texts; a market without a text is left out and
// the widget hides when none has one. GUI thread.
class BottomStockState : public QWidget {
    Q_OBJECT
public:
    explicit BottomStockState(QWidget* parent = nullptr);

    void setStates(const QHash<int, QString>& states);

    QLabel* flagLabel(int market) const { return m_flags[market]; }
    QLabel* textLabel(int market) const { return m_texts[market]; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_flags[3];
    QLabel* m_texts[3];
};
