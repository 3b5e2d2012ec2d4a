// Message formatting, the text-dialog convention and dialog placement.
#include "shell/message_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// One input of parse_text_dialog and the parts it must yield. The body is compared by content
// here; that it points into the text is tested separately.
struct ParseCase {
    const char *text;
    int marker;
    int beep;
    std::string caption;
    const char *body;
};

TEST(TextDialogParse, MarkerCaptionAndBody)
{
    // A caption longer than its limit keeps its first 79 characters and loses the rest, while the
    // body still starts at the line feed and not at the cut.
    const std::string line100(100, 'c');
    const std::string text100 = line100 + "\nrest";
    // A marker character sets the icon, and only the same character repeated sets the beep. Both
    // are then dropped from the caption: "!!!x" leaves "!x", while "!*x" has no beep and leaves
    // "*x". The split is at the first line feed, which stays with the body, so a carriage return
    // before it ends up in the caption.
    const ParseCase cases[] = {
        {"!!Word\r\nline2", MARKER_EXCLAMATION, 1, "Word\r", "\nline2"},
        {"*Word\nx", MARKER_ASTERISK, 0, "Word", "\nx"},
        {"**Notice\r\n\r\nbody", MARKER_ASTERISK, 1, "Notice\r", "\n\r\nbody"},
        {"?Sure\nq", MARKER_QUESTION, 0, "Sure", "\nq"},
        {"??Sure\nq", MARKER_QUESTION, 1, "Sure", "\nq"},
        {"|Fail\nh", MARKER_HAND, 0, "Fail", "\nh"},
        {"||SNMP Error\r\n\r\n\r\nA", MARKER_HAND, 1, "SNMP Error\r", "\n\r\n\r\nA"},
        {"Plain caption\nbody", MARKER_NONE, 0, "Plain caption", "\nbody"},
        {"\nbody only", MARKER_NONE, 0, "", "\nbody only"},
        {"!\nbody", MARKER_EXCLAMATION, 0, "", "\nbody"},
        {"No line feed at all", MARKER_NONE, 0, "No line feed at all", ""},
        {"!!", MARKER_EXCLAMATION, 1, "", ""},
        {"!*x", MARKER_EXCLAMATION, 0, "*x", ""},
        {"!!!x\ny", MARKER_EXCLAMATION, 1, "!x", "\ny"},
        {"#x\ny", MARKER_NONE, 0, "#x", "\ny"},
        {"", MARKER_NONE, 0, "", ""},
        {text100.c_str(), MARKER_NONE, 0, line100.substr(0, 79), "\nrest"},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.text);
        TextDialogParts parts;
        parse_text_dialog(c.text, &parts);
        EXPECT_EQ(parts.marker, c.marker);
        EXPECT_EQ(parts.beep, c.beep);
        EXPECT_EQ(std::string(parts.caption), c.caption);
        EXPECT_STREQ(parts.body, c.body);
    }
}

TEST(TextDialogParse, BodyPointsIntoTheText)
{
    const char *text = "!!Caption\r\nsecond line";
    TextDialogParts parts;
    parse_text_dialog(text, &parts);
    // Compares addresses, not text: two markers, seven letters and the carriage return put the
    // line feed at index 10. The body is therefore valid only as long as the caller's text is.
    EXPECT_EQ(parts.body, text + 10);
}

TEST(TextDialogParse, NullTextIsEmpty)
{
    TextDialogParts parts;
    parse_text_dialog(nullptr, &parts);
    EXPECT_EQ(parts.marker, MARKER_NONE);
    EXPECT_EQ(parts.beep, 0);
    EXPECT_STREQ(parts.caption, "");
    // EXPECT_STREQ tells a null pointer from "", so the body must be a real empty string even when
    // there is no text to point into.
    EXPECT_STREQ(parts.body, "");
}

TEST(TextMarker, OnlyTheFourMarkers)
{
    // Covers each non-zero byte; where char is signed, values from 128 up reach the function as
    // negative numbers and must still give no marker.
    for (int c = 1; c < 256; ++c) {
        int expected = c == '!' ? MARKER_EXCLAMATION
                     : c == '*' ? MARKER_ASTERISK
                     : c == '?' ? MARKER_QUESTION
                     : c == '|' ? MARKER_HAND
                     : MARKER_NONE;
        EXPECT_EQ(text_marker_of((char)c), expected) << c;
    }
}

// The buffers are heap blocks of exactly their size so that ASan catches a
// write or a read past the end.
TEST(FormatMessage, LongTextIsCutAndTerminated)
{
    const std::string long_text(2000, 'x');
    const size_t sizes[] = {MESSAGE_BOX_BUFFER, TEXT_DIALOG_BUFFER};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        std::unique_ptr<char[]> buf(new char[size]);
        // The filler leaves no zero byte in the block, so the terminator found below can only come
        // from format_message.
        memset(buf.get(), 'z', size);
        size_t n = format_message(buf.get(), size, "%s", long_text.c_str());
        // The result is the length stored after the cut, not the 2000 characters that snprintf
        // would report.
        EXPECT_EQ(n, size - 1);
        EXPECT_EQ(strlen(buf.get()), size - 1);
        EXPECT_EQ(std::string(buf.get()), long_text.substr(0, size - 1));
    }
    EXPECT_EQ(MESSAGE_BOX_BUFFER - 1, 253);
    EXPECT_EQ(TEXT_DIALOG_BUFFER - 1, 1023);
}

TEST(FormatMessage, FitsExactlyAndShort)
{
    std::unique_ptr<char[]> buf(new char[MESSAGE_BOX_BUFFER]);
    // 253 characters plus the terminator fill the buffer exactly, the longest text that isn't cut.
    const std::string fits(253, 'a');
    EXPECT_EQ(format_message(buf.get(), MESSAGE_BOX_BUFFER, "%s", fits.c_str()), 253u);
    EXPECT_EQ(std::string(buf.get()), fits);
    EXPECT_EQ(format_message(buf.get(), MESSAGE_BOX_BUFFER, "Map%d (%sactive)", 2, "in"), 15u);
    EXPECT_STREQ(buf.get(), "Map2 (inactive)");
}

TEST(FormatMessage, OutsideTextIsNotAFormat)
{
    // A device string with conversions in it is shown as it is.
    std::unique_ptr<char[]> buf(new char[TEXT_DIALOG_BUFFER]);
    // Outside text must go in as an argument; used as the format, its conversions would fetch
    // arguments that were never passed.
    format_message(buf.get(), TEXT_DIALOG_BUFFER, "%s", "%s%n%x");
    EXPECT_STREQ(buf.get(), "%s%n%x");
}

TEST(FormatMessage, ZeroAndOneByteBuffers)
{
    char one[1] = {'q'};
    EXPECT_EQ(format_message(one, 1, "%s", "abc"), 0u);
    EXPECT_EQ(one[0], '\0');
    // With size 0 there is no room even for a terminator, so the byte must keep its value.
    char none[1] = {'q'};
    EXPECT_EQ(format_message(none, 0, "%s", "abc"), 0u);
    EXPECT_EQ(none[0], 'q');
}

// Rectangles are left, top, right, bottom. The has_ flags decide whether the rectangle or a null
// pointer is passed.
struct PlaceCase {
    const char *name;
    long w, h;
    bool has_owner;
    PlaceRect owner;
    bool has_area;
    PlaceRect area;
    long screen_w, screen_h;
    long x, y;
};

TEST(CenterPosition, Table)
{
    const PlaceRect wa = {0, 0, 1024, 740};  // a screen of 1024x768 with a 28-pixel task bar
    // The first row gives x = 100 + (500 - 200) / 2 = 250. In "larger than area, owner inside" x
    // is 500 + (200 - 1200) / 2 = 0, whose right edge 1200 passes 1024, so x becomes 1024 - 1200 =
    // -176. With the owner at the left, -88 is raised to 0 and stays there, although the right
    // edge still sticks out.
    const PlaceCase cases[] = {
        {"centred", 200, 100, true, {100, 100, 600, 500}, true, wa, 1024, 768, 250, 250},
        {"odd difference rounds toward zero", 201, 101, true, {100, 100, 600, 500}, true, wa, 1024, 768, 249, 249},
        // (1 - 200) / 2 = -99 (toward zero), not -100.
        {"negative odd difference", 200, 200, true, {-50, -50, -49, -49}, true, {-300, -300, 1024, 768}, 1024, 768, -149, -149},
        {"clamp left", 300, 100, true, {-400, 100, -200, 300}, true, wa, 1024, 768, 0, 150},
        {"clamp right", 300, 100, true, {900, 100, 1200, 300}, true, wa, 1024, 768, 724, 150},
        {"clamp top", 200, 300, true, {100, -300, 300, -100}, true, wa, 1024, 768, 100, 0},
        {"clamp bottom", 200, 300, true, {100, 700, 300, 900}, true, wa, 1024, 768, 100, 440},
        {"work area offset", 200, 100, true, {0, 0, 100, 50}, true, {40, 30, 1024, 768}, 1024, 768, 40, 30},
        // Larger than the area: the left edge is tried first, then the right.
        {"larger than area, owner at left", 1200, 900, true, {0, 0, 1024, 740}, true, wa, 1024, 768, 0, 0},
        {"larger than area, owner inside", 1200, 900, true, {500, 400, 700, 500}, true, wa, 1024, 768, -176, -160},
        {"no work area: whole screen", 300, 100, true, {900, 700, 1200, 800}, false, {}, 1024, 768, 724, 668},
        {"no owner: centred on the area", 200, 100, false, {}, true, wa, 1024, 768, 412, 320},
        {"no owner, no work area", 200, 100, false, {}, false, {}, 800, 600, 300, 250},
    };
    for (const PlaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        // No row expects this value, so a coordinate left unwritten fails the test.
        long x = -9999, y = -9999;
        center_position(c.w, c.h, c.has_owner ? &c.owner : nullptr, c.has_area ? &c.area : nullptr,
                        c.screen_w, c.screen_h, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

}  // namespace
