#include "window/MenuWidget.h"

#include "app/ContactWiget.h"
#include "window/NavigationMenu.h"
#include "window/UserImage.h"
#include "window/UserTooltip.h"

#include <SarvikBLL/SystemSingleton.h>
#include <SarvikChartLib/CustomEventFilter.h>
#include <SharedGlobals/LTranslater.h>

#include <QDialog>
#include <QEvent>
#include <QPushButton>

MenuWidget::MenuWidget(QWidget* parent)
    : BaseStyleWidget(parent)
    , m_userImage(new UserImage(this))
    , m_userCard(new UserTooltip)
{
    connect(m_userCard.get(), &UserTooltip::sigReboot, this, &MenuWidget::sigReboot);
    m_pictureFilter = new CustomEventFilter(this);
    m_userImage->installEventFilter(m_pictureFilter);
    connect(m_pictureFilter, &CustomEventFilter::eventHappened, this, &MenuWidget::onPictureEvent);

    m_navigationMenu = new NavigationMenu(this);

    m_settingsButton = new QPushButton(this);
    m_settingsButton->setObjectName(QStringLiteral("menuSettingBtn"));
    m_settingsButton->setFocusPolicy(Qt::NoFocus);

    m_contactDialog = std::make_unique<ContactWiget>();

    m_contactButton = new QPushButton(this);
    m_contactButton->setObjectName(QStringLiteral("menumContactBtn"));
    m_contactButton->setToolTip(LTranslater::getTranstext(202));
    m_contactButton->setFocusPolicy(Qt::NoFocus);
    m_messageButton = new QPushButton(this);
    m_messageButton->setObjectName(QStringLiteral("menumMessageBtn"));
    m_messageButton->setToolTip(LTranslater::getTranstext(203));
    m_messageButton->setFocusPolicy(Qt::NoFocus);
    for (QPushButton* button : {m_settingsButton, m_contactButton, m_messageButton}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedSize(30, 30);
    }

    connect(m_settingsButton, &QPushButton::clicked, this, &MenuWidget::SigToolTip);
    connect(m_navigationMenu, &NavigationMenu::sigCurrentMenu, this, &MenuWidget::sigCurrentMenu, Qt::DirectConnection);
    connect(m_navigationMenu, &NavigationMenu::sigHeightChanged, this, &MenuWidget::onHeightChanged,
            Qt::DirectConnection);
    connect(m_contactButton, &QPushButton::clicked, this, [this] {
        if (m_contactRunner) m_contactRunner(*m_contactDialog);
        else m_contactDialog->exec();
    });
    connect(m_messageButton, &QPushButton::clicked, this, &MenuWidget::sigShowMessage);

    const QString photo = SystemSingleton::getInstance()->getUserImageUrl();
    if (!photo.isEmpty()) m_userImage->setPhoto(photo);
}

MenuWidget::~MenuWidget()
{
    // The picture sends events while the children are torn down; this bar is gone by then.
    m_userImage->removeEventFilter(m_pictureFilter);
}

void MenuWidget::setMenus(std::vector<NavigationStruct> entries, int currentId)
{
    m_navigationMenu->setMenus(std::move(entries), currentId);
}

void MenuWidget::goBack()
{
    m_navigationMenu->goBack();
}

void MenuWidget::resizeEvent(QResizeEvent* event)
{
    BaseStyleWidget::resizeEvent(event);
    relayout();
}

void MenuWidget::relayout()
{
    const int w = width();
    const int h = height();
    m_navigationMenu->setFixedWidth(w);
    m_userImage->move((w - m_userImage->width()) / 2, 14);
    m_navigationMenu->move(0, m_userImage->height() + 28);
    const QSize settings = m_settingsButton->size();
    const QSize contact = m_contactButton->size();
    const QSize message = m_messageButton->size();
    m_settingsButton->move((w - settings.width()) / 2, h - settings.height() - 4);
    m_contactButton->move((w - contact.width()) / 2, h - contact.height() - settings.height() - 13);
    m_messageButton->move((w - message.width()) / 2,
                          h - message.height() - contact.height() - settings.height() - 15);
}

void MenuWidget::onHeightChanged(int height)
{
    if (m_firstHeight) {
        m_firstHeight = false;
        emit SigMiniHeight(m_contactButton->height() + m_settingsButton->height() + m_userImage->height() + height +
                           120);
    }
    relayout();
}

void MenuWidget::onPictureEvent(QEvent* event)
{
    if (event->type() == QEvent::Enter) {
        QPoint p = m_userImage->mapToGlobal(QPoint(0, 0));
        p += QPoint(m_userImage->width(), -10);
        m_userCard->showAt(p);
    } else if (event->type() == QEvent::Leave) {
        m_userCard->hideLater();
    }
}
