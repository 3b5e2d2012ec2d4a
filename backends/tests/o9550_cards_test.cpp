// The O9550R family's card support and E1/T1 mapper over a scripted device:
// the virtual cards' shapes by mapper type and frame type, the dead mapper
// table (one report, not one per port), mapper type 3, the two GETNEXT
// readers over sparse tables, the CC4A gating and AUG probes, the
// granularity setters, the data-port builder, and the mapper's changed-only
// writes and copy commands.
#include "backends/tests/am3440_test_support.h"

#include "backends/o9550/o9550_cards.h"
#include "backends/sdh/sdh.h"

namespace {

// The number goes into the OID prefix built by P and into the expected message for a mapper type
// out of range, so both follow this constant.
const uint32_t MODEL = 9550;

// Puts a suffix under the family's OID: P({1, 3, 1, 1, 2, 1}) is 1.3.6.1.4.1.823.9550.1.3.1.1.2.1.
// The tests key the scripted objects and check the logged requests with it, so both sides carry
// the same prefix.
Oid P(std::initializer_list<oid> suffix) { return p_oid(suffix, MODEL); }

// A test box with its own scripted device. The table tests construct one inside their loop, so
// objects, controller words and cards of one case do not reach the next.
struct O9550Box : TestBox {
    ScriptedDevice device;
    O9550Box() : TestBox(MODEL)
    {
        use_device(&device);
        current_box = box;
        // Something after the cross-connect tables, so a GETNEXT past their
        // last row answers an object rather than the end of the MIB.
        device.objects[P({1, 6, 0})] = 0;
    }
    // This body runs before the members and the TestBox base are destroyed, so current_box no
    // longer points at the box while they go.
    ~O9550Box() { current_box = nullptr; }
};

// Builds a card by hand without asking the device for its display name, so no name request gets
// into the log. The type must have an entry in o9550_card_types, because the result is
// dereferenced for the group.
Card *add_card(Box *box, unsigned type, uint8_t slot, uint8_t unit)
{
    Card *card = new_card(box);
    card->slot = slot;
    card->unit = unit;
    card->position = slot;
    card->type = (uint8_t)type;
    card->card_type = find_card_type(o9550_card_types, type);
    card->registered = (uint8_t)card->card_type->group;
    return card;
}

// Counts from 0, so nth(list, 11) is the twelfth node. An index past the end gives null, and
// callers that dereference the result at once rely on the shape having been checked.
HsEntry *nth(HsEntry *list, int index)
{
    while (list && index-- > 0)
        list = list->next;
    return list;
}

// Counts siblings at one level, without their children; an empty list gives 0.
int count(const HsEntry *list)
{
    int n = 0;
    for (; list; list = list->next)
        n++;
    return n;
}


// Type 1 gives an E1 mapper with 21 ports per virtual slot, type 2 a T1 mapper with 28, and type 3
// makes the two virtual cards build no tree.
void set_mapper(ScriptedDevice &d, long type) { d.objects[P({1, 3, 1, 1, 2, 1})] = type; }

// Writes the four columns that a frame read asks for, indexed by virtual slot and port. All four
// have to exist: a port with one missing counts as unreadable and not as partly known.
void set_frame(ScriptedDevice &d, int vs, int port, long frame, long fdl = 1, long ssm = 1)
{
    d.objects[P({1, 3, 3, 1, 3, (oid)vs, (oid)port})] = frame;
    d.objects[P({1, 3, 3, 1, 4, (oid)vs, (oid)port})] = fdl;
    d.objects[P({1, 3, 3, 1, 5, (oid)vs, (oid)port})] = ssm;
    d.objects[P({1, 3, 3, 1, 11, (oid)vs, (oid)port})] = 0;
}

// Gives each port of the mapper the same frame type, so a test can then change or erase a single
// port and see whether just that one differs. The port count has to match the mapper type, 21 or
// 28.
void set_all_frames(ScriptedDevice &d, int ports, long frame)
{
    for (int k = 1; k <= MAPPER_VIRTUAL_SLOTS; k++)
        for (int p = 1; p <= ports; p++)
            set_frame(d, k, p, frame);
}

// Counts over the whole request log, which it does not clear. A result of 0 is how the mapper
// tests show that an unchanged setup sends no SET.
int sets_seen(int command = SNMP_MSG_SET)
{
    int n = 0;
    for (const SeenRequest &r : seen_requests())
        n += r.command == command;
    return n;
}

// Runs through to the end so that the latest SET wins, and gives null when there was none. The
// pointer goes into the request log, so it must be used before the log is cleared.
const SeenRequest *last_set()
{
    const SeenRequest *found = nullptr;
    for (const SeenRequest &r : seen_requests())
        if (r.command == SNMP_MSG_SET)
            found = &r;
    return found;
}

// The (OID suffix after P, value) pairs of a SET, as text.
std::vector<std::string> set_pairs(const SeenRequest *r)
{
    // With no SET the list stays empty, so the comparison in the test fails with a readable
    // difference and no null pointer is followed.
    std::vector<std::string> out;
    if (!r)
        return out;
    const size_t base = am3440_p(MODEL).size();
    // The family prefix is cut off each name, so a write of 16 to P({1, 3, 1, 1, 3, 1}) reads
    // "1.3.1.1.3.1=16". The order of the SET is kept, which lets the tests check column order as
    // well.
    for (const SeenVar &v : r->vars) {
        std::vector<oid> tail(v.name.begin() + (long)base, v.name.end());
        out.push_back(oid_text(tail) + "=" + std::to_string(v.integer));
    }
    return out;
}

}

// --- Virtual cards ---------------------------------------------------------------

struct ShapeCase {
    long mapper;
    // Changes the label wording alone: for the same mapper, 1 gives TU12 or TU11 names and 0 gives
    // VT2 or VT15 names, with equal port counts and leaf types.
    int sdh_naming;
    int ports;
    const char *first_label;
    uint8_t leaf_type;
};

TEST(O9550VirtualCards, Ds1ViewShapeByMapperAndNaming)
{
    const ShapeCase cases[] = {
        {1, 1, 21, "TU12-Port-01", ENDPOINT_TU12},
        {1, 0, 21, "VT2-Port-01", ENDPOINT_TU12},
        {2, 1, 28, "TU11-Port-01", ENDPOINT_TU11},
        {2, 0, 28, "VT15-Port-01", ENDPOINT_TU11},
    };
    for (const ShapeCase &c : cases) {
        O9550Box t;
        t.box->sdh_naming = c.sdh_naming;
        set_mapper(t.device, c.mapper);
        Card *card = add_card(t.box, O9550_CODE_DS1_VIEW, 3, 3);
        ASSERT_EQ(0, card->card_type->builder(t.box, card));
        ASSERT_EQ(12, count(card->entries));
        HsEntry *vs12 = nth(card->entries, 11);
        EXPECT_STREQ("VS-12", vs12->label);
        EXPECT_TRUE(vs12->inner_node);
        for (HsEntry *vs = card->entries; vs; vs = vs->next)
            EXPECT_EQ(c.ports, count(vs->child));
        HsEntry *leaf = card->entries->child;
        EXPECT_STREQ(c.first_label, leaf->label);
        EXPECT_EQ(3, leaf->slot);
        // The slot of a DS1_View leaf is the virtual slot plus 2: VS 1 gives 3, the card's own
        // slot, and VS 12 gives 14.
        EXPECT_EQ(14, vs12->child->slot) << "VS 12 is SDH slot 14";
        EXPECT_EQ(1, leaf->port);
        EXPECT_EQ(1, leaf->is_path);
        EXPECT_EQ(c.leaf_type, leaf->type);
        // A mapper port is identified by slot and port alone, so the remaining path levels hold
        // the none value. The path reader puts these same values into the row index it asks for.
        EXPECT_EQ(EP_PATH_NONE, leaf->sub);
        EXPECT_EQ(EP_PATH_NONE, leaf->aug);
        EXPECT_EQ(EP_PATH_NONE, leaf->au);
        EXPECT_EQ(EP_PATH_NONE, leaf->channel);
        EXPECT_TRUE(shown().empty());
    }
}

struct FrameCase {
    long mapper;
    long frame;
    // Both ends are inclusive, so 0 to 24 means 25 timeslots.
    int first_ts, last_ts;
    uint8_t type;
};

TEST(O9550VirtualCards, Ds0ViewTimeslotsFollowEachPortsFrameType)
{
    const FrameCase cases[] = {
        {1, 1, 1, 31, DS0_TYPE_PLAIN},
        {1, 5, 0, 31, DS0_TYPE_TS0_USABLE},
        {2, 12, 1, 24, DS0_TYPE_PLAIN},
        {2, 15, 0, 24, DS0_TYPE_TS0_USABLE},
    };
    for (const FrameCase &c : cases) {
        O9550Box t;
        set_mapper(t.device, c.mapper);
        const int ports = c.mapper == 1 ? 21 : 28;
        // The other ports get a framed type, 1 for E1 and 11 for T1, so a differing layout can
        // come only from the port changed next. Taking the last port of the last virtual slot also
        // catches an answer that is given to the wrong port.
        set_all_frames(t.device, ports, c.mapper == 1 ? 1 : 11);
        set_frame(t.device, 12, ports, c.frame);  // the last port of the last VS
        Card *card = add_card(t.box, O9550_CODE_DS0_VIEW, 18, 18);
        ASSERT_EQ(0, card->card_type->builder(t.box, card));
        ASSERT_EQ(12, count(card->entries));
        HsEntry *vs12 = nth(card->entries, 11);
        ASSERT_EQ(ports, count(vs12->child));
        HsEntry *first_port = card->entries->child;
        EXPECT_EQ(1, first_port->slot) << "port nodes keep the virtual slot";
        EXPECT_EQ(1, first_port->port);
        EXPECT_EQ(1, first_port->popup_unchecked);
        EXPECT_EQ(c.mapper == 1 ? SDH_POPUP_E1_MAPPER_PORT : SDH_POPUP_T1_MAPPER_PORT, first_port->popup_kind);
        EXPECT_TRUE(first_port->inner_node);
        // Timeslot leaves use the DS0 slot, which is the virtual slot plus 17: VS 1 gives 18 and
        // VS 12 gives 29. Their parent port node keeps the virtual slot, so the two levels must
        // not be mixed up when a map is written.
        EXPECT_EQ(29, vs12->child->child->slot) << "VS 12 is DS0 slot 29";
        EXPECT_EQ(18, first_port->child->slot);
        HsEntry *port = nth(vs12->child, ports - 1);
        // For frame type 15 the range is 0 to 24, so 24 - 0 + 1 = 25 leaves; for type 12 it is 1
        // to 24, so 24 leaves.
        EXPECT_EQ(c.last_ts - c.first_ts + 1, count(port->child)) << c.frame;
        EXPECT_EQ(c.first_ts, port->child->channel);
        char label[8];
        snprintf(label, sizeof label, "ts%02d", c.first_ts);
        EXPECT_STREQ(label, port->child->label);
        for (HsEntry *ts = port->child; ts; ts = ts->next) {
            EXPECT_EQ(c.type, ts->type);
            EXPECT_EQ(0, ts->is_path);
            // The builder reads no maps, so each leaf starts without a peer until the card's
            // reader has run.
            EXPECT_EQ(EP_DS0_NONE, ts->peer[EP_SLOT]);
        }
        EXPECT_TRUE(shown().empty()) << ui_messages();
    }
}

// With no frame objects each read fails. The builder must give up after three failures in a row,
// since asking on would bring up to 336 messages, and must still lay out the complete tree.
TEST(O9550VirtualCards, DeadMapperTableStopsAfterThreeFailuresNamingThePortsLeftUnread)
{
    O9550Box t;
    set_mapper(t.device, 2);  // T1: 336 ports, and no frame objects at all
    Card *card = add_card(t.box, O9550_CODE_DS0_VIEW, 18, 18);
    ASSERT_EQ(0, card->card_type->builder(t.box, card));
    const std::string failed = "show_error: A SNMP error occured with 127.0.0.1 while reading configuration.\nSNMP "
                               "error Unknown object name.\nRetry Operation";
    EXPECT_EQ((std::vector<std::string>{failed, failed, failed,
                                        "show_error: DS0_View: the frame setup of these ports could not be read; "
                                        "they show the timeslots of frame type 0:\nVS-01 Port-01, VS-01 Port-02, "
                                        "VS-01 Port-03, VS-01 Port-04 to the last port (not asked)"}),
              shown());
    int frame_reads = 0;
    // A frame GET carries four varbinds per port, so a request of exactly four asks for one port
    // alone. A GET for several ports at once has more and is left out of this count.
    for (const SeenRequest &r : seen_requests())
        frame_reads += r.vars.size() == 4;
    EXPECT_EQ(3, frame_reads) << "the build stops asking after three failed frame reads in a row";
    for (HsEntry *vs = card->entries; vs; vs = vs->next) {
        ASSERT_EQ(28, count(vs->child));
        for (HsEntry *port = vs->child; port; port = port->next) {
            // Frame type 0 gives ts01 to ts31 even under a T1 mapper, whose framed ports have 24
            // timeslots. The 31 here therefore shows that the fallback was used.
            EXPECT_EQ(31, count(port->child));
            EXPECT_EQ(1, port->child->channel);
        }
    }
}

TEST(O9550VirtualCards, OnlyThePortWhoseFrameReadFailedGetsTheFallbackLayout)
{
    O9550Box t;
    set_mapper(t.device, 2);
    set_all_frames(t.device, 28, 11);  // every T1 port ESF: 24 timeslots
    // Each of the four columns goes, so the port has no value left that could be taken for a
    // partial answer.
    for (oid c : {3, 4, 5, 11})
        t.device.objects.erase(P({1, 3, 3, 1, c, 1, 2}));  // VS-01 Port-02 unreadable
    Card *card = add_card(t.box, O9550_CODE_DS0_VIEW, 18, 18);
    ASSERT_EQ(0, card->card_type->builder(t.box, card));
    // There is one message, for the port itself. The failure of a larger GET that included this
    // port must not be reported as well.
    ASSERT_EQ(1u, shown().size()) << ui_messages();
    // The counter runs on across the virtual slots, so n == 1 is VS-01 Port-02 alone and the final
    // value is 12 * 28 = 336.
    int n = 0;
    for (HsEntry *vs = card->entries; vs; vs = vs->next)
        for (HsEntry *port = vs->child; port; port = port->next, n++)
            EXPECT_EQ(n == 1 ? 31 : 24, count(port->child)) << vs->label << " " << port->label;
    EXPECT_EQ(12 * 28, n);
}

// Type 3 is a valid setting with nothing to show, so the builders return 0 and leave the entries
// null. A return of 1 is kept for a value outside the range and for a failed read.
TEST(O9550VirtualCards, MapperType3IsSilentAndLetsTheChainGoOn)
{
    O9550Box t;
    set_mapper(t.device, 3);
    Card *ds1 = add_card(t.box, O9550_CODE_DS1_VIEW, 3, 3);
    Card *ds0 = add_card(t.box, O9550_CODE_DS0_VIEW, 18, 18);
    EXPECT_EQ(0, ds1->card_type->builder(t.box, ds1));
    EXPECT_EQ(0, ds0->card_type->builder(t.box, ds0));
    EXPECT_EQ(nullptr, ds1->entries);
    EXPECT_EQ(nullptr, ds0->entries);
    // A configuration of the device, shown at every open: no message.
    EXPECT_TRUE(shown().empty());

    // A value outside 1..3 and a failed read still end the builder.
    set_mapper(t.device, 4);
    // Drops the messages so far, so that the single one expected below belongs to the builder call
    // with type 4.
    ui_records_clear();
    EXPECT_EQ(1, ds1->card_type->builder(t.box, ds1));
    ASSERT_EQ(1u, shown().size());
    EXPECT_EQ("show_error: A SNMP error occured with 127.0.0.1 while reading configuration.\nSNMP error the device "
              "answered 4 for 1.3.6.1.4.1.823." + std::to_string(MODEL) + ".1.3.1.1.2.1, a value it does not take.\nRescan "
              "device",
              shown()[0]);
}

// --- Port builder and display name -------------------------------------------------

TEST(O9550PortBuilder, NoPortCardsGsHdsl2AndLsOptical)
{
    O9550Box t;
    Card *v35 = add_card(t.box, O9550_CODE_V35, 4, 4);
    ASSERT_EQ(0, v35->card_type->builder(t.box, v35));
    ASSERT_EQ(1, count(v35->entries));
    EXPECT_STREQ("Port-00", v35->entries->label);
    EXPECT_EQ(32, count(v35->entries->child));
    // The label says Port-00, but the leaf holds EP_NO_PORT, the byte 254, and not 0. That byte is
    // what goes into the row index of the cross-connect table.
    EXPECT_EQ(EP_NO_PORT, v35->entries->child->port);
    EXPECT_EQ(4, v35->entries->child->slot);

    Card *gshdsl = add_card(t.box, O9550_CODE_GSHDSL2, 5, 5);
    ASSERT_EQ(0, gshdsl->card_type->builder(t.box, gshdsl));
    ASSERT_EQ(2, count(gshdsl->entries));
    EXPECT_STREQ("Port-01", gshdsl->entries->label);
    // The second port of this card is labelled 03, so a port number cannot be derived from a
    // node's position in the list.
    EXPECT_STREQ("Port-03", gshdsl->entries->next->label);

    // The device value picks the port count: 1 gives one port and 4 gives four. The value 3 is not
    // accepted as a count, so the builder reports it and goes on with one port.
    const long values[] = {1, 4, 3};
    const int ports[] = {1, 4, 1};
    for (int i = 0; i < 3; i++) {
        t.device.objects[P({31, 6, 1, 5, 6})] = values[i];
        // The messages are cleared in each round, so the count checked at the end of the loop
        // belongs to the current value.
        ui_records_clear();
        Card *ls = add_card(t.box, O9550_CODE_LS_OPTICAL, 6, 6);
        ASSERT_EQ(0, ls->card_type->builder(t.box, ls));
        EXPECT_EQ(ports[i], count(ls->entries));
        EXPECT_EQ(12, count(ls->entries->child));
        EXPECT_NE(nullptr, ls->entries->popup);
        EXPECT_EQ(values[i] == 3 ? 1u : 0u, shown().size()) << ui_messages();
    }
}

TEST(O9550DisplayName, SdteInterfaceAndType108ChannelKind)
{
    O9550Box t;
    Card *sdte = add_card(t.box, O9550_CODE_SDTE, 7, 7);
    // The last index of the interface object is the card's slot, 7 here; the value 3 turns the
    // name into "X.21".
    t.device.objects[P({50, 1, 1, 6, 7})] = 3;
    o9550_set_card_display_name(t.box, sdte);
    EXPECT_STREQ("X.21", sdte->name);
    EXPECT_EQ(CARD_CHANNEL_DATA, sdte->channel_kind);

    Card *odd = add_card(t.box, O9550_CODE_108, 8, 8);
    // Type 108 does have a table entry, with the unknown code, so the lookup gives a usable card
    // type and no null pointer.
    EXPECT_EQ(CARD_CODE_UNKNOWN, odd->card_type->code);
    o9550_set_card_display_name(t.box, odd);
    EXPECT_STREQ("unknown", odd->name);
    // The object is not scripted yet, so this read fails. The failure is silent, as the empty
    // message list at the end of the test shows, and leaves the card as a voice card.
    EXPECT_EQ(CARD_CHANNEL_VOICE, odd->channel_kind) << "a failed read gives 2";
    t.device.objects[P({112, 5, 1, 5, 8})] = 1;
    o9550_set_card_display_name(t.box, odd);
    EXPECT_EQ(CARD_CHANNEL_ANY, odd->channel_kind);
    EXPECT_TRUE(shown().empty());
}

// --- Cross-connect readers -----------------------------------------------------------

TEST(O9550Ds0Reader, SparseRowsPortByte254AndPartialRows)
{
    O9550Box t;
    Card *ib = add_card(t.box, O9550_CODE_IB, 17, 17);
    ASSERT_EQ(0, ib->card_type->builder(t.box, ib));
    ASSERT_EQ(32, count(ib->entries));
    // Only ts07 is mapped: its row is indexed with the port byte 254 itself.
    const oid m = 1, s = 17, p = EP_NO_PORT, ts = 7;
    // The index is map, slot, port and timeslot. Columns 5 to 8 hold the kind, the peer's slot,
    // the peer's port and the peer's channel, in that order.
    t.device.objects[P({1, 5, 2, 3, 1, 5, m, s, p, ts})] = 2;
    t.device.objects[P({1, 5, 2, 3, 1, 6, m, s, p, ts})] = 4;
    t.device.objects[P({1, 5, 2, 3, 1, 7, m, s, p, ts})] = 254;
    t.device.objects[P({1, 5, 2, 3, 1, 8, m, s, p, ts})] = 9;

    EXPECT_EQ(0, ib->card_type->xc_reader(t.box, ib->entries));
    // One request is enough for seven leaves. The GETNEXT from timeslot 0 answers with the row of
    // ts07, which proves that ts01 to ts06 have no rows, so the reader marks those unmapped and
    // fills ts07.
    ASSERT_EQ(1u, seen_requests().size());
    EXPECT_EQ(oid_text(P({1, 5, 2, 3, 1, 5, 1, 17, 254, 0})), oid_text(seen_requests()[0].vars[0].name))
        << "channel 1 asks from t - 1 = 0";
    for (int i = 0; i < 6; i++) {
        HsEntry *e = nth(ib->entries, i);
        EXPECT_EQ(1, e->xc_read);
        EXPECT_EQ(EP_DS0_NONE, e->peer[EP_SLOT]);
    }
    HsEntry *e7 = nth(ib->entries, 6);
    EXPECT_EQ(1, e7->xc_read);
    EXPECT_EQ(2, e7->ds0_kind);
    EXPECT_EQ(4, e7->peer[EP_SLOT]);
    EXPECT_EQ(254, e7->peer[EP_PORT]);
    EXPECT_EQ(9, e7->peer[EP_CHANNEL]);
    // The answer says nothing about timeslots after its own row, so ts08 stays unread and needs a
    // request of its own.
    EXPECT_EQ(0, nth(ib->entries, 7)->xc_read);

    // Past the end of the MIB: noSuchName marks only the asked leaf.
    t.device.objects.erase(P({1, 6, 0}));
    EXPECT_EQ(0, ib->card_type->xc_reader(t.box, nth(ib->entries, 7)));
    // Put back before the next step, so that a GETNEXT on the erased column 8 answers this object,
    // which lies outside the table, and does not run into the end of the MIB.
    t.device.objects[P({1, 6, 0})] = 0;
    EXPECT_EQ(1, nth(ib->entries, 7)->xc_read);
    EXPECT_EQ(0, nth(ib->entries, 8)->xc_read);

    // A row missing column 8: one message, the leaf stays unread, latched.
    t.device.objects.erase(P({1, 5, 2, 3, 1, 8, m, s, p, ts}));
    // Set back to unread by hand, because the first read had already filled this leaf.
    e7->xc_read = 0;
    // A row with a missing column and a request without an answer have different return codes, and
    // in both cases the leaf stays unread so that it can be asked again.
    EXPECT_EQ(SDH_XC_READ_INCOMPLETE, ib->card_type->xc_reader(t.box, e7));
    EXPECT_EQ(0, e7->xc_read);
    ASSERT_EQ(1u, shown().size());
    EXPECT_EQ("show_error: LS_get_xc, device did not return all requested data.", shown()[0]);

    // A transport failure: the family's plain text.
    ui_records_clear();
    t.device.drop = true;
    EXPECT_EQ(SDH_XC_READ_FAILED, ib->card_type->xc_reader(t.box, e7));
    ASSERT_EQ(1u, shown().size());
    EXPECT_EQ("show_error: A communication error occured with 127.0.0.1 while reading configuration.\n-Verify "
              "network connection.\n-Rescan device\n",
              shown()[0]);
}

namespace {
// A path row of map 1 at slot.port.aug.au.tu: peer and second peer.
void add_path_row(ScriptedDevice &d, std::initializer_list<oid> index, long peer_type, std::vector<long> peer,
                  long mode, bool with_20 = true)
{
    // The loop below takes twelve values for columns 7 to 18: the peer type, five peer values, the
    // second peer type and five second peer values. The caller must therefore pass exactly five in
    // peer, in the order slot, port, AUG, AU and TU.
    std::vector<long> values = {peer_type};
    values.insert(values.end(), peer.begin(), peer.end());
    values.push_back(100);  // second peer type
    for (int i = 0; i < 5; i++)
        values.push_back(100);
    const oid columns[] = {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    for (int k = 0; k < 12; k++) {
        Oid o = P({1, 5, 1, 3, 1, columns[k], 1});
        o.insert(o.end(), index.begin(), index.end());
        d.objects[o] = values[k];
    }
    Oid o19 = P({1, 5, 1, 3, 1, 19, 1});
    o19.insert(o19.end(), index.begin(), index.end());
    d.objects[o19] = 77;  // exists on the device, never read
    // Column 20 holds the cross-connect mode. Leaving it out gives a row that is complete but for
    // its last column.
    if (with_20) {
        Oid o = P({1, 5, 1, 3, 1, 20, 1});
        o.insert(o.end(), index.begin(), index.end());
        d.objects[o] = mode;
    }
}
}

// The row is at port 7 while the reader is called for port 1, so a single GETNEXT has to settle
// seven leaves: six as unmapped and the seventh with the row's values.
TEST(O9550SdhReader, Ds1ViewRunOfUnmappedLeavesThenTheRowsLeaf)
{
    O9550Box t;
    set_mapper(t.device, 1);
    Card *card = add_card(t.box, O9550_CODE_DS1_VIEW, 3, 3);
    ASSERT_EQ(0, card->card_type->builder(t.box, card));
    HsEntry *vs2 = card->entries->next;  // SDH slot 4
    add_path_row(t.device, {4, 7, 100, 100, 100}, 6, {1, 1, 2, 100, 100}, 2);
    // The builder has already asked for the mapper type, so the log is cleared to make the
    // reader's request the first one.
    seen_requests().clear();
    EXPECT_EQ(0, card->card_type->xc_reader(t.box, vs2->child));
    ASSERT_EQ(1u, seen_requests().size());
    const SeenRequest &r = seen_requests()[0];
    // Columns 7 to 18 are twelve and column 20 makes thirteen; column 19 is left out.
    ASSERT_EQ(13u, r.vars.size());
    // GETNEXT answers what follows the name it is given, so the last index byte is one less than
    // the leaf's own, 99 for 100. With 100 itself, a row at this very leaf would be passed over.
    EXPECT_EQ(oid_text(P({1, 5, 1, 3, 1, 7, 1, 4, 1, 100, 100, 99})), oid_text(r.vars[0].name));
    EXPECT_EQ(oid_text(P({1, 5, 1, 3, 1, 20, 1, 4, 1, 100, 100, 99})), oid_text(r.vars[12].name));
    for (int i = 0; i < 6; i++) {
        HsEntry *e = nth(vs2->child, i);
        EXPECT_EQ(1, e->xc_read);
        EXPECT_EQ(EP_PATH_NONE, e->peer_type);
        EXPECT_EQ(EP_PATH_NONE, e->peer2_type) << "unmapped sets the second peer's type too";
        EXPECT_EQ(EP_PATH_NONE, e->xc_mode);
    }
    HsEntry *e7 = nth(vs2->child, 6);
    EXPECT_EQ(1, e7->xc_read);
    EXPECT_EQ(6, e7->peer_type);
    // The row gives 1, 1, 2, 100, 100, but the peer array has one more place, the sub level, after
    // the port. The row has no column for it, so it becomes 100 and the AUG value 2 moves to the
    // fourth place.
    const uint8_t peer[6] = {1, 1, 100, 2, 100, 100};
    EXPECT_EQ(0, memcmp(peer, e7->peer, 6));
    EXPECT_EQ(100, e7->peer2[EP_SUB]);
    EXPECT_EQ(XC_BIDIRECTIONAL, e7->xc_mode);
    EXPECT_EQ(0, nth(vs2->child, 7)->xc_read);
    EXPECT_TRUE(shown().empty());

    // Leaf 8 on: the answer lies in the next slot's rows, so the rest of
    // the list is unmapped.
    EXPECT_EQ(0, card->card_type->xc_reader(t.box, nth(vs2->child, 7)));
    for (HsEntry *e = nth(vs2->child, 7); e; e = e->next)
        EXPECT_EQ(1, e->xc_read);
}

TEST(O9550SdhReader, PartialRowGivesTheColumnMaskAndTheLeafStaysUnread)
{
    O9550Box t;
    set_mapper(t.device, 1);
    Card *card = add_card(t.box, O9550_CODE_DS1_VIEW, 3, 3);
    ASSERT_EQ(0, card->card_type->builder(t.box, card));
    add_path_row(t.device, {3, 1, 100, 100, 100}, 6, {1, 1, 2, 100, 100}, 2, false);
    HsEntry *leaf = card->entries->child;
    EXPECT_EQ(SDH_XC_READ_INCOMPLETE, o9550_read_sdh_xc(t.box, leaf));
    EXPECT_EQ(0, leaf->xc_read);
    ASSERT_EQ(1u, shown().size());
    // The mask has one bit for each column that came back. Twelve of the thirteen did, which sets
    // bits 0 to 11 and gives 0x0fff; the missing bit is that of column 20.
    EXPECT_EQ("show_error: XC probe, device did not return all fields 0x0fff", shown()[0]);
    EXPECT_EQ(oid_text(P({1, 5, 1, 3, 1, 7, 1, 3, 1, 100, 100, 99})), oid_text(seen_requests().back().vars[0].name));
}

TEST(O9550SdhReader, ChildlessGroupIsNeverAskedFor)
{
    O9550Box t;
    Card *card = add_card(t.box, O9550_CODE_CC4A, 2, 2);
    t.box->ctrl_words[1] = 1;  // CTRL2 port 2 used otherwise
    t.device.objects[P({1, 2, 6, 1, 4, 2, 1, 1})] = HO_VC4;
    t.device.objects[P({1, 2, 6, 1, 5, 2, 1, 1})] = 6;
    t.device.objects[P({1, 2, 6, 1, 6, 2, 1, 1})] = 6;
    t.device.objects[P({1, 2, 6, 1, 7, 2, 1, 1})] = 6;
    ASSERT_EQ(0, card->card_type->builder(t.box, card));
    HsEntry *port2 = card->entries->next;
    ASSERT_EQ(nullptr, port2->child);
    EXPECT_TRUE(port2->inner_node) << "a childless port stays a group, never an endpoint";
    seen_requests().clear();
    // The call counts as done although nothing is sent: it returns 0 and marks the node read, so a
    // caller that loops over unread nodes does not come back to it.
    EXPECT_EQ(0, o9550_read_sdh_xc(t.box, port2));
    EXPECT_TRUE(seen_requests().empty());
    EXPECT_EQ(1, port2->xc_read);
}

// --- CC4A --------------------------------------------------------------------------------

namespace {
// Column 4 holds the HO value, which decides how the AUG is divided, and columns 5 to 7 hold one
// LO value for each of its three AUs.
void set_aug(ScriptedDevice &d, oid slot, oid port, oid aug, long ho, long lo1, long lo2, long lo3)
{
    d.objects[P({1, 2, 6, 1, 4, slot, port, aug})] = ho;
    d.objects[P({1, 2, 6, 1, 5, slot, port, aug})] = lo1;
    d.objects[P({1, 2, 6, 1, 6, slot, port, aug})] = lo2;
    d.objects[P({1, 2, 6, 1, 7, slot, port, aug})] = lo3;
}

// The AUG children of each port node, as "Port-01:AUG1-01,AUG1-03".
std::string cc4a_shape(const Card *card)
{
    // A port without AUGs still gives its label and the colon, as in "Port-02:", so a gated port
    // can be told from a port node that is missing.
    std::string s;
    for (HsEntry *port = card->entries; port; port = port->next) {
        s += std::string(port->label) + ":";
        for (HsEntry *aug = port->child; aug; aug = aug->next)
            s += std::string(aug->label) + (aug->next ? "," : "");
        s += port->next ? " " : "";
    }
    return s;
}

struct GatingCase {
    uint8_t slot;
    // Copied over the box's controller words. In the cases below, words 2 and 3 are the rates of
    // CTRL1's two ports and words 4 and 5 those of CTRL2's, where 2 gives four AUGs. Words 0, 1
    // and 6 decide whether a port gets any.
    uint32_t words[7];
    const char *shape;
};
}

TEST(O9550Cc4a, ControllerWordsGatePortsAndRateWordsGiveFourAugs)
{
    // With word 0 set, word 6 picks the port that loses its AUGs: 2 empties port 2 of slot 1, and
    // 1 empties port 1 of slot 2. Word 1 empties port 2 of slot 2. The third case shows that
    // gating wins over a rate of 2.
    const GatingCase cases[] = {
        {1, {0, 0, 1, 1, 1, 1, 0}, "Port-01:AUG1-01 Port-02:AUG1-01"},
        {1, {0, 0, 2, 1, 1, 1, 0}, "Port-01:AUG1-01,AUG1-02,AUG1-03,AUG1-04 Port-02:AUG1-01"},
        {1, {1, 0, 1, 2, 1, 1, 2}, "Port-01:AUG1-01 Port-02:"},
        {1, {1, 0, 1, 2, 1, 1, 1}, "Port-01:AUG1-01 Port-02:AUG1-01,AUG1-02,AUG1-03,AUG1-04"},
        {2, {1, 0, 1, 1, 1, 1, 1}, "Port-01: Port-02:AUG1-01"},
        {2, {0, 1, 1, 1, 2, 1, 0}, "Port-01:AUG1-01,AUG1-02,AUG1-03,AUG1-04 Port-02:"},
        {2, {0, 0, 1, 1, 1, 2, 0}, "Port-01:AUG1-01 Port-02:AUG1-01,AUG1-02,AUG1-03,AUG1-04"},
    };
    for (const GatingCase &c : cases) {
        O9550Box t;
        t.box->sdh_naming = 1;
        memcpy(t.box->ctrl_words, c.words, sizeof c.words);
        // Each AUG of both ports exists on the device, so an AUG that is not in the tree was left
        // out because of the controller words and not because of a failed probe.
        for (oid p = 1; p <= 2; p++)
            for (oid a = 1; a <= 4; a++)
                set_aug(t.device, c.slot, p, a, HO_VC4, 6, 6, 6);
        Card *card = add_card(t.box, O9550_CODE_CC4A, c.slot, c.slot);
        ASSERT_EQ(0, card->card_type->builder(t.box, card));
        EXPECT_EQ(c.shape, cc4a_shape(card)) << "slot " << (int)c.slot;
        EXPECT_TRUE(shown().empty());
    }
}

TEST(O9550Cc4a, AbsentAugIsSkippedAndTheNextIsProbedAllTheSame)
{
    O9550Box t;
    t.box->sdh_naming = 1;
    t.box->ctrl_words[2] = 2;  // CTRL1 port 1: four AUGs
    // AUG 2 gets no objects and so answers noSuchName. The builder must treat this as absent and
    // still probe 3 and 4; the labels keep the real AUG numbers, so the list reads 01, 03.
    set_aug(t.device, 1, 1, 1, HO_VC4, 6, 6, 6);
    set_aug(t.device, 1, 1, 3, HO_AU3, LO_TU12, LO_TU11, LO_AU3);
    set_aug(t.device, 1, 1, 4, 9, 6, 6, 6);  // no known shape
    set_aug(t.device, 1, 2, 1, HO_AU4_TUG3, LO_TU3, 7, LO_TU12);
    Card *card = add_card(t.box, O9550_CODE_CC4A, 1, 1);
    ASSERT_EQ(0, card->card_type->builder(t.box, card));
    EXPECT_EQ("Port-01:AUG1-01,AUG1-03 Port-02:AUG1-01", cc4a_shape(card));
    EXPECT_TRUE(shown().empty()) << ui_messages();

    HsEntry *vc4 = card->entries->child->child;
    EXPECT_STREQ("VC4", vc4->label);
    EXPECT_EQ(ENDPOINT_VC4, vc4->type);
    EXPECT_EQ(1, vc4->slot);
    EXPECT_EQ(1, vc4->port);
    EXPECT_EQ(1, vc4->aug);
    EXPECT_EQ(EP_PATH_NONE, vc4->au);
    EXPECT_EQ(EP_PATH_NONE, vc4->channel);

    HsEntry *aug3 = card->entries->child->next;
    // The type of an AUG node holds its HO value and the type of an AU node its LO value. The
    // granularity setters keep both up to date.
    EXPECT_EQ(HO_AU3, aug3->type);
    EXPECT_EQ(0, aug3->popup_unchecked);
    // Each AU follows its own LO value, so the three under one AUG can differ: TU12 gives 21
    // leaves, TU11 gives 28, and AU3 gives a single leaf for the undivided AU, without a channel.
    ASSERT_EQ(3, count(aug3->child));
    HsEntry *au1 = aug3->child, *au2 = au1->next, *au3 = au2->next;
    EXPECT_STREQ("AU3-01", au1->label);
    EXPECT_EQ(21, count(au1->child));
    EXPECT_STREQ("TU12-01", au1->child->label);
    EXPECT_EQ(28, count(au2->child));
    ASSERT_EQ(1, count(au3->child));
    EXPECT_STREQ("AU3", au3->child->label);
    EXPECT_EQ(EP_PATH_NONE, au3->child->channel);
    EXPECT_EQ(3, au3->child->au);

    // AU4 with an LO value of no known shape: the AU node stays a group.
    HsEntry *au4 = card->entries->next->child->child;
    EXPECT_STREQ("AU4-01", au4->label);
    EXPECT_EQ(1, count(au4->child));
    EXPECT_EQ(nullptr, au4->next->child);
    EXPECT_TRUE(au4->next->inner_node);
    EXPECT_EQ(0, au4->next->popup_unchecked);
}

TEST(O9550Cc4a, ProbeFailuresAreReportedAndTheBuilderGoesOn)
{
    O9550Box t;
    t.box->ctrl_words[2] = 2;
    set_aug(t.device, 1, 1, 2, HO_VC4, 6, 6, 6);
    // The outputs start at 1, so the zeros checked below must have been written by the probe.
    uint8_t ho = 1, lo1 = 1, lo2 = 1, lo3 = 1;
    EXPECT_EQ(0, o9550_probe_cc4a_granularity(t.box, 1, 1, 1, &ho, &lo1, &lo2, &lo3));
    EXPECT_EQ(0, ho + lo1 + lo2 + lo3) << "noSuchName: absent, all outputs 0";
    t.device.drop = true;
    // A request without an answer returns 1 and is reported, whereas an absent AUG returns 0 in
    // silence. Only the HO value of 0 tells the caller that there is no AUG.
    EXPECT_EQ(1, o9550_probe_cc4a_granularity(t.box, 1, 1, 2, &ho, &lo1, &lo2, &lo3));
    ASSERT_EQ(1u, shown().size());
    EXPECT_NE(std::string::npos, shown()[0].find("A communication error occured"));
}

TEST(O9550Cc4a, GranularityChangeSendsFourColumnsAndRebuildsOnlyOnSuccess)
{
    O9550Box t;
    t.box->sdh_naming = 1;
    set_aug(t.device, 1, 1, 1, HO_AU3, LO_TU12, LO_TU12, LO_TU12);
    Card *card = add_card(t.box, O9550_CODE_CC4A, 1, 1);
    ASSERT_EQ(0, card->card_type->builder(t.box, card));
    HsEntry *aug = card->entries->child;
    // Kept to compare after the refused SET: the same pointer means that the subtree was not
    // rebuilt.
    HsEntry *first_child = aug->child;

    t.device.set_errstat = SNMP_ERR_GENERR;
    EXPECT_EQ(1, o9550_set_cc4a_granularity(t.box, aug, HO_VC4, 6, 6, 6));
    EXPECT_EQ(first_child, aug->child) << "a failed SET leaves the subtree as it was";
    EXPECT_EQ(HO_AU3, aug->type);
    ASSERT_EQ(1u, shown().size());
    // A SET refused by the device is reported through the main error dialog, while a SET without
    // an answer goes through show_error, as the end of this test checks.
    EXPECT_EQ("main_error_dialog", ui_records()[0].kind);

    t.device.set_errstat = 0;
    seen_requests().clear();
    EXPECT_EQ(0, o9550_set_cc4a_granularity(t.box, aug, HO_VC4, 6, 6, 6));
    EXPECT_EQ((std::vector<std::string>{"1.2.6.1.4.1.1.1=2", "1.2.6.1.5.1.1.1=6", "1.2.6.1.6.1.1.1=6",
                                        "1.2.6.1.7.1.1.1=6"}),
              set_pairs(last_set()));
    EXPECT_EQ(HO_VC4, aug->type);
    ASSERT_EQ(1, count(aug->child));
    EXPECT_EQ(ENDPOINT_VC4, aug->child->type);

    // Back to AU3, then one AU's LO value alone: column u + 4 only.
    ASSERT_EQ(0, o9550_set_cc4a_granularity(t.box, aug, HO_AU3, LO_TU12, LO_TU12, LO_TU12));
    // This is the second AU, so its LO value is in column 2 + 4 = 6, and the SET must leave the
    // values of the other two AUs alone.
    HsEntry *au2 = aug->child->next;
    ASSERT_EQ(21, count(au2->child));
    seen_requests().clear();
    EXPECT_EQ(0, o9550_set_cc4a_au_granularity(t.box, au2, LO_TU3));
    EXPECT_EQ((std::vector<std::string>{"1.2.6.1.6.1.1.1=2"}), set_pairs(last_set()));
    EXPECT_EQ(LO_TU3, au2->type);
    ASSERT_EQ(1, count(au2->child));
    EXPECT_STREQ("TU3", au2->child->label);

    ui_records_clear();
    t.device.drop = true;
    HsEntry *kept = au2->child;
    EXPECT_EQ(1, o9550_set_cc4a_au_granularity(t.box, au2, LO_TU11));
    EXPECT_EQ(kept, au2->child);
    ASSERT_EQ(1u, shown().size());
    EXPECT_EQ("show_error: A communication error occured with 127.0.0.1 while setting granularity.\n-Verify "
              "network connection.\n-Retry Operation\n",
              shown()[0]);
}

// --- Mapper setup and frame setup ---------------------------------------------------------

namespace {
// Kept outside the test because the hook is handed only the box and has no other place to count.
int type_changes = 0;
void count_type_change(Box *) { type_changes++; }

void set_setup(ScriptedDevice &d, long type, long oos, long idle)
{
    set_mapper(d, type);
    d.objects[P({1, 3, 1, 1, 3, 1})] = oos;
    d.objects[P({1, 3, 1, 1, 4, 1})] = idle;
}
}

TEST(O9550Mapper, SetupWritesOnlyWhatChangedAndATypeChangeAsksForARead)
{
    O9550Box t;
    // The hook is global and outlives the test, so it is set back to null at the end and the count
    // starts from 0 here.
    o9550_mapper_type_changed = count_type_change;
    type_changes = 0;
    set_setup(t.device, 1, 4, 0x7f);
    MapperSetup now = {};
    ASSERT_EQ(0, get_mapper_setup(t.box, &now));
    EXPECT_EQ(1, now.type);
    EXPECT_EQ(4, now.oos_code);
    EXPECT_EQ(0x7f, now.idle);
    // The code counts from 1 and the texts from 0, so code 4 is entry 3, "0011", and code 16 is
    // the last entry, "1111".
    EXPECT_STREQ("0011", mapper_oos_texts[now.oos_code - 1]);
    EXPECT_STREQ("0000", mapper_oos_texts[0]);
    EXPECT_STREQ("1111", mapper_oos_texts[15]);

    // Writing back the values just read must send nothing, which also keeps the type change hook
    // from being called without cause.
    EXPECT_EQ(0, set_mapper_setup(t.box, &now));
    EXPECT_EQ(0, sets_seen()) << "nothing changed, nothing sent";

    MapperSetup oos = now;
    oos.oos_code = 16;
    EXPECT_EQ(0, set_mapper_setup(t.box, &oos));
    EXPECT_EQ((std::vector<std::string>{"1.3.1.1.3.1=16"}), set_pairs(last_set()));
    EXPECT_EQ(0, type_changes);

    // All three values differ from the device's, so they go out in one SET in column order. The
    // hook is called once, for the type, and not once per value.
    MapperSetup all = {2, 1, 0xff};
    EXPECT_EQ(0, set_mapper_setup(t.box, &all));
    EXPECT_EQ((std::vector<std::string>{"1.3.1.1.2.1=2", "1.3.1.1.3.1=1", "1.3.1.1.4.1=255"}), set_pairs(last_set()));
    EXPECT_EQ(1, type_changes);
    EXPECT_TRUE(shown().empty());

    // A refused write: reported, no re-read.
    t.device.set_errstat = SNMP_ERR_BADVALUE;
    MapperSetup back = {1, 1, 0xff};
    EXPECT_EQ(1, set_mapper_setup(t.box, &back));
    // The type would have changed from 2 to 1, but the device refused, so the hook must not ask
    // for a new read.
    EXPECT_EQ(1, type_changes);
    ASSERT_EQ(1u, shown().size());
    EXPECT_EQ("main_error_dialog", ui_records()[0].kind);
    o9550_mapper_type_changed = nullptr;
}

TEST(O9550Mapper, MissingValuesAreReported)
{
    O9550Box t;
    set_setup(t.device, 1, 4, 0);
    t.device.objects.erase(P({1, 3, 1, 1, 4, 1}));
    MapperSetup s = {};
    // One missing value out of three fails the whole read, so a caller must check the result
    // before using the setup.
    EXPECT_EQ(1, get_mapper_setup(t.box, &s));
    ASSERT_EQ(1u, shown().size());
    EXPECT_NE(std::string::npos, shown()[0].find("while reading configuration"));
    EXPECT_NE(std::string::npos, shown()[0].find("Retry Operation"));
}

TEST(O9550Mapper, FrameSetupChangedOnlyT1SsmNeverAndFrameTypeRebuildsTheTimeslots)
{
    O9550Box t;
    set_mapper(t.device, 2);
    set_all_frames(t.device, 28, 11);
    Card *card = add_card(t.box, O9550_CODE_DS0_VIEW, 18, 18);
    ASSERT_EQ(0, card->card_type->builder(t.box, card));
    HsEntry *port = nth(card->entries->next->child, 4);  // VS 2 port 5
    ASSERT_EQ(24, count(port->child));
    seen_requests().clear();

    MapperPortContext ctx = {};
    ASSERT_EQ(0, get_mapper_frame_setup(t.box, 2, 5, &ctx.setup));
    // The node goes along with the values because a new frame type changes the number of
    // timeslots, and the write rebuilds the children of this port.
    ctx.port = port;
    ctx.setup.ssm = 6;  // a T1 port's SSM is never written
    EXPECT_EQ(0, set_mapper_frame_setup(t.box, 2, 5, &ctx, 1));
    EXPECT_EQ(0, sets_seen());

    ctx.setup.frame_type = MAPPER_FRAME_T1_UNFRAMED;
    ctx.setup.fdl = 11;
    // Frame type and FDL both changed and go out in one SET. The SSM of 6 is still in the setup
    // and must stay out, since the last argument of 1 marks a T1 port.
    EXPECT_EQ(0, set_mapper_frame_setup(t.box, 2, 5, &ctx, 1));
    EXPECT_EQ((std::vector<std::string>{"1.3.3.1.3.2.5=15", "1.3.3.1.4.2.5=11"}), set_pairs(last_set()));
    ASSERT_EQ(25, count(port->child)) << "unframed: ts00..ts24";
    EXPECT_STREQ("ts00", port->child->label);
    EXPECT_EQ(DS0_TYPE_TS0_USABLE, port->child->type);
    // VS 2 is DS0 slot 2 + 17 = 19, so the rebuilt timeslots get the same slot as those of the
    // first build.
    EXPECT_EQ(19, port->child->slot);

    // E1: the SSM column is written when it changed.
    MapperPortContext e1 = {};
    set_frame(t.device, 3, 1, 1, 1, 1);
    // The values are frame type, FDL, SSM and the value of column 11. The device was given frame
    // type 1 after the tree was built, and that type is not sent, so the comparison is with what
    // the device holds now.
    e1.setup = {1, 1, 3, 0};
    EXPECT_EQ(0, set_mapper_frame_setup(t.box, 3, 1, &e1, 0));
    EXPECT_EQ((std::vector<std::string>{"1.3.3.1.5.3.1=3"}), set_pairs(last_set()));
    EXPECT_TRUE(shown().empty()) << ui_messages();

    t.device.objects.erase(P({1, 3, 3, 1, 11, 3, 1}));
    EXPECT_EQ(1, get_mapper_frame_setup(t.box, 3, 1, &e1.setup));
    ASSERT_EQ(1u, shown().size());
}

TEST(O9550Mapper, CopyCommandsSendTheirColumnsInOrder)
{
    O9550Box t;
    ASSERT_EQ(0, copy_mapper_frame_to_ports(t.box, 1, 5, 1, 21));
    // Columns 1 and 2 name the source slot and port, 4 and 6 the first and last target port.
    // Column 7 comes last and picks the kind of copy: 1 for ports, 2 for slots, 3 for the whole
    // mapper.
    EXPECT_EQ((std::vector<std::string>{"1.3.2.1.0=1", "1.3.2.2.0=5", "1.3.2.4.0=1", "1.3.2.6.0=21", "1.3.2.7.0=1"}),
              set_pairs(last_set()));
    ASSERT_EQ(0, copy_mapper_frame_to_slots(t.box, 2, 3, 4, 12));
    // A copy to slots puts its range into columns 3 and 5, here 4 to 12, and leaves the port
    // columns 4 and 6 out.
    EXPECT_EQ((std::vector<std::string>{"1.3.2.1.0=2", "1.3.2.2.0=3", "1.3.2.3.0=4", "1.3.2.5.0=12", "1.3.2.7.0=2"}),
              set_pairs(last_set()));
    ASSERT_EQ(0, copy_mapper_frame_to_all(t.box, 12, 28));
    EXPECT_EQ((std::vector<std::string>{"1.3.2.1.0=12", "1.3.2.2.0=28", "1.3.2.7.0=3"}), set_pairs(last_set()));
    t.device.set_errstat = SNMP_ERR_GENERR;
    EXPECT_EQ(1, copy_mapper_frame_to_all(t.box, 1, 1));
    ASSERT_EQ(1u, shown().size());
}

TEST(O9550Cc4a, ShortProbeAnswerIsReportedWithItsCount)
{
    O9550Box t;
    // Takes the place of the device that the box's constructor installed, so it has to come after
    // the box. It answers just the first three of the four varbinds asked for, with a good status.
    use_scripted_exchange([](void *, netsnmp_pdu *request, netsnmp_pdu **response) {
        netsnmp_pdu *pdu = make_response();
        int n = 0;
        for (netsnmp_variable_list *v = request->variables; v && n < 3; v = v->next_variable, n++)
            add_integer(pdu, Oid(v->name, v->name + v->name_length), 3);
        *response = pdu;
        return STAT_SUCCESS;
    });
    uint8_t ho = 0, lo1 = 0, lo2 = 0, lo3 = 0;
    // A good status is not enough: the probe counts the fields that came back, and fewer than four
    // is a reported failure and not an absent AUG.
    EXPECT_EQ(1, o9550_probe_cc4a_granularity(t.box, 2, 1, 3, &ho, &lo1, &lo2, &lo3));
    ASSERT_EQ(1u, shown().size());
    EXPECT_EQ("show_error: Granularity probe, device only returned 3 fields", shown()[0]);
    ASSERT_EQ(1u, seen_requests().size());
    EXPECT_EQ(oid_text(P({1, 2, 6, 1, 4, 2, 1, 3})), oid_text(seen_requests()[0].vars[0].name));
    EXPECT_EQ(oid_text(P({1, 2, 6, 1, 7, 2, 1, 3})), oid_text(seen_requests()[0].vars[3].name));
}

TEST(O9550SdhReader, FirstTuOfAnAuAsksWithoutTheChannel)
{
    O9550Box t;
    set_aug(t.device, 1, 2, 1, HO_AU3, LO_TU12, LO_TU12, LO_TU12);
    Card *card = add_card(t.box, O9550_CODE_CC4A, 1, 1);
    ASSERT_EQ(0, card->card_type->builder(t.box, card));
    HsEntry *tu = card->entries->next->child->child->child;  // Port-02 AUG1-01 AU3-01 TU12-01
    ASSERT_NE(nullptr, tu);
    seen_requests().clear();
    EXPECT_EQ(0, o9550_read_sdh_xc(t.box, tu));
    // The channel is 1, so one less would be 0. The index stops after the AU instead, and GETNEXT
    // from this shorter name still finds a row of channel 1 first.
    EXPECT_EQ(oid_text(P({1, 5, 1, 3, 1, 7, 1, 1, 2, 1, 1})), oid_text(seen_requests()[0].vars[0].name));
    // The device has no path rows, so the answer lies outside the table and one call settles the
    // 21 leaves of this AU.
    for (HsEntry *e = tu; e; e = e->next)
        EXPECT_EQ(1, e->xc_read) << "no rows: the whole run is unmapped";
}
