#include "window/WindowResources.h"

#include <QtGlobal>

static void registerWindowQrc()
{
    Q_INIT_RESOURCE(window);
}

void initWindowResources()
{
    static const bool done = (registerWindowQrc(), true);
    (void)done;
}
