// o9505_sim.h - the R9500I-VOD's own objects in tarvo-sim, added to the
// O9500R-style device that o9400_sim.cpp builds on the renumbered MIB.
#pragma once

#include "sim/sim_family.h"

// The alarm collection (P.1.6.12) and the SFTP objects of the transfer
// group (P.1.11.11..13.0); 0, or 1 after a profile error.
int o9505_sim_build_extras(const SimProfile &profile);
// The status a transfer ends with instead of transfer_result: 25
// ("unable-to-reach-server") when SFTP was chosen and the password the
// device recovers is not the profile's sftp_password; 0 otherwise.
long o9505_sim_sftp_refusal();
