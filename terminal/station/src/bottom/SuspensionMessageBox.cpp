#include "bottom/SuspensionMessageBox.h"

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QLabel>

namespace {

// A service's name before its state: a full-width colon in Chinese, an ASCII one in English.
QString namedLine(int name, int state)
{
    const QString colon = LTranslater::lg == LTranslater::English ? QStringLiteral(": ") : QStringLiteral("： ");
    return LTranslater::getTranstext(name) + colon + LTranslater::getTranstext(state);
}

} // namespace

SuspensionMessageBox::SuspensionMessageBox() : PopupMessage(nullptr)
{
    Q_INIT_RESOURCE(bottom);
    qRegisterMetaType<MsgServiceStatus>("MsgServiceStatus");
    setMouseTracking(true);
    const QPixmap icon(QStringLiteral(":/Images/messTitle.png"));
    const QSize size(qMax(1, icon.width() - 10), qMax(1, icon.height() - 10));
    m_iconLabel->setFixedSize(size);
    m_iconLabel->setPixmap(icon.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_titleLabel->setText(LTranslater::getTranstext(232));
}

void SuspensionMessageBox::onServiceStatus(MsgServiceStatus status, QPoint anchor)
{
    int i = 0;
    if (status.type == 1) i = 0;
    else if (status.type == 2) i = 1;
    else return;
    // The trade service's link is open but its server answers nothing (state 3): said at once,
    // since its silence has already outlasted an answer's limit; a loss after it is said as one.
    const QString silent = silentLine();
    if (status.state == 3 && i == 1) {
        if (messages[1] == silent) return;
        messages[1] = silent;
    } else if (status.state == 1 && i == 1 && messages[1] == silent) {
        messages[1] = namedLine(235, 234);
    } else if (status.state == 1 && messages[i].isEmpty()) {
        if (downCount[i] < 2) {
            ++downCount[i];
        } else {
            const int name = i == 0 ? 233 : 235;
            messages[i] = namedLine(name, 234);
        }
    } else if (status.state == 2 && !messages[i].isEmpty()) {
        downCount[i] = 0;
        messages[i].clear();
    } else {
        return;
    }
    if (!messages[0].isEmpty() || !messages[1].isEmpty()) showAt(anchor);
    else close();
}

void SuspensionMessageBox::onQuoteLinkDown(QPoint anchor)
{
    if (!messages[0].isEmpty()) return;
    // Counted as the down report that shows the line; an up report clears it as usual.
    downCount[0] = 2;
    MsgServiceStatus down;
    down.type = 1;
    down.state = 1;
    onServiceStatus(down, anchor);
}

bool SuspensionMessageBox::reconnecting() const
{
    return !messages[0].isEmpty() || (!messages[1].isEmpty() && messages[1] != silentLine());
}

QString SuspensionMessageBox::silentLine()
{
    return namedLine(235, 9166);
}

void SuspensionMessageBox::showAt(QPoint anchor)
{
    layoutMessages();
    if (isVisible() && height() == shownHeight) {
        update();
        return;
    }
    shownHeight = height();
    move(anchor.x() - width() - 1, anchor.y() - height() - 1);
    show();
    update();
}

void SuspensionMessageBox::layoutMessages()
{
    const int f = ScreensDpi::getInstance().getFontsize();
    resetSize(f);
    QFont big = font();
    big.setPixelSize(f + 2);
    QFont small = font();
    small.setPixelSize(f);
    const QFontMetrics bigMetrics(big);
    const QFontMetrics smallMetrics(small);
    const QPen cross(QColor(255, 55, 55), 2);
    // The title's colour: white in the dark skin, as the lines have always been, and dark on the
    // light skin's white body.
    const QPen text(titleColor(), 1);
    const QPen rule(QColor(71, 89, 118), 1);

    // The sample's width, or wider where a line needs it (English lines are longer): a line
    // is never cut at the notice's edge.
    int w = bigMetrics.horizontalAdvance(QStringLiteral("成交时间成交时间成交时间成交时间成交时间")) + 20;
    for (const QString& m : messages)
        if (!m.isEmpty()) w = qMax(w, 35 + bigMetrics.horizontalAdvance(m) + 15);
    setFixedWidth(w);
    m_items.clear();
    auto line = [this](const QPen& pen, QPoint a, QPoint b) {
        PaintItem item;
        item.isLine = true;
        item.pen = pen;
        item.points = {a, b};
        m_items.push_back(item);
    };
    // The strip's height as the base lays it out (font size + 20), also before the first resize.
    const int t = m_fontSize + 20;
    int d = t + 17;
    if (!messages[0].isEmpty()) {
        line(cross, QPoint(15, d), QPoint(25, t + 27));
        line(cross, QPoint(15, t + 27), QPoint(25, d));
        pushData(text, big, messages[0], 35, t + 10, bigMetrics, this);
        d = t + bigMetrics.height() + 25;
    }
    if (!messages[1].isEmpty()) {
        line(cross, QPoint(15, d), QPoint(25, d + 10));
        line(cross, QPoint(15, d + 10), QPoint(25, d));
        pushData(text, big, messages[1], 35, d - 7, bigMetrics, this);
        d = d + bigMetrics.height() + 3;
    }
    // "Reconnecting" only while a link is down: a silent trade server's link is still open and
    // nothing reconnects it, so that line stands alone.
    if (!reconnecting()) {
        setFixedHeight(d + 10);
        return;
    }
    line(rule, QPoint(15, d), QPoint(width() - 10, d));
    // The service it names is one that reconnects: the trade service's when its line is down,
    // else the quote service's.
    const bool tradeDown = !messages[1].isEmpty() && messages[1] != silentLine();
    // Six dots are the Chinese ellipsis; English takes its own three.
    const QString dots = LTranslater::lg == LTranslater::English ? QStringLiteral("...") : QStringLiteral("......");
    pushData(text, small, LTranslater::getTranstext(tradeDown ? 235 : 233) + dots, 15, d + 10, smallMetrics, this);
    pushData(text, small, LTranslater::getTranstext(237), 15, d + smallMetrics.height() + 20, smallMetrics, this);
    setFixedHeight(d + 2 * smallMetrics.height() + 35);
}
