// Numeric fields: a 16-bit integer or a double shown through a picture in
// which '#', '-', '*' and '$' are digit positions and the decimal point
// splits the integer digits from the fraction digits; every other picture
// character is copied as it is.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "winkit/forms.h"
#include "winkit/keys.h"

namespace winkit {

namespace {

// Index of the picture's decimal point, or the picture length.
int DecimalPoint(const FieldRecord& f) {
  for (int i = 0; i < f.length; ++i) {
    if (f.picture_in_use[i] == KeyDecimalPoint) return i;
  }
  return f.length;
}

}  // namespace

void FormatNumber(FieldRecord& f) {
  const int point = DecimalPoint(f);
  int fraction_digits = 0;
  for (int i = point + 1; i < f.length; ++i) {
    if (EditablePosition(f, i)) ++fraction_digits;
  }
  char text[64];
  if ((f.flags & FIELD_INT) != 0) {
    const int16_t value = f.buffer != nullptr ? *static_cast<const int16_t*>(f.buffer) : 0;
    std::snprintf(text, sizeof text, "%d", value);
  } else {
    const double value = f.buffer != nullptr ? *static_cast<const double*>(f.buffer) : 0.0;
    std::snprintf(text, sizeof text, "%.9f", value);
    char* dot = std::strchr(text, '.');
    if (dot != nullptr) {
      // Cut (not rounded) to the picture's decimals.
      if (fraction_digits == 0) {
        *dot = '\0';
      } else if (static_cast<int>(std::strlen(dot + 1)) > fraction_digits) {
        dot[1 + fraction_digits] = '\0';
      }
    }
  }
  std::string whole = text;
  std::string fraction;
  if (const size_t dot = whole.find('.'); dot != std::string::npos) {
    fraction = whole.substr(dot + 1);
    whole.resize(dot);
  }

  std::memcpy(f.working, f.picture_in_use, static_cast<size_t>(f.length));
  f.working[f.length] = '\0';
  int whole_positions = 0;
  for (int i = 0; i < point; ++i) {
    if (EditablePosition(f, i)) ++whole_positions;
  }
  const bool fits = static_cast<int>(whole.size()) <= whole_positions;
  // Integer digits right-aligned before the point, fraction digits from
  // the point on.
  int from_right = static_cast<int>(whole.size()) - 1;
  for (int i = point - 1; i >= 0; --i) {
    if (!EditablePosition(f, i)) continue;
    if (!fits) {
      f.working[i] = '*';
    } else {
      f.working[i] = from_right >= 0 ? whole[static_cast<size_t>(from_right)] : ' ';
      --from_right;
    }
  }
  size_t next = 0;
  for (int i = point + 1; i < f.length; ++i) {
    if (!EditablePosition(f, i)) continue;
    if (!fits) {
      f.working[i] = '*';
    } else {
      f.working[i] = next < fraction.size() ? fraction[next] : '0';
      ++next;
    }
  }
}

void StoreNumber(const FieldRecord& f) {
  if (f.buffer == nullptr) return;
  const int point = DecimalPoint(f);
  std::string text;
  for (int i = 0; i < f.length; ++i) {
    if (i == point) text += '.';
    if (!EditablePosition(f, i)) continue;
    const char c = f.working[i];
    if (c == '*') return;  // a value that did not fit and was not retyped
    if (c != ' ') text += c;
  }
  if ((f.flags & FIELD_INT) != 0) {
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > 32767) value = 32767;
    if (value < -32768) value = -32768;
    *static_cast<int16_t*>(f.buffer) = static_cast<int16_t>(value);
  } else {
    *static_cast<double*>(f.buffer) = std::strtod(text.c_str(), nullptr);
  }
}

}  // namespace winkit
