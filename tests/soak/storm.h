// The storm: the seeded choice of the next action, aimed at the window's layout.
#pragma once

#include "soak/actions.h"
#include "soak/layout.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace morlaine::soak {

class Storm {
public:
    Storm(uint64_t seed, int screenW, int screenH)
        : rng_(seed), screenW_(screenW), screenH_(screenH) {}

    Action Next(const Layout &l) {
        Action a;
        const int pick = Uniform(0, 99);
        if (pick < 16) { // a drag on the view, any button, sometimes past the screen edges
            a.K = Kind::Drag;
            a.B = Uniform(1, 3);
            PointIn(l.View, a);
            const bool far = Uniform(0, 4) == 0;
            a.Dx = Uniform(far ? -3000 : -300, far ? 3000 : 300);
            a.Dy = Uniform(far ? -3000 : -300, far ? 3000 : 300);
            a.Steps = Uniform(1, 40);
            a.GapMs = Uniform(0, 12);
            a.RelativeMoves = Uniform(0, 1);
            a.Label = "view";
        } else if (pick < 28) { // a drag on a field
            const Control &f = Field(l);
            a.K = Kind::Drag;
            a.B = Uniform(1, 3);
            PointIn(f.R, a);
            const bool far = Uniform(0, 5) == 0;
            a.Dx = Uniform(-40, 40);
            a.Dy = Uniform(far ? -2500 : -200, far ? 2500 : 200);
            a.Steps = Uniform(1, 30);
            a.GapMs = Uniform(0, 10);
            a.RelativeMoves = Uniform(0, 1);
            a.Label = f.Name;
        } else if (pick < 33) { // a quick second press that drags, on a field or the view
            a.K = Kind::TwicePress;
            a.B = Uniform(1, 3);
            if (Uniform(0, 1)) {
                const Control &f = Field(l);
                a.X = f.CX(), a.Y = f.CY();
                a.Label = f.Name;
            } else {
                PointIn(l.View, a);
                a.Label = "view";
            }
            a.Dx = Uniform(-60, 60);
            a.Dy = Uniform(-120, 120);
        } else if (pick < 41) { // typing into a field
            const Control &f = Field(l);
            a.K = Kind::Type;
            a.X = f.CX(), a.Y = f.CY();
            a.Text = FieldText();
            a.Label = f.Name;
        } else if (pick < 45) { // typing into the formula box
            a.K = Kind::Type;
            PointIn(l.Controls[l.Formula].R, a);
            a.Text = FormulaText();
            a.Label = "formula";
        } else if (pick < 48) { // a key where the focus is: Enter moves along, Tab, Escape
            static const char *keys[] = {"Return", "Tab", "Escape", "BackSpace",
                                         "Delete", "Up",  "Down"};
            a.K = Kind::Key;
            a.Sym = keys[Uniform(0, std::size(keys) - 1)];
            a.Shift = Uniform(0, 3) == 0;
        } else if (pick < 56) { // a toolbar button (About and z-fit included)
            const Control &b = l.Controls[l.Buttons[Index(l.Buttons.size())]];
            a.K = Kind::Click;
            a.B = Uniform(0, 5) == 0 ? Uniform(2, 3) : 1;
            PointIn(b.R, a);
            a.Label = b.Name;
        } else if (pick < 59) { // a click anywhere below the menu bar
            a.K = Kind::Click;
            a.B = Uniform(1, 3);
            const int top = l.MenuBar.Y + l.MenuBar.H;
            a.X = Uniform(l.Win.X, l.Win.X + l.Win.W - 1);
            a.Y = Uniform(top, std::max(top, l.Win.Y + l.Win.H - 1));
            a.Label = "anywhere";
        } else if (pick < 61) {
            a.K = Kind::CloseDialog;
        } else if (pick < 64) { // the window resized, sometimes to its smallest
            a.K = Kind::Resize;
            a.W = Uniform(0, 6) == 0 ? Uniform(50, 400) : Uniform(500, screenW_);
            a.H = Uniform(0, 6) == 0 ? Uniform(50, 400) : Uniform(400, screenH_);
        } else if (pick < 65) { // the window hidden in the middle of a drag
            a.K = Kind::HideInDrag;
            a.B = Uniform(1, 3);
            if (Uniform(0, 1)) {
                PointIn(l.View, a);
                a.Label = "view";
            } else {
                const Control &f = Field(l);
                a.X = f.CX(), a.Y = f.CY();
                a.Label = f.Name;
            }
            a.Dx = Uniform(-80, 80);
            a.Dy = Uniform(-80, 80);
        } else if (pick < 66) { // About from the menu: Help, then its one item
            const Control &help = l.Controls[l.Help];
            a.K = Kind::MenuAbout;
            a.X = help.CX(), a.Y = help.CY();
            a.Label = "Help menu";
        } else if (pick < 76) { // a paste into a text box, every way, every selection state
            const Control &c = Uniform(0, 1) ? l.Controls[l.Formula] : Field(l);
            a.K = Kind::Paste;
            a.Sym = kPasteWays[Index(kPasteWays.size())];
            a.Selection = static_cast<Clip>(Uniform(0, kClipNames.size() - 1));
            PointIn(c.R, a);
            if (a.Selection == Clip::Text)
                a.Text = Uniform(0, 1) ? FormulaText() : FieldText();
            if (a.Selection == Clip::Text && Uniform(0, 3) == 0)
                a.Text += "\n" + FormulaText(); // a line break comes in by pasting
            a.Label = c.Name;
        } else if (pick < 81) { // an editing chord in a text box
            // Z is Ctrl+Shift+Z, the toolkit's redo here (Ctrl+Y is that of other systems);
            // C is Ctrl+Shift+C, Copy picture.
            static const char *letters[] = {"a", "z", "y", "Z", "x", "c", "C"};
            const Control &c = Uniform(0, 1) ? l.Controls[l.Formula] : Field(l);
            a.K = Kind::EditKey;
            a.Sym = letters[Uniform(0, std::size(letters) - 1)];
            PointIn(c.R, a);
            a.Label = c.Name;
        } else if (pick < 85) { // a context menu on any control, then Escape
            const Control &c = AnyControl(l);
            a.K = Kind::Context;
            PointIn(c.R, a);
            a.Label = c.Role + " " + c.Name;
        } else if (pick < 88) { // the menu bar by keyboard; Return only on Help's own item
            static const char *keys[] = {
                "F10,Escape", "F10,Right,Escape", "F10,Down,Escape,Escape", "F10,Down,Return",
                "Alt+h,Escape", "Alt+h,Down,Escape,Escape", "Alt+h,Return", "F10,F10,Escape",
                // The view's keys, which the menu bar's Alt must leave alone.
                "Alt+Left,Alt+Up,Alt+Prior", "Alt+Right,Alt+Down,Alt+Next,Alt+h,Escape"};
            a.K = Kind::MenuKeys;
            a.Sym = keys[Uniform(0, std::size(keys) - 1)];
        } else if (pick < 98) { // an accessible action; the switches' half the time
            const Control &c = Uniform(0, 1) ? l.Button(kSwitches[Index(kSwitches.size())].Name)
                                             : ActionControl(l);
            a.K = Kind::Accessible;
            a.Sym = c.Role;
            a.Text = c.Name;
            a.B = c.Actions.empty() ? 0 : Uniform(0, static_cast<long>(c.Actions.size()) - 1);
            a.Label = c.Actions.empty() ? "-" : c.Actions[static_cast<size_t>(a.B)];
        } else {
            a.K = Kind::AboutTwice;
        }
        return a;
    }

private:
    int Uniform(long lo, long hi) {
        return static_cast<int>(std::uniform_int_distribution<long>(lo, hi)(rng_));
    }
    size_t Index(size_t count) {
        return static_cast<size_t>(Uniform(0, static_cast<long>(count) - 1));
    }
    void PointIn(const Rect &r, Action &a) {
        a.X = r.X + Uniform(0, std::max(0, r.W - 1));
        a.Y = r.Y + Uniform(0, std::max(0, r.H - 1));
    }
    const Control &Field(const Layout &l) { return l.Controls[l.Fields[Index(l.Fields.size())]]; }
    // Any control with a name, or the view; never the item that ends the program.
    const Control &AnyControl(const Layout &l) {
        std::vector<size_t> candidates;
        for (size_t i = 0; i < l.Controls.size(); ++i)
            if (l.Controls[i].R.W > 0 && l.Controls[i].R.H > 0 && l.Controls[i].Name != kQuitItem &&
                (!l.Controls[i].Name.empty() || l.Controls[i].R == l.View))
                candidates.push_back(i);
        return l.Controls[candidates.empty() ? l.Formula : candidates[Index(candidates.size())]];
    }
    const Control &ActionControl(const Layout &l) {
        std::vector<size_t> candidates;
        for (size_t i = 0; i < l.Controls.size(); ++i)
            if (!l.Controls[i].Actions.empty() && l.Controls[i].Name != kQuitItem)
                candidates.push_back(i);
        return l.Controls[candidates.empty() ? l.Formula : candidates[Index(candidates.size())]];
    }
    std::string Garbage(int maxLen) {
        static const std::string chars = "0123456789+-.eE ,;:!?*/^()[]{}<>=_xyzuvwtabcdXYZ"
                                         "%$#@&|~'\"\\`abcdefghijklmnopqrstuvwxyz";
        std::string s;
        const int n = Uniform(0, maxLen);
        for (int i = 0; i < n; ++i)
            s += chars[static_cast<size_t>(Uniform(0, static_cast<long>(chars.size()) - 1))];
        return s;
    }
    std::string FieldText() {
        static const char *values[] = {"0",     "1",      "-1",   "1e400", "-1e400", "1e-400",
                                       "10",    "1023",   "1024", "9",     "-0",     "nan",
                                       "+Inf",  "  -Inf", "Nan",  "3.5",   "1e30",   "-1e30",
                                       "0.001", "2",      "100",  "5.5e3", "",       "  7  "};
        switch (Uniform(0, 3)) {
        case 0:
            return Garbage(12);
        default:
            return values[Uniform(0, std::size(values) - 1)];
        }
    }
    std::string FormulaText() {
        static const char *formulas[] = {
            "sin(x)*cos(y)", "x*y",         "1/0",     "sqrt(-1)", "x^y^x",  "exp(x*y)",
            "u*sin(r)",      "(((((x",      "x+",      "",         "log(x)", "theta*r",
            "atan2(y,x)",    "1e308*1e308", "a+b+c+d", "abs(x)-y", "x/y",    "tan(x*y)"};
        if (Uniform(0, 2) == 0)
            return Garbage(60);
        return formulas[Uniform(0, std::size(formulas) - 1)];
    }

    std::mt19937_64 rng_;
    int screenW_, screenH_;
};

} // namespace morlaine::soak
