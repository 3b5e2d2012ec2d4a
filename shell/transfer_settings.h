// The transfer settings between the registry variables and the transfer
// code's record. The main window calls transfer_config_from_settings after
// load_settings (it also gives the transfer commands the device's host and
// file path) and transfer_config_to_settings before save_settings.
#pragma once

void transfer_config_from_settings();
void transfer_config_to_settings();
