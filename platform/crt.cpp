// The C runtime of the workstation's programs, over DOS only: every file
// operation is an int 21h call whose names and data pass through the
// runtime's own transfer buffer in conventional memory.
#include "platform/crt.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/conventional.h"
#include "platform/dos/names.h"
#include "platform/dos/structures.h"
#include "platform/machine.h"
#include "platform/program.h"

namespace crt {

namespace {

using pc::Regs;

// The runtime buffer: data in the first part, names and the EXEC
// parameter block behind it.
constexpr uint16_t kSegment = pc::dos::kRuntimeSegment;
// Data takes offsets 0 to DFFFh, so a full chunk ends just below the first name and a transfer
// does not overwrite a name. The count also fits the 16-bit CX.
constexpr uint16_t kDataChunk = 0xE000;
constexpr uint16_t kNameA = 0xE000;
constexpr uint16_t kNameB = 0xE100;
constexpr uint16_t kExecBlock = 0xE200;
constexpr uint16_t kExecFcb = 0xE240;
constexpr uint16_t kExecTail = 0xE300;
constexpr size_t kBufferSize = 4096;

// DOS reports failure in the carry flag; AX then holds an error code, so callers use the result
// registers only after true.
bool Call(Regs& r) {
  pc::Int86(0x21, r);
  return !r.carry;
}

// Puts a name where DS:DX (or ES:DI) will point. A name longer than DOS
// takes is not cut into another name: false, and the call is not made, as
// DOS would refuse it ("path not found").
bool PutName(const char* path, uint16_t offset) {
  const std::string_view s(path == nullptr ? "" : path);
  static_assert(kMaxPathLength == pc::dos::kMaxPathLength);
  if (s.size() > kMaxPathLength) return false;
  pc::Mem().WriteString(pc::PhysicalMake(kSegment, offset), s);
  return true;
}

// Reads up to n bytes; the count read, or -1.
long RawRead(uint16_t handle, uint8_t* dst, size_t n) {
  size_t total = 0;
  while (total < n) {
    const auto chunk = static_cast<uint16_t>(std::min<size_t>(n - total, kDataChunk));
    Regs r;
    r.ax = 0x3F00;
    r.bx = handle;
    r.cx = chunk;
    r.ds = kSegment;
    r.dx = 0;
    // A failure after earlier chunks still returns the bytes already copied; -1 means that nothing
    // was read.
    if (!Call(r)) return total > 0 ? static_cast<long>(total) : -1;
    pc::Mem().ReadBlock(pc::PhysicalMake(kSegment, 0), dst + total, r.ax);
    total += r.ax;
    // Fewer bytes than asked for means the end of the file, or the end of a line on a device.
    // Asking again could make a program wait for more typing.
    if (r.ax < chunk) break;
  }
  return static_cast<long>(total);
}

// True only when all n bytes were written. With n of 0 no call is made, and that matters: a DOS
// write of zero bytes cuts or extends the file to the current position.
bool RawWrite(uint16_t handle, const uint8_t* src, size_t n) {
  size_t total = 0;
  while (total < n) {
    const auto chunk = static_cast<uint16_t>(std::min<size_t>(n - total, kDataChunk));
    pc::Mem().WriteBlock(pc::PhysicalMake(kSegment, 0), src + total, chunk);
    Regs r;
    r.ax = 0x4000;
    r.bx = handle;
    r.cx = chunk;
    r.ds = kSegment;
    r.dx = 0;
    // DOS reports a full disk with carry clear and a count smaller than CX, so the count has to be
    // checked as well.
    if (!Call(r) || r.ax != chunk) return false;
    total += chunk;
  }
  return true;
}

// Returns the new position from the start of the file, or -1. The offset travels as 32 bits in
// CX:DX, so -5 goes as FFFFh:FFFBh; whence is 0 for the start, 1 for the current position and 2
// for the end.
long RawSeek(uint16_t handle, long offset, int whence) {
  Regs r;
  r.ax = static_cast<uint16_t>(0x4200 | (whence & 3));
  r.bx = handle;
  const auto o = static_cast<uint32_t>(offset);
  r.cx = static_cast<uint16_t>(o >> 16);
  r.dx = static_cast<uint16_t>(o);
  if (!Call(r)) return -1;
  return static_cast<long>((static_cast<uint32_t>(r.dx) << 16) | r.ax);
}

// The streams made by fopen and not yet closed, so that fflush(nullptr) can reach them. The one
// from std_out is not in the list.
std::vector<File*>& OpenFiles() {
  static std::vector<File*> files;
  return files;
}

}  // namespace

// One buffer serves both directions, and state tells how to read pos and len. While reading, the
// DOS position is len - pos bytes ahead of the stream's; while writing, it is behind by the pos
// bytes still waiting. Changing direction or seeking has to settle that difference first, through
// FlushWrites or DropReads.
struct File {
  uint16_t handle = 0;
  bool text = true;
  bool can_read = false;
  bool can_write = false;
  bool append = false;
  bool unbuffered = false;
  bool at_eof = false;
  bool failed = false;
  enum { kIdle, kReading, kWriting } state = kIdle;
  std::vector<uint8_t> buffer;
  size_t pos = 0;  // reading: next byte; writing: bytes waiting
  size_t len = 0;  // reading: bytes in the buffer

  bool FlushWrites() {
    if (state != kWriting) return true;
    // The stream goes idle even though a caller may have more to store, so Buffer and Put set
    // kWriting again after a flush in the middle of their data.
    state = kIdle;
    if (pos == 0) return true;
    // Append mode seeks to the end before each write, so the bytes land there even if the program
    // has moved the position since.
    if (append && RawSeek(handle, 0, 2) < 0) {
      failed = true;
      return false;
    }
    const bool ok = RawWrite(handle, buffer.data(), pos);
    pos = 0;
    if (!ok) failed = true;
    return ok;
  }

  // Gives back read-ahead, so that the DOS file position is the stream's.
  bool DropReads() {
    if (state != kReading) return true;
    state = kIdle;
    const size_t unread = len - pos;
    pos = len = 0;
    // For example, after a read of 4096 bytes with 100 of them used, DOS stands at 4096 and the
    // seek is by -3996, back to 100.
    return unread == 0 || RawSeek(handle, -static_cast<long>(unread), 1) >= 0;
  }

  bool StartReading() {
    if (!can_read) {
      failed = true;
      return false;
    }
    // After the flush pos is 0, and len is 0 as well since writing began, so the next RawGet finds
    // the buffer empty and refills it.
    if (state == kWriting && !FlushWrites()) return false;
    state = kReading;
    return true;
  }

  bool StartWriting() {
    if (!can_write) {
      failed = true;
      return false;
    }
    if (state == kReading && !DropReads()) return false;
    state = kWriting;
    return true;
  }

  // The next byte untranslated, or -1 both at the end and on an error; only failed tells the two
  // apart.
  int RawGet() {
    if (pos == len) {
      const long got = RawRead(handle, buffer.data(), buffer.size());
      if (got < 0) failed = true;
      pos = 0;
      len = got > 0 ? static_cast<size_t>(got) : 0;
      if (len == 0) return -1;
    }
    return buffer[pos++];
  }

  // One byte as the program sees it: in text mode CR LF is "\n" and Ctrl-Z
  // ends the file.
  int Get() {
    if (at_eof || !StartReading()) return -1;
    int c = RawGet();
    if (text && c == 0x1A) c = -1;
    // The second RawGet may refill the buffer, so a CR LF split between two reads is still joined.
    // A CR that is followed by anything else, or by the end of the file, is passed on as it is.
    if (text && c == '\r') {
      const int next = RawGet();
      if (next == '\n') {
        c = '\n';
      } else if (next != -1) {
        // Stepping back is possible even after a refill, because the RawGet just made moved pos to
        // 1 or more.
        --pos;
      }
    }
    // This sticks: later reads return nothing until fseek clears it, even if the file has grown or
    // bytes follow the Ctrl-Z.
    if (c == -1) at_eof = true;
    return c;
  }

  // Copies n bytes into the buffer, writing it out each time it fills.
  bool Buffer(const uint8_t* data, size_t n) {
    while (n > 0) {
      const size_t room = buffer.size() - pos;
      const size_t take = std::min(room, n);
      std::memcpy(buffer.data() + pos, data, take);
      pos += take;
      data += take;
      n -= take;
      // Flushing as soon as the buffer is full, not at the next byte, leaves room for at least one
      // byte on entry, so each pass makes progress. With 4096 bytes of buffer, pos at 4000 and n
      // of 5000, the passes take 96, 4096 and 808 bytes, with a flush after the first two.
      if (pos == buffer.size()) {
        if (!FlushWrites()) return false;
        state = kWriting;
      }
    }
    return true;
  }

  bool Put(const uint8_t* data, size_t n) {
    if (!StartWriting()) return false;
    // The data is translated into a temporary and written at once. The state goes back to idle
    // because nothing is left waiting for a flush.
    if (unbuffered) {
      std::vector<uint8_t> translated;
      if (text) {
        translated.reserve(n + n / 8 + 1);
        for (size_t i = 0; i < n; ++i) {
          if (data[i] == '\n') translated.push_back('\r');
          translated.push_back(data[i]);
        }
        data = translated.data();
        n = translated.size();
      }
      state = kIdle;
      if ((append && RawSeek(handle, 0, 2) < 0) || !RawWrite(handle, data, n)) {
        failed = true;
        return false;
      }
      return true;
    }
    if (!text) return Buffer(data, n);
    // Text mode: translated straight into the buffer, each newline as
    // CR LF, as many bytes at a time as fit even if all were newlines.
    while (n > 0) {
      // One newline needs two bytes, so a single free byte is not used here and the buffer goes
      // out one byte short.
      if (buffer.size() - pos < 2) {
        if (!FlushWrites()) return false;
        state = kWriting;
      }
      // Half the free room, since each byte may become two. With 4096 free, 2048 bytes are taken;
      // if none is a newline, 2048 stay free and the next pass takes up to 1024.
      const size_t take = std::min(n, (buffer.size() - pos) / 2);
      if (take == 0) {
        // A buffer of one byte: a byte, or a CR LF, at a time.
        static constexpr uint8_t kCrLf[2] = {'\r', '\n'};
        if (!(data[0] == '\n' ? Buffer(kCrLf, 2) : Buffer(data, 1))) return false;
        ++data;
        --n;
        continue;
      }
      uint8_t* out = buffer.data() + pos;
      for (size_t i = 0; i < take; ++i) {
        if (data[i] == '\n') *out++ = '\r';
        *out++ = data[i];
      }
      pos = static_cast<size_t>(out - buffer.data());
      data += take;
      n -= take;
      if (pos == buffer.size()) {
        if (!FlushWrites()) return false;
        state = kWriting;
      }
    }
    return true;
  }
};

File* fopen(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) return nullptr;
  const char kind = mode[0];
  if (kind != 'r' && kind != 'w' && kind != 'a') return nullptr;
  bool plus = false;
  bool binary = false;
  bool exclusive = false;
  // A "t" is accepted and changes nothing, as text is the default; an unknown letter makes the
  // open fail.
  for (const char* m = mode + 1; *m != '\0'; ++m) {
    if (*m == '+')
      plus = true;
    else if (*m == 'b')
      binary = true;
    else if (*m == 'x')
      exclusive = true;
    else if (*m != 't')
      return nullptr;
  }
  if (exclusive && kind != 'w') return nullptr;

  if (!PutName(path, kNameA)) return nullptr;
  Regs r;
  r.ds = kSegment;
  r.dx = kNameA;
  bool ok;
  if (kind == 'r') {
    r.ax = plus ? 0x3D02 : 0x3D00;
    ok = Call(r);
  } else if (kind == 'w') {
    // Function 3Ch empties a file that exists, while 5Bh fails on it. Both give a handle open for
    // reading and writing, so "+" needs no other call here; can_read is what holds a plain "w" to
    // writing.
    r.ax = exclusive ? 0x5B00 : 0x3C00;
    r.cx = 0;
    ok = Call(r);
  } else {
    r.ax = plus ? 0x3D02 : 0x3D01;
    ok = Call(r);
    // The open is tried first because creating would empty an existing file. Copying c into r lets
    // the handle be taken from r.ax whichever call succeeded.
    if (!ok) {
      Regs c;
      c.ax = 0x3C00;
      c.cx = 0;
      c.ds = kSegment;
      c.dx = kNameA;
      ok = Call(c);
      r = c;
    }
  }
  if (!ok) return nullptr;

  auto* f = new File;
  f->handle = r.ax;
  f->text = !binary;
  f->can_read = kind == 'r' || plus;
  f->can_write = kind != 'r' || plus;
  f->append = kind == 'a';
  f->buffer.resize(kBufferSize);
  OpenFiles().push_back(f);
  return f;
}

int fclose(File* f) {
  if (f == nullptr) return -1;
  bool ok = f->FlushWrites();
  Regs r;
  r.ax = 0x3E00;
  r.bx = f->handle;
  // Call comes first in the expression so that the handle is closed even when the flush failed;
  // the failure still shows in the result.
  ok = Call(r) && ok;
  auto& files = OpenFiles();
  files.erase(std::remove(files.begin(), files.end(), f), files.end());
  // The stream of std_out is a static object and must not be deleted.
  if (f != std_out()) delete f;
  return ok ? 0 : -1;
}

size_t fread(void* buf, size_t size, size_t count, File* f) {
  if (f == nullptr || size == 0 || count == 0) return 0;
  auto* out = static_cast<uint8_t*>(buf);
  const size_t want = size * count;
  size_t got = 0;
  if (!f->text) {
    if (f->at_eof || !f->StartReading()) return 0;
    // What is buffered first, then straight from the file.
    const size_t buffered = std::min(f->len - f->pos, want);
    std::memcpy(out, f->buffer.data() + f->pos, buffered);
    f->pos += buffered;
    got = buffered;
    if (got < want) {
      const long more = RawRead(f->handle, out + got, want - got);
      if (more < 0) f->failed = true;
      if (more > 0) got += static_cast<size_t>(more);
      if (got < want) f->at_eof = true;
    }
  } else {
    // Text has to go through Get byte by byte, since the count wanted is of translated bytes and a
    // CR LF gives only one.
    while (got < want) {
      const int c = f->Get();
      if (c < 0) break;
      out[got++] = static_cast<uint8_t>(c);
    }
  }
  // Only whole items count: 10 bytes of items of 4 give 2, though the last 2 bytes have been
  // stored and consumed too.
  return got / size;
}

size_t fwrite(const void* buf, size_t size, size_t count, File* f) {
  if (f == nullptr || size == 0 || count == 0) return 0;
  // All or nothing: a failed write returns 0, even if part of the data has reached the file.
  return f->Put(static_cast<const uint8_t*>(buf), size * count) ? count : 0;
}

int fgetc(File* f) { return f == nullptr ? -1 : f->Get(); }

int fputc(int c, File* f) {
  const auto b = static_cast<uint8_t>(c);
  // The byte is returned unsigned, so writing FFh gives 255 and is not mistaken for the -1 of a
  // failure.
  return (f != nullptr && f->Put(&b, 1)) ? b : -1;
}

char* fgets(char* buf, int n, File* f) {
  if (f == nullptr || buf == nullptr || n <= 0) return nullptr;
  int i = 0;
  // One place is kept for the terminator. The newline is stored, and a last line without one is
  // still returned; null means that no character was stored.
  while (i < n - 1) {
    const int c = f->Get();
    if (c < 0) break;
    buf[i++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buf[i] = '\0';
  return i == 0 ? nullptr : buf;
}

int fputs(const char* s, File* f) {
  if (s == nullptr || f == nullptr) return -1;
  return f->Put(reinterpret_cast<const uint8_t*>(s), std::strlen(s)) ? 0 : -1;
}

int vfprintf(File* f, const char* fmt, va_list ap) {
  if (f == nullptr || fmt == nullptr) return -1;
  // Most lines fit a small buffer on the stack: formatted once.
  char small[512];
  va_list copy;
  // The first pass uses up its argument list, so it works on a copy and ap stays unread for a
  // second pass over a long text.
  va_copy(copy, ap);
  const int n = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (n < 0) return -1;
  // The length n leaves out the terminator: 511 characters just fit, while 512 would have been cut
  // and go the long way.
  if (static_cast<size_t>(n) < sizeof small) {
    return f->Put(reinterpret_cast<const uint8_t*>(small), static_cast<size_t>(n)) ? n : -1;
  }
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), fmt, ap);
  text.resize(static_cast<size_t>(n));
  return f->Put(reinterpret_cast<const uint8_t*>(text.data()), text.size()) ? n : -1;
}

int setvbuf(File* f, size_t size) {
  // Replacing the buffer would lose bytes waiting in it or read ahead, so the size can change only
  // while the stream is idle.
  if (f == nullptr || size == 0 || f->state != File::kIdle || f->pos != 0) return -1;
  f->buffer.assign(size, 0);
  return 0;
}

int fprintf(File* f, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int n = vfprintf(f, fmt, ap);
  va_end(ap);
  return n;
}

int fflush(File* f) {
  if (f == nullptr) {
    int result = 0;
    // A stream that fails does not stop the others from being flushed; the result only remembers
    // that one did.
    for (File* each : OpenFiles()) {
      if (fflush(each) != 0) result = -1;
    }
    return result;
  }
  if (f->state == File::kWriting) return f->FlushWrites() ? 0 : -1;
  return 0;
}

int fseek(File* f, long offset, int whence) {
  if (f == nullptr || whence < 0 || whence > 2) return -1;
  long target = offset;
  // A relative move is made absolute while the buffer still counts. If DOS stands at 4096 and the
  // program has used 100 bytes, a move by 50 must reach 150; a relative DOS seek would go to 4146.
  if (whence == 1) {
    const long here = ftell(f);
    if (here < 0) return -1;
    target = here + offset;
    whence = 0;
  }
  if (!f->FlushWrites() || !f->DropReads()) return -1;
  if (RawSeek(f->handle, target, whence) < 0) return -1;
  // Only the end mark is cleared; failed stays set, so ferror still tells of an earlier error.
  f->at_eof = false;
  return 0;
}

long ftell(File* f) {
  if (f == nullptr) return -1;
  const long at = RawSeek(f->handle, 0, 1);
  if (at < 0) return -1;
  if (f->state == File::kReading) return at - static_cast<long>(f->len - f->pos);
  if (f->state == File::kWriting) {
    // Waiting bytes will go to the end of the file wherever DOS stands now, so the position is
    // counted from there: 20 bytes waiting on a file of 1000 give 1020. Moving DOS to the end does
    // no harm, as the flush seeks there anyway.
    if (f->append) {
      const long end = RawSeek(f->handle, 0, 2);
      return end < 0 ? -1 : end + static_cast<long>(f->pos);
    }
    return at + static_cast<long>(f->pos);
  }
  return at;
}

int feof(File* f) { return (f != nullptr && f->at_eof) ? 1 : 0; }
int ferror(File* f) { return (f != nullptr && f->failed) ? 1 : 0; }

int fcommit(File* f) {
  // DOS can commit only what it has been given, so the stream's own buffer goes first.
  if (f == nullptr || fflush(f) != 0) return -1;
  Regs r;
  r.ax = 0x6800;
  r.bx = f->handle;
  return Call(r) ? 0 : -1;
}

File* std_out() {
  static File out = [] {
    File f;
    f.handle = 1;
    f.text = true;
    f.can_write = true;
    // Output reaches DOS with each call, so leaving this stream out of OpenFiles loses nothing at
    // exit. It is also given no buffer, which works because Put takes its unbuffered way.
    f.unbuffered = true;
    return f;
  }();
  return &out;
}

int printf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int n = vfprintf(std_out(), fmt, ap);
  va_end(ap);
  return n;
}

int puts(const char* s) {
  if (s == nullptr) return -1;
  std::string line(s);
  line.push_back('\n');
  return std_out()->Put(reinterpret_cast<const uint8_t*>(line.data()), line.size()) ? 0 : -1;
}

int remove(const char* path) {
  if (!PutName(path, kNameA)) return -1;
  Regs r;
  r.ax = 0x4100;
  r.ds = kSegment;
  r.dx = kNameA;
  return Call(r) ? 0 : -1;
}

namespace {
int Rename(const char* from, const char* to, bool replace_existing) {
  // One DOS call reads both names, so each needs its own place in the transfer buffer.
  if (!PutName(from, kNameA) || !PutName(to, kNameB)) return -1;
  Regs r;
  r.ax = replace_existing ? 0x5601 : 0x5600;
  r.ds = kSegment;
  r.dx = kNameA;
  r.es = kSegment;
  r.di = kNameB;
  return Call(r) ? 0 : -1;
}
}  // namespace

int rename(const char* from, const char* to) { return Rename(from, to, false); }
int replace(const char* from, const char* to) { return Rename(from, to, true); }

bool exists(const char* path) {
  if (!PutName(path, kNameA)) return false;
  Regs r;
  // Asking for the attributes finds a file without opening it, and succeeds for a directory too.
  r.ax = 0x4300;
  r.ds = kSegment;
  r.dx = kNameA;
  return Call(r);
}

char* mktemp(char* template_text) {
  if (template_text == nullptr) return nullptr;
  const size_t n = std::strlen(template_text);
  if (n < 6 || std::strcmp(template_text + n - 6, "XXXXXX") != 0) return nullptr;
  if (n > kMaxPathLength) return nullptr;  // no name DOS could take
  Regs r;
  // The program's PSP segment makes the digits, so programs in memory together get different
  // names. A segment of 1234h is 4660, which gives a04660, then b04660 and so on to z. The name is
  // only found free; no file is created.
  r.ax = 0x6200;
  Call(r);
  char digits[8];
  std::snprintf(digits, sizeof digits, "%05u", static_cast<unsigned>(r.bx % 100000u));
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    template_text[n - 6] = letter;
    std::memcpy(template_text + n - 5, digits, 5);
    if (!exists(template_text)) return template_text;
  }
  std::memcpy(template_text + n - 6, "XXXXXX", 6);
  return nullptr;
}

const char* getenv(const char* name) {
  if (name == nullptr) return nullptr;
  // A variable of the host's environment wins over one of the same name in the DOS environment.
  if (const char* host = std::getenv(name)) return host;
  // The program's own environment: PSP (function 62h), its segment at 2Ch,
  // the block's size from the MCB in front of it.
  Regs r;
  r.ax = 0x6200;
  Call(r);
  pc::Memory& m = pc::Mem();
  const uint16_t env = pc::dos::PspView(m, r.bx).Get<pc::dos::PspLayout::Environment>();
  if (env == 0) return nullptr;
  return pc::dos::FindVariable(m, env, pc::dos::BlockBytes(m, env), name);
}

int system(const char* command) {
  if (command == nullptr) return 1;
  const char* comspec = getenv("COMSPEC");
  pc::Memory& m = pc::Mem();
  std::string tail = " /C ";
  tail += command;
  // A command tail holds 126 characters; a longer command is not cut into
  // another one.
  if (tail.size() > 126) return -1;
  const uint32_t t = pc::PhysicalMake(kSegment, kExecTail);
  // The count leaves out the closing CR: "dir" becomes " /C dir" with a count of 7. The four
  // characters in front leave 122 for the command.
  m.Write8(t, static_cast<uint8_t>(tail.size()));
  m.WriteBlock(t + 1, tail.data(), tail.size());
  m.Write8(t + 1 + static_cast<uint32_t>(tail.size()), '\r');
  // An empty FCB for both FCB fields.
  m.Fill(pc::PhysicalMake(kSegment, kExecFcb), 0, 16);
  m.Fill(pc::PhysicalMake(kSegment, kExecFcb + 1), ' ', 11);
  const uint32_t b = pc::PhysicalMake(kSegment, kExecBlock);
  // An environment segment of 0 gives the child a copy of this program's environment. Far pointers
  // to the tail and the two FCBs follow at offsets 2, 6 and 10.
  m.Write16(b, 0);
  m.Write32(b + 2, pc::RealMake(kSegment, kExecTail));
  m.Write32(b + 6, pc::RealMake(kSegment, kExecFcb));
  m.Write32(b + 10, pc::RealMake(kSegment, kExecFcb));
  if (!PutName(comspec != nullptr ? comspec : "C:\\COMMAND.COM", kNameA)) return -1;
  Regs r;
  r.ax = 0x4B00;
  r.ds = kSegment;
  r.dx = kNameA;
  r.es = kSegment;
  r.bx = kExecBlock;
  if (!Call(r)) return -1;
  Regs c;
  // EXEC itself returns no exit code; function 4Dh gives it in AL, with the way the program ended
  // in AH, which is left out here.
  c.ax = 0x4D00;
  Call(c);
  return c.al();
}

void exit(int status) {
  remove_marked_temporary();
  // DOS closes the handles of a program that ends but knows nothing of bytes still in these
  // buffers, so they are written first.
  fflush(nullptr);
  pc::EndProgram(status);
}

}  // namespace crt
