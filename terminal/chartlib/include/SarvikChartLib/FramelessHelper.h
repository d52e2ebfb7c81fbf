#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QObject>

class FramelessHelperPrivate;
class QWidget;

// Moves frameless top-level widgets by their title area and resizes them by their edges,
// from the widgets' own mouse and hover events. The switches and the title height belong to
// the helper and apply to every widget it watches; the border width is process-wide.
// GUI thread.
class SARVIKCHARTLIB_API FramelessHelper : public QObject {
    Q_OBJECT
public:
    explicit FramelessHelper(QObject* parent = nullptr);
    ~FramelessHelper() override;

    void activateOn(QWidget* topLevelWidget);
    void removeFrom(QWidget* topLevelWidget);
    void setWidgetMovable(bool movable);
    void setWidgetResizable(bool resizable);
    void setRubberBandOnMove(bool movable);
    void setRubberBandOnResize(bool resizable);
    // 0 leaves the value unchanged.
    void setBorderWidth(unsigned int width);
    void setTitleHeight(unsigned int height);

    bool widgetMovable();
    bool widgetResizable();
    bool rubberBandOnMove();
    bool rubberBandOnResisze();
    unsigned int borderWidth();
    unsigned int titleHeight();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    FramelessHelperPrivate* d;
};
