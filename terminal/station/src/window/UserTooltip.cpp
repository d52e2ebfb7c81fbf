#include "window/UserTooltip.h"

#include "window/WindowResources.h"

#include <SarvikBLL/SystemSingleton.h>
#include <SharedGlobals/LTranslater.h>

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QTimer>

UserTooltip::UserTooltip()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_imageLabel(new QLabel(this))
    , m_hideTimer(new QTimer(this))
{
    initWindowResources();
    auto* system = SystemSingleton::getInstance();
    const QString path = system->getUserImageUrl();
    QPixmap photo;
    if (path.isEmpty() || !QFileInfo::exists(path)) photo.load(QStringLiteral(":/Images/photo.png"));
    else photo.load(path);
    if (photo.height() == 0) photo.load(QStringLiteral(":/Images/photo.png"));

    m_imageLabel->setObjectName(QStringLiteral("imageLb"));
    m_imageLabel->setFixedSize(54, 54);
    m_imageLabel->setScaledContents(true);
    m_imageLabel->setPixmap(photo);

    const auto& user = system->getUserInfo().user_info;
    auto* nameLabel = new QLabel(QStringLiteral("%1:%2").arg(LTranslater::getTranstext(204), user.user_name), this);
    auto* nickLabel = new QLabel(QStringLiteral("%1:%2").arg(LTranslater::getTranstext(205), user.nickname), this);
    auto* switchButton = new QPushButton(LTranslater::getTranstext(206), this);
    switchButton->setObjectName(QStringLiteral("buyButton"));
    switchButton->setFixedSize(130, 24);
    switchButton->setCursor(Qt::PointingHandCursor);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    layout->addWidget(m_imageLabel, 0, 0, 2, 1);
    layout->addWidget(nameLabel, 0, 1, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(nickLabel, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(switchButton, 2, 1, Qt::AlignLeft | Qt::AlignBottom);

    connect(switchButton, &QPushButton::clicked, this, [this] { emit sigReboot(100); });
    connect(m_hideTimer, &QTimer::timeout, this, [this] {
        m_hideTimer->stop();
        hide();
    });
}

UserTooltip::~UserTooltip() = default;

void UserTooltip::showAt(const QPoint& position)
{
    m_hideTimer->stop();
    move(position);
    show();
}

void UserTooltip::hideLater()
{
    m_hideTimer->start(1000);
}

void UserTooltip::enterEvent(QEvent* event)
{
    m_hideTimer->stop();
    QWidget::enterEvent(event);
}

void UserTooltip::leaveEvent(QEvent* event)
{
    m_hideTimer->stop();
    hide();
    QWidget::leaveEvent(event);
}

void UserTooltip::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
