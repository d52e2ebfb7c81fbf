#pragma once

#include <SarvikBLL/FrameBaseWidget.h>
#include <SarvikBLL/NavigationStruct.h>

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QRect>

#include <map>
#include <vector>

// The painted column of page entries in the left menu bar: an icon with the page's name
// under it per entry. A click makes an entry current and asks for its page; the entries left
// are kept so that goBack returns to them; stock messages of the pages move the current
// entry too. Icons are loaded once per setMenus, never on a repaint. GUI thread.
class NavigationMenu : public FrameBaseWidget {
    Q_OBJECT
public:
    explicit NavigationMenu(QWidget* parent = nullptr);
    ~NavigationMenu() override;

    // Replaces the entries and lays them out; the entry of currentId is highlighted. Emits
    // nothing (beyond a height change).
    void setMenus(std::vector<NavigationStruct> entries, int currentId);
    void selectMenu(int id);
    void goBack();
    void layoutMenus();

    int currentId() const { return m_currentId; }
    int hoverId() const { return m_hoverId; }
    const std::vector<int>& history() const { return m_history; }
    QRect selectionRect() const { return m_selectionRect; }
    QRect iconRect(int id) const;
    // Hit rectangle of an entry (icon and name); null when the id has no entry.
    QRect hitRect(int id) const;
    // How many pictures were read from their files since construction.
    int pictureLoads() const { return m_pictureLoads; }

signals:
    void sigCurrentMenu(NavigationStruct entry);
    void sigHeightChanged(int height);

protected:
    void CustomEvent(StockSearch message) override;
    void ReceiveSimpleMessage(const QVariant& message) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRect highlight(int id) const;
    const NavigationStruct* entryOf(int id) const;
    int hitTest(const QPoint& position) const;
    const QPixmap& picture(const QString& path);

    std::vector<NavigationStruct> m_entries;
    std::map<int, QRect> m_iconRects;
    std::vector<int> m_history;
    int m_currentId = -1;
    int m_hoverId = -1;
    int m_iconWidth = 22;
    int m_iconHeight = 22;
    int m_itemSpacing = 62;
    int m_menuWidth = 56;
    QFont m_font;
    int m_textHeight = 0;
    QRect m_selectionRect;
    QHash<QString, QPixmap> m_pictures;
    int m_pictureLoads = 0;
};
