#include "RiskWidget.h"

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QPainter>

RiskWidget::RiskWidget(QWidget* parent) : BaseStyleWidget(parent)
{
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    reSetSize();
}

void RiskWidget::reSetSize()
{
    if (ScreensDpi::getInstance().getRealRate() < 1.5) {
        m_font.setPixelSize(12);
        setFixedSize(200, 165);
    } else {
        m_font.setPixelSize(16);
        setFixedSize(300, 220);
    }
}

void RiskWidget::paintEvent(QPaintEvent* event)
{
    BaseStyleWidget::paintEvent(event);
    QPainter p(this);
    p.setFont(m_font);
    const QFontMetrics fm(m_font);
    const int h = fm.height(), W = width();
    auto left = [&](int y, const QString& s, const QColor& c) {
        p.setPen(c);
        p.drawText(QRect(10, y, fm.horizontalAdvance(s), h), Qt::AlignLeft | Qt::AlignVCenter, s);
    };
    auto right = [&](int y, const QString& s, const QColor& c) {
        const int w = fm.horizontalAdvance(s);
        p.setPen(c);
        p.drawText(QRect(W - 10 - w, y, w, h), Qt::AlignRight | Qt::AlignVCenter, s);
    };
    const QColor head(QStringLiteral("#B3B7BE"));
    left(10, LTranslater::getTranstext(415), head);
    right(10, LTranslater::getTranstext(436), head);
    for (int k = 1; k <= 5; ++k) p.fillRect(QRect(10, k * h + 5 + 10 * k, W - 20, 1), QColor(0, 0, 0));
    const QString R = LTranslater::getTranstext(859);
    const QString ranges[] = {QStringLiteral("%1%2").arg(R, QStringLiteral("<=80%")),
                              QStringLiteral("%1%2%3").arg(QStringLiteral("80%<"), R, QStringLiteral("<=100%")),
                              QStringLiteral("%1%2%3").arg(QStringLiteral("100%<"), R, QStringLiteral("<=110%")),
                              QStringLiteral("%1%2%3").arg(QStringLiteral("110%<"), R, QStringLiteral("<=130%")),
                              QStringLiteral("%1%2").arg(QStringLiteral("130%<"), R)};
    const char* colours[] = {"#2BB974", "#098EFF", "#F8A300", "#FF6D0B", "#FF3A51"};
    for (int k = 1; k <= 5; ++k) {
        const int y = k * h + 10 + 10 * k;
        left(y, ranges[k - 1], QColor(QStringLiteral("#FFFFFF")));
        right(y, LTranslater::getTranstext(859 + k), QColor(QLatin1String(colours[k - 1])));
    }
}
