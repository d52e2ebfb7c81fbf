#pragma once

#include "pages/PlaceholderPage.h"

// Stand-in for the single-stock page (module 3).
class SarvikSignalStock : public PlaceholderPage {
    Q_OBJECT
public:
    SarvikSignalStock(QWidget* parent, bool active);
    int usTradeStateChanges() const { return m_usTradeStateChanges; }

public slots:
    void slotUsTradeStateChange() { ++m_usTradeStateChanges; }

private:
    int m_usTradeStateChanges = 0;
};
