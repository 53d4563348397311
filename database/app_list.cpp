#include "database/app_list.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "database/db_internal.h"

namespace {

int8_t fold(char c) {
  auto v = static_cast<int8_t>(c);
  if (v >= 'a' && v <= 'z') v = static_cast<int8_t>(v - ('a' - 'A'));
  return v;
}

// A search index over the list so that building a large list costs
// n log n rather than n squared. The list itself stays the truth: the index
// describes the list it was built for (its head and app_count at the time)
// and is rebuilt from the list whenever a caller has gone around the list
// operations (cleared the head, swapped in another list, restored a saved
// head and count).
//
// Each entry carries its name folded into a key of 32 bytes, every byte
// turned so that an unsigned comparison orders it as a signed one does,
// packed big-end first into words: names of up to 32 characters (every
// name the editor makes) are ordered by comparing a few integers, without
// touching the record; only keys that are equal (equal names, names that
// hold 7Fh, longer names that agree over 32 characters) compare the names
// themselves. The entries are kept in sorted chunks of
// bounded size, found by a binary search over the chunks' last entries:
// contiguous storage that a search walks without chasing pointers across
// the heap.
struct IndexKey {
  static constexpr size_t kWords = 4;
  static constexpr size_t kPrefix = kWords * 8;
  uint64_t prefix[kWords];
  app_record* record;

  IndexKey(app_record* r, size_t name_length) : record(r) {
    // Bytes past the name are 7Fh before the turn, FFh after: only a
    // folded 7Fh ties with them, and the names themselves settle such ties.
    uint8_t bytes[kPrefix];
    std::memset(bytes, 0x7F, sizeof bytes);
    std::memcpy(bytes, r->name, name_length < kPrefix ? name_length : kPrefix);
    static_assert(std::endian::native == std::endian::little);
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHigh = 0x8080808080808080ULL;
    for (size_t w = 0; w < kWords; ++w) {
      uint64_t word;
      std::memcpy(&word, bytes + w * 8, 8);
      // The bytes a to z, found eight at a time, lose 20h.
      const uint64_t low7 = word & ~kHigh;
      const uint64_t from_a = low7 + (0x80 - 'a') * kOnes;
      const uint64_t past_z = low7 + (0x80 - 'z' - 1) * kOnes;
      const uint64_t letters = from_a & ~past_z & ~word & kHigh;
      word -= letters >> 2;
      prefix[w] = __builtin_bswap64(word ^ kHigh);
    }
  }
  explicit IndexKey(app_record* r) : IndexKey(r, std::strlen(r->name)) {}
};

// True when a sorts strictly before b.
inline bool sorts_before(const IndexKey& a, const IndexKey& b) {
  for (size_t w = 0; w < IndexKey::kWords; ++w) {
    if (a.prefix[w] != b.prefix[w]) return a.prefix[w] < b.prefix[w];
  }
  // Equal over 32 bytes: equal names, names that hold 7Fh, or names that
  // agree over 32 characters. The names decide.
  return compare_app_names(a.record->name, b.record->name) == 0;
}

// sorts_before as the searches take it, so that they inline it.
constexpr auto kBefore = [](const IndexKey& a, const IndexKey& b) { return sorts_before(a, b); };

class ListIndex {
 public:
  // Makes the index describe the current list.
  void Sync() {
    if (valid_ && head_ == app_list && count_ == app_count) return;
    chunks_.clear();
    lasts_.clear();
    longest_ = 0;
    starts_valid_ = false;
    for (app_record* p = app_list; p != nullptr; p = p->next_app) {
      const size_t length = std::strlen(p->name);
      Note(length);
      Append(IndexKey(p, length));
    }
    valid_ = true;
    Mark();
  }

  // Links r into the list behind every record that does not sort after it.
  void Insert(app_record* r, size_t name_length) {
    const IndexKey key(r, name_length);
    Sync();
    Note(name_length);
    // Records arriving in name order (a file written by this program) go
    // to the end without a search.
    if (AppendIfLast(key)) return;
    // The first chunk whose last entry sorts after r holds the place.
    const size_t c = static_cast<size_t>(
        std::upper_bound(lasts_.begin(), lasts_.end(), key, kBefore) - lasts_.begin());
    std::vector<IndexKey>& chunk = chunks_[c];
    const auto at = std::upper_bound(chunk.begin(), chunk.end(), key, kBefore);
    app_record* before = nullptr;
    if (at != chunk.begin()) {
      before = std::prev(at)->record;
    } else if (c > 0) {
      before = lasts_[c - 1].record;
    }
    // The record before r is anywhere in memory: ask for it first, so that
    // the index's own work hides the wait for it.
    if (before != nullptr) __builtin_prefetch(&before->next_app, 1);
    chunk.insert(at, key);
    starts_valid_ = false;
    Link(r, before);
    if (chunk.size() > kChunkMax) Split(c);
  }

  // Links key's record behind the last record and true, when no record
  // of the list sorts after it; otherwise false, and nothing changes.
  bool AppendIfLast(const IndexKey& key) {
    Sync();
    if (!lasts_.empty() && sorts_before(key, lasts_.back())) return false;
    app_record* before = lasts_.empty() ? nullptr : lasts_.back().record;
    Link(key.record, before);
    Append(key);
    return true;
  }

  // Puts the records of keys into the list all at once, each where
  // insert_app would have put it had they come one at a time in the order
  // of keys: in name order, equal names in the order given and behind the
  // records of that name the list holds already. Reorders keys.
  void InsertAll(std::vector<IndexKey>& keys) {
    Sync();
    if (keys.empty()) return;
    // A file written by this program is in name order already.
    if (!std::is_sorted(keys.begin(), keys.end(), kBefore)) {
      std::stable_sort(keys.begin(), keys.end(), kBefore);
    }
    if (lasts_.empty() || !sorts_before(keys.front(), lasts_.back())) {
      // Every one of them goes behind the list's last record.
      app_record* before = lasts_.empty() ? nullptr : lasts_.back().record;
      LinkRun(before, keys);
      for (const IndexKey& key : keys) Append(key);
      return;
    }
    // Among the records already there: merge the two runs, the list's
    // first where names are equal, and link the whole list afresh.
    std::vector<IndexKey> held;
    held.reserve(static_cast<size_t>(count_));
    for (const std::vector<IndexKey>& chunk : chunks_)
      held.insert(held.end(), chunk.begin(), chunk.end());
    std::vector<IndexKey> merged;
    merged.reserve(held.size() + keys.size());
    std::merge(held.begin(), held.end(), keys.begin(), keys.end(), std::back_inserter(merged),
               kBefore);
    chunks_.clear();
    lasts_.clear();
    starts_valid_ = false;
    app_list = nullptr;
    LinkRun(nullptr, merged);
    for (const IndexKey& key : merged) Append(key);
  }

  // Unlinks r; false when r is not in the list.
  bool Unlink(app_record* r) {
    Sync();
    const IndexKey key(r);
    size_t c = static_cast<size_t>(std::lower_bound(lasts_.begin(), lasts_.end(), key, kBefore) -
                                   lasts_.begin());
    for (; c < chunks_.size(); ++c) {
      std::vector<IndexKey>& chunk = chunks_[c];
      auto it = std::lower_bound(chunk.begin(), chunk.end(), key, kBefore);
      for (; it != chunk.end() && !sorts_before(key, *it); ++it) {
        if (it->record != r) continue;
        app_record* before = it != chunk.begin() ? std::prev(it)->record
                             : c > 0             ? lasts_[c - 1].record
                                                 : nullptr;
        (before != nullptr ? before->next_app : app_list) = r->next_app;
        r->next_app = nullptr;
        chunk.erase(it);
        starts_valid_ = false;
        if (chunk.empty()) {
          chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(c));
          lasts_.erase(lasts_.begin() + static_cast<std::ptrdiff_t>(c));
          if (chunks_.empty()) longest_ = 0;
        } else {
          lasts_[c] = chunk.back();
        }
        return true;
      }
      if (it != chunk.end()) break;  // past every record of that name
    }
    // Not where its name says: a caller renamed it in place. Walk the list.
    for (app_record** link = &app_list; *link != nullptr; link = &(*link)->next_app) {
      if (*link != r) continue;
      *link = r->next_app;
      r->next_app = nullptr;
      valid_ = false;
      return true;
    }
    return false;
  }

  // The record index steps after the head, found through the chunks
  // rather than along the list; null when the index does not describe the
  // current list (the caller then walks it) or the list is shorter.
  app_record* At(int index, bool& known) const {
    known = false;
    if (!valid_ || head_ != app_list || count_ != app_count) return nullptr;
    known = true;
    if (index >= count_) return nullptr;
    // The chunk that holds the position: the last one starting at or
    // before it, found by a search over the chunks' starting positions.
    if (!starts_valid_) {
      starts_.resize(chunks_.size() + 1);
      size_t first = 0;
      for (size_t c = 0; c < chunks_.size(); ++c) {
        starts_[c] = first;
        first += chunks_[c].size();
      }
      starts_[chunks_.size()] = first;
      starts_valid_ = true;
    }
    const auto position = static_cast<size_t>(index);
    if (chunks_.empty() || position >= starts_.back()) {
      known = false;
      return nullptr;
    }
    const size_t c = static_cast<size_t>(
        std::upper_bound(starts_.begin() + 1, starts_.end(), position) - (starts_.begin() + 1));
    const size_t at = position - starts_[c];
    app_record* r = chunks_[c][at].record;
    // A list relinked behind the operations' back shows here: the record
    // before this one must lead to it.
    const app_record* before = at > 0  ? chunks_[c][at - 1].record
                               : c > 0 ? chunks_[c - 1].back().record
                                       : nullptr;
    if (before != nullptr && before->next_app != r) known = false;
    return known ? r : nullptr;
  }

  // The longest name's length, or more (see longest_app_name), and a
  // name of length that has come into the list.
  size_t Longest() const { return longest_; }
  void Note(size_t length) { longest_ = std::max(longest_, length); }

  // Called after the list operations changed the head or the count.
  void Mark() {
    head_ = app_list;
    count_ = app_count;
  }

 private:
  static constexpr size_t kChunkMax = 64;

  static void Link(app_record* r, app_record* before) {
    app_record*& link = before != nullptr ? before->next_app : app_list;
    r->next_app = link;
    link = r;
  }

  // Links the records of run one after another behind before (at the
  // head for null), in front of what followed before.
  static void LinkRun(app_record* before, const std::vector<IndexKey>& run) {
    app_record*& link = before != nullptr ? before->next_app : app_list;
    app_record* const after = link;
    link = run.front().record;
    for (size_t i = 0; i + 1 < run.size(); ++i) run[i].record->next_app = run[i + 1].record;
    run.back().record->next_app = after;
  }

  void Append(const IndexKey& key) {
    starts_valid_ = false;
    if (chunks_.empty() || chunks_.back().size() >= kChunkMax) {
      chunks_.emplace_back();
      chunks_.back().reserve(kChunkMax + 1);
      lasts_.push_back(key);
    }
    chunks_.back().push_back(key);
    lasts_.back() = key;
  }

  void Split(size_t c) {
    starts_valid_ = false;
    std::vector<IndexKey>& full = chunks_[c];
    std::vector<IndexKey> upper(full.begin() + static_cast<std::ptrdiff_t>(full.size() / 2),
                                full.end());
    upper.reserve(kChunkMax + 1);
    full.erase(full.begin() + static_cast<std::ptrdiff_t>(full.size() / 2), full.end());
    lasts_[c] = full.back();
    lasts_.insert(lasts_.begin() + static_cast<std::ptrdiff_t>(c) + 1, upper.back());
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(c) + 1, std::move(upper));
  }

  std::vector<std::vector<IndexKey>> chunks_;
  std::vector<IndexKey> lasts_;  // the last entry of each chunk
  // The position in the list of each chunk's first entry, and one past the
  // last, made again after any change of the chunks.
  mutable std::vector<size_t> starts_;
  mutable bool starts_valid_ = false;
  size_t longest_ = 0;
  bool valid_ = false;
  app_record* head_ = nullptr;
  int16_t count_ = 0;
};

ListIndex& Index() {
  static ListIndex index;
  return index;
}

// The records the loader has gathered and not yet put into the list.
std::vector<IndexKey>& Gathered() {
  static std::vector<IndexKey> gathered;
  return gathered;
}

// The longest name among the records gathered.
size_t gathered_longest = 0;

// Every list operation first puts gathered records in: the list is then
// the one that inserting them one at a time would have made.
void insert_gathered() {
  if (!Gathered().empty()) database_detail::insert_gathered_apps();
}

}  // namespace

int16_t compare_app_names(const char* a, const char* b) {
  const size_t la = std::strlen(a);
  const size_t lb = std::strlen(b);
  const size_t n = la < lb ? la : lb;
  for (size_t i = 0; i < n; ++i) {
    const int8_t ca = fold(a[i]);
    const int8_t cb = fold(b[i]);
    if (ca != cb) return ca > cb ? 1 : 0;
  }
  return la > lb ? 0 : 1;
}

void insert_app(app_record* r) { database_detail::insert_app_named(r, std::strlen(r->name)); }

void database_detail::insert_app_named(app_record* r, size_t name_length) {
  before_list_change();
  insert_gathered();
  Index().Insert(r, name_length);
  ++app_count;
  Index().Mark();
}

void database_detail::gather_app(app_record* r, size_t name_length) {
  // Until one arrives out of order, records go straight to the end of the
  // list (a file in name order needs no sort); from then on all are held
  // back and put in together.
  before_list_change();
  const IndexKey key(r, name_length);
  if (Gathered().empty() && Index().AppendIfLast(key)) {
    Index().Note(name_length);
    ++app_count;
    Index().Mark();
    return;
  }
  Gathered().push_back(key);
  gathered_longest = std::max(gathered_longest, name_length);
}

void database_detail::insert_gathered_apps() {
  std::vector<IndexKey> keys;
  keys.swap(Gathered());
  if (keys.empty()) return;
  before_list_change();
  Index().InsertAll(keys);
  Index().Note(gathered_longest);
  gathered_longest = 0;
  app_count = static_cast<int16_t>(app_count + static_cast<int>(keys.size()));
  Index().Mark();
}

size_t database_detail::longest_app_name() {
  insert_gathered();
  Index().Sync();
  return Index().Longest();
}

void unlink_app(app_record* r) {
  database_detail::before_list_change();
  insert_gathered();
  if (!Index().Unlink(r)) return;
  --app_count;
  Index().Mark();
}

void remove_app(app_record* r) {
  unlink_app(r);
  free_app(r);
}

void free_app(app_record* r) {
  if (r == nullptr) return;
  std::free(r->name);
  if (r->map_type != 0) {
    if (r->pairs != nullptr) {
      for (int16_t i = 0; i < r->entry_count; ++i) {
        std::free(r->pairs[i].volume);
        std::free(r->pairs[i].server);
      }
    }
    std::free(r->pairs);
  } else {
    if (r->volumes != nullptr) {
      for (int16_t i = 0; i < r->entry_count; ++i) {
        // Only name and position entries own text; an ID entry holds the
        // number itself, whatever other bits are set.
        if (vol_holds_text(r->volumes[i].ref_flags)) std::free(r->volumes[i].ref_value.text);
      }
    }
    std::free(r->volumes);
  }
  std::free(r->script);
  std::free(r->note);
  for (kept_record* k = r->kept_chain; k != nullptr;) {
    kept_record* next = k->next_kept;
    std::free(k->data);
    std::free(k);
    k = next;
  }
  std::free(r);
}

app_record* app_at(int16_t index, app_record* start) {
  insert_gathered();
  if (start != nullptr && start == app_list && index > 0) {
    bool known = false;
    app_record* r = Index().At(index, known);
    if (known) return r;
  }
  app_record* p = start;
  for (int16_t i = 0; i < index && p != nullptr; ++i) p = p->next_app;
  return p;
}

void keep_record(app_record* r, kept_record* k) {
  k->next_kept = nullptr;
  kept_record** tail = &r->kept_chain;
  while (*tail != nullptr) tail = &(*tail)->next_kept;
  *tail = k;
}

void clear_app_list() {
  database_detail::before_list_change();
  insert_gathered();
  app_list = nullptr;
}
