#pragma once

#include <SarvikLoglinDilog/Export.h>

#include <SarvikCommon/LinkModel.h>

#include <QVector>
#include <QWidget>

class ComboBoxMouseLeftButtonDownFilter;
class LabelComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QThread;
class SettingController;

// The server-line page of the login dialog: the quote-server lines with their states, the
// stored line marked; OK makes the chosen line the quote server. Its worker loads the
// configuration files once, on a thread of its own. GUI thread.
class SARVIKLOGLINDILOG_API LoginSettingWidget : public QWidget {
    Q_OBJECT
public:
    explicit LoginSettingWidget(QWidget* parent = nullptr);
    ~LoginSettingWidget() override;

    QString currentLinkName() const { return m_currentLinkName; }
    LabelComboBox* combo() const { return m_combo; }
    QListWidget* lineList() const { return m_list; }
    QPushButton* okButton() const { return m_okBtn; }
    QPushButton* cancelButton() const { return m_cancelBtn; }

signals:
    void sendClose();
    void sendMin();
    void sendOkOrCancal();
    void sendLoadFile();
    void sigFileCommplate();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openFromField();
    void onFilled(bool downloaded);
    void addRows(const QVector<LinkModel>& lines, bool fallbackToFirst);
    void onPick(const QString& name, const QString& address);
    void onOk();
    void onCancel();
    void onLinkChanged(QVector<LinkModel> lines);
    QString storedLinkName() const;

    QLabel* m_title;
    QPushButton* m_closeBtn;
    QPushButton* m_okBtn;
    QPushButton* m_cancelBtn;
    LabelComboBox* m_combo;
    SettingController* m_controller;
    QThread* m_thread;
    ComboBoxMouseLeftButtonDownFilter* m_filter;
    QString m_currentLinkName;
    QListWidget* m_list = nullptr;
    // The list was opened by a press in the line's field: the release of that same click is
    // the popup's to ignore.
    bool m_openedByPress = false;
};
