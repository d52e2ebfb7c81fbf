#pragma once

class QMessageBox;
class QString;
class QWidget;

// The notice that no web browser could open a page: its address, selectable to open by hand, and
// an OK button in the interface's language and the skin's notice style. GUI thread.
class NoBrowserNotice {
public:
    // Shows the notice (not modal, deleted on close) as a child of `parent` and returns it.
    static QMessageBox* show(QWidget* parent, const QString& objectName, const QString& title, const QString& text);
};
