// The AM3440 cross-connect reader and port builder over scripted answers:
// missing rows for a run of timeslots, a partial row, the port-254 entries of
// cards without a port level, noSuchName, and the LS-Optical port count.
#include "backends/tests/am3440_test_support.h"

#include "cards/card_framework.h"

namespace {

// A card of the given type in slot, built by its row's builder.
Card *built_card(TestBox *t, unsigned type, uint8_t slot)
{
    // No test frees the card itself. The TestBox destructor calls free_cards on the box.
    Card *card = new_card(t->box);
    card->slot = card->unit = card->position = slot;
    card->type = (uint8_t)type;
    // The builder receives only the box and the card, so the slot, the type and the table row have
    // to be in place before it runs.
    card->card_type = am3440_card_type(type);
    card->registered = (uint8_t)type;
    set_card_display_name(t->box, card);
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a card.
    EXPECT_EQ(0, card->card_type->builder(t->box, card));
    return card;
}

// Follows next from a zero-based index, so index 2 in a list that starts at ts01 is ts03. It works
// for ports as well as timeslots. A list that is too short gives null, which the callers do not
// check, so the index must fit the card's row.
HsEntry *child_at(HsEntry *list, int index)
{
    while (list && index-- > 0)
        list = list->next;
    return list;
}

// Rows of the DS0 cross-connect table of map m: kind and peer.
void add_xc_row(ScriptedDevice *d, long m, long s, long p, long t, long kind, long ps, long pp, long pt)
{
    // Columns 5 to 8 hold the kind and the peer's slot, port and timeslot, and the index is map,
    // slot, port, timeslot. The device's map sorts by column first, so a GETNEXT past the last row
    // of one column runs on into the next column.
    d->objects[p_oid({1, 8, 3, 1, 5, (oid)m, (oid)s, (oid)p, (oid)t})] = kind;
    d->objects[p_oid({1, 8, 3, 1, 6, (oid)m, (oid)s, (oid)p, (oid)t})] = ps;
    d->objects[p_oid({1, 8, 3, 1, 7, (oid)m, (oid)s, (oid)p, (oid)t})] = pp;
    d->objects[p_oid({1, 8, 3, 1, 8, (oid)m, (oid)s, (oid)p, (oid)t})] = pt;
}

// An unmapped entry has 0xff in each byte of its peer and kind 1. The kind alone proves nothing,
// because mapped entries such as ts06 in the next test have kind 1 too.
bool unmapped(const HsEntry *e)
{
    for (uint8_t b : e->peer)
        if (b != 0xff)
            return false;
    return e->ds0_kind == 1;
}

TEST(Am3440Xc, MissingRowsForARunThenTheNextRowFromTheSameAnswer)
{
    TestBox t;
    // Differs from the map number 1 that TestBox sets, so the request below shows that the reader
    // takes its map index from displayed_map and not from active_map.
    t.box->displayed_map = 2;
    Card *card = built_card(&t, 48, 5);  // Tri-E1: ports 1..3, ts01..ts31
    HsEntry *port1 = card->entries;
    ScriptedDevice device;
    add_xc_row(&device, 2, 5, 1, 2, 2, 11, 3, 1);
    add_xc_row(&device, 2, 5, 1, 6, 1, 17, 1, 1);
    add_xc_row(&device, 2, 5, 1, 7, 1, 17, 1, 1);
    use_device(&device);

    // GETNEXT returns the row after the name it is given, so reading ts03 asks from ts02. The next
    // row is ts06, and this one answer settles four entries: ts03 to ts05 have no row, and ts06
    // gets the values that came back.
    HsEntry *ts03 = child_at(port1->child, 2);
    ASSERT_STREQ("ts03", ts03->label);
    ASSERT_EQ(0, LS_get_xc(t.box, ts03));
    ASSERT_EQ(1u, seen_requests().size());
    const SeenRequest &r = seen_requests()[0];
    EXPECT_EQ(SNMP_MSG_GETNEXT, r.command);
    std::vector<std::string> want;
    for (oid c = 5; c <= 8; c++)
        want.push_back(oid_text(p_oid({1, 8, 3, 1, c, 2, 5, 1, 2})));
    EXPECT_EQ(want, request_oids(r));

    for (int i = 2; i <= 4; i++) {  // ts03..ts05: no rows
        HsEntry *e = child_at(port1->child, i);
        EXPECT_EQ(1, e->xc_read) << e->label;
        EXPECT_TRUE(unmapped(e)) << e->label;
    }
    HsEntry *ts06 = child_at(port1->child, 5);
    EXPECT_EQ(1, ts06->xc_read);
    EXPECT_EQ(1, ts06->ds0_kind);
    EXPECT_EQ(17, ts06->peer[EP_SLOT]);
    EXPECT_EQ(1, ts06->peer[EP_PORT]);
    EXPECT_EQ(1, ts06->peer[EP_CHANNEL]);
    EXPECT_EQ(0, child_at(port1->child, 6)->xc_read);  // ts07 waits for its own request
    EXPECT_TRUE(ui_records().empty());

    // ts02's own row.
    HsEntry *ts02 = child_at(port1->child, 1);
    // The earlier read started after ts02 and could not see its row. This request starts from
    // ts01, so the row it finds belongs to the entry itself.
    ASSERT_EQ(0, LS_get_xc(t.box, ts02));
    EXPECT_EQ(1, ts02->xc_read);
    EXPECT_EQ(2, ts02->ds0_kind);
    EXPECT_EQ(11, ts02->peer[EP_SLOT]);
    EXPECT_EQ(3, ts02->peer[EP_PORT]);
    EXPECT_EQ(1, ts02->peer[EP_CHANNEL]);
}

TEST(Am3440Xc, RowsOfALaterPortLeaveEveryRemainingSiblingUnmapped)
{
    TestBox t;
    Card *card = built_card(&t, 48, 5);
    HsEntry *port1 = card->entries;
    ScriptedDevice device;
    // The only row belongs to port 2. A read of ts30 on port 1 asks from ts29 and lands on that
    // row, which proves that nothing is left on port 1. So ts30 and ts31 are both marked as read.
    add_xc_row(&device, 1, 5, 2, 1, 1, 6, 1, 1);
    use_device(&device);
    ASSERT_EQ(0, LS_get_xc(t.box, child_at(port1->child, 29)));  // ts30
    EXPECT_EQ(1, child_at(port1->child, 29)->xc_read);
    EXPECT_EQ(1, child_at(port1->child, 30)->xc_read);
    EXPECT_EQ(0, port1->next->child->xc_read);  // another port's entry is not a sibling
}

TEST(Am3440Xc, PartialRowIsReportedAndTheEntryStaysUnread)
{
    TestBox t;
    Card *card = built_card(&t, 48, 5);
    HsEntry *ts01 = card->entries->child;
    use_scripted_exchange([](void *, netsnmp_pdu *, netsnmp_pdu **response) {
        netsnmp_pdu *pdu = make_response();
        // Three columns name ts01, but the fourth names ts02. Values from two rows must not be
        // joined into one peer.
        add_integer(pdu, p_oid({1, 8, 3, 1, 5, 1, 5, 1, 1}), 2);
        add_integer(pdu, p_oid({1, 8, 3, 1, 6, 1, 5, 1, 1}), 11);
        add_integer(pdu, p_oid({1, 8, 3, 1, 7, 1, 5, 1, 1}), 4);
        add_integer(pdu, p_oid({1, 8, 3, 1, 8, 1, 5, 1, 2}), 1);  // another row's column 8
        *response = pdu;
        return STAT_SUCCESS;
    });
    // The call returns 0 even though it reports an error, so the return value does not tell a
    // caller that the entry was filled. The sign is xc_read, which stays 0 and leaves the entry
    // open for another read.
    ASSERT_EQ(0, LS_get_xc(t.box, ts01));
    EXPECT_EQ(0, ts01->xc_read);
    EXPECT_EQ(0, ts01->next->xc_read);
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("show_error", ui_records()[0].kind);
    EXPECT_EQ("LS_get_xc, device did not return all requested data.", ui_records()[0].text);
}

TEST(Am3440Xc, PortlessEntryAsksFromPort254AndMatchesPort1)
{
    TestBox t;
    Card *ib = built_card(&t, 0, 17);  // IB: one timeslot, port 254
    // IB has no port nodes, so its timeslot is directly in the card's entries.
    HsEntry *ts01 = ib->entries;
    ASSERT_EQ(254, ts01->port);
    ASSERT_EQ(1, ts01->channel);

    // A device that keeps port-less rows at port 1 and answers s.254.x as s.1.x.
    use_scripted_exchange([](void *, netsnmp_pdu *, netsnmp_pdu **response) {
        netsnmp_pdu *pdu = make_response();
        add_integer(pdu, p_oid({1, 8, 3, 1, 5, 1, 17, 1, 1}), 1);
        add_integer(pdu, p_oid({1, 8, 3, 1, 6, 1, 17, 1, 1}), 5);
        add_integer(pdu, p_oid({1, 8, 3, 1, 7, 1, 17, 1, 1}), 4);
        add_integer(pdu, p_oid({1, 8, 3, 1, 8, 1, 17, 1, 1}), 1);
        *response = pdu;
        return STAT_SUCCESS;
    });
    ASSERT_EQ(0, LS_get_xc(t.box, ts01));
    // The request uses the entry's own port 254 and the timeslot before 1, which is 0. The answer
    // names port 1, and the reader must accept that as this entry's row.
    EXPECT_EQ(oid_text(p_oid({1, 8, 3, 1, 5, 1, 17, 254, 0})), request_oids(seen_requests()[0])[0]);
    EXPECT_EQ(1, ts01->xc_read);
    EXPECT_EQ(5, ts01->peer[EP_SLOT]);
    EXPECT_EQ(4, ts01->peer[EP_PORT]);
    EXPECT_EQ(1, ts01->peer[EP_CHANNEL]);

    // A strictly ordered agent answers the row after s.254: the entry reads unmapped.
    ts01->xc_read = 0;
    // The only row is at port 1, before port 254. Columns 5 to 7 therefore run on into the next
    // column, and column 8 has nothing after it, so this device answers noSuchName. The peer still
    // holds 5, 4, 1 from the first read, so the last check also proves that old values are
    // cleared.
    ScriptedDevice strict;
    add_xc_row(&strict, 1, 17, 1, 1, 1, 5, 4, 1);
    use_device(&strict);
    ASSERT_EQ(0, LS_get_xc(t.box, ts01));
    EXPECT_EQ(1, ts01->xc_read);
    EXPECT_TRUE(unmapped(ts01));
}

TEST(Am3440Xc, EntryOfTimeslotZeroAsksFromThePort)
{
    TestBox t;
    Card *card = built_card(&t, 48, 5);
    HsEntry *port1 = card->entries;
    // Removes the timeslots the builder made, so that port1->child is one of the entries added
    // next.
    free_hs_children(port1);
    ASSERT_EQ(0, add_timeslot_entries(port1, 1, 31));
    ScriptedDevice device;
    add_xc_row(&device, 1, 5, 1, 0, 1, 6, 2, 0);
    use_device(&device);
    ASSERT_EQ(0, LS_get_xc(t.box, port1->child));
    EXPECT_EQ(oid_text(p_oid({1, 8, 3, 1, 5, 1, 5, 1})), request_oids(seen_requests()[0])[0]);
    EXPECT_EQ(1, port1->child->xc_read);
    EXPECT_EQ(6, port1->child->peer[EP_SLOT]);
}

TEST(Am3440Xc, NoSuchNameUnmapsOtherErrorsAreReported)
{
    TestBox t;
    Card *card = built_card(&t, 48, 5);
    HsEntry *ts01 = card->entries->child;
    // A leftover peer value. Without it the check below would pass even if the reader left the
    // peer bytes alone.
    ts01->peer[EP_SLOT] = 3;
    ScriptedDevice empty;  // GETNEXT past the end: noSuchName
    use_device(&empty);
    ASSERT_EQ(0, LS_get_xc(t.box, ts01));
    EXPECT_EQ(1, ts01->xc_read);
    EXPECT_TRUE(unmapped(ts01));
    // noSuchName settles only the entry that was asked for. The run of siblings is marked only
    // when a later row comes back.
    EXPECT_EQ(0, ts01->next->xc_read);
    EXPECT_TRUE(ui_records().empty());

    use_scripted_exchange([](void *, netsnmp_pdu *, netsnmp_pdu **response) {
        *response = make_response(SNMP_ERR_GENERR, 1);
        return STAT_SUCCESS;
    });
    // Any other error status returns 1, leaves the entry unread and shows a message, so a failed
    // read is not mistaken for an unmapped timeslot.
    EXPECT_EQ(1, LS_get_xc(t.box, ts01->next));
    EXPECT_EQ(0, ts01->next->xc_read);
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("A SNMP error occured with 127.0.0.1 while reading configuration.\nSNMP error Generic Error.\n"
              "Rescan device",
              ui_records()[0].text);
    // A null box or a null entry is accepted and returns 0.
    EXPECT_EQ(0, LS_get_xc(nullptr, ts01));
    EXPECT_EQ(0, LS_get_xc(t.box, nullptr));
}

TEST(Am3440Xc, EndOfMibViewUnmaps)
{
    TestBox t;
    Card *card = built_card(&t, 48, 5);
    // The last timeslot of the card's last port, where a walk is most likely to run off the end of
    // the table.
    HsEntry *ts31 = child_at(card->entries->next->next->child, 30);
    use_scripted_exchange([](void *, netsnmp_pdu *request, netsnmp_pdu **response) {
        // An SNMPv2 style end: the error status is clean and each variable carries the exception
        // instead. The reader must look at the variable types too and treat this like noSuchName.
        netsnmp_pdu *pdu = make_response();
        for (netsnmp_variable_list *v = request->variables; v; v = v->next_variable)
            add_exception(pdu, Oid(v->name, v->name + v->name_length), SNMP_ENDOFMIBVIEW);
        *response = pdu;
        return STAT_SUCCESS;
    });
    ASSERT_EQ(0, LS_get_xc(t.box, ts31));
    EXPECT_EQ(1, ts31->xc_read);
    EXPECT_TRUE(unmapped(ts31));
}

// --- am3440_build_port_entries -----------------------------------------------------

std::vector<std::string> labels(HsEntry *list)
{
    std::vector<std::string> out;
    for (; list; list = list->next)
        out.push_back(list->label);
    return out;
}

TEST(Am3440Ports, PortNodesWithTimeslots)
{
    TestBox t;
    Card *card = built_card(&t, 25, 9);  // V.35-A: ports 1..6, ts 1..32
    EXPECT_EQ((std::vector<std::string>{"Port-01", "Port-02", "Port-03", "Port-04", "Port-05", "Port-06"}),
              labels(card->entries));
    // Index 2 is the third port, so slot 9, port 3 and channel 32 below are three different
    // numbers and a mix-up between the fields would show.
    HsEntry *port3 = child_at(card->entries, 2);
    EXPECT_EQ(9, port3->slot);
    EXPECT_EQ(3, port3->port);
    EXPECT_EQ(32, port3->child_count);
    HsEntry *ts = child_at(port3->child, 31);
    EXPECT_STREQ("ts32", ts->label);
    EXPECT_EQ(9, ts->slot);
    EXPECT_EQ(3, ts->port);
    EXPECT_EQ(0xff, ts->sub);
    EXPECT_EQ(0xff, ts->aug);
    EXPECT_EQ(0xff, ts->au);
    EXPECT_EQ(32, ts->channel);
    EXPECT_EQ(0, ts->type);
    EXPECT_EQ(0, ts->is_path);
    EXPECT_TRUE(unmapped(ts));
    // Each timeslot points back to its port node and to its card, not only down from them.
    EXPECT_EQ(port3, ts->parent);
    EXPECT_EQ(card, ts->card);
}

TEST(Am3440Ports, Gshdsl2SkipsPort2AndV35HasPort254)
{
    TestBox t;
    // The card table gives this type ports 1 to 3, but the builder leaves out port 2. The number
    // of ports therefore cannot be worked out from the first and last port.
    Card *gshdsl = built_card(&t, 31, 5);
    EXPECT_EQ((std::vector<std::string>{"Port-01", "Port-03"}), labels(gshdsl->entries));
    Card *v35 = built_card(&t, 4, 6);
    EXPECT_EQ((std::vector<std::string>{"Port-00"}), labels(v35->entries));
    // The row's port 0 is shown as Port-00, but the node and its timeslots carry port number 254.
    EXPECT_EQ(254, v35->entries->port);
    EXPECT_EQ(254, v35->entries->child->port);
    EXPECT_EQ(32, v35->entries->child_count);
}

TEST(Am3440Ports, LsOpticalPortCount)
{
    // One scripted answer and what the builder makes of it. Counts 4 and 1 are accepted as they
    // are. Anything else, including 3, shows one message and falls back to a single port, so the
    // card is still built.
    struct Case {
        const char *name;
        long count;  // -1: wrong type, -2: timeout, -3: the next card's row (4), -4: another object (1)
        int ports;
        const char *message;
    } cases[] = {
        {"four", 4, 4, nullptr},
        {"one", 1, 1, nullptr},
        {"three", 3, 1,
         "A SNMP error occured with 127.0.0.1 while reading configuration.\nSNMP error the device answered 3 for "
         "1.3.6.1.4.1.823.3448.31.6.1.4.7, a value it does not take.\nRescan device"},
        {"string", -1, 1,
         "A SNMP error occured with 127.0.0.1 while reading configuration.\nSNMP error Unknown object "
         "name.\nRescan device"},
        // GETNEXT past the card's own row: no answer for this card.
        {"next card's row", -3, 1,
         "A SNMP error occured with 127.0.0.1 while reading configuration.\nSNMP error Unknown object "
         "name.\nRescan device"},
        {"another object", -4, 1,
         "A SNMP error occured with 127.0.0.1 while reading configuration.\nSNMP error Unknown object "
         "name.\nRescan device"},
        {"timeout", -2, 1,
         "A communication error occured with 127.0.0.1 while reading configuration.\n-Verify network "
         "connection.\n-Rescan device\n"},
    };
    for (const Case &c : cases) {
        // A new box for each case clears the recorded messages, so a message from one case cannot
        // be counted in the next.
        TestBox t;
        long count = c.count;
        use_scripted_exchange([count](void *, netsnmp_pdu *, netsnmp_pdu **response) {
            if (count == -2)
                return STAT_TIMEOUT;
            // The wrong answers carry values that would pass as a count: "4" as a string, 4 under
            // slot 8 and 1 under another object. A reader that looked only at the value would
            // accept them, so the name and the type have to be checked as well.
            netsnmp_pdu *pdu = make_response();
            if (count == -1)
                add_string(pdu, p_oid({31, 6, 1, 4, 7}), "4");
            else if (count == -3)
                add_integer(pdu, p_oid({31, 6, 1, 4, 8}), 4);
            else if (count == -4)
                add_integer(pdu, p_oid({50, 1, 1, 6, 9}), 1);
            else
                add_integer(pdu, p_oid({31, 6, 1, 4, 7}), count);
            *response = pdu;
            return STAT_SUCCESS;
        });
        Card *card = built_card(&t, 38, 7);
        ASSERT_EQ(1u, seen_requests().size()) << c.name;
        EXPECT_EQ(SNMP_MSG_GETNEXT, seen_requests()[0].command);
        // The card is in slot 7, so the GETNEXT asks from 6 and a proper answer is the row of 7.
        EXPECT_EQ(oid_text(p_oid({31, 6, 1, 4, 6})), request_oids(seen_requests()[0])[0]);
        int ports = 0;
        for (HsEntry *p = card->entries; p; p = p->next) {
            ports++;
            // The table row gives timeslots 1 to 12, so each port has 12 children, also in the
            // single-port fallback.
            EXPECT_EQ(12, p->child_count);
        }
        EXPECT_EQ(c.ports, ports) << c.name;
        if (c.message) {
            ASSERT_EQ(1u, ui_records().size()) << c.name;
            EXPECT_EQ(c.message, ui_records()[0].text) << c.name;
        } else {
            EXPECT_TRUE(ui_records().empty()) << c.name;
        }
    }
}

}  // namespace
