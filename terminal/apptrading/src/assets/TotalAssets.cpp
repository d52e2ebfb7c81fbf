#include "TotalAssets.h"

#include "AssetTexts.h"
#include "RiskWidget.h"

#include <SarvikBLL/Utility.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

using namespace AssetTexts;

TotalAssets::TotalAssets(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    m_risk = new RiskWidget(this);
    m_risk->hide();
    reSetSize();
}

void TotalAssets::setMarginAccount(bool margin)
{
    m_rowCount = margin ? 12 : 8;
    updateHeight();
}

void TotalAssets::setCurrencyData(const QString& currency, const rtnAssetsdata* d)
{
    Rows rows;
    rows << qMakePair(LTranslater::getTranstext(403), signedAmount(d->totalValue));
    rows << qMakePair(LTranslater::getTranstext(417), signedAmount(d->positionProfit));
    rows << qMakePair(LTranslater::getTranstext(404), amount(d->totalAssets));
    // The positions' value, named as the market boxes name it: text 405 is a stock's market
    // capitalisation in English.
    rows << qMakePair(LTranslater::getTranstext(424), amount(d->holdingValue));
    const QString t0 = t0CountText(d->t0Count);
    rows << qMakePair(LTranslater::getTranstext(406), t0);
    emit sigT0Count(t0);
    rows << qMakePair(LTranslater::getTranstext(411), amount(d->availableFund));
    rows << qMakePair(LTranslater::getTranstext(412), amount(d->withdrawable));
    if (m_rowCount == 12) {
        rows << qMakePair(LTranslater::getTranstext(413), amount(d->cash));
        rows << qMakePair(LTranslater::getTranstext(414), amount(d->marginPower));
        rows << qMakePair(LTranslater::getTranstext(416), amount(d->credit));
        rows << qMakePair(LTranslater::getTranstext(415), amount(d->riskRatio));
    }
    rows << qMakePair(LTranslater::getTranstext(418), amount(d->frozenOther));
    m_tables.insert(currency, rows);
}

void TotalAssets::setTable(const QString& currency, const Rows& rows)
{
    m_tables.insert(currency, rows);
}

void TotalAssets::clearTables()
{
    m_tables.clear();
}

void TotalAssets::showCurrency(const QString& currency)
{
    auto it = m_tables.constFind(currency);
    if (it == m_tables.constEnd()) return;
    m_rows = it.value();
    update();
}

void TotalAssets::reSetSize()
{
    const double rate = ScreensDpi::getInstance().getRealRate();
    m_font.setPixelSize(ScreensDpi::getInstance().getFontsize());
    setFont(m_font);
    m_spacing = rate < 1.5 ? 5 : 10;
    if (rate < 1.5) {
        m_iconNormal = QStringLiteral(":/Images/assets/tip3.png");
        m_iconHover = QStringLiteral(":/Images/assets/tip4.png");
    } else {
        m_iconNormal = QStringLiteral(":/Images/assets/tip1.png");
        m_iconHover = QStringLiteral(":/Images/assets/tip2.png");
    }
    const QFontMetrics fm(m_font);
    m_lineHeight = fm.height();
    updateHeight();
    m_valueX = fm.horizontalAdvance(LTranslater::getTranstext(413)) + 15;
    m_iconX = fm.horizontalAdvance(LTranslater::getTranstext(415)) + 10;
    m_icon.load(m_iconNormal);
    m_risk->reSetSize();
}

void TotalAssets::updateHeight()
{
    const int k = m_oneColumn ? m_rowCount : (m_rowCount + 1) / 2;
    setFixedHeight(k * m_lineHeight + (k - 1) * m_spacing + 20);
}

void TotalAssets::setOneColumn(bool one)
{
    m_oneColumn = one;
    updateHeight();
    update();
}

QRect TotalAssets::riskIconRect() const
{
    if (m_rowCount != 12 || m_iconY < 0) return {};
    return QRect(m_iconX, m_iconY, m_icon.width(), m_icon.height());
}

void TotalAssets::setSignedValuePen(QPainter& p, QString& text) const
{
    if (text == QLatin1String("--")) {
        p.setPen(kValueColour);
        return;
    }
    if (text == QLatin1String("-0.00")) {
        text = QStringLiteral("0.00");
        p.setPen(kValueColour);
        return;
    }
    const QColor green(15, 195, 81), red(255, 55, 55);
    const bool redIsUp = Utility::getRedisUp();
    if (text.contains(QLatin1Char('-'))) p.setPen(redIsUp ? green : red);
    else if (text == QLatin1String("0.00")) p.setPen(kValueColour);
    else p.setPen(redIsUp ? red : green);
}

void TotalAssets::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(m_font);
    if (m_oneColumn) paintOneColumn(p);
    else paintTwoColumns(p);
}

void TotalAssets::paintRiskRow(QPainter& p, int y, const QString& label, const QString& value, bool twoColumns)
{
    const QFontMetrics fm(m_font);
    p.setPen(kLabelColour);
    p.drawText(QRect(10, y, fm.horizontalAdvance(label), m_lineHeight), Qt::AlignLeft | Qt::AlignVCenter, label);
    p.drawPixmap(m_iconX + 2, y + 3, m_icon);
    m_iconY = y + 2;
    QString text = value;
    text.remove(QLatin1Char(','));
    QColor colour = kValueColour;
    if (text != QLatin1String("--")) {
        const int level = riskLevel(text);
        text = riskLevelText(level);
        colour = riskLevelColour(level);
    }
    p.setPen(colour);
    const int w = fm.horizontalAdvance(text);
    const int x = twoColumns ? width() / 2 - 5 - w : m_valueX;
    p.drawText(QRect(x, y, w, m_lineHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void TotalAssets::paintOneColumn(QPainter& p)
{
    const QFontMetrics fm(m_font);
    int y = 10;
    for (int i = 0; i < m_rows.size(); ++i, y += m_lineHeight + m_spacing) {
        const QString& label = m_rows.at(i).first;
        if (isRiskRow(i)) {
            paintRiskRow(p, y, label, m_rows.at(i).second, false);
            continue;
        }
        p.setPen(kLabelColour);
        p.drawText(QRect(10, y, fm.horizontalAdvance(label), m_lineHeight), Qt::AlignLeft | Qt::AlignVCenter, label);
        QString value = m_rows.at(i).second;
        if (i < 2) setSignedValuePen(p, value);
        else p.setPen(kValueColour);
        p.drawText(QRect(m_valueX, y, fm.horizontalAdvance(value), m_lineHeight), Qt::AlignLeft | Qt::AlignVCenter, value);
    }
}

QList<QPair<QRect, QRect>> TotalAssets::placedRows() const
{
    return AssetTexts::placeRows(m_rows, QFontMetrics(m_font), width(), 10, m_oneColumn, m_valueX, m_lineHeight,
                                 m_spacing);
}

void TotalAssets::paintTwoColumns(QPainter& p)
{
    const QFontMetrics fm(m_font);
    const int half = width() / 2;
    int y = 10;
    for (int i = 0; i < m_rows.size(); ++i) {
        const QString& label = m_rows.at(i).first;
        QString value = m_rows.at(i).second;
        const int labelW = fm.horizontalAdvance(label);
        if (i % 2 == 0) {
            if (isRiskRow(i)) {
                paintRiskRow(p, y, label, value, true);
                continue;
            }
            if (i < 2) setSignedValuePen(p, value);
            else p.setPen(kValueColour);
            const int w = fm.horizontalAdvance(value);
            const int x = half - 5 - w;
            if (x < labelW + 10 + rowGap(fm)) {
                emit SigChangeCol(!m_oneColumn);
                return;
            }
            p.drawText(QRect(x, y, w, m_lineHeight), Qt::AlignLeft | Qt::AlignVCenter, value);
            p.setPen(kLabelColour);
            p.drawText(QRect(10, y, labelW, m_lineHeight), Qt::AlignLeft | Qt::AlignVCenter, label);
        } else {
            if (i < 2) setSignedValuePen(p, value);
            else p.setPen(kValueColour);
            const int w = fm.horizontalAdvance(value);
            const int x = width() - 5 - w;
            if (x < half + labelW + 10 + rowGap(fm)) {
                emit SigChangeCol(!m_oneColumn);
                return;
            }
            p.drawText(QRect(x, y, w, m_lineHeight), Qt::AlignLeft | Qt::AlignVCenter, value);
            p.setPen(kLabelColour);
            p.drawText(QRect(half + 10, y, labelW, m_lineHeight), Qt::AlignLeft | Qt::AlignVCenter, label);
            y += m_lineHeight + m_spacing;
        }
    }
}

void TotalAssets::mouseMoveEvent(QMouseEvent* event)
{
    if (m_rowCount == 12) {
        const QRect icon = riskIconRect();
        if (icon.isValid() && icon.contains(event->pos())) {
            if (!m_risk->isVisible()) {
                m_icon.load(m_iconHover);
                m_risk->move(mapToGlobal(QPoint(event->pos().x() - 10, event->pos().y() + 10)));
                m_risk->show();
                update();
            }
        } else {
            m_icon.load(m_iconNormal);
            if (m_risk->isVisible()) {
                m_risk->hide();
                update();
            }
        }
    }
    QWidget::mouseMoveEvent(event);
}

void TotalAssets::hideEvent(QHideEvent* event)
{
    m_icon.load(m_iconNormal);
    if (m_risk->isVisible()) m_risk->hide();
    QWidget::hideEvent(event);
}
