// The text window kit in one include: screen and windows, keyboard and key
// bindings, status line, message box.
#pragma once

#include "winkit/keys.h"
#include "winkit/msgbox.h"
#include "winkit/screen.h"
#include "winkit/status.h"
#include "winkit/window.h"
