#pragma once

#include "pages/PlaceholderPage.h"

// Stand-in for the trading page (module 10): the operations the main window and its menus
// call, with counters the shell's tests read. savePsize saves the main window's geometry as
// the real page does.
class SarvikAppTrading : public PlaceholderPage {
    Q_OBJECT
public:
    SarvikAppTrading(QWidget* parent, bool active);

    void SetSetting() { ++m_settingReads; }
    void reStore() { ++m_restores; }
    // Saves the main window's geometry under "Sarvikmain"/"main" of the position ini.
    void savePsize();
    void showMessage() { ++m_messagesShown; }

    int settingReads() const { return m_settingReads; }
    int restores() const { return m_restores; }
    int messagesShown() const { return m_messagesShown; }
    int usTradeStateChanges() const { return m_usTradeStateChanges; }
    int sizeSaves() const { return m_sizeSaves; }

public slots:
    void slotUsTradeStateChange() { ++m_usTradeStateChanges; }

signals:
    void sigUpdatePosition(bool changeState);

private:
    int m_settingReads = 0;
    int m_restores = 0;
    int m_messagesShown = 0;
    int m_usTradeStateChanges = 0;
    int m_sizeSaves = 0;
};
