#pragma once
// A content folder as one text: each file introduced by a line "=== <path relative to the folder>".
#include <map>
#include <string>
#include <string_view>

struct ContentArchive {
  std::string build;                         // build.json
  std::map<std::string, std::string> files;  // every other file, by its path
};

inline constexpr std::string_view kArchiveMark = "=== ";

inline ContentArchive ReadContentArchive(std::string_view text) {
  ContentArchive archive;
  size_t at = text.starts_with(kArchiveMark) ? 0 : text.find("\n=== ");
  while (at != std::string_view::npos) {
    if (text[at] == '\n') ++at;
    const size_t nameStart = at + kArchiveMark.size();
    const size_t nameEnd = std::min(text.find('\n', nameStart), text.size());
    const std::string name(text.substr(nameStart, nameEnd - nameStart));
    const size_t bodyStart = std::min(nameEnd + 1, text.size());
    const size_t next = text.find("\n=== ", bodyStart);
    const std::string body(text.substr(bodyStart, (next == std::string_view::npos ? text.size() : next) - bodyStart));
    if (name == "build.json") {
      archive.build = body;
    } else {
      archive.files[name] = body;
    }
    at = next;
  }
  return archive;
}
