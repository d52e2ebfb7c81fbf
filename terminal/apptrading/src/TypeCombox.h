#pragma once

#include <SarvikChartLib/BaseStyleWidget.h>

#include <QMap>
#include <QPair>

#include <functional>

class AccountItem;
class QLabel;
class QListWidget;
class QPushButton;

// The ticket's order-kind chooser: a head with the chosen kind and a list that unfolds inside
// the widget. Each entry pairs a text with an order kind. GUI thread.
class TypeCombox : public BaseStyleWidget {
    Q_OBJECT
public:
    explicit TypeCombox(QWidget* parent = nullptr);

    void addKind(const QString& text, int kind, bool hint);
    void addItem(const QString& text) { addKind(text, 19, false, false); }
    void clearItems();
    int currentKind() const;
    int currentIndex() const;
    QString currentText() const;
    int findText(const QString& text) const;
    AccountItem* itemWidget(int index) const;
    void selectIndex(int index);
    void setCurrentText(const QString& text);
    void openList();
    void closeList();
    void toggleList(bool guardOff);
    void setButtonEnabled(bool enabled);
    bool isButtonEnabled() const;
    void setFontSize(int px);
    void setHintText(const QString& text);
    void setHintVisible(bool hide);
    bool isOpen() const { return m_open; }
    bool isHintShown() const;
    int highlighted() const { return m_currentIndex; }
    QListWidget* list() const { return m_list; }
    QPushButton* arrowButton() const { return m_button; }
    // The one-line head, which keeps its height while the list below it is unfolded.
    int headHeight() const;

    // Clock in milliseconds and the delays after opening and after a focus loss; tests pin them.
    std::function<qint64()> nowMs;
    int focusGuardMs = 100;
    int reopenGuardMs = 350;

signals:
    void sigTextChanged(QString text);
    void sigTooltip();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void addKind(const QString& text, int kind, bool hint, bool showHint);
    void onButtonClicked();
    void onItemChosen(const QString& text, bool noHint);
    void highlight(int index);
    void showEntry(const QString& text, int index, bool hint);

    QMap<QString, QPair<int, int>> m_items;
    QWidget* m_head;
    QLabel* m_label;
    QLabel* m_hintIcon;
    QPushButton* m_button;
    QListWidget* m_list;
    qint64 m_openTime = 0;
    int m_currentIndex = 0;
    int m_fontSize = 12;
    bool m_open = false;
    bool m_justClosed = false;
    bool m_noFocusGuard = true;
    QString m_hintText;
};
