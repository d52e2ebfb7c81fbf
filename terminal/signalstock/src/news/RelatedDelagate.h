#pragma once

#include <QFont>
#include <QStyledItemDelegate>

// Paints the warrant table's cells: the cell edges, the model's background and text, and the
// three price cells in the colour of their direction. GUI thread.
class RelatedDelagate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit RelatedDelagate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setFont(const QFont& f) { font = f; }
    const QFont& getFont() const { return font; }

private:
    QFont font;
};
