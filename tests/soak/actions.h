// The soak's actions: what is logged and replayed. Coordinates are absolute screen pixels;
// the pointer may be asked to go past the screen's edges (the server keeps it inside).
#pragma once

#include <array>
#include <optional>
#include <string>

namespace morlaine::soak {

enum class Kind {
    Click,       // b x y
    Drag,        // b x y dx dy steps gap_ms relative
    TwicePress,  // b x y dx dy: a click, then at once a press and a drag
    Type,        // x y text: click there, select all, type text (hex in the log)
    Key,         // keysym [shift]
    Resize,      // w h
    HideInDrag,  // b x y dx dy: press, move, unmap the window, release, map, hover
    CloseDialog, // close every other top-level window of the program
    MenuAbout,   // x y: open the Help menu there, then its item by the keyboard
    Paste,       // way clip x y text: click there, set both selections, paste
    EditKey,     // letter x y: click there, then Ctrl+letter (Z: Ctrl+Shift+Z)
    Context,     // x y: right click there, then Escape
    MenuKeys,    // keys: the menu bar by keyboard ("F10,Down,Escape")
    Accessible,  // role name k: accessible action k of the control of that role and name
    AboutTwice,  // the About button's accessible action, and again while About is open
};

// What the clipboard and the primary selection hold when a paste action is sent.
enum class Clip { Empty, Text, Data, Gone };
inline constexpr std::array<const char *, 4> kClipNames = {"empty", "text", "data", "gone"};
// The ways text is pasted: into the control with the keyboard focus, or at the pointer.
inline constexpr std::array<const char *, 3> kPasteWays = {"ctrl-v", "shift-insert", "middle"};

struct Action {
    Kind K = Kind::Click;
    int B = 1, X = 0, Y = 0, Dx = 0, Dy = 0, Steps = 1, GapMs = 0, RelativeMoves = 0;
    int W = 0, H = 0, Shift = 0;
    Clip Selection = Clip::Empty;
    std::string Text;  // Type, Paste: the text; Accessible: the control's name
    std::string Sym;   // Key: keysym; EditKey: letter; MenuKeys: keys; Paste: way;
                       // Accessible: role
    std::string Label; // what was aimed at, for the reader of the log
};

// The bytes of s as hex digits, "-" for none: a text that is one word in the log.
std::string Hex(const std::string &s);
// The bytes that Hex wrote.
std::string Unhex(const std::string &h);
// s with every byte outside printable ASCII shown as "?".
std::string Printable(const std::string &s);
// An action as the log writes it, after "A <number> ".
std::string Format(const Action &a);
// The action of a log line "A <number> <kind> <args...> [# comment]"; nullopt for any other line.
std::optional<Action> Parse(const std::string &line);

} // namespace morlaine::soak
