/*
 * Maps DOS names onto a host folder, and carries a command's ERRORLEVEL from a batch file back to
 * the test. The methods that touch a file all go through host_path, so a name counts from the
 * drive's root and carries no drive letter. with_status and status_in work as a pair: the batch
 * lines of the first leave a status file, which the second reads once the batch has run.
 */
#include "drive_folder.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kvl {

namespace {

std::string host_name(std::string name) {
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

}  // namespace

// root_ is built from scratch_, so scratch_ has to be declared before it in the class.
DriveFolder::DriveFolder() : root_(scratch_ / "c") { scratch_.mkdir("c"); }

std::string DriveFolder::host_path(const std::string& name) const {
  return root_ + "/" + host_name(name);
}

void DriveFolder::write(const std::string& name, const std::string& content) const {
  std::filesystem::create_directories(std::filesystem::path(host_path(name)).parent_path());
  std::ofstream out(host_path(name), std::ios::binary);
  out << content;
}

std::string DriveFolder::read(const std::string& name) const {
  std::ifstream in(host_path(name), std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

bool DriveFolder::exists(const std::string& name) const {
  return std::filesystem::exists(host_path(name));
}

void DriveFolder::mkdir(const std::string& name) const {
  std::filesystem::create_directories(host_path(name));
}

void DriveFolder::copy_in(const std::string& host_file, const std::string& name) const {
  std::filesystem::create_directories(std::filesystem::path(host_path(name)).parent_path());
  std::filesystem::copy_file(host_file, host_path(name),
                             std::filesystem::copy_options::overwrite_existing);
}

// getline splits at LF, so a last line without one gets CR LF too and empty text stays empty. A CR
// already in the text is kept and a second one added, so give it lines ended by LF alone.
std::string dos_lines(const std::string& text) {
  std::string lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines += line + "\r\n";
  return lines;
}

std::string with_status(const std::string& command, const std::string& status_file) {
  // DOS tells labels apart by their first 8 characters only.
  static int count = 0;
  // The count keeps labels apart when one batch holds several calls, and the X parts it from the
  // suffix: S1X3, S12X1. Up to five digits fit in the 8 characters.
  const std::string label = "S" + std::to_string(++count) + "X";
  // IF ... ECHO x >F would make F even when the condition is false: the
  // ECHO lines stand alone, reached by GOTO.
  std::string lines = command + "\n";
  // IF ERRORLEVEL n holds for n and above, so the highest comes first: status 5 goes to the "3+"
  // label, status 0 falls through all three.
  lines += "if errorlevel 3 goto " + label + "3\n";
  lines += "if errorlevel 2 goto " + label + "2\n";
  lines += "if errorlevel 1 goto " + label + "1\n";
  lines += "echo 0>" + status_file + "\ngoto " + label + "E\n";
  lines += ":" + label + "3\necho 3+>" + status_file + "\ngoto " + label + "E\n";
  lines += ":" + label + "2\necho 2>" + status_file + "\ngoto " + label + "E\n";
  lines += ":" + label + "1\necho 1>" + status_file + "\n";
  lines += ":" + label + "E\n";
  return lines;
}

std::string status_in(const DriveFolder& drive, const std::string& status_file) {
  std::string name = status_file;
  // host_path already starts at the root of C:, so "C:\RO.ST" has to become "RO.ST".
  if (name.rfind("C:\\", 0) == 0) name = name.substr(3);
  if (!drive.exists(name)) return "none";
  std::string value = drive.read(name);
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r' || value.back() == ' ')) {
    value.pop_back();
  }
  return value;
}

}  // namespace kvl
