#pragma once

#include <SarvikChartLib/BaseWindow.h>

#include <SarvikBLL/StockSearch.h>

class CompleterLine;
struct CompleterStock;
class GroupTimerWidget;

// The four-chart time-share window; Escape hides it with its charts as they are. A code typed
// in the window goes to its own entry and fills the active chart: the terminal's stock search
// (whose choice would also switch the main window's page) stays closed while the window is
// the active one. GUI thread.
class GroupTimerWindow : public BaseWindow {
    Q_OBJECT
public:
    GroupTimerWindow();

    void setStock(const StockSearch& stock);
    GroupTimerWidget* group() const { return groupWidget; }
    CompleterLine* codeEntry() const { return entry; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openEntry(const QString& typed);
    void closeEntry();
    void entryChosen(const CompleterStock& stock);
    void keepOwnKeys(bool own);

    GroupTimerWidget* groupWidget;
    CompleterLine* entry = nullptr;
};
