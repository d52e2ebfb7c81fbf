#include "LowerTabArea.h"

LowerTabArea createLowerTabArea(KLineWidget*)
{
    LowerTabArea parts;
    parts.tabs = new NewsTabs(nullptr);
    parts.area = new NewsArea(nullptr);
    return parts;
}
