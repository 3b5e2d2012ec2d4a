// The settings store over the registry (settings_registry_win.cpp).
#pragma once

// Makes the registry the settings_store; made by install_win_hooks before
// any setting is read.
void install_registry_store();
