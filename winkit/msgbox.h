// The message box: a small framed notice that waits for Esc.
#pragma once

#include <cstdint>

// Shows title and message in a red box placed at the global cursor, beeps
// before every key it reads and closes when the key is Esc. 0, or -1 when
// its window cannot be opened.
int16_t MessageBox(const char* title, const char* message);
