#include "window/MenuToolWidget.h"

#include "window/WindowResources.h"

#include "settings/MenuSettingWindow.h"

#include <SharedGlobals/LTranslater.h>

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

MenuToolWidget::MenuToolWidget(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    initWindowResources();
    setAttribute(Qt::WA_TranslucentBackground);

    auto* settingsButton = new QPushButton(LTranslater::getTranstext(223), this);
    settingsButton->setObjectName(QStringLiteral("menuToolSettingBtn"));
    settingsButton->setCursor(Qt::PointingHandCursor);
    settingsButton->setFixedSize(162, 30);
    auto* inner = new QHBoxLayout(settingsButton);
    inner->setContentsMargins(15, 0, 15, 0);
    auto* setIcon = new QLabel(settingsButton);
    setIcon->setFixedSize(18, 18);
    setIcon->setScaledContents(true);
    setIcon->setPixmap(QPixmap(QStringLiteral(":/Images/systemset/set.png")));
    auto* rightIcon = new QLabel(settingsButton);
    rightIcon->setFixedSize(6, 11);
    rightIcon->setScaledContents(true);
    rightIcon->setPixmap(QPixmap(QStringLiteral(":/Images/systemset/right.png")));
    inner->addWidget(setIcon);
    inner->addStretch();
    inner->addWidget(rightIcon);
    connect(settingsButton, &QPushButton::clicked, this, [this] {
        hide();
        openSettings(0);
    });

    auto* switchButton = new QPushButton(LTranslater::getTranstext(206), this);
    switchButton->setObjectName(QStringLiteral("radiusLBtn"));
    switchButton->setFixedSize(80, 30);
    switchButton->setCursor(Qt::PointingHandCursor);
    connect(switchButton, &QPushButton::clicked, this, [this] { emit sigReboot(100); });

    auto* exitButton = new QPushButton(LTranslater::getTranstext(224), this);
    exitButton->setObjectName(QStringLiteral("radiusRBtn"));
    exitButton->setFixedSize(80, 30);
    exitButton->setCursor(Qt::PointingHandCursor);
    connect(exitButton, &QPushButton::clicked, this, [this] {
        hide();
        emit SigClose();
    });

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(switchButton);
    row->addWidget(line);
    row->addWidget(exitButton);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setSpacing(0);
    grid->addWidget(settingsButton, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addLayout(row, 1, 0, Qt::AlignLeft | Qt::AlignBottom);
}

MenuToolWidget::~MenuToolWidget() = default;

void MenuToolWidget::openSettings(int page)
{
    MenuSettingWindow settings(page == 0 ? m_lastSettingsPage : page);
    connect(&settings, &MenuSettingWindow::sigLanguage, this, &MenuToolWidget::sigReboot);
    connect(&settings, &MenuSettingWindow::sigRestore, this, &MenuToolWidget::sigRestore);
    connect(&settings, &MenuSettingWindow::sigUpdatePosition, this, &MenuToolWidget::sigUpdatePosition);
    connect(&settings, &MenuSettingWindow::SendWidgetNum, this, [this](int shown) { m_lastSettingsPage = shown; },
            Qt::DirectConnection);
    if (m_settingsRunner) {
        m_settingsRunner(settings);
    } else {
        settings.exec();
    }
    emit SigSet();
}

void MenuToolWidget::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
