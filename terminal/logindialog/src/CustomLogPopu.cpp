#include <SarvikLoglinDilog/CustomLogPopu.h>

#include <SarvikLoglinDilog/CustomLogPopuDelgate.h>

#include <SarvikChartLib/CustomListView.h>

CustomLogPopu::CustomLogPopu(CustomLogPopuModel::Kind kind, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), m_kind(kind)
{
    setFixedHeight(122);
    m_view = new CustomListView(this);
    m_view->setObjectName(QStringLiteral("loginView"));
    // The hovered row is painted as such: the view must hear the mouse without a button.
    m_view->setMouseTracking(true);
    m_view->viewport()->setAttribute(Qt::WA_Hover);
    m_model = new CustomLogPopuModel(kind, this);
    m_delegate = new CustomLogPopuDelgate(kind, this);
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    connect(m_view, &CustomListView::sendCurrentChanged, this, &CustomLogPopu::onCurrentChanged);
    connect(m_view, &CustomListView::sigReleased, this, &CustomLogPopu::onReleased);
}

void CustomLogPopu::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_view->setGeometry(0, 0, width(), height());
}

void CustomLogPopu::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit sigHidden();
}

void CustomLogPopu::onCurrentChanged(const QModelIndex& current, const QModelIndex&)
{
    if (m_kind != CustomLogPopuModel::AreaList || !current.isValid()) return;
    ReceiveAreaInfoData area = current.data(Qt::UserRole).value<ReceiveAreaInfoData>();
    emit sigSelectedAreaInfo(area, true);
}

void CustomLogPopu::onReleased(const QPoint& pos, const QRect& geometry)
{
    if (m_kind == CustomLogPopuModel::AccountList && geometry.contains(pos)) {
        const QModelIndex index = m_view->indexAt(pos);
        if (index.isValid()) {
            const LoginUserData user = index.data(Qt::UserRole).value<LoginUserData>();
            const bool onMark = pos.x() >= geometry.right() - 30 && pos.x() <= geometry.right() - 16 && pos.y() >= 0 &&
                                pos.y() <= geometry.height() - 1;
            if (onMark) {
                m_model->removeUser(user.number);
                emit sigDelData(user.number);
            } else {
                emit sigUserData(user);
            }
        }
    }
    hide();
}
