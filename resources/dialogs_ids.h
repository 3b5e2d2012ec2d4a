// Resource identifiers of the map, reset and chooser dialogs, chassis view, consoles.
#pragma once
