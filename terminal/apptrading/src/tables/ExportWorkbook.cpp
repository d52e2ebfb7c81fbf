#include "ExportWorkbook.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>
#include <QV/Base/Common/WallClock.h>

namespace {

// Takes `to` only when no file of that name exists; never replaces one.
bool moveWithoutReplacing(const QByteArray& from, const QByteArray& to, bool& nameTaken)
{
    nameTaken = false;
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) {
        nameTaken = true;
        return false;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
    // File systems without the no-replace rename: a hard link fails as well when the name exists.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    nameTaken = errno == EEXIST;
    return false;
}

} // namespace

ExportWorkbook::ExportWorkbook() = default;

ExportWorkbook::~ExportWorkbook()
{
    discard();
}

QString ExportWorkbook::timeStem()
{
    return QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs()).toString(QStringLiteral("yyyyMMddhhmmss"));
}

QString ExportWorkbook::chooseFolder(QWidget* parent, const QString& userIni)
{
    static QString lastFolder; // interface thread only
    const QString key = QStringLiteral("Export/lastFolder");
    QString start = lastFolder;
    if (start.isEmpty() && !userIni.isEmpty()) start = QSettings(userIni, QSettings::IniFormat).value(key).toString();
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (start.isEmpty() || !QFileInfo(start).isDir()) start = QDir::homePath();
    QFileDialog dialog(parent, QString(), start, QString());
    dialog.setWindowTitle(QStringLiteral("Open Directory"));
    dialog.setViewMode(QFileDialog::List);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    dialog.setNameFilter(QStringLiteral("."));
    if (!dialog.exec()) return QString();
    // The folder picked is the selection; directory() is only the folder being browsed, the
    // picked folder's parent when the user chose one from the list.
    const QStringList picked = dialog.selectedFiles();
    const QString folder = picked.isEmpty() ? dialog.directory().path() : picked.first();
    lastFolder = folder;
    if (!userIni.isEmpty()) QSettings(userIni, QSettings::IniFormat).setValue(key, folder);
    return folder;
}

bool ExportWorkbook::begin(const QString& directory)
{
    discard();
    const QFileInfo folder(directory);
    if (directory.isEmpty() || !folder.isDir()) return false;
    m_directory = folder.absoluteFilePath();
    for (int attempt = 0; attempt < 16 && m_tempPath.isEmpty(); ++attempt) {
        const QString candidate = m_directory + QStringLiteral("/.export-%1.xlsx.part")
                                                    .arg(QRandomGenerator::global()->generate64(), 16, 16, QChar('0'));
        if (!QFileInfo::exists(candidate)) m_tempPath = candidate;
    }
    if (m_tempPath.isEmpty()) return false;
    m_tempPathBytes = QFile::encodeName(m_tempPath);
    m_workbook = workbook_new(m_tempPathBytes.constData());
    if (!m_workbook) return false;
    m_sheet = workbook_add_worksheet(m_workbook, nullptr);
    m_plain = workbook_add_format(m_workbook);
    if (!m_sheet || !m_plain) {
        m_failed = true;
        return false;
    }
    return true;
}

void ExportWorkbook::text(int row, int column, const QString& value)
{
    if (!m_sheet) return;
    const QByteArray utf8 = value.toUtf8();
    lxw_error e;
    // The library drops an empty text without a format; a blank with a plain format keeps the cell.
    if (utf8.isEmpty())
        e = worksheet_write_blank(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), m_plain);
    else
        e = worksheet_write_string(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                   utf8.constData(), nullptr);
    if (e != LXW_NO_ERROR) m_failed = true;
}

void ExportWorkbook::number(int row, int column, double value)
{
    if (!m_sheet) return;
    if (worksheet_write_number(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), value, nullptr)
        != LXW_NO_ERROR)
        m_failed = true;
}

QString ExportWorkbook::commit(const QString& stem, const QString& suffix)
{
    if (!m_workbook) return {};
    const lxw_error closed = workbook_close(m_workbook);
    m_workbook = nullptr;
    m_sheet = nullptr;
    m_plain = nullptr;
    if (closed != LXW_NO_ERROR || m_failed || !QFileInfo(m_tempPath).isFile()) {
        discard();
        return {};
    }
    // The number goes right before the extension: "…_position.xlsx", "…_position_2.xlsx".
    const int dot = suffix.lastIndexOf(QLatin1Char('.'));
    const QString head = stem + (dot < 0 ? suffix : suffix.left(dot));
    const QString extension = dot < 0 ? QString() : suffix.mid(dot);
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? head + extension : QStringLiteral("%1_%2%3").arg(head).arg(n).arg(extension);
        const QString target = m_directory + QLatin1Char('/') + name;
        bool taken = false;
        if (moveWithoutReplacing(m_tempPathBytes, QFile::encodeName(target), taken)) {
            m_tempPath.clear();
            return target;
        }
        if (!taken) break;
    }
    discard();
    return {};
}

void ExportWorkbook::discard()
{
    if (m_workbook) {
        // Closing is the library's only way to free a workbook; its file goes right after.
        workbook_close(m_workbook);
        m_workbook = nullptr;
    }
    m_sheet = nullptr;
    m_plain = nullptr;
    if (!m_tempPath.isEmpty()) {
        QFile::remove(m_tempPath);
        m_tempPath.clear();
    }
    m_failed = false;
}
