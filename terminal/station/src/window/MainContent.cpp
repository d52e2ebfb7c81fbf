#include "window/MainContent.h"

#include "window/FrameMessage.h"

#include <SarvikBLL/FrameContainerBase.h>

#include <QGridLayout>
#include <QStackedWidget>

MainContent::MainContent(QWidget* parent)
    : FrameBaseWidget(parent, false)
    , m_stack(new QStackedWidget(this))
    , m_layout(new QGridLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_stack, 0, 0);
}

MainContent::~MainContent() = default;

void MainContent::addPage(QWidget* page)
{
    m_stack->addWidget(page);
}

QWidget* MainContent::pageHost() const
{
    return m_stack;
}

void MainContent::setCurrentPage(QWidget* page)
{
    m_stack->setCurrentWidget(page);
}

void MainContent::switchPage(QWidget* page)
{
    // An empty stack has nothing to deactivate.
    if (auto* current = qobject_cast<FrameBaseWidget*>(m_stack->currentWidget())) current->SetActivate(false);
    m_stack->setCurrentWidget(page);
    if (auto* next = qobject_cast<FrameBaseWidget*>(page)) next->SetActivate(true);
}

QWidget* MainContent::currentPage() const
{
    return m_stack->currentWidget();
}

int MainContent::pageCount() const
{
    return m_stack->count();
}

void MainContent::sendScaleChanged()
{
    SendSimpleMessage(FrameMessage::make(FrameMessage::ScaleChanged));
}

void MainContent::ReceiveSimpleMessage(const QVariant& message)
{
    // An unreadable message is ignored rather than taken as "open the settings window".
    int value = -1;
    if (!FrameMessage::read(message, value)) return;
    switch (value) {
    case FrameMessage::OpenSettings:
        emit SigSet();
        break;
    case FrameMessage::RestoreWindow:
        emit SigDoubleClick();
        break;
    case FrameMessage::MinimumWidth:
        emit sigMiniWidth();
        break;
    default:
        break;
    }
}
