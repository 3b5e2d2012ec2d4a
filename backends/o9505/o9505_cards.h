// The R9500I-VOD family's card-type table (provisional: the rows the
// family's operations and views need) and the handler set its builders
// install. Free of windows.h and net-snmp.
#pragma once

#include "backends/sdh/sdh.h"

enum { O9505_CARD_TYPE_ROWS = 86 };
extern const CardType o9505_card_types[O9505_CARD_TYPE_ROWS];

extern SdhHandlers o9505_handlers;
