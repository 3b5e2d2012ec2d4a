// The GoogleTest fixture the family tests against tarvo-sim over UDP share:
// the simulator started with a profile, the device opened with short
// time-outs as current_box, its enterprise OID as text, the scan and
// the card builders, and every leaf of the trees read or forgotten as the
// lists do. Each family's test derives its own fixture from it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/box.h"
#include "core/card.h"
#include "core/models.h"
#include "core/tests/snmp_test_support.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_configs.h"
#include "tests/support/ui_recorder.h"

class SimFamilyTest : public ::testing::Test {
protected:
    // Starts the simulator on profile with args and opens the device (SNMPv3
    // as user "tarvo" when snmp_version is 3, else SNMPv1); the
    // work requests time out after work_timeout_us, nothing is retried.
    // Fills P and empties the request log. A failure is fatal to the test.
    void open_sim(const char *profile, std::vector<std::string> args = {}, long work_timeout_us = 400000)
    {
        core_test_snmp_startup();
        ui_records_clear();
        snmp_timing().work_timeout_us = work_timeout_us;
        snmp_timing().work_retries = 0;
        snmp_timing().probe_timeout_us = 400000;
        snmp_timing().probe_retries = 0;
        ASSERT_EQ(0, sim_start(&sim, profile, args));
        DeviceConfig config = snmp_version == 3 ? test_v3_config(sim.host, "tarvo", 2, 2) : test_v1_config(sim.host);
        box = AM_New_Box(nullptr, &config);
        ASSERT_NE(nullptr, box);
        current_box = box;
        P.clear();
        for (int i = 0; i < box->oid_base_len; i++)
            P += (i ? "." : "") + std::to_string(box->oid[i]);
        sim_clear_log(&sim);
    }
    void TearDown() override
    {
        current_box = nullptr;
        free_box(box);
        box = nullptr;
        sim_stop(&sim);
        snmp_timing_defaults();
    }
    // Get Controllers and the card scan, each asserted to succeed.
    void scan()
    {
        ASSERT_EQ(0, box->model->ops->get_controllers(box)) << ui_messages();
        ASSERT_EQ(0, box->model->ops->rescan_cards(box)) << ui_messages();
    }
    // Every card's tree, each builder asserted to succeed.
    void build()
    {
        for (Card *c = box->cards; c; c = c->next)
            if (c->card_type->builder)
                ASSERT_EQ(0, c->card_type->builder(box, c)) << c->name << " " << ui_messages();
    }
    Card *card(const char *name)
    {
        for (Card *c = box->cards; c; c = c->next)
            if (std::string(c->name) == name)
                return c;
        return nullptr;
    }
    Card *unit(int u)
    {
        for (Card *c = box->cards; c; c = c->next)
            if (c->unit == u)
                return c;
        return nullptr;
    }
    // Which childless nodes a family's test counts as leaves.
    enum LeafKind {
        EVERY_LEAF,
        PATH_LEAVES,     // the paths only
        ENDPOINT_LEAVES  // not inner nodes without children (a port without AUGs)
    };
    // The leaves below e in tree order.
    void leaves(HsEntry *e, std::vector<HsEntry *> *out)
    {
        for (; e; e = e->next) {
            if (e->child)
                leaves(e->child, out);
            else if (leaf_kind == EVERY_LEAF || (leaf_kind == PATH_LEAVES && e->is_path) ||
                     (leaf_kind == ENDPOINT_LEAVES && !e->inner_node))
                out->push_back(e);
        }
    }
    std::vector<HsEntry *> all_leaves(Card *c)
    {
        std::vector<HsEntry *> out;
        if (c)
            leaves(c->entries, &out);
        return out;
    }
    // Reads every unread leaf as the lists do; the number of reader calls.
    int read_all()
    {
        int calls = 0;
        for (Card *c = box->cards; c; c = c->next) {
            if (!c->card_type->xc_reader)
                continue;
            std::vector<HsEntry *> all;
            leaves(c->entries, &all);
            for (HsEntry *e : all)
                if (!e->xc_read) {
                    EXPECT_EQ(0, c->card_type->xc_reader(box, e)) << c->name << " " << e->label;
                    calls++;
                }
        }
        return calls;
    }
    // Forgets every leaf's cross-connect, so that the next read_all reads all.
    void unread_all()
    {
        for (Card *c = box->cards; c; c = c->next) {
            std::vector<HsEntry *> all;
            leaves(c->entries, &all);
            for (HsEntry *e : all)
                e->xc_read = 0;
        }
    }
    // The leaves read and mapped.
    int mapped_count()
    {
        int n = 0;
        for (Card *c = box->cards; c; c = c->next) {
            std::vector<HsEntry *> all;
            leaves(c->entries, &all);
            for (HsEntry *e : all)
                n += e->xc_read && hs_entry_mapped(e);
        }
        return n;
    }
    // The request log's line for an INTEGER SET of P.suffix.
    std::string set_line(const std::string &suffix, long v)
    {
        return "SET " + P + "." + suffix + " INTEGER " + std::to_string(v);
    }
    std::vector<std::string> sets() { return sim_log_brief(&sim, "SET"); }
    // The texts the UI sink recorded, in order.
    std::vector<std::string> texts()
    {
        std::vector<std::string> out;
        for (const UiRecord &r : ui_records())
            out.push_back(r.text);
        return out;
    }

    // Simulator arguments for an O9550R whose mapper is E1 and whose CTRL1
    // port 1 AUG 1 carries three AU3s of TU12s.
    static std::vector<std::string> o9550_e1_tu12_aug_args()
    {
        std::vector<std::string> args = {"--object", "P.1.3.1.1.2.1 integer 1 rw"};
        const char *const aug1[] = {"4 integer 3", "5 integer 5", "6 integer 5", "7 integer 5"};
        for (const char *a : aug1) {
            std::string text = std::string("P.1.2.6.1.") + a;
            text.insert(text.find(' '), ".1.1.1");
            args.push_back("--object");
            args.push_back(text + " rw");
        }
        return args;
    }

    SimProcess sim;
    Box *box = nullptr;
    std::string P;
    LeafKind leaf_kind = EVERY_LEAF;
    int snmp_version = 1;
};
