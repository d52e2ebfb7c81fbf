#include <SarvikChartLib/PasswordLineEdit.h>

#include <SharedGlobals/LTranslater.h>

#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

PasswordLineEdit::PasswordLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setPlaceholderText(LTranslater::getTranstext(16));
    setEchoMode(QLineEdit::Password);
    setMaxLength(20);
    // Keep the text out of input-method caches and predictions.
    setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    setDragEnabled(false);
}

void PasswordLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool PasswordLineEdit::event(QEvent* event)
{
    // No tool tip or "what's this" text may ever show what was typed.
    if (event->type() == QEvent::ToolTip || event->type() == QEvent::WhatsThis) {
        event->ignore();
        return true;
    }
    return QLineEdit::event(event);
}

void PasswordLineEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (!m_iconShown) return;
    const QPixmap key(QStringLiteral(":/Images/key.png"));
    QPainter p(this);
    p.drawPixmap(16, height() / 2 - key.height() / 2, key);
}
