#pragma once

class QMessageBox;
class QString;
class QStringList;
class QWidget;

// A short non-modal notice over a window of the shell, saying what an action did when it
// could not do what the user asked (no browser, no log upload program). Its OK button carries
// the interface's own word. GUI thread.
class ShellNotice {
public:
    // Shown at once; deletes itself when closed. Found by the object name given.
    static QMessageBox* show(QWidget* parent, const QString& text, const char* objectName);
    // The text with "%1", "%2"... filled in; values it has no place for follow it, so that a
    // language file missing a place still shows them (and Qt warns of nothing).
    static QString fill(const QString& text, const QStringList& values);
};
