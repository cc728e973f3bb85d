/*
 * Simulates the host in memory for tests: files are strings in a map, searches return prepared
 * lists, and chosen calls can be made to fail. Operations that can fail on demand pass through
 * due_failure, mostly by way of check, which counts the call and applies the rule set by fail or
 * fail_at. An open file holds a reference to the system and works on its map directly, so the
 * system must outlive it.
 */
#include "support/fake_system.h"

#include <algorithm>

namespace kvl {

namespace {

std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return result;
}

}  // namespace

class FakeFile : public File {
 public:
  FakeFile(FakeSystem& system, std::string name, int opening)
      : system_(system), name_(std::move(name)), opening_(opening) {
    ++system_.open_files_;
  }
  // Only releases: a file dropped without close is not counted as a Close and meets no rule set
  // for one.
  ~FakeFile() override { release(); }

  std::size_t read(char* data, std::size_t size) override {
    system_.check(FakeOp::Read, fake_position::kRead, name_, opening_);
    system_.largest_read_asked = std::max(system_.largest_read_asked, size);
    const std::string& content = system_.files[name_];
    // The inner min keeps the subtraction from wrapping when the file was emptied by a later
    // opening and position_ now lies past its end. With 30 bytes, position 20 and size 100, n is
    // 10; at the end it is 0.
    std::size_t n = std::min(size, content.size() - std::min(position_, content.size()));
    std::copy_n(content.data() + position_, n, data);
    position_ += n;
    return n;
  }

  void write(const char* data, std::size_t size) override {
    system_.check(FakeOp::Write, fake_position::kWrite, name_, opening_);
    system_.largest_write = std::max(system_.largest_write, size);
    std::string& content = system_.files[name_];
    // A write that does not fit stores what it can before failing: with room for 10 bytes, a write
    // of 25 leaves 10 in the file. Without a value in disk_room there is no limit.
    if (system_.disk_room && *system_.disk_room < size) {
      content.append(data, *system_.disk_room);
      *system_.disk_room = 0;
      raise_failure(FailureKind::DiskFull, fake_position::kDiskFull);
    }
    if (system_.disk_room) *system_.disk_room -= size;
    content.append(data, size);
  }

  // Releases before the check, so a close that is made to fail still leaves the file closed, and a
  // second call returns without being counted.
  void close() override {
    if (!open_) return;
    release();
    system_.check(FakeOp::Close, fake_position::kClose, name_, opening_);
  }

 private:
  void release() {
    if (open_) {
      open_ = false;
      --system_.open_files_;
    }
  }

  FakeSystem& system_;
  std::string name_;
  int opening_;
  std::size_t position_ = 0;
  bool open_ = true;
};

// Each operation has one rule, and a new one replaces it. skip counts from the system's first call
// of op, not from this one, so calls already made use it up.
void FakeSystem::fail(FakeOp op, FailureKind kind, int skip, int times) {
  rules_[op] = Rule{kind, skip, times, std::nullopt};
}

// Here skip and times count only the calls that match the point's file and opening.
void FakeSystem::fail_at(FakeOp op, FailureKind kind, FakePoint point, int skip, int times) {
  rules_[op] = Rule{kind, skip, times, std::move(point)};
}

int FakeSystem::calls(FakeOp op) const {
  auto it = calls_.find(op);
  return it == calls_.end() ? 0 : it->second;
}

// Counts the call whether or not it fails. With skip 2 and times 1, calls 0 and 1 pass, call 2
// fails and call 3 passes again; times 0 fails every call from skip on.
std::optional<Failure> FakeSystem::due_failure(FakeOp op, RaisePosition position,
                                               std::string_view name, int opening) {
  int made = calls_[op]++;
  auto it = rules_.find(op);
  if (it == rules_.end()) return std::nullopt;
  Rule& rule = it->second;
  if (rule.point) {
    if (rule.point->file != name) return std::nullopt;
    // Opening 0 in a point stands for whichever opening of the file.
    if (rule.point->opening != 0 && rule.point->opening != opening) return std::nullopt;
    made = rule.calls_at_point++;
  }
  if (made < rule.skip) return std::nullopt;
  if (rule.times != 0 && made >= rule.skip + rule.times) return std::nullopt;
  return Failure(rule.kind, position);
}

void FakeSystem::check(FakeOp op, RaisePosition position, std::string_view name, int opening) {
  if (std::optional<Failure> due = due_failure(op, position, name, opening)) raise_failure(*due);
}

ProgramEnd FakeSystem::run_program(const std::string& program,
                                   const std::vector<std::string>& arguments) {
  check(FakeOp::RunProgram, fake_position::kRunProgram);
  started.push_back(arguments);
  started.back().insert(started.back().begin(), program);
  if (child) child(*this, arguments);
  return program_end;
}

std::optional<std::string> FakeSystem::current_directory(char d) {
  if (d != drive) return std::nullopt;
  return cwd;
}

// The drive is left out of the key. From the root, PCB and *.ZIP give "/\PCB\*.ZIP"; one parent
// up, X gives "^1\X".
std::string FakeSystem::key_of(const SearchPath& path) {
  std::string key = path.from_root ? "/" : "^";
  if (!path.from_root) key += std::to_string(path.parents);
  for (const std::string& component : path.components) key += "\\" + component;
  return key;
}

void FakeSystem::find_entries(const SearchPath& path, EntryVisitor& visitor) {
  std::string key = key_of(path);
  // Recorded before the check, so a search that fails is listed too.
  searches.push_back(key);
  check(FakeOp::FindEntries, fake_position::kFindEntries);
  auto it = search_results.find(key);
  if (it == search_results.end()) return;
  for (const DosEntry& entry : it->second) visitor.visit(entry);
}

std::unique_ptr<File> FakeSystem::open_for_reading(std::string_view name) {
  // Taken before the check, since a rule may name one particular opening of the file.
  const int opening = opened(name);
  check(FakeOp::OpenForReading, fake_position::kOpenForReading, name, opening);
  auto it = files.find(std::string(name));
  if (it == files.end()) raise_failure(FailureKind::FileNotFound, fake_position::kReadNotFound);
  return std::make_unique<FakeFile>(*this, it->first, opening);
}

std::unique_ptr<File> FakeSystem::open_for_writing(std::string_view name) {
  const int opening = opened(name);
  check(FakeOp::OpenForWriting, fake_position::kOpenForWriting, name, opening);
  std::string exact(name);
  // Cleared only after the check: an opening that fails leaves the old content.
  files[exact].clear();
  return std::make_unique<FakeFile>(*this, exact, opening);
}

// Prefers the upper-case name, then an existing name that differs only in case, and else creates
// the name as typed: "dirs.lst" empties an existing "Dirs.Lst" and does not add a second file.
// Failure rules see the resolved name.
std::unique_ptr<File> FakeSystem::open_typed_for_writing(std::string_view name) {
  std::string resolved(name);
  if (files.count(upper(name)) > 0) {
    resolved = upper(name);
  } else {
    for (const auto& [existing, content] : files) {
      if (upper(existing) == upper(name)) {
        resolved = existing;
        break;
      }
    }
  }
  const int opening = opened(resolved);
  check(FakeOp::OpenForWriting, fake_position::kOpenForWriting, resolved, opening);
  files[resolved].clear();
  return std::make_unique<FakeFile>(*this, resolved, opening);
}

// Hands the failure back where the other operations raise it, hence due_failure and not check.
std::optional<Failure> FakeSystem::try_delete_file(std::string_view name) {
  if (std::optional<Failure> due = due_failure(FakeOp::Delete, fake_position::kDelete, name))
    return due;
  // Skipped, as DOS's delete skips a hidden or system file: "not found".
  if (std::find(undeletable.begin(), undeletable.end(), name) != undeletable.end())
    return Failure(FailureKind::FileNotFound, fake_position::kDeleteNotFound);
  if (files.erase(std::string(name)) == 0)
    return Failure(FailureKind::FileNotFound, fake_position::kDeleteNotFound);
  return std::nullopt;
}

bool FakeSystem::run_file_exists(std::string_view name) {
  return files.count(std::string(name)) > 0;
}

std::optional<DriveSpace> FakeSystem::current_drive_space() {
  check(FakeOp::DriveSpace, fake_position::kDriveSpace);
  return drive_space;
}

namespace {

class FakeLock : public Lock {
 public:
  explicit FakeLock(bool& held) : held_(held) { held_ = true; }
  ~FakeLock() override { held_ = false; }

 private:
  bool& held_;
};

}  // namespace

std::unique_ptr<Lock> FakeSystem::lock_current_directory() {
  check(FakeOp::LockDirectory, fake_position::kLockDirectory);
  // Counts refused attempts as well, but not those the check has made fail.
  ++locks_taken;
  if (lock_refused) return nullptr;
  return std::make_unique<FakeLock>(lock_held);
}

bool FakeSystem::is_terminal(int descriptor) {
  if (descriptor == 0) return stdin_terminal;
  if (descriptor == 1) return stdout_terminal;
  if (descriptor == 2) return stderr_terminal;
  return false;
}

}  // namespace kvl
