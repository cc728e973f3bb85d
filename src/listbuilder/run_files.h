#pragma once
// The files a run has open. They belong to the run, not to the step that
// opened them: a failure unwinds the steps and leaves them open, and the
// end step closes them after the failure screen.

#include <memory>
#include <optional>
#include <string_view>

#include "listbuilder/list_file.h"
#include "platform/system.h"
#include "rules/run_file_names.h"

namespace kvl {

struct RunFiles {
  std::unique_ptr<File> listing;  // "DIRS.LST", open for reading
  std::optional<ListFile> list;   // "DIRS.KVL", open for writing
};

}  // namespace kvl
