#pragma once

#include <SharedGlobals/Export.h>

#include <QObject>
#include <QPair>

// The process-wide screen scale: index 0 is 100 %, each further index a larger step.
// GUI thread.
class SHAREDGLOBALS_API ScreensDpi : public QObject {
    Q_OBJECT
public:
    static ScreensDpi& getInstance();

    // Takes the step nearest to the primary screen's logical DPI (96 DPI is 100 %). Once, before
    // the first window is built; without a screen (no GUI application) the step stays as it is.
    void init();
    // The step a logical DPI gives (96 → 0, 120 → 1, 144 → 2, ...), clamped to the steps offered.
    static int indexForDpi(double logicalDpi);

    int getCurrentIndex() const;
    void setCurrentIndex(int index);

    // Base font pixel size; always positive.
    int getFontsize() const;
    int getFontsize(int index) const;

    // Scale rate, 1.0 at 100 %; always above 0.
    double getRealRate() const;
    double getRealRate(int index) const;
    // The display scale the bottom bar multiplies its sizes by (the current step's rate).
    double getNewRate() const;
    // New rate over old after the last change of step (1 before any change): what the pages
    // multiply the sizes they keep by when the scale changes.
    double getScaleRatio() const;

    // The screen the main window is on, and the window's minimum size at the current scale.
    int getCurrentScreen() const { return m_screen; }
    void setCurrentScreen(int screen) { m_screen = screen; }
    void setMinwidth(int width) { m_minWidth = width; }
    void setMinheiht(int height) { m_minHeight = height; }
    QPair<int, int> getMinsize() const { return qMakePair(m_minWidth, m_minHeight); }

signals:
    // A screen's logical DPI changed; the main window emits it and relays it to the pages.
    void dpiChanged(double dpi, int screen);

private:
    ScreensDpi() = default;
    int m_index = 0;
    int m_previousIndex = 0;
    int m_screen = 0;
    int m_minWidth = 0;
    int m_minHeight = 0;
};
