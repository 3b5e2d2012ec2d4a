// The main window's window-free decisions (main_logic.h).
#include "shell/main_logic.h"

#include <cstdio>

#include "core/box.h"
#include "core/card.h"
#include "core/device_ops.h"
#include "core/models.h"
#include "shell/shell_state.h"

// Takes the main window's decisions without touching a window. The text, position and list helpers
// work only on their arguments, while the map commands reach the device through the operation
// table of the box's model. The map functions share the flags map_modified and activation_pending,
// and a failed device operation leaves both as they were. For a finished transfer,
// transfer_follow_up returns a FOLLOW_* code, and transfer_follow_up_text gives the dialog text
// for the same message.
void format_window_title(char *out, size_t capacity, const char *program_title, const char *host,
                         const char *sys_name, int displayed_map, int active_map)
{
    if (!out || capacity == 0)
        return;
    char text[WINDOW_TITLE_CHARS + 1];
    // snprintf cuts the text at the buffer; the parts are bounded on their own
    // so a 255-character host cannot run past it.
    snprintf(text, sizeof text, "%s: %.255s - %.21s - Map%d (%sactive)", program_title ? program_title : "",
             host ? host : "", sys_name ? sys_name : "", displayed_map, displayed_map != active_map ? "in" : "");
    snprintf(out, capacity, "%s", text);
}

// On a screen 1024 pixels wide, x = 989 is kept and x = 990 resets both coordinates, even when y
// was fine.
void clamp_window_position(int32_t *x, int32_t *y, int screen_width, int screen_height)
{
    if (*x < 0 || *y < 0 || *x >= screen_width - 34 || *y >= screen_height - 34) {
        *x = WINDOW_POSITION_DEFAULT;
        *y = WINDOW_POSITION_DEFAULT;
    }
}

// Null for a missing box or model, so callers need to test only the table and the slot they want.
static const DeviceOps *ops_of(const Box *box) { return box && box->model ? box->model->ops : nullptr; }

int run_store_map(Box *box, int what)
{
    const DeviceOps *ops = ops_of(box);
    if (ops && ops->store_map && ops->store_map(box, what))
        return 1;
    map_modified = 0;
    activation_pending = 0;
    return 0;
}

int run_activate(Box *box)
{
    const DeviceOps *ops = ops_of(box);
    if (ops && ops->activate_map && ops->activate_map(box))
        return 1;
    activation_pending = 0;
    map_modified = 1;
    return 0;
}

void forget_map_changes()
{
    map_modified = 0;
    activation_pending = 0;
}

int transfer_follow_up(int message, int state, const Box *box, const Card *card)
{
    if (!box)
        return FOLLOW_NOTHING;
    switch (message) {
    // The state is not looked at here: the device is read again even after a transfer that ended
    // with an error state.
    case MSG_XFER_DONE_SEND_CONFIG:
        return FOLLOW_REREAD;
    case MSG_XFER_DONE_NETWORK_CONFIG:
        return state == 0 ? FOLLOW_REREAD : FOLLOW_EXIT;
    case MSG_XFER_DONE_FIRMWARE:
        return state == 0 ? FOLLOW_FIRMWARE_NOTICE : FOLLOW_NOTHING;
    case MSG_XFER_DONE_CARD_FIRMWARE:
        // A card whose type has no reset sender gets no follow-up, because the reset dialog would
        // have nothing to send.
        if (state == 0 && card && card->card_type && card->card_type->reset)
            return FOLLOW_CARD_RESET;
        return FOLLOW_NOTHING;
    case MSG_XFER_DONE_FPGA:
        if (state == 0 && card && card->card_type && card->card_type->reset)
            return FOLLOW_CARD_RESET_COLD;
        return FOLLOW_NOTHING;
    case MSG_XFER_DONE_RTB_CONFIG:
        return state == 0 && card ? FOLLOW_CARD_RESET_COLD : FOLLOW_NOTHING;
    }
    // A message without a case, such as MSG_XFER_DONE_GET, ends here.
    return FOLLOW_NOTHING;
}

const char *transfer_follow_up_text(int message)
{
    switch (message) {
    case MSG_XFER_DONE_CARD_FIRMWARE:
        return "A card reset is required to switch banks to the new firmware.\r\nSend reset command now?\r\n\r\n\r\n"
               "Note: While a card reset is in progress the o95xx may return SNMP\r\nerrors to Tarvo.  If this "
               "occurs, exit Tarvo and use the CLI to\r\nverify initialization is complete.";
    case MSG_XFER_DONE_FPGA:
        return "A card cold reset is required to activate the new FPGA code.\r\nSend reset command now?\r\n\r\n\r\n"
               "Note: While a card reset is in progress the o95xx may return SNMP\r\nerrors to Tarvo.  If this "
               "occurs, exit Tarvo and use the CLI to\r\nverify initialization is complete.";
    case MSG_XFER_DONE_RTB_CONFIG:
        return "\r\n\r\nA card reset is required to switch the RTB card to the downloaded\r\nconfiguration.  Send "
               "card reset command now?\r\n";
    }
    return nullptr;
}

Card *card_by_index(Box *box, int index)
{
    if (!box || index < 0)
        return nullptr;
    Card *card = box->cards;
    // The walk also stops at the end of the list: with two cards, index 2 steps past the second
    // one and gives null.
    for (int i = 0; card && i < index; i++)
        card = card->next;
    return card;
}

// Gives -1 for a null box or an unlisted card, so adding 1 yields the 0 that a card token uses for
// none.
int card_index(const Box *box, const Card *card)
{
    int i = 0;
    for (const Card *c = box ? box->cards : nullptr; c; c = c->next, i++) {
        if (c == card)
            return i;
    }
    return -1;
}

void utf8_cut_chars(char *text, size_t chars)
{
    size_t seen = 0;
    for (char *p = text; *p; p++) {
        // Bytes of the form 10xxxxxx continue a character, so only lead bytes are counted. With
        // chars = 2, "aéb" keeps "a" and both bytes of "é", and the terminator replaces "b".
        if (((unsigned char)*p & 0xC0) != 0x80) {
            if (seen == chars) {
                *p = '\0';
                return;
            }
            seen++;
        }
    }
}
