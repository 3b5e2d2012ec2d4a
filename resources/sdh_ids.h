// Resource identifiers of the SDH, optical and mapper dialogs.
#pragma once
