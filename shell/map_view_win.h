// The map views' window classes and the calls the main window makes.
#pragma once

#include <windows.h>

#include "shell/map_view.h"

// Registers map_win, sncp_win, graph_win, sec_graph_win, path_ctrl and
// path_text, installs the loopback dialog and the subtree-replaced handler:
// 0, or 1 when a class could not be registered.
int register_map_view_classes(HINSTANCE instance);
// Applies map_button_states to the view's buttons and radios.
void update_map_buttons(MapView *view);
