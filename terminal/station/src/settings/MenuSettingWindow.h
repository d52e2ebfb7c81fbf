#pragma once

#include <SarvikChartLib/BaseDialog.h>

#include <QVector>

class LayoutSetting;
class LoginSetting;
class QFrame;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QStackedWidget;
class SafetySetting;
class TradeSetting;

// The terminal's modal settings dialog: a column of six choices on the left (four pages and
// two actions), the chosen page on the right, and one save button that writes every page's
// settings and closes. Closing any other way saves nothing. The two actions (log upload, user
// page) and the lock page's password link leave the dialog open with what was typed, and say
// when they could not do their work. Made for one use with no parent; GUI thread.
class MenuSettingWindow : public BaseDialog {
    Q_OBJECT
public:
    enum Page { GeneralPage = 0, TradePage = 1, LayoutPage = 2, LockPage = 3 };

    explicit MenuSettingWindow(int page = GeneralPage);
    ~MenuSettingWindow() override;

    // The address of the user web page: the downloaded configuration's user page, else
    // "/torvex_fe/user" on the maker's web page host, which is "Setting"/"WebPageHost" of the
    // application ini ("https://www.torvex.com" when unset).
    static QString userPageUrl();

    int currentPage() const;
    QRadioButton* choiceButton(int index) const { return m_choices.value(index); }
    QPushButton* saveButton() const { return m_save; }
    LoginSetting* generalPage() const { return m_general; }
    TradeSetting* tradePage() const { return m_trade; }
    LayoutSetting* layoutPage() const { return m_layout; }
    SafetySetting* lockPage() const { return m_lock; }

signals:
    void SendWidgetNum(int page);
    void sigRestore();
    void sigLanguage(int code);
    void sigUpdatePosition(bool showClear);

public slots:
    void SlotCLoseWindow();
    void SlotSaveData();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPage(int page);
    void keepPageChoice();
    void startLogShipper();
    void openUserPage();

    QVector<QRadioButton*> m_choices;
    QPushButton* m_save;
    QFrame* m_horizontalLine;
    QFrame* m_verticalLine;
    LoginSetting* m_general;
    TradeSetting* m_trade;
    LayoutSetting* m_layout;
    SafetySetting* m_lock;
    QScrollArea* m_tradeArea;
    QStackedWidget* m_stack;
    int m_initialPage;
};
