#include <SarvikLoglinDilog/QDutyStatement.h>

#include <SarvikLoglinDilog/QStatement.h>

#include <SharedGlobals/LTranslater.h>

QDutyStatement::QDutyStatement(bool okOnly, QWidget* parent) : BaseDialog(parent), m_okOnly(okOnly)
{
    setTitle(LTranslater::getTranstext(201), Qt::AlignVCenter);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(756, 550);
    m_content = new QStatement(okOnly);
    setContentWidget(m_content);
    connect(m_content, &QStatement::ptnOK, this, &QDialog::accept);
    connect(m_content, &QStatement::ptnCANCLE, this, &QDialog::reject);
}
