// Resource identifiers of the card module dialogs.
#pragma once
