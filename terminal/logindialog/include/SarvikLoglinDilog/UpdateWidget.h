#pragma once

#include <SarvikLoglinDilog/Export.h>
#include <SarvikLoglinDilog/UPdateInfo.h>

#include <SarvikChartLib/BaseDialog.h>

#include <QNetworkReply>

#include <functional>

class FileDownloader;
class MyProgressBar;
class QLabel;
class QPushButton;
namespace PlatformOs {
class ProcessControl;
}

// The update offer: version, notes and picture; "update" downloads the installer over HTTPS
// with progress, checks its MD5, starts it detached and ends every copy of the terminal
// (this user's, this program's). A failed download or a wrong digest shows a message and
// brings the offer back; the file is deleted. GUI thread.
class SARVIKLOGLINDILOG_API UpdateWidget : public BaseDialog {
    Q_OBJECT
public:
    UpdateWidget(const UPdateInfo* info, QWidget* parent = nullptr);
    ~UpdateWidget() override;

    // Seams of the end of an update (tests): the process control, the ending of this process
    // and the message box (title, text).
    static void setProcessControl(PlatformOs::ProcessControl* control);
    static void setExitHook(std::function<void()> hook);
    static void setMessageHook(std::function<void(const QString&, const QString&)> hook);
    // True when the text is exactly 32 hexadecimal digits equal, without regard to case, to the
    // file's MD5.
    static bool digestMatches(const QString& path, const QString& checksum);

    QString localPath() const { return m_localPath; }
    MyProgressBar* progressBar() const { return m_progress; }

public slots:
    void onUpdate();
    void onDownload(qint64 received, qint64 total);
    void onDownloadFinished(QNetworkReply::NetworkError error);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void createUI(bool forced);
    void showOffer();
    void tell(int text);

    bool m_maxSet = false;
    qint64 m_max = 0;
    QString m_url;
    QString m_localPath;
    QLabel* m_picture;
    QLabel* m_tip;
    QLabel* m_caption;
    QLabel* m_notes;
    MyProgressBar* m_progress;
    QPushButton* m_update;
    QPushButton* m_later = nullptr;
    QString m_text;
    QString m_version;
    bool m_forced;
    QString m_checksum;
    FileDownloader* m_downloader = nullptr;
    int m_fullHeight = 310;
};
