#pragma once
// The DOS user's documents tried on a DOS: every example that README.TXT
// and the manual's DOS text mark "host dos" (tests/docs/check_docs.sh says
// how examples are marked) runs in a session whose C:\BBS\FILES holds
// GAMES.ZIP, LOGO.GIF and NEWS.TXT, and the output each shows is compared.
// One template for DOSBox's session and the genuine DOS's.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "drive_folder.h"

namespace kvl::documents {

struct Example {
  std::string where;  // document:line
  std::string verb;   // run or script
  std::vector<std::string> lines;
};

inline std::string source_text(const std::string& name) {
  std::ifstream in(std::string(KVL_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A page's roff text as it reads: the escapes the examples use.
inline std::string unescaped(std::string line) {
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
inline std::vector<Example> dos_examples(const std::string& name, bool roff) {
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
template <typename Session>
void set_up_files(Session& session) {
  session.install();
  session.write("BBS\\FILES\\GAMES.ZIP", "zip");
  session.write("BBS\\FILES\\LOGO.GIF", "gif");
  session.write("BBS\\FILES\\NEWS.TXT", "news");
  session.mkdir("OUT");
}

// A transcript: "C:\OUT>" lines are commands, run in C:\OUT; the lines
// after one are its output, compared when the document shows any.
template <typename Session>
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
  Session session;
  set_up_files(session);
  std::string batch = "@echo off\nPATH %PATH%;C:\\\ncd \\OUT\n";
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const std::string& command = commands[i].first;
    // A command that redirects its own output runs as it stands. No blank
    // before the capture's ">": MS-DOS would make it part of the path.
    batch += command.find('>') == std::string::npos
                 ? command + ">C:\\GOT" + std::to_string(i) + ".TXT\n"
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
// directory into DIRS.KVL, its lines as DOS names them, and end with
// errorlevel 0.
template <typename Session>
void run_script(const Example& example) {
  SCOPED_TRACE(example.where);
  Session session;
  set_up_files(session);
  std::string body;
  for (const std::string& line : example.lines) body += line + "\n";
  session.write("OUT\\EXAMPLE.BAT", dos_lines(body));
  session.run("@echo off\nPATH %PATH%;C:\\\ncd \\OUT\n" +
              with_status("CALL EXAMPLE.BAT C:\\BBS\\FILES", "C:\\EXAMPLE.ST") + "cd \\\n");
  EXPECT_EQ(
      session.read("OUT\\DIRS.KVL"),
      "C:\\BBS\\FILES\\GAMES.ZIP\r\nC:\\BBS\\FILES\\LOGO.GIF\r\nC:\\BBS\\FILES\\NEWS.TXT\r\n");
  EXPECT_EQ(status_in(session, "EXAMPLE.ST"), "0");
}

// Every "host dos" example of README.TXT and the manual, run in sessions of
// `Session`.
template <typename Session>
void run_dos_examples() {
  std::vector<Example> examples = dos_examples("packaging/README.dos.txt", false);
  for (const Example& example : dos_examples("man/kvl.1.in", true)) examples.push_back(example);
  ASSERT_FALSE(examples.empty());
  for (const Example& example : examples) {
    if (example.verb == "run") {
      run_transcript<Session>(example);
    } else if (example.verb == "script") {
      run_script<Session>(example);
    } else {
      EXPECT_EQ(example.verb, "skip") << example.where << ": a marker a DOS can't run";
    }
  }
}

}  // namespace kvl::documents
