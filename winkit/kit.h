// The text window kit in one include: screen and windows, keyboard and key
// bindings, status line, message box, forms, menus and the text editor.
#pragma once

#include "winkit/editor.h"
#include "winkit/forms.h"
#include "winkit/keys.h"
#include "winkit/menus.h"
#include "winkit/msgbox.h"
#include "winkit/screen.h"
#include "winkit/status.h"
#include "winkit/window.h"
