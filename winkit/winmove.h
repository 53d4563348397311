// Interactive moving and sizing of the current window, entered from
// KeyGet when it reads the move key.
#pragma once

namespace winkit {

// Moves or sizes the current window with the arrow keys until Enter, Esc or
// the move key; End switches between moving and sizing. A window that is
// not shown, or is fixed (WIN_FIXED), is left alone.
void MoveAndSize();

}  // namespace winkit
