// Support for wine test programs run against tarvo-sim by
// scripts/with_sim.sh: the start-up they share, their plain parent window,
// opening, scanning and building the simulated device while any message box
// is closed and counted, finding its cards, and reading the SETs of the
// simulator's request log. Linked into every wine test program.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

struct Box;
struct Card;

// Where with_sim.sh put the simulator.
struct SimRun {
    const char *port;  // $TARVO_SIM_PORT
    const char *log;   // $TARVO_SIM_LOG, the request log
};

// Reads the simulator's port and log (one counted check), starts Winsock and
// SNMP and binds the device families as the program does. Returns 0 when
// the test can go on, 1 when it was not run by with_sim.sh.
int sim_run_start(SimRun *run);

// A visible captioned top-level window of its own plain class, made the
// main window.
HWND sim_test_parent(HINSTANCE instance, const char *class_name, const char *caption, int width, int height,
                     int brush = COLOR_BTNFACE + 1);

// Opens the simulated device (SNMPv1) as current_box, owned by parent, and
// checks "the simulated <what> opens". Returns current_box (null on failure).
Box *open_sim_box(HWND parent, const SimRun &run, const char *what);

// Closes every message box of the thread (IDOK) from a 200 ms thread timer
// until stopped, so a message cannot block the test; stopping gives how many
// were closed since the start.
void start_closing_messages();
int stop_closing_messages();

// What scan_and_build saw of the card builders.
struct BuildCount {
    int built;   // builders that succeeded
    int failed;  // builders that failed
};
// Reads the controllers and the cards (checked to return 0) and runs every
// card's builder; with check_each every builder is a check of its own,
// named after the card.
BuildCount scan_and_build(Box *box, bool check_each = false);

// The cards of current_box by name, by slot and by position (slot numbers
// repeat between some families' controllers and I/O cards).
Card *card_named(const char *name);
Card *card_in(int slot);
Card *card_at(int position);

// One SET of the request log.
struct LoggedSet {
    std::string oid;    // numeric, without a leading dot
    std::string value;  // as the log writes it
};
// Every SET of the log, in order. Log lines read
// "SEQ PDU REQID VERSION SECURITY CONTEXT OID [TYPE VALUE]".
std::vector<LoggedSet> logged_sets(const char *log);
// The SETs below prefix (the family's enterprise OID) as "rest=value".
std::vector<std::string> log_sets(const char *log, const char *prefix);
// Empties the log so that the next read holds one action's requests only.
void truncate_log(const char *log);
// The texts, each followed by separator, for a check's message.
std::string joined(const std::vector<std::string> &texts, const char *separator = " ");

// A test's parent window.
struct SimTestWindow {
    const char *class_name;
    const char *caption;
    int width, height;
    int brush;  // 0: COLOR_BTNFACE + 1
};
// The whole start of a test against the simulator: sim_run_start, the
// test's window classes (register_classes, checked as register_check, when
// given), the parent window and the device opened as current_box. Returns
// the parent, or null once a failed check ended the start.
HWND start_sim_test(HINSTANCE instance, SimRun *run, const SimTestWindow &window, const char *what,
                    int (*register_classes)(HINSTANCE) = nullptr, const char *register_check = nullptr);

// Frees current_box, destroys parent and forgets the main window.
void close_sim_box(HWND parent);
