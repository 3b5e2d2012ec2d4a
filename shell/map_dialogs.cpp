// The map dialogs' choices, the choosers' radios and codes, and the System
// Reset and Card Reset sequences, one device exchange per step.
#include "shell/map_dialogs.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/box.h"
#include "core/card.h"
#include "core/device_ops.h"
#include "core/models.h"
#include "core/ui.h"

namespace {

// Holds the logic behind the map, chooser and reset dialogs and leaves windows and timers to the
// caller. A chooser goes from chooser_layout through chooser_checked_radios to chooser_apply,
// which writes the chosen codes into the parameters. A reset is a small state machine: an open
// function fills the parameters, a start function arms it, and each tick does its exchange with
// the device and returns the delay until the next tick, or 0 to stop. The delays and the short
// polling time-out come from one shared ResetTiming.
const DeviceOps *ops_of(const Box *box)
{
    return box && box->model ? box->model->ops : nullptr;
}

// A box without a model has 0 maps, so the choose functions refuse every number. The upper limit
// keeps a map number within the radios of the dialogs.
int map_count_of(const Box *box)
{
    int count = box && box->model ? (int)box->model->map_count : 0;
    return count > MAP_RADIOS ? MAP_RADIOS : count;
}

// The attribute makes the compiler check the arguments against the format. GCC does not accept it
// in this place on a definition, hence the separate declaration.
void put_text(char *out, size_t capacity, const char *format, ...) __attribute__((format(printf, 3, 4)));
void put_text(char *out, size_t capacity, const char *format, ...)
{
    if (capacity == 0)
        return;
    va_list args;
    va_start(args, format);
    // vsnprintf cuts the text at capacity and always terminates it, so long card names or status
    // texts are shortened and cannot overrun the buffer.
    vsnprintf(out, capacity, format, args);
    va_end(args);
}

// While the reset dialogs poll, a silent device must not hold the window
// for the working sessions' full time-out: their GET session waits only
// briefly, and gets its own values back afterwards.
struct ShortPoll {
    netsnmp_session *session;
    long timeout;
    int retries;
    // A null box or a session that is not open leaves session null, and both the constructor and
    // the destructor then do nothing.
    explicit ShortPoll(Box *box) : session(box ? (netsnmp_session *)box->get_session : nullptr), timeout(0), retries(0)
    {
        if (!session)
            return;
        timeout = session->timeout;
        retries = session->retries;
        // net-snmp counts a session's time-out in microseconds, unlike the tick delays kept in the
        // same structure.
        session->timeout = reset_timing().poll_timeout_us;
        session->retries = reset_timing().poll_retries;
    }
    // Restoring in the destructor covers every way out of the scope. The ticks wrap each guarded
    // call in its own braces, so the short values last for that one exchange only.
    ~ShortPoll()
    {
        if (!session)
            return;
        session->timeout = timeout;
        session->retries = retries;
    }
    // A copy would write the saved values back a second time at its own end, so copying is barred.
    ShortPoll(const ShortPoll &) = delete;
    ShortPoll &operator=(const ShortPoll &) = delete;
};

// The values are matched to the members of ResetTiming by position. This constant stays untouched
// so that reset_timing_defaults can undo changes made through the reference that reset_timing
// returns.
const ResetTiming default_reset_timing = {250, 10000, 2500, 45000, 2000, 500, 15000, 6000, 2000, 1000000L, 1};
ResetTiming current_reset_timing = default_reset_timing;

}  // namespace

// --- Map dialogs ------------------------------------------------------------------

void map_dialog_radios(const Box *box, int kind, MapRadios *out)
{
    memset(out, 0, sizeof *out);
    out->enabled = map_count_of(box);
    int active = box ? box->active_map : 0;
    int displayed = box ? box->displayed_map : 0;
    // Labels are written for all radios, also those beyond out->enabled. The first matching branch
    // wins: in the clear dialog, a Map2 that is both active and displayed reads "Map2  (active)".
    for (int n = 1; n <= MAP_RADIOS; n++) {
        char *label = out->labels[n - 1];
        if (kind == MAP_DIALOG_ACTIVE && n == active)
            put_text(label, MAP_LABEL_BYTES, "Map%d  (currently active)", n);
        else if (kind != MAP_DIALOG_ACTIVE && n == active)
            put_text(label, MAP_LABEL_BYTES, "Map%d  (active)", n);
        else if (kind == MAP_DIALOG_CLEAR && n == displayed)
            put_text(label, MAP_LABEL_BYTES, "Map%d  (displayed)", n);
        else
            put_text(label, MAP_LABEL_BYTES, "Map%d", n);
    }
    // The select dialog always has a choice: with four maps, a displayed map of 5 falls back to
    // Map1. The clear dialog checks nothing, so the map to be wiped has to be picked on purpose.
    if (kind == MAP_DIALOG_SELECT)
        out->checked = displayed >= 1 && displayed <= out->enabled ? displayed : 1;
    else if (kind == MAP_DIALOG_ACTIVE)
        // An active map the device has not reported yet (0) checks nothing,
        // and OK without a choice then changes nothing.
        out->checked = active >= 1 && active <= out->enabled ? active : 0;
    else
        out->checked = 0;
}

// 1 means the displayed map changed and 2 means nothing did. Choosing the map already shown counts
// as no change.
int select_map_choose(Box *box, int n)
{
    if (!box || n < 1 || n > map_count_of(box) || n == box->displayed_map)
        return 2;
    box->displayed_map = n;
    return 1;
}

// Only records the choice in the box. The device is told by activate_chosen_map, which needs the
// former number to undo the choice.
int active_map_choose(Box *box, int n)
{
    if (!box || n < 1 || n > map_count_of(box) || n == box->active_map)
        return 2;
    box->active_map = n;
    return 1;
}

int activate_chosen_map(Box *box, int previous_active)
{
    const DeviceOps *ops = ops_of(box);
    if (!box)
        return 1;
    // A family without activate_map is treated like a failed call: the box goes back to
    // previous_active and does not name a map the device never took.
    if (ops && ops->activate_map && ops->activate_map(box) == 0)
        return 0;
    box->active_map = previous_active;
    return 1;
}

int clear_map_choose(Box *box, int n)
{
    if (!box || n < 1 || n > map_count_of(box))
        return 2;
    const DeviceOps *ops = ops_of(box);
    // Without the operation nothing was cleared, so nothing is re-read.
    if (!ops || !ops->clear_map)
        return 2;
    begin_wait_cursor();
    int failed = ops->clear_map(box, n);
    end_wait_cursor();
    // Only clearing the displayed map makes the view stale. With Map2 displayed, a successful
    // clear of Map2 gives 1, while a clear of Map3 or a failed clear gives 2.
    return failed == 0 && n == box->displayed_map ? 1 : 2;
}

// --- Choosers ---------------------------------------------------------------------

namespace {

// A radio's index is the order of the calls, and the checked numbers in chooser_layout rely on it.
// A hidden radio still takes an index and is disabled as well; a radio beyond CHOOSER_MAX_RADIOS
// is dropped.
void add_radio(ChooserLayout *l, const char *label, int code, int group = 0, bool visible = true,
               bool enabled = true)
{
    if (l->count >= CHOOSER_MAX_RADIOS)
        return;
    ChooserRadio &r = l->radios[l->count++];
    r.label = label;
    r.code = (uint8_t)code;
    r.group = (uint8_t)group;
    r.visible = visible;
    r.enabled = visible && enabled;
}

// Accepts the -1 that stands for no choice, so callers need no test of their own.
bool usable(const ChooserLayout *l, int index)
{
    return index >= 0 && index < l->count && l->radios[index].visible && l->radios[index].enabled;
}

}  // namespace

void chooser_checked_radios(const ChooserLayout *l, const int *states, int checked[2])
{
    checked[0] = checked[1] = -1;
    for (int i = 0; i < l->count; i++) {
        int group = l->radios[i].group;
        if (!states[i] || group > 1)
            continue;
        // The first set radio of a group wins unless it is unusable and a later one is usable. If
        // radio 2 is set but disabled and radio 3 is set and enabled, the result is 3.
        if (checked[group] < 0 || (!usable(l, checked[group]) && usable(l, i)))
            checked[group] = i;
    }
}

int chooser_layout(int id, int sdh, const ChooserParams *p, ChooserLayout *l)
{
    memset(l, 0, sizeof *l);
    // Index 0 is a real radio, so the zeroed layout needs -1 to say that nothing is checked.
    l->checked[0] = l->checked[1] = -1;
    int code = p->code_in;
    switch (id) {
    case CHOOSER_HO_GRANULARITY: {
        add_radio(l, sdh ? "VC4" : "STS3C", 2);
        add_radio(l, sdh ? "AU3-3" : "STS3", 3);
        // Added even when it is hidden, so the next radio keeps index 3 and the mapping from code
        // 5 below holds in both modes.
        add_radio(l, "AU4-TUG3", 4, 0, sdh != 0);
        add_radio(l, sdh ? "VC4-4C" : "STS12C", 5, 0, p->option != 0, p->option_enabled != 0);
        // Turns a code into a radio index: 2 to 0, 4 to 2, 5 to 3. Code 3 and unknown codes give
        // index 1.
        l->checked[0] = code == 2 ? 0 : code == 4 ? 2 : code == 5 ? 3 : 1;
        return 0;
    }
    case CHOOSER_LO_GRANULARITY: {
        add_radio(l, sdh ? "TU11" : "VT15", 4);
        add_radio(l, sdh ? "TU12" : "VT2", 5);
        // Under an AU4-TUG3 position the third radio is the TU3 a TUG-3 may
        // carry; a card without TU-3s (the TOG) shows it disabled.
        bool tu3 = p->mode_out == 4;
        add_radio(l, sdh ? (tu3 ? "TU3" : "AU3") : "STS1", tu3 ? 2 : 3, 0, true, !(tu3 && p->option));
        // Codes 2 and 3 share the third radio, because its code depends on the position above it.
        // An unknown code checks the first radio.
        l->checked[0] = code == 2 || code == 3 ? 2 : code == 5 ? 1 : 0;
        return 0;
    }
    case CHOOSER_ETHERNET_MODE: {
        // A nonzero option leaves only the two e-line radios of the first group enabled.
        bool all = p->option == 0;
        add_radio(l, "e-line (8FE)", 1);
        add_radio(l, "e-line (1GE)", 2);
        add_radio(l, "e-lan (8FE)", 3, 0, true, all);
        add_radio(l, "e-lan (1GE)", 4, 0, true, all);
        add_radio(l, "portmap (8FE)", 5, 0, true, all);
        add_radio(l, "portmap (1GE)", 6, 0, true, all);
        add_radio(l, sdh ? "Mode 1 (AU4/C4, AU3/C3, TU3, TU12)" : "Mode 1 (STS3C, STS1, VT2)", 1, 1);
        add_radio(l, sdh ? "Mode 2 (AU4/C4, AU3/C3, TU11)" : "Mode 2 (STS3C, STS1, VT1.5)", 2, 1);
        int mode = p->mode_in;
        // The first group holds indexes 0 to 5 and the second 6 and 7. A mode_in of 4 checks index
        // 3, and a code_in of 2 checks index 7; values out of range fall back to the first radio
        // of their group.
        l->checked[0] = mode >= 2 && mode <= 6 ? mode - 1 : 0;
        l->checked[1] = code == 2 ? 7 : 6;
        return 0;
    }
    case CHOOSER_WAN_GRANULARITY: {
        // Exactly one of the TU12/VT2 and TU11/VT1.5 radios is enabled: the first when mode_in is
        // 1, the second otherwise.
        bool vt15_off = p->mode_in == 1;
        add_radio(l, sdh ? "AU4/C4" : "STS3C", 5);
        add_radio(l, sdh ? "AU3/C3" : "STS1", 2);
        add_radio(l, sdh ? "TU12" : "VT2", 4, 0, true, vt15_off);
        add_radio(l, sdh ? "TU11" : "VT1.5", 3, 0, true, !vt15_off);
        add_radio(l, "TU3", 1, 0, sdh != 0);
        // The radios are not in code order, so each code is mapped singly: 4 gives index 2, and 1
        // gives index 4. The radio found may be disabled or hidden, and chooser_apply then leaves
        // code_out alone.
        l->checked[0] = code == 1 ? 4 : code == 2 ? 1 : code == 3 ? 3 : code == 4 ? 2 : 0;
        return 0;
    }
    case CHOOSER_MAPPING_MODE:
        add_radio(l, "AU3", 1);
        add_radio(l, "AU4", 2);
        l->checked[0] = code == 2 ? 1 : 0;
        return 0;
    case CHOOSER_LINE_TYPE:
        add_radio(l, "Unframe", 1);
        add_radio(l, "C-bit Parity", 2);
        add_radio(l, "M13-T1", 3);
        add_radio(l, "M13-E1", 4);
        l->checked[0] = code >= 2 && code <= 4 ? code - 1 : 0;
        return 0;
    default:
        // An unknown id fails with the layout already emptied: no radios and nothing checked.
        return 1;
    }
}

void chooser_apply(int id, const ChooserLayout *l, const int checked[2], ChooserParams *p)
{
    if (id == CHOOSER_ETHERNET_MODE) {
        // Codes repeat between the groups: 1 is both "e-line (8FE)" and "Mode 1". The group tests
        // keep a code from landing in the wrong output.
        if (usable(l, checked[0]) && l->radios[checked[0]].group == 0)
            p->mode_out = l->radios[checked[0]].code;
        if (usable(l, checked[1]) && l->radios[checked[1]].group == 1)
            p->code_out = l->radios[checked[1]].code;
        return;
    }
    // Without a usable choice code_out keeps the value the caller gave it.
    if (usable(l, checked[0]))
        p->code_out = l->radios[checked[0]].code;
}

// --- System Reset -------------------------------------------------------------------

ResetTiming &reset_timing() { return current_reset_timing; }
void reset_timing_defaults() { current_reset_timing = default_reset_timing; }

// Indexed by reset type, so the order is fixed: system_reset_tick tests types 3, 5 and 6 by
// number, and the type is also passed to the device operation.
static const char *const reset_names[7] = {
    nullptr,
    "System cold reset",
    "System warm reset",
    "Working XCU cold reset",
    "Working XCU warm reset",
    "Standby XCU cold reset",
    "Standby XCU warm reset",
};

static const char reset_complete[] = "\r\nReset complete.\r\n\r\nAnother reset may be performed\r\nor press cancel to exit.";

// The null result doubles as the validity test for a type in system_reset_confirm_text and
// system_reset_start.
const char *system_reset_name(int type) { return type >= 1 && type <= 6 ? reset_names[type] : nullptr; }

void system_reset_open(SystemResetParams *p, Box *box)
{
    memset(p, 0, sizeof *p);
    p->box = box;
    p->type = RESET_TYPE_NONE;
    // 2 means that no reset was made; system_reset_tick changes it to 1 once the device has
    // accepted one.
    p->result = 2;
    const DeviceOps *ops = ops_of(box);
    p->standby = ops && ops->get_redundant_controller ? ops->get_redundant_controller(box) : 0;
    // Any nonzero value asks for the sync status, but system_reset_controls enables the standby
    // radios only for exactly 1.
    if (p->standby != 0) {
        // Shown when the family has no status call, or when the call leaves the text alone.
        const char *text = "no response";
        if (ops && ops->get_sync_status)
            ops->get_sync_status(box, &text);
        put_text(p->status, sizeof p->status, "XCU Sync Status: %s", text ? text : "");
    } else {
        put_text(p->status, sizeof p->status, "XCU Sync Status: no standby controller detected.");
    }
    put_text(p->message, sizeof p->message,
             "\r\nSelect the reset type.\r\n\r\nPress the RESET button to start the process.\r\n");
}

// The type doubles as the busy flag: system_reset_start sets it and reset_end clears it.
int system_reset_busy(const SystemResetParams *p) { return p->type != RESET_TYPE_NONE; }

SystemResetControls system_reset_controls(const SystemResetParams *p, int radio_checked)
{
    int idle = !system_reset_busy(p);
    SystemResetControls c;
    c.main_radios = idle;
    c.standby_radios = idle && p->standby == 1;
    c.reset_button = idle && radio_checked;
    return c;
}

int system_reset_confirm_text(int type, char *out, size_t capacity)
{
    const char *name = system_reset_name(type);
    if (!name)
        return 1;
    put_text(out, capacity, "Confirm Reset\r\n\r\n\r\n%s\r\n\r\nProceed with reset?\r\n", name);
    return 0;
}

unsigned system_reset_start(SystemResetParams *p, int type)
{
    // An invalid type returns 0, so no tick follows, and p stays as it was.
    if (!system_reset_name(type))
        return 0;
    p->type = type;
    p->name = system_reset_name(type);
    // State 1 only arms the machine; the command itself goes out in the first system_reset_tick.
    p->state = 1;
    p->retry_count = 0;
    return reset_timing().first_tick;
}

// Clearing the type makes the dialog idle, so another reset can be started. The result is kept, so
// a reset that succeeded earlier still counts when the dialog closes.
static unsigned reset_end(SystemResetParams *p)
{
    p->type = RESET_TYPE_NONE;
    p->state = 0;
    return 0;
}

static unsigned reset_synchronised(SystemResetParams *p, const char *how)
{
    put_text(p->message, sizeof p->message, "%s", reset_complete);
    put_text(p->status, sizeof p->status, "%s complete.  %s", p->name, how);
    return reset_end(p);
}

unsigned system_reset_tick(SystemResetParams *p)
{
    Box *box = p->box;
    const DeviceOps *ops = ops_of(box);
    const ResetTiming &t = reset_timing();
    begin_wait_cursor();
    unsigned next = 0;
    // State 1 sends the command, 2 waits for the other controller to take over, 3 waits for
    // synchronisation and 4 waits for the device to answer again. Types 5 and 6 go from 1 to 3,
    // and type 3 with a standby goes 1, 2, 3. The rest go from 1 to 4, and on to 3 when a standby
    // was found.
    switch (p->state) {
    case 1: {
        // Read before the reset is sent, because state 2 recognises the switch by comparing
        // against this value.
        p->working_before = ops && ops->get_working_controller ? ops->get_working_controller(box) : 1;
        if (!ops || !ops->reset_system || ops->reset_system(box, p->type) != 0) {
            put_text(p->message, sizeof p->message, "\r\n\r\nSystem failed to respond.");
            p->status[0] = 0;
            // The result stays as it was, and the dialog becomes idle again so that the user can
            // retry or leave.
            next = reset_end(p);
            break;
        }
        // Only a reset the device took makes the main window forget its map
        // flags and rescan.
        p->result = 1;
        p->retry_count = 0;
        if (p->type == 5 || p->type == 6) {
            put_text(p->message, sizeof p->message,
                     "\r\nStandby XCU reset is in progress.\r\nWaiting for XCU synchronization...");
            put_text(p->status, sizeof p->status, "reset delay...");
            p->state = 3;
            // Type 3 without a standby has no controller to switch to, so it takes the last branch
            // and waits for communication.
            next = t.standby_delay;
        } else if (p->type == 3 && p->standby != 0) {
            put_text(p->message, sizeof p->message,
                     "\r\nWorking XCU cold reset is in progress.\r\nWaiting for switch to Standby XCU...");
            put_text(p->status, sizeof p->status, "reset delay...");
            p->state = 2;
            next = t.switch_delay;
        } else {
            put_text(p->message, sizeof p->message,
                     "\r\nReset is in progress.\r\nWaiting for SNMP communication to resume...");
            put_text(p->status, sizeof p->status, "waiting...this may take several minutes");
            p->state = 4;
            next = t.comm_delay;
        }
        break;
    }
    case 2: {
        int working;
        {
            ShortPoll poll(box);
            working = ops && ops->get_working_controller ? ops->get_working_controller(box) : p->working_before;
        }
        if (working != p->working_before) {
            put_text(p->message, sizeof p->message,
                     "\r\nStandby XCU is now working XCU.\r\nWaiting for XCU synchronization...");
            p->status[0] = 0;
            p->state = 3;
        }
        // The poll delay applies in both cases; after a switch the next tick already runs state 3.
        next = t.poll;
        break;
    }
    case 3: {
        // Without a status call there is nothing that could end the wait, so the reset is reported
        // as complete.
        if (!ops || !ops->get_sync_status) {
            next = reset_synchronised(p, "XCUs synchronized.");
            break;
        }
        const char *text = "no response";
        int sync;
        {
            ShortPoll poll(box);
            sync = ops->get_sync_status(box, &text);
        }
        // Only 1 counts as synchronised. Any other result shows its text and polls again, and this
        // state sets no limit on the number of polls.
        if (sync == 1) {
            next = reset_synchronised(p, "XCUs synchronized.");
        } else {
            put_text(p->status, sizeof p->status, "Sync Status: %s", text ? text : "");
            next = t.poll;
        }
        break;
    }
    case 4: {
        // The preset 1 lets a family without this call pass as responding.
        int working = 1;
        if (ops && ops->get_working_controller) {
            ShortPoll poll(box);
            working = ops->get_working_controller(box);
        }
        // Zero or less counts as no answer. The first retry has a delay of its own, and all later
        // ones share another.
        if (working <= 0) {
            p->retry_count++;
            put_text(p->status, sizeof p->status, "communication retry %d...", p->retry_count);
            next = p->retry_count == 1 ? t.first_retry : t.later_retry;
        } else if (p->standby != 0) {
            put_text(p->message, sizeof p->message,
                     "\r\nWorking XCU is responding.\r\nWaiting for XCU synchronization...");
            p->status[0] = 0;
            p->state = 3;
            next = t.poll;
        } else {
            next = reset_synchronised(p, "XCU responding.");
        }
        break;
    }
    // A tick that arrives with no reset under way stops the ticking.
    default:
        next = reset_end(p);
        break;
    }
    end_wait_cursor();
    return next;
}

void system_reset_cancel_text(const SystemResetParams *p, char *out, size_t capacity)
{
    put_text(out, capacity,
             "Warning\r\n%s is in progress.\r\nLong delays during the reset process are normal.  Closing the reset\r\n"
             "dialog will not stop this process.  Communication with the system\r\nwill be unreliable until the "
             "reset is complete.  If you choose\r\nto exit the dialog, please do not perform any mapping "
             "operations.\r\nUse the CLI to verify the operating state of the controllers.\r\n\r\nExit the reset "
             "dialog?\r\n",
             p->name ? p->name : "");
}

// --- Choose Card and Card Reset ---------------------------------------------------

int card_reset_cold_only(const Box *box, const Card *card)
{
    // Missing data answers cold only, so a warm reset is offered only when the rule can really be
    // checked.
    if (!box || !box->model || !card)
        return 1;
    // With rule 1, a card of type 40 may be reset warm when registered is 11 but not when it is
    // 12. A type of 100 or more is cold only whatever registered holds.
    bool warm = box->model->warm_reset_rule == 1 && card->type < 100 && card->registered != 10 &&
                card->registered != 12 && card->registered != 25 && card->registered != 26;
    return warm ? 0 : 1;
}

void card_reset_prompt(const Box *box, const Card *card, char *out, size_t capacity)
{
    put_text(out, capacity, "\r\n\r\n\r\n\t\t%s: %s\r\n\r\n\t\tSend card reset command now?",
             card_slot_name(box, card), card && card->name ? card->name : "");
}

int reset_card_list(Box *box, Card **cards, char (*lines)[CARD_LINE_BYTES], int max)
{
    int count = 0;
    const DeviceOps *ops = ops_of(box);
    // cards and lines are filled in step, so the index of a chosen line is also the index of its
    // card. max must not exceed the size of either array.
    for (Card *card = box ? box->cards : nullptr; card && count < max; card = card->next) {
        if (!card->card_type || !card->card_type->reset)
            continue;
        char firmware[CARD_FIRMWARE_BYTES] = "";
        // A failed query does not drop the card: it is listed with an empty version, because it
        // can still be reset.
        if (ops && ops->get_card_firmware_info && ops->get_card_firmware_info(box, card->slot, firmware,
                                                                             (int)sizeof firmware) != 0)
            firmware[0] = 0;
        // Terminated by hand in case the operation filled the whole buffer; put_text reads it as a
        // string.
        firmware[sizeof firmware - 1] = 0;
        put_text(lines[count], CARD_LINE_BYTES, "%s: %s - %s", card_slot_name(box, card),
                 card->name ? card->name : "", firmware);
        cards[count] = card;
        count++;
    }
    return count;
}

int card_choice_list(Box *box, int choice, Card **cards, char (*lines)[CARD_LINE_BYTES], int max)
{
    if (choice == CARD_CHOICE_RESET)
        return reset_card_list(box, cards, lines, max);
    int count = 0;
    const DeviceOps *ops = ops_of(box);
    const uint32_t base = box && box->model ? box->model->card_code_base : 0;
    for (Card *card = box ? box->cards : nullptr; card && count < max; card = card->next) {
        const CardType *type = card->card_type;
        if (choice == CARD_CHOICE_RTB) {
            // Card types are counted from the model's base: with a base of 100, only types 136 and
            // 140 are listed.
            if (card->type != base + 36 && card->type != base + 40)
                continue;
            put_text(lines[count], CARD_LINE_BYTES, "%s: %s", card_slot_name(box, card), card->name ? card->name : "");
        } else {
            // CARD_CHOICE_FIRMWARE takes firmware_code and the firmware query; any other choice
            // that gets here takes fpga_code and the hardware query. A code of 0 or a card without
            // a type record leaves the card out.
            uint8_t code = !type ? 0 : choice == CARD_CHOICE_FIRMWARE ? type->firmware_code : type->fpga_code;
            if (card->type < 2 || card->type > 249 || code == 0)
                continue;
            char text[CARD_FIRMWARE_BYTES] = "";
            int (*info)(Box *, uint8_t, char *, int) =
                !ops ? nullptr : choice == CARD_CHOICE_FIRMWARE ? ops->get_card_firmware_info : ops->get_card_hardware_info;
            if (info && info(box, card->slot, text, (int)sizeof text) != 0)
                text[0] = 0;
            text[sizeof text - 1] = 0;
            put_text(lines[count], CARD_LINE_BYTES, "%s: %s - %s", card_slot_name(box, card),
                     card->name ? card->name : "", text);
        }
        cards[count] = card;
        count++;
    }
    return count;
}

void card_reset_open(CardResetParams *p, Box *box, Card *card, const char *prompt, int cold_only)
{
    memset(p, 0, sizeof *p);
    p->box = box;
    p->card = card;
    // Kept as passed, so the caller's text has to outlive p; message receives its own copy.
    p->prompt = prompt;
    p->cold_only = cold_only;
    put_text(p->message, sizeof p->message, "%s", prompt ? prompt : "");
}

void card_reset_confirm_text(const CardResetParams *p, int cold, char *out, size_t capacity)
{
    put_text(out, capacity, "Confirm Card Reset\r\n\r\n\r\n%s: %s - %s reset\r\n\r\nProceed with reset?\r\n",
             card_slot_name(p->box, p->card), p->card && p->card->name ? p->card->name : "",
             cold ? "cold" : "warm");
}

unsigned card_reset_start(CardResetParams *p, int cold)
{
    // A cold-only card never gets a warm reset, whatever the caller asks.
    p->cold = cold || p->cold_only;
    // State 0 means the command is still to be sent, so calling this again after a failed send
    // makes a fresh attempt.
    p->state = 0;
    p->busy = 1;
    p->closed = 0;
    put_text(p->message, sizeof p->message, "\r\n\r\n\r\n\tResetting card...");
    return reset_timing().first_tick;
}

void card_reset_buttons(const CardResetParams *p, int *cold_enabled, int *warm_enabled)
{
    *cold_enabled = !p->busy;
    *warm_enabled = !p->busy && !p->cold_only;
}

unsigned card_reset_tick(CardResetParams *p)
{
    Box *box = p->box;
    const DeviceOps *ops = ops_of(box);
    const ResetTiming &t = reset_timing();
    unsigned next = 0;
    begin_wait_cursor();
    // State 0 sends the reset, 1 polls the card and 2 is the end. In state 2 a further tick does
    // nothing and returns 0.
    if (p->state == 0) {
        // A missing card, type record or sender takes the same path as a failed send.
        CardResetSender sender = p->card && p->card->card_type ? p->card->card_type->reset : nullptr;
        if (sender && sender(box, p->card->slot, p->cold) == 0) {
            put_text(p->message, sizeof p->message,
                     "\r\n\r\n\tCard reset is in progress.  This may take several minutes.\r\n\r\n\tWaiting for "
                     "card to resume working state...");
            p->state = 1;
            p->poll_count = 0;
            p->working_count = 0;
            next = t.card_first_poll;
        } else {
            put_text(p->message, sizeof p->message,
                     "\tError sending reset command.\r\n\r\n\tPlease cancel and use the CLI to reset the card.");
            // Both buttons follow busy, so clearing it allows another try after a failed send.
            p->busy = 0;
        }
    } else if (p->state == 1) {
        p->poll_count++;
        const char *text = "no response";
        int state = -1;
        if (ops && ops->get_card_state && p->card) {
            ShortPoll poll(box);
            state = ops->get_card_state(box, p->card->slot, &text);
        }
        // A silent poll adds 60 to the 1 counted above, so three of them make 183 and run into the
        // time-out below. A reading of 0 sets working_count to 13, and two positive readings then
        // reach 15; a card that never reads 0 needs fifteen positive ones.
        if (state < 0)
            p->poll_count += 60;
        else if (state == 0)
            p->working_count = 13;
        else
            p->working_count++;
        // Tested before the poll limit, so a card that reaches its last needed reading on the
        // final poll still counts as recovered.
        if (p->working_count >= 15) {
            // Tells the caller that the dialog can close by itself.
            p->closed = 1;
            p->state = 2;
            p->busy = 0;
        } else if (p->poll_count < 180) {
            put_text(p->status, sizeof p->status, "\tcard state: %s", text ? text : "");
            next = t.card_poll;
        } else {
            put_text(p->message, sizeof p->message,
                     "\tTimeout waiting for card to return to working state.\r\n\r\n\tPlease cancel and use the "
                     "CLI to verify the card state.");
            // busy stays set after a time-out, so both reset buttons remain greyed and the dialog
            // is left by cancelling, as the message asks.
            p->state = 2;
        }
    }
    end_wait_cursor();
    // Still 0 after a recovery, a time-out or a failed send, which ends the ticking.
    return next;
}
