#pragma once

#include <QLocale>
#include <QMap>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class TitleBar;

// The window shown after the terminal crashed: the message, restart and cancel.
class CrashReporter : public QWidget {
    Q_OBJECT
public:
    // Starts a program detached; true when it started. Tests replace it.
    using Starter = std::function<bool(const QString& program, const QString& workingDir)>;

    // GUI thread. The terminal's folder is this program's own; its language files lie in
    // its "Language" folder.
    explicit CrashReporter(QWidget* parent = nullptr);
    CrashReporter(const QString& programDir, QWidget* parent);

    void setStarter(Starter starter) { m_starter = std::move(starter); }

    QString text(int number) const { return m_texts.value(number); }
    QString terminalProgram() const;

    // 1 English, anything else simplified Chinese: the "lan" of [Language] in the ini when
    // present, else the system language. Any thread.
    static int chooseLanguage(const QString& appIni, QLocale::Language systemLanguage);
    static QString languageFile(int language);
    // "app.ini" where the terminal keeps it.
    static QString appIniPath();
    // The texts the window uses from a language file's [Text] group; missing ones are empty.
    static QMap<int, QString> readTexts(const QString& file);

public slots:
    void restart();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Escape cancels; Enter presses the focused button, Restart when no button has the focus.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Fixes the button at 30 high and at least 60 wide, wide enough for its text in its own
    // (style sheet) font; the width.
    static int fitWidth(QPushButton* button);

    QString m_programDir;
    QMap<int, QString> m_texts;
    TitleBar* m_titleBar = nullptr;
    QLabel* m_msgLb = nullptr;
    QPushButton* m_restartBtn = nullptr;
    QPushButton* m_cancelBtn = nullptr;
    Starter m_starter;
};
