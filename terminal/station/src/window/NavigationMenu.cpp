#include "window/NavigationMenu.h"

#include "window/FrameMessage.h"

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>

namespace {
bool largeScale()
{
    return ScreensDpi::getInstance().getRealRate() >= 1.5;
}
} // namespace

NavigationMenu::NavigationMenu(QWidget* parent)
    : FrameBaseWidget(parent, false)
{
    if (largeScale()) {
        m_iconWidth = m_iconHeight = 26;
        m_itemSpacing = 80;
    }
    m_font.setPixelSize(ScreensDpi::getInstance().getFontsize());
}

NavigationMenu::~NavigationMenu() = default;

QRect NavigationMenu::iconRect(int id) const
{
    const auto it = m_iconRects.find(id);
    return it == m_iconRects.end() ? QRect() : it->second;
}

QRect NavigationMenu::highlight(int id) const
{
    const QRect r = iconRect(id);
    return QRect(QPoint(0, r.top() - 10), QPoint(m_menuWidth - 1, r.bottom() + m_textHeight + 5));
}

QRect NavigationMenu::hitRect(int id) const
{
    const auto it = m_iconRects.find(id);
    if (it == m_iconRects.end()) return QRect();
    const QRect& r = it->second;
    return QRect(QPoint(r.left(), r.top()), QPoint(r.right(), r.bottom() + m_textHeight));
}

const NavigationStruct* NavigationMenu::entryOf(int id) const
{
    for (const NavigationStruct& entry : m_entries)
        if (entry.moduleId == id) return &entry;
    return nullptr;
}

const QPixmap& NavigationMenu::picture(const QString& path)
{
    auto it = m_pictures.find(path);
    if (it == m_pictures.end()) {
        ++m_pictureLoads;
        it = m_pictures.insert(path, QPixmap(path));
    }
    return it.value();
}

void NavigationMenu::setMenus(std::vector<NavigationStruct> entries, int currentId)
{
    m_entries = std::move(entries);
    // Read every picture now, so that painting only draws.
    m_pictures.clear();
    for (const NavigationStruct& entry : m_entries) {
        picture(entry.icon);
        picture(entry.secondIcon);
        picture(entry.thirdIcon);
    }
    layoutMenus();
    m_currentId = currentId;
    m_selectionRect = highlight(currentId);
    update();
}

void NavigationMenu::layoutMenus()
{
    m_textHeight = QFontMetrics(m_font).height() + 10;
    m_iconRects.clear();
    const int x = std::max(0, (m_menuWidth - m_iconWidth) / 2);
    int y = 40;
    const QString narrowName = LTranslater::getTranstext(362);
    for (const NavigationStruct& entry : m_entries) {
        int step = m_iconHeight;
        QRect r(x, y, m_iconWidth, m_iconHeight);
        if (entry.title == narrowName && m_iconHeight == 22) {
            r = QRect(x, y, m_iconWidth, 18);
            step = 18;
        }
        m_iconRects[entry.moduleId] = r;
        y += step + m_itemSpacing;
    }
    const int total = (m_itemSpacing + m_textHeight) * 3 + m_iconHeight * 4;
    if (total != height()) {
        setFixedHeight(total + 10);
        emit sigHeightChanged(total + 10);
    }
}

void NavigationMenu::selectMenu(int id)
{
    if (id == m_currentId) return;
    if (const NavigationStruct* entry = entryOf(id)) {
        m_selectionRect = highlight(id);
        if (m_currentId != -1) m_history.push_back(m_currentId);
        m_currentId = id;
        emit sigCurrentMenu(*entry);
    }
    update();
}

void NavigationMenu::goBack()
{
    if (m_history.empty()) return;
    m_currentId = m_history.back();
    m_history.pop_back();
    if (const NavigationStruct* entry = entryOf(m_currentId)) {
        m_selectionRect = highlight(m_currentId);
        emit sigCurrentMenu(*entry);
    }
    update();
}

void NavigationMenu::CustomEvent(StockSearch message)
{
    switch (message.target) {
    case 0:
    case -1:
        return;
    case 1:
        if (m_currentId == 2) selectMenu(3);
        return;
    case 11:
        selectMenu(10);
        selectMenu(11);
        return;
    default:
        selectMenu(message.target);
    }
}

void NavigationMenu::ReceiveSimpleMessage(const QVariant& message)
{
    int value = -1;
    if (!FrameMessage::read(message, value) || value != FrameMessage::ScaleChanged) return;
    m_font.setPixelSize(ScreensDpi::getInstance().getFontsize());
    if (largeScale()) {
        m_iconWidth = m_iconHeight = 26;
        m_itemSpacing = 80;
    }
    update();
}

int NavigationMenu::hitTest(const QPoint& position) const
{
    for (const auto& item : m_iconRects)
        if (hitRect(item.first).contains(position)) return item.first;
    return -1;
}

void NavigationMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(m_selectionRect, QColor(64, 133, 236));
    const QFontMetrics metrics(m_font);
    for (const NavigationStruct& entry : m_entries) {
        const auto it = m_iconRects.find(entry.moduleId);
        if (it == m_iconRects.end()) continue;
        const QRect& r = it->second;
        const QString* path = &entry.icon;
        if (entry.moduleId == m_currentId) {
            path = &entry.thirdIcon;
            painter.setPen(QColor(255, 255, 255));
        } else if (entry.moduleId == m_hoverId) {
            path = &entry.secondIcon;
            painter.setPen(QColor(255, 255, 255));
            painter.fillRect(highlight(m_hoverId), QColor(27, 64, 107));
        } else {
            painter.setPen(QColor(79, 92, 107));
        }
        const auto cached = m_pictures.constFind(*path);
        if (cached != m_pictures.constEnd()) painter.drawPixmap(r, cached.value());
        const int textWidth = metrics.horizontalAdvance(entry.title);
        painter.drawText(QRect((m_menuWidth - textWidth) / 2, r.bottom() + 10, textWidth, metrics.height()),
                         entry.title, QTextOption());
    }
}

void NavigationMenu::mouseMoveEvent(QMouseEvent* event)
{
    m_hoverId = hitTest(event->pos());
    setCursor(m_hoverId == -1 ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
    FrameBaseWidget::mouseMoveEvent(event);
}

void NavigationMenu::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const int id = hitTest(event->pos());
    if (id != -1) selectMenu(id);
}

void NavigationMenu::leaveEvent(QEvent* event)
{
    m_hoverId = -1;
    setCursor(Qt::ArrowCursor);
    update();
    FrameBaseWidget::leaveEvent(event);
}
