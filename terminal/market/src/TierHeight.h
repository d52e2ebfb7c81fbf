#pragma once

// Height of each menu row and tier button, shared by the menu and its buttons (GUI thread).
inline int& tierHeight()
{
    static int height = 30;
    return height;
}
