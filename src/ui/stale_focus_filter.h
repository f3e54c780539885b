// Assistive technology's view of a refused exit.
//
// The toolkit announces a focus move to assistive technology after making it. When an exit
// is refused inside that move, the control taking the focus back is announced first, and
// then the toolkit still announces the control the move was heading for, which never got
// the focus. Armed by the refusal until the event loop runs again, the filter drops that
// one announcement: a focus event naming a control other than the one holding the focus.
#pragma once

namespace morlaine {

// Drops the stale focus announcement of the focus move now under way; disarms itself when
// the event loop runs again. Arming it twice arms it once.
void ArmStaleFocusFilter();

} // namespace morlaine
