// Resource identifiers of the tree lists, map views and map editing.
#pragma once

#define IDB_MARKER_EXPANDED     145   // black minus: expanded
#define IDB_MARKER_COLLAPSED    146   // black plus: collapsed
#define IDB_MARKER_EMPTY        163   // grey cross: a card without endpoints
#define IDD_LOOPBACK_WARNING    275   // "Loopback warning"
