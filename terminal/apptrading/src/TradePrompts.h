#pragma once

#include <SarvikBLL/ReadLocalDataBase.h>

#include <QList>
#include <QPoint>
#include <QString>

class QDialog;
class QWidget;

// The prompts that can set the user's do-not-ask flags (a plain message and the order
// confirmation) and the one-time risk warnings of auction, market and grey-market orders.
// The flags themselves live in the business library's ReadLocalDataBase. GUI thread.
class TradePrompts {
public:
    using DataName = ReadLocalDataBase::DataName;

    // A message with a do-not-ask box; 1 after OK, 0 otherwise.
    static int DataBase(DataName name, const QString& title, const QString& text, bool hideCancel, QWidget* parent);
    // The order confirmation, opened where the previous one was closed (or at `point`).
    static int DataBase(DataName name, const QString& title, const QPoint& point, QList<QString>& lines);
    // The confirmation with a layout kind (1 the lending order), always opened at `point`.
    static int DataBaseNew(DataName name, const QString& title, const QPoint& point, QList<QString>& lines, int kind);
    // True when the risk warning named in `kind` ("HK", "US", "AP") was accepted, now or
    // before; false when the user declined it now.
    static bool TradeCue(const QString& kind, QWidget* parent);
    static bool TradeCue(const QString& kind, QWidget* parent, const QString& userIni);
    // The warning text of a kind; empty for none of the three.
    static QString warningText(const QString& kind);

    // The question before a request goes again while one alike has no answer yet: Continue
    // (text 961) or Cancel (text 7); true for Continue. One of the open trade questions.
    static bool askRepeat(const QString& title, const QString& text, QWidget* parent);
    // Runs a question box (modal) as one of the open trade questions; its exec answer.
    static int execQuestion(QDialog& box);
    // The trade account was locked or logged out: every open trade question is closed as
    // declined, so that nothing a trader left open is sent by a later OK.
    static void closeOpenQuestions();

    static QPoint s_lastPosition;
};
