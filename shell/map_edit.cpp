// Map editing (see map_edit.h): the button decision, the map and unmap
// request sequences and the read flags and shell flags they leave.
#include "shell/map_edit.h"

#include <cstring>
#include <vector>

#include "core/box.h"
#include "core/device_ops.h"
#include "core/family.h"
#include "core/models.h"
#include "core/ui.h"
#include "shell/path_list.h"
#include "shell/shell_state.h"

// Works on runs: a first endpoint and a count, followed through next. The button functions take
// the selected runs from find_list_run and check them, then hand over to map_runs, unmap_run or
// map_sncp_protected, which send the request through the DeviceOps of current_box. Each sender
// records the peers of the endpoints involved, sends, marks endpoints unread by clearing xc_read,
// and raises the shell flags through set_flags. After a refused or lost command,
// settle_failed_command compares the recorded peers with a fresh read and tells the user the
// outcome. Partners are found through the peers held in memory, so they must be looked up before
// any reread replaces them.
LoopbackConfirm confirm_loopback;
int verify_failed_commands = 1;

namespace {
const char CHANNEL_ERROR[] = "Error\r\n\r\n\r\nUnable to map. Channel type not selected";
const char MAPPED_ERROR[] = "Error\r\n\r\n\r\nUnable to map. The device reports a selected endpoint as mapped";

// Stops at count or at the end of the list, whichever comes first, and an empty run gives 0. The
// answer rests on what the entries hold in memory, so on_map_button calls read_run first.
int run_mapped(HsEntry *first, int count)
{
    int k = 0;
    for (HsEntry *e = first; e && k < count; e = e->next, k++)
        if (endpoint_mapped(e))
            return 1;
    return 0;
}

// Reads every unread endpoint of a run; 1 after a failed (reported) read.
int read_run(HsEntry *first, int count)
{
    int k = 0;
    // The first failure ends the loop, so the endpoints behind it are not asked for.
    for (HsEntry *e = first; e && k < count; e = e->next, k++)
        if (read_endpoint_xc(e) != 0)
            return 1;
    return 0;
}

// Resets the read flag alone. The peers stay in the entry, and unmap_run still follows them after
// its command.
void clear_run_read(HsEntry *first, int count)
{
    int k = 0;
    for (HsEntry *e = first; e && k < count; e = e->next, k++)
        e->xc_read = 0;
}

void set_flags()
{
    map_modified = 1;
    activation_pending = 1;
}

// Null without an open box or model. The senders test for this first and return 1 before they
// record or send anything.
const DeviceOps *ops()
{
    return current_box && current_box->model ? current_box->model->ops : nullptr;
}

// Tests only the low byte of the field, so a value of 0x100 counts as 0. A 1 here makes the DS0
// code send one command per endpoint instead of one for the whole run.
int port_only(const HsEntry *e)
{
    return e->card && e->card->card_type && (e->card->card_type->port_only & 0xff) != 0;
}

// 1 where the device writes the reverse of a two-way DS0 map itself.
int device_adds_reverse()
{
    // Without a box, model or description the answer is 0, and the reverse direction is then sent
    // as a command of its own.
    const FamilyDesc *f = current_box && current_box->model ? current_box->model->description : nullptr;
    return f && f->device_adds_reverse;
}

// Accepts null because results of the peer lookups are passed in directly, and a lookup may find
// nothing.
void clear_read(HsEntry *e)
{
    if (e)
        e->xc_read = 0;
}

// Takes the function pointer of a DeviceOps entry as a plain pointer, so that one test serves both
// the map and the clear operation. 1 means the user has been told and the caller must stop.
int missing_ds0_slot(const void *slot)
{
    if (slot)
        return 0;
    show_error("The device does not support DS0 cross-connects.");
    return 1;
}

// --- After a failed command ---------------------------------------------------------

// A command that failed may still have been applied: the SNMP library resends
// a SET whose answer came late (the device then runs it twice and the second
// run is refused), and an answer lost on the way back reads as a time-out.
// So the endpoints a command touches are kept with what they held before it,
// and after a failure they are read again and the user is told what the
// device now holds; the view then shows the device, not the failed request.
struct Touched {
    // The two vectors run in step: before[k] belongs to nodes[k]. touch_run is what fills them,
    // always as a pair.
    std::vector<HsEntry *> nodes;
    std::vector<std::vector<uint8_t>> before;  // peer and peer2 of each node
};

// Joins both addresses into one vector of twice ENDPOINT_ADDRESS_SIZE bytes, so a single == shows
// whether either peer changed.
std::vector<uint8_t> peers_of(const HsEntry *e)
{
    std::vector<uint8_t> v(e->peer, e->peer + ENDPOINT_ADDRESS_SIZE);
    v.insert(v.end(), e->peer2, e->peer2 + ENDPOINT_ADDRESS_SIZE);
    return v;
}

// Must run while the entries still hold the old peers, since a reread replaces them. A null first
// adds nothing, so unmap_run can pass a peer lookup straight in.
void touch_run(Touched *t, HsEntry *first, int count)
{
    int k = 0;
    for (HsEntry *e = first; e && k < count; e = e->next, k++) {
        t->nodes.push_back(e);
        t->before.push_back(peers_of(e));
    }
}

// What the command meant: the target run fed from the other run (and the
// other from the target when both_ways), or, without another run, the
// target run unmapped.
struct CommandAim {
    HsEntry *target, *other;
    int count;
    int both_ways;
};

// Judges by the peers in memory, so it is meaningful only after the reread. For a two-way map of
// A1, A2 onto B1, B2 it needs A1 fed from B1, B1 from A1, and the same for A2 and B2; one pair out
// of step gives 0.
int aim_reached(const CommandAim &a)
{
    Card *cards = current_box ? current_box->cards : nullptr;
    HsEntry *t = a.target, *o = a.other;
    for (int k = 0; k < a.count && t; k++, t = t->next, o = o ? o->next : nullptr) {
        if (!a.other) {
            if (endpoint_mapped(t))
                return 0;
            continue;
        }
        // The null test on o also covers an other run that ends before the target run does.
        if (!o || find_peer_in_cards(cards, t) != o || (a.both_ways && find_peer_in_cards(cards, o) != t))
            return 0;
    }
    return 1;
}

void settle_failed_command(const Touched &t, const CommandAim &aim)
{
    // Done before any return, so that every touched endpoint is left unread even when no reread
    // takes place here.
    for (HsEntry *e : t.nodes)
        e->xc_read = 0;
    // After a read that failed, the view holds its reads back until Rescan:
    // a silent device is not asked again for every command of an action.
    if (!verify_failed_commands || xc_read_latched()) {
        // The outcome is unknown on this path, so the map is treated as changed.
        set_flags();
        return;
    }
    begin_wait_cursor();
    int failed = 0;
    for (HsEntry *e : t.nodes)
        if (read_endpoint_xc(e) != 0) {
            failed = 1;  // reported by the reader; the rest stays unread
            break;
        }
    end_wait_cursor();
    if (failed) {
        latch_xc_reads();
        set_flags();  // what the device holds is not known: let the map be stored
        return;
    }
    // One endpoint with different peers is enough to end the comparison and count as a change.
    int unchanged = 1;
    for (size_t k = 0; k < t.nodes.size() && unchanged; k++)
        unchanged = peers_of(t.nodes[k]) == t.before[k];
    if (unchanged) {
        // Returns without raising the flags, because the device still holds what was recorded
        // before the command.
        show_message("After the failed command the device reports that nothing was changed.");
        return;
    }
    // Something did change, so the flags go up even when the aim was missed. If a two-way map of
    // three pairs reached only two of them, aim_reached gives 0 and the user reads "partly
    // applied".
    set_flags();
    if (!aim_reached(aim))
        show_message("After the failed command the device reports the change partly applied.");
    else if (aim.other)
        show_message("After the failed command the device reports the map applied.");
    else
        show_message("After the failed command the device reports the map entries cleared.");
}

void channel_states(int k0, int k1, int voice_chosen, MapButtonStates *s)
{
    // These defaults also stand for a pairing that no branch below changes, such as voice against
    // a kind that is neither voice nor any.
    s->data_on = 1, s->voice_on = 0, s->radios_enabled = 0;
    if (k0 == CARD_CHANNEL_ANY && k1 == CARD_CHANNEL_ANY) {
        // Both ends accept either type, so this is the one case where the user's choice counts and
        // the radios are enabled.
        s->data_on = !voice_chosen, s->voice_on = voice_chosen != 0, s->radios_enabled = 1;
    } else if ((k0 == CARD_CHANNEL_DATA && k1 == CARD_CHANNEL_VOICE) ||
               (k0 == CARD_CHANNEL_VOICE && k1 == CARD_CHANNEL_DATA)) {
        // Data against voice has no common type. With both values 0, on_map_button stops a DS0 map
        // with CHANNEL_ERROR. This pair must be tested before the general voice case below.
        s->data_on = 0, s->voice_on = 0;
    } else if (k0 == CARD_CHANNEL_VOICE || k1 == CARD_CHANNEL_VOICE) {
        if ((k0 == CARD_CHANNEL_VOICE || k0 == CARD_CHANNEL_ANY) && (k1 == CARD_CHANNEL_VOICE || k1 == CARD_CHANNEL_ANY))
            s->data_on = 0, s->voice_on = 1;
    } else if (k0 <= CARD_CHANNEL_DATA && k1 <= CARD_CHANNEL_DATA) {
        s->data_on = 1, s->voice_on = 0;
    }
}
}

MapButtonStates map_button_states(Card *cards, int sncp, int voice_chosen, int multicast_1n)
{
    MapButtonStates s = {};
    HsEntry *f0, *f1, *f2 = nullptr;
    int n0, n1, n2 = 0;
    find_list_run(cards, 0, &f0, &n0);
    find_list_run(cards, 1, &f1, &n1);
    if (sncp)
        find_list_run(cards, 2, &f2, &n2);
    // Unmapping needs only a selection on that side; whether anything in it is mapped is not
    // asked.
    s.unmap_left = n0 > 0;
    s.unmap_right = n1 > 0;
    s.data_on = 1;
    // Channel types concern DS0s only. With paths or an empty side, data stays on and the radios
    // stay disabled.
    if (n0 > 0 && n1 > 0 && !f0->is_path && !f1->is_path && f0->card && f1->card)
        channel_states(f0->card->channel_kind, f1->card->channel_kind, voice_chosen, &s);
    // Runs must be equally long and of one kind. With paths, four on each side, the left mapped
    // and the right free, only map_right comes on: map_both needs both sides free, a one-way map
    // only its receiving side.
    if (n0 == n1 && n0 > 0 && endpoints_match(f0, f1)) {
        int left_mapped = run_mapped(f0, n0);
        int right_mapped = run_mapped(f1, n1);
        s.map_both = !left_mapped && !right_mapped;
        // DS0 runs get the one-way buttons only with multicast_1n; paths get them in any case.
        if (f0->is_path || multicast_1n) {
            s.map_left = !left_mapped;
            s.map_right = !right_mapped;
        }
        // List 1 holds the protected run, list 0 the primary and list 2 the secondary. All three
        // must be equally long and free.
        if (sncp && n2 == n0 && sncp_endpoints_match(f1, f0, f2) && !left_mapped && !right_mapped &&
            !run_mapped(f2, n2))
            s.pp = 1;
    }
    return s;
}

int confirm_loopback_run()
{
    if (confirm_loopback)
        return confirm_loopback();
    // Only an answer of 1 from the dialog means go on; every other result counts as declined.
    return continue_cancel_dialog(main_window, "%s",
                                  "Loopback warning\r\n\r\nSource and Destination for the selected "
                                  "cross-connect operation\r\nare the same, looping the data back to "
                                  "the source.\r\nDo you wish to proceed?") == 1;
}

// Compares the two endpoints given, not the runs behind them, so callers compare the counts
// themselves. Null on either side gives 0, which covers empty selections.
int endpoints_match(const HsEntry *a, const HsEntry *b)
{
    return a && b && a->type == b->type && a->is_path == b->is_path;
}

int sncp_endpoints_match(const HsEntry *protected_first, const HsEntry *primary_first,
                         const HsEntry *secondary_first)
{
    // Testing is_path on the protected endpoint is enough, because endpoints_match requires the
    // other two to have the same value.
    return protected_first && protected_first->is_path && endpoints_match(protected_first, primary_first) &&
           endpoints_match(protected_first, secondary_first);
}

int loopback_declined(const HsEntry *target, const HsEntry *other)
{
    // Compares the first endpoints by pointer. For runs of equal length that means the same run,
    // as both follow the same next chain. The question is asked only when they are equal.
    return target == other && !confirm_loopback_run();
}

int on_map_button(Card *cards, int voice_on, int data_on, int side, int kind)
{
    HsEntry *target, *other;
    int nt, no;
    find_list_run(cards, side, &target, &nt);
    find_list_run(cards, side == 0 ? 1 : 0, &other, &no);
    // These cases end quietly with 0. The loopback question stands last, so the user is not asked
    // about runs that could not be mapped anyway.
    if (nt == 0 || nt != no || !endpoints_match(target, other) || loopback_declined(target, other))
        return 0;
    // Paths keep this value, and map_runs does not use it for them.
    int channel_kind = CHANNEL_DATA;
    if (!target->is_path) {
        if (voice_on)
            channel_kind = CHANNEL_VOICE;
        else if (data_on)
            channel_kind = CHANNEL_DATA;
        else {
            error_dialog(main_window, "%s", CHANNEL_ERROR);
            return 1;
        }
    }
    // The runs may hold endpoints the lists never read (a selection across a
    // collapsed group): read them, and map only over what is really free.
    begin_wait_cursor();
    // When the target run fails, the other run is not read at all.
    int failed = read_run(target, nt) || read_run(other, no);
    end_wait_cursor();
    if (failed)
        return 1;
    // The receiving run must be free in either case. A one-way map leaves its source alone, so a
    // source that is already mapped may feed a further target.
    if (run_mapped(target, nt) || (kind == XC_BIDIRECTIONAL && run_mapped(other, no))) {
        error_dialog(main_window, "%s", MAPPED_ERROR);
        return 1;
    }
    return map_runs(target, other, nt, channel_kind, kind);
}

// Does not test whether the endpoints are free or match; callers do that first. The count is sent
// as a uint8_t, so it must not exceed 255.
int map_runs(HsEntry *target, HsEntry *other, int count, int channel_kind, int kind)
{
    const DeviceOps *o = ops();
    if (!o || count <= 0)
        return 1;
    int two_way = kind == XC_BIDIRECTIONAL;
    Touched touched;
    touch_run(&touched, target, count);
    touch_run(&touched, other, count);
    const CommandAim aim = {target, other, count, two_way};
    if (target->is_path) {
        int result = 0;
        if (o->set_map_entries)
            result = o->set_map_entries(current_box, target, other, (CrossConnectType)kind, (uint8_t)count);
        // Paths are marked unread whatever the result, so later paints
        // follow the device too.
        if (result != 0)
            settle_failed_command(touched, aim);
        clear_run_read(target, count);
        if (two_way)
            clear_run_read(other, count);
        set_flags();
        return result ? 1 : 0;
    }
    if (missing_ds0_slot((const void *)o->set_map_entry_raw))
        return 1;
    // With multicast_1n a two-way DS0 map takes two commands, unless the device writes the reverse
    // itself.
    int reverse = current_box->multicast_1n && two_way && !device_adds_reverse();
    ChannelType ck = (ChannelType)channel_kind;
    if (!port_only(target) && !port_only(other)) {
        // One command covers the whole run: the source address comes first, then the target, with
        // a final 1 for one-way. The second call swaps the ends and is sent only if the first
        // succeeded, so a failure there can leave one direction in place, which aim_reached then
        // reports.
        if (o->set_map_entry_raw(current_box, other->slot, other->port, other->channel, target->slot, target->port,
                                 target->channel, ck, (uint8_t)count, two_way ? 0 : 1) != 0 ||
            (reverse && o->set_map_entry_raw(current_box, target->slot, target->port, target->channel, other->slot,
                                             other->port, other->channel, ck, (uint8_t)count, 1) != 0)) {
            settle_failed_command(touched, aim);
            return 1;
        }
        clear_run_read(target, count);
        if (two_way)
            clear_run_read(other, count);
        set_flags();
        return 0;
    }
    // A port-only card on either side means one command per pair, each with count 1.
    HsEntry *t = target, *s = other;
    for (int k = 0; k < count && t && s; k++, t = t->next, s = s->next) {
        Touched pair;
        touch_run(&pair, t, 1);
        touch_run(&pair, s, 1);
        // Record and aim cover this pair alone, so the message after a failure says nothing about
        // pairs mapped earlier.
        const CommandAim pair_aim = {t, s, 1, two_way};
        if (o->set_map_entry_raw(current_box, s->slot, s->port, s->channel, t->slot, t->port, t->channel, ck, 1,
                                 two_way ? 0 : 1) != 0) {
            settle_failed_command(pair, pair_aim);
            return 1;
        }
        t->xc_read = 0;
        // Both two-way branches mark s unread; they differ in whether a reverse command may be
        // needed.
        if (current_box->multicast_1n && two_way) {
            if (!device_adds_reverse() &&
                o->set_map_entry_raw(current_box, t->slot, t->port, t->channel, s->slot, s->port, s->channel, ck, 1,
                                     1) != 0) {
                settle_failed_command(pair, pair_aim);
                return 1;
            }
            s->xc_read = 0;
        } else if (two_way) {
            s->xc_read = 0;
        }
        // Raised in each round, so that a failure on the third pair still leaves the flags set for
        // the first two.
        set_flags();
    }
    return 0;
}

int unmap_selected_run(Card *cards, int side)
{
    HsEntry *first;
    int count;
    find_list_run(cards, side, &first, &count);
    // An empty selection is not a failure here, whereas unmap_run returns 1 for it.
    if (count == 0)
        return 0;
    return unmap_run(cards, first, count);
}

int unmap_run(Card *cards, HsEntry *first, int count)
{
    const DeviceOps *o = ops();
    if (!o || !first || count <= 0)
        return 1;
    Touched touched;
    touch_run(&touched, first, count);
    const CommandAim aim = {first, nullptr, count, 0};
    int k = 0;
    // Clearing an endpoint can also change its partner, so the partners are recorded as well. An
    // endpoint may then be listed twice, which only repeats its comparison.
    for (HsEntry *e = first; e && k < count; e = e->next, k++)
        if (endpoint_mapped(e))
            touch_run(&touched, find_peer_in_cards(cards, e), 1);
    if (first->is_path) {
        int result = 0;
        if (o->clear_map_entries)
            result = o->clear_map_entries(current_box, first, (uint8_t)count);
        // Marks partners unread by following the peers still in memory, so this has to come before
        // settle_failed_command rereads them.
        k = 0;
        for (HsEntry *e = first; e && k < count; e = e->next, k++) {
            HsEntry *p = find_peer_in_cards(cards, e);
            if (e->xc_mode == XC_ADD_DROP) {
                // A second peer on e itself means e is fed by both p and q, so both have lost
                // their partner.
                HsEntry *q = e->peer2[EP_SLOT] != EP_PATH_NONE ? find_protection_peer_in_cards(cards, e) : nullptr;
                if (q) {
                    clear_read(p);
                    clear_read(q);
                } else if (p) {
                    // Here e is one of the feeding ends and p may be the protected one. Say P has
                    // peer A and second peer B. Unmapping B finds s equal to e, so P and A are
                    // marked unread; unmapping A finds s as B, so P and B are marked.
                    HsEntry *s = is_sncp_endpoint(p) && p->peer2[EP_SLOT] != EP_PATH_NONE
                                     ? find_protection_peer_in_cards(cards, p)
                                     : nullptr;
                    if (is_sncp_endpoint(p) && s == e) {
                        clear_read(p);
                        clear_read(find_peer_in_cards(cards, p));
                    } else if (is_sncp_endpoint(p) && s) {
                        clear_read(p);
                        clear_read(s);
                    } else {
                        clear_read(p);
                    }
                }
            } else if (e->xc_mode == XC_BIDIRECTIONAL) {
                // In the remaining modes the partner's flag is left as it is.
                clear_read(p);
            }
            e->xc_read = 0;
        }
        if (result != 0) {
            settle_failed_command(touched, aim);
            // The reread has set the run up again; marking it unread once more makes later paints
            // ask the device, as after a success.
            clear_run_read(first, count);
        }
        set_flags();
        return result ? 1 : 0;
    }
    if (missing_ds0_slot((const void *)o->clear_map_entry_raw))
        return 1;
    if (port_only(first)) {
        k = 0;
        for (HsEntry *e = first; e && k < count; e = e->next, k++) {
            // The result is kept rather than acted on at once, so the partner is marked unread
            // after a failure too.
            int failed = o->clear_map_entry_raw(current_box, e->slot, e->port, e->channel, 1) != 0;
            if (endpoint_mapped(e))
                clear_read(find_peer_in_cards(cards, e));
            if (failed) {
                // Recording after the command still gives the earlier peers, because this loop has
                // altered nothing but xc_read.
                Touched one;
                touch_run(&one, e, 1);
                if (endpoint_mapped(e))
                    touch_run(&one, find_peer_in_cards(cards, e), 1);
                settle_failed_command(one, {e, nullptr, 1, 0});
                return 1;
            }
            e->xc_read = 0;
            set_flags();
        }
        return 0;
    }
    int failed = o->clear_map_entry_raw(current_box, first->slot, first->port, first->channel, (uint8_t)count) != 0;
    k = 0;
    // Runs after a failure as well, and before settle_failed_command, whose reread would replace
    // the peers used to find the partners.
    for (HsEntry *e = first; e && k < count; e = e->next, k++) {
        if (endpoint_mapped(e))
            clear_read(find_peer_in_cards(cards, e));
        e->xc_read = 0;
    }
    if (failed) {
        settle_failed_command(touched, aim);
        return 1;
    }
    set_flags();
    return 0;
}

int on_sncp_button(Card *cards)
{
    HsEntry *f0, *f1, *f2;
    int n0, n1, n2;
    find_list_run(cards, 0, &f0, &n0);
    find_list_run(cards, 1, &f1, &n1);
    find_list_run(cards, 2, &f2, &n2);
    // A missing or uneven selection in any of the three lists ends here with 0 and nothing sent.
    if (n0 == 0 || n0 != n1 || n0 != n2 || !sncp_endpoints_match(f1, f0, f2))
        return 0;
    return map_sncp_protected(f1, f0, f2, n0);
}

int map_sncp_protected(HsEntry *protected_first, HsEntry *primary_first, HsEntry *secondary_first, int count)
{
    const DeviceOps *o = ops();
    if (!o || count <= 0)
        return 1;
    Touched touched;
    touch_run(&touched, protected_first, count);
    touch_run(&touched, primary_first, count);
    touch_run(&touched, secondary_first, count);
    // The aim passed on after a failure names only the protected and primary runs, one-way. A
    // change on the secondary run is still noticed, because that run was recorded above.
    int failed = o->set_sncp_map_entries &&
                 o->set_sncp_map_entries(current_box, protected_first, primary_first, secondary_first,
                                         (uint8_t)count) != 0;
    // As for other path runs, a failed command is read back and the three
    // runs are marked unread whatever the result, so the view follows the
    // device.
    if (failed)
        settle_failed_command(touched, {protected_first, primary_first, count, 0});
    clear_run_read(protected_first, count);
    clear_run_read(primary_first, count);
    clear_run_read(secondary_first, count);
    set_flags();
    return failed ? 1 : 0;
}
