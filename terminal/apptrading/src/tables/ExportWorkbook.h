#pragma once

#include <QString>

#include <memory>

class QWidget;
struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// One Excel workbook of a trading table, written on a pool thread. The workbook goes to a
// hidden temporary file in the chosen folder and takes its real name only after it was written
// completely, so a failed save never leaves a half file, and a name already taken (two exports
// in one second) is never replaced: the next free "_2", "_3", ... is used instead.
// One object per job; any thread, but one at a time.
class ExportWorkbook {
public:
    ExportWorkbook();
    ~ExportWorkbook();
    ExportWorkbook(const ExportWorkbook&) = delete;
    ExportWorkbook& operator=(const ExportWorkbook&) = delete;

    // Opens the workbook with its one worksheet ("Sheet1") in `directory`; false when the
    // folder does not exist.
    bool begin(const QString& directory);

    // Cells by 0-based row and column. A text is always a text cell, also when it starts
    // with "=" (never a formula); an empty text still makes the cell.
    void text(int row, int column, const QString& value);
    void number(int row, int column, double value);

    // Writes the file and gives it the name `stem` + `suffix` in the folder (or `stem` +
    // "_N" + `suffix` when taken). Returns the final path, or an empty text when the file
    // could not be written; nothing is left behind then.
    QString commit(const QString& stem, const QString& suffix);

    // "yyyyMMddhhmmss" of the local time now: the stem of an export file.
    static QString timeStem();

    // The folder dialog of an export: it opens in the folder of the last export (this run's,
    // else the one kept in `userIni`), else in the user's documents, never in the working
    // folder, which is often the program's own. The folder picked is returned and kept;
    // an empty text when the dialog is cancelled.
    static QString chooseFolder(QWidget* parent, const QString& userIni);

private:
    void discard();

    QString m_directory;
    QString m_tempPath;
    QByteArray m_tempPathBytes;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_plain = nullptr;
    bool m_failed = false;
};
