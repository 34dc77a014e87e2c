// Writes the content fuzzer's seeds for a content folder into a corpus folder: the whole folder as one input,
// and each JSON file on its own beside the build file, the pictures' names and the physics layers.
//
//   content_corpus CONTENT_DIR CORPUS_DIR
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "fuzz/content_archive.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Entry(const std::string& name, const std::string& text) {
  return std::string(kArchiveMark) + name + "\n" + text + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: content_corpus CONTENT_DIR CORPUS_DIR\n";
    return 2;
  }
  const fs::path content = argv[1], corpus = argv[2];
  fs::create_directories(corpus);
  std::map<std::string, std::string> files;  // the loader's files: build.json and every folder/*.json
  std::set<std::string> images;              // images/*.png: the loader only asks whether they exist
  for (const auto& dir : fs::directory_iterator(content)) {
    if (!dir.is_directory()) continue;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      const std::string name = (dir.path().filename() / entry.path().filename()).generic_string();
      if (entry.path().extension() == ".json")
        files[name] = Read(entry.path());
      else if (dir.path().filename() == "images" && entry.path().extension() == ".png")
        images.insert(name);
    }
  }
  // The pictures go with the build file, as empty entries, so that every seed has them.
  std::string build = Entry("build.json", Read(content / "build.json"));
  for (const std::string& image : images) build += Entry(image, "");
  const std::string layers = Entry("physics/layers.json", files["physics/layers.json"]);

  std::string whole = build;
  for (const auto& [name, text] : files) whole += Entry(name, text);
  std::ofstream(corpus / "whole-folder") << whole;
  int seeds = 1;
  for (const auto& [name, text] : files) {
    if (name == "physics/layers.json") continue;
    std::string one = build + layers + Entry(name, text);
    std::string file = name;
    for (char& c : file)
      if (c == '/') c = '-';
    std::ofstream(corpus / file) << one;
    ++seeds;
  }
  std::cout << seeds << " seeds from " << content.string() << "\n";
  return 0;
}
