#include <SarvikLoglinDilog/FileDownloader.h>

#include <SarvikCore/WebBasisSettings.h>

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

FileDownloader::FileDownloader(const QUrl& url, const QString& path)
    : m_url(url), m_path(path), m_manager(new QNetworkAccessManager(this))
{
}

FileDownloader::~FileDownloader()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void FileDownloader::start()
{
    m_file = std::make_unique<QFile>(m_path);
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_file.reset();
        // Told after the caller's connections are in place, like any other end.
        QTimer::singleShot(0, this, [this] { emit finished(QNetworkReply::UnknownContentError); });
        return;
    }
    QNetworkRequest request(m_url);
    const std::string ca = WebBasisSettings::extraCaFile();
    if (!ca.empty()) {
        QSslConfiguration tls = request.sslConfiguration();
        QList<QSslCertificate> authorities = tls.caCertificates();
        authorities += QSslCertificate::fromPath(QString::fromStdString(ca));
        tls.setCaCertificates(authorities);
        request.setSslConfiguration(tls);
    }
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &FileDownloader::downloadPregress);
    connect(m_reply, &QNetworkReply::finished, this, &FileDownloader::downloadFinished);
    connect(m_reply, &QNetworkReply::readyRead, this, &FileDownloader::downloadReadyRead);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &FileDownloader::downloadError);
}

void FileDownloader::downloadPregress(qint64 received, qint64 total)
{
    emit processchanged(received, total);
}

void FileDownloader::downloadReadyRead()
{
    if (!m_file || !m_reply || m_reply->error() != QNetworkReply::NoError) return;
    const QByteArray bytes = m_reply->readAll();
    if (m_file->write(bytes) != bytes.size()) m_writeFailed = true;
}

void FileDownloader::downloadError(QNetworkReply::NetworkError)
{
    // Reported through finished.
}

void FileDownloader::downloadFinished()
{
    QNetworkReply::NetworkError error = m_reply->error();
    if (error == QNetworkReply::NoError) {
        downloadReadyRead();
        if (m_writeFailed || !m_file->flush()) error = QNetworkReply::UnknownContentError;
    }
    m_reply->deleteLater();
    m_reply = nullptr;
    if (error != QNetworkReply::NoError) {
        fail(error);
        return;
    }
    m_file->close();
    emit finished(QNetworkReply::NoError);
}

void FileDownloader::fail(QNetworkReply::NetworkError error)
{
    if (m_file) {
        m_file->close();
        m_file->remove();
    }
    emit finished(error);
}
