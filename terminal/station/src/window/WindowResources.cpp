#include "window/WindowResources.h"

#include <QtGlobal>

static void registerWindowQrc()
{
    Q_INIT_RESOURCE(window);
    // The pages' navigation pictures, whichever library builds the page.
    Q_INIT_RESOURCE(pages);
}

void initWindowResources()
{
    static const bool done = (registerWindowQrc(), true);
    (void)done;
}
