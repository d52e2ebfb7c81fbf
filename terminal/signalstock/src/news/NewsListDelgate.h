#pragma once

#include <QStyledItemDelegate>

// Paints a news item: in the wide form of the lower tab area the bullet, the title elided to
// its column and the short date; in the narrow form of the news window the long date and the
// whole title. The wide form shows a cut title as a tool tip. GUI thread.
class NewsListDelgate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int TitleWidth = 224;

    explicit NewsListDelgate(bool wide, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    bool isWide() const { return wide; }
    // The wide form's column width: at least 300, widened by its view so that whole columns
    // fill the view and no column stands cut at its right edge.
    void setColumnWidth(int width);
    int columnWidth() const { return column; }
    // The title's room in a wide column (224 in a column of 300).
    int titleWidth() const { return column - (300 - TitleWidth); }

private:
    bool wide;
    int column = 300;
};
