// Resource identifiers of the ring tool, printing and the alarm summary.
#pragma once

#define IDD_PRINTING            144   // modeless "Printing" with Cancel
#define IDD_ALARM_SUMMARY       274   // "Active Alarm Summary"

#define IDC_ALARM_TEXT          1022  // read-only alarm list
#define IDC_ALARM_DELAY         1023  // refresh delay, seconds
#define IDC_ALARM_AUTO          1101  // "Auto Refresh" / "Stop Refresh"

// Ring tool controls (ring_ctrl children).
#define IDC_RING_EAST_CARD      2000
#define IDC_RING_EAST_PORT      2001
#define IDC_RING_WEST_CARD      2002
#define IDC_RING_WEST_PORT      2003
#define IDC_RING_DROP_CARD      2004
#define IDC_RING_DROP_PORT      2005
#define IDC_RING_STRIP          2006
#define IDC_RING_DROP_STRIP     2007
#define IDC_RING_UNMAP_DROP     2008
#define IDC_RING_UNMAP_RING     2009
#define IDC_RING_BYPASS         2010
#define IDC_RING_DROP           2011
#define IDC_RING_DATA           2012
#define IDC_RING_VOICE          2013
#define IDC_RING_PRINT          2014
