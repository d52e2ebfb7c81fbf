#include <SarvikLoglinDilog/UpdateWidget.h>

#include <SarvikLoglinDilog/FileDownloader.h>
#include <SarvikLoglinDilog/ServerLineFiles.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/communication/LinkModelCache.h>
#include <SarvikChartLib/MessageDialog.h>
#include <SarvikChartLib/MyProgressBar.h>
#include <SharedGlobals/LTranslater.h>

#include "Texts.h"
#include <SharedGlobals/ScreensDpi.h>

#include <PlatformOs/ProcessControl.h>

#include <QV/Base/Common/LogMacros.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

namespace {

PlatformOs::ProcessControl* g_control = nullptr;
std::function<void()>& exitHook()
{
    static std::function<void()> hook = [] { QCoreApplication::exit(0); };
    return hook;
}
std::function<void(const QString&, const QString&)>& messageHook()
{
    static std::function<void(const QString&, const QString&)> hook;
    return hook;
}


} // namespace

void UpdateWidget::setProcessControl(PlatformOs::ProcessControl* control)
{
    g_control = control;
}

void UpdateWidget::setExitHook(std::function<void()> hook)
{
    exitHook() = hook ? std::move(hook) : [] { QCoreApplication::exit(0); };
}

void UpdateWidget::setMessageHook(std::function<void(const QString&, const QString&)> hook)
{
    messageHook() = std::move(hook);
}

bool UpdateWidget::digestMatches(const QString& path, const QString& checksum)
{
    static const QRegularExpression hex32(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    if (!hex32.match(checksum).hasMatch()) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QCryptographicHash md5(QCryptographicHash::Md5);
    if (!md5.addData(&f)) return false;
    return QString::fromLatin1(md5.result().toHex()).compare(checksum, Qt::CaseInsensitive) == 0;
}

UpdateWidget::UpdateWidget(const UPdateInfo* info, QWidget* parent)
    : BaseDialog(parent), m_url(info ? info->url : QString()), m_text(info ? info->text : QString()),
      m_version(info ? info->version : QString()), m_forced(info && info->forced),
      m_checksum(info ? info->checksum : QString())
{
    setWindowTitle(tr_(50));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setTitle(SystemSingleton::getInstance()->getStationTitle() + QStringLiteral("-") + tr_(50), Qt::AlignVCenter);
    setFixedSize(460, 310);
    createUI(m_forced);
    setModal(true);
}

UpdateWidget::~UpdateWidget()
{
    delete m_downloader;
}

void UpdateWidget::createUI(bool forced)
{
    auto* content = new QWidget();
    m_tip = new QLabel(QStringLiteral("%1:%2").arg(tr_(54), m_version), content);
    m_tip->setObjectName(QStringLiteral("updateTip"));
    m_caption = new QLabel(tr_(55) + QStringLiteral(":"), content);
    m_notes = new QLabel(m_text, content);
    m_notes->setWordWrap(true);
    m_notes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_picture = new QLabel(content);
    m_picture->setFixedSize(150, 150);
    m_picture->setScaledContents(true);
    m_picture->setPixmap(QPixmap(QStringLiteral(":/Images/weixin.jpg")));
    m_progress = new MyProgressBar(content);
    m_progress->setFixedHeight(30);
    m_progress->reset();
    m_progress->hide();
    m_update = new QPushButton(tr_(56), content);
    m_update->setObjectName(QStringLiteral("update"));
    m_update->setFixedSize(70, 34);
    // Enter updates; Escape does what the × does.
    m_update->setDefault(true);
    connect(m_update, &QPushButton::clicked, this, &UpdateWidget::onUpdate);
    if (!forced) {
        m_later = new QPushButton(tr_(57), content);
        m_later->setObjectName(QStringLiteral("update"));
        m_later->setFixedSize(70, 34);
        connect(m_later, &QPushButton::pressed, this, &QDialog::accept);
    }
    setContentWidget(content);
    // The keyboard starts on the default button, where it shows; Tab then reaches "later".
    m_update->setFocus();
}

void UpdateWidget::resizeEvent(QResizeEvent* event)
{
    BaseDialog::resizeEvent(event);
    if (!m_contentWidget) return;
    const int W = m_contentWidget->width(), H = m_contentWidget->height();
    const int bw = m_update->width(), bh = m_update->height();
    if (m_forced) {
        m_update->move(W - bw - 10, H - bh - 4);
    } else {
        m_update->move(W - 2 * bw - 20, H - bh - 4);
        m_later->move(m_update->x() + bw + 10, m_update->y());
    }
    const int px = W - m_picture->width() - 10;
    const int pictureBottom = m_update->y() - 10;
    const int textWidth = px - 15 - 5;
    // A skin may give the tip a larger font than 25 pixels hold; the rows below move with it.
    const int tipHeight = std::max(25, m_tip->sizeHint().height());
    m_tip->setGeometry(5, 10, textWidth, tipHeight);
    m_caption->setGeometry(5, 10 + tipHeight, textWidth, 25);
    const int notesTop = m_caption->geometry().bottom() + 1;
    m_notes->setGeometry(5, notesTop, textWidth, std::max(0, pictureBottom - notesTop));
    m_picture->move(px, std::min(m_notes->y(), pictureBottom - m_picture->height()));
    if (m_progress->isVisible()) m_progress->setGeometry(0, H - m_progress->height(), W, m_progress->height());
}

void UpdateWidget::tell(int text)
{
    if (messageHook()) {
        messageHook()(tr_(5), tr_(text));
        return;
    }
    showInfo(tr_(5), tr_(text), ScreensDpi::getInstance().getFontsize(), true, true, this);
}

void UpdateWidget::showOffer()
{
    m_progress->hide();
    m_progress->reset();
    m_maxSet = false;
    m_max = 0;
    setFixedHeight(m_fullHeight);
    m_update->show();
    if (m_later) m_later->show();
    m_tip->setText(QStringLiteral("%1:%2").arg(tr_(54), m_version));
}

void UpdateWidget::onUpdate()
{
    if (m_downloader) return;
    const QUrl url(m_url);
    const QString name = ServerLineFiles::plainFileName(url.path());
    // The installer is run after the download: only an authenticated server may provide it,
    // and only under a plain name inside the update folder.
    if (url.scheme() != QLatin1String("https") || name.isEmpty()) {
        QV_LOG_ERROR("", "UpdateWidget: installer address refused");
        tell(53);
        return;
    }
    m_update->hide();
    if (m_later) m_later->hide();
    setFixedHeight(m_fullHeight - m_update->height());
    m_progress->show();
    const QSize area = m_contentWidget->size();
    m_progress->setGeometry(0, area.height() - m_progress->height(), area.width(), m_progress->height());
    m_tip->setText(tr_(51));
    QString folder = SettingSingleton::getInstance()->getUpdateDir();
    while (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    QDir().mkpath(folder);
    m_localPath = folder + QStringLiteral("/") + name;
    QFile::remove(m_localPath);
    m_downloader = new FileDownloader(url, m_localPath);
    connect(m_downloader, &FileDownloader::processchanged, this, &UpdateWidget::onDownload);
    connect(m_downloader, &FileDownloader::finished, this, &UpdateWidget::onDownloadFinished);
    m_downloader->start();
}

void UpdateWidget::onDownload(qint64 received, qint64 total)
{
    // The size may be unknown (-1) at first: the maximum follows it once it is known.
    if (total > 0 && (!m_maxSet || total != m_max)) {
        m_max = total;
        m_maxSet = true;
        m_progress->setMaximum(total);
    }
    m_progress->setValue(received);
}

void UpdateWidget::onDownloadFinished(QNetworkReply::NetworkError error)
{
    FileDownloader* done = m_downloader;
    m_downloader = nullptr;
    if (done) done->deleteLater();
    if (error != QNetworkReply::NoError) {
        QV_LOG_ERROR("", "UpdateWidget: download failed:%d", static_cast<int>(error));
        QFile::remove(m_localPath);
        tell(53);
        showOffer();
        return;
    }
    if (LinkModelCache* cache = LocalMemoryCache::getInstance()->getLinkCache()) cache->stop();
    if (!QFile::exists(m_localPath)) {
        showOffer();
        return;
    }
    if (!digestMatches(m_localPath, m_checksum)) {
        QV_LOG_ERROR("", "UpdateWidget: installer digest does not match the offer");
        QFile::remove(m_localPath);
        tell(53);
        showOffer();
        return;
    }
    QFile::setPermissions(m_localPath, QFile::permissions(m_localPath) | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    if (!QProcess::startDetached(m_localPath, QStringList())) tell(53);
    PlatformOs::ProcessControl& control = g_control ? *g_control : PlatformOs::ProcessControl::system();
    for (int pid : control.sameProgram(std::string(), false)) control.endProcess(pid, std::chrono::seconds(3), true);
    exitHook()();
}
