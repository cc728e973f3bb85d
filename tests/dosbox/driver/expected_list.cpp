/*
 * Runs the list builder's type passes on the host, over a fake system that holds the listing, and
 * returns the list file and how the passes ended.
 */
#include "expected_list.h"

#include "listbuilder/run_files.h"
#include "listbuilder/type_pass.h"
#include "platform/trap.h"
#include "support/fake_system.h"

namespace kvl {

TypePassResult type_passes_over(const std::string& listing, const std::string& target_path) {
  FakeSystem system;
  system.files[std::string(kListingFileName)] = listing;
  Console console(system, nullptr);
  RunFiles files;
  Failure failure;
  TypePassResult result;
  result.failed =
      !run_trapped([&] { result.left_out = run_type_passes(system, console, files, target_path); },
                   RaisePosition::RunOther, failure);
  // The list is closed after a failed pass too; a failure here leaves result.failed as it was.
  if (files.list) {
    run_trapped([&] { files.list->close(); }, RaisePosition::RunOther, failure);
  }
  result.list_file = system.files[std::string(kListFileName)];
  return result;
}

}  // namespace kvl
