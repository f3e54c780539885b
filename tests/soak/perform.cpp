/*
 * Carries out one Action, either as pointer and key input through the XSide or as a request to the
 * Agent. Pointer cases move to the target before they press, so the press lands on it. Pause
 * follows a Sync, so that the input sent so far is out before the time passes; Wait is used where
 * the program needs time to react, as when a menu opens. The meaning of fields such as Sym, Text
 * and B depends on the action's kind, so a change to one case must match how that kind is filled
 * in.
 */
#include "soak/perform.h"

#include <X11/keysym.h>

#include <algorithm>
#include <sstream>

namespace morlaine::soak {

// The first match wins when several controls share role and name. The pointer leads into
// l.Controls, so it must not outlive the layout; nullptr means no match.
const Control *Find(const Layout &l, const std::string &role, const std::string &name) {
    for (const Control &c : l.Controls)
        if (c.Role == role && c.Name == name)
            return &c;
    return nullptr;
}

void Perform(XSide &x, Agent &agent, const Layout &l, ::Window main, const Action &a,
             std::ostream &log) {
    RealInput &in = x.Input();
    switch (a.K) {
    case Kind::Click:
        in.MoveTo(a.X, a.Y);
        in.Press(static_cast<unsigned>(a.B));
        in.Release(static_cast<unsigned>(a.B));
        break;
    case Kind::MenuAbout:
        in.MoveTo(a.X, a.Y);
        in.Press(1);
        in.Release(1);
        // The menu has to be open before the keys arrive: Down then moves to its item and Return
        // picks it.
        x.Wait(150);
        in.Key(XK_Down);
        in.Key(XK_Return);
        break;
    case Kind::Drag: {
        in.MoveTo(a.X, a.Y);
        in.Press(static_cast<unsigned>(a.B));
        in.Sync();
        // At least one step, as the loop divides by it and must reach the drag's end.
        const int steps = std::max(1, a.Steps);
        int doneX = 0, doneY = 0;
        for (int i = 1; i <= steps; ++i) {
            // Each target is worked out from the whole distance, so rounding does not add up and
            // the last step lands exactly on Dx, Dy. With Dx 10 and 4 steps, tx is 2, 5, 7, 10,
            // and the relative moves are 2, 3, 2, 3.
            const int tx = a.Dx * i / steps, ty = a.Dy * i / steps;
            if (a.RelativeMoves)
                in.MoveBy(tx - doneX, ty - doneY);
            else
                in.MoveTo(a.X + tx, a.Y + ty);
            doneX = tx, doneY = ty;
            in.Sync();
            if (a.GapMs)
                Pause(a.GapMs);
        }
        in.Release(static_cast<unsigned>(a.B));
        break;
    }
    case Kind::TwicePress:
        in.MoveTo(a.X, a.Y);
        in.Press(static_cast<unsigned>(a.B));
        in.Release(static_cast<unsigned>(a.B));
        in.Sync();
        // A short gap, so that the second press follows quickly on the first; it is then held
        // through the ten moves below.
        Pause(40);
        in.Press(static_cast<unsigned>(a.B));
        for (int i = 1; i <= 10; ++i) {
            in.MoveTo(a.X + a.Dx * i / 10, a.Y + a.Dy * i / 10);
            in.Sync();
            Pause(3);
        }
        in.Release(static_cast<unsigned>(a.B));
        break;
    case Kind::Type:
        in.MoveTo(a.X, a.Y);
        in.Press(1);
        in.Release(1);
        // Selects what the field holds, so that the typed text replaces it.
        in.Chord(XK_Control_L, XK_a);
        // The unsigned type keeps bytes above 127 positive: 0xE9 becomes keysym 233, not a
        // sign-extended value.
        for (unsigned char c : a.Text) // Latin-1 keysyms are the characters themselves
            in.Key(static_cast<KeySym>(c));
        break;
    case Kind::Key: {
        const KeySym sym = XStringToKeysym(a.Sym.c_str());
        // A name X does not know sends no key at all.
        if (sym != NoSymbol)
            in.Key(sym, a.Shift != 0);
        break;
    }
    case Kind::Resize:
        x.Resize(main, a.W, a.H);
        break;
    case Kind::HideInDrag:
        in.MoveTo(a.X, a.Y);
        in.Press(static_cast<unsigned>(a.B));
        in.Sync();
        Pause(10);
        in.MoveTo(a.X + a.Dx, a.Y + a.Dy);
        in.Sync();
        Pause(20);
        // The window goes away with the button still down, and the release comes while it is
        // hidden. The moves after it is mapped again are made with no button held.
        in.Unmap(main);
        in.Sync();
        Pause(30);
        in.Release(static_cast<unsigned>(a.B));
        in.Map(main);
        in.Sync();
        Pause(50);
        for (int i = 1; i <= 5; ++i) {
            in.MoveTo(a.X + a.Dx - 10 * i, a.Y + a.Dy - 10 * i);
            in.Sync();
            Pause(5);
        }
        break;
    case Kind::CloseDialog:
        break; // done by the caller, which knows the program's windows
    case Kind::Paste:
        // The click gives the box the focus (and may take the primary selection); the
        // selections are set after it, as the paste is to find them.
        in.MoveTo(a.X, a.Y);
        in.Press(1);
        in.Release(1);
        x.Wait(30);
        x.SetSelections(a.Selection, a.Text);
        if (a.Sym == "ctrl-v") {
            in.Chord(XK_Control_L, XK_v);
        } else if (a.Sym == "shift-insert") {
            in.Chord(XK_Shift_L, XK_Insert);
        } else {
            // Any other Sym pastes with the middle button, which by X custom takes the primary
            // selection.
            in.Press(2);
            in.Release(2);
        }
        break;
    case Kind::EditKey:
        in.MoveTo(a.X, a.Y);
        in.Press(1);
        in.Release(1);
        // The capital letters stand for chords with Shift; other names go with Control alone.
        if (a.Sym == "Z")
            in.Chord(XK_Control_L, XK_Shift_L, XK_z);
        else if (a.Sym == "C")
            in.Chord(XK_Control_L, XK_Shift_L, XK_c);
        else
            in.Chord(XK_Control_L, XStringToKeysym(a.Sym.c_str()));
        break;
    case Kind::Context:
        in.MoveTo(a.X, a.Y);
        in.Press(3);
        in.Release(3);
        // Gives the menu time to open, so that Escape closes it.
        x.Wait(150);
        in.Key(XK_Escape);
        break;
    case Kind::MenuKeys: {
        std::istringstream keys(a.Sym);
        // "Alt+h,Down,Escape" becomes the chord Alt+h, then two plain keys. The wait after each
        // lets the menus follow before the next.
        for (std::string key; std::getline(keys, key, ',');) {
            if (key.rfind("Alt+", 0) == 0)
                in.Chord(XK_Alt_L, XStringToKeysym(key.substr(4).c_str()));
            else
                in.Key(XStringToKeysym(key.c_str()));
            x.Wait(80);
        }
        break;
    }
    case Kind::Accessible:
        // The control is looked up afresh, so its actions may differ from those the choice was
        // made from; the remainder keeps the index in range. With two actions, B 3 performs action
        // 1.
        if (const Control *c = Find(l, a.Sym, a.Text); c && !c->Actions.empty())
            agent.Act(c->Index, a.B % static_cast<int>(c->Actions.size()));
        else
            log << "# no " << a.Sym << " \"" << a.Text << "\" with actions showing\n";
        break;
    case Kind::AboutTwice:
        if (const Control *about = Find(l, "push_button", "About")) {
            // Both requests use the index found before the first; the layout is not read again in
            // between.
            agent.Act(about->Index, 0);
            x.Wait(400);
            agent.Act(about->Index, 0);
        }
        break;
    }
    // Covers the cases that end without a Sync of their own.
    in.Sync();
}

} // namespace morlaine::soak
