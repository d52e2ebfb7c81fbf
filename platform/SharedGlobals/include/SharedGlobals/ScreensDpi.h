#pragma once

#include <SharedGlobals/Export.h>

// The process-wide screen scale: index 0 is 100 %, each further index a larger step.
// GUI thread.
class SHAREDGLOBALS_API ScreensDpi {
public:
    static ScreensDpi& getInstance();

    int getCurrentIndex() const;
    void setCurrentIndex(int index);

    // Base font pixel size; always positive.
    int getFontsize() const;
    int getFontsize(int index) const;

    // Scale rate, 1.0 at 100 %; always above 0.
    double getRealRate() const;
    double getRealRate(int index) const;

private:
    ScreensDpi() = default;
    int m_index = 0;
};
