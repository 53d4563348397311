// DOS on the workstation: the int 21h dispatcher, the drive table, the
// character devices, the open files and the memory of the running program.
//
// Every function ends the same way: a handler returns 0 for success (the
// registers as it left them, carry clear) or a DOS error code, which the
// dispatcher puts in AX with carry set. Other modules add functions (the
// network shell's, for example) with SetFunction.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/conventional.h"
#include "platform/dos/drive.h"
#include "platform/dos/errors.h"
#include "platform/dos/names.h"
#include "platform/machine.h"

namespace pc {

// A character device known to DOS by its name (up to 8 characters). Open
// (3Dh) of the name, with or without a drive or directory, reaches it.
struct CharDevice {
  std::string name;
  // The header's attribute word; the character-device bit is always set,
  // and the IOCTL bit when ioctl_read is given.
  uint16_t attribute = 0x8000;
  // IOCTL read (44h/02h): given the caller's far buffer and count, sets
  // transferred and returns 0, or returns a DOS error code.
  std::function<uint16_t(RealPtr buffer, uint16_t count, uint16_t& transferred)> ioctl_read;
  // Ordinary reads and writes (3Fh, 40h); without them reads give 0 bytes
  // and writes are taken and dropped.
  std::function<dos::Error(uint8_t* buf, size_t n, size_t& got)> read;
  std::function<dos::Error(const uint8_t* buf, size_t n, size_t& done)> write;
};

class Dos {
 public:
  using Function = std::function<uint16_t(Regs&)>;

  struct Config {
    uint8_t version_major = 6;
    uint8_t version_minor = 22;
    dos::LayoutConfig layout;
  };

  // Builds conventional memory and installs int 21h on the machine. Fails
  // (error set, nothing installed) when the layout cannot be built.
  static std::unique_ptr<Dos> Create(Machine& machine, const Config& config, std::string& error);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  Machine& machine() { return *machine_; }
  Memory& memory() { return machine_->memory(); }

  // Functions by AH. A function with no handler fails with error 1.
  void SetFunction(uint8_t ah, Function handler);
  // The handler of AH now (empty when none), for a module that widens one.
  Function function(uint8_t ah) const { return functions_[ah]; }
  void Dispatch(Regs& r);

  uint8_t version_major() const { return config_.version_major; }
  uint8_t version_minor() const { return config_.version_minor; }

  // Drives (0 = A). A drive can be put in or re-pointed at any time; its
  // current directory starts at the root unless given (components, upper
  // case, must exist on the drive).
  void SetDrive(uint8_t drive, std::shared_ptr<dos::Drive> d,
                std::vector<std::string> current_directory = {});
  void RemoveDrive(uint8_t drive);
  dos::Drive* drive(uint8_t drive) const;
  uint8_t current_drive() const { return current_drive_; }
  dos::Error SetCurrentDrive(uint8_t drive);
  const std::vector<std::string>* CurrentDirectory(uint8_t drive) const;
  dos::Error ChangeDirectory(const dos::DosName& name);
  dos::Error Canonicalize(std::string_view path, dos::DosName& out) const;

  // Character devices. The header is placed in conventional memory, chained
  // from NUL; the result is its far address.
  RealPtr AddDevice(CharDevice device);
  // A device by name (ignoring case, blanks at the end ignored); null when
  // none.
  const CharDevice* FindDevice(std::string_view name) const;
  RealPtr DeviceHeader(std::string_view name) const;
  // The host file that what is written to a standard device (PRN, AUX,
  // COM1 ...) is appended to; none (null) drops it. The description's
  // [devices] table sets them.
  void SetDeviceFile(const std::string& device, std::string host_path);
  const std::string* DeviceFileOf(const std::string& device) const;

  // Memory.
  const dos::Layout& layout() const { return layout_; }
  uint16_t current_psp() const { return current_psp_; }
  dos::StaticArea& static_area() { return static_area_; }
  // The interpreter's variables as they are now in its environment block.
  std::vector<std::string> InterpreterEnvironment() const;
  // Where the program's own DOS environment has name; null when absent.
  const char* ProgramVariable(std::string_view name) const;

  // Handles: the open files of the running program (job file table in the
  // PSP, system file table here).
  struct SystemFile {
    std::shared_ptr<dos::OpenFile> file;
    dos::Access access = dos::Access::kRead;
    const CharDevice* device = nullptr;
    int references = 0;
  };
  dos::Error OpenHandle(std::shared_ptr<dos::OpenFile> file, dos::Access access,
                        const CharDevice* device, uint16_t& handle);
  SystemFile* Handle(uint16_t handle);
  // Puts a file into a system file entry directly (the standard handles).
  void SetSystemFile(uint8_t slot, SystemFile file);
  dos::Error CloseHandle(uint16_t handle);
  // A second handle for the file of handle (45h, target FFFFh: the lowest
  // free one), or target made to refer to it, closing what target had
  // (46h).
  dos::Error DuplicateHandle(uint16_t handle, uint16_t target, uint16_t& out);
  // The file a device's handles read and write.
  std::shared_ptr<dos::OpenFile> DeviceFile(const CharDevice* device);

  // The disk transfer area that find first/next fill (1Ah sets it, 2Fh
  // reads it); at start the program's PSP:0080h.
  RealPtr dta() const { return dta_; }
  void set_dta(RealPtr dta) { dta_ = dta; }
  // The directories that find first has searched, numbered so that the
  // DTA can carry a search on to find next.
  uint16_t SearchNumber(const dos::DosName& directory);
  const dos::DosName* SearchDirectory(uint16_t number) const;

  // The command processor: runs one command line (without "/C") as
  // COMMAND.COM would; returns its exit code.
  int RunCommand(std::string_view command_line);
  uint8_t last_return_code() const { return return_code_; }
  void set_return_code(uint8_t code) { return_code_ = code; }
  // How the last program ended (4Dh AH): 0 normally, 1 by Ctrl-C, 2 by a
  // critical error, 3 resident.
  uint8_t last_end_type() const { return end_type_; }
  void set_end_type(uint8_t type) { end_type_ = type; }

  // Programs: EXEC (4Bh) loads a .COM or .EXE file and runs it as x86
  // code; it returns when the program has ended.
  void set_current_psp(uint16_t psp) { current_psp_ = psp; }
  // The x86 programs running now, innermost last (their PSP segments).
  std::vector<uint16_t>& running_programs() { return running_programs_; }
  // Ends the running program with code: the innermost x86 program when
  // one runs, otherwise the system's own program (the process ends).
  void EndRunningProgram(uint8_t code, uint8_t type);
  // Handles of a new program: the parent's, each one more reference.
  void InheritHandles(uint16_t parent_psp, uint16_t child_psp);
  // Closes every handle of psp (a program that ended).
  void CloseHandlesOf(uint16_t psp);
  // Functions x86 programs called that are not provided (AH, or AX for
  // the functions with subfunctions); reported once at the end of a run.
  std::set<uint16_t>& unknown_functions() { return unknown_functions_; }

 private:
  explicit Dos(Machine& machine);

  struct DriveEntry {
    std::shared_ptr<dos::Drive> drive;
    std::vector<std::string> current_directory;
  };
  struct DeviceEntry {
    CharDevice device;
    RealPtr header = 0;
    std::shared_ptr<dos::OpenFile> file;
  };

  Machine* machine_;
  Config config_;
  dos::Layout layout_;
  uint16_t current_psp_ = 0;
  dos::StaticArea static_area_;
  std::array<Function, 256> functions_;
  // Mutable: asking for a drive's current directory notices a changed
  // disc and puts the drive back at its root.
  mutable std::array<DriveEntry, 26> drives_;
  uint8_t current_drive_ = 2;
  std::vector<std::unique_ptr<DeviceEntry>> devices_;
  RealPtr nul_header_ = 0;
  std::vector<SystemFile> files_;
  uint8_t return_code_ = 0;
  RealPtr dta_ = 0;
  std::map<std::string, std::string> device_files_;
  std::vector<dos::DosName> searches_;
  uint8_t end_type_ = 0;
  std::vector<uint16_t> running_programs_;
  std::set<uint16_t> unknown_functions_;
};

// The DOS of the running workstation; null before boot.
Dos* CurrentDos();
void SetCurrentDos(Dos* dos);

namespace dos {
// The groups of functions, registered by Dos::Create.
void RegisterConsoleFunctions(Dos& d);
void RegisterFileFunctions(Dos& d);
void RegisterDirectoryFunctions(Dos& d);
void RegisterFindFunctions(Dos& d);
void RegisterProcessFunctions(Dos& d);
// Memory allocation (48h, 49h, 4Ah, 58h).
void RegisterMemoryFunctions(Dos& d);
// Vectors, date and time, Ctrl-Break checking, and other system calls.
void RegisterSystemFunctions(Dos& d);
void RegisterHandleFunctions(Dos& d);
// The devices every workstation has (NUL, CON, CLOCK$, AUX, PRN, COM1-4,
// LPT1-3) and the standard handles.
void InstallStandardDevices(Dos& d);
// Registers the [devices] description section (host files for the
// standard devices); repeating it is harmless.
void RegisterDevicesSection();
}  // namespace dos

}  // namespace pc
