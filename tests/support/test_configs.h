// Device configuration records for tests that open a Box on an agent.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "core/device_config.h"

// Fills DeviceConfig records that point at a test agent, one for community access and one for a
// USM user. Both zero the whole record first, so fields not set here read as 0 or as empty text.
// The texts go in through snprintf, which cuts an overlong one to its field and still terminates
// it.
inline DeviceConfig test_v1_config(const std::string &host, const char *read = "public",
                                   const char *write = "private")
{
    DeviceConfig c;
    memset(&c, 0, sizeof c);
    snprintf(c.host, sizeof c.host, "%s", host.c_str());
    // SNMP messages carry 0 for v1, and 3 for v3 as in the builder below.
    c.snmp_version = 0;
    snprintf(c.get_community, sizeof c.get_community, "%s", read);
    snprintf(c.set_community, sizeof c.set_community, "%s", write);
    return c;
}

// auth 0 none, 1 MD5, 2 SHA; priv 0 none, 1 DES, 2 AES.
inline DeviceConfig test_v3_config(const std::string &host, const char *user, int auth, int priv,
                                   const char *context = "", const char *auth_pass = "tarvoauth",
                                   const char *priv_pass = "tarvopriv")
{
    DeviceConfig c;
    memset(&c, 0, sizeof c);
    snprintf(c.host, sizeof c.host, "%s", host.c_str());
    c.snmp_version = 3;
    snprintf(c.security_username, sizeof c.security_username, "%s", user);
    snprintf(c.context_name, sizeof c.context_name, "%s", context);
    c.auth_protocol = auth;
    c.priv_protocol = priv;
    // Both passphrases are filled in even when auth or priv is 0, so only the protocol fields tell
    // whether they apply.
    snprintf(c.auth_key, sizeof c.auth_key, "%s", auth_pass);
    snprintf(c.priv_key, sizeof c.priv_key, "%s", priv_pass);
    return c;
}
