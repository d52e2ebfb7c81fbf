#include "app/ContactWindow.h"

#include "window/WindowResources.h"

#include <SarvikBLL/SystemSingleton.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QLabel>
#include <QPixmap>

namespace {

QLabel* icon(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(QPixmap(QStringLiteral(":/Images/menu/telephone.png")).scaled(48, 48));
    label->setFixedSize(48, 48);
    label->setScaledContents(true);
    return label;
}

QLabel* text(QWidget* parent, const QString& value, const QString& style)
{
    auto* label = new QLabel(value, parent);
    label->setStyleSheet(style);
    label->adjustSize();
    return label;
}

} // namespace

ContactWindow::ContactWindow()
{
    initWindowResources();
    const int size = ScreensDpi::getInstance().getFontsize();
    const QString caption = QStringLiteral("font-size:%0px;color:#d8dfeb").arg(size);
    const QString number = QStringLiteral("font-size:%0px;color:#3183ad").arg(size + 2);
    SystemSingleton* system = SystemSingleton::getInstance();
    m_firstIcon = icon(this);
    m_firstCaption = text(this, LTranslater::getTranstext(211), caption);
    m_firstNumber = text(this, system->getCHPhone(), number);
    m_secondIcon = icon(this);
    m_secondCaption = text(this, LTranslater::getTranstext(212), caption);
    m_secondNumber = text(this, system->getHKPhone(), number);
}

void ContactWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_firstIcon->move(16, 20);
    m_firstCaption->move(m_firstIcon->width() + 32, 16);
    m_firstNumber->move(m_firstIcon->width() + 32, 48);
    m_secondIcon->move(16, 100);
    m_secondCaption->move(m_secondIcon->width() + 32, 96);
    m_secondNumber->move(m_secondIcon->width() + 32, 128);
}
