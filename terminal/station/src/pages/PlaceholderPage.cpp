#include "pages/PlaceholderPage.h"

#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QLabel>
#include <QVBoxLayout>

static void registerPagesQrc()
{
    Q_INIT_RESOURCE(pages);
}

PlaceholderPage::PlaceholderPage(QWidget* parent, bool active, int id, int nameText, const QString& iconBase)
    : FrameContainerBase(parent, active)
    , m_label(new QLabel(this))
{
    static const bool registered = (registerPagesQrc(), true);
    (void)registered;
    const bool large = ScreensDpi::getInstance().getRealRate() >= 1.5;
    m_model.moduleId = id;
    m_model.title = LTranslater::getTranstext(nameText);
    m_model.icon = iconBase + (large ? QStringLiteral("21.png") : QStringLiteral("11.png"));
    m_model.secondIcon = iconBase + (large ? QStringLiteral("22.png") : QStringLiteral("12.png"));
    m_model.thirdIcon = m_model.secondIcon;

    m_label->setObjectName(QStringLiteral("placeholderPageName"));
    m_label->setText(m_model.title);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QStringLiteral("font-size:28px;color:#5f6e80;"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
}

void PlaceholderPage::SetActivate(bool active)
{
    FrameContainerBase::SetActivate(active);
    if (active) {
        ++m_activations;
        StockDataCenter::getInstance()->setCurrentModel(getModel().moduleId);
    } else {
        ++m_deactivations;
    }
}
