// A DialogView over plain maps for the card module tests: checks, texts,
// enabled states, list contents and selections by control, so a test sets
// what the user would and reads back what the dialog showed.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "cards/card_dialog.h"

struct FakeControls {
    std::map<int, int> checks;
    std::map<int, std::string> texts;
    std::map<int, int> enabled;
    std::map<int, std::vector<BindingChoice>> lists;
    std::map<int, int> list_index;
    std::map<int, int> shown;
    std::map<int, int> limits;
};

namespace fake_view {
inline FakeControls &fc(void *h) { return *static_cast<FakeControls *>(h); }
inline int get_check(void *h, int ctrl) { return fc(h).checks[ctrl]; }
inline void set_check(void *h, int ctrl, int on) { fc(h).checks[ctrl] = on; }
inline void fill_list(void *h, int ctrl, const BindingChoice *c, int n)
{
    fc(h).lists[ctrl].assign(c, c + n);
    fc(h).list_index[ctrl] = -1;
}
inline int get_list_index(void *h, int ctrl) { return fc(h).list_index.count(ctrl) ? fc(h).list_index[ctrl] : -1; }
inline void set_list_index(void *h, int ctrl, int i) { fc(h).list_index[ctrl] = i; }
inline void get_text(void *h, int ctrl, char *b, int size)
{
    snprintf(b, static_cast<size_t>(size), "%s", fc(h).texts[ctrl].c_str());
}
inline void set_text(void *h, int ctrl, const char *t) { fc(h).texts[ctrl] = t; }
inline void enable(void *h, int ctrl, int on) { fc(h).enabled[ctrl] = on; }
inline void show(void *h, int ctrl, int on) { fc(h).shown[ctrl] = on; }
inline void limit_text(void *h, int ctrl, int n) { fc(h).limits[ctrl] = n; }
}  // namespace fake_view

inline DialogView fake_dialog_view(FakeControls *controls)
{
    using namespace fake_view;
    return {controls, get_check, set_check, fill_list, get_list_index, set_list_index, get_text, set_text, enable,
            nullptr};
}

// Checks the chosen control of a radio group and clears the others.
inline void choose(FakeControls &c, std::initializer_list<int> group, int chosen)
{
    for (int ctrl : group)
        c.checks[ctrl] = ctrl == chosen;
}
