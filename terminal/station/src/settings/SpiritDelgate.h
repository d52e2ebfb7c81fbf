#pragma once

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QStyledItemDelegate>

// Paints one search result in three columns: code (whole), name (elided) and exchange. GUI thread.
class SpiritDelgate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 26;

    explicit SpiritDelgate(QObject* parent = nullptr);

    // Font and column widths for the screen rate (the font is 12 px below 1.5, else 17 px).
    void initPaintData(double rate);
    // Colours of the texts and of hovered and selected rows.
    void setColours(const QColor& text, const QColor& selectedText, const QColor& hover, const QColor& selected);

    const QFont& paintFont() const { return m_font; }
    int codeWidth() const { return m_codeWidth; }
    // The code column of a row: the common width, or the whole code where it is longer (the
    // name then gets what is left).
    int codeColumnWidth(const QString& code) const;
    int exchangeWidth() const { return m_exchangeWidth; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void pressed(const QModelIndex& index);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QFont m_font;
    QPen m_normalPen;
    QPen m_selectedPen;
    QBrush m_hoverBrush;
    QBrush m_selectedBrush;
    int m_codeWidth = 0;
    int m_exchangeWidth = 48;
    int m_leftMargin = 2;
    int m_gap = 6;
    int m_rightMargin = 5;
};
