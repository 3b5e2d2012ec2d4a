// Resource identifiers of the main window: menu, accelerators, About.
#pragma once
