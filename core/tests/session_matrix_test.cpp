// The access layer and the device session over real UDP against tarvo-sim:
// masked column reads and writes in SNMPv1 and SNMPv3 (checked in the
// simulator's request log), identification of every profile form, and the
// session matrix (communities, USM levels and protocols, context, bad
// credentials, unreachable devices with shortened time-outs).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "core/box.h"
#include "core/clock.h"
#include "core/models.h"
#include "core/snmp_access.h"
#include "core/tests/snmp_test_support.h"
#include "tests/support/test_configs.h"
#include "core/device_config.h"
#include "tests/support/sim_process.h"
#include "tests/support/ui_recorder.h"

namespace {

// A made-up window handle: the fixture receives it, and the identification test expects it back as
// the owner of the error dialog.
UiWindow const OWNER = (UiWindow)0x77;




// Short ones for exchanges that are meant to time out.
void short_timing()
{
    // Times are in microseconds. Zero work retries means a request is sent once and given up after
    // 0.3 s, while a probe may be sent twice. The tests that use this call it before open(),
    // because the opening is what times out.
    snmp_timing().probe_retries = 1;
    snmp_timing().probe_timeout_us = 150000;
    snmp_timing().work_retries = 0;
    snmp_timing().work_timeout_us = 300000;
}

// A row of eight INTEGER columns P.1.99.1.c.3 = c * 11, writable.
std::vector<std::string> row_objects()
{
    // Column c holds c * 11, so a value shows which column it came from: 33 is column 3. The final
    // "rw" lets the SET tests write the row.
    std::vector<std::string> args;
    for (int c = 1; c <= 8; c++) {
        args.push_back("--object");
        args.push_back("P.1.99.1." + std::to_string(c) + ".3 integer " + std::to_string(c * 11) + " rw");
    }
    return args;
}

// P.1.99.1.c.3 in the box's work buffer; returns the length, the column
// sits at oid_base_len + 3.
int row_oid(Box *box) { return box_oid(box, 1, 99, 1, 0, 3); }

// P is the first oid_base_len sub-identifiers of the work buffer. Requests are built behind it, so
// it can still be read after a row has been addressed.
std::string p_text(const Box *box)
{
    return oid_text(std::vector<oid>(box->oid, box->oid + box->oid_base_len));
}

class Sim : public AgentBoxTest {
protected:
    Sim() : AgentBoxTest(OWNER) {}
};

// --- masked columns ---------------------------------------------------------------

class Columns : public Sim, public ::testing::WithParamInterface<int> {
protected:
    // Parameter 0 means SNMPv1, anything else SNMPv3. SNMPv1 reads as "public" and writes as
    // "private", while SNMPv3 uses the user "tarvo" for both, so the tests pick the name they
    // expect in the log by the same parameter.
    DeviceConfig config(const SimProcess &sim)
    {
        return GetParam() == 0 ? test_v1_config(sim.host) : test_v3_config(sim.host, "tarvo", 2, 2);
    }
};

TEST_P(Columns, ScatteredMaskLandsInTheRightIndexes)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "am3440-a", row_objects()));
    ASSERT_NE(nullptr, open(config(sim))) << ui_messages();
    // The opening has already sent its identification requests; without this they would be counted
    // below.
    sim_clear_log(&sim);
    // Indexed by column number: mask bit k - 1 stands for values[k], so 32 bits need 33 elements
    // and element 0 is not used. The -1 shows which elements the call wrote.
    int32_t values[33];
    for (int32_t &v : values)
        v = -1;
    // Builds the row's OID in box->oid with 0 in the column's place. The call below gets the
    // length and that place, so that each masked column number can be put there.
    int len = row_oid(box);
    int col = box->oid_base_len + 3;
    uint32_t mask = (1u << 0) | (1u << 2) | (1u << 6) | (1u << 7);  // 1, 3, 7, 8
    EXPECT_EQ(0, get_config_columns(box, len, col, mask, values, "row")) << ui_messages();
    // Bits 0, 2, 6 and 7 must give 11, 33, 77 and 88 at indexes 1, 3, 7 and 8. Results are not
    // packed together at the front, and the other elements keep their -1.
    for (int k = 0; k <= 32; k++) {
        bool masked = k == 1 || k == 3 || k == 7 || k == 8;
        EXPECT_EQ(masked ? k * 11 : -1, values[k]) << k;
    }
    std::vector<SimLogEntry> log = sim_log(&sim);
    // The log has one entry for each variable, so a single GET of four columns gives four entries
    // that share one seq.
    ASSERT_EQ(4u, log.size());
    const int cols[] = {1, 3, 7, 8};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ("GET", log[i].pdu);
        EXPECT_EQ(log[0].seq, log[i].seq) << "one request";
        EXPECT_EQ(p_text(box) + ".1.99.1." + std::to_string(cols[i]) + ".3", log[i].oid);
        EXPECT_EQ(GetParam() == 0 ? "public" : "tarvo", log[i].security);
    }
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

TEST_P(Columns, MissingColumn)
{
    SimProcess sim;
    std::vector<std::string> args = row_objects();
    args.push_back("--fault");
    args.push_back("missing P.1.99.1.4.3");
    ASSERT_EQ(0, sim_start(&sim, "am3440-a", args));
    ASSERT_NE(nullptr, open(config(sim))) << ui_messages();
    int32_t values[33] = {0};
    int len = row_oid(box);
    // Mask 0x1E has bits 1 to 4 set, so the missing column 4 is asked for among three that exist.
    // The call returns 1 in both versions, but what is left in values differs.
    EXPECT_EQ(1, get_config_columns(box, len, box->oid_base_len + 3, 0x1E, values, "row"));  // 2..5
    ASSERT_EQ(1u, ui_records().size()) << ui_messages();
    // With SNMPv3 a return of 1 does not mean that values is untouched: the columns that were
    // answered are stored, and only values[4] keeps its initial 0.
    if (GetParam() == 3) {
        // SNMPv3 answers noSuchInstance for that variable and the others.
        EXPECT_EQ("show_error", ui_records()[0].kind);
        EXPECT_EQ("get row config, device did not return all parameters", ui_records()[0].text);
        EXPECT_EQ(22, values[2]);
        EXPECT_EQ(33, values[3]);
        EXPECT_EQ(0, values[4]);
        EXPECT_EQ(55, values[5]);
    } else {
        // SNMPv1 fails the whole request with noSuchName.
        EXPECT_EQ("main_error_dialog", ui_records()[0].kind);
        EXPECT_EQ(0u, ui_records()[0].text.find("!!SNMP Error\r\nA SNMP error occurred while reading configuration."
                                                "\r\n\r\nSNMP Error: Unknown object name\r\n"));
        // Column 2 exists, yet its value is lost with the rest of the reply and the element keeps
        // its initial 0.
        EXPECT_EQ(0, values[2]);
    }
}

TEST_P(Columns, OnlyChangedMaskedColumnsAreSent)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "am3440-a", row_objects()));
    ASSERT_NE(nullptr, open(config(sim))) << ui_messages();
    int len = row_oid(box);
    int col = box->oid_base_len + 3;
    int32_t old_values[33] = {0}, new_values[33] = {0};
    uint32_t mask = (1u << 1) | (1u << 2) | (1u << 3);  // 2, 3, 4
    // Gives 22, 33 and 44 for columns 2 to 4. They are needed because set_config_columns decides
    // what to send by comparing its two arrays; it does not ask the device.
    ASSERT_EQ(0, get_config_columns(box, len, col, mask, old_values, "row"));
    memcpy(new_values, old_values, sizeof new_values);
    new_values[3] = 1234;  // masked, changed
    new_values[5] = 999;   // unmasked, changed: must not be sent
    sim_clear_log(&sim);
    EXPECT_EQ(0, set_config_columns(box, len, col, mask, new_values, old_values)) << ui_messages();
    std::vector<SimLogEntry> log = sim_log(&sim);
    // One entry proves both filters: columns 2 and 4 are masked but unchanged, and column 5 is
    // changed but not masked. It also shows that no GET goes before the SET.
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ("SET " + p_text(box) + ".1.99.1.3.3 INTEGER 1234", log[0].brief());
    EXPECT_EQ(GetParam() == 0 ? "private" : "tarvo", log[0].security);

    // Read back: the device holds the written value, the unmasked one kept.
    int32_t back[33] = {0};
    // Bits 2 and 4 select columns 3 and 5. Column 5 must still have its first value, 5 * 11, and
    // not 999.
    ASSERT_EQ(0, get_config_columns(box, len, col, (1u << 2) | (1u << 4), back, "row"));
    EXPECT_EQ(1234, back[3]);
    EXPECT_EQ(55, back[5]);

    // Nothing changed: nothing at all reaches the device.
    sim_clear_log(&sim);
    // The same array is passed as new and old, so no column differs and the call returns 0 without
    // sending an empty SET.
    EXPECT_EQ(0, set_config_columns(box, len, col, mask, old_values, old_values));
    EXPECT_TRUE(sim_log(&sim).empty());
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

TEST_P(Columns, RefusedWriteIsReported)
{
    SimProcess sim;
    std::vector<std::string> args = row_objects();
    args.push_back("--fault");
    // "on=set" limits the fault to writes of column 2, so reads are still answered.
    args.push_back("error P.1.99.1.2.3 commitFailed on=set");
    ASSERT_EQ(0, sim_start(&sim, "am3440-a", args));
    ASSERT_NE(nullptr, open(config(sim))) << ui_messages();
    int len = row_oid(box);
    int32_t old_values[33] = {0}, new_values[33] = {0};
    // Both arrays start at zero, so this one difference, 0 to 5, is enough to put column 2 in the
    // request; the row need not be read first.
    new_values[2] = 5;
    EXPECT_EQ(1, set_config_columns(box, len, box->oid_base_len + 3, 1u << 1, new_values, old_values));
    ASSERT_EQ(1u, ui_records().size()) << ui_messages();
    EXPECT_EQ("main_error_dialog", ui_records()[0].kind);
    // SNMPv1 carries commitFailed as genErr.
    std::string text = GetParam() == 0 ? "Generic Error" : "Commit failed";
    EXPECT_EQ("!!SNMP Error\r\n\r\n\r\nA SNMP error occurred while setting configuration.\r\n\r\nSNMP error: " + text +
                  "\r\n\r\nEnsure all registered cards are installed and functioning.\r\nRetry Operation",
              ui_records()[0].text);
}

// MissingColumn compares the parameter with exactly 3, while the other tests only ask whether it
// is 0, so a further value would need its own handling there. The names returned here become part
// of the test names and have to be unique.
INSTANTIATE_TEST_SUITE_P(V1AndV3, Columns, ::testing::Values(0, 3),
                         [](const ::testing::TestParamInfo<int> &i) { return i.param == 0 ? "v1" : "v3"; });

// --- identification ------------------------------------------------------------------

// A profile of the given sysObjectID written into a temp file.
struct TempProfile {
    std::string path;
    explicit TempProfile(const std::string &sys_object_id, const std::string &sys_name = "TEST-DEVICE")
    {
        // mkstemp overwrites the six X in place, so the name must be a writable array. It also
        // creates the file, which keeps tests running in parallel from getting the same name.
        char name[] = "/tmp/tarvo_core_profile_XXXXXX";
        int fd = mkstemp(name);
        close(fd);
        path = name;
        // The stream is closed when the constructor ends, so the profile is completely written
        // before a simulator is started on it.
        std::ofstream f(path);
        f << "sysobjectid " << sys_object_id << "\nsysname \"" << sys_name << "\"\n";
    }
    // The test declares its profile before its simulator, so the simulator is destroyed first and
    // the file is removed after that.
    ~TempProfile() { unlink(path.c_str()); }
};

TEST_F(Sim, IdentifiesEveryModelProfile)
{
    for (int i = 0; i < DEVICE_MODEL_COUNT; i++) {
        const DeviceModel *m = &device_models[i];
        std::string name = m->name;
        // Profiles are named after the model in lower case, for instance "o9550r-d" for O9550R-D.
        // The cast is needed because tolower is undefined for negative values other than EOF.
        for (char &ch : name)
            ch = (char)tolower((unsigned char)ch);
        std::ifstream probe(sim_profile_dir() + "/" + name);
        // A missing profile counts as a failure but does not end the test, so the remaining models
        // are still checked.
        if (!probe) {
            ADD_FAILURE() << "no simulator profile " << name;
            continue;
        }
        SimProcess sim;
        ASSERT_EQ(0, sim_start(&sim, name));
        // The recorder is shared by the whole loop, so it is emptied here to keep one model's
        // messages from being counted for the next.
        ui_records_clear();
        ASSERT_NE(nullptr, open(test_v1_config(sim.host))) << name << "\n" << ui_messages();
        EXPECT_EQ(m, box->model) << name;
        // Two forms are accepted: 1.3.6.1.4.1, the enterprise and the model make 8
        // sub-identifiers, and two more between enterprise and model make 10. In both the model id
        // comes last.
        EXPECT_TRUE(box->oid_base_len == 8 || box->oid_base_len == 10) << name;
        EXPECT_EQ(m->id, box->oid[box->oid_base_len - 1]) << name;
        EXPECT_STRNE("", box->sys_name) << name;
        EXPECT_TRUE(ui_records().empty()) << ui_messages();
    }
}

TEST_F(Sim, IdentificationOfTheNegativeProfiles)
{
    struct Case {
        const char *profile;
        // The message up to the device's address. The host is appended at the check, because it is
        // known only once the simulator runs.
        std::string start;
    } cases[] = {
        {"bad-9-subids", "!Error\r\n\r\n\r\nThe device at "},
        {"bad-enterprise-8", "!Error\r\n\r\n\r\nUnknown device (eID:4249) at "},
        {"bad-enterprise-10", "!Error\r\n\r\n\r\nUnknown device (eID:823) at "},
        {"unknown-model", "!Error\r\n\r\n\r\nUnknown device (mID:4711) at "},
        {"model-0", "!Error\r\n\r\n\r\nUnknown device (mID:0) at "},
    };
    for (const Case &c : cases) {
        SimProcess sim;
        ASSERT_EQ(0, sim_start(&sim, c.profile));
        ui_records_clear();
        EXPECT_EQ(nullptr, open(test_v1_config(sim.host))) << c.profile;
        // Asserted, not just expected, because the lines below read record 0.
        ASSERT_EQ(1u, ui_records().size()) << c.profile << "\n" << ui_messages();
        EXPECT_EQ("error_dialog", ui_records()[0].kind);
        EXPECT_EQ(OWNER, ui_records()[0].owner);
        EXPECT_EQ(0u, ui_records()[0].text.find(c.start + sim.host)) << ui_records()[0].text;
    }
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "long-sysname"));
    ASSERT_NE(nullptr, open(test_v1_config(sim.host))) << ui_messages();
    // A long name is not a reason to refuse the device; it is cut to its first 21 characters, A to
    // U.
    EXPECT_STREQ("ABCDEFGHIJKLMNOPQRSTU", box->sys_name);
}

TEST_F(Sim, IdentificationOfEveryForm)
{
    const std::string eid = "!Error\r\n\r\n\r\nUnknown device (eID:";
    const std::string mid = "!Error\r\n\r\n\r\nUnknown device (mID:";
    const std::string form = "!Error\r\n\r\n\r\nThe device at ";
    // The cases show the order of the checks. Nine sub-identifiers fail on the form. 4249 with 8
    // and 823 with 10 fail on the enterprise, although 9405 and 3448 are known models. Only then
    // is the model looked up, and id 0 must be refused, not found as the table's end row. The two
    // sub-identifiers before the model may vary: 7.3 and 1.1 both pass.
    struct Case {
        const char *sys_object_id;
        const char *model;   // expected model name, or NULL
        std::string message; // beginning of the message when refused
    } cases[] = {
        {"1.3.6.1.4.1.823.3448", "AM3440-A", ""},
        {"1.3.6.1.4.1.953.9500", "O9500R", ""},
        {"1.3.6.1.4.1.3399.9552", "O9550R-D", ""},
        {"1.3.6.1.4.1.4249.7.3.9505", "R9500I-VOD", ""},
        {"1.3.6.1.4.1.4249.9405", nullptr, eid + "4249) at "},
        {"1.3.6.1.4.1.823.1.1.3448", nullptr, eid + "823) at "},
        {"1.3.6.1.4.1.823.1.3448", nullptr, form},
        {"1.3.6.1.4.1.823.3440", nullptr, mid + "3440) at "},
        {"1.3.6.1.4.1.823.0", nullptr, mid + "0) at "},
        {"1.3.6.1.4.1.4249.1.1.0", nullptr, mid + "0) at "},
    };
    for (const Case &c : cases) {
        // The 30-character name lets each accepted case also check the cut to 21 characters.
        TempProfile profile(c.sys_object_id, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
        SimProcess sim;
        ASSERT_EQ(0, sim_start(&sim, profile.path));
        ui_records_clear();
        Box *b = open(test_v1_config(sim.host));
        if (c.model) {
            ASSERT_NE(nullptr, b) << c.sys_object_id << "\n" << ui_messages();
            EXPECT_STREQ(c.model, b->model->name);
            // The base is the whole sysObjectID, model id included, so private objects are
            // addressed below the model: 1.3.6.1.4.1.823.3448 becomes
            // 1.3.6.1.4.1.823.3448.1.8.1.0.
            EXPECT_EQ(c.sys_object_id, p_text(b));
            EXPECT_STREQ("ABCDEFGHIJKLMNOPQRSTU", b->sys_name);
            EXPECT_TRUE(ui_records().empty()) << ui_messages();
            // A private request after identification goes to P.suffix.
            sim_clear_log(&sim);
            int32_t v;
            int size = 4;
            int len = box_oid(b, 1, 8, 1, 0);
            // The profile holds only a sysobjectid and a sysname, so the answer is not checked;
            // what counts is the OID that reached the simulator.
            my_snmp_get(b->get_session, b->oid, len, SNMP_TYPE_INTEGER, &v, &size);
            std::vector<SimLogEntry> log = sim_log(&sim);
            ASSERT_EQ(1u, log.size());
            EXPECT_EQ(std::string(c.sys_object_id) + ".1.8.1.0", log[0].oid);
        } else {
            EXPECT_EQ(nullptr, b) << c.sys_object_id;
            ASSERT_EQ(1u, ui_records().size()) << c.sys_object_id << "\n" << ui_messages();
            EXPECT_EQ("error_dialog", ui_records()[0].kind);
            EXPECT_EQ(0u, ui_records()[0].text.find(c.message)) << ui_records()[0].text;
            EXPECT_NE(std::string::npos, ui_records()[0].text.find(sim.host));
        }
    }
}

// --- session matrix ----------------------------------------------------------------------

TEST_F(Sim, V1OneSessionForEqualCommunitiesAndTheSetOnlyOnTheWriteCommunity)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "am3440-a", row_objects()));
    // Equal communities: one session; "public" may only read.
    ASSERT_NE(nullptr, open(test_v1_config(sim.host, "public", "public"))) << ui_messages();
    // Both members are the same session here, so whatever is done to one is done to the other.
    EXPECT_EQ(box->get_session, box->set_session);
    int len = box_oid(box, 1, 99, 1, 2, 3);
    sim_clear_log(&sim);
    // The write is not stopped on this side: it reaches the simulator, as the log below shows, and
    // is refused there. The refusal comes back as 0x20000, a successful write as 0.
    EXPECT_EQ(0x20000u, my_snmp_set_int(box->set_session, box->oid, len, 7));
    std::vector<SimLogEntry> log = sim_log(&sim);
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ("public", log[0].security);

    // Different communities: the SET goes out on its own session with the
    // write community and succeeds; the read session's SET is refused.
    ASSERT_NE(nullptr, open(test_v1_config(sim.host, "public", "private"))) << ui_messages();
    EXPECT_NE(box->get_session, box->set_session);
    // The OID is built again because the work buffer belongs to the box that has just been opened.
    len = box_oid(box, 1, 99, 1, 2, 3);
    sim_clear_log(&sim);
    EXPECT_EQ(0u, my_snmp_set_int(box->set_session, box->oid, len, 7));
    EXPECT_EQ(0x20000u, my_snmp_set_int(box->get_session, box->oid, len, 8));
    log = sim_log(&sim);
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ("SET", log[0].pdu);
    EXPECT_EQ("private", log[0].security);
    EXPECT_EQ("v1", log[0].version);
    EXPECT_EQ("public", log[1].security);
    int32_t v = 0;
    int size = 4;
    EXPECT_EQ(0u, my_snmp_get(box->get_session, box->oid, len, SNMP_TYPE_INTEGER, &v, &size));
    // Had the read session's SET been accepted, this would be 8; 7 shows that only the write with
    // "private" changed the device.
    EXPECT_EQ(7, v);
    EXPECT_TRUE(ui_records().empty()) << ui_messages();
}

TEST_F(Sim, V3EveryLevelAndProtocol)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "am3440-a", row_objects()));
    // As the user names spell out, auth is 0 for none, 1 for MD5 and 2 for SHA, and priv is 0 for
    // none, 1 for DES and 2 for AES.
    struct Case {
        const char *user;
        int auth, priv;
    } cases[] = {
        {"noauth", 0, 0}, {"noauth", 0, 2},  // privacy ignored without authentication
        {"md5none", 1, 0}, {"shanone", 2, 0}, {"md5des", 1, 1}, {"md5aes", 1, 2},
        {"shades", 2, 1},  {"shaaes", 2, 2},  {"tarvo", 2, 2},
    };
    for (const Case &c : cases) {
        ui_records_clear();
        ASSERT_NE(nullptr, open(test_v3_config(sim.host, c.user, c.auth, c.priv))) << c.user << "\n" << ui_messages();
        // SNMPv3 has no separate write community, so one session serves both reading and writing.
        EXPECT_EQ(box->get_session, box->set_session);
        EXPECT_STREQ("AM3440-A", box->model->name);
        int len = row_oid(box);
        int col = box->oid_base_len + 3;
        int32_t old_values[33] = {0}, new_values[33] = {0};
        ASSERT_EQ(0, get_config_columns(box, len, col, 0x3, old_values, "row")) << c.user << ui_messages();
        EXPECT_EQ(11, old_values[1]);
        memcpy(new_values, old_values, sizeof new_values);
        // All cases write to the same simulator, so each user raises what the one before left: 22
        // to 23, then 23 to 24. A fixed number would equal the old value from the second user on,
        // and no SET would be sent.
        new_values[2] = old_values[2] + 1;
        sim_clear_log(&sim);
        EXPECT_EQ(0, set_config_columns(box, len, col, 0x3, new_values, old_values)) << c.user << ui_messages();
        std::vector<SimLogEntry> log = sim_log(&sim);
        // Column 1 is masked too but unchanged, so just column 2 is in the log.
        ASSERT_EQ(1u, log.size()) << c.user;
        EXPECT_EQ("v3", log[0].version);
        EXPECT_EQ(c.user, log[0].security);
        EXPECT_TRUE(ui_records().empty()) << c.user << "\n" << ui_messages();
    }
}

TEST_F(Sim, V3ContextName)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "am3440-a", row_objects()));
    ASSERT_NE(nullptr, open(test_v3_config(sim.host, "ctxuser", 2, 2, "tarvoctx"))) << ui_messages();
    sim_clear_log(&sim);
    int32_t values[33] = {0};
    EXPECT_EQ(0, get_config_columns(box, row_oid(box), box->oid_base_len + 3, 1, values, "row")) << ui_messages();
    std::vector<SimLogEntry> log = sim_log(&sim);
    ASSERT_EQ(1u, log.size());
    // Checked in the log, because the value read would not show which context the request named.
    EXPECT_EQ("tarvoctx", log[0].context);

    // The same user without the context has no access in the default one.
    ui_records_clear();
    EXPECT_EQ(nullptr, open(test_v3_config(sim.host, "ctxuser", 2, 2, ""))) << ui_messages();
    ASSERT_EQ(1u, ui_records().size()) << ui_messages();
    EXPECT_EQ(0u, ui_records()[0].text.find("||SNMP Error\r\n\r\n\r\nA SNMP authorization error occurred with "))
        << ui_records()[0].text;
}

TEST_F(Sim, V3UserWithoutAccessAndWithALimitedView)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "am3440-a", row_objects()));
    // This user may not even read what identification needs, so the refusal already comes from
    // open().
    EXPECT_EQ(nullptr, open(test_v3_config(sim.host, "noaccess", 2, 2)));
    ASSERT_EQ(1u, ui_records().size()) << ui_messages();
    EXPECT_EQ("error_dialog", ui_records()[0].kind);
    EXPECT_EQ("||SNMP Error\r\n\r\n\r\nA SNMP authorization error occurred with " + sim.host +
                  ".\r\n\r\nReview the SNMPv3 view-based access controls and confirm the user's read-view permits "
                  "access to the full MIB.",
              ui_records()[0].text);

    // The limited view shows the system group but no private object.
    ui_records_clear();
    ASSERT_NE(nullptr, open(test_v3_config(sim.host, "limited", 2, 2))) << ui_messages();
    int32_t values[33] = {0};
    // Identification gets by with the system group, so the device opens. The private column is
    // then treated like a missing one in SNMPv3: the call returns 1 with the "did not return all
    // parameters" message, not with an authorization error.
    EXPECT_EQ(1, get_config_columns(box, row_oid(box), box->oid_base_len + 3, 1, values, "row"));
    ASSERT_EQ(1u, ui_records().size()) << ui_messages();
    EXPECT_EQ("get row config, device did not return all parameters", ui_records()[0].text);
}

// Wrong SNMPv3 credentials come back as reports, which the library turns
// into an exchange error; a request the agent cannot decrypt is not answered
// at all. Never an SNMP error-status.
TEST_F(Sim, V3WrongCredentials)
{
    SimProcess sim;
    // The row objects are left out because no case gets past identification.
    ASSERT_EQ(0, sim_start(&sim, "am3440-a"));
    const std::string comm_error = "!!Communication Error\r\n\r\n\r\nA communication error occurred with ";
    const std::string comm_timeout = "!!Communication Error\r\n\r\n\r\nA communication timeout occurred with ";
    struct Case {
        const char *what;
        DeviceConfig config;
        // The length of this list is also the number of messages expected. The short pass phrase
        // has 7 characters, one below the minimum of 8 for SNMPv3 user keys, and gives two
        // messages: one for the key that cannot be made, then one for the failed exchange.
        std::vector<std::string> starts;  // beginning of each message shown
    } cases[] = {
        {"unknown user", test_v3_config(sim.host, "nobody", 2, 2), {comm_error}},
        {"wrong auth pass phrase", test_v3_config(sim.host, "shanone", 2, 0, "", "wrongpassword"), {comm_error}},
        {"wrong auth protocol", test_v3_config(sim.host, "md5none", 2, 0), {comm_error}},
        // The agent cannot decrypt the request and does not answer.
        {"wrong priv pass phrase", test_v3_config(sim.host, "shaaes", 2, 2, "", "tarvoauth", "wrongpassword"), {comm_timeout}},
        {"short auth pass phrase", test_v3_config(sim.host, "shaaes", 2, 2, "", "1234567"),
         {"!Error\r\n\r\n\r\n\r\nError generating Ku from authentication pass phrase.", comm_error}},
    };
    // The undecryptable request is never answered.
    short_timing();
    for (const Case &c : cases) {
        ui_records_clear();
        EXPECT_EQ(nullptr, open(c.config)) << c.what;
        // Stops here on a wrong count, because the loop below indexes the records by the expected
        // number.
        ASSERT_EQ(c.starts.size(), ui_records().size()) << c.what << "\n" << ui_messages();
        for (size_t i = 0; i < c.starts.size(); i++)
            EXPECT_EQ(0u, ui_records()[i].text.find(c.starts[i])) << c.what << ": " << ui_records()[i].text;
    }
}

// A loopback UDP port bound for the holder's whole life and never read:
// nothing answers there, and no simulator started by a parallel test can
// take the port while the test runs.
struct SilentUdpPort {
    // The values -1 and 0 stand for no socket and no port. The constructor does not report a
    // failure, so the test has to check port before using it.
    int fd = -1;
    int port = 0;
    SilentUdpPort()
    {
        // The port has to be bound, not just free: for an unbound port the system may answer with
        // an ICMP port-unreachable message, while a bound socket that is not read stays silent and
        // the sender times out.
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a;
        memset(&a, 0, sizeof a);
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // The zeroed address asks for port 0, so bind lets the system choose a free one and
        // getsockname then tells which. If a step fails, port stays 0.
        if (fd >= 0 && bind(fd, (sockaddr *)&a, sizeof a) == 0 && getsockname(fd, (sockaddr *)&a, &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~SilentUdpPort()
    {
        // Closing gives the port back to the system, so the holder has to live until the last
        // open() on it has returned.
        if (fd >= 0)
            close(fd);
    }
};

TEST_F(Sim, UnreachableDevice)
{
    short_timing();
    SilentUdpPort silent;
    ASSERT_NE(0, silent.port);
    // The port is written into the host string, and the messages are expected to repeat that
    // string unchanged.
    const std::string host = "127.0.0.1:" + std::to_string(silent.port);
    // SNMPv1 opens without a word to the device; identification times out.
    EXPECT_EQ(nullptr, open(test_v1_config(host)));
    ASSERT_EQ(1u, ui_records().size()) << ui_messages();
    EXPECT_EQ("error_dialog", ui_records()[0].kind);
    EXPECT_EQ(0u, ui_records()[0].text.find("!!Communication Error\r\n\r\n\r\nA communication timeout occurred with " +
                                            host + ".\r\n\r\nVerify the network connection"))
        << ui_records()[0].text;

    // SNMPv3: the library opens the session although the engine cannot be
    // discovered; the first request then fails as an exchange error (not as
    // a time-out, and not at the opening).
    ui_records_clear();
    EXPECT_EQ(nullptr, open(test_v3_config(host, "tarvo", 2, 2)));
    ASSERT_EQ(1u, ui_records().size()) << ui_messages();
    EXPECT_EQ("error_dialog", ui_records()[0].kind);
    EXPECT_EQ(0u, ui_records()[0].text.find("!!Communication Error\r\n\r\n\r\nA communication error occurred with " +
                                            host + ".\r\n\r\nVerify the network connection"))
        << ui_records()[0].text;
}

TEST_F(Sim, DeviceThatStopsAnsweringAfterIdentification)
{
    SimProcess sim;
    ASSERT_EQ(0, sim_start(&sim, "am3440-a", row_objects()));
    ASSERT_NE(nullptr, open(test_v1_config(sim.host)));
    // The fault is set after open(), so identification is answered and only requests below P.1.99
    // are lost.
    ASSERT_EQ(0, sim_set_faults(&sim, {"drop P.1.99"}));
    int32_t values[33] = {0};
    EXPECT_EQ(1, get_config_columns(box, row_oid(box), box->oid_base_len + 3, 1, values, "row"));
    ASSERT_EQ(1u, ui_records().size()) << ui_messages();
    // The text says "while reading configuration", which the time-out during the opening does not.
    EXPECT_EQ("!!Communication Error\r\n\r\n\r\nA communication timeout occurred with " + sim.host +
                  " while reading configuration.\r\n\r\nVerify network connection.\r\nRetry Operation\r\n",
              ui_records()[0].text);
    // The library sent it once plus its retries, no more.
    size_t sent = 0;
    // The simulator logs a request even when it drops it, so each resend shows up as another entry
    // with the same OID.
    for (const SimLogEntry &e : sim_log(&sim))
        sent += e.oid.find(".1.99.1.1.3") != std::string::npos;
    // The count is taken from snmp_timing() and not written as a number, so it follows a change of
    // the retries.
    EXPECT_EQ((size_t)snmp_timing().work_retries + 1, sent);
}

}
