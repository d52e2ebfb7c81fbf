#pragma once

#include <SarvikLoglinDilog/Export.h>

#include <QFile>
#include <QNetworkReply>
#include <QObject>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

// Downloads one file into a path with progress reports. Every start ends in exactly one
// `finished`: NoError with the file complete and closed, or an error with the partial file
// removed (also when the file cannot be opened). GUI thread (asynchronous).
class SARVIKLOGLINDILOG_API FileDownloader : public QObject {
    Q_OBJECT
public:
    FileDownloader(const QUrl& url, const QString& path);
    ~FileDownloader() override;

    void start();

signals:
    void processchanged(qint64 received, qint64 total);
    void finished(QNetworkReply::NetworkError error);

public slots:
    void downloadPregress(qint64 received, qint64 total);
    void downloadFinished();
    void downloadReadyRead();
    void downloadError(QNetworkReply::NetworkError error);

private:
    void fail(QNetworkReply::NetworkError error);

    QUrl m_url;
    QString m_path;
    std::unique_ptr<QFile> m_file;
    QNetworkAccessManager* m_manager;
    QNetworkReply* m_reply = nullptr;
    bool m_writeFailed = false;
};
