// Opening and freeing a Box through the exchange seam and a counting session
// port: identification of every sysObjectID form, the session templates,
// every failure path of AM_New_Box and what free_box closes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/box.h"
#include "core/clock.h"
#include "core/models.h"
#include "core/snmp_access.h"
#include "core/tests/snmp_test_support.h"
#include "tests/support/test_configs.h"
#include "core/device_config.h"
#include "tests/support/ui_recorder.h"

namespace {

// The expected messages below spell this address and port out in full instead of using the
// constant, so a change here has to be made in those texts too.
const char *const HOST = "127.0.0.1:16199";
// An arbitrary non-null value that is only compared with the owner recorded for each dialog, to
// show that AM_New_Box passes its owner on.
UiWindow const OWNER = (UiWindow)0x1234;

// What the scripted device answers.
struct Device {
    // Empty by default, so a test without the fixture's SetUp would have no identity to answer
    // with.
    std::vector<oid> sys_object_id;
    std::string sys_name = "tarvo-device";
    // Anything but STAT_SUCCESS ends the exchange before an answer is built, so the fields below
    // then have no effect.
    int status = STAT_SUCCESS;      // of every exchange
    long object_id_errstat = 0;     // of the sysObjectID GET
    long name_errstat = 0;          // of the sysName GET
    bool name_missing = false;      // noSuchInstance for sysName
};

// An exchange hook gets no context argument, so the script reads its answers from this global.
// Tests change it before calling AM_New_Box, and SetUp resets it.
Device device;

// Answers by the name of the request's first variable: the two identification objects get the
// values of the global device, and other names get a fixed integer.
int answer_device(void *, netsnmp_pdu *request, netsnmp_pdu **response)
{
    // *response is left untouched here. snmp_exchange sets it to null before it calls a hook, so a
    // failed status arrives without an answer.
    if (device.status != STAT_SUCCESS)
        return device.status;
    std::vector<oid> name(request->variables->name, request->variables->name + request->variables->name_length);
    netsnmp_pdu *r = make_response();
    if (name == oid_of(".1.3.6.1.2.1.1.2.0")) {
        // The answer carries the variable even when an error-status is set, so the failing cases
        // depend on the status being checked before the value is read.
        r->errstat = device.object_id_errstat;
        add_objid(r, name, device.sys_object_id);
    } else if (name == oid_of(".1.3.6.1.2.1.1.5.0")) {
        r->errstat = device.name_errstat;
        // The error-status stays 0 here: the exchange succeeds and the exception stands in place
        // of the value. This takes another path than name_errstat, where the agent refuses the
        // whole request.
        if (device.name_missing)
            add_exception(r, name, SNMP_NOSUCHINSTANCE);
        else
            add_string(r, name, device.sys_name);
    } else {
        // Lets a GET of a private object succeed, which
        // PrivateRequestsGoToTheDevicePrefixAfterIdentification needs for its INTEGER read.
        add_integer(r, name, 1);
    }
    *response = r;
    return STAT_SUCCESS;
}

// Eight sub-identifiers with the model directly behind the enterprise: (823, 3448) gives
// 1.3.6.1.4.1.823.3448.
std::vector<oid> short_form(oid enterprise, oid model) { return {1, 3, 6, 1, 4, 1, enterprise, model}; }
// Ten sub-identifiers, with 1.2 between enterprise and model: (4249, 9505) gives
// 1.3.6.1.4.1.4249.1.2.9505.
std::vector<oid> long_form(oid enterprise, oid model) { return {1, 3, 6, 1, 4, 1, enterprise, 1, 2, model}; }

// The default communities differ, so a box opened from this configuration has separate GET and SET
// sessions: three openings with the identification session.
DeviceConfig v1_config(const char *read = "public", const char *write = "private")
{
    return test_v1_config(HOST, read, write);
}

// As the cases below show, auth 0, 1, 2 selects none, MD5, SHA and priv 0, 1, 2 selects none, DES,
// AES. The default pass phrase is the one whose keys RFC 3414 publishes, so the results can be
// compared with KU_MD5 and KU_SHA.
DeviceConfig v3_config(int auth, int priv, const char *auth_pass = "maplesyrup", const char *priv_pass = "maplesyrup")
{
    return test_v3_config(HOST, "tarvo", auth, priv, "ctx1", auth_pass, priv_pass);
}

// Puts the scripted device and the fake session port in place of the library for each test. Both
// replacements are process-wide, as are the timings, so TearDown has to put them back or later
// tests in the same program would inherit them.
class BoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core_test_snmp_startup();
        use_fake_port();
        ui_records_clear();
        snmp_timing_defaults();
        // Resets all fields at once. ProbeFailuresAreShownByShowProbeError, for one, ends with
        // name_missing set, which would make the identification of the next test fail.
        device = Device();
        // A form and model that AM_New_Box accepts, so a test that does not care about
        // identification gets a box without further set-up.
        device.sys_object_id = short_form(823, 3448);
        use_scripted_exchange(answer_device);
    }
    void TearDown() override
    {
        // Null selects the library's own exchange again, and null in the next call its own session
        // port.
        set_snmp_exchange_hook(nullptr);
        set_snmp_port(nullptr);
        snmp_timing_defaults();
    }
};


// Walks the whole model table, so a new row is covered without a change here. Each id is tried in
// four forms: the long one under 4249 and the short one under each of the three other enterprises.
TEST_F(BoxTest, IdentifiesEveryModelInBothForms)
{
    const oid short_enterprises[] = {823, 953, 3399};
    for (int i = 0; i < DEVICE_MODEL_COUNT; i++) {
        const DeviceModel *m = &device_models[i];
        // The enterprises are tied to their form: 4249 is accepted in the long form and refused in
        // the short one, as RefusesOtherFormsWithTheirMessages checks.
        std::vector<std::vector<oid>> forms = {long_form(4249, m->id)};
        for (oid e : short_enterprises)
            forms.push_back(short_form(e, m->id));
        for (const std::vector<oid> &form : forms) {
            // A new port and empty records for each form keep the counts and messages of one
            // opening apart from those of the one before.
            use_fake_port();
            ui_records_clear();
            device.sys_object_id = form;
            DeviceConfig c = v1_config();
            Box *box = AM_New_Box(OWNER, &c);
            ASSERT_NE(nullptr, box) << m->name << " " << oid_text(form) << "\n" << ui_messages();
            // Compares addresses: the box has to point at the row of device_models itself, not at
            // a copy with the same contents.
            EXPECT_EQ(m, box->model);
            EXPECT_EQ(m->ops, box->model->ops);
            // The whole sysObjectID becomes the prefix of the device's private objects, so its
            // length is 8 for a short form and 10 for a long one.
            EXPECT_EQ((int)form.size(), box->oid_base_len);
            EXPECT_EQ(form, std::vector<oid>(box->oid, box->oid + box->oid_base_len));
            EXPECT_STREQ("tarvo-device", box->sys_name);
            EXPECT_TRUE(ui_records().empty()) << ui_messages();
            free_box(box);
            EXPECT_EQ(0, fake_port().live);
        }
    }
}

// Covers three refusals, each with its own text: an OID of the wrong shape, an enterprise not
// accepted in that form, and a model id not in the table.
TEST_F(BoxTest, RefusesOtherFormsWithTheirMessages)
{
    const std::string eid = "!Error\r\n\r\n\r\nUnknown device (eID:%d) at 127.0.0.1:16199.\r\n\r\nThe reported "
                            "enterprise ID does not belong to Didi Rudaziz.\r\n\r\nPlease verify the IP address.";
    const std::string mid = "!Error\r\n\r\n\r\nUnknown device (mID:%d) at 127.0.0.1:16199.\r\n\r\nThe reported MIB "
                            "ID is not recognized.\r\n\r\nPlease verify the device IP address and that the device "
                            "is supported by this version of the Tarvo program.";
    const std::string form = "!Error\r\n\r\n\r\nThe device at 127.0.0.1:16199 did not respond with a valid system "
                             "object ID.\r\n\r\nThe system object ID does not match the format used by Didi "
                             "Rudaziz.  Please verify the IP.";
    // Puts the number in place of the first %d. A text without %d would make replace throw, since
    // find then returns npos. The deduced return type is std::string, so the caller gets a copy
    // and not a reference to the local s.
    auto with = [](const std::string &f, long n) {
        std::string s = f;
        size_t at = s.find("%d");
        return s.replace(at, 2, std::to_string(n));
    };
    // A length between the two accepted ones, 8 and 10, under an enterprise that is valid in the
    // short form, so the shape alone causes the refusal.
    std::vector<oid> nine = {1, 3, 6, 1, 4, 1, 823, 1, 3448};
    // One sub-identifier more than the 128 of net-snmp's MAX_OID_LEN. It has to be refused as a
    // wrong form before it is taken as the box's prefix.
    std::vector<oid> huge(129, 1);
    // The first three rows fail on the enterprise, the next three on the shape and the rest on the
    // model. 9999 and 3440 are no ids of the table, since IdentifiesEveryModelInBothForms requires
    // each table id to be accepted in both forms.
    struct Case {
        std::vector<oid> sys_object_id;
        std::string message;
    } cases[] = {
        {short_form(4249, 9500), with(eid, 4249)},
        {long_form(823, 3448), with(eid, 823)},
        {short_form(9, 3448), with(eid, 9)},
        {nine, form},
        {{1, 3, 6, 1, 4, 1, 823}, form},
        {huge, form},
        {short_form(823, 9999), with(mid, 9999)},
        {long_form(4249, 3440), with(mid, 3440)},
        // The table's end row has id 0: it must not be taken for a model.
        {short_form(823, 0), with(mid, 0)},
        {long_form(4249, 0), with(mid, 0)},
    };
    for (const Case &c : cases) {
        use_fake_port();
        ui_records_clear();
        device.sys_object_id = c.sys_object_id;
        DeviceConfig cfg = v1_config();
        Box *box = AM_New_Box(OWNER, &cfg);
        EXPECT_EQ(nullptr, box) << oid_text(c.sys_object_id);
        // An assertion that ends the test, because the checks after it index the first record.
        ASSERT_EQ(1u, ui_records().size()) << oid_text(c.sys_object_id) << "\n" << ui_messages();
        EXPECT_EQ("error_dialog", ui_records()[0].kind);
        EXPECT_EQ(OWNER, ui_records()[0].owner);
        EXPECT_EQ(c.message, ui_records()[0].text);
        // Only the identification session was opened, and it is closed.
        EXPECT_EQ(1u, fake_port().opens.size());
        EXPECT_EQ(0, fake_port().live);
    }
}

// Identification makes two GETs, sysObjectID and sysName, and a failure of either has to give one
// dialog, a null box and no open session. The cases run through failed exchanges, error-statuses
// and a missing value.
TEST_F(BoxTest, ProbeFailuresAreShownByShowProbeError)
{
    // Shared by the timeout and the error text. It begins with the full stop that follows the
    // host.
    const std::string comm_tail =
        ".\r\n\r\nVerify the network connection and that you can ping the target device from your PC.  Verify UDP "
        "port 161 is not blocked by a firewall.  Verify SNMP is enabled in the target device and that the SNMP "
        "settings, such as the community strings or SNMPv3 security strings, match the settings in the Tarvo "
        "configuration file.";
    const std::string generic = "!!SNMP Error\r\n\r\n\r\nA SNMP error occurred with 127.0.0.1:16199.\r\n\r\nSNMP "
                                "error: %s\r\n\r\nVerify the Tarvo configuration file is accessing the intended "
                                "device and that the SNMP configuration is correct.";
    auto generic_with = [&](const char *t) {
        std::string s = generic;
        return s.replace(s.find("%s"), 2, t);
    };
    // Error-status 1 << 20 is above 0xFFFF, so snmp_result_of turns it into SNMP_ERR_GENERR, 5,
    // and the text equals that of the refused sysName. Status 19 is one past the last code of
    // snmp_error_texts, so its text is empty. A missing sysName has error-status 0 yet reads as
    // noSuchName.
    struct Case {
        const char *what;
        int status;
        long oid_errstat, name_errstat;
        bool name_missing;
        std::string message;
    } cases[] = {
        {"timeout", STAT_TIMEOUT, 0, 0, false,
         "!!Communication Error\r\n\r\n\r\nA communication timeout occurred with 127.0.0.1:16199" + comm_tail},
        {"error", STAT_ERROR, 0, 0, false,
         "!!Communication Error\r\n\r\n\r\nA communication error occurred with 127.0.0.1:16199" + comm_tail},
        {"authorization", STAT_SUCCESS, 16, 0, false,
         "||SNMP Error\r\n\r\n\r\nA SNMP authorization error occurred with 127.0.0.1:16199.\r\n\r\nReview the "
         "SNMPv3 view-based access controls and confirm the user's read-view permits access to the full MIB."},
        {"noSuchName", STAT_SUCCESS, 2, 0, false, generic_with("Unknown object name")},
        {"huge errstat", STAT_SUCCESS, 1 << 20, 0, false, generic_with("Generic Error")},
        {"errstat 19", STAT_SUCCESS, 19, 0, false, generic_with("")},
        {"sysName refused", STAT_SUCCESS, 0, 5, false, generic_with("Generic Error")},
        {"sysName missing", STAT_SUCCESS, 0, 0, true, generic_with("Unknown object name")},
    };
    for (const Case &c : cases) {
        use_fake_port();
        ui_records_clear();
        // All four fields are set in each round, because device keeps its values from one case to
        // the next.
        device.status = c.status;
        device.object_id_errstat = c.oid_errstat;
        device.name_errstat = c.name_errstat;
        device.name_missing = c.name_missing;
        DeviceConfig cfg = v1_config();
        EXPECT_EQ(nullptr, AM_New_Box(OWNER, &cfg)) << c.what;
        ASSERT_EQ(1u, ui_records().size()) << c.what << "\n" << ui_messages();
        EXPECT_EQ("error_dialog", ui_records()[0].kind) << c.what;
        EXPECT_EQ(OWNER, ui_records()[0].owner) << c.what;
        EXPECT_EQ(c.message, ui_records()[0].text) << c.what;
        EXPECT_EQ(0, fake_port().live) << c.what;
    }
}

TEST_F(BoxTest, LongSysNameIsCutToTwentyOneCharacters)
{
    // Thirty characters, of which the box keeps the first 21, A to U. The expected text also shows
    // that the cut name is NUL-ended.
    device.sys_name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    DeviceConfig c = v1_config();
    Box *box = AM_New_Box(OWNER, &c);
    ASSERT_NE(nullptr, box);
    EXPECT_STREQ("ABCDEFGHIJKLMNOPQRSTU", box->sys_name);
    free_box(box);
}

// Follows a private GET from the box's prefix to the request that leaves, to show that the
// identified OID and the GET session are the ones used.
TEST_F(BoxTest, PrivateRequestsGoToTheDevicePrefixAfterIdentification)
{
    device.sys_object_id = long_form(4249, 9505);
    DeviceConfig c = v1_config();
    Box *box = AM_New_Box(OWNER, &c);
    ASSERT_NE(nullptr, box);
    // Drops the identification requests, so that the private GET is the first and only one
    // recorded.
    exchange_script().seen.clear();
    // Writes the five suffix numbers behind the ten of the prefix in box->oid and returns the full
    // length, 10 + 5 = 15.
    int len = box_oid(box, 1, 7, 1, 3, 0);
    EXPECT_EQ(15, len);
    int32_t value = 0;
    // Capacity in bytes on entry, as my_snmp_get expects: the size of the int32_t.
    int size = 4;
    EXPECT_EQ(0u, my_snmp_get(box->get_session, box->oid, len, SNMP_TYPE_INTEGER, &value, &size));
    ASSERT_EQ(1u, exchange_script().seen.size());
    EXPECT_EQ(oid_of(".1.3.6.1.4.1.4249.1.2.9505.1.7.1.3.0"), exchange_script().seen[0].vars[0].name);
    EXPECT_EQ(box->get_session, exchange_script().seen[0].session);
    free_box(box);
}

TEST_F(BoxTest, NewBoxStartsFromItsInitialValues)
{
    DeviceConfig c = v1_config();
    Box *box = AM_New_Box(OWNER, &c);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(nullptr, box->cards);
    EXPECT_EQ(0, box->multicast_1n);
    EXPECT_STREQ("", box->psu1_text);
    EXPECT_STREQ("", box->psu2_text);
    EXPECT_STREQ("", box->version_text);
    EXPECT_EQ(0, box->fw_major);
    EXPECT_EQ(0, box->fw_minor);
    EXPECT_EQ(0, box->fw_patch);
    // The one checked flag that starts at 1. A box that was merely zero-filled would fail here.
    EXPECT_EQ(1, box->use_putty2014);
    EXPECT_EQ(0, box->comments_modified);
    EXPECT_EQ(nullptr, box->comment_trie);
    EXPECT_EQ(0, box->cap_sftp);
    EXPECT_EQ(0, box->cap_encrypted_password);
    EXPECT_EQ(0, box->cap_xcu_config_with_network);
    EXPECT_EQ(0, box->displayed_map);
    EXPECT_EQ(0, box->active_map);
    EXPECT_EQ(0u, box->controller1);
    EXPECT_STREQ(HOST, box_host(box));
    free_box(box);
}

// SNMPv1 puts the community in the session, so GET and SET can share a session only when both
// communities are equal. Openings are expected in the order identification, GET, SET, the first
// with the probe timings and the others with the work timings.
TEST_F(BoxTest, SnmpV1SessionsAndTheirTimings)
{
    // Shortened values show that the templates take them from the time seam.
    snmp_timing().probe_retries = 1;
    snmp_timing().probe_timeout_us = 1000;
    snmp_timing().work_retries = 0;
    snmp_timing().work_timeout_us = 2000;
    // Equal communities give two openings and different ones three. The pair "public" and "Public"
    // shows that the comparison is case-sensitive.
    struct Case {
        const char *read, *write;
        size_t opens;
    } cases[] = {{"public", "public", 2}, {"public", "private", 3}, {"public", "Public", 3}};
    for (const Case &c : cases) {
        use_fake_port();
        DeviceConfig cfg = v1_config(c.read, c.write);
        Box *box = AM_New_Box(OWNER, &cfg);
        ASSERT_NE(nullptr, box);
        const std::vector<OpenedTemplate> &o = fake_port().opens;
        ASSERT_EQ(c.opens, o.size()) << c.write;
        // The identification session is closed before the working ones open.
        ASSERT_EQ(1u, fake_port().closed.size());
        EXPECT_EQ(0, fake_handle_index(fake_port().closed[0]));
        for (size_t i = 0; i < o.size(); i++) {
            EXPECT_EQ(SNMP_VERSION_1, o[i].version);
            EXPECT_EQ(HOST, o[i].peername);
            EXPECT_EQ(i == 0 ? 1 : 0, o[i].retries);
            EXPECT_EQ(i == 0 ? 1000 : 2000, o[i].timeout);
            // Index 2 exists only when the communities differ and is then the SET session. Indexes
            // 0 and 1 both use the read community.
            EXPECT_EQ(i == 2 ? c.write : c.read, o[i].community);
            EXPECT_EQ("", o[i].security_name);
        }
        EXPECT_EQ(1, fake_handle_index(box->get_session));
        // With two openings the SET session is the GET session, handle 1. With three it has handle
        // 2.
        EXPECT_EQ(c.opens == 3 ? 2 : 1, fake_handle_index(box->set_session));
        free_box(box);
        // Each working session closed exactly once.
        EXPECT_EQ(c.opens, fake_port().closed.size());
        EXPECT_EQ(0, fake_port().live);
    }
    // From here on the default timings are checked, in microseconds: 2 s with 2 retries for
    // identification, 45 s with 3 retries for the working sessions.
    snmp_timing_defaults();
    use_fake_port();
    DeviceConfig cfg = v1_config();
    Box *box = AM_New_Box(OWNER, &cfg);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(2, fake_port().opens[0].retries);
    EXPECT_EQ(2000000, fake_port().opens[0].timeout);
    EXPECT_EQ(3, fake_port().opens[1].retries);
    EXPECT_EQ(45000000, fake_port().opens[1].timeout);
    free_box(box);
}

// RFC 3414 A.3.1 and A.3.2: Ku of "maplesyrup".
const unsigned char KU_MD5[16] = {0x9f, 0xaf, 0x32, 0x83, 0x88, 0x4e, 0x92, 0x83,
                                  0x4e, 0xbc, 0x98, 0x47, 0xd8, 0xed, 0xd9, 0x63};
// Ku is the digest of the pass phrase before it is localized to an engine, so it does not depend
// on the device. Its length tells the hash: 16 bytes for MD5, 20 for SHA.
const unsigned char KU_SHA[20] = {0x9f, 0xb5, 0xcc, 0x03, 0x81, 0x49, 0x7b, 0x37, 0x93, 0x52,
                                  0x89, 0x39, 0xff, 0x78, 0x8d, 0x5d, 0x79, 0x14, 0x52, 0x11};

TEST_F(BoxTest, SnmpV3SecurityFromTheConfiguration)
{
    // The numeric names of the USM protocols as net-snmp defines them: HMAC-MD5 and HMAC-SHA for
    // authentication, DES and AES for privacy.
    const std::vector<oid> md5 = oid_of(".1.3.6.1.6.3.10.1.1.2"), sha = oid_of(".1.3.6.1.6.3.10.1.1.3");
    const std::vector<oid> des = oid_of(".1.3.6.1.6.3.10.1.2.2"), aes = oid_of(".1.3.6.1.6.3.10.1.2.4");
    const std::vector<unsigned char> ku_md5(KU_MD5, KU_MD5 + 16), ku_sha(KU_SHA, KU_SHA + 20), none;
    struct Case {
        int auth, priv;
        // The securityLevel of SNMPv3: 1 noAuthNoPriv, 2 authNoPriv, 3 authPriv.
        int level;
        std::vector<oid> auth_proto, priv_proto;
        // Both pass phrases are the same here, so the two keys are equal at level 3. Which phrase
        // feeds which key is left to
        // PrivacyKeyComesFromThePrivacyPassPhraseWithTheAuthenticationHash.
        std::vector<unsigned char> auth_key, priv_key;
    } cases[] = {
        {0, 0, 1, {}, {}, none, none},
        {0, 2, 1, {}, {}, none, none},  // privacy ignored without authentication
        {1, 0, 2, md5, {}, ku_md5, none},
        {2, 0, 2, sha, {}, ku_sha, none},
        {1, 1, 3, md5, des, ku_md5, ku_md5},
        {1, 2, 3, md5, aes, ku_md5, ku_md5},
        {2, 1, 3, sha, des, ku_sha, ku_sha},
        {2, 2, 3, sha, aes, ku_sha, ku_sha},
        {7, 9, 3, sha, des, ku_sha, ku_sha},  // unknown values fall back to SHA and DES
    };
    for (const Case &c : cases) {
        use_fake_port();
        ui_records_clear();
        DeviceConfig cfg = v3_config(c.auth, c.priv);
        Box *box = AM_New_Box(OWNER, &cfg);
        ASSERT_NE(nullptr, box) << c.auth << c.priv << ui_messages();
        EXPECT_TRUE(ui_records().empty());
        ASSERT_EQ(2u, fake_port().opens.size());  // one session for GET and SET
        EXPECT_EQ(box->get_session, box->set_session);
        // The identification template and the working one have to carry the same security
        // settings, so both are compared with the case.
        for (const OpenedTemplate &t : fake_port().opens) {
            EXPECT_EQ(SNMP_VERSION_3, t.version);
            EXPECT_EQ("tarvo", t.security_name);
            EXPECT_EQ("ctx1", t.context_name);
            EXPECT_EQ("", t.community);
            EXPECT_EQ(c.level, t.security_level) << c.auth << c.priv;
            EXPECT_EQ(c.auth_proto, t.auth_proto) << c.auth << c.priv;
            EXPECT_EQ(c.priv_proto, t.priv_proto) << c.auth << c.priv;
            EXPECT_EQ(c.auth_key, t.auth_key) << c.auth << c.priv;
            EXPECT_EQ(c.priv_key, t.priv_key) << c.auth << c.priv;
        }
        free_box(box);
        EXPECT_EQ(2u, fake_port().closed.size());
    }
}

TEST_F(BoxTest, PrivacyKeyComesFromThePrivacyPassPhraseWithTheAuthenticationHash)
{
    // "maplesyrup" has published keys for both hashes; the other pass phrase
    // only has to differ, so each key shows which phrase and hash made it.
    const std::vector<unsigned char> ku_md5(KU_MD5, KU_MD5 + 16), ku_sha(KU_SHA, KU_SHA + 20);
    struct Case {
        int auth, priv;
        const char *auth_pass, *priv_pass;
        bool auth_is_maple;
        // The published key expected on the side whose pass phrase is "maplesyrup": the
        // authentication key when auth_is_maple is set, otherwise the privacy key.
        const std::vector<unsigned char> *maple;
    } cases[] = {
        {1, 2, "otherpassphrase", "maplesyrup", false, &ku_md5},  // AES key from the MD5 hash
        {2, 1, "otherpassphrase", "maplesyrup", false, &ku_sha},  // DES key from the SHA hash
        {1, 1, "maplesyrup", "otherpassphrase", true, &ku_md5},
        {2, 2, "maplesyrup", "otherpassphrase", true, &ku_sha},
    };
    for (const Case &c : cases) {
        use_fake_port();
        ui_records_clear();
        DeviceConfig cfg = v3_config(c.auth, c.priv, c.auth_pass, c.priv_pass);
        Box *box = AM_New_Box(OWNER, &cfg);
        ASSERT_NE(nullptr, box) << ui_messages();
        const OpenedTemplate &t = fake_port().opens[0];
        // The lengths show the hash of the key that has no published value. In the first case the
        // authentication key made from "otherpassphrase" is 16 bytes long, so it came from MD5,
        // and it must still differ from KU_MD5.
        EXPECT_EQ(c.maple->size(), t.auth_key.size()) << c.auth << c.priv;
        EXPECT_EQ(c.maple->size(), t.priv_key.size()) << c.auth << c.priv;
        if (c.auth_is_maple) {
            EXPECT_EQ(*c.maple, t.auth_key) << c.auth << c.priv;
            EXPECT_NE(*c.maple, t.priv_key) << c.auth << c.priv;
        } else {
            EXPECT_NE(*c.maple, t.auth_key) << c.auth << c.priv;
            EXPECT_EQ(*c.maple, t.priv_key) << c.auth << c.priv;
        }
        free_box(box);
    }
}

// USM pass phrases need at least 8 characters, so the 7 of "1234567" are just too few. Each failed
// key gives its own dialog, but the box is still opened.
TEST_F(BoxTest, ShortPassPhrasesAreShownAndTheOpeningGoesOn)
{
    struct Case {
        const char *auth_pass, *priv_pass;
        std::vector<std::string> messages;
    } cases[] = {
        {"1234567", "longenough", {"!Error\r\n\r\n\r\n\r\nError generating Ku from authentication pass phrase."}},
        {"longenough", "1234567", {"!Error\r\n\r\n\r\n\r\nError generating Ku from privacy pass phrase."}},
        {"", "", {"!Error\r\n\r\n\r\n\r\nError generating Ku from authentication pass phrase.",
                  "!Error\r\n\r\n\r\n\r\nError generating Ku from privacy pass phrase."}},
    };
    for (const Case &c : cases) {
        use_fake_port();
        ui_records_clear();
        // SHA with AES, so both keys are needed and either phrase can fail.
        DeviceConfig cfg = v3_config(2, 2, c.auth_pass, c.priv_pass);
        Box *box = AM_New_Box(OWNER, &cfg);
        ASSERT_NE(nullptr, box);
        ASSERT_EQ(c.messages.size(), ui_records().size()) << ui_messages();
        // When both phrases fail, the authentication message has to come before the privacy
        // message.
        for (size_t i = 0; i < c.messages.size(); i++) {
            EXPECT_EQ("error_dialog", ui_records()[i].kind);
            EXPECT_EQ(OWNER, ui_records()[i].owner);
            EXPECT_EQ(c.messages[i], ui_records()[i].text);
        }
        // The level stays authPriv; the failed key is left empty.
        EXPECT_EQ(3, fake_port().opens[0].security_level);
        // 20 is the length of a SHA key. A phrase below 8 characters leaves length 0, and the
        // other key is still filled in.
        EXPECT_EQ(strlen(c.auth_pass) < 8 ? 0u : 20u, fake_port().opens[0].auth_key_len);
        EXPECT_EQ(strlen(c.priv_pass) < 8 ? 0u : 20u, fake_port().opens[0].priv_key_len);
        free_box(box);
    }
}

// Makes each of the three openings fail in turn. The sessions opened before the failing one must
// be closed again, and a single dialog names the step that failed.
TEST_F(BoxTest, EveryFailedOpeningLeavesNothingOpen)
{
    struct Case {
        const char *what;
        DeviceConfig config;
        // Counted from 1 in opening order: identification, GET, SET. A third opening needs SNMPv1
        // with two different communities, which is why the "set" case uses that configuration.
        int failing_open;
        std::string message;
    } cases[] = {
        {"probe", v1_config(), 1,
         "!Error\r\n\r\n\r\nUnable to create SNMP session with 127.0.0.1:16199 for probe.\r\n\r\nThis error is "
         "usually caused by an invalid IP address or hostname. Please verify the device configuration.  Do not "
         "insert leading spaces or pad IPv4 addresses with leading zeros.  When using a hostname, use the "
         "\"nslookup\" command-line utility to verify the PC can resolve the hostname."},
        {"get", v3_config(2, 2), 2,
         "Error\r\n\r\n\r\nSNMP library error in snmp_open() for get.\r\n\r\nPlease exit the Tarvo program and "
         "reboot the PC.\r\n\r\nIf the problem persists, please contact Prall support."},
        {"set", v1_config("public", "private"), 3,
         "Error\r\n\r\n\r\nSNMP library error in snmp_open() for set.\r\n\r\nPlease exit the Tarvo program and "
         "reboot the PC.\r\n\r\nIf the problem persists, please contact Prall support."},
    };
    for (const Case &c : cases) {
        use_fake_port();
        ui_records_clear();
        fake_port().fail_opens = {c.failing_open};
        EXPECT_EQ(nullptr, AM_New_Box(OWNER, &c.config)) << c.what;
        ASSERT_EQ(1u, ui_records().size()) << c.what << ui_messages();
        EXPECT_EQ("error_dialog", ui_records()[0].kind);
        EXPECT_EQ(OWNER, ui_records()[0].owner);
        EXPECT_EQ(c.message, ui_records()[0].text) << c.what;
        // A failed attempt is recorded as well, so equality means that nothing more was tried
        // after it.
        EXPECT_EQ((size_t)c.failing_open, fake_port().opens.size()) << c.what;
        EXPECT_EQ(0, fake_port().live) << c.what;
    }
}

// Builds boxes by hand, without AM_New_Box, to check the closing alone for null, for one shared
// session and for two separate ones.
TEST_F(BoxTest, FreeBoxClosesEachSessionOnceAndAcceptsNull)
{
    free_box(nullptr);
    EXPECT_TRUE(fake_port().closed.empty());

    Box *box = (Box *)calloc(1, sizeof(Box));
    // Index 3 instead of 0, so that the handle found in closed is clearly the one planted here.
    box->get_session = &fake_port().handles[3];
    box->set_session = box->get_session;
    // No opening was counted for a planted handle, so the number of live sessions is set by hand.
    fake_port().live = 1;
    free_box(box);
    ASSERT_EQ(1u, fake_port().closed.size());
    EXPECT_EQ(3, fake_handle_index(fake_port().closed[0]));

    use_fake_port();
    box = (Box *)calloc(1, sizeof(Box));
    box->get_session = &fake_port().handles[3];
    box->set_session = &fake_port().handles[4];
    fake_port().live = 2;
    free_box(box);
    ASSERT_EQ(2u, fake_port().closed.size());
    // Fixes the closing order too: the SET session first, then the GET session.
    EXPECT_EQ(4, fake_handle_index(fake_port().closed[0]));
    EXPECT_EQ(3, fake_handle_index(fake_port().closed[1]));
}

// Needs neither sessions nor a device, so it runs without the fixture on a box of its own.
TEST(BoxOid, SuffixGoesBehindThePrefix)
{
    Box box;
    memset(&box, 0, sizeof box);
    const unsigned long p[] = {1, 3, 6, 1, 4, 1, 823, 3442};
    memcpy(box.oid, p, sizeof p);
    box.oid_base_len = 8;
    int slot = 5;
    // Eight prefix numbers and five from the arguments make 13. The slot is an int variable, to
    // show that the suffix may hold values known only at run time.
    EXPECT_EQ(13, box_oid(&box, 1, 9, 1, 9, slot));
    EXPECT_EQ((std::vector<oid>{1, 3, 6, 1, 4, 1, 823, 3442, 1, 9, 1, 9, 5}), std::vector<oid>(box.oid, box.oid + 13));
    // Without a suffix the length falls back to that of the prefix: each call starts again at
    // oid_base_len, not behind the suffix of the call before.
    EXPECT_EQ(8, box_oid(&box));
    const unsigned long long_suffix[121] = {0};
    // The limit is 128 sub-identifiers in all: 8 + 121 = 129 is refused with 0, while 8 + 120 =
    // 128 just fits. A caller can take 0 as the failure value.
    EXPECT_EQ(0, box_oid_suffix(&box, long_suffix, 121));
    EXPECT_EQ(128, box_oid_suffix(&box, long_suffix, 120));
    // A null box and, below, a negative suffix length are refused with 0 as well.
    EXPECT_EQ(0, box_oid_suffix(nullptr, long_suffix, 1));
    EXPECT_EQ(0, box_oid_suffix(&box, long_suffix, -1));
}

}
