#pragma once

#include <SarvikBLL/MarketTypes.h>

#include <QString>
#include <QWidget>

// Common base of the trading page's order tables (condition orders, today's orders and deals,
// history, positions): the three operations the table host calls on whichever table it shows,
// the trade-lock check every order action runs first, and the order-system result dialogs.
// GUI thread.
class AppTableBaseWidget : public QWidget {
    Q_OBJECT
public:
    explicit AppTableBaseWidget(QWidget* parent = nullptr);
    ~AppTableBaseWidget() override;

    // True (after asking the host for the trade login) while the trade account is logged out;
    // the caller then stops. Never waits.
    bool checkTradeLock();
    // "code.SHORTNAME", or the bare code for an option (kind 0x20000).
    static QString getCodeText(const QString& code, Market::Quote::Exchange exchange, int kind);
    static QString getCodeText(const QString& code, int exchange, int kind)
    {
        return getCodeText(code, static_cast<Market::Quote::Exchange>(exchange), kind);
    }
    // Modal message: the order system's text of a code >= 0, otherwise `text` (shown plain).
    static int showResultInfo(int code, const QString& title, const QString& text, bool hideCheck, bool hideCancel);
    // The body showResultInfo shows for a code.
    static QString resultText(int code, const QString& text);
    // Result of a condition-order cancel call; nothing for -99999.
    static void showCondResultInfo(int code, const QString& title, bool hideCheck, bool hideCancel);
    // A tool tip that shows an outside text as it is: text that Qt would take for rich text
    // is escaped inside a rich-text wrapper, other text stays plain.
    static QString plainToolTip(const QString& text);
    // The text that follows "464:   " for a condition-order result code.
    static QString condResultText(int code);

public slots:
    virtual void clearSelectState() = 0;
    virtual void clearTableData() = 0;
    virtual void reqTableData();

signals:
    void sigUnLockTrade();
};
