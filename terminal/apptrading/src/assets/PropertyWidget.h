#pragma once

#include <SarvikBLL/RtnAssetsData.h>

#include <QFont>
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>
#include <QWidget>

class Border;
class QLabel;

// One market's box of the assets panel: a title bar over five painted label and value rows.
// GUI thread.
class PropertyWidget : public QWidget {
    Q_OBJECT
public:
    PropertyWidget(const QString& title, int titleHeight, QWidget* parent = nullptr);

    void setData(const QString& prefix, const rtnAssetsdata* data, bool empty);
    void reSetSize(int titleHeight);
    void setOneColumn(bool one);
    void updateHeight();

    const QList<QPair<QString, QString>>& rows() const { return m_rows; }
    // Where each row's label and value are drawn.
    QList<QPair<QRect, QRect>> placedRows() const;
    QLabel* titleLabel() const { return m_title; }

signals:
    // A row of the two columns does not hold its label apart from its value.
    void SigChangeCol(bool one);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Border* m_titleBar = nullptr;
    QLabel* m_title = nullptr;
    QList<QPair<QString, QString>> m_rows;
    QFont m_font;
    int m_spacing = 5;
    int m_lineHeight = 0;
    int m_valueX = 0;
    int m_titleHeight = 0;
    bool m_oneColumn = false;
};
