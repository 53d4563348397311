// A CD-ROM drive: whatever disc its source gives at the moment of each
// call, read-only, and not ready without a disc.
#include "platform/cdrom/cd_drive.h"

namespace pc::cdrom {

namespace {

using dos::Access;
using dos::DirEntry;
using dos::DiskSpace;
using dos::DosName;
using dos::Error;

// An empty disc: a root directory and nothing in it.
class EmptyDisc : public dos::Drive {
 public:
  std::string Describe() const override { return "(an empty disc)"; }
  // The root exists but cannot be opened as a file; every other name is missing.
  Error Open(const DosName& name, Access, std::unique_ptr<dos::OpenFile>&) override {
    return name.IsRoot() ? dos::kAccessDenied : Missing(name);
  }
  Error Create(const DosName&, uint16_t, bool, std::unique_ptr<dos::OpenFile>&) override {
    return dos::kAccessDenied;
  }
  Error Delete(const DosName&) override { return dos::kAccessDenied; }
  Error Rename(const DosName&, const DosName&, bool) override { return dos::kAccessDenied; }
  Error GetAttributes(const DosName& name, uint16_t& attributes) override {
    if (!name.IsRoot()) return Missing(name);
    attributes = dos::kAttrDirectory;
    return dos::kOk;
  }
  Error SetAttributes(const DosName&, uint16_t) override { return dos::kAccessDenied; }
  bool IsDirectory(const DosName& name) override { return name.IsRoot(); }
  Error HostPath(const DosName& name, std::string&) override { return Missing(name); }
  Error List(const DosName& dir, std::vector<DirEntry>& out) override {
    out.clear();
    return dir.IsRoot() ? dos::kOk : dos::kPathNotFound;
  }
  Error Space(DiskSpace& out) override {
    out = DiskSpace{};
    return dos::kOk;
  }

 private:
  // With more than one component the directory in front is what is missing, so \A\B.TXT gives
  // kPathNotFound and \B.TXT gives kFileNotFound.
  static Error Missing(const DosName& name) {
    return name.components.size() > 1 ? dos::kPathNotFound : dos::kFileNotFound;
  }
};

// Passes reads on to an inner drive made for the present disc. Disc() asks the source again and
// remakes that drive when the content differs, so a method that needs the inner drive calls it
// first and returns its error.
class CdDrive : public dos::Drive {
 public:
  explicit CdDrive(DiscSource source) : source_(std::move(source)) {}

  std::string Describe() const override {
    const std::optional<DiscContent> disc = source_();
    if (!disc) return "CD-ROM, no disc";
    // Files win over an image, in the same order as in Disc(); with neither, the disc is an empty
    // one.
    const std::string what = !disc->files.empty()   ? disc->files
                             : !disc->image.empty() ? disc->image
                                                    : "an empty disc";
    return "CD-ROM " + disc->volume + ": " + what;
  }

  Error Open(const DosName& name, Access access, std::unique_ptr<dos::OpenFile>& out) override {
    dos::Drive* d = nullptr;
    if (Error e = Disc(d); e != dos::kOk) return e;
    if (access != Access::kRead) {
      // Opening for writing: a missing file is still "not found".
      uint16_t attributes = 0;
      const Error e = d->GetAttributes(name, attributes);
      // An existing name is refused and a lookup error is passed on, so a request to write never
      // reaches the inner drive.
      return e == dos::kOk ? dos::kAccessDenied : e;
    }
    return d->Open(name, access, out);
  }
  Error Create(const DosName&, uint16_t, bool, std::unique_ptr<dos::OpenFile>&) override {
    return Refused();
  }
  Error Delete(const DosName&) override { return Refused(); }
  Error Rename(const DosName&, const DosName&, bool) override { return Refused(); }
  Error SetAttributes(const DosName&, uint16_t) override { return Refused(); }

  Error GetAttributes(const DosName& name, uint16_t& attributes) override {
    dos::Drive* d = nullptr;
    if (Error e = Disc(d); e != dos::kOk) return e;
    if (Error e = d->GetAttributes(name, attributes); e != dos::kOk) return e;
    // Everything on a disc is read-only.
    if ((attributes & dos::kAttrDirectory) == 0) attributes |= dos::kAttrReadOnly;
    return dos::kOk;
  }
  bool IsDirectory(const DosName& name) override {
    dos::Drive* d = nullptr;
    return Disc(d) == dos::kOk && d->IsDirectory(name);
  }
  // Only what is on the disc: nothing can be created there.
  Error HostPath(const DosName& name, std::string& out) override {
    dos::Drive* d = nullptr;
    if (Error e = Disc(d); e != dos::kOk) return e;
    uint16_t attributes = 0;
    // The lookup comes first so that a name not on the disc ends here with its error, before the
    // inner drive is asked for a path.
    if (Error e = d->GetAttributes(name, attributes); e != dos::kOk) return e;
    return d->HostPath(name, out);
  }
  Error Locate(const DosName& name, std::string& out) override {
    dos::Drive* d = nullptr;
    if (Error e = Disc(d); e != dos::kOk) return e;
    uint16_t attributes = 0;
    if (Error e = d->GetAttributes(name, attributes); e != dos::kOk) return e;
    return d->Locate(name, out);
  }
  Error List(const DosName& dir, std::vector<DirEntry>& out) override {
    dos::Drive* d = nullptr;
    if (Error e = Disc(d); e != dos::kOk) return e;
    if (Error e = d->List(dir, out); e != dos::kOk) return e;
    // Marks files the same way as GetAttributes, so a listing and a single lookup agree.
    for (DirEntry& entry : out) {
      if ((entry.attributes & dos::kAttrDirectory) == 0) entry.attributes |= dos::kAttrReadOnly;
    }
    return dos::kOk;
  }
  Error Space(DiskSpace& out) override {
    dos::Drive* d = nullptr;
    if (Error e = Disc(d); e != dos::kOk) return e;
    out = DiskSpace{};
    // current_ is what Disc() has just matched, so it must be read after that call. For files only
    // the total is filled in, from the size of the tree; the other fields keep their defaults.
    if (!current_->files.empty()) {
      out.total = dos::HostTreeBytes(current_->files);
    } else if (!current_->image.empty()) {
      return d->Space(out);
    }
    return dos::kOk;
  }
  std::string VolumeLabel() override {
    const std::optional<DiscContent> disc = source_();
    // A DOS label has at most 11 characters, so WORKSTATION_CD is cut to WORKSTATION.
    return disc ? disc->volume.substr(0, 11) : std::string();
  }
  bool TakeMediaChange() override {
    const std::optional<DiscContent> disc = source_();
    // Reports a change once, and taking the disc out counts as one. seen_ starts without a disc,
    // so the first call reports a disc that is already in. A swap and return between two calls
    // goes unnoticed.
    const bool changed = disc != seen_;
    seen_ = disc;
    return changed;
  }

 private:
  // The drive of the disc there now; kNotReady without one (or when what
  // it names can no longer be read).
  Error Disc(dos::Drive*& out) {
    const std::optional<DiscContent> disc = source_();
    if (!disc) return dos::kNotReady;
    // A drive that could not be made is tried again on the next call. current_ outlasts the disc's
    // removal, so putting the same content back reuses the drive.
    if (!drive_ || !current_ || *current_ != *disc) {
      // Lets go of the old disc's drive before the new one is made.
      drive_.reset();
      current_ = disc;
      std::string error;
      if (!disc->files.empty()) {
        drive_ = dos::MakeHostDrive(disc->files);
      } else if (!disc->image.empty()) {
        drive_ = MakeImageDrive(disc->image, error);
      } else {
        drive_ = std::make_shared<EmptyDisc>();
      }
    }
    // An image that gave no drive ends here; the text in error is not passed on, and the caller
    // sees only kNotReady.
    if (!drive_) return dos::kNotReady;
    // The pointer is good until a later Disc() call finds other content, so callers use it at once
    // and do not keep it.
    out = drive_.get();
    return dos::kOk;
  }

  // Asks for the disc first, so that a write to an empty drive answers kNotReady rather than
  // kAccessDenied.
  Error Refused() {
    dos::Drive* d = nullptr;
    const Error e = Disc(d);
    return e != dos::kOk ? e : dos::kAccessDenied;
  }

  DiscSource source_;
  // The content drive_ was made from. It is kept apart from seen_, so that using a new disc does
  // not hide the change from TakeMediaChange.
  std::optional<DiscContent> current_;
  std::shared_ptr<dos::Drive> drive_;
  std::optional<DiscContent> seen_;
};

}  // namespace

// The source is kept and called again for as long as the drive lives, so whatever it refers to
// must last as long.
std::shared_ptr<dos::Drive> MakeCdDrive(DiscSource source) {
  return std::make_shared<CdDrive>(std::move(source));
}

}  // namespace pc::cdrom
