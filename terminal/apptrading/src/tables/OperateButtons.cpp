#include "OperateButtons.h"

#include <SharedGlobals/LTranslater.h>

#include <QHBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpacerItem>

namespace {
// The trading library's own images: the skin, which cannot name them, gives only the frame.
QIcon icon(const char* on, const char* off)
{
    QIcon i;
    i.addFile(QString::fromLatin1(on), QSize(), QIcon::Normal);
    i.addFile(QString::fromLatin1(off), QSize(), QIcon::Disabled);
    return i;
}

// Read once and shared by every row: adding a file to an icon decodes the picture, which made
// the buttons the dearest part of showing rows. Never freed, so no picture outlives the
// application's end in a destructor. GUI thread.
const QIcon& changeIcon()
{
    static const QIcon* shared =
        new QIcon(icon(":/Images/trade/operateChange.png", ":/Images/trade/operateChangeOff.png"));
    return *shared;
}

const QIcon& revokeIcon()
{
    static const QIcon* shared =
        new QIcon(icon(":/Images/trade/operateRevoke.png", ":/Images/trade/operateRevokeOff.png"));
    return *shared;
}

QSpacerItem* gap() { return new QSpacerItem(100, 10, QSizePolicy::Expanding, QSizePolicy::Minimum); }
} // namespace

OperateButtons::OperateButtons(QWidget* parent, int row)
    : QWidget(parent), m_changeBtn(new QPushButton(this)), m_revokeBtn(new QPushButton(this)), m_row(row)
{
    m_changeBtn->setObjectName(QStringLiteral("operateBtnChange"));
    m_changeBtn->setToolTip(LTranslater::getTranstext(457));
    m_revokeBtn->setObjectName(QStringLiteral("operateBtnRevoke"));
    m_revokeBtn->setToolTip(LTranslater::getTranstext(458));
    m_changeBtn->setIcon(changeIcon());
    m_revokeBtn->setIcon(revokeIcon());
    // Mouse-only: a click must not take the focus into the table's rows. The cancel question
    // disables the clicked button, and the focus it held then went on to another row's button,
    // which made that row current and scrolled the list to it.
    m_changeBtn->setFocusPolicy(Qt::NoFocus);
    m_revokeBtn->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addSpacerItem(gap());
    layout->addWidget(m_changeBtn);
    layout->addSpacerItem(gap());
    layout->addWidget(m_revokeBtn);
    layout->addSpacerItem(gap());
    connect(m_changeBtn, &QPushButton::clicked, this, &OperateButtons::sigChangeClicked);
    m_changeBtn->installEventFilter(this);
    connect(m_revokeBtn, &QPushButton::clicked, this, &OperateButtons::sigRevokeClicked);
}

void OperateButtons::setChangeEnabled(bool enabled) { m_changeBtn->setEnabled(enabled); }

void OperateButtons::setChangeRefusal(const QString& why)
{
    m_changeRefused = !why.isEmpty();
    m_changeBtn->setToolTip(m_changeRefused ? why : LTranslater::getTranstext(457));
}

bool OperateButtons::eventFilter(QObject* watched, QEvent* event)
{
    // A disabled button takes no clicks: a press on it is caught here, before it is dropped.
    if (watched == m_changeBtn && m_changeRefused && !m_changeBtn->isEnabled() &&
        event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        emit sigChangeRefusedClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void OperateButtons::setButtonsEnabled(bool enabled)
{
    m_changeBtn->setEnabled(enabled);
    m_revokeBtn->setEnabled(enabled);
}

void OperateButtons::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int side = qMax(0, height() - 4);
    m_changeBtn->setFixedSize(side, side);
    m_revokeBtn->setFixedSize(side, side);
    m_changeBtn->setIconSize(QSize(side - 4, side - 4));
    m_revokeBtn->setIconSize(QSize(side - 4, side - 4));
}
