// The hooks core leaves to the layers above it (the comment store's release
// in free_box, the transfer password's cipher), installed by one call: the
// program's start-up makes it, and so do the tests, before any device opens.
#pragma once

void install_core_hooks();
