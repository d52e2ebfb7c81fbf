#pragma once

#include <SarvikBLL/RtnAssetsData.h>

#include <QFont>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

class RiskWidget;

// The account totals of the assets panel in one currency, painted as label and value rows in
// one or two columns; margin accounts get the risk row with its legend popup. GUI thread.
class TotalAssets : public QWidget {
    Q_OBJECT
public:
    using Rows = QList<QPair<QString, QString>>;

    explicit TotalAssets(QWidget* parent = nullptr);

    // 12 rows for a margin account, 8 for a cash account; taken from the account logged in
    // whenever the tables are built anew.
    void setMarginAccount(bool margin);
    int rowCount() const { return m_rowCount; }

    void setCurrencyData(const QString& currency, const rtnAssetsdata* data);
    void setTable(const QString& currency, const Rows& rows);
    void clearTables();
    void showCurrency(const QString& currency);
    void reSetSize();
    void updateHeight();
    void setOneColumn(bool one);
    bool oneColumn() const { return m_oneColumn; }

    const Rows& shownRows() const { return m_rows; }
    // Where each row's label and value are drawn (the risk row's value as its figure).
    QList<QPair<QRect, QRect>> placedRows() const;
    RiskWidget* riskPopup() const { return m_risk; }
    QRect riskIconRect() const;

signals:
    void SigChangeCol(bool v);
    void sigT0Count(QString text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void paintOneColumn(QPainter& p);
    void paintTwoColumns(QPainter& p);
    void paintRiskRow(QPainter& p, int y, const QString& label, const QString& value, bool twoColumns);
    void setSignedValuePen(QPainter& p, QString& text) const;
    bool isRiskRow(int index) const { return m_rowCount == 12 && index == m_rows.size() - 2; }

    QMap<QString, Rows> m_tables;
    Rows m_rows;
    QPixmap m_icon;
    QString m_iconNormal;
    QString m_iconHover;
    RiskWidget* m_risk = nullptr;
    QFont m_font;
    int m_valueX = 0;
    int m_iconX = 0;
    int m_spacing = 5;
    int m_lineHeight = 0;
    int m_iconY = -1;
    int m_rowCount = 12;
    bool m_oneColumn = false;
};
