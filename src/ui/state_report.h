// The program's switches as a test sees them from outside: when the environment names a
// file descriptor in MORLAINE_STATE_FD (a socket or pipe end the starting process passed
// on), every line read from it is answered on it, from the event loop, by one line
//   bands=B lighting=L faces=F wires=W dynamic=D down_T=.. down_L=.. down_F=.. down_W=..
//   down_FW=.. down_D=.. axes=X down_A=.. points=N
// with each value 0 or 1: the plot state's flags that the toolbar switches stand for, then
// whether each switch's button is down (T, L, F, W, F+W and "Dynamic change"), then the
// axes' flag and whether A is down; then the grid's points ((Xsegs + 1) x (Ysegs + 1)),
// which the memory the frame holds follows; built with
// the address sanitizer, then heap_kib=N, the heap in use in KiB. An
// answer follows every event handled before the request was read. Without the variable
// nothing is set up. The soak (tests/soak) compares these with the announced switch states.
#pragma once

namespace morlaine {

class TMainForm;

// Sets up the answers for the form's lifetime when MORLAINE_STATE_FD names a descriptor.
void ReportStateOnRequest(TMainForm &form);

} // namespace morlaine
