#include <SarvikLoglinDilog/QStatement.h>

#include <SharedGlobals/LTranslater.h>

#include <QPushButton>

QStatement::QStatement(bool okOnly, QWidget* parent) : QWidget(parent), m_okOnly(okOnly)
{
    m_ok = new QPushButton(LTranslater::getTranstext(12), this);
    m_ok->setObjectName(QStringLiteral("okBtn"));
    m_ok->setFixedSize(50, 30);
    m_ok->setDefault(true);
    m_ok->setFocus();
    m_cancel = new QPushButton(LTranslater::getTranstext(7), this);
    m_cancel->setObjectName(QStringLiteral("okBtn"));
    m_cancel->setFixedSize(50, 30);
    connect(m_ok, &QPushButton::clicked, this, &QStatement::ptnOK);
    connect(m_cancel, &QPushButton::clicked, this, &QStatement::ptnCANCLE);
}

void QStatement::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int y = height() - m_ok->height() - 15;
    if (m_okOnly) {
        m_ok->move((width() - m_ok->width()) / 2, y);
        m_cancel->hide();
    } else {
        m_cancel->move(width() - m_cancel->width() - 10, y);
        m_ok->move(width() - 2 * m_ok->width() - 20, y);
    }
}
