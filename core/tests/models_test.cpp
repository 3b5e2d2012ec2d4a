// The model table, its slot tables, the model lookup, the file-type codes and
// which DeviceOps slots each family fills.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "backends/families.h"
#include "core/box.h"
#include "core/card.h"
#include "core/device_ops.h"
#include "core/models.h"

namespace {

// Rows are matched with the table by index, so the order of device_models is part of what is
// tested. A model that is added or moved needs the same change in these rows, or the rows behind
// it are compared with the wrong models.
TEST(Models, TableHoldsTwelveModelsInScanOrderThenTheEndRow)
{
    // The slot tables are held as pointers because models share them: 9400, 9404 and 9405 use one
    // names array, and 9552 has its own names but the kinds of 9550. What the arrays contain is
    // checked in SlotTables.
    struct Row {
        uint32_t id;
        const char *name;
        unsigned slots;
        const char *const *names;
        const uint32_t *kinds;
        uint32_t maps, activate;
        const DeviceOps *ops;
        uint32_t warm, base;
    } rows[] = {
        {9500, "O9500R", 16, o9500_slot_names, o9500_slot_kinds, 2, 0, &o9500_ops, 1, 100},
        {9505, "R9500I-VOD", 16, o9505_slot_names, o9505_slot_kinds, 2, 0, &o9505_ops, 1, 100},
        {9400, "O9400R", 11, o9400_slot_names, o9400_slot_kinds, 2, 0, &o9400_ops, 1, 100},
        {9404, "Z9400E-VIR16", 11, o9400_slot_names, o9400_slot_kinds, 2, 0, &o9400x_ops, 1, 100},
        {9405, "D9400U-ZOZ", 11, o9400_slot_names, o9400_slot_kinds, 2, 0, &o9400x_ops, 1, 100},
        {9550, "O9550R", 22, o9550_slot_names, o9550_slot_kinds, 2, 0, &o9550_ops, 0, 0},
        {9551, "O9550R-C", 15, o9550_slot_names, o9550_slot_kinds, 2, 0, &o9550_ops, 0, 0},
        {9552, "O9550R-D", 15, o9550d_slot_names, o9550_slot_kinds, 2, 0, &o9550_ops, 0, 0},
        {3448, "AM3440-A", 16, am3440_slot_names, am3440_slot_kinds, 4, 1, &am3440_ops, 0, 0},
        {3442, "AM3440-B", 7, am3440_slot_names, am3440_slot_kinds, 4, 1, &am3440_ops, 0, 0},
        {3443, "AM3440-C", 9, am3440_slot_names, am3440_slot_kinds, 4, 1, &am3440_ops, 0, 0},
        {3444, "AM3440-D", 9, am3440d_slot_names, am3440_slot_kinds, 4, 1, &am3440_ops, 0, 0},
    };
    for (int i = 0; i < DEVICE_MODEL_COUNT; i++) {
        const DeviceModel &m = device_models[i];
        const Row &r = rows[i];
        EXPECT_EQ(r.id, m.id);
        EXPECT_STREQ(r.name, m.name);
        EXPECT_EQ(r.slots, m.slot_count) << r.name;
        // Compares addresses, not strings, so an equal copy of the array would fail.
        EXPECT_EQ(r.names, m.slot_names) << r.name;
        EXPECT_EQ(r.kinds, m.slot_kinds) << r.name;
        EXPECT_EQ(r.maps, m.map_count) << r.name;
        EXPECT_EQ(r.activate, m.has_activate) << r.name;
        EXPECT_EQ(r.ops, m.ops) << r.name;
        EXPECT_EQ(r.warm, m.warm_reset_rule) << r.name;
        EXPECT_EQ(r.base, m.card_code_base) << r.name;
        // The lookup must hand back the table's own row, not a copy, because models are compared
        // by address.
        EXPECT_EQ(&m, find_device_model(r.id)) << r.name;
    }
    // The array has one element more than DEVICE_MODEL_COUNT, and that last row has id 0 and no
    // ops.
    EXPECT_EQ(0u, device_models[DEVICE_MODEL_COUNT].id);
    EXPECT_EQ(nullptr, device_models[DEVICE_MODEL_COUNT].ops);
}

TEST(Models, LookupNeverMatchesTheEndRow)
{
    // Id 0 is the end row's own id, so a scan that compared ids before testing for the end would
    // return that row instead of null.
    EXPECT_EQ(nullptr, find_device_model(0));
    // 9401 and 3440 lie close to real ids (9400 and 3442), which shows that the match is exact.
    EXPECT_EQ(nullptr, find_device_model(9401));
    EXPECT_EQ(nullptr, find_device_model(3440));
    EXPECT_EQ(nullptr, find_device_model(0xFFFFFFFFu));
}

// The slot names a card list shows for positions 0..n-1 of a model, as the
// session finds the model by its id; one past the table shows nothing.
std::vector<std::string> names_of(uint32_t model_id, int n)
{
    Box box = {};
    box.model = find_device_model(model_id);
    Card card = {};
    std::vector<std::string> out;
    for (int p = 0; p < n; p++) {
        card.position = (uint8_t)p;
        out.push_back(card_slot_name(&box, &card));
    }
    // The bound is the table's length, not the model's slot count: AM3440-D has 9 slots, yet
    // position 17 still answers "IB", and 18 is the first position past the end.
    card.position = (uint8_t)n;
    EXPECT_STREQ("", card_slot_name(&box, &card)) << model_id << " position " << n;
    return out;
}
// The pointer carries no length, so n must not exceed the array's entry count.
std::vector<uint32_t> kinds_of(const uint32_t *kinds, int n) { return std::vector<uint32_t>(kinds, kinds + n); }

TEST(Models, SlotTables)
{
    using S = std::vector<std::string>;
    using K = std::vector<uint32_t>;
    // Positions 13 and 14 both show VTE1, so a slot name does not identify a position.
    S o9500 = {"",       "XCU1",   "XCU2",   "Trib1",  "Trib2",  "Trib3", "Trib4", "Slot11",
               "Slot12", "Slot13", "Slot14", "Slot15", "Slot16", "VTE1",  "VTE1",  "In-Band"};
    K o9500k = {0, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 3, 3, 4};
    EXPECT_EQ(o9500, names_of(9500, O9500_SLOT_ENTRIES));
    EXPECT_EQ(o9500k, kinds_of(o9500_slot_kinds, O9500_SLOT_ENTRIES));
    // The R9500I-VOD's tables are the O9500R's 16 entries with one more at position 16, "SlotOH"
    // of kind 4.
    S o9505 = o9500;
    o9505.push_back("SlotOH");
    K o9505k = o9500k;
    o9505k.push_back(4);
    EXPECT_EQ(o9505, names_of(9505, O9505_SLOT_ENTRIES));
    EXPECT_EQ(o9505k, kinds_of(o9505_slot_kinds, O9505_SLOT_ENTRIES));

    EXPECT_EQ((S{"", "XCU1", "XCU2", "Trib1", "Trib2", "Trib3", "Trib4", "Trib5", "Trib6", "Trib7", "Trib8", "In-Band"}),
              names_of(9400, O9400_SLOT_ENTRIES));
    EXPECT_EQ((K{0, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 4}), kinds_of(o9400_slot_kinds, O9400_SLOT_ENTRIES));

    S o9550 = {"", "CTRL1", "CTRL2", "VTE1", "VTE1", "A", "B", "C", "D"};
    for (int i = 1; i <= 12; i++)
        o9550.push_back(std::to_string(i));
    o9550.push_back("In-Band");
    EXPECT_EQ(o9550, names_of(9550, O9550_SLOT_ENTRIES));
    // Positions 14 to 20 hold a single space, not an empty string, so they differ from the empty
    // answer for a position past the table.
    S o9550d = {"", "CTRL1", "CTRL2", "VTE1", "VTE1", "A", "B", "C", "D", "E", "F", "H", "J", "K",
                " ", " ", " ", " ", " ", " ", " ", "In-Band"};
    EXPECT_EQ(o9550d, names_of(9552, O9550_SLOT_ENTRIES));
    // Five kinds are spelled out; resize then fills positions 5 to 21 with 4, the in-band position
    // included.
    K o9550k = {0, 1, 1, 3, 3};
    o9550k.resize(O9550_SLOT_ENTRIES, 4);
    EXPECT_EQ(o9550k, kinds_of(o9550_slot_kinds, O9550_SLOT_ENTRIES));

    S am = {"", "A", "B", "C", "D"};
    // The numbers 1 to 12 land on positions 5 to 16, so the slot shown as "1" is position 5, and
    // "IB" follows at 17.
    for (int i = 1; i <= 12; i++)
        am.push_back(std::to_string(i));
    am.push_back("IB");
    EXPECT_EQ(am, names_of(3448, AM3440_SLOT_ENTRIES));
    // Positions 10 to 16 are empty strings here, where the O9550R-D has spaces. They keep "IB" at
    // position 17, as in the AM3440-A's table.
    EXPECT_EQ((S{"", "A", "B", "C", "D", "E", "F", "H", "J", "K", "", "", "", "", "", "", "", "IB"}),
              names_of(3444, AM3440_SLOT_ENTRIES));
    // With braces this is a vector of one element, 0, not an empty one; resize then adds 4s behind
    // it.
    K amk = {0};
    amk.resize(AM3440_SLOT_ENTRIES, 4);
    EXPECT_EQ(amk, kinds_of(am3440_slot_kinds, AM3440_SLOT_ENTRIES));

    // Every model's slot count stays within its tables.
    for (int i = 0; i < DEVICE_MODEL_COUNT; i++)
        EXPECT_LE((int)device_models[i].slot_count, model_slot_entries(&device_models[i])) << device_models[i].name;
    // Without a model the count is 0, so a loop bounded by it does not run.
    EXPECT_EQ(0, model_slot_entries(nullptr));
}

// One kind has different codes by family: kind 4 is 92 for the O9500R and 0 for the O9400R. The
// box passed is null, so the functions have to choose the code from the kind alone.
TEST(FileKinds, CodesOfEveryFamilyForKindsZeroToTen)
{
    struct Row {
        const char *what;
        uint8_t (*fn)(Box *, FileKind);
        uint8_t codes[11];
    } rows[] = {
        {"o9500", o9500_file_kind_code, {3, 5, 2, 4, 92, 126, 127, 116, 1, 9, 0}},
        {"o9550", o9550_file_kind_code, {3, 0, 2, 0, 0, 26, 27, 16, 1, 31, 0}},
        {"o9400", o9400_file_kind_code, {3, 5, 2, 4, 0, 0, 0, 0, 1, 0, 0}},
        {"am3440", am3440_file_kind_code, {23, 0, 13, 0, 0, 26, 27, 16, 11, 25, 0}},
    };
    for (const Row &r : rows) {
        for (int k = 0; k <= 10; k++)
            EXPECT_EQ(r.codes[k], r.fn(nullptr, (FileKind)k)) << r.what << " kind " << k;
        // Values outside 0 to 10, one of them negative, must also give 0, so a function that
        // indexed an array with the kind would have to check both ends.
        EXPECT_EQ(0, r.fn(nullptr, (FileKind)200)) << r.what;
        EXPECT_EQ(0, r.fn(nullptr, (FileKind)-1)) << r.what;
    }
}

// --- which slots each family fills ---------------------------------------------------

const char *const slot_names[DEVICE_OPS_SLOTS] = {
    "rescan_cards", "get_controllers", "set_map_entry_raw", "clear_map_entry_raw", "clear_map",
    "set_map_entries", "clear_map_entries", "set_sncp_map_entries", "store_map", "activate_map",
    "start_file_transfer", "poll_file_transfer", "set_transfer_protocol", "reset_system",
    "get_mainboard_firmware_info", "get_card_firmware_info", "get_card_hardware_info", "file_kind_code",
    "get_alarm_summary", "get_sync_status", "get_working_controller", "get_redundant_controller",
    "get_card_state", "get_telnet_enabled", "set_telnet_enabled", "get_ssh_enabled", "set_ssh_enabled",
    "(none)",
};

// One row per family, one character per slot (slot 0 first):
//   'o' the family's own filler (a function no other family's table holds),
//   'x' the shared filler (the same pointer as in o9400_ops; the shared SDH
//       slots find their family through the model's description),
//   'k' the family's file-code function, '-' empty.
struct Fill {
    const char *name;
    const DeviceOps *ops;
    // Indexed by the same number as slot_names and slot_of, so its length must be
    // DEVICE_OPS_SLOTS.
    const char *slots;
    // Kept apart from 'o' because two tables can hold the same one: o9505_ops has the O9500R's
    // function and o9400x_ops the O9400R's, which the check for 'o' slots would reject.
    uint8_t (*file_code)(Box *, FileKind);
    // Set once every filler of the family has landed: then no 'o' or 'x'
    // slot may be empty.
    bool complete;
};

// For example, o9500_ops shares the O9400R's fillers except for its own at slots 2, 3, 16 and 19
// and its file code at slot 17.
const Fill fills[] = {
    {"am3440_ops", &am3440_ops, "ooooo---oooo-ooook-oooooooo-", am3440_file_kind_code, true},
    {"o9400_ops", &o9400_ops, "xx--xxxxxxxx-xxxxk-xxxx--xx-", o9400_file_kind_code, true},
    {"o9400x_ops", &o9400x_ops, "xx--xxxxxxxx-xxxxk-xxxx--xx-", o9400_file_kind_code, true},
    {"o9500_ops", &o9500_ops, "xxooxxxxxxxx-xxxok-oxxx--xx-", o9500_file_kind_code, true},
    {"o9505_ops", &o9505_ops, "oooooooooooooooookooooooooo-", o9500_file_kind_code, true},
    {"o9550_ops", &o9550_ops, "oooooooooooo-ooook-oooo--oo-", o9550_file_kind_code, true},
};

typedef void (*AnySlot)(void);

// The members have different function types, so the struct's bytes are copied into one array and
// picked by number. That works only while DeviceOps is exactly DEVICE_OPS_SLOTS function pointers
// in slot order. The result is for comparing, not for calling.
AnySlot slot_of(const DeviceOps *ops, int i)
{
    AnySlot slots[DEVICE_OPS_SLOTS];
    memcpy(slots, ops, sizeof slots);
    return slots[i];
}

}  // namespace

TEST(DeviceOpsMatrix, EverySlotHoldsWhatItsFamilyShouldHold)
{
    for (const Fill &f : fills) {
        ASSERT_EQ((size_t)DEVICE_OPS_SLOTS, strlen(f.slots)) << f.name;
        // Slots marked '-' and 'k' leave the loop before these counters, so o9400_ops has 20
        // fillable slots out of 28.
        int filled = 0, fillable = 0;
        for (int i = 0; i < DEVICE_OPS_SLOTS; i++) {
            AnySlot p = slot_of(f.ops, i);
            char want = f.slots[i];
            const std::string where = std::string(f.name) + " slot " + std::to_string(i) + " " + slot_names[i];
            if (want == '-') {
                EXPECT_EQ(nullptr, p) << where << " must be empty";
                continue;
            }
            if (want == 'k') {
                EXPECT_EQ((AnySlot)f.file_code, p) << where;
                continue;
            }
            fillable++;
            if (p)
                filled++;
            if (f.complete) {
                EXPECT_NE(nullptr, p) << where << " is not filled";
            }
            if (!p)
                continue;
            if (want == 'x') {
                // For o9400_ops itself this compares a slot with itself; what tests that family is
                // the non-null check above.
                EXPECT_EQ(slot_of(&o9400_ops, i), p) << where << " must hold the shared O9400R filler";
            } else {
                // Compares the same slot number in the other tables. If a family takes over the
                // shared O9400R filler in an 'o' slot, this fails until the letter becomes 'x'.
                for (const Fill &g : fills) {
                    if (&g != &f) {
                        EXPECT_NE(slot_of(g.ops, i), p) << where << " holds " << g.name << "'s filler";
                    }
                }
            }
        }
        printf("%s: %d of %d operation slots filled\n", f.name, filled, fillable);
    }
}

TEST(DeviceOpsMatrix, OnlyTheR9500IVodFillsSlotsTwelveAndEighteenAndNoneFillsTwentySeven)
{
    // The program's own tables, reached as the callers reach them: every
    // model row's DeviceOps.
    const AnySlot vod_transfer_protocol = slot_of(&o9505_ops, 12);
    // By the order of slot_names, 18 is get_alarm_summary and the 12 above is
    // set_transfer_protocol; the loop below checks the same slots by member name.
    const AnySlot vod_alarm_summary = slot_of(&o9505_ops, 18);
    for (int m = 0; m < DEVICE_MODEL_COUNT; m++) {
        const DeviceModel &model = device_models[m];
        const DeviceOps *ops = model.ops;
        ASSERT_NE(nullptr, ops) << model.name;
        EXPECT_EQ(nullptr, slot_of(ops, 27)) << model.name;
        EXPECT_EQ(nullptr, ops->reserved) << model.name;
        if (model.id == 9505) {
            EXPECT_EQ(&o9505_ops, ops);
            continue;
        }
        EXPECT_EQ(nullptr, ops->set_transfer_protocol) << model.name;
        EXPECT_EQ(nullptr, ops->get_alarm_summary) << model.name;
        // Nor may another family hold the R9500I-VOD's fillers anywhere.
        for (int i = 0; i < DEVICE_OPS_SLOTS; i++) {
            AnySlot p = slot_of(ops, i);
            // Empty slots are skipped so that a null here is not compared with the R9500I-VOD's
            // pointers; whether those are filled is tested at the end.
            if (!p)
                continue;
            EXPECT_NE(vod_transfer_protocol, p) << model.name << " slot " << i;
            EXPECT_NE(vod_alarm_summary, p) << model.name << " slot " << i;
        }
    }
    // Once the R9500I-VOD's operations have landed, both slots are filled.
    for (const Fill &f : fills) {
        if (f.ops == &o9505_ops && f.complete) {
            EXPECT_NE(nullptr, vod_transfer_protocol);
            EXPECT_NE(nullptr, vod_alarm_summary);
        }
    }
}
