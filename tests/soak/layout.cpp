/*
 * Turns the flat list of controls read from the accessibility tree into a Layout that the storm
 * can aim by. Controls are matched by exact name and role, the view by its shape and what lies
 * within it. Each search that fails adds its text to Missing, so one pass reports them all, and
 * Found is set last from that text. The switch table is separate: it works out from the program's
 * reported flags which toolbar switches should be down.
 */
#include "soak/layout.h"

#include <algorithm>
#include <cstring>

namespace morlaine::soak {

// The -1 for an absent flag equals neither 0 nor 1, so a switch whose flag is not reported counts
// as up.
int Flag(const std::map<std::string, int> &flags, const char *name) {
    const auto it = flags.find(name);
    return it == flags.end() ? -1 : it->second;
}
// F, W and FW exclude one another: faces=1 with wires=1 is FW alone, and with both 0 none of the
// three is down.
const std::array<Switch, 7> kSwitches = {{
    {"T", "T", [](const auto &f) { return Flag(f, "bands") == 1; }},
    {"L", "L", [](const auto &f) { return Flag(f, "lighting") == 1; }},
    {"F", "F", [](const auto &f) { return Flag(f, "faces") == 1 && Flag(f, "wires") == 0; }},
    {"W", "W", [](const auto &f) { return Flag(f, "faces") == 0 && Flag(f, "wires") == 1; }},
    {"FW", "FW", [](const auto &f) { return Flag(f, "faces") == 1 && Flag(f, "wires") == 1; }},
    {"Axes", "A", [](const auto &f) { return Flag(f, "axes") == 1; }},
    {"Dynamic change", "D", [](const auto &f) { return Flag(f, "dynamic") == 1; }},
}};

bool IsText(const Control &c) {
    return c.Role == "text" || c.Role == "entry";
}
bool IsButton(const Control &c) {
    return c.Role == "push_button" || c.Role == "check_box" || c.Role == "toggle_button" ||
           c.Role == "radio_button";
}

Layout FindLayout(const Rect &win, std::vector<Control> controls) {
    Layout l;
    l.Win = win;
    l.Controls = std::move(controls);
    // Only a single match of nonzero size counts. With none, the index returned is
    // Controls.size(), one past the end, so the indices may be used only when Found is true.
    const auto one = [&l](const std::string &name, auto role, const char *what) -> size_t {
        size_t found = l.Controls.size();
        int count = 0;
        for (size_t i = 0; i < l.Controls.size(); ++i)
            if (l.Controls[i].Name == name && role(l.Controls[i]) && l.Controls[i].R.W > 0 &&
                l.Controls[i].R.H > 0)
                found = i, ++count;
        if (count != 1)
            l.Missing += std::string(l.Missing.empty() ? "" : ", ") + what + " \"" + name +
                         "\" (found " + std::to_string(count) + ")";
        return found;
    };
    for (const char *name : kFieldNames)
        l.Fields.push_back(one(name, IsText, "field"));
    l.Formula = one(kFormulaName, IsText, "formula box");
    for (const char *name : kButtonNames) {
        // The draw-method button's caption is the method in use.
        const bool method = std::strcmp(name, kMethodButton) == 0;
        l.Buttons.push_back(method && l.Named("1", IsButton) != nullptr
                                ? one("1", IsButton, "toolbar button")
                                : one(name, IsButton, "toolbar button"));
    }
    l.Help = one(
        kHelpMenu, [](const Control &c) { return c.Role == "menu_item"; }, "menu");
    bool menuBar = false;
    for (const Control &c : l.Controls)
        if (c.Role == "menu_bar" && !menuBar)
            l.MenuBar = c.R, menuBar = true;
    if (!menuBar)
        l.Missing += std::string(l.Missing.empty() ? "" : ", ") + "the menu bar";
    // The view: the largest unnamed filler that holds no named control within it.
    bool view = false;
    // A filler around the toolbar or the fields may be larger than the view, but it holds named
    // controls and so drops out. Of equal areas the first stays.
    for (const Control &c : l.Controls) {
        if (c.Role != "filler" || !c.Name.empty() || c.R.W <= 0 || c.R.H <= 0)
            continue;
        const bool holds = std::any_of(l.Controls.begin(), l.Controls.end(), [&](auto &o) {
            // Both corners must lie inside; the -1 gives the last pixel: X 10 and W 20 end at 29.
            return !o.Name.empty() && c.R.Contains(o.R.X, o.R.Y) &&
                   c.R.Contains(o.R.X + o.R.W - 1, o.R.Y + o.R.H - 1);
        });
        if (!holds && (!view || c.R.W * c.R.H > l.View.W * l.View.H))
            l.View = c.R, view = true;
    }
    if (!view)
        l.Missing += std::string(l.Missing.empty() ? "" : ", ") + "the view";
    l.Found = l.Missing.empty();
    return l;
}

} // namespace morlaine::soak
