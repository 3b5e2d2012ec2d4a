// The AM3440 device operations over scripted answers through the exchange
// seam: the exact requests, the texts shown and the results.
#include "backends/tests/am3440_test_support.h"

#include "core/clock.h"

#include <functional>

namespace {

// --- Card scan ---------------------------------------------------------------

// A scan answer of (type, registered) per slot of the model.
void add_scan_rows(ScriptedDevice *device, const std::vector<std::pair<long, long>> &rows, uint32_t model)
{
    // Slots in the object names count from 1 while rows counts from 0, hence s + 1. Column 2 holds
    // the installed type and column 7 the registered one, so a third row of {11, 12} becomes
    // 1.9.1.2.3 = 11 and 1.9.1.7.3 = 12.
    for (size_t s = 0; s < rows.size(); s++) {
        device->objects[p_oid({1, 9, 1, 2, s + 1}, model)] = rows[s].first;
        device->objects[p_oid({1, 9, 1, 7, s + 1}, model)] = rows[s].second;
    }
}

// Follows the next pointers, so the result keeps the order of the list. The cards still belong to
// the box and the vector only borrows them: take a new one after a rescan, since that replaces the
// list.
std::vector<Card *> card_list(Box *box)
{
    std::vector<Card *> out;
    for (Card *c = box->cards; c; c = c->next)
        out.push_back(c);
    return out;
}

// Seven slots on this model give fourteen variables in a single GET. The rows mix a plain card, an
// empty slot, a mismatch, a type outside the known range and two cards with special handling, so
// one scan exercises how each is stored.
TEST(Am3440Scan, OneGetOfEverySlotInOrder)
{
    TestBox t(3442);
    ScriptedDevice device;
    add_scan_rows(&device, {{21, 21}, {1, 99}, {11, 12}, {300, 300}, {58, 58}, {48, 48}, {50, 50}}, 3442);
    use_device(&device);
    ASSERT_EQ(0, am3440_rescan_cards(t.box));

    // sDTE naming asks once more; the scan itself is the first request.
    ASSERT_GE(seen_requests().size(), 1u);
    const SeenRequest &scan = seen_requests()[0];
    EXPECT_EQ(SNMP_MSG_GET, scan.command);
    EXPECT_EQ(t.box->get_session, scan.session);
    ASSERT_EQ(14u, scan.vars.size());
    // Type and registered code alternate in the request, so slot s sits at index 2 * (s - 1) and
    // the one after it: slot 3 is at 4 and 5. The scan has to ask in this order for the indexes
    // here to fit.
    for (int s = 1; s <= 7; s++) {
        EXPECT_EQ(oid_text(p_oid({1, 9, 1, 2, (oid)s}, 3442)), oid_text(scan.vars[2 * (s - 1)].name));
        EXPECT_EQ(oid_text(p_oid({1, 9, 1, 7, (oid)s}, 3442)), oid_text(scan.vars[2 * (s - 1) + 1].name));
    }

    std::vector<Card *> cards = card_list(t.box);
    // One more than the seven slots, because the scan appends the in-band card, which no row
    // describes, as slot 17 at the end.
    ASSERT_EQ(8u, cards.size());
    // Two rows are not stored as the device sent them. Slot 2 answers registered 99 with type 1
    // and is kept as 1, and slot 4 answers 300 for both codes and is kept as 255, named "unknown".
    struct Want {
        int slot, type, registered;
        const char *name;
    } want[] = {{1, 21, 21, "Q-E1"}, {2, 1, 1, "empty"},     {3, 11, 12, "FXS"}, {4, 255, 255, "unknown"},
                {5, 58, 58, "ABRA"}, {6, 48, 48, "Tri-E1"},   {7, 50, 50, "sDTE"}, {17, 0, 0, "IB"}};
    // Slot, unit and position carry the same number after a scan, for the in-band card too, so one
    // expected value serves the three checks. The index streamed at the end tells which card
    // failed.
    for (size_t i = 0; i < cards.size(); i++) {
        EXPECT_EQ(want[i].slot, cards[i]->slot) << i;
        EXPECT_EQ(want[i].slot, cards[i]->unit) << i;
        EXPECT_EQ(want[i].slot, cards[i]->position) << i;
        EXPECT_EQ(want[i].type, cards[i]->type) << i;
        EXPECT_EQ(want[i].registered, cards[i]->registered) << i;
        EXPECT_STREQ(want[i].name, cards[i]->name) << i;
        EXPECT_EQ(am3440_card_type(want[i].type), cards[i]->card_type) << i;
    }
    EXPECT_EQ(1, cards[4]->popup_unchecked);  // ABRA
    EXPECT_EQ(2, cards[2]->channel_kind);     // FXS is a voice card

    // Registered 99 on an empty slot is no mismatch; FXS registered as FXO is.
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("show_error", ui_records()[0].kind);
    // The list names the slot by its front label, C for slot 3, and keeps a comma and a space
    // after the last entry. The product name follows the model: AM3440-B here for 3442, AM3440-A
    // for 3448 in the next test.
    EXPECT_EQ("Installed cards do not match registered cards in slot:\nC, \nPlease exit and correct this "
              "mismatch using the AM3440-B\nterminal/telnet console.",
              ui_records()[0].text);
}

// With all sixteen slots mismatched, the message shows the whole labelling of this model: slots 1
// to 4 are A to D and slots 5 to 16 are 1 to 12, so slot 5 reads "1". The slots share one message
// instead of raising sixteen.
TEST(Am3440Scan, MismatchListNamesEverySlot)
{
    TestBox t(3448);
    ScriptedDevice device;
    std::vector<std::pair<long, long>> rows(16, {11, 12});
    add_scan_rows(&device, rows, 3448);
    use_device(&device);
    ASSERT_EQ(0, am3440_rescan_cards(t.box));
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("Installed cards do not match registered cards in slot:\nA, B, C, D, 1, 2, 3, 4, 5, 6, 7, 8, 9, "
              "10, 11, 12, \nPlease exit and correct this mismatch using the AM3440-A\nterminal/telnet console.",
              ui_records()[0].text);
}

// Answers that do not carry what the scan asked for, made from the request
// by the case's change: each fails the scan with one message and no cards.
TEST(Am3440Scan, AnswersThatDoNotCarryTheSlotsAskedForFailTheScan)
{
    // The expected text includes the kind of dialog in front, because shown() joins kind and text
    // with a colon. An incomplete or misnamed answer is reported in the same words as a real
    // noSuchName from the device.
    const std::string no_such_name =
        "show_error: A SNMP error occured with 127.0.0.1 while reading configuration.\nSNMP error Unknown object "
        "name.\nRescan device";
    struct Case {
        const char *what;
        // index of the variable, its name (to change) -> false: leave it out
        std::function<bool(int, Oid *, int *type)> change;
        std::string shown;
    } cases[] = {
        {"slot 2 noSuchObject (SNMPv3)", [](int i, Oid *, int *type) {
             // Indexes count variables, not slots: 0 and 1 belong to slot 1, so 2 and 3 are the
             // type and the registered code of slot 2. The other slots still answer properly, yet
             // the whole scan must fail.
             if (i == 2 || i == 3)
                 *type = SNMP_NOSUCHOBJECT;
             return true;
         }, no_such_name},
        {"every type an OCTET STRING", [](int i, Oid *, int *type) {
             // Even indexes are the type columns. The registered codes stay integers, so the scan
             // has to check the type of the variable and not just its name.
             if (i % 2 == 0)
                 *type = ASN_OCTET_STR;
             return true;
         }, no_such_name},
        {"cut to no variables", [](int, Oid *, int *) { return false; }, no_such_name},
        {"cut to one variable", [](int i, Oid *, int *) { return i < 1; }, no_such_name},
        {"cut to three variables", [](int i, Oid *, int *) { return i < 3; }, no_such_name},
        {"the last registered code left out", [](int i, Oid *, int *) { return i < 17; }, no_such_name},
        {"third variable names slot 1", [](int i, Oid *name, int *) {
             // Index 2 should name slot 2. Changing the last number to 1 makes it a second answer
             // for slot 1, with a valid value, so just a comparison of the names can tell that it
             // is wrong.
             if (i == 2)
                 name->back() = 1;
             return true;
         }, no_such_name},
        {"slot 1's type from column 3", [](int i, Oid *name, int *) {
             // The last two numbers of the name are column and slot, so size() - 2 is the column.
             // Here 1.9.1.2.1 turns into 1.9.1.3.1, with the right slot and the right length.
             if (i == 0)
                 (*name)[name->size() - 2] = 3;
             return true;
         }, no_such_name},
        {"type and registered swapped", [](int i, Oid *name, int *) {
             // Exchanges the columns of the first two names, so both requested objects are present
             // but in the wrong order. As both values are 11, the values could not give the swap
             // away.
             if (i == 0 || i == 1)
                 (*name)[name->size() - 2] = i == 0 ? 7 : 2;
             return true;
         }, no_such_name},
        {"a name one longer", [](int i, Oid *name, int *) {
             // Index 4 is the type of slot 3. The appended 0 leaves the requested name intact as a
             // prefix, and the length is refused with a message of its own, unlike the cases
             // above.
             if (i == 4)
                 name->push_back(0);
             return true;
         }, "show_message: vars->name_length wrong size"},
    };
    for (const Case &c : cases) {
        TestBox t(3443);
        // A static can be used inside the lambda below without being captured. It must point at
        // the present case before the scan runs, because the exchange calls change through it.
        static const Case *current;
        current = &c;
        use_scripted_exchange([](void *, netsnmp_pdu *request, netsnmp_pdu **response) {
            netsnmp_pdu *pdu = make_response();
            int i = 0;
            // The index steps in the loop header, so a variable that is left out by the continue
            // still uses up its number. The cases can therefore rely on the position in the
            // request, not on that in the answer.
            for (netsnmp_variable_list *v = request->variables; v; v = v->next_variable, i++) {
                // A copy of the requested name: the case alters what is answered and leaves the
                // request as it was sent.
                Oid name(v->name, v->name + v->name_length);
                int type = ASN_INTEGER;
                if (!current->change(i, &name, &type))
                    continue;
                // Unchanged variables answer 11 for type and registered code alike, so no mismatch
                // message can mix with the failure text. The string form carries the same digits,
                // which leaves its type as the one difference.
                if (type == ASN_INTEGER)
                    add_integer(pdu, name, 11);
                else if (type == ASN_OCTET_STR)
                    snmp_pdu_add_variable(pdu, name.data(), name.size(), ASN_OCTET_STR, "11", 2);
                else
                    add_exception(pdu, name, type);
            }
            *response = pdu;
            return STAT_SUCCESS;
        });
        EXPECT_EQ(1, am3440_rescan_cards(t.box)) << c.what;
        EXPECT_EQ(nullptr, t.box->cards) << c.what;
        EXPECT_EQ(std::vector<std::string>{c.shown}, shown()) << c.what;
    }
}

// Covers a list that already holds cards, where the failure tests with a fresh box cannot show
// whether old cards are removed. The rows hold no mismatch, so shown() has nothing from the good
// scans when the failing one is checked.
TEST(Am3440Scan, ARescanReplacesTheListAndAFailedOneLeavesItEmpty)
{
    TestBox t(3442);
    ScriptedDevice device;
    add_scan_rows(&device, {{21, 21}, {1, 99}, {11, 11}, {1, 1}, {58, 58}, {48, 48}, {1, 1}}, 3442);
    use_device(&device);
    ASSERT_EQ(0, am3440_rescan_cards(t.box));
    ASSERT_EQ(8u, card_list(t.box).size());
    ASSERT_EQ(0, am3440_rescan_cards(t.box));
    std::vector<Card *> cards = card_list(t.box);
    // Still eight, not sixteen: the second scan must not append to the cards of the first.
    ASSERT_EQ(8u, cards.size());
    EXPECT_EQ(1, cards[0]->slot);
    EXPECT_EQ(17, cards[7]->slot);

    // A failure after a good scan: nothing of the old list is left.
    device.drop = true;
    EXPECT_EQ(1, am3440_rescan_cards(t.box));
    EXPECT_EQ(nullptr, t.box->cards);
    device.drop = false;
    EXPECT_EQ(1u, shown().size());

    // Allocation failing at the third card, and at the in-band card.
    for (int allowed : {2, 7}) {
        ui_records_clear();
        // A good scan first, so that there is a list to lose. Without it the check for an empty
        // list would pass even if the failed scan had left old cards alone.
        ASSERT_EQ(0, am3440_rescan_cards(t.box));
        static int left;
        // The number of allocations that still succeed. With 2 the first two cards are made and
        // the third fails; with 7 the seven slot cards are made and the eighth, the in-band card,
        // fails.
        left = allowed;
        // Hands out zeroed memory through calloc until the count is used up, then returns null for
        // each later call as well. The counter is static because this lambda captures nothing.
        set_card_allocator([](size_t n, size_t size) -> void * {
            if (left-- <= 0)
                return nullptr;
            return calloc(n, size);
        });
        EXPECT_EQ(1, am3440_rescan_cards(t.box)) << allowed;
        // Put back before the next round, whose first scan must succeed again, and before other
        // tests allocate cards.
        set_card_allocator(nullptr);
        EXPECT_EQ(nullptr, t.box->cards) << allowed;
        EXPECT_EQ(std::vector<std::string>{"show_error: Memory allocation error in new_card()"}, shown()) << allowed;
    }
}

// Two kinds of failure give two kinds of text: no answer is a communication error with advice to
// check the network, while an answer carrying an error is a SNMP error that names it. Both return
// 1 and leave no cards.
TEST(Am3440Scan, FailuresLeaveTheListEmpty)
{
    TestBox t(3442);
    ScriptedDevice device;
    device.drop = true;
    use_device(&device);
    EXPECT_EQ(1, am3440_rescan_cards(t.box));
    EXPECT_EQ(nullptr, t.box->cards);
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("show_error", ui_records()[0].kind);
    EXPECT_EQ("A communication error occured with 127.0.0.1 while reading configuration.\n-Verify network "
              "connection.\n-Rescan device\n",
              ui_records()[0].text);

    ui_records_clear();
    device.drop = false;  // no objects: noSuchName
    EXPECT_EQ(1, am3440_rescan_cards(t.box));
    EXPECT_EQ(nullptr, t.box->cards);
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("A SNMP error occured with 127.0.0.1 while reading configuration.\nSNMP error Unknown object "
              "name.\nRescan device",
              ui_records()[0].text);
}

// --- Get Controllers -----------------------------------------------------------

TEST(Am3440Controllers, SixVariablesByPosition)
{
    TestBox t;
    ScriptedDevice device;
    device.objects[p_oid({1, 4, 1, 0})] = 7;
    device.objects[p_oid({1, 4, 11, 0})] = 8;
    device.objects[p_oid({1, 10, 3, 0})] = 5;
    device.objects[p_oid({1, 10, 4, 0})] = 9;
    device.objects[p_oid({1, 8, 7, 0})] = 2;
    device.objects[p_oid({1, 8, 1, 0})] = 3;
    use_device(&device);
    // Set beforehand so that the 0 expected further down proves that reading the controllers
    // clears it, and does not merely reflect a fresh box.
    t.box->sdh_naming = 1;
    ASSERT_EQ(0, am3440_get_controllers(t.box));
    ASSERT_EQ(1u, seen_requests().size());
    std::vector<std::string> want = {oid_text(p_oid({1, 4, 1, 0})),  oid_text(p_oid({1, 4, 11, 0})),
                                     oid_text(p_oid({1, 10, 3, 0})), oid_text(p_oid({1, 10, 4, 0})),
                                     oid_text(p_oid({1, 8, 7, 0})),  oid_text(p_oid({1, 8, 1, 0}))};
    EXPECT_EQ(want, request_oids(seen_requests()[0]));
    // The raw codes are translated on the way into the box: supply code 5 becomes "AC", the
    // unlisted 9 a single blank, and 2 in the multicast object the flag 1. The map number 3 is
    // stored twice, as the displayed and the active map.
    EXPECT_EQ(7u, t.box->controller1);
    EXPECT_EQ(8u, t.box->controller2);
    EXPECT_STREQ("AC", t.box->psu1_text);
    EXPECT_STREQ(" ", t.box->psu2_text);
    EXPECT_EQ(1, t.box->multicast_1n);
    EXPECT_EQ(3, t.box->displayed_map);
    EXPECT_EQ(3, t.box->active_map);
    EXPECT_EQ(0, t.box->sdh_naming);
    EXPECT_TRUE(ui_records().empty());
}

// Fields are filled as far as the answer goes, even though the call returns 1. A variable of the
// wrong type does not stop the ones after it: the string at index 1 is skipped, while the supply
// and multicast values behind it are still taken.
TEST(Am3440Controllers, ShortAnswerAndWrongTypes)
{
    TestBox t;
    use_scripted_exchange([](void *, netsnmp_pdu *request, netsnmp_pdu **response) {
        netsnmp_pdu *pdu = make_response();
        int i = 0;
        // Stops after five of the six variables, so the map number, which is requested last, is
        // missing and both the displayed map and the count in the message show it.
        for (netsnmp_variable_list *v = request->variables; v && i < 5; v = v->next_variable, i++) {
            Oid name(v->name, v->name + v->name_length);
            if (i == 1)
                add_string(pdu, name, "x");
            else
                add_integer(pdu, name, 2);
        }
        *response = pdu;
        return STAT_SUCCESS;
    });
    // A leftover value that must not survive. The call resets the field before it looks at the
    // answer, so a skipped variable leaves 0 and not the number of an earlier read.
    t.box->controller2 = 99;
    EXPECT_EQ(1, am3440_get_controllers(t.box));
    EXPECT_EQ(2u, t.box->controller1);
    EXPECT_EQ(0u, t.box->controller2);  // passed over: the value of step 1
    EXPECT_STREQ("DC-100w", t.box->psu1_text);
    EXPECT_EQ(1, t.box->multicast_1n);
    EXPECT_EQ(0, t.box->displayed_map);
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("Get Controllers, device returned 5 fields, expected 6.", ui_records()[0].text);
}

// The active map number selects what every cross-connect read asks for and
// what activation writes back: a number the device cannot hold is refused
// where it is read, and nothing is sent with it afterwards.
TEST(Am3440Controllers, MapNumbersOutsideOneToFourAreRefused)
{
    // 0 and 5 are the nearest numbers outside the range. The last two do not fit a 32-bit int;
    // 4294967295 cut to 32 bits would read as -1. The check and the message must therefore work on
    // the full value, which the expected text prints.
    const long values[] = {9999, 0, -1, 5, 2147483648L, 4294967295L};
    for (long value : values) {
        TestBox t;
        ScriptedDevice device;
        for (oid o : {1, 11})
            device.objects[p_oid({1, 4, o, 0})] = 1;
        device.objects[p_oid({1, 10, 3, 0})] = 5;
        device.objects[p_oid({1, 10, 4, 0})] = 5;
        device.objects[p_oid({1, 8, 7, 0})] = 1;
        device.objects[p_oid({1, 8, 1, 0})] = value;
        use_device(&device);
        // The refusal concerns the map alone: both map fields stay 0, while controller1, read from
        // the same answer, keeps its value.
        EXPECT_EQ(1, am3440_get_controllers(t.box)) << value;
        EXPECT_EQ(0, t.box->displayed_map) << value;
        EXPECT_EQ(0, t.box->active_map) << value;
        EXPECT_EQ(1u, t.box->controller1) << value;
        EXPECT_EQ(std::vector<std::string>{"show_error: Get Controllers, device returned map number " +
                                           std::to_string(value) + ", expected 1 to 4."},
                  shown())
            << value;

        // Nothing goes to the device with the unset map.
        ui_records_clear();
        // Taken after the controllers read, which did send a request. The same count after the
        // five calls below proves that each of them was refused before anything reached the
        // exchange.
        size_t requests = seen_requests().size();
        EXPECT_EQ(1, am3440_activate_map(t.box));
        EXPECT_EQ(1, am3440_set_map_entry_raw(t.box, 5, 1, 1, 2, 1, 1, CHANNEL_VOICE, 1, 0));
        EXPECT_EQ(1, am3440_clear_map_entry_raw(t.box, 2, 1, 1, 1));
        // The map to clear comes in as an argument, not from the box, so this call has to check
        // the number it is given. The others work with the 0 left in the box.
        EXPECT_EQ(1, am3440_clear_map(t.box, (int)value));
        HsEntry entry;
        // Zeroed so that xc_read starts at 0 and the check after the call shows that a refused
        // read does not mark the entry as read.
        memset(&entry, 0, sizeof entry);
        entry.slot = 2;
        entry.port = 1;
        entry.channel = 1;
        EXPECT_EQ(1, LS_get_xc(t.box, &entry));
        EXPECT_EQ(0, entry.xc_read);
        EXPECT_EQ(requests, seen_requests().size()) << value;
        // One message per refused call, in the order of the calls: index 0 is the activation and
        // index 4 the cross-connect read. The phrase after "while" tells which operation was
        // stopped.
        ASSERT_EQ(5u, shown().size()) << value;
        EXPECT_EQ("show_error: The map number 0 is not a map of the AM3440-A at 127.0.0.1 (1 to 4) while "
                  "activating map.\n-Rescan device",
                  shown()[0]);
        EXPECT_EQ("show_error: The map number 0 is not a map of the AM3440-A at 127.0.0.1 (1 to 4) while "
                  "reading configuration.\n-Rescan device",
                  shown()[4]);
    }
}

// --- DS0 map command group -------------------------------------------------------

struct GroupCase {
    const char *name;
    // What the device gives in the result column, before the code reduces it to its low byte.
    long result;
    int rc;
    // Null means that the operation succeeds and shows nothing.
    const char *message;
};

// Pairs each name with its value so that a whole SET can be compared at once, order included. A
// variable that is not an integer becomes -999, which none of the expected lists contain, so a
// wrong type fails the comparison.
std::vector<std::pair<std::string, long>> set_varbinds(const SeenRequest &r)
{
    std::vector<std::pair<std::string, long>> out;
    for (const SeenVar &v : r.vars)
        out.push_back({oid_text(v.name), v.type == ASN_INTEGER ? v.integer : -999});
    return out;
}

// The expected form of one variable in the command group. The columns are scalars, so the name
// ends in 0: group_var(7, 5) is 1.8.4.7.0 with the value 5.
std::pair<std::string, long> group_var(int column, long value)
{
    return {oid_text(p_oid({1, 8, 4, (oid)column, 0})), value};
}

// The command and its outcome are separate objects: the SET fills columns 1 to 10 on the set
// session, and column 11 is then read on the get session. A result of 2 means done, so nothing is
// shown.
TEST(Am3440Map, MapIsOneSetOfTenColumnsThenTheResultRead)
{
    TestBox t;
    ScriptedDevice device;
    device.objects[p_oid({1, 8, 4, 11, 0})] = 2;
    use_device(&device);
    t.box->displayed_map = 2;
    // The first slot, port and channel (5, 1, 1) go to columns 7 to 9 and the second (6, 2, 3) to
    // columns 2 to 4. The 4 goes to column 5, the displayed map to column 1, and column 10 carries
    // 3, the command for mapping.
    ASSERT_EQ(0, am3440_set_map_entry_raw(t.box, 5, 1, 1, 6, 2, 3, CHANNEL_VOICE, 4, 0));
    ASSERT_EQ(2u, seen_requests().size());
    const SeenRequest &set = seen_requests()[0];
    EXPECT_EQ(SNMP_MSG_SET, set.command);
    EXPECT_EQ(t.box->set_session, set.session);
    std::vector<std::pair<std::string, long>> want = {
        group_var(1, 2), group_var(2, 6), group_var(3, 2), group_var(4, 3), group_var(5, 4),
        group_var(6, 2), group_var(7, 5), group_var(8, 1), group_var(9, 1), group_var(10, 3)};
    EXPECT_EQ(want, set_varbinds(set));
    const SeenRequest &get = seen_requests()[1];
    EXPECT_EQ(SNMP_MSG_GET, get.command);
    EXPECT_EQ(t.box->get_session, get.session);
    EXPECT_EQ(std::vector<std::string>{oid_text(p_oid({1, 8, 4, 11, 0}))}, request_oids(get));
    EXPECT_TRUE(ui_records().empty());
}

// Unmapping names one end only, so columns 6 to 9 are left out and column 10 follows column 5
// directly. Its value 1 is the unmap command, where mapping sends 3. Slot 17 and port 254 are
// passed on unchanged.
TEST(Am3440Map, UnmapSendsFiveColumnsAndTheCommand)
{
    TestBox t;
    ScriptedDevice device;
    device.objects[p_oid({1, 8, 4, 11, 0})] = 2;
    use_device(&device);
    t.box->displayed_map = 4;
    ASSERT_EQ(0, am3440_clear_map_entry_raw(t.box, 17, 254, 1, 1));
    ASSERT_EQ(2u, seen_requests().size());
    std::vector<std::pair<std::string, long>> want = {group_var(1, 4), group_var(2, 17), group_var(3, 254),
                                                      group_var(4, 1), group_var(5, 1),  group_var(10, 1)};
    EXPECT_EQ(want, set_varbinds(seen_requests()[0]));
}

TEST(Am3440Map, ResultCodes)
{
    // Code 5 has no text of its own and gets the general one. The last case is 272, whose low byte
    // is 16: the text is chosen by that byte, so the higher bits must be masked off before the
    // lookup.
    const GroupCase cases[] = {
        {"done", 2, 0, nullptr},
        {"27", 27, 1, "SOURCE TS should be same as SOURCE port number!"},
        {"5", 5, 1, "Unknown mapping error response from device."},
        {"low byte", 0x100 + 16, 1, "Time slot (TARGET slot/port) conflict!"},
    };
    for (const GroupCase &c : cases) {
        // Map and unmap share the result codes and their texts; the message differs just in the
        // name of the operation.
        for (int unmap = 0; unmap <= 1; unmap++) {
            TestBox t;
            ScriptedDevice device;
            device.objects[p_oid({1, 8, 4, 11, 0})] = c.result;
            use_device(&device);
            int rc = unmap ? am3440_clear_map_entry_raw(t.box, 5, 1, 1, 2)
                           : am3440_set_map_entry_raw(t.box, 5, 1, 1, 6, 1, 1, CHANNEL_DATA, 2, 0);
            EXPECT_EQ(c.rc, rc) << c.name;
            if (!c.message) {
                EXPECT_TRUE(ui_records().empty()) << c.name;
                continue;
            }
            ASSERT_EQ(1u, ui_records().size()) << c.name;
            EXPECT_EQ("show_error", ui_records()[0].kind);
            EXPECT_EQ(std::string("The AM3440-A at 127.0.0.1 reported an error for the current\n  ") +
                          (unmap ? "unmap" : "map") + " operation: \"" + c.message + "\"",
                      ui_records()[0].text)
                << c.name;
        }
    }
}

// The two steps fail in different places. A refused SET goes to the main error dialog and ends the
// operation, since a result read after it would tell nothing about this command. An accepted SET
// with an unreadable result still returns 1.
TEST(Am3440Map, SetFailureGoesToTheMainDialogResultReadFailureToTheBox)
{
    TestBox t;
    ScriptedDevice device;
    device.set_errstat = SNMP_ERR_WRONGVALUE;
    use_device(&device);
    EXPECT_EQ(1, am3440_set_map_entry_raw(t.box, 5, 1, 1, 6, 1, 1, CHANNEL_DATA, 1, 0));
    EXPECT_EQ(1u, seen_requests().size());  // no result read after a refused SET
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("main_error_dialog", ui_records()[0].kind);
    EXPECT_NE(std::string::npos, ui_records()[0].text.find("setting map entries"));

    ui_records_clear();
    device.set_errstat = 0;  // the result column is missing
    EXPECT_EQ(1, am3440_clear_map_entry_raw(t.box, 5, 1, 1, 1));
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("show_error", ui_records()[0].kind);
    EXPECT_EQ("A SNMP error occured with 127.0.0.1 while clearing map entries.\nSNMP error Unknown object "
              "name.\nRetry Operation",
              ui_records()[0].text);
}

TEST(Am3440Map, MulticastTwoWayIsTwoRequestsTheSecondReversed)
{
    // What the map editor sends on a 1:N multicast device for a two-way
    // map: the leg to the target, then the reverse leg.
    TestBox t;
    ScriptedDevice device;
    device.objects[p_oid({1, 8, 4, 11, 0})] = 2;
    use_device(&device);
    ASSERT_EQ(0, am3440_set_map_entry_raw(t.box, 11, 1, 1, 5, 1, 1, CHANNEL_VOICE, 3, 0));
    ASSERT_EQ(0, am3440_set_map_entry_raw(t.box, 5, 1, 1, 11, 1, 1, CHANNEL_VOICE, 3, 1));
    // Each call makes a SET and a result read, so the two SETs are at indexes 0 and 2 and the
    // reads at 1 and 3.
    ASSERT_EQ(4u, seen_requests().size());
    std::vector<std::pair<std::string, long>> first = set_varbinds(seen_requests()[0]);
    std::vector<std::pair<std::string, long>> second = set_varbinds(seen_requests()[2]);
    // The variables come in column order from 1, so index 1 is column 2 and index 6 is column 7.
    // Slots 5 and 11 change places between the two requests.
    EXPECT_EQ(group_var(2, 5), first[1]);
    EXPECT_EQ(group_var(7, 11), first[6]);
    EXPECT_EQ(group_var(2, 11), second[1]);
    EXPECT_EQ(group_var(7, 5), second[6]);
    EXPECT_EQ(10u, second.size());  // the one-way flag is not sent
}

// These two write a single object and read no result column afterwards, unlike the map entry
// commands. Clearing sends the map passed in, activation the active map kept in the box, and a
// refused SET is reported straight away.
TEST(Am3440Map, ClearAndActivate)
{
    TestBox t;
    ScriptedDevice device;
    use_device(&device);
    t.box->active_map = 3;
    ASSERT_EQ(0, am3440_clear_map(t.box, 2));
    ASSERT_EQ(0, am3440_activate_map(t.box));
    ASSERT_EQ(2u, seen_requests().size());
    EXPECT_EQ((std::vector<std::pair<std::string, long>>{{oid_text(p_oid({1, 8, 5, 5, 0})), 2}}),
              set_varbinds(seen_requests()[0]));
    EXPECT_EQ((std::vector<std::pair<std::string, long>>{{oid_text(p_oid({1, 8, 1, 0})), 3}}),
              set_varbinds(seen_requests()[1]));
    device.set_errstat = SNMP_ERR_GENERR;
    EXPECT_EQ(1, am3440_activate_map(t.box));
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("A SNMP error occured with 127.0.0.1 while activating map.\nSNMP error Generic Error.\nRetry "
              "Operation",
              ui_records()[0].text);
}

// --- Store and retrieve with the busy poll ------------------------------------------

std::vector<unsigned> &sleeps()
{
    // Kept outside the tests because the hook below is a plain function and cannot carry a
    // reference to a local. It lives across tests, so it must be emptied before each use, which
    // SleepHookGuard does.
    static std::vector<unsigned> s;
    return s;
}
// Notes the requested time and returns at once, so a poll that would take minutes runs without
// waiting.
void record_sleep(unsigned ms) { sleeps().push_back(ms); }

struct StoreScript {
    std::vector<long> reads;  // values of the successive GETs; -1: timeout
    // Counts the GETs answered so far and goes on rising after reads is used up.
    size_t next = 0;
};

// Answers a SET with its own name and value and a GET with the next scripted number. The lambda
// keeps the pointer, so the script must outlive the last exchange, and reads must not be empty
// because its last value is used past the end.
void use_store_script(StoreScript *script)
{
    use_scripted_exchange([script](void *, netsnmp_pdu *request, netsnmp_pdu **response) {
        Oid name(request->variables->name, request->variables->name + request->variables->name_length);
        netsnmp_pdu *pdu = make_response();
        if (request->command == SNMP_MSG_SET) {
            add_integer(pdu, name, *request->variables->val.integer);
        } else {
            // Past the end the last value is repeated, so a script of {11} describes a device that
            // stays busy for as long as it is asked.
            long v = script->next < script->reads.size() ? script->reads[script->next] : script->reads.back();
            script->next++;
            if (v < 0) {
                // On a timeout the response is not handed over, so the prepared one has to be
                // freed here.
                snmp_free_pdu(pdu);
                return STAT_TIMEOUT;
            }
            add_integer(pdu, name, v);
        }
        *response = pdu;
        return STAT_SUCCESS;
    });
}

// Installs the recording hook for the length of a test and removes it in the destructor, so that a
// test left early by a failed ASSERT does not pass the hook on to later ones.
struct SleepHookGuard {
    SleepHookGuard()
    {
        sleeps().clear();
        set_sleep_hook(record_sleep);
    }
    ~SleepHookGuard() { set_sleep_hook(nullptr); }
};

// Storing writes 1 to an object and then polls that same object: 11 means still busy and 2 ends
// the poll. The three reads come with three sleeps of 500 ms, so the read that finds it done has
// its pause too.
TEST(Am3440Store, BusyBusyDone)
{
    TestBox t;
    SleepHookGuard hook;
    StoreScript script{{11, 11, 2}};
    use_store_script(&script);
    ASSERT_EQ(0, am3440_store_map(t.box, 1));
    ASSERT_EQ(4u, seen_requests().size());
    EXPECT_EQ(SNMP_MSG_SET, seen_requests()[0].command);
    EXPECT_EQ((std::vector<std::pair<std::string, long>>{{oid_text(p_oid({1, 3, 1, 0})), 1}}),
              set_varbinds(seen_requests()[0]));
    for (int i = 1; i < 4; i++) {
        EXPECT_EQ(SNMP_MSG_GET, seen_requests()[i].command);
        EXPECT_EQ(std::vector<std::string>{oid_text(p_oid({1, 3, 1, 0}))}, request_oids(seen_requests()[i]));
    }
    EXPECT_EQ((std::vector<unsigned>{500, 500, 500}), sleeps());
    EXPECT_TRUE(ui_records().empty());
}

// The busy value depends on the operation: 12 for retrieving, 11 for storing. Three busy answers
// and the final 11 make four reads, and with the SET five requests.
TEST(Am3440Store, RetrieveBusyIsTwelve)
{
    TestBox t;
    SleepHookGuard hook;
    // 11 is not the retrieve's busy value: the poll ends at the first read.
    StoreScript script{{12, 12, 12, 11}};
    use_store_script(&script);
    ASSERT_EQ(0, am3440_store_map(t.box, 2));
    EXPECT_EQ(5u, seen_requests().size());
    EXPECT_EQ(4u, sleeps().size());
}

// The read times out after one busy answer. The poll gives up at once instead of trying on, and
// the message names retrieving, the operation in progress.
TEST(Am3440Store, FailedReadIsReported)
{
    TestBox t;
    SleepHookGuard hook;
    StoreScript script{{12, -1}};
    use_store_script(&script);
    EXPECT_EQ(1, am3440_store_map(t.box, 2));
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("A communication error occured with 127.0.0.1 while retrieving map.\n-Verify network "
              "connection.\n-Retry Operation\n",
              ui_records()[0].text);
}

// The device accepts the SET but stays busy. After AM3440_STORE_POLLS reads the call must return
// 1, not success. The message speaks of two minutes, so the number of polls, the 500 ms pause and
// this text have to be changed together.
TEST(Am3440Store, NeverDoneIsNotReportedAsStored)
{
    TestBox t;
    SleepHookGuard hook;
    StoreScript script{{11}};
    use_store_script(&script);
    EXPECT_EQ(1, am3440_store_map(t.box, 1));
    EXPECT_EQ(1u + AM3440_STORE_POLLS, seen_requests().size());
    EXPECT_EQ((size_t)AM3440_STORE_POLLS, sleeps().size());
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("show_error", ui_records()[0].kind);
    EXPECT_EQ("The AM3440-A at 127.0.0.1 did not finish storing map within two minutes.\n-Retry Operation",
              ui_records()[0].text);
}

// --- File transfer -------------------------------------------------------------------

struct TransferVar {
    std::string oid;
    int type;
    // The value as text whatever its type, so that numbers, names and addresses can be checked in
    // the same way; type keeps the difference.
    std::string value;
};

std::vector<std::vector<TransferVar>> &transfer_requests()
{
    static std::vector<std::vector<TransferVar>> r;
    return r;
}

// Records each request and answers with an empty response. The error status goes on the first
// answer alone, which is the preparing SET, so the log has to be cleared here for the count to
// start afresh.
void use_transfer_device(long prepare_errstat)
{
    transfer_requests().clear();
    use_scripted_exchange([prepare_errstat](void *, netsnmp_pdu *request, netsnmp_pdu **response) {
        std::vector<TransferVar> vars;
        for (netsnmp_variable_list *v = request->variables; v; v = v->next_variable) {
            TransferVar tv{oid_text(v->name, v->name_length), v->type, ""};
            if (v->type == ASN_INTEGER)
                tv.value = std::to_string(*v->val.integer);
            else if (v->type == ASN_OCTET_STR)
                tv.value.assign((const char *)v->val.string, v->val_len);
            else if (v->type == ASN_IPADDRESS)
                for (size_t i = 0; i < v->val_len; i++)
                    tv.value += (i ? "." : "") + std::to_string(v->val.string[i]);
            vars.push_back(tv);
        }
        // Logged before the size is tested below, so a size of 1 means that this is the first
        // request.
        transfer_requests().push_back(vars);
        netsnmp_pdu *pdu = make_response();
        if (transfer_requests().size() == 1)
            pdu->errstat = prepare_errstat;
        *response = pdu;
        return STAT_SUCCESS;
    });
}

// The address is checked before the preparing SET, so a refused transfer leaves the device
// untouched.
TEST(Am3440Transfer, Ipv6IsRefusedBeforeAnyRequest)
{
    TestBox t;
    use_transfer_device(0);
    EXPECT_EQ(1, am3440_start_file_transfer(t.box, 23 | (69u << 16), "::1", "x.cfg", 23, 0));
    EXPECT_TRUE(transfer_requests().empty());
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("IPv6 TFTP transfer not supported.", ui_records()[0].text);
}

// The first SET writes 1 to column 3, with the slot and mode columns already filled; the second
// gives the real command, 11, together with address and file name. The error on the first answer
// must neither stop the second SET nor be shown.
TEST(Am3440Transfer, PreparingSetThenStartSet)
{
    TestBox t;
    use_transfer_device(SNMP_ERR_GENERR);  // the preparing SET's answer does not matter
    ASSERT_EQ(0, am3440_start_file_transfer(t.box, 2, "127.0.0.1", "am3440.bin", 11, 0));
    ASSERT_EQ(2u, transfer_requests().size());
    auto o = [](oid c) { return oid_text(p_oid({1, 12, c, 0})); };
    const std::vector<TransferVar> &prepare = transfer_requests()[0];
    ASSERT_EQ(3u, prepare.size());
    EXPECT_EQ(o(3), prepare[0].oid);
    EXPECT_EQ("1", prepare[0].value);
    EXPECT_EQ(o(4), prepare[1].oid);
    EXPECT_EQ("32", prepare[1].value);
    EXPECT_EQ(o(5), prepare[2].oid);
    EXPECT_EQ("2", prepare[2].value);
    const std::vector<TransferVar> &start = transfer_requests()[1];
    ASSERT_EQ(5u, start.size());
    EXPECT_EQ(o(1), start[0].oid);
    EXPECT_EQ(ASN_IPADDRESS, start[0].type);
    EXPECT_EQ("127.0.0.1", start[0].value);
    EXPECT_EQ(o(2), start[1].oid);
    EXPECT_EQ(ASN_OCTET_STR, start[1].type);
    EXPECT_EQ("am3440.bin", start[1].value);
    EXPECT_EQ(o(3), start[2].oid);
    EXPECT_EQ("11", start[2].value);
    EXPECT_EQ(o(4), start[3].oid);
    EXPECT_EQ("32", start[3].value);  // slot 0: the mainboard
    EXPECT_EQ(o(5), start[4].oid);
    EXPECT_EQ("2", start[4].value);
    EXPECT_TRUE(ui_records().empty());
}

// A null address or name is left out of the SET and not sent empty, so the variables move up:
// index 0 is now column 3 with the command, and index 1 the slot. A slot other than 0 is sent as
// it is, where 0 became 32.
TEST(Am3440Transfer, CardSlotWithoutAddressOrName)
{
    TestBox t;
    use_transfer_device(0);
    ASSERT_EQ(0, am3440_start_file_transfer(t.box, 2, nullptr, nullptr, 113, 7));
    ASSERT_EQ(2u, transfer_requests().size());
    const std::vector<TransferVar> &start = transfer_requests()[1];
    ASSERT_EQ(3u, start.size());
    EXPECT_EQ("113", start[0].value);
    EXPECT_EQ("7", start[1].value);
}

// The state returned is a class, not the number from the device: 1 and 101 both count as done, and
// 0 still counts as running although its text is "N/A". The percentage is passed through
// unchanged.
TEST(Am3440Transfer, PollClassesAndTexts)
{
    struct Case {
        long state;
        int cls;
        const char *text;
    } cases[] = {{1, TRANSFER_DONE, "AM3440 Status: ok"},
                 {101, TRANSFER_DONE, "AM3440 Status: ok-need-cold-reset"},
                 {0, TRANSFER_RUNNING, "AM3440 Status: N/A"},
                 {4, TRANSFER_RUNNING, "AM3440 processing: writing-to-flash"},
                 {10, TRANSFER_FAILED, "AM3440 Status: unknown-problem"},
                 {41, TRANSFER_FAILED, "AM3440 Status: connect-fail"}};
    for (const Case &c : cases) {
        TestBox t;
        ScriptedDevice device;
        device.objects[p_oid({1, 12, 7, 0})] = c.state;
        device.objects[p_oid({1, 12, 6, 0})] = 42;
        use_device(&device);
        // Start values that no case expects, so a result the call forgot to write would be
        // noticed.
        int state = -5, percent = -5;
        const char *text = am3440_poll_file_transfer(t.box, &state, &percent);
        ASSERT_NE(nullptr, text);
        EXPECT_STREQ(c.text, text);
        EXPECT_EQ(c.cls, state) << c.state;
        EXPECT_EQ(42, percent);
        EXPECT_EQ((std::vector<std::string>{oid_text(p_oid({1, 12, 7, 0})), oid_text(p_oid({1, 12, 6, 0}))}),
                  request_oids(seen_requests()[0]));
    }
}

// Two variables arrive but the percentage is a string, so just one is a usable integer. The state
// must become failed, since a caller that polls until the state changes would otherwise go on with
// the value it passed in.
TEST(Am3440Transfer, PollWithFewerThanTwoIntegers)
{
    TestBox t;
    use_scripted_exchange([](void *, netsnmp_pdu *request, netsnmp_pdu **response) {
        netsnmp_pdu *pdu = make_response();
        Oid name(request->variables->name, request->variables->name + request->variables->name_length);
        add_integer(pdu, name, 2);
        add_string(pdu, p_oid({1, 12, 6, 0}), "50");
        *response = pdu;
        return STAT_SUCCESS;
    });
    int state = 2, percent = 0;
    EXPECT_EQ(nullptr, am3440_poll_file_transfer(t.box, &state, &percent));
    EXPECT_EQ(TRANSFER_FAILED, state);
    ASSERT_EQ(1u, ui_records().size());
    EXPECT_EQ("A SNMP error occured with 127.0.0.1 while performing file transfer.\nSNMP error .\n ",
              ui_records()[0].text);
}

// --- Reset, information texts, state readers, switches ----------------------------------

TEST(Am3440Device, SystemResetCodes)
{
    // Indexed by the kind of reset, which starts at 1, so the entry at 0 is a filler. Different
    // kinds may send the same code: 2 and 4 both send 4, and 5 and 6 both send 2.
    const int codes[] = {0, 6, 4, 1, 4, 2, 2};
    for (int kind = 1; kind <= 6; kind++) {
        TestBox t;
        ScriptedDevice device;
        use_device(&device);
        ASSERT_EQ(0, am3440_reset_system(t.box, kind));
        ASSERT_EQ(1u, seen_requests().size());
        EXPECT_EQ((std::vector<std::pair<std::string, long>>{{oid_text(p_oid({1, 3, 5, 0})), codes[kind]}}),
                  set_varbinds(seen_requests()[0]));
    }
    TestBox t;
    ScriptedDevice device;
    use_device(&device);
    // The numbers just outside 1 to 6 are refused with 1, without a request and without a message.
    EXPECT_EQ(1, am3440_reset_system(t.box, 0));
    EXPECT_EQ(1, am3440_reset_system(t.box, 7));
    EXPECT_TRUE(seen_requests().empty());
    EXPECT_TRUE(ui_records().empty());
}

TEST(Am3440Device, InformationTexts)
{
    TestBox t;
    use_scripted_exchange([](void *, netsnmp_pdu *request, netsnmp_pdu **response) {
        netsnmp_pdu *pdu = make_response();
        Oid name(request->variables->name, request->variables->name + request->variables->name_length);
        // A name ending in 0 is the scalar for the mainboard; a card's name ends in its slot, 6
        // here. This lets one script answer both kinds of request.
        add_string(pdu, name, name.back() == 0 ? "V2.10.07" : "FXS hw 3.1");
        *response = pdu;
        return STAT_SUCCESS;
    });
    char text[64];
    ASSERT_EQ(0, am3440_get_mainboard_firmware_info(t.box, text, sizeof text));
    EXPECT_STREQ("V2.10.07", text);
    EXPECT_EQ(oid_text(p_oid({1, 4, 3, 0})), request_oids(seen_requests()[0])[0]);
    // A capacity of 4 leaves room for three characters and the closing null, so "FXS hw 3.1" is
    // cut to "FXS" and the call still succeeds.
    ASSERT_EQ(0, am3440_get_card_firmware_info(t.box, 6, text, 4));
    EXPECT_STREQ("FXS", text);  // cut to capacity - 1
    ASSERT_EQ(0, am3440_get_card_hardware_info(t.box, 6, text, sizeof text));
    EXPECT_STREQ("FXS hw 3.1", text);
    // The card's firmware and hardware texts come from the same object, so the second and third
    // requests carry the same name.
    EXPECT_EQ(oid_text(p_oid({1, 9, 1, 3, 6})), request_oids(seen_requests()[1])[0]);
    EXPECT_EQ(oid_text(p_oid({1, 9, 1, 3, 6})), request_oids(seen_requests()[2])[0]);
}

// These readers return their outcome and show no dialog, even when the device does not answer. The
// code is 1 for the good state, 0 for another state, known or not, and -1 for no response; the
// text is set in each of these cases.
TEST(Am3440Device, StateReadersAreSilent)
{
    struct Case {
        long value;
        int rc;
        const char *text;
    } card_cases[] = {{3, 1, "working"},     {2, 0, "initializing"},    {1, 0, "empty"},
                      {13, 0, "cardTypeMismatch"}, {7, 0, "unknownState"}};
    for (const Case &c : card_cases) {
        TestBox t;
        ScriptedDevice device;
        device.objects[p_oid({1, 9, 1, 9, 5})] = c.value;
        use_device(&device);
        const char *text = nullptr;
        EXPECT_EQ(c.rc, am3440_get_card_state(t.box, 5, &text));
        EXPECT_STREQ(c.text, text);
    }
    Case sync_cases[] = {{2, 1, "sync"}, {1, 0, "notSync"}, {3, 0, "unknownState"}};
    for (const Case &c : sync_cases) {
        TestBox t;
        ScriptedDevice device;
        device.objects[p_oid({1, 7, 3, 0})] = c.value;
        use_device(&device);
        const char *text = nullptr;
        EXPECT_EQ(c.rc, am3440_get_sync_status(t.box, &text));
        EXPECT_STREQ(c.text, text);
    }
    TestBox t;
    ScriptedDevice device;
    device.objects[p_oid({1, 7, 4, 0})] = 2;
    device.objects[p_oid({1, 7, 1, 0})] = 2;
    use_device(&device);
    EXPECT_EQ(2, am3440_get_working_controller(t.box));
    EXPECT_EQ(1, am3440_get_redundant_controller(t.box));
    // Changing this object from 2 to 1 turns the redundant controller from 1 to 0, so the result
    // is a flag derived from the code and not the code itself.
    device.objects[p_oid({1, 7, 1, 0})] = 1;
    EXPECT_EQ(0, am3440_get_redundant_controller(t.box));

    device.drop = true;
    const char *text = nullptr;
    EXPECT_EQ(-1, am3440_get_card_state(t.box, 5, &text));
    EXPECT_STREQ("no response", text);
    // Set back to null so that the next check proves that the failed call supplies a text itself.
    text = nullptr;
    EXPECT_EQ(-1, am3440_get_sync_status(t.box, &text));
    EXPECT_STREQ("no response", text);
    EXPECT_EQ(-1, am3440_get_working_controller(t.box));
    EXPECT_EQ(-1, am3440_get_redundant_controller(t.box));
    EXPECT_TRUE(ui_records().empty());
}

// The device uses 2 for on and 1 for off, while callers pass and get 1 and 0, so both directions
// need the translation. Telnet is column 4 and SSH column 5; the device starts with telnet on and
// SSH off, and the setters reverse both.
TEST(Am3440Device, TelnetAndSshSwitches)
{
    TestBox t;
    ScriptedDevice device;
    device.objects[p_oid({1, 23, 4, 0})] = 2;
    device.objects[p_oid({1, 23, 5, 0})] = 1;
    use_device(&device);
    uint8_t on = 9;
    ASSERT_EQ(0, am3440_get_telnet_enabled(t.box, &on));
    EXPECT_EQ(1, on);
    ASSERT_EQ(0, am3440_get_ssh_enabled(t.box, &on));
    EXPECT_EQ(0, on);
    ASSERT_EQ(0, am3440_set_ssh_enabled(t.box, 1));
    ASSERT_EQ(0, am3440_set_telnet_enabled(t.box, 0));
    EXPECT_EQ(2, device.objects[p_oid({1, 23, 5, 0})]);
    EXPECT_EQ(1, device.objects[p_oid({1, 23, 4, 0})]);

    device.drop = true;
    // Starts as on, so the 0 below shows that a failed read reports the switch as off and does not
    // leave the caller's old value.
    on = 1;
    EXPECT_EQ(1, am3440_get_telnet_enabled(t.box, &on));
    EXPECT_EQ(0, on);
    EXPECT_EQ(1, am3440_set_ssh_enabled(t.box, 1));
    // Unlike the state readers, a failed read and a failed write here each show a message, told
    // apart by "reading" and "setting".
    ASSERT_EQ(2u, ui_records().size());
    EXPECT_NE(std::string::npos, ui_records()[0].text.find("while reading configuration"));
    EXPECT_NE(std::string::npos, ui_records()[1].text.find("while setting configuration"));
}

}  // namespace
