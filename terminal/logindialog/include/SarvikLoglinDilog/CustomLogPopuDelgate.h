#pragma once

#include <SarvikLoglinDilog/CustomLogPopuModel.h>

#include <QFont>
#include <QPen>
#include <QStyledItemDelegate>

// Paints the rows of an account-box popup: an account with its delete mark, or an area with
// its telephone code. GUI thread.
class SARVIKLOGLINDILOG_API CustomLogPopuDelgate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CustomLogPopuDelgate(CustomLogPopuModel::Kind kind, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CustomLogPopuModel::Kind m_kind;
    int m_left = 2;
    QFont m_font;
    QPen m_textPen;
    QPen m_deletePen;
};
