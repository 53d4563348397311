// The batch file that starts the chosen application after appmenu ends.
//
// Both the file that reserves the name and the batch file itself are
// created exclusively, so that an existing file or link of that name is
// never followed or overwritten; a name taken by either makes another one.

#include <cstring>
#include <string>

#include "platform/crt.h"
#include "winkit/screen.h"
#include "workstn/utils/manager/appmenu_launch.h"
#include "workstn/utils/manager/appmenu_options.h"

namespace appmenu {

namespace {

constexpr const char* kBatchError =
    "Unable to open the batch file to load your application.  Aborting";
constexpr int kNameAttempts = 26;

[[noreturn]] void batch_failed(BatchFile& batch) {
  if (batch.file != nullptr) crt::fclose(batch.file);
  batch.file = nullptr;
  if (!batch.path.empty()) crt::remove(batch.path.c_str());
  TerminalError(kBatchError);
}

}  // namespace

void batch_write(BatchFile& batch, const char* text) {
  if (crt::fputs(text, batch.file) < 0) batch_failed(batch);
}

void batch_close(BatchFile& batch) {
  crt::File* f = batch.file;
  batch.file = nullptr;
  if (crt::fclose(f) != 0) {
    crt::remove(batch.path.c_str());
    TerminalError(kBatchError);
  }
}

BatchFile write_batch_file() {
  BatchFile batch;
  // A directory too long for the batch file's whole name gets no file at
  // all, not even a reserving one.
  if (settings.temp_directory.size() + std::strlen("\\fnXXXXXX.bat") > crt::kMaxPathLength) {
    TerminalError(kBatchError);
  }
  std::string base;
  for (int attempt = 0; attempt < kNameAttempts && batch.file == nullptr; ++attempt) {
    std::string name = settings.temp_directory + "\\fnXXXXXX";
    if (crt::mktemp(name.data()) == nullptr) break;
    // The reserving file: an empty file of the name without extension.
    crt::File* reserve = crt::fopen(name.c_str(), "wx");
    if (reserve == nullptr) {
      if (crt::exists(name.c_str())) continue;
      break;
    }
    crt::fclose(reserve);
    const std::string bat = name + ".bat";
    // The directory took the reserving file, so a refusal here means the
    // name is taken (a file, or a link that leads anywhere): try another.
    // The reserving file stays, as it does on success.
    batch.file = crt::fopen(bat.c_str(), "wx");
    if (batch.file == nullptr) continue;
    base = name;
    batch.path = bat;
  }
  if (batch.file == nullptr) TerminalError(kBatchError);
  if (current_application->script != nullptr) batch_write(batch, current_application->script);
  set_parent_variable("menufile", base.c_str());
  return batch;
}

}  // namespace appmenu
