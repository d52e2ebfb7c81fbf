#pragma once

#include <SarvikBLL/DishDispData.h>
#include <SarvikBLL/StockRelateInfo.h>

#include <SarvikChartLib/BaseStyleWidget.h>

#include <QFont>
#include <QPixmap>
#include <QRect>

// Paints the rows of the related-instrument strip: the A+H pair with its premium, the
// underlying of a warrant, HKEX lending, margin and the US extended-hours quote. GUI thread.
// The record's lombardRate and impawnRate are the margin figures, warrantCount and cbbcCount
// the lending figures.
class paintReWidget : public BaseStyleWidget {
    Q_OBJECT
public:
    paintReWidget();

    void setRelate(const StockRelateInfo& relate, bool marginRow);
    void computePremium(bool withPremium);
    void updateOwnPrice(const QString& lastPriceText);
    void setRelatedLine(const QString& last, const QString& change, const QString& rate, int colour);
    int heightForNone(int exchange);
    int heightForPair(int exchange);
    int heightForRelated(const QString& relatedName);
    void setExtendedLabel(const QString& label, const DishDispData& quote);
    QString extendedLabel() const { return label; }
    void reLoadFont();

    int lineHeight() const { return H; }
    static int margin();
    QRect codeRect() const { return clickRect; }
    void resetClickRect() { clickRect = QRect(); }
    bool hasMarginRow() const { return marginRow; }
    QString premiumValue() const { return premium; }
    QString premiumRate() const { return premiumRateText; }
    QString convertedPrice() const { return converted; }
    QString relatedPrice() const { return relatedLast; }
    // The Hong Kong lending row as painted (empty when the row is not shown).
    QString lendingLine() const;

signals:
    void sigClickstock();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool hasLending() const;
    void premiumFrom(double ownLast, double relatedLast);
    int iconRow(QPainter& p, const QPixmap& icon, int y);
    void line(QPainter& p, int y);

    QFont textFont;
    StockRelateInfo relate;
    DishDispData extendedQuote;
    QRect clickRect;
    QPixmap restock, remoney, usaprice;
    QString relatedName, relatedLast, relatedChange, relatedRate, converted, premium, premiumRateText, label;
    int exchange = 0;
    int H = 0;
    int relatedColour = 0, convertedColour = 0;
    bool marginRow = false;
};
