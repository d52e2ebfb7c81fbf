#include <SarvikChartLib/CoverWidget.h>

#include <QKeyEvent>
#include <QScreen>

CoverWidget::CoverWidget(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setWindowOpacity(0.4);
    if (QScreen* s = screen()) resize(s->availableGeometry().size());
}

void CoverWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) close();
    QWidget::keyPressEvent(event);
}
