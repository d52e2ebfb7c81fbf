#include "StockNumWidget.h"

#include <SharedGlobals/ScreensDpi.h>

#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QRegExp>
#include <QValidator>
#include <QWheelEvent>

#include <limits>

namespace {

QString withoutSeparators(QString text)
{
    text.remove(QLatin1Char(','));
    text.remove(QLocale().groupSeparator());
    return text;
}

// A share count with a fraction ("0.5", "2.", "12.25"): kept as typed, so that the ticket can
// say that orders take whole shares, instead of losing its "0" and "." and reading "5".
bool isFractionTyped(const QString& bare)
{
    static const QRegExp fraction(QStringLiteral("^[0-9]{1,10}\\.[0-9]{0,2}$"));
    return QLocale().groupSeparator() != QLatin1Char('.') && fraction.exactMatch(bare);
}

// One to ten digits without a leading zero; the group separators the entry writes itself
// are ignored, so the user can go on typing into a grouped number.
class QuantityValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        static const QRegExp digits(QStringLiteral("^[1-9][0-9]{0,9}$"));
        const QString bare = withoutSeparators(input);
        if (bare.isEmpty() || bare == QLatin1String("0") || isFractionTyped(bare)) return Intermediate;
        return digits.exactMatch(bare) ? Acceptable : Invalid;
    }
};

} // namespace

StockNumWidget::StockNumWidget(QWidget* parent) : LineBtnWidget(parent), m_validator(new QuantityValidator(this))
{
    m_lineEdit->setValidator(m_validator);
    m_lineEdit->installEventFilter(this);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &StockNumWidget::slotTextChanged);
    connect(m_lineEdit, &QLineEdit::textEdited, this, &StockNumWidget::sigNumChanged);
    connect(m_addBtn, &QPushButton::pressed, this, &StockNumWidget::slotPlus);
    connect(m_subBtn, &QPushButton::pressed, this, &StockNumWidget::slotMinus);
    resetFont(ScreensDpi::getInstance().getCurrentIndex());
}

StockNumWidget::~StockNumWidget()
{
    m_lineEdit->removeEventFilter(this);
    m_lineEdit->disconnect(this);
}

int StockNumWidget::readQuantity(const QString& text)
{
    bool ok = false;
    const qint64 v = withoutSeparators(text).toLongLong(&ok);
    if (!ok || v < 0 || v > std::numeric_limits<int>::max()) return 0;
    return int(v);
}

int StockNumWidget::value() const { return readQuantity(m_lineEdit->text()); }

void StockNumWidget::resetFont(int index)
{
    const int size = ScreensDpi::getInstance().getFontsize(index);
    setStyleSheet(QStringLiteral("font-size:%1px").arg(size));
    const QString big = QStringLiteral("font-size:%1px;").arg(size + 4);
    m_addBtn->setStyleSheet(big);
    m_subBtn->setStyleSheet(big);
}

void StockNumWidget::showQuantity(qint64 quantity)
{
    m_lineEdit->setText(QStringLiteral("%L1").arg(quantity));
    emit sigNumChanged();
    m_lineEdit->setFocus(Qt::OtherFocusReason);
}

void StockNumWidget::slotPlus()
{
    if (m_lotSize <= 0) return;
    const qint64 s = qint64(value()) + m_lotSize;
    const qint64 next = s - s % m_lotSize;
    // A step past the order's 32-bit field would wrap; stay where we are.
    if (next > std::numeric_limits<int>::max()) return;
    showQuantity(next);
}

void StockNumWidget::slotMinus()
{
    if (m_lotSize <= 0) return;
    const qint64 d = qint64(value()) - m_lotSize;
    if (d < m_lotSize) {
        m_lineEdit->setText(QStringLiteral("0"));
        emit sigNumChanged();
        m_lineEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    showQuantity(d - d % m_lotSize);
}

void StockNumWidget::slotTextChanged(const QString& text)
{
    if (text.size() <= 3 || isFractionTyped(withoutSeparators(text))) return;
    const QString sep = QLocale().groupSeparator();
    if (m_formatReady) m_sepCount = text.count(sep);
    // A whole number past the order's 32-bit field is regrouped as typed (ten digits fit 64
    // bits): turned into "0" it would leave the ticket unable to say it is too large. Any other
    // text that is no quantity becomes "0".
    bool ok = false;
    const qint64 typed = withoutSeparators(text).toLongLong(&ok);
    const bool tooLarge = ok && typed > std::numeric_limits<int>::max();
    const QString regrouped = QStringLiteral("%L1").arg(tooLarge ? typed : qint64(readQuantity(text)));
    if (!m_formatReady) return;
    m_cursorPos = m_lineEdit->cursorPosition();
    m_formatReady = false;
    m_sepChanged = regrouped.count(sep) != m_sepCount;
    m_lineEdit->setText(regrouped);
    m_lineEdit->setCursorPosition(qMin(regrouped.size(), m_sepChanged ? m_cursorPos + 1 : m_cursorPos));
    m_formatReady = true;
}

bool StockNumWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lineEdit) {
        if (event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Tab:
                if (m_lineEdit->hasFocus()) {
                    m_lineEdit->clearFocus();
                    emit sigKeyTab();
                }
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                emit sigEnter();
                return true;
            case Qt::Key_Up:
                slotPlus();
                return true;
            case Qt::Key_Down:
                slotMinus();
                return true;
            default:
                break;
            }
        } else if (event->type() == QEvent::Wheel) {
            if (static_cast<QWheelEvent*>(event)->angleDelta().y() / 120 > 0) slotPlus();
            else slotMinus();
        }
    }
    return LineBtnWidget::eventFilter(watched, event);
}
