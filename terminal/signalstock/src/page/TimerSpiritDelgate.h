#pragma once

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QStyledItemDelegate>

// Paints one picker row: code (whole), name (elided) and the exchange on the right, 26 pixels high.
// GUI thread.
class TimerSpiritDelgate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TimerSpiritDelgate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The code column of a row: the common width, or the whole code where it is longer (the
    // name then gets what is left).
    int codeColumnWidth(const QString& code) const;
    const QFont& paintFont() const { return font; }

signals:
    void pressed(QModelIndex index);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QFont font;
    QPen normalPen;
    QPen selectedPen;
    QBrush hoverBrush;
    QBrush selectedBrush;
    int leftMargin = 2;
    int columnGap = 6;
    int codeWidth = 0;
    int rightMargin = 0;
    int exchangeWidth = 0;
};
