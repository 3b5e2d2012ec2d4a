// The endpoint-tree builders of the SDH families: the SONET/SDH label
// table, the mode readers, and one builder per card kind (E1/T1, E3/T3,
// T3-M13, Ethernet with its WAN ports, FOM7, STM/OC and the controller
// pseudo cards with their AUG positions), each driven by the family's
// handler set and options.
#include "backends/sdh/sdh.h"

#include "backends/am3440/am3440_request.h"

#include "core/box.h"
#include "core/snmp_access.h"

// Turns a card's configuration, read over SNMP, into the tree of HsEntry nodes shown below it.
// sdh_build_card drops the old entries and hands the card to one builder by kind. That builder
// reads the modes, which decide how many nodes there are and of what type. Parents are filled in
// before their children, because the lower builders read port, aug, au and type back from the
// parent node. A failed mode read is reported and replaced by a fallback, which most builders
// carry on with, whereas a failed allocation ends the build with 1.
const char *const sonet_sdh_name_table[24] = {
    "VT2-Port-%02d", "TU12-Port-%02d", "VT15-Port-%02d", "TU11-Port-%02d", "VT2-%02d", "TU12-%02d",
    "VT15-%02d",     "TU11-%02d",      "TU3-%02d",       "TU3-%02d",       "STS3C-%02d", "VC4-%02d",
    "STS1-%02d",     "AU3-%02d",       "TU3",            "TU3",            "STS12C",     "VC4-4C",
    "STS3C",         "VC4",            "STS1",           "AU3",            "STS3",       "AUG1",
};

namespace {
const char READING[] = "reading configuration";
const char RESCAN[] = "Rescan device";

const int STM_AUG_POSITIONS = 4;
// Used when the family leaves xcu_aug_positions at 0; a nonzero value there replaces it.
const int XCU_AUG_POSITIONS = 16;
const int XCU_PORTS = 2;
const int FOM7_PORTS = 7;
const int FOM7_PATHS = 4;
const int E3T3_PORTS = 3;

// Reads one INTEGER mode P.parts; a failed read or a value outside lo..hi
// is reported and leaves fallback.
template <typename... Parts>
int read_mode(Box *box, uint8_t *mode, int lo, int hi, uint8_t fallback, Parts... parts)
{
    int32_t value = 0;
    int length = sizeof value;
    // The request goes out with box->oid and the length returned here, so nothing that builds
    // another OID on the same box may come between this call and the get. The box is dereferenced,
    // so it must not be null, although sdh_label accepts a null one.
    int len = box_oid(box, parts...);
    SnmpResult result = my_snmp_get(box->get_session, box->oid, len, SNMP_TYPE_INTEGER, &value, &length);
    // A value outside the valid set is reported as a failed read of status 0.
    if (result != 0 || value < lo || value > hi) {
        show_snmp_error(box, result, READING, RESCAN);
        *mode = fallback;
        // *mode has been set on this path too, which is why the builders can ignore the return
        // value and simply use the mode.
        return 1;
    }
    *mode = (uint8_t)value;
    return 0;
}

HsEntry *inner_node(Card *card, HsEntry *parent, uint8_t port)
{
    // A null parent puts the node directly under the card.
    HsEntry *e = NewHsEntry(card, parent);
    if (e) {
        e->port = port;
        e->inner_node = 1;  // a port or position left without children is still no endpoint
    }
    return e;
}

HsEntry *leaf(Card *card, HsEntry *parent, uint8_t type, uint8_t port, uint8_t sub, uint8_t aug, uint8_t au,
              uint8_t channel)
{
    // Callers pass EP_PATH_NONE for each coordinate that the path does not have, so a plain E1
    // port has only its port number set while a channel inside an AUG has port, aug, au and
    // channel.
    HsEntry *e = NewHsEntry(card, parent);
    if (!e)
        return nullptr;
    e->is_path = 1;
    // Paths carry the card's unit, whereas the SNMP reads in the builders are indexed by
    // card->slot; the two must not be swapped.
    e->slot = card->unit;
    e->ds0_kind = CHANNEL_DATA;
    e->type = type;
    e->port = port;
    e->sub = sub;
    e->aug = aug;
    e->au = au;
    e->channel = channel;
    return e;
}

// Whether a handler opens without the "nothing mapped" test.
int32_t unchecked(const SdhFamily *f) { return f->popups_checked ? 0 : 1; }

bool has_code(const uint8_t *codes, unsigned code)
{
    // The list ends at its first 0, so code 0 can never match, and a null list matches nothing.
    for (const uint8_t *c = codes; c && *c; c++)
        if (*c == code)
            return true;
    return false;
}

int build_e1t1(const SdhFamily *f, Box *box, Card *card, bool t1)
{
    // Mode 2 selects TU11 paths and anything else TU12. As get_e1t1_mapping_mode falls back to 1,
    // a card that does not answer is still built, with TU12 paths.
    uint8_t mode = 1;
    get_e1t1_mapping_mode(box, t1 ? 4 : 3, card->slot, &mode);
    const uint8_t type = mode == 2 ? ENDPOINT_TU11 : ENDPOINT_TU12;
    const char *label = sdh_label(box, mode == 2 ? SDH_LABEL_TU11_N : SDH_LABEL_TU12_N);
    const int last = sdh_last_port(card);
    for (int p = card->card_type->first_port; p <= last; p++) {
        HsEntry *e = leaf(card, nullptr, type, (uint8_t)p, EP_PATH_NONE, EP_PATH_NONE, EP_PATH_NONE, EP_PATH_NONE);
        // The ports created so far stay on the card; the next sdh_build_card frees them before it
        // builds again.
        if (!e)
            return 1;
        set_hs_label(e, label, p);
        e->popup_unchecked = unchecked(f);
        sdh_mark_popup(f, e, t1 ? SDH_POPUP_T1_PORT : SDH_POPUP_E1_PORT);
    }
    // The card's own popup is set up only after all its ports exist, so a build that stopped early
    // leaves it unmarked here.
    card->popup_unchecked = unchecked(f);
    sdh_mark_popup(f, card, t1 ? SDH_POPUP_T1_CARD : SDH_POPUP_E1_CARD);
    return 0;
}

int build_e3t3(const SdhFamily *f, Box *box, Card *card, bool t3)
{
    uint8_t mode = 1;
    // The mode is read once per card, so all its ports get the same path type: TU3 for mode 2,
    // otherwise AU3, which is also the result after a failed read.
    get_mapping_mode(box, t3 ? 7 : 6, card->slot, &mode);
    const uint8_t type = mode == 2 ? ENDPOINT_TU3 : ENDPOINT_AU3;
    const char *label = sdh_label(box, mode == 2 ? SDH_LABEL_TU3 : SDH_LABEL_AU3);
    card->popup_unchecked = unchecked(f);
    // Families with the fixed three ports get the card popup only while the box uses SDH naming;
    // the others get it under either naming.
    if (!f->e3t3_three_ports || (box && box->sdh_naming))
        sdh_mark_popup(f, card, t3 ? SDH_POPUP_T3_CARD : SDH_POPUP_E3_CARD);
    const int first = f->e3t3_three_ports ? 1 : card->card_type->first_port;
    const int last = f->e3t3_three_ports ? E3T3_PORTS : card->card_type->last_port;
    for (int p = first; p <= last; p++) {
        // With bare_line_ports the node is created without a port number or the inner_node mark,
        // and the number shows only in its label. The path below still gets p itself, so it does
        // not depend on the parent for it.
        HsEntry *port = f->bare_line_ports ? NewHsEntry(card, nullptr) : inner_node(card, nullptr, (uint8_t)p);
        if (!port)
            return 1;
        set_hs_label(port, "Port-%02d", p);
        if (!f->bare_line_ports) {
            // The port popup skips the mapping test whatever the family's option says; only the
            // card and the paths follow popups_checked.
            port->popup_unchecked = 1;
            sdh_mark_popup(f, port, t3 ? SDH_POPUP_T3_PORT : SDH_POPUP_E3_PORT);
        }
        HsEntry *e = leaf(card, port, type, (uint8_t)p, EP_PATH_NONE, EP_PATH_NONE, EP_PATH_NONE, EP_PATH_NONE);
        if (!e)
            return 1;
        // This label has no number placeholder, so it is passed as an argument and not as the
        // format.
        set_hs_label(e, "%s", label);
        e->popup_unchecked = unchecked(f);
        sdh_mark_popup(f, e, t3 ? SDH_POPUP_T3_PATH : SDH_POPUP_E3_PATH);
    }
    return 0;
}

int build_t3m13(const SdhFamily *f, Box *box, Card *card)
{
    card->popup_unchecked = unchecked(f);
    if (!f->e3t3_three_ports || (box && box->sdh_naming))
        sdh_mark_popup(f, card, SDH_POPUP_T3_CARD);
    // These families' rows carry no port range: their cards have ports 1..3.
    const int first = f->e3t3_three_ports ? 1 : card->card_type->first_port;
    const int last = f->e3t3_three_ports ? E3T3_PORTS : card->card_type->last_port;
    for (int p = first; p <= last; p++) {
        // Unlike in build_e3t3, the port number is needed on the node whatever bare_line_ports
        // says, because sdh_build_t3_port_entries reads it from there to ask for the line type.
        HsEntry *port = inner_node(card, nullptr, (uint8_t)p);
        if (!port)
            return 1;
        set_hs_label(port, "Port-%02d", p);
        port->popup_unchecked = unchecked(f);
        sdh_mark_popup(f, port, SDH_POPUP_T3M13_PORT);
        // The line type is read for each port, so one card can mix ports holding 28, 21 or a
        // single path.
        if (sdh_build_t3_port_entries(f, box, port) != 0)
            return 1;
    }
    return 0;
}

int build_eth(const SdhFamily *f, Box *box, Card *card)
{
    sdh_mark_popup(f, card, SDH_POPUP_ETH_CARD);
    uint8_t mode = 0;
    // A failed read leaves 0, which none of the branches below accepts. An unreadable card
    // therefore ends in the error branch without any WAN ports, instead of being built from a
    // guessed mode.
    get_enet_mode(box, card->slot, &mode);
    int first, last;
    if (mode == 1 || mode == 3 || mode == 5) {
        // The odd modes give eight WAN ports numbered 2 to 9 and the even ones a single port
        // numbered 1, so the two ranges never overlap.
        first = 2, last = 9;
    } else if (mode == 2 || mode == 4 || mode == 6) {
        first = last = 1;
    } else {
        show_error("Unknown ENET mode %d for unit %d", mode, card->slot);
        return 1;
    }
    for (int w = first; w <= last; w++) {
        HsEntry *wan = inner_node(card, nullptr, (uint8_t)w);
        if (!wan)
            return 1;
        set_hs_label(wan, "Wan-%02d", w);
        sdh_mark_popup(f, wan, SDH_POPUP_WAN_PORT);
        // The WAN node must already carry its port number, since it is part of the index under
        // which the port's own mode is read.
        if (sdh_build_wan_entries(f, box, wan) != 0)
            return 1;
    }
    return 0;
}

int build_fom7(const SdhFamily *f, Box *box, Card *card)
{
    const bool handlers = f->fom7_handlers;
    if (handlers) {
        card->popup_unchecked = unchecked(f);
        sdh_mark_popup(f, card, SDH_POPUP_FOM7_CARD);
    }
    // A card always gets 7 x 4 = 28 paths and no mode is read. Path numbers restart on each port:
    // the second path of port 3 has port 3 and sub 2, and its label shows 02.
    for (int p = 1; p <= FOM7_PORTS; p++) {
        HsEntry *port = inner_node(card, nullptr, (uint8_t)p);
        if (!port)
            return 1;
        set_hs_label(port, "Port-%02d", p);
        if (handlers) {
            port->popup_unchecked = unchecked(f);
            sdh_mark_popup(f, port, SDH_POPUP_FOM7_PORT);
        }
        for (int n = 1; n <= FOM7_PATHS; n++) {
            HsEntry *e = leaf(card, port, ENDPOINT_TU12, (uint8_t)p, (uint8_t)n, EP_PATH_NONE, EP_PATH_NONE,
                              EP_PATH_NONE);
            if (!e)
                return 1;
            set_hs_label(e, sdh_label(box, SDH_LABEL_TU12_N), n);
            if (handlers)
                sdh_mark_popup(f, e, SDH_POPUP_FOM7_PATH);
        }
    }
    return 0;
}

bool ho_present(const SdhFamily *f, int kind, uint8_t ho)
{
    // Any other value ends the scan of a port in build_positions. A VC4-4C counts only if both the
    // family and the granularity table of this card kind support it; sdh_build_aug_entries repeats
    // that test and has to stay in step with it.
    return ho == HO_VC4 || ho == HO_AU3 || ho == HO_AU4_TUG3 ||
           (ho == HO_VC4_4C && f->vc4_4c && sdh_granularity_table(f, kind).vc4_4c);
}

// Port nodes with their AUG positions, probed one by one up to the first
// absent one (a VC4-4C covers the next three).
int build_positions(const SdhFamily *f, Box *box, Card *card, int kind)
{
    const bool xcu = kind == SDH_GRAN_XCU;
    const bool ptn = kind == SDH_GRAN_PTN10G;
    int first = xcu ? 1 : card->card_type->first_port;
    // The PTN10G takes the whole port range of its card type, while the other line cards are also
    // limited by the number of ports the card reports.
    int last = xcu ? XCU_PORTS : ptn ? card->card_type->last_port : sdh_last_port(card);
    if (xcu && f->xcu_grouping) {
        int g1, g2, g3;
        sdh_get_xcu_grouping(box, &g1, &g2, &g3);
        // The grouping read from the box replaces the fixed count of two ports, and the result
        // depends on the slot the controller is in.
        last = sdh_xcu_port_count(card->slot, g1, g2, g3);
    }
    if (!xcu && !ptn && has_code(f->one_port_codes, card->type)) {
        // This changes the card itself and not just the loop, so later calls of sdh_last_port see
        // one port as well. The limit was worked out above from the old count, hence the separate
        // assignment to last.
        card->port_count = 1;
        last = 1;
    }
    const int positions = xcu ? (f->xcu_aug_positions ? f->xcu_aug_positions : XCU_AUG_POSITIONS)
                              : sdh_granularity_table(f, kind).positions;
    // The PTN10G's nodes open their popups only while nothing below is mapped.
    const int32_t aug_unchecked = ptn ? 0 : unchecked(f);
    for (int p = first; p <= last; p++) {
        HsEntry *port = inner_node(card, nullptr, (uint8_t)p);
        if (!port)
            return 1;
        set_hs_label(port, "Port-%02d", p);
        if (ptn) {
            // Only the node loses its number. The probes below use p, and the AUG nodes get p as
            // their port, so the paths keep the real port.
            port->port = 0;  // the label only
        } else if (xcu ? f->xcu_ports_are_paths : f->bare_line_ports) {
            // Controller ports are path nodes of the card's unit; line-card
            // ports carry only their label.
            if (xcu) {
                port->is_path = 1;
                port->slot = card->unit;
            } else {
                port->port = 0;
            }
        } else {
            port->popup_unchecked = 1;
            sdh_mark_popup(f, port, xcu ? SDH_POPUP_XCU_PORT : SDH_POPUP_STM_PORT);
        }
        for (int a = 1; a <= positions;) {
            uint8_t ho = 0, lo[3] = {};
            // A failed probe is not an error: it ends this port's positions and the loop goes on
            // with the next port. If position 3 is absent, 4 and above are never asked for, even
            // if they are in use.
            if (sdh_probe_granularity_on(f, box, kind, card->slot, (uint8_t)p, (uint8_t)a, &ho, lo) != 0 ||
                !ho_present(f, kind, ho))
                break;
            HsEntry *aug = inner_node(card, port, (uint8_t)p);
            if (!aug)
                return 1;
            // Position and type must be set before sdh_build_aug_entries runs, because it chooses
            // the children from aug->type and copies aug->aug and aug->port into them.
            aug->aug = (uint8_t)a;
            aug->type = ho;
            set_hs_label(aug, "%s-%02d", sdh_label(box, SDH_LABEL_AUG1), a);
            aug->popup_unchecked = aug_unchecked;
            sdh_mark_popup(f, aug, sdh_aug_popup_kind(kind));
            if (sdh_build_aug_entries(f, kind, box, card, aug, lo) != 0)
                return 1;
            // With a VC4-4C at position 1 the next probe is at 5; with any other type it is at 2.
            a += ho == HO_VC4_4C ? 4 : 1;
        }
    }
    return 0;
}
}

const char *sdh_label(const Box *box, SdhLabelKind k)
{
    // Each kind owns two neighbouring strings, the SONET name at the even index and the SDH name
    // at the odd one. Kind 5 reads index 10, \"STS3C-%02d\", or index 11, \"VC4-%02d\", when
    // sdh_naming is set. A null box gives the SONET name. Kinds 0 to 6 contain a number
    // placeholder and 7 to 11 do not, so a new kind needs a pair of strings in the matching place.
    return sonet_sdh_name_table[2 * k + (box && box->sdh_naming ? 1 : 0)];
}

int sdh_last_port(const Card *card)
{
    // The result is the smallest of the card's port count, its type's last port and 255. A card
    // reporting 32 ports whose type ends at 21 gives 21. The limit of 255 keeps the callers' casts
    // to uint8_t from wrapping to a wrong port. A count below the type's first port makes the
    // callers' loops create nothing.
    int last = card->port_count;
    if (last > card->card_type->last_port)
        last = card->card_type->last_port;
    if (last > 255)
        last = 255;
    return last;
}

int get_mapping_mode(Box *box, int group, uint8_t slot, uint8_t *mode)
{
    // Only 1 and 2 are accepted, and 1 is also the fallback, so the caller can tell a failed read
    // from a real 1 only by the return value. The group selects the card kind: the builders pass 3
    // for E1, 4 for T1, 6 for E3 and 7 for T3.
    return read_mode(box, mode, 1, 2, 1, group, 1, 5, 1, 2, slot);
}

int get_e1t1_mapping_mode(Box *box, int group, uint8_t slot, uint8_t *mode)
{
    return get_mapping_mode(box, group, slot, mode);
}

int get_enet_mode(Box *box, uint8_t slot, uint8_t *mode)
{
    // The fallback 0 lies outside the accepted 1 to 6, so the mode alone shows that the read
    // failed; build_eth relies on that.
    return read_mode(box, mode, 1, 6, 0, 5, 1, 1, 2, slot);
}

int get_eth_payload_mode(Box *box, uint8_t slot, uint8_t *mode)
{
    // The fallback 1 is also a valid mode, so a failure shows only in the return value.
    return read_mode(box, mode, 1, 2, 1, 5, 2, 8, 1, 2, slot);
}

int sdh_build_wan_entries(const SdhFamily *f, Box *box, HsEntry *wan)
{
    Card *card = wan->card;
    uint8_t mode = 0;
    // The fallback 0 selects the empty first row of the table below. A WAN port whose mode cannot
    // be read thus gets type 0 and no paths, while the build of the card continues. The limits 0
    // to 5 also keep the index within the six rows, so a further mode needs both a new row and a
    // higher upper limit.
    read_mode(box, &mode, 1, 5, 0, 5, 2, 1, 1, 3, card->slot, wan->port);
    wan->type = mode;
    static const struct {
        uint8_t count, type;
        SdhLabelKind label;
    } shapes[6] = {{0, 0, SDH_LABEL_TU3_N},          {6, ENDPOINT_TU3, SDH_LABEL_TU3_N},
                   {6, ENDPOINT_AU3, SDH_LABEL_AU3_N}, {63, ENDPOINT_TU11, SDH_LABEL_TU11_N},
                   {63, ENDPOINT_TU12, SDH_LABEL_TU12_N}, {2, ENDPOINT_VC4, SDH_LABEL_VC4_N}};
    // Mode 3, for example, gives 63 TU11 paths with sub 1 to 63, and mode 5 gives two VC4 paths.
    for (int n = 1; n <= shapes[mode].count; n++) {
        HsEntry *e = leaf(card, wan, shapes[mode].type, wan->port, (uint8_t)n, EP_PATH_NONE, EP_PATH_NONE,
                          EP_PATH_NONE);
        if (!e)
            return 1;
        set_hs_label(e, sdh_label(box, shapes[mode].label), n);
    }
    return 0;
}

int sdh_build_t3_port_entries(const SdhFamily *f, Box *box, HsEntry *port)
{
    Card *card = port->card;
    uint8_t line = 1;
    // A t3_line_types of 0 means the full set of six. A family with a lower limit has higher
    // values reported as a failed read, and the port then falls back to line type 1, which gives
    // it a single path.
    read_mode(box, &line, 1, f->t3_line_types ? f->t3_line_types : 6, 1, 7, 1, 1, 1, 4, card->slot, port->port);
    int count = 1;
    uint8_t type;
    SdhLabelKind label;
    if (line == 3 || line == 5) {
        count = 28, type = ENDPOINT_TU11, label = SDH_LABEL_TU11_N;
    } else if (line == 4 || line == 6) {
        count = 21, type = ENDPOINT_TU12, label = SDH_LABEL_TU12_N;
    } else {
        uint8_t mode = 1;
        // Only a line type without channels needs the card's mapping mode, so this second read is
        // skipped for the channelized ones.
        get_mapping_mode(box, 7, card->slot, &mode);
        type = mode == 2 ? ENDPOINT_TU3 : ENDPOINT_AU3;
        label = mode == 2 ? SDH_LABEL_TU3 : SDH_LABEL_AU3;
    }
    for (int n = 1; n <= count; n++) {
        // The number goes into sub only if there are several paths; a single TU3 or AU3 is
        // identified by its port alone.
        HsEntry *e = leaf(card, port, type, port->port, count == 1 ? EP_PATH_NONE : (uint8_t)n, EP_PATH_NONE,
                          EP_PATH_NONE, EP_PATH_NONE);
        if (!e)
            return 1;
        // The single-path labels have no placeholder, so n has no effect on them.
        set_hs_label(e, sdh_label(box, label), n);
        e->popup_unchecked = unchecked(f);
        sdh_mark_popup(f, e, SDH_POPUP_T3_PATH);
    }
    return 0;
}

int sdh_build_lo_path_entries(Box *box, Card *card, HsEntry *node)
{
    int count;
    SdhLabelKind label;
    // The LO_ value chooses the number of paths and is also passed on as the type of each leaf, so
    // the node's type must be set before the call. Any other value leaves the node without
    // children and still counts as success.
    switch (node->type) {
    case LO_TU3: count = 1, label = SDH_LABEL_TU3; break;
    case LO_AU3: count = 1, label = SDH_LABEL_AU3; break;
    case LO_TU11: count = 28, label = SDH_LABEL_TU11_N; break;
    case LO_TU12: count = 21, label = SDH_LABEL_TU12_N; break;
    default: return 0;
    }
    for (int n = 1; n <= count; n++) {
        // Here the running number goes into channel and sub stays unset, the reverse of the paths
        // below a T3 port. Port, aug and au are copied from the node, so each leaf holds its full
        // position.
        HsEntry *e = leaf(card, node, node->type, node->port, EP_PATH_NONE, node->aug, node->au,
                          count == 1 ? EP_PATH_NONE : (uint8_t)n);
        if (!e)
            return 1;
        set_hs_label(e, sdh_label(box, label), n);
    }
    return 0;
}

int sdh_build_aug_entries(const SdhFamily *f, int xcu, Box *box, Card *card, HsEntry *aug, const uint8_t lo[3])
{
    // Despite its name, xcu takes a granularity kind: it selects the granularity table here and is
    // compared with SDH_GRAN_PTN10G below. These types carry one path across the whole position,
    // so they get one leaf and lo is not looked at.
    if (aug->type == HO_VC4 || (aug->type == HO_VC4_4C && f->vc4_4c && sdh_granularity_table(f, xcu).vc4_4c)) {
        const bool concatenated = aug->type == HO_VC4_4C;
        HsEntry *e = leaf(card, aug, concatenated ? ENDPOINT_VC4_4C : ENDPOINT_VC4, aug->port, EP_PATH_NONE, aug->aug,
                          EP_PATH_NONE, EP_PATH_NONE);
        if (!e)
            return 1;
        set_hs_label(e, "%s", sdh_label(box, concatenated ? SDH_LABEL_VC4_4C : SDH_LABEL_VC4));
        return 0;
    }
    if (aug->type != HO_AU3 && aug->type != HO_AU4_TUG3)
        return 0;
    // Each of the three parts has its own low-order type. With lo holding LO_TU12, LO_AU3 and
    // LO_TU11, the parts get 21, 1 and 28 leaves, 50 in all. These fields have to be filled in
    // before sdh_build_lo_path_entries, which reads all of them.
    for (int i = 1; i <= 3; i++) {
        HsEntry *node = inner_node(card, aug, aug->port);
        if (!node)
            return 1;
        node->aug = aug->aug;
        node->au = (uint8_t)i;
        node->type = lo[i - 1];
        if (aug->type == HO_AU3)
            set_hs_label(node, "%s-%02d", sdh_label(box, SDH_LABEL_AU3), i);
        else
            set_hs_label(node, "AU4-%02d", i);
        // The same exception as for the AUG nodes in build_positions: on the PTN10G the mapping
        // test applies whatever the family's option says.
        node->popup_unchecked = xcu == SDH_GRAN_PTN10G ? 0 : unchecked(f);
        sdh_mark_popup(f, node, sdh_au_popup_kind(xcu));
        if (sdh_build_lo_path_entries(box, card, node) != 0)
            return 1;
    }
    return 0;
}

int sdh_build_card(const SdhFamily *f, SdhCardKind kind, int protected_row, Box *box, Card *card)
{
    // The old tree goes first, and the pointer is cleared at once because the paths below can
    // return without creating anything. Pointers to the card's earlier entries are invalid from
    // here on, so callers must not keep any across a rebuild.
    free_hs_entries(card->entries);
    card->entries = nullptr;
    if (protected_row) {
        // The pair's even card shows nothing; the odd one stands for both.
        if (card->slot % 2 == 0)
            return 0;
        // protected_pair is only ever set here, never cleared. STM cards are not marked, although
        // their even slots are left empty like the others. FOM7 cards are marked only in families
        // that have handlers for them.
        if (f->prtd_unpaired)
            ;  // this family's PRTD rows mark no pair
        else if (kind == SDH_CARD_E1 || kind == SDH_CARD_T1 || kind == SDH_CARD_E3 || kind == SDH_CARD_T3 ||
            kind == SDH_CARD_T3M13 || (kind == SDH_CARD_FOM7 && f->fom7_handlers))
            card->protected_pair = 1;
    }
    // A result of 1 means that an entry could not be created or the ENET mode was not usable.
    // Whatever was built up to that point stays on the card until the next call. A kind without a
    // case gives an empty card and 0.
    switch (kind) {
    case SDH_CARD_E1: return build_e1t1(f, box, card, false);
    case SDH_CARD_T1: return build_e1t1(f, box, card, true);
    case SDH_CARD_E3: return build_e3t3(f, box, card, false);
    case SDH_CARD_T3: return build_e3t3(f, box, card, true);
    case SDH_CARD_T3M13: return build_t3m13(f, box, card);
    case SDH_CARD_STM: return build_positions(f, box, card, SDH_GRAN_STM);
    case SDH_CARD_ETH: return build_eth(f, box, card);
    case SDH_CARD_FOM7: return build_fom7(f, box, card);
    case SDH_CARD_XCU: return build_positions(f, box, card, SDH_GRAN_XCU);
    case SDH_CARD_B2G5: return build_positions(f, box, card, SDH_GRAN_B2G5);
    case SDH_CARD_PTN10G: return build_positions(f, box, card, SDH_GRAN_PTN10G);
    }
    return 0;
}

int sdh_build_ds1_view_leaves(Box *box, Card *card, bool t1)
{
    // The caller decides between 28 T1 and 21 E1 leaves; no mode is read. The card's existing
    // entries are not freed, unlike in sdh_build_card, so the caller has to start with a card that
    // has none.
    const int count = t1 ? 28 : 21;
    const char *label = sdh_label(box, t1 ? SDH_LABEL_TU11_PORT : SDH_LABEL_TU12_PORT);
    for (int n = 1; n <= count; n++) {
        HsEntry *e = NewHsEntry(card, nullptr);
        if (!e)
            return 1;
        set_hs_label(e, label, n);
        e->is_path = 1;
        e->slot = card->unit;
        e->port = (uint8_t)n;
        // Only the port number tells these leaves apart, the same layout that build_e1t1 gives its
        // ports.
        e->sub = e->aug = e->au = e->channel = EP_PATH_NONE;
        e->type = t1 ? ENDPOINT_TU11 : ENDPOINT_TU12;
        e->ds0_kind = CHANNEL_DATA;
    }
    return 0;
}
