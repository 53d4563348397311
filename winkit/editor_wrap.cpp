// Word wrap and justification. Lines hold at most window width - 1
// characters: a longer line breaks at the blank after its last word that
// ends before that column (the blank becomes a soft line end), or, with no
// such blank, gets a soft line end put in. Short lines that end softly take
// up the following line. Justifying spreads the missing columns as hard
// spaces over the gaps between words of a line that ends softly.
#include <algorithm>
#include <vector>

#include "winkit/editor_ops.h"

namespace winkit::edit {

namespace {

int Limit(const EditRecord& ed) { return std::max(1, ed.width - 1); }

// Removes the hard spaces between from and the line end; returns the
// line end's new offset.
int RemoveHardSpaces(EditRecord& ed, int from) {
  int i = from;
  while (i < ed.length && !IsLineEnd(ed.text[i])) {
    if (ed.text[i] == EDIT_HARD_SPACE) {
      Remove(ed, i, 1);
    } else {
      ++i;
    }
  }
  return i;
}

// Re-wraps the line starting at start. Returns the start of the next line
// when the paragraph goes on there (the line ends softly), else -1.
int RewrapLine(EditRecord& ed, int start) {
  const int limit = Limit(ed);
  int end = RemoveHardSpaces(ed, start);
  while (end - start < limit && end < ed.length && ed.text[end] == EDIT_SOFT_END) {
    ed.text[end] = ' ';
    end = RemoveHardSpaces(ed, end + 1);
  }
  const auto next_of = [&ed](int line_end) {
    return line_end < ed.length && ed.text[line_end] == EDIT_SOFT_END ? line_end + 1 : -1;
  };
  if (end - start <= limit) return next_of(end);

  for (int p = limit; p >= 1; --p) {
    if (ed.text[start + p] == ' ' && ed.text[start + p - 1] != ' ') {
      ed.text[start + p] = EDIT_SOFT_END;
      return start + p + 1;
    }
  }
  if (!InsertByte(ed, start + limit, EDIT_SOFT_END)) return next_of(end);
  return start + limit + 1;
}

// Justifies the line starting at start when it ends softly; false when the
// hard spaces do not fit in the buffer.
bool JustifyLine(EditRecord& ed, int start) {
  const int end = LineEnd(ed, start);
  if (end >= ed.length || ed.text[end] != EDIT_SOFT_END) return true;
  const int missing = Limit(ed) - (end - start);
  if (missing <= 0) return true;
  // Each gap gets its hard spaces just before the word that follows it.
  std::vector<int> gaps;
  int i = start;
  while (i < end && ed.text[i] == ' ') ++i;
  while (i < end) {
    if (ed.text[i] == ' ') {
      while (i < end && ed.text[i] == ' ') ++i;
      if (i < end) gaps.push_back(i);
    } else {
      ++i;
    }
  }
  if (gaps.empty()) return true;
  if (!Room(ed, missing)) {
    ReportFull(ed);
    return false;
  }
  const int g = static_cast<int>(gaps.size());
  const int each = missing / g;
  const int more = missing % g;
  for (int k = g - 1; k >= 0; --k) {
    const int count = each + (k < more ? 1 : 0);
    for (int n = 0; n < count; ++n) InsertByte(ed, gaps[static_cast<size_t>(k)], EDIT_HARD_SPACE);
  }
  return true;
}

void JustifyParagraph(EditRecord& ed, int start) {
  int line = start;
  while (line >= 0 && line <= ed.length) {
    if (!JustifyLine(ed, line)) return;
    const int end = LineEnd(ed, line);
    if (end >= ed.length || ed.text[end] != EDIT_SOFT_END) return;
    line = end + 1;
  }
}

}  // namespace

int RewrapFrom(EditRecord& ed, int start) {
  int line = start;
  for (;;) {
    const int next = RewrapLine(ed, line);
    if (next < 0) break;
    line = next;
  }
  const int end = LineEnd(ed, line);
  return end < ed.length ? end + 1 : -1;
}

int Reflow(EditRecord& ed, int start) {
  const int next = RewrapFrom(ed, start);
  if (ed.justify == 0) return next;
  JustifyParagraph(ed, start);
  // The paragraph grew by its hard spaces: find its end again.
  int e = LineEnd(ed, start);
  while (e < ed.length && ed.text[e] == EDIT_SOFT_END) e = LineEnd(ed, e + 1);
  return e < ed.length ? e + 1 : -1;
}

void RewrapAll(EditRecord& ed) {
  int start = 0;
  while (start >= 0 && start <= ed.length) start = Reflow(ed, start);
}

}  // namespace winkit::edit
