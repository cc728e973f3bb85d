// The DOS user's documents tried under DOSBox: every example that README.TXT
// and the manual's DOS text mark "host dos" (tests/docs/check_docs.sh says
// how examples are marked) runs in a session whose C:\BBS\FILES holds
// GAMES.ZIP, LOGO.GIF and NEWS.TXT, and the output each shows is compared;
// the manual's size of KVL.COM is checked against the program.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "dosbox_session.h"

namespace kvl {
namespace {

struct Example {
  std::string where;  // document:line
  std::string verb;   // run or script
  std::vector<std::string> lines;
};

std::string source_text(const std::string& name) {
  std::ifstream in(std::string(KVL_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A page's roff text as it reads: the escapes the examples use.
std::string unescaped(std::string line) {
  static const std::pair<const char*, const char*> escapes[] = {
      {"\\fB", ""},   {"\\fI", ""},    {"\\fR", ""}, {"\\fP", ""}, {"\\(ti", "~"},
      {"\\(aq", "'"}, {"\\(dq", "\""}, {"\\-", "-"}, {"\\&", ""},  {"\\e", "\\"},
  };
  for (const auto& [from, to] : escapes) {
    for (std::size_t at = line.find(from); at != std::string::npos;
         at = line.find(from, at + std::strlen(to))) {
      line.replace(at, std::strlen(from), to);
    }
  }
  return line;
}

// The "host dos" examples of a text file (an indented block after its
// "#doc-test:" line) or of a page (.EX ... .EE after its roff comment).
std::vector<Example> dos_examples(const std::string& name, bool roff) {
  const std::string marker = roff ? ".\\\" doc-test: host dos " : "#doc-test: host dos ";
  const std::vector<std::string> lines = lines_of(source_text(name));
  std::vector<Example> examples;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with(marker)) continue;
    Example example;
    example.where = name + ":" + std::to_string(i + 1);
    example.verb = lines[i].substr(marker.size());
    example.verb = example.verb.substr(0, example.verb.find(' '));
    std::size_t at = i + 1;
    if (roff) {
      while (at < lines.size() && !lines[at].starts_with(".EX")) ++at;
      for (++at; at < lines.size() && !lines[at].starts_with(".EE"); ++at) {
        example.lines.push_back(unescaped(lines[at]));
      }
    } else {
      for (; at < lines.size() && lines[at].starts_with("    "); ++at) {
        example.lines.push_back(lines[at].substr(4));
      }
    }
    examples.push_back(example);
  }
  return examples;
}

// A session with the documents' directory and an empty C:\OUT.
void set_up_files(DosboxSession& session) {
  session.install();
  session.write("BBS\\FILES\\GAMES.ZIP", "zip");
  session.write("BBS\\FILES\\LOGO.GIF", "gif");
  session.write("BBS\\FILES\\NEWS.TXT", "news");
  session.mkdir("OUT");
}

// A transcript: "C:\OUT>" lines are commands, run in C:\OUT; the lines
// after one are its output, compared when the document shows any.
void run_transcript(const Example& example) {
  SCOPED_TRACE(example.where);
  static const std::regex prompt(R"(^[A-Z]:\\[^>]*>(.*)$)");
  std::vector<std::pair<std::string, std::vector<std::string>>> commands;
  for (const std::string& line : example.lines) {
    std::smatch match;
    if (std::regex_match(line, match, prompt)) {
      commands.push_back({match[1].str(), {}});
    } else if (!commands.empty()) {
      commands.back().second.push_back(line);
    }
  }
  ASSERT_FALSE(commands.empty()) << "a transcript without a prompt";
  DosboxSession session;
  set_up_files(session);
  std::string batch = "@echo off\nPATH C:\\\ncd \\OUT\n";
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const std::string& command = commands[i].first;
    // A command that redirects its own output runs as it stands.
    batch += command.find('>') == std::string::npos
                 ? command + " >C:\\GOT" + std::to_string(i) + ".TXT\n"
                 : command + "\n";
  }
  session.run(batch + "cd \\\n");
  for (std::size_t i = 0; i < commands.size(); ++i) {
    std::vector<std::string> shown = commands[i].second;
    while (!shown.empty() && shown.back().empty()) shown.pop_back();
    if (shown.empty()) continue;
    const std::string got = "GOT" + std::to_string(i) + ".TXT";
    ASSERT_TRUE(session.exists(got)) << commands[i].first << " did not run";
    EXPECT_EQ(lines_of(session.read(got)), shown) << commands[i].first;
  }
}

// A batch file, CALLed in C:\OUT with C:\BBS\FILES as %1: it must list the
// directory into DIRS.KVL and say nothing of a failure.
void run_script(const Example& example) {
  SCOPED_TRACE(example.where);
  DosboxSession session;
  set_up_files(session);
  std::string body;
  for (const std::string& line : example.lines) body += line + "\n";
  session.write("OUT\\EXAMPLE.BAT", dos_lines(body));
  session.run(
      "@echo off\nPATH C:\\\ncd \\OUT\nCALL EXAMPLE.BAT C:\\BBS\\FILES >C:\\SAID.TXT\ncd \\\n");
  EXPECT_EQ(
      session.read("OUT\\DIRS.KVL"),
      "C:\\BBS\\FILES\\GAMES.ZIP\r\nC:\\BBS\\FILES\\LOGO.GIF\r\nC:\\BBS\\FILES\\NEWS.TXT\r\n");
  const std::string said = session.exists("SAID.TXT") ? session.read("SAID.TXT") : "";
  EXPECT_EQ(said.find("failed"), std::string::npos) << said;
}

TEST(Documents, DosExamplesRunAsShown) {
  if (!DosboxSession::available()) GTEST_SKIP() << "KVL_DOS_BUILD not set";
  std::vector<Example> examples = dos_examples("packaging/README.dos.txt", false);
  for (const Example& example : dos_examples("man/kvl.1.in", true)) examples.push_back(example);
  ASSERT_FALSE(examples.empty());
  for (const Example& example : examples) {
    if (example.verb == "run") {
      run_transcript(example);
    } else if (example.verb == "script") {
      run_script(example);
    } else {
      EXPECT_EQ(example.verb, "skip") << example.where << ": a marker DOSBox can't run";
    }
  }
}

// "The program is about N KiB": N is KVL.COM's size in KiB, rounded.
TEST(Documents, TheManualGivesTheProgramsSize) {
  if (!DosboxSession::available()) GTEST_SKIP() << "KVL_DOS_BUILD not set";
  std::smatch match;
  const std::string page = source_text("man/kvl.1.in");
  ASSERT_TRUE(std::regex_search(page, match, std::regex(R"(The program is about (\d+) KiB)")));
  const auto size = std::filesystem::file_size(DosboxSession::kvl_com());
  EXPECT_EQ(std::stoul(match[1].str()), (size + 512) / 1024) << size << " bytes";
}

}  // namespace
}  // namespace kvl
