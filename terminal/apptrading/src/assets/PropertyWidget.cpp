#include "PropertyWidget.h"

#include "AssetTexts.h"

#include <SarvikChartLib/Border.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace AssetTexts;

PropertyWidget::PropertyWidget(const QString& title, int titleHeight, QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    m_titleBar = new Border(this);
    m_titleBar->setObjectName(QStringLiteral("appTradingTitleBd"));
    m_titleBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_titleBar->setMouseTracking(true);
    m_title = new QLabel(title, m_titleBar);
    auto* bar = new QHBoxLayout(m_titleBar);
    bar->setContentsMargins(10, 0, 0, 0);
    bar->addWidget(m_title, 0, Qt::AlignLeft | Qt::AlignVCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 0, 1, 0);
    layout->addWidget(m_titleBar, 0, Qt::AlignTop);
    reSetSize(titleHeight);
}

void PropertyWidget::setData(const QString& prefix, const rtnAssetsdata* d, bool empty)
{
    m_rows.clear();
    const auto value = [empty](double v) { return empty ? QStringLiteral("--") : amount(v); };
    m_rows << qMakePair(prefix + LTranslater::getTranstext(424), value(d->holdingValue));
    m_rows << qMakePair(prefix + LTranslater::getTranstext(425), value(d->netAssets));
    m_rows << qMakePair(prefix + LTranslater::getTranstext(426), value(d->cash));
    m_rows << qMakePair(prefix + LTranslater::getTranstext(427), value(d->withdrawable));
    m_rows << qMakePair(prefix + LTranslater::getTranstext(428), value(d->owed));
    update();
}

void PropertyWidget::reSetSize(int titleHeight)
{
    m_titleHeight = titleHeight;
    const int s = ScreensDpi::getInstance().getFontsize();
    m_font.setPixelSize(s);
    setFont(m_font);
    m_title->setStyleSheet(QStringLiteral("font-size:%1px;color:#dbe2e8").arg(s));
    m_title->adjustSize();
    m_spacing = ScreensDpi::getInstance().getRealRate() < 1.5 ? 5 : 10;
    m_titleBar->setFixedHeight(titleHeight);
    const QFontMetrics fm(m_font);
    m_lineHeight = fm.height();
    updateHeight();
    m_valueX = fm.horizontalAdvance(LTranslater::getTranstext(413)) + 15;
}

void PropertyWidget::setOneColumn(bool one)
{
    m_oneColumn = one;
    updateHeight();
    update();
}

void PropertyWidget::updateHeight()
{
    if (m_oneColumn) setFixedHeight(m_titleHeight + 5 * m_lineHeight + 4 * m_spacing + 20);
    else setFixedHeight(m_titleHeight + 3 * m_lineHeight + 2 * m_spacing + 20);
}

QList<QPair<QRect, QRect>> PropertyWidget::placedRows() const
{
    return AssetTexts::placeRows(m_rows, QFontMetrics(m_font), width(), m_titleHeight + 10, m_oneColumn,
                                 m_valueX, m_lineHeight, m_spacing);
}

void PropertyWidget::paintEvent(QPaintEvent*)
{
    const QList<QPair<QRect, QRect>> placed = placedRows();
    // As the totals above do: two columns that bring a label up to its value give way to one.
    if (!m_oneColumn) {
        const int gap = rowGap(QFontMetrics(m_font));
        for (const auto& row : placed)
            if (row.second.left() < row.first.right() + 1 + gap) {
                emit SigChangeCol(true);
                return;
            }
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(m_font);
    for (int i = 0; i < m_rows.size(); ++i) {
        p.setPen(kLabelColour);
        p.drawText(placed.at(i).first, Qt::AlignLeft | Qt::AlignVCenter, m_rows.at(i).first);
        p.setPen(kValueColour);
        p.drawText(placed.at(i).second, Qt::AlignLeft | Qt::AlignVCenter, m_rows.at(i).second);
    }
    p.setPen(Qt::transparent);
    p.drawRoundedRect(QRect(0, 0, width() - 1, height() - 1), 4, 4);
}
