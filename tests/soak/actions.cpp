/*
 * Turns soak actions into one-line log text and back, so a logged run can be replayed. Format
 * writes a kind word and then that kind's fields separated by single spaces; Parse picks a branch
 * by the same word and reads the fields in the same order, so the two must change together. Free
 * text passes through Hex and Unhex to stay one word, while Sym is written bare and so has to be a
 * non-empty word without blanks or '#'. Label is not written by Format, so it does not survive the
 * round trip.
 */
#include "soak/actions.h"

#include <algorithm>
#include <sstream>

namespace morlaine::soak {

std::string Hex(const std::string &s) {
    // c is unsigned so that bytes above 127 still index the table: 0xE9 gives 14 and 9, hence
    // "e9".
    static const char *digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    // An empty field would vanish between the blanks, and Parse would then take the next field as
    // the text.
    return out.empty() ? "-" : out;
}

std::string Unhex(const std::string &h) {
    std::string out;
    if (h == "-")
        return out;
    // Two digits make one byte: "417a" gives 0x41 and 0x7a, which is "Az".
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
    return out;
}

std::string Printable(const std::string &s) {
    std::string out;
    for (unsigned char c : s)
        out += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
    return out;
}

std::string Format(const Action &a) {
    std::ostringstream o;
    switch (a.K) {
    case Kind::Click:
        o << "click " << a.B << ' ' << a.X << ' ' << a.Y;
        break;
    case Kind::Drag:
        o << "drag " << a.B << ' ' << a.X << ' ' << a.Y << ' ' << a.Dx << ' ' << a.Dy << ' '
          << a.Steps << ' ' << a.GapMs << ' ' << a.RelativeMoves;
        break;
    case Kind::TwicePress:
        o << "twice " << a.B << ' ' << a.X << ' ' << a.Y << ' ' << a.Dx << ' ' << a.Dy;
        break;
    case Kind::Type:
        o << "type " << a.X << ' ' << a.Y << ' ' << Hex(a.Text);
        break;
    case Kind::Key:
        o << "key " << a.Sym << ' ' << a.Shift;
        break;
    case Kind::Resize:
        o << "resize " << a.W << ' ' << a.H;
        break;
    case Kind::HideInDrag:
        o << "hide-in-drag " << a.B << ' ' << a.X << ' ' << a.Y << ' ' << a.Dx << ' ' << a.Dy;
        break;
    case Kind::CloseDialog:
        o << "close-dialog";
        break;
    case Kind::MenuAbout:
        o << "menu-about " << a.X << ' ' << a.Y;
        break;
    case Kind::Paste:
        // The clip is logged by name, with the enum value as index: kClipNames must keep the order
        // of Clip.
        o << "paste " << a.Sym << ' ' << kClipNames[static_cast<size_t>(a.Selection)] << ' ' << a.X
          << ' ' << a.Y << ' ' << Hex(a.Text);
        break;
    case Kind::EditKey:
        o << "edit-key " << a.Sym << ' ' << a.X << ' ' << a.Y;
        break;
    case Kind::Context:
        o << "context " << a.X << ' ' << a.Y;
        break;
    case Kind::MenuKeys:
        o << "menu-keys " << a.Sym;
        break;
    case Kind::Accessible:
        o << "accessible " << a.Sym << ' ' << Hex(a.Text) << ' ' << a.B;
        break;
    case Kind::AboutTwice:
        o << "about-twice";
        break;
    }
    return o.str();
}

std::optional<Action> Parse(const std::string &line) {
    // "A <n> <kind> <args...> [# comment]"
    std::istringstream in(line.substr(0, line.find('#')));
    std::string tag, kind;
    long n = 0;
    // The number must be there and be numeric, but it is not kept in the action.
    if (!(in >> tag >> n >> kind) || tag != "A")
        return std::nullopt;
    Action a;
    std::string h;
    if (kind == "click") {
        a.K = Kind::Click;
        in >> a.B >> a.X >> a.Y;
    } else if (kind == "drag") {
        a.K = Kind::Drag;
        in >> a.B >> a.X >> a.Y >> a.Dx >> a.Dy >> a.Steps >> a.GapMs >> a.RelativeMoves;
    } else if (kind == "twice") {
        a.K = Kind::TwicePress;
        in >> a.B >> a.X >> a.Y >> a.Dx >> a.Dy;
    } else if (kind == "type") {
        a.K = Kind::Type;
        in >> a.X >> a.Y >> h;
        a.Text = Unhex(h);
    } else if (kind == "key") {
        a.K = Kind::Key;
        in >> a.Sym >> a.Shift;
    } else if (kind == "resize") {
        a.K = Kind::Resize;
        in >> a.W >> a.H;
    } else if (kind == "hide-in-drag") {
        a.K = Kind::HideInDrag;
        in >> a.B >> a.X >> a.Y >> a.Dx >> a.Dy;
    } else if (kind == "close-dialog") {
        a.K = Kind::CloseDialog;
    } else if (kind == "menu-about") {
        a.K = Kind::MenuAbout;
        in >> a.X >> a.Y;
    } else if (kind == "paste") {
        a.K = Kind::Paste;
        std::string clip;
        in >> a.Sym >> clip >> a.X >> a.Y >> h;
        a.Text = Unhex(h);
        const auto it = std::find(kClipNames.begin(), kClipNames.end(), clip);
        if (it == kClipNames.end())
            return std::nullopt;
        // The position in kClipNames is the enum value: "data" is found at 2, which is Clip::Data.
        a.Selection = static_cast<Clip>(it - kClipNames.begin());
    } else if (kind == "edit-key") {
        a.K = Kind::EditKey;
        in >> a.Sym >> a.X >> a.Y;
    } else if (kind == "context") {
        a.K = Kind::Context;
        in >> a.X >> a.Y;
    } else if (kind == "menu-keys") {
        a.K = Kind::MenuKeys;
        in >> a.Sym;
    } else if (kind == "accessible") {
        a.K = Kind::Accessible;
        in >> a.Sym >> h >> a.B;
        a.Text = Unhex(h);
    } else if (kind == "about-twice") {
        a.K = Kind::AboutTwice;
    } else {
        return std::nullopt;
    }
    // One check covers the reads of every branch: a missing or non-numeric field sets the fail
    // state. Reaching the end of the line with the last field sets only eof, so a complete line
    // passes.
    if (in.fail())
        return std::nullopt;
    return a;
}

} // namespace morlaine::soak
