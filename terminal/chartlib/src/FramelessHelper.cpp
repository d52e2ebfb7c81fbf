#include <SarvikChartLib/FramelessHelper.h>

#include <SarvikChartLib/CursorPosCalculator.h>
#include <SarvikChartLib/FramelessHelperPrivate.h>
#include <SarvikChartLib/WidgetData.h>

#include <QEvent>
#include <QWidget>

FramelessHelper::FramelessHelper(QObject* parent) : QObject(parent), d(new FramelessHelperPrivate)
{
    d->m_bWidgetMovable = true;
    d->m_bWidgetResizable = true;
    d->m_bRubberBandOnResize = false;
    d->m_bRubberBandOnMove = false;
    d->m_nTitleHeight = CursorPosCalculator::m_nTitleHeight;
}

FramelessHelper::~FramelessHelper()
{
    for (auto it = d->m_widgetDataHash.begin(); it != d->m_widgetDataHash.end(); ++it) {
        if (it.key()) it.key()->removeEventFilter(this);
        delete it.value();
    }
    d->m_widgetDataHash.clear();
    delete d;
}

void FramelessHelper::activateOn(QWidget* w)
{
    if (!w || d->m_widgetDataHash.contains(w)) return;
    d->m_widgetDataHash.insert(w, new WidgetData(d, w));
    w->installEventFilter(this);
    // A widget that goes before its helper must not leave a dangling entry behind.
    connect(w, &QObject::destroyed, this, [this, w] {
        if (WidgetData* data = d->m_widgetDataHash.take(w)) {
            data->detach();
            delete data;
        }
    });
}

void FramelessHelper::removeFrom(QWidget* w)
{
    WidgetData* data = d->m_widgetDataHash.take(w);
    if (!data) return;
    w->removeEventFilter(this);
    disconnect(w, &QObject::destroyed, this, nullptr);
    delete data;
}

void FramelessHelper::setWidgetMovable(bool movable) { d->m_bWidgetMovable = movable; }
void FramelessHelper::setWidgetResizable(bool resizable) { d->m_bWidgetResizable = resizable; }

void FramelessHelper::setRubberBandOnMove(bool movable)
{
    d->m_bRubberBandOnMove = movable;
    for (WidgetData* data : qAsConst(d->m_widgetDataHash)) data->updateRubberBandStatus();
}

void FramelessHelper::setRubberBandOnResize(bool resizable)
{
    d->m_bRubberBandOnResize = resizable;
    for (WidgetData* data : qAsConst(d->m_widgetDataHash)) data->updateRubberBandStatus();
}

void FramelessHelper::setBorderWidth(unsigned int width)
{
    if (width > 0) CursorPosCalculator::m_nBorderWidth = static_cast<int>(width);
}

void FramelessHelper::setTitleHeight(unsigned int height)
{
    if (height > 0) d->m_nTitleHeight = static_cast<int>(height);
}

bool FramelessHelper::widgetMovable() { return d->m_bWidgetMovable; }
bool FramelessHelper::widgetResizable() { return d->m_bWidgetResizable; }
bool FramelessHelper::rubberBandOnMove() { return d->m_bRubberBandOnMove; }
bool FramelessHelper::rubberBandOnResisze() { return d->m_bRubberBandOnResize; }
unsigned int FramelessHelper::borderWidth() { return static_cast<unsigned int>(CursorPosCalculator::m_nBorderWidth); }
unsigned int FramelessHelper::titleHeight() { return static_cast<unsigned int>(d->m_nTitleHeight); }

bool FramelessHelper::eventFilter(QObject* obj, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Leave: {
        QWidget* w = obj->isWidgetType() ? static_cast<QWidget*>(obj) : nullptr;
        WidgetData* data = w ? d->m_widgetDataHash.value(w) : nullptr;
        if (data) {
            data->handleWidgetEvent(event);
            return true;
        }
        break;
    }
    default: break;
    }
    return QObject::eventFilter(obj, event);
}
