#include <SarvikLoglinDilog/CustomLogCombox.h>

#include <SarvikLoglinDilog/CustomLogPopu.h>

#include <SharedGlobals/LTranslater.h>

#include <QMouseEvent>
#include <QPainter>

namespace {

QPixmap arrow(const QString& path)
{
    return QPixmap(path).scaled(12, 7, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

CustomLogCombox::CustomLogCombox(QWidget* parent)
    : QLineEdit(parent), m_areaPopup(new CustomLogPopu(CustomLogPopuModel::AreaList)),
      m_accountPopup(new CustomLogPopu(CustomLogPopuModel::AccountList))
{
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setMouseTracking(true);
    setPlaceholderText(LTranslater::getTranstext(33));
    m_up = arrow(QStringLiteral(":/Images/Login/uparrow.png"));
    m_upHover = arrow(QStringLiteral(":/Images/Login/uparrowHover.png"));
    m_down = arrow(QStringLiteral(":/Images/Login/downarrow.png"));
    m_downHover = arrow(QStringLiteral(":/Images/Login/downarrowHover.png"));
    m_areaImage = m_down;
    m_accountImage = m_down;
    connect(m_areaPopup, &CustomLogPopu::sigSelectedAreaInfo, this, &CustomLogCombox::onAreaPicked);
    connect(m_accountPopup, &CustomLogPopu::sigUserData, this, &CustomLogCombox::sigChangeData);
    connect(m_accountPopup, &CustomLogPopu::sigDelData, this,
            [this](QString number) { emit sigDelData(m_areaCode, number); });
}

CustomLogCombox::~CustomLogCombox()
{
    delete m_areaPopup;
    delete m_accountPopup;
}

void CustomLogCombox::setAreaList(const std::vector<ReceiveAreaInfoData>& areas)
{
    m_areaPopup->model()->setAreas(areas);
}

void CustomLogCombox::setUserList(const QVector<LoginUserData>& users)
{
    m_accountPopup->model()->setUsers(users);
}

void CustomLogCombox::setAreaInfo(const ReceiveAreaInfoData& area, bool show)
{
    m_area = area;
    if (show) setAreaCode(area.area_country_code);
}

void CustomLogCombox::setAreaCode(const QString& code)
{
    m_areaCode = code;
    setTextMargins(0, 0, 0, 0);
    setPlaceholderText(LTranslater::getTranstext(22));
    update();
}

QRect CustomLogCombox::accountArrowRect() const
{
    const int w = m_accountImage.width();
    const int h = m_accountImage.height();
    return QRect(width() - w, (height() - h) / 2, w + 15, h);
}

void CustomLogCombox::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = font();
    f.setPixelSize(15);
    p.setFont(f);
    p.setPen(QColor(147, 147, 147));
    const int w = QFontMetrics(f).horizontalAdvance(m_areaCode);
    p.drawText(QRect(5, 0, w, height()), Qt::AlignLeft | Qt::AlignVCenter, m_areaCode);
    const int ay = (height() - m_areaImage.height()) / 2;
    p.drawPixmap(w + 10, ay, m_areaImage);
    m_areaArrowRect = QRect(QPoint(w + 5, ay - 5), QPoint(w + 9 + m_areaImage.width(), ay + m_areaImage.height() + 4));
    p.drawPixmap(width() - m_accountImage.width(), (height() - m_accountImage.height()) / 2, m_accountImage);
}

void CustomLogCombox::chooseImages()
{
    const bool areaOpen = m_areaPopup->isVisible();
    const bool accountOpen = m_accountPopup->isVisible();
    m_areaImage = areaOpen ? (m_areaHover ? m_upHover : m_up) : (m_areaHover ? m_downHover : m_down);
    m_accountImage = accountOpen ? (m_accountHover ? m_upHover : m_up) : (m_accountHover ? m_downHover : m_down);
}

void CustomLogCombox::mouseMoveEvent(QMouseEvent* event)
{
    QLineEdit::mouseMoveEvent(event);
    m_areaHover = m_areaArrowRect.contains(event->pos());
    m_accountHover = !m_areaHover && accountArrowRect().contains(event->pos());
    chooseImages();
    setCursor(m_areaHover || m_accountHover ? Qt::ArrowCursor : Qt::IBeamCursor);
    update();
}

void CustomLogCombox::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    if (m_areaHover) {
        openPopup(m_areaPopup);
    } else if (m_accountHover) {
        openPopup(m_accountPopup);
    } else {
        chooseImages();
    }
}

void CustomLogCombox::leaveEvent(QEvent* event)
{
    QLineEdit::leaveEvent(event);
    m_areaHover = m_accountHover = false;
    chooseImages();
    setCursorPosition(text().size());
    update();
}

void CustomLogCombox::openPopup(CustomLogPopu* popup)
{
    popup->setFixedWidth(width());
    const QPoint origin = parentWidget() ? parentWidget()->mapToGlobal(pos()) : mapToGlobal(QPoint(0, 0));
    popup->move(origin + QPoint(0, height() + 1));
    popup->raise();
    popup->show();
    chooseImages();
}

void CustomLogCombox::onAreaPicked(ReceiveAreaInfoData& area, bool show)
{
    emit sigResetData(area.area_country_code);
    m_area = area;
    if (show) setAreaCode(area.area_country_code);
}
