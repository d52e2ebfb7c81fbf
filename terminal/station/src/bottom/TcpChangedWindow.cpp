#include "bottom/TcpChangedWindow.h"

#include <SarvikChartLib/LoadingControle.h>
#include <SarvikChartLib/ShieldKeyFilter.h>

#include <SharedGlobals/LTranslater.h>

#include <QPainter>
#include <QTimer>

TcpChangedWindow::TcpChangedWindow()
    : QDialog(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_overlay(new LoadingControle(this)),
      m_limit(new QTimer(this))
{
    setFixedSize(150, 150);
    installEventFilter(new ShieldKeyFilter(Qt::Key_Escape, this));
    m_overlay->setText(LTranslater::getTranstext(94));
    m_limit->setSingleShot(true);
    connect(m_limit, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        reject();
    });
    connect(m_overlay, &LoadingControle::SigCancel, this, &QDialog::reject);
}

int TcpChangedWindow::exec()
{
    // The cancel button stays visible (the overlay hides it at construction).
    if (QWidget* cancel = m_overlay->findChild<QWidget*>(QStringLiteral("redFlatteningBtn"))) cancel->show();
    m_timedOut = false;
    if (m_limitMs > 0) m_limit->start(m_limitMs);
    const int result = QDialog::exec();
    m_limit->stop();
    return result;
}

void TcpChangedWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(33, 36, 42));
    painter.drawRect(rect());
    painter.restore();
}

void TcpChangedWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    m_overlay->setGeometry(0, 0, width(), height());
}
