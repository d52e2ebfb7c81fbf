#pragma once

#include <QFont>
#include <QStyledItemDelegate>

// Paints the constituent cells: price and change rate in the row's colour, a line under
// every cell and the selection's lines. GUI thread.
class MentDelagate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit MentDelagate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setFontPixelSize(int size) { font.setPixelSize(size); }

private:
    QFont font;
};
