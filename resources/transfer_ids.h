// Resource identifiers of the file transfer dialogs and windows.
#pragma once
