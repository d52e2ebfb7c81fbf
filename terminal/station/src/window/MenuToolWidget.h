#pragma once

#include <QWidget>

#include <functional>

class MenuSettingWindow;

// The small pop-up over the menu bar's settings button: open the settings window, switch
// the user, or close the program. GUI thread.
class MenuToolWidget : public QWidget {
    Q_OBJECT
public:
    explicit MenuToolWidget(QWidget* parent = nullptr);
    ~MenuToolWidget() override;

    // Runs the settings window modally on `page` (0: the page last shown), then emits SigSet.
    void openSettings(int page);
    int lastSettingsPage() const { return m_lastSettingsPage; }
    // Runs the settings window in place of its modal exec (tests drive it without a loop).
    void setSettingsRunner(std::function<void(MenuSettingWindow&)> run) { m_settingsRunner = std::move(run); }

signals:
    void SigClose();
    void SigSet();
    void sigReboot(int code);
    void sigRestore();
    void sigUpdatePosition(bool changeState);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_lastSettingsPage = 0;
    std::function<void(MenuSettingWindow&)> m_settingsRunner;
};
