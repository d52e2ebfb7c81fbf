#include "app/ContactWiget.h"

#include "app/ContactWindow.h"

#include <SharedGlobals/LTranslater.h>

ContactWiget::ContactWiget() : BaseDialog(nullptr)
{
    setTitle(LTranslater::getTranstext(213), Qt::AlignLeft | Qt::AlignVCenter);
    setFixedSize(332, 200);
    setContentWidget(new ContactWindow);
}
