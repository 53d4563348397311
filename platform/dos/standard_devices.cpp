// The devices every workstation has, and the five standard handles.
//
// Standard output goes where a DOS program's does: onto the simulated
// screen at the cursor while the screen is live on a terminal, otherwise to
// the host's standard output. On the host side a CR that comes right before
// a LF is dropped, so that redirected output is ordinary host text.
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/console.h"
#include "platform/dos/dos.h"

namespace pc::dos {

namespace {

Error HostWrite(int fd, const uint8_t* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(fd, buf + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return kWriteFault;
    }
    done += static_cast<size_t>(w);
  }
  return kOk;
}

Error HostRead(int fd, uint8_t* buf, size_t n, size_t& got) {
  got = 0;
  for (;;) {
    const ssize_t r = ::read(fd, buf, n);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return kReadFault;
    got = static_cast<size_t>(r);
    return kOk;
  }
}

bool ToScreen() {
  Console* c = CurrentConsole();
  return c != nullptr && c->StdoutToScreen();
}

// Host-side text for one standard stream: CR LF becomes LF.
class HostText {
 public:
  explicit HostText(int fd) : fd_(fd) {}
  Error Write(const uint8_t* buf, size_t n) {
    std::string out;
    out.reserve(n + 1);
    size_t i = 0;
    if (pending_cr_ && n > 0) {
      pending_cr_ = false;
      if (buf[0] != '\n') out.push_back('\r');
    }
    for (; i < n; ++i) {
      if (buf[i] == '\r') {
        if (i + 1 == n) {
          pending_cr_ = true;
          continue;
        }
        if (buf[i + 1] == '\n') continue;
      }
      out.push_back(static_cast<char>(buf[i]));
    }
    return HostWrite(fd_, reinterpret_cast<const uint8_t*>(out.data()), out.size());
  }

 private:
  int fd_;
  bool pending_cr_ = false;
};

class StandardStream : public OpenFile {
 public:
  StandardStream(int read_fd, int write_fd, uint16_t info)
      : read_fd_(read_fd), text_(write_fd), info_(info) {}
  Error Read(uint8_t* buf, size_t n, size_t& got) override {
    got = 0;
    if (read_fd_ < 0) return kOk;
    return HostRead(read_fd_, buf, n, got);
  }
  Error Write(const uint8_t* buf, size_t n, size_t& done) override {
    done = n;
    if (ToScreen()) {
      for (size_t i = 0; i < n; ++i) TeletypeOut(buf[i]);
      return kOk;
    }
    return text_.Write(buf, n);
  }
  Error Seek(int64_t, int, uint32_t& position) override {
    position = 0;
    return kOk;
  }
  Error Truncate() override { return kOk; }
  Error Commit() override { return kOk; }
  uint16_t DeviceInfo() const override { return info_; }

 private:
  int read_fd_;
  HostText text_;
  uint16_t info_;
};

}  // namespace

void InstallStandardDevices(Dos& d) {
  CharDevice nul;
  nul.name = "NUL";
  nul.attribute = 0x8004;
  d.AddDevice(nul);

  auto con = std::make_shared<StandardStream>(0, 1, 0x80D3);
  CharDevice con_device;
  con_device.name = "CON";
  con_device.attribute = 0x8013;
  con_device.read = [con](uint8_t* buf, size_t n, size_t& got) { return con->Read(buf, n, got); };
  con_device.write = [con](const uint8_t* buf, size_t n, size_t& done) {
    return con->Write(buf, n, done);
  };
  d.AddDevice(con_device);

  // The standard handles take the first five system file entries; the
  // program's handle table was made pointing at them.
  auto err = std::make_shared<StandardStream>(-1, 2, 0x80D3);
  const CharDevice* con_dev = d.FindDevice("CON");
  const CharDevice* nul_dev = d.FindDevice("NUL");
  auto nul_file = d.DeviceFile(nul_dev);
  struct Standard {
    std::shared_ptr<OpenFile> file;
    Access access;
    const CharDevice* device;
  };
  const Standard standard[5] = {
      {con, Access::kRead, con_dev},       {con, Access::kWrite, con_dev},
      {err, Access::kWrite, con_dev},      {nul_file, Access::kReadWrite, nul_dev},
      {nul_file, Access::kWrite, nul_dev},
  };
  for (uint8_t slot = 0; slot < 5; ++slot) {
    const Standard& st = standard[slot];
    d.SetSystemFile(slot, Dos::SystemFile{st.file, st.access, st.device, 1});
  }
}

}  // namespace pc::dos
