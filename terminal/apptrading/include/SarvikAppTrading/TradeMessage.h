#pragma once

#include <SarvikAppTrading/SarvikAppTradingExport.h>
#include <SarvikChartLib/BaseDialog.h>

#include <QFont>
#include <QList>
#include <QSet>
#include <QString>

class QCheckBox;
class QPushButton;

// The modal confirmation of an order, an order change, a condition order, a cancellation or a
// lending order: the caller's formatted lines painted as a two-column form, with OK, Cancel
// and a do-not-ask-again box. GUI thread.
class SARVIKAPPTRADING_API TradeMessage : public BaseDialog {
    Q_OBJECT
public:
    static const int hmargin = 5;
    static const int m_h = 45;

    explicit TradeMessage(QString title, QWidget* parent = nullptr);
    ~TradeMessage() override;

    void SetPaintValue(const QList<QString>& lines, int kind);
    void HideCheckBox();

    // What the form shows, for the owner's checks.
    QString amountText() const { return m_amountText; }
    bool hasAmountRow() const { return m_amountRow; }
    const QList<QString>& notes() const { return m_notes; }
    QPushButton* okButton() const { return m_okBtn; }
    QPushButton* cancelButton() const { return m_cancelBtn; }
    QCheckBox* checkBox() const { return m_checkBox; }

signals:
    void SigCheck(bool value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void onClose() override;

private:
    void drawTrade(QPainter& painter);
    void drawLoanStock(QPainter& painter);
    void confirm();
    bool handleKey(QEvent* event);
    // The line at index i, or "--" for a list too short for the layout.
    QString line(int i) const;

    QCheckBox* m_checkBox;
    QPushButton* m_okBtn;
    QPushButton* m_cancelBtn;
    QList<QString> m_lines;
    QFont m_smallFont;
    QFont m_largeFont;
    QList<QString> m_notes;
    double m_rate = 1.0;
    int m_margin = 30;
    int m_language = 0;
    bool m_conditionMode = false;
    int m_kind = 0;
    bool m_amountRow = false;
    QString m_amountText;
    // Keys pressed while the dialog was shown; only their release confirms.
    QSet<int> m_armedKeys;
};
