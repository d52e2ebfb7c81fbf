#pragma once

// The entry operations that the price entry and the step-button entry both offer, forwarded
// to their QLineEdit. Included inside those class bodies.
#define SARVIK_LINE_ENTRY_ACCESS(entry)                                   \
    QLineEdit* getPLineEdit() const { return entry; }                     \
    void setLText(const QString& text) { entry->setText(text); }          \
    QString getLText() const { return entry->text(); }                    \
    void clearLine() { entry->clear(); }                                  \
    void selectLAll() { entry->selectAll(); }                             \
    void setLFocus() { entry->setFocus(); }                               \
    void clearLFocus() { entry->clearFocus(); }                           \
    bool hasLFocus() const { return entry->hasFocus(); }
