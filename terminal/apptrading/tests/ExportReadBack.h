#pragma once
// Reads an exported workbook back through openpyxl (the script next to this file), so the
// tests see the file as another program does, not as the writer meant it.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

struct ReadBackSheet {
    bool ok = false;
    QStringList sheets;
    int columns = 0;
    QJsonArray rows;

    // Type ("int", "float", "str", "none") of the 1-based cell, or "" outside the sheet.
    QString type(int row, int column) const { return at(row, column)[0].toString(); }
    QJsonValue value(int row, int column) const { return at(row, column)[1]; }
    QString text(int row, int column) const { return value(row, column).toString(); }
    int rowCount() const { return rows.size(); }

private:
    QJsonArray at(int row, int column) const
    {
        const QJsonArray r = rows.at(row - 1).toArray();
        return r.at(column - 1).toArray();
    }
};

inline ReadBackSheet readBack(const QString& path)
{
    ReadBackSheet sheet;
    QProcess p;
    // The system interpreter, which has the Debian openpyxl.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QV_EXPORT_READER), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "openpyxl could not read " << path.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return sheet;
    }
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    for (const QJsonValue& v : o.value(QStringLiteral("sheets")).toArray()) sheet.sheets << v.toString();
    sheet.columns = o.value(QStringLiteral("columns")).toInt();
    sheet.rows = o.value(QStringLiteral("rows")).toArray();
    sheet.ok = true;
    return sheet;
}
