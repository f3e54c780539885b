// The window's layout, as the accessibility tree gives it: controls by name and role.
#pragma once

#include "soak/agent.h"

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace morlaine::soak {

// The fields by their labels, the toolbar by its buttons' names.
inline constexpr std::array<const char *, 17> kFieldNames = {
    "Xmin", "Xmax", "Ymin", "Ymax", "Zmin", "Zmax", "Zscale", "XnbrSegs", "YnbrSegs",
    "U",    "V",    "W",    "T",    "A",    "B",    "C",      "D"};
inline constexpr const char *kFormulaName = "F(x,y)=";
inline constexpr std::array<const char *, 10> kButtonNames = {
    "About", "T", "L", "F", "W", "FW", "0", "X", "Axes", "Dynamic change"};
// The draw-method button, named by its caption: "0", or "1" once the method has changed.
inline constexpr const char *kMethodButton = "0";
// The menu bar item that opens Help, and the one item no action may trigger: it ends the
// program.
inline constexpr const char *kHelpMenu = "Help";
inline constexpr const char *kQuitItem = "Quit";

// A toolbar switch and the program's flags that say whether it is down.
struct Switch {
    const char *Name;
    const char *Key; // of the button's state in the program's report: down_<Key>
    bool (*Down)(const std::map<std::string, int> &flags);
};
// The value of a flag of the program's state report, -1 when the report has none.
int Flag(const std::map<std::string, int> &flags, const char *name);
// The toolbar's switches, each with the flags that say it is down.
extern const std::array<Switch, 7> kSwitches;

// Whether a control takes text, and whether it is a button.
bool IsText(const Control &c);
bool IsButton(const Control &c);

struct Layout {
    Rect Win, View, MenuBar;
    std::vector<Control> Controls;
    std::vector<size_t> Fields;  // into Controls, in kFieldNames order
    std::vector<size_t> Buttons; // in kButtonNames order
    size_t Formula = 0, Help = 0;
    std::string Missing; // the controls not found, for the finding
    bool Found = false;

    const Control *Named(const char *name, bool (*role)(const Control &)) const {
        for (const Control &c : Controls)
            if (c.Name == name && role(c))
                return &c;
        return nullptr;
    }
    const Control &Button(const char *name) const {
        for (size_t i = 0; i < kButtonNames.size(); ++i)
            if (std::strcmp(kButtonNames[i], name) == 0)
                return Controls[Buttons[i]];
        return Controls.front();
    }
};

// Finds every control the storm aims at; those not found, or found twice, are named in
// Missing.
Layout FindLayout(const Rect &win, std::vector<Control> controls);

} // namespace morlaine::soak
