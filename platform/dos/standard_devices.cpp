// The devices every workstation has, and the five standard handles.
//
// Beside CON and NUL: CLOCK$ (reads give the date and time), and the
// serial and parallel ports AUX, PRN, COM1-COM4 and LPT1-LPT3, whose output
// is dropped unless the description's [devices] table names a host file
// to append it to.
//
// Standard output goes where a DOS program's does: onto the simulated
// screen at the cursor while the screen is live on a terminal, otherwise to
// the host's standard output. On the host side a CR that comes right before
// a LF is dropped, so that redirected output is ordinary host text.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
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

// The device whose host file a name's writes go to: PRN is LPT1 and AUX
// is COM1, as on DOS.
std::string RouteOf(const std::string& name) {
  if (name == "PRN") return "LPT1";
  if (name == "AUX") return "COM1";
  return name;
}

// Appends to the host file named for the device, or drops the bytes. A
// link in the file's place is not followed.
Error DeviceWrite(const Dos& d, const std::string& name, const uint8_t* buf, size_t n,
                  size_t& done) {
  done = n;
  const std::string* path = d.DeviceFileOf(RouteOf(name));
  if (path == nullptr || n == 0) return kOk;
  const int fd =
      ::open(path->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    done = 0;
    return kWriteFault;
  }
  const Error e = HostWrite(fd, buf, n);
  ::close(fd);
  if (e != kOk) done = 0;
  return e;
}

// CLOCK$: a read gives the days since 1 January 1980 (16 bits), the
// minutes, hours, hundredths and seconds of the local time now.
Error ReadClock(uint8_t* buf, size_t n, size_t& got) {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  struct tm tm {};
  ::localtime_r(&now.tv_sec, &tm);
  // Whole days from 1 January 1980 to the date, counted on the calendar.
  const auto days_from_civil = [](int y, int m, int d) {
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
  };
  const int days =
      days_from_civil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) - days_from_civil(1980, 1, 1);
  const uint8_t record[6] = {static_cast<uint8_t>(days),
                             static_cast<uint8_t>(days >> 8),
                             static_cast<uint8_t>(tm.tm_min),
                             static_cast<uint8_t>(tm.tm_hour),
                             static_cast<uint8_t>(now.tv_nsec / 10000000),
                             static_cast<uint8_t>(std::min(tm.tm_sec, 59))};
  got = std::min<size_t>(n, sizeof record);
  std::memcpy(buf, record, got);
  return kOk;
}

}  // namespace

void InstallStandardDevices(Dos& d) {
  CharDevice nul;
  nul.name = "NUL";
  nul.attribute = 0x8004;
  d.AddDevice(nul);

  CharDevice clock;
  clock.name = "CLOCK$";
  clock.attribute = 0x8008;
  clock.read = ReadClock;
  d.AddDevice(clock);  // setting the clock is taken and dropped

  // Serial and parallel ports: reading gives nothing (no one is on the
  // line), writing goes where [devices] says.
  for (const char* name : {"AUX", "PRN", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3"}) {
    CharDevice port;
    port.name = name;
    port.attribute = 0x8000;
    const std::string device = name;
    const Dos* dos = &d;
    port.write = [dos, device](const uint8_t* buf, size_t n, size_t& done) {
      return DeviceWrite(*dos, device, buf, n, done);
    };
    d.AddDevice(port);
  }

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
