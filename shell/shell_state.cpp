// Definitions of the shell's shared state (shell_state.h).
#include "shell/shell_state.h"

UiWindow map_view_window;
UiWindow chassis_window;
UiWindow ring_window;
int map_modified;
int activation_pending;
int simple_view = 1;
int sncp_view;
int show_chassis;
int large_font;
