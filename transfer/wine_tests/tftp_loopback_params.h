// The built-in server's parameters for the wine tests and benchmarks: the
// served folder, 127.0.0.1 on a port of their own, and the one transfer
// expected (host "" / opcode 0 / name "": any).
#pragma once

#include <stdio.h>
#include <string.h>

#include "transfer/tftp_server_win.h"

inline void set_loopback_params(const wchar_t *root_dir, int port, const char *host, int opcode, const char *name)
{
    TftpServerParams &p = tftp_server_params;
    memset(&p, 0, sizeof p);
    SetRect(&p.owner_rect, 100, 100, 700, 500);
    lstrcpynW(p.root_dir, root_dir, 260);
    sockaddr_in *a = (sockaddr_in *)&p.local_address;
    a->sin_family = AF_INET;
    a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    p.address_length = sizeof *a;
    snprintf(p.expect_host, sizeof p.expect_host, "%s", host);
    p.expect_opcode = opcode;
    snprintf(p.expect_name, sizeof p.expect_name, "%s", name);
    p.port = (uint16_t)port;
}
