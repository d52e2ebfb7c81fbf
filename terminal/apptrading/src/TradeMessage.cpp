#include <SarvikAppTrading/TradeMessage.h>

#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikChartLib/AppSprit.h>
#include <SarvikChartLib/Border.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

#include <cmath>

namespace {

QString text(int n) { return LTranslater::getTranstext(n); }

bool isConfirmKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space; }

} // namespace

TradeMessage::TradeMessage(QString title, QWidget* parent) : BaseDialog(parent)
{
    const int fontSize = ScreensDpi::getInstance().getFontsize();
    const QString style = QStringLiteral("font-size:%1px").arg(fontSize);
    SetTitleFontSize(QStringLiteral("font-size:%0px;color:#D8DFEB").arg(fontSize + 2));
    m_rate = ScreensDpi::getInstance().getRealRate();
    setTitle(title, Qt::AlignVCenter);
    setWindowTitle(title);
    // Kept on top of the ticket that asked; a popup or tool-tip window type would grab the
    // mouse and keyboard of the whole terminal while it waits.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);

    m_checkBox = new QCheckBox(text(582), this);
    m_checkBox->setObjectName(QStringLiteral("setting1"));
    m_okBtn = new QPushButton(text(12), this);
    m_okBtn->setObjectName(QStringLiteral("buyButton"));
    m_okBtn->setCursor(Qt::PointingHandCursor);
    m_okBtn->setDefault(true);
    m_cancelBtn = new QPushButton(text(7), this);
    m_cancelBtn->setObjectName(QStringLiteral("cancelButtonl"));
    m_cancelBtn->setCursor(Qt::PointingHandCursor);
    m_cancelBtn->setAutoDefault(false);
    for (QWidget* w : {static_cast<QWidget*>(m_checkBox), static_cast<QWidget*>(m_okBtn), static_cast<QWidget*>(m_cancelBtn)}) {
        w->setStyleSheet(style);
        w->installEventFilter(this);
    }
    connect(m_okBtn, &QPushButton::clicked, this, &TradeMessage::confirm);
    connect(m_cancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    m_smallFont.setPixelSize(int(m_rate * 14));
    m_largeFont.setPixelSize(int(m_rate * 18));
    if (auto* app = qobject_cast<AppSprit*>(qApp)) app->externalInput = true;
    m_language = LTranslater::lg;
    if (m_titleBorder) m_titleBorder->setFixedHeight(42);
    m_okBtn->setFixedSize(int(m_rate * 112), int(m_rate * 32));
    m_cancelBtn->setFixedSize(int(m_rate * 112), int(m_rate * 32));
    m_checkBox->setFixedSize(int(m_rate * (m_language == 0 ? 150 : 160)), int(m_rate * 24));
    m_okBtn->setFocus();
}

TradeMessage::~TradeMessage()
{
    if (auto* app = qobject_cast<AppSprit*>(qApp)) app->externalInput = false;
}

QString TradeMessage::line(int i) const { return i >= 0 && i < m_lines.size() ? m_lines.at(i) : QStringLiteral("--"); }

void TradeMessage::SetPaintValue(const QList<QString>& lines, int kind)
{
    m_notes.clear();
    m_lines = lines;
    m_rate = ScreensDpi::getInstance().getRealRate();
    m_margin = 20;
    const int W = int(m_rate * 510);
    m_conditionMode = windowTitle() == text(583);

    QString note;
    if (!m_conditionMode) {
        if (lines.size() > 1 && lines.at(1) == text(928))
            note = text(979).replace(QStringLiteral("07:00~19:00"), SystemSingleton::getInstance()->getUspreTime());
    } else if (lines.size() > 7 && lines.at(7) == QLatin1String("1")) {
        if (lines.last() == QLatin1String("1")) note = text(584);
    } else {
        if (line(2) == text(167)) m_okBtn->setObjectName(QStringLiteral("sellButton"));
        if (!lines.isEmpty() && lines.last() == QLatin1String("1")) note = line(2) == text(166) ? text(983) : text(982);
    }
    if (!note.isEmpty()) m_notes = Utility::getQstringData(W - 2 * m_margin, m_smallFont.pixelSize(), note);

    m_amountRow = false;
    m_amountText = QStringLiteral("--");
    if (lines.size() > 4 && !m_conditionMode) {
        const double multiplier = lines.at(0).contains(QLatin1Char('@')) ? 100 : 1;
        const QString type = lines.at(1);
        m_amountRow = (!text(68).isEmpty() && type.contains(text(68))) || type == text(74) || type == text(69);
        if (m_amountRow && type != text(971)) {
            // A US quantity may be a fraction of a share; the amount is written as the ticket
            // writes it, with the group separators, so that the two read alike.
            const double quantity = QString(lines.at(3)).remove(QLatin1Char(',')).toDouble();
            const double amount = quantity * multiplier * lines.at(4).toDouble();
            m_amountText = amount == 0 || !std::isfinite(amount) ? QStringLiteral("--")
                                                                 : QStringLiteral("%L1").arg(amount, 0, 'f', 2);
        }
    }
    m_kind = kind;
    if (kind == 0) {
        m_checkBox->show();
        setFixedSize(W, int(m_rate * 329));
    } else {
        m_checkBox->hide();
        setFixedSize(W / 3 * 2, int(m_rate * 329));
    }
    update();
}

void TradeMessage::HideCheckBox() { m_checkBox->hide(); }

void TradeMessage::confirm()
{
    if (!m_checkBox->isHidden()) emit SigCheck(m_checkBox->isChecked());
    accept();
}

void TradeMessage::onClose() { reject(); }

void TradeMessage::showEvent(QShowEvent* event)
{
    m_armedKeys.clear();
    BaseDialog::showEvent(event);
}

// Enter, Return and Space confirm only on the release of a press the dialog saw itself and
// that was not auto-repeated: a key held down since before the dialog appeared cannot
// confirm an order the user has not seen.
bool TradeMessage::handleKey(QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isConfirmKey(key->key())) return false;
    if (key->isAutoRepeat()) return true;
    if (event->type() == QEvent::KeyPress) {
        m_armedKeys.insert(key->key());
        return true;
    }
    if (!m_armedKeys.remove(key->key())) return true;
    if (QApplication::focusWidget() == m_cancelBtn) reject();
    else if (key->key() != Qt::Key_Space || QApplication::focusWidget() == m_okBtn) confirm();
    else if (QApplication::focusWidget() == m_checkBox) m_checkBox->toggle();
    return true;
}

bool TradeMessage::eventFilter(QObject* watched, QEvent* event)
{
    if (handleKey(event)) return true;
    return BaseDialog::eventFilter(watched, event);
}

void TradeMessage::keyPressEvent(QKeyEvent* event)
{
    if (handleKey(event)) return;
    BaseDialog::keyPressEvent(event);
}

void TradeMessage::resizeEvent(QResizeEvent* event)
{
    const int offset = m_conditionMode ? -15 : -10;
    m_checkBox->move(m_margin, height() - m_checkBox->height() + offset);
    if (m_kind != 0) {
        m_okBtn->setFixedWidth(m_okBtn->width() / 3 * 2);
        m_cancelBtn->setFixedWidth(m_cancelBtn->width() / 3 * 2);
    }
    m_okBtn->move(width() / 2 - m_margin, height() - m_okBtn->height() + offset);
    m_cancelBtn->move(m_okBtn->x() + m_okBtn->width() + m_margin, m_okBtn->y());
    BaseDialog::resizeEvent(event);
}

void TradeMessage::paintEvent(QPaintEvent* event)
{
    BaseDialog::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_kind != 0) drawLoanStock(painter);
    else drawTrade(painter);
}

void TradeMessage::drawTrade(QPainter& painter)
{
    const QFontMetrics small(m_smallFont), large(m_largeFont);
    const int h = small.height();
    // The value columns start after the widest label of their column, so a long label (as in
    // English) never runs into its value.
    auto widest = [&small](std::initializer_list<QString> labels) {
        int w = 0;
        for (const QString& l : labels) w = qMax(w, small.horizontalAdvance(l));
        return w;
    };
    const int L = widest({text(974), text(446), text(588), text(447), text(1032), text(451)}) + 6;
    const int X2 = width() / 2 - m_margin;
    const int Y0 = int(m_rate * 28 + 42);
    const QString title = fontMetrics().elidedText(line(0), Qt::ElideRight, qMax(0, width() - 10 * m_margin));
    painter.setFont(m_largeFont);
    painter.setPen(QColor(QStringLiteral("#FFFFFF")));
    painter.drawText(QRect(m_margin, Y0, large.horizontalAdvance(title) + 2, large.height()), Qt::AlignVCenter, title);
    const int S = int(m_rate * 28 + 18 + Y0);
    painter.fillRect(QRect(m_margin, S, width() - 2 * m_margin, 1), QColor(51, 53, 56));

    const int R1 = S + m_margin, R2 = R1 + h + 15, R3 = R1 + 2 * h + 30;
    auto put = [&](int x, int y, const QString& s, const QColor& c) {
        painter.setPen(c);
        painter.drawText(QRect(x, y, qMax(0, width() - x - m_margin), h), Qt::AlignLeft | Qt::AlignVCenter, s);
    };
    const QColor label(QStringLiteral("#919AA3")), white(QStringLiteral("#FFFFFF"));
    painter.setFont(m_smallFont);
    put(m_margin, R1, text(446), label);
    put(m_margin, R2, text(588), label);
    put(X2, R1, text(974), label);
    put(X2, R2, text(482), label);
    if (m_conditionMode) {
        put(m_margin, R3, text(447), label);
        if (m_language == 0) put(X2, R3, text(451), label);
        else {
            put(X2, R3, QStringLiteral("Validity"), label);
            put(X2, R1 + 3 * h + 30, QStringLiteral("period"), label);
        }
    } else if (m_amountRow) {
        put(m_margin, R3, text(1032), label);
        put(X2, R3, text(451), label);
    } else {
        put(m_margin, R3, text(451), label);
    }

    const int leftX = L + 2 * m_margin;
    const int rightX = X2 + m_margin + widest({text(974), text(482), text(451), QStringLiteral("Validity")});
    if (m_language == 1 && line(1) == text(928) && line(1).size() > 11) {
        put(leftX, R1 - 5, line(1).left(11), white);
        put(leftX, R1 + h - 5, line(1).mid(11), white);
    } else {
        put(leftX, R1, line(1), white);
    }
    const bool buy = line(2) == text(166) || line(2) == text(1013);
    put(rightX, R1, line(2), buy ? QColor(255, 55, 55) : QColor(QStringLiteral("#3B84EF")));
    put(leftX, R2, line(3), white);
    put(rightX, R2, line(4), white);
    if (m_amountRow && !m_conditionMode) {
        put(leftX, R3, m_amountText, white);
        put(rightX, R3, line(5), white);
    } else {
        put(leftX, R3, line(5), white);
        if (m_conditionMode) put(rightX, R3, line(6), white);
    }
    int y = R3 + h + 15;
    // Below the second line of the English validity label.
    if (m_conditionMode && m_language != 0) y = qMax(y, R1 + 4 * h + 35);
    for (const QString& n : m_notes) {
        put(m_margin, y, n, QColor(QStringLiteral("#FF694B")));
        y += small.lineSpacing();
    }
}

void TradeMessage::drawLoanStock(QPainter& painter)
{
    if (m_lines.size() <= 4) return;
    const QFontMetrics small(m_smallFont), large(m_largeFont);
    const int h = small.height();
    const int labels[] = {446, 1002, 451, 1025};
    const int Y0 = int(m_rate * 28 + 42);
    painter.setFont(m_largeFont);
    painter.setPen(QColor(QStringLiteral("#FFFFFF")));
    const QString title = fontMetrics().elidedText(line(0), Qt::ElideRight, qMax(0, width() - 10 * m_margin));
    painter.drawText(QRect(m_margin, Y0, large.horizontalAdvance(title) + 2, large.height()), Qt::AlignVCenter, title);
    const int S = int(m_rate * 28 + 18 + Y0);
    painter.fillRect(QRect(m_margin, S, width() - 2 * m_margin, 1), QColor(51, 53, 56));
    painter.setFont(m_smallFont);
    // The values start after the widest of the four labels (measured in the font the painter
    // resolved), so a long label, as in English, is neither cut nor run into its value.
    int L = 0;
    for (int k : labels) L = qMax(L, painter.fontMetrics().horizontalAdvance(text(k)));
    for (int i = 0; i < 4; ++i) {
        const int y = S + m_margin + i * (h + 15);
        painter.setPen(QColor(QStringLiteral("#919AA3")));
        painter.drawText(QRect(m_margin, y, L + 10, h), Qt::AlignLeft | Qt::AlignVCenter, text(labels[i]));
        painter.setPen(QColor(QStringLiteral("#FFFFFF")));
        painter.drawText(QRect(m_margin + L + 10, y, qMax(0, width() - 2 * m_margin - L - 10), h),
                         Qt::AlignLeft | Qt::AlignVCenter, line(i + 1));
    }
}
