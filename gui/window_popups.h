// A window closed or hidden from outside (the window manager's close) while one
// of its popup menus is open would leave the menu on screen, its exec() loop
// running and the program with no window to end it. Once this is called for a
// window, hiding the window closes its open popups, so their loops return and
// the program ends with its last window.
#pragma once

class QWidget;

void close_popups_with(QWidget* window);
