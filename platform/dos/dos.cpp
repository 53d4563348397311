/*
 * Answers int 21h and keeps the state that its function handlers share. Create builds the
 * conventional memory layout, lets each function group fill the table indexed by AH, adds the
 * standard devices and hooks the vector; Dispatch then looks up AH and turns a handler's result
 * into AX and carry. Open files pass through two tables: a byte in the current PSP's table names a
 * slot in files_, and the slot's reference count says whether it is in use. Drives, numbered
 * searches and the device chain in emulated memory belong to the same object.
 */
#include "platform/dos/dos.h"

#include <cstdio>

#include "platform/cpu/x86.h"
#include "platform/dos/structures.h"
#include "platform/dosmem.h"
#include "platform/program.h"

namespace pc {

namespace {
Dos* g_current_dos = nullptr;
// Slot numbers are stored as single bytes in the PSP's table, where FFh marks a free handle, so
// this must stay below 255.
constexpr size_t kSystemFiles = 40;
}  // namespace

Dos* CurrentDos() { return g_current_dos; }
void SetCurrentDos(Dos* dos) { g_current_dos = dos; }

Dos::Dos(Machine& machine) : machine_(&machine), static_area_(machine.memory()) {}

Dos::~Dos() {
  if (g_current_dos == this) g_current_dos = nullptr;
  // The handler holds a bare pointer to this object, so the vector must not outlive it.
  machine_->SetVector(0x21, nullptr);
}

std::unique_ptr<Dos> Dos::Create(Machine& machine, const Config& config, std::string& error) {
  std::unique_ptr<Dos> d(new Dos(machine));
  d->config_ = config;
  if (!dos::BuildLayout(machine.memory(), config.layout, d->layout_, error)) return nullptr;
  d->current_psp_ = d->layout_.program_psp;
  d->dta_ = RealMake(d->current_psp_, dos::PspLayout::TailLength::kOffset);
  // Must come before InstallStandardDevices: SetSystemFile silently drops a slot beyond the size
  // of files_.
  d->files_.resize(kSystemFiles);
  dos::RegisterConsoleFunctions(*d);
  dos::RegisterFileFunctions(*d);
  dos::RegisterDirectoryFunctions(*d);
  dos::RegisterFindFunctions(*d);
  dos::RegisterProcessFunctions(*d);
  dos::RegisterMemoryFunctions(*d);
  dos::RegisterSystemFunctions(*d);
  dos::RegisterHandleFunctions(*d);
  dos::InstallStandardDevices(*d);
  // The object stays at the same heap address when the unique_ptr is handed to the caller, so the
  // handler may keep this pointer.
  Dos* self = d.get();
  machine.SetVector(0x21, [self](Regs& r) { self->Dispatch(r); });
  return d;
}

void Dos::SetFunction(uint8_t ah, Function handler) { functions_[ah] = std::move(handler); }

void Dos::Dispatch(Regs& r) {
  const Function& f = functions_[r.ah()];
  if (!f && X86Calling()) {
    // DOS answers a function it does not have with AL = 0 and nothing
    // else changed; the call is noted for the report at the end.
    unknown_functions_.insert(r.ah());
    r.set_al(0);
    return;
  }
  // An empty f gets here only when no x86 code is calling; system code sees error 1 with carry set
  // instead of AL = 0.
  const uint16_t error = f ? f(r) : static_cast<uint16_t>(dos::kInvalidFunction);
  if (error != 0) {
    r.ax = error;
    r.carry = true;
  } else {
    r.carry = false;
  }
}

void Dos::SetDrive(uint8_t drive, std::shared_ptr<dos::Drive> d,
                   std::vector<std::string> current_directory) {
  if (drive >= drives_.size()) return;
  drives_[drive].drive = std::move(d);
  drives_[drive].current_directory = std::move(current_directory);
}

void Dos::RemoveDrive(uint8_t drive) {
  if (drive < drives_.size()) drives_[drive] = DriveEntry{};
}

dos::Drive* Dos::drive(uint8_t drive) const {
  return drive < drives_.size() ? drives_[drive].drive.get() : nullptr;
}

dos::Error Dos::SetCurrentDrive(uint8_t drive) {
  if (this->drive(drive) == nullptr) return dos::kInvalidDrive;
  current_drive_ = drive;
  return dos::kOk;
}

const std::vector<std::string>* Dos::CurrentDirectory(uint8_t drive) const {
  dos::Drive* d = this->drive(drive);
  if (d == nullptr) return nullptr;
  // TakeMediaChange reports a change only once, so the directory has to be reset in the same step.
  // The pointer returned below refers to the live table entry, not to a copy.
  if (d->TakeMediaChange()) drives_[drive].current_directory.clear();
  return &drives_[drive].current_directory;
}

// Gives a directory already listed its old number, so repeated searches of one directory do not
// use up numbers.
uint16_t Dos::SearchNumber(const dos::DosName& directory) {
  for (size_t i = 0; i < searches_.size(); ++i) {
    const dos::DosName& s = searches_[i];
    if (s.drive == directory.drive && s.components == directory.components) {
      return static_cast<uint16_t>(i);
    }
  }
  // A workstation that has searched this many directories starts the
  // numbering again; a search left unfinished that long ago ends.
  if (searches_.size() == 0xFFFF) searches_.clear();
  searches_.push_back(directory);
  return static_cast<uint16_t>(searches_.size() - 1);
}

// The pointer lasts only until the next SearchNumber, which may move or clear the list.
const dos::DosName* Dos::SearchDirectory(uint16_t number) const {
  return number < searches_.size() ? &searches_[number] : nullptr;
}

dos::Error Dos::ChangeDirectory(const dos::DosName& name) {
  dos::Drive* d = drive(name.drive);
  if (d == nullptr) return dos::kInvalidDrive;
  // The current directory is reported in a 64-byte buffer with its NUL.
  if (name.PathWithoutDrive().size() > 63) return dos::kPathNotFound;
  if (!d->IsDirectory(name)) {
    // IsDirectory gives no reason for a false result, so the attributes are asked for just to tell
    // a drive that is not ready from a path that is missing or names a file.
    uint16_t attributes = 0;
    return d->GetAttributes(name, attributes) == dos::kNotReady ? dos::kNotReady
                                                                : dos::kPathNotFound;
  }
  drives_[name.drive].current_directory = name.components;
  return dos::kOk;
}

dos::Error Dos::Canonicalize(std::string_view path, dos::DosName& out) const {
  return dos::Canonicalize(
      path, current_drive_, [this](uint8_t drive) { return CurrentDirectory(drive); }, out);
}

RealPtr Dos::AddDevice(CharDevice device) {
  using L = dos::DeviceHeaderLayout;
  device.name = dos::UpperName(device.name.substr(0, 8));
  device.attribute |= L::kCharacter;
  if (device.ioctl_read) device.attribute |= L::kIoctl;
  // A full static area gives 0, and the device is then not registered at all.
  const RealPtr header = static_area_.Allocate(L::kSize);
  if (header == 0) return 0;
  dos::DeviceHeaderView v(memory(), header);
  v.Set<L::Attribute>(device.attribute);
  v.SetBytes<L::Name>(device.name, ' ');
  // The first device added becomes the head of the chain, so NUL has to be added first. Later ones
  // go in right behind it: adding A and then B gives NUL, B, A, with FFFFFFFFh ending the chain.
  if (nul_header_ == 0) {
    v.Set<L::Next>(0xFFFFFFFF);
    nul_header_ = header;
  } else {
    dos::DeviceHeaderView nul(memory(), nul_header_);
    v.Set<L::Next>(nul.Get<L::Next>());
    nul.Set<L::Next>(header);
  }
  // Each entry has its own heap allocation because open files and handles keep CharDevice
  // pointers, which must survive growth of devices_.
  auto entry = std::make_unique<DeviceEntry>();
  entry->device = std::move(device);
  entry->header = header;
  devices_.push_back(std::move(entry));
  return header;
}

const CharDevice* Dos::FindDevice(std::string_view name) const {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  for (const auto& e : devices_) {
    if (dos::SameName(e->device.name, name)) return &e->device;
  }
  return nullptr;
}

RealPtr Dos::DeviceHeader(std::string_view name) const {
  const CharDevice* d = FindDevice(name);
  for (const auto& e : devices_) {
    // When FindDevice found nothing, d is null and matches no entry, so the result is 0.
    if (&e->device == d) return e->header;
  }
  return 0;
}

void Dos::SetDeviceFile(const std::string& device, std::string host_path) {
  device_files_[dos::UpperName(device)] = std::move(host_path);
}

const std::string* Dos::DeviceFileOf(const std::string& device) const {
  auto it = device_files_.find(dos::UpperName(device));
  return it == device_files_.end() ? nullptr : &it->second;
}

std::vector<std::string> Dos::InterpreterEnvironment() const {
  const uint16_t seg = layout_.interpreter_environment;
  return dos::ReadEnvironment(machine_->memory(), seg, dos::BlockBytes(machine_->memory(), seg));
}

const char* Dos::ProgramVariable(std::string_view name) const {
  const Memory& m = machine_->memory();
  const uint16_t seg = m.RealRead16(current_psp_, dos::PspLayout::Environment::kOffset);
  if (seg == 0) return nullptr;
  return dos::FindVariable(m, seg, dos::BlockBytes(m, seg), name);
}

namespace {

// The job file table of a PSP, found through its far pointer.
struct HandleTableRef {
  uint32_t linear;
  uint16_t count;
};

// Read afresh on each use, so a change of PSP, or of the table pointer or count inside it, takes
// effect at once.
HandleTableRef TableOf(Memory& m, uint16_t psp) {
  dos::PspView v(m, psp);
  return {RealToPhysical(v.Get<dos::PspLayout::HandlePointer>()),
          v.Get<dos::PspLayout::HandleCount>()};
}

}  // namespace

dos::Error Dos::OpenHandle(std::shared_ptr<dos::OpenFile> file, dos::Access access,
                           const CharDevice* device, uint16_t& handle) {
  const HandleTableRef t = TableOf(memory(), current_psp_);
  uint16_t h = 0;
  while (h < t.count && memory().Read8(t.linear + h) != 0xFF) ++h;
  // Both tables are searched before either is changed, so a failure leaves no half-open handle.
  if (h == t.count) return dos::kTooManyOpenFiles;
  size_t slot = 0;
  while (slot < files_.size() && files_[slot].references > 0) ++slot;
  if (slot == files_.size()) return dos::kTooManyOpenFiles;
  files_[slot] = SystemFile{std::move(file), access, device, 1};
  memory().Write8(t.linear + h, static_cast<uint8_t>(slot));
  handle = h;
  return dos::kOk;
}

Dos::SystemFile* Dos::Handle(uint16_t handle) {
  const HandleTableRef t = TableOf(memory(), current_psp_);
  if (handle >= t.count) return nullptr;
  const uint8_t slot = memory().Read8(t.linear + handle);
  // A free handle's FFh is caught by the size check, as files_ has 40 slots.
  if (slot >= files_.size() || files_[slot].references == 0) return nullptr;
  return &files_[slot];
}

void Dos::SetSystemFile(uint8_t slot, SystemFile file) {
  if (slot < files_.size()) files_[slot] = std::move(file);
}

dos::Error Dos::DuplicateHandle(uint16_t handle, uint16_t target, uint16_t& out) {
  const HandleTableRef t = TableOf(memory(), current_psp_);
  if (Handle(handle) == nullptr) return dos::kInvalidHandle;
  uint16_t h = target;
  if (target == 0xFFFF) {
    h = 0;
    while (h < t.count && memory().Read8(t.linear + h) != 0xFF) ++h;
    if (h == t.count) return dos::kTooManyOpenFiles;
  } else {
    if (target >= t.count) return dos::kInvalidHandle;
    // Must return before the close below, which could drop the file's last reference and leave
    // nothing to duplicate.
    if (target == handle) {
      out = h;
      return dos::kOk;
    }
    // If target already shares handle's slot, the count goes from 2 to 1 and back to 2, so the
    // file stays open throughout.
    if (Handle(target) != nullptr) CloseHandle(target);
  }
  const uint8_t slot = memory().Read8(t.linear + handle);
  ++files_[slot].references;
  memory().Write8(t.linear + h, slot);
  out = h;
  return dos::kOk;
}

dos::Error Dos::CloseHandle(uint16_t handle) {
  SystemFile* f = Handle(handle);
  if (f == nullptr) return dos::kInvalidHandle;
  // Emptying the slot releases its share of the file and makes it free for OpenHandle.
  if (--f->references == 0) *f = SystemFile{};
  const HandleTableRef t = TableOf(memory(), current_psp_);
  memory().Write8(t.linear + handle, 0xFF);
  return dos::kOk;
}

namespace {

class DeviceOpenFile : public dos::OpenFile {
 public:
  explicit DeviceOpenFile(const CharDevice* device) : device_(device) {}
  dos::Error Read(uint8_t* buf, size_t n, size_t& got) override {
    got = 0;
    return device_->read ? device_->read(buf, n, got) : dos::kOk;
  }
  dos::Error Write(const uint8_t* buf, size_t n, size_t& done) override {
    // Set beforehand so that a device without a write function reports all n bytes as written.
    done = n;
    return device_->write ? device_->write(buf, n, done) : dos::kOk;
  }
  dos::Error Seek(int64_t, int, uint32_t& position) override {
    position = 0;
    return dos::kOk;
  }
  dos::Error Truncate() override { return dos::kOk; }
  dos::Error Commit() override { return dos::kOk; }
  uint16_t DeviceInfo() const override {
    // Bit 7 marks a character device. CON with an IOCTL read function, and without attribute bit
    // 3, gives 80h + 03h + 4000h = 4083h.
    uint16_t info = 0x80;
    if (device_->name == "CON") info |= 0x03;
    if (device_->name == "NUL") info |= 0x04;
    if (device_->attribute & 0x0008) info |= 0x08;  // the clock
    if (device_->attribute & dos::DeviceHeaderLayout::kIoctl) info |= 0x4000;
    return info;
  }

 private:
  const CharDevice* device_;
};

}  // namespace

std::shared_ptr<dos::OpenFile> Dos::DeviceFile(const CharDevice* device) {
  for (const auto& e : devices_) {
    if (&e->device != device) continue;
    // Made on first use and then kept in the entry, so all opens of a registered device share one
    // file object.
    if (!e->file) e->file = std::make_shared<DeviceOpenFile>(device);
    return e->file;
  }
  return std::make_shared<DeviceOpenFile>(device);
}

FarBuffer TransferBuffer() {
  // The length has to fit in 16 bits: 4096 paragraphs would already wrap to 0.
  return {RealMake(dos::kTransferSegment, 0), static_cast<uint16_t>(dos::kTransferParagraphs * 16)};
}

RealPtr AllocStatic(size_t bytes) {
  Dos* d = CurrentDos();
  // Needs SetCurrentDos to have been called; without a current DOS the request ends like one that
  // finds no room.
  const RealPtr p = d == nullptr ? 0 : d->static_area().Allocate(bytes);
  if (p == 0) {
    std::fprintf(stderr, "workstation: conventional memory for resident tables is used up\n");
    EndProgram(1);
  }
  return p;
}

}  // namespace pc
