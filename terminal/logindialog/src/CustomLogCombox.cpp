#include <SarvikLoglinDilog/CustomLogCombox.h>

#include <SarvikLoglinDilog/CustomLogPopu.h>

#include <SharedGlobals/LTranslater.h>

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

QPixmap arrow(const QString& path)
{
    return QPixmap(path).scaled(12, 7, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The skins draw an 18-pixel account icon at the field's left edge: the area code starts after it.
constexpr int kCodeLeft = 26;
// Gap between the area arrow and the typed text.
constexpr int kTextGap = 8;

QFont codeFont(const QFont& base)
{
    QFont f = base;
    f.setPixelSize(15);
    return f;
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
    // A closed list turns its arrow down at once, not at the next move over the box.
    for (CustomLogPopu* popup : {m_areaPopup, m_accountPopup})
        connect(popup, &CustomLogPopu::sigHidden, this, [this] {
            chooseImages();
            update();
        });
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
    const QFont f = codeFont(font());
    const int w = QFontMetrics(f).horizontalAdvance(m_areaCode);
    const int arrowX = kCodeLeft + w + 5;
    // The typed text starts after the area arrow, whatever left padding the skin gives the field.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int contentsLeft = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).left();
    const int margin = std::max(0, arrowX + m_areaImage.width() + kTextGap - contentsLeft);
    if (textMargins().left() != margin) setTextMargins(margin, 0, 0, 0);

    QLineEdit::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(f);
    p.setPen(QColor(147, 147, 147));
    p.drawText(QRect(kCodeLeft, 0, w, height()), Qt::AlignLeft | Qt::AlignVCenter, m_areaCode);
    const int ay = (height() - m_areaImage.height()) / 2;
    p.drawPixmap(arrowX, ay, m_areaImage);
    m_areaArrowRect = QRect(QPoint(arrowX - 5, ay - 5),
                            QPoint(arrowX - 1 + m_areaImage.width(), ay + m_areaImage.height() + 4));
    // The code and its arrow are one control: a press on "+86" opens the list as on the arrow.
    m_areaHitRect = QRect(QPoint(0, std::min(0, m_areaArrowRect.top())),
                          QPoint(m_areaArrowRect.right(), std::max(height() - 1, m_areaArrowRect.bottom())));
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
    m_areaHover = m_areaHitRect.contains(event->pos());
    m_accountHover = !m_areaHover && accountArrowRect().contains(event->pos());
    chooseImages();
    setCursor(m_areaHover || m_accountHover ? Qt::ArrowCursor : Qt::IBeamCursor);
    update();
}

void CustomLogCombox::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    // Where the press is, not only where the last move was.
    m_areaHover = m_areaHitRect.contains(event->pos());
    m_accountHover = !m_areaHover && accountArrowRect().contains(event->pos());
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
