#include <SarvikChartLib/BaseDialog.h>

#include <SarvikChartLib/Border.h>
#include <SarvikChartLib/FramelessHelper.h>

#include "FramelessSetup.h"
#include "StylePaint.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

int BaseDialog::titltHigh = 32;

BaseDialog::BaseDialog(QWidget* parent) : QDialog(parent)
{
    setWindowIcon(QIcon(QStringLiteral(":/Images/App.ico")));
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);

    m_titleBorder = new Border(this);
    m_titleBorder->setFixedHeight(titltHigh);
    m_titleBorder->setObjectName(QStringLiteral("BorderBlue"));

    m_closeBtn = new QPushButton(this);
    m_closeBtn->setObjectName(QStringLiteral("closeBtn"));
    // The × is the mouse's way out: Enter belongs to the dialog's own default button and Escape
    // to the ×'s action, so it is never the default and never takes the Tab focus.
    m_closeBtn->setAutoDefault(false);
    m_closeBtn->setFocusPolicy(Qt::NoFocus);
    m_titleLabel = new QLabel(QStringLiteral("title"), this);
    m_titleLabel->setObjectName(QStringLiteral("titleLb"));
    m_titleLabel->setContentsMargins(6, 0, 0, 0);
    m_iconLabel = new QLabel(this);
    m_iconLabel->setScaledContents(true);

    auto* titleBox = new QHBoxLayout;
    titleBox->addWidget(m_iconLabel);
    titleBox->addWidget(m_titleLabel);
    titleBox->addWidget(m_closeBtn);
    titleBox->setContentsMargins(3, 3, 4, 1);
    titleBox->setSpacing(0);

    m_mainLayout = new QGridLayout;
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    m_mainLayout->setRowStretch(1, 1);
    m_mainLayout->addWidget(m_titleBorder, 0, 0, Qt::AlignVCenter);
    m_mainLayout->addLayout(titleBox, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    setLayout(m_mainLayout);

    m_helper = FramelessSetup::attach(this, titltHigh);

    setFixedSize(700, 700);
    m_iconLabel->hide();

    connect(m_closeBtn, &QPushButton::clicked, this, [this] { onClose(); });
}

void BaseDialog::setContentWidget(QWidget* widget)
{
    m_contentWidget = widget;
    if (widget) m_mainLayout->addWidget(widget, 1, 0);
}

void BaseDialog::setTitle(const QString& title, Qt::Alignment alignment)
{
    m_titleLabel->setText(title);
    m_titleLabel->setAlignment(alignment);
}

void BaseDialog::setTitleIcon(const QString& path)
{
    if (path.isEmpty()) return;
    m_iconLabel->setPixmap(QPixmap(path));
    m_iconLabel->setContentsMargins(8, 0, 0, 0);
    m_iconLabel->setFixedSize(23, 15);
    m_iconLabel->show();
}

void BaseDialog::SetTitleFontSize(const QString& styleSheet) { m_titleLabel->setStyleSheet(styleSheet); }

void BaseDialog::paintEvent(QPaintEvent*) { StylePaint::background(this); }

void BaseDialog::onClose() { close(); }

void BaseDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Its keys work before any click, whatever the window manager does with new windows; a
    // dialog that is no question (a notice beside the work) leaves the keyboard where it is.
    if (isModal()) activateWindow();
}

void BaseDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape does what the × does (a subclass's own close included), and nothing while
        // the × is disabled or hidden.
        if (m_closeBtn->isEnabled() && !m_closeBtn->isHidden()) onClose();
        return;
    }
    QDialog::keyPressEvent(event);
}
