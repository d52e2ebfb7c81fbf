#pragma once

#include <SarvikChartLib/BaseDialog.h>

#include <QColor>
#include <QFont>
#include <QRect>
#include <QUrl>
#include <QVector>

#include <functional>
#include <utility>

class QCheckBox;
class QLabel;
class QPushButton;

// The terminal's modal message box: a title, a message wrapped to a fixed width (or one
// centred line under the special title 494), a confirm button, an optional cancel button and
// an optional check box. The message colour comes from the skin ("qproperty-messageColor";
// white when the skin names none). GUI thread.
class SARVIKCHARTLIB_API MessageDialog : public BaseDialog {
    Q_OBJECT
    Q_PROPERTY(QColor messageColor READ messageColor WRITE setMessageColor)
public:
    MessageDialog(const QString& title, bool hideCheckBox, bool hideCancel, QWidget* parent = nullptr);

    void SetSizeFont(const QString& text, int fontSize);
    void SetBtnText(const QString& confirmText, const QString& cancelText);
    void SetBtnText();
    void setAnPan();

    // Host names of the broker's pages; the pages always open over HTTPS.
    static void setOpenAccountHost(const QString& host);
    static void setRiskHost(const QString& host);
    // The account-opening page's whole address, as the service's configuration names it; it
    // takes the place of the host's "/open" page while set (an empty address clears it).
    static void setOpenAccountUrl(const QUrl& url);
    static QUrl openAccountUrl();
    static QUrl riskUrl();
    // Opens a page in the desktop's browser; tests replace it.
    static void setUrlOpener(std::function<bool(const QUrl&)> opener);

    const QVector<std::pair<QRect, QString>>& textRuns() const { return m_runs; }
    bool isCentred() const { return m_centred; }

    QColor messageColor() const { return m_messageColor; }
    void setMessageColor(const QColor& color);

    static const int m_maxwidth = 300;
    static const int m_hmargin = 20;
    static const int m_vmargin = 15;
    static const int m_fontvmargin = 5;

signals:
    void sigCheckedChanged(bool check);
    void SigReboot();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

protected slots:
    void onClose() override;

private:
    void layoutCentred(const QString& text, int fontSize);
    void layoutWrapped(const QString& text, int fontSize);

    QFont m_font;
    QPushButton* m_confirmBtn;
    QPushButton* m_cancelBtn;
    QCheckBox* m_checkBox;
    QVector<std::pair<QRect, QString>> m_runs;
    bool m_centred;
    double m_scale = 1.0;
    QString m_message;
    QColor m_messageColor = Qt::white;
    QLabel* m_question = nullptr;
};

// Builds a MessageDialog, sizes it and runs it modally: 1 for confirm, 0 otherwise. The dialog
// deletes itself when it closes.
SARVIKCHARTLIB_API int showInfo(const QString& title, const QString& text, int fontSize, bool hideCheckBox,
                                bool hideCancel, QWidget* parent);
