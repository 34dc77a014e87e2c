// Reads the content's files: JSON with a depth limit and no repeated keys, the build file, scenes, templates
// and assets.
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/core/content.h"
#include "engine/core/content_json.h"

namespace Platform {

using nlohmann::json;

namespace {

// Deeper JSON values than this are refused while parsing: freeing or walking them would exhaust the stack.
constexpr size_t kMaxJsonDepth = 256;

// The plain DOM parser, counting how deep it is and refusing a key given twice in one object (the parser would
// keep the last value and silently drop the first).
class DepthLimitedParser : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  DepthLimitedParser(json& root, const std::string& file)
      : json_sax_dom_parser(root, /*allow_exceptions=*/true), root_(root), file_(file) {}
  bool start_object(std::size_t elements) {
    Enter();
    const bool ok = json_sax_dom_parser::start_object(elements);
    open_.push_back({Started(), {}});
    return ok;
  }
  bool key(string_t& name) {
    if (open_.back().value->contains(name))
      throw ContentError(file_, PathOfOpen() + "/" + name, "this key is given twice in the same object");
    open_.back().key = name;
    return json_sax_dom_parser::key(name);
  }
  bool end_object() {
    open_.pop_back();
    return json_sax_dom_parser::end_object();
  }
  bool start_array(std::size_t elements) {
    Enter();
    const bool ok = json_sax_dom_parser::start_array(elements);
    open_.push_back({Started(), {}});
    return ok;
  }
  bool end_array() {
    open_.pop_back();
    return json_sax_dom_parser::end_array();
  }

 private:
  // An object or array being read, and the key of the member being read in an object. An element of an array
  // stays where it is while it is read (the array grows only after it).
  struct Open {
    json* value;
    std::string key;
  };
  // The container just started: the root, the last element of an array, or the member of an object.
  json* Started() {
    if (open_.empty()) return &root_;
    json& parent = *open_.back().value;
    return parent.is_array() ? &parent.back() : &*parent.find(open_.back().key);
  }
  // The JSON path of the innermost object or array being read.
  std::string PathOfOpen() const {
    std::string path;
    for (size_t i = 0; i + 1 < open_.size(); ++i)
      path += "/" + (open_[i].value->is_array() ? std::to_string(open_[i].value->size() - 1) : open_[i].key);
    return path;
  }
  // Before a container starts, open_ holds the values that enclose it.
  void Enter() const {
    if (open_.size() > kMaxJsonDepth)
      throw ContentError(file_, "", fmt::format("values nest deeper than {} levels", kMaxJsonDepth));
  }
  json& root_;
  const std::string& file_;
  std::vector<Open> open_;
};

json Parse(const std::string& text, const std::string& file) {
  try {
    json root;
    DepthLimitedParser parser(root, file);
    json::sax_parse(text, &parser, json::input_format_t::json, /*strict=*/true, /*ignore_comments=*/true);
    return root;
  } catch (const json::out_of_range& e) {
    // A number beyond the range of a double.
    std::string reason = e.what();
    if (auto pos = reason.find("number overflow"); pos != std::string::npos) reason = reason.substr(pos);
    throw ContentError(file, "", reason);
  } catch (const json::parse_error& e) {
    // Turn the byte offset into a line and column.
    size_t line = 1, column = 1;
    for (size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    std::string reason = e.what();
    if (auto pos = reason.find("syntax error"); pos != std::string::npos) reason = reason.substr(pos);
    throw ContentError(file, "line " + std::to_string(line) + ", column " + std::to_string(column), reason);
  }
}

std::string ReadFile(const std::filesystem::path& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat facts {};
  if (fd >= 0 && fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode)) {
    // One read for the whole file as it stands (the spare byte sees the end); a file that grows meanwhile is read
    // to its end.
    text.resize(static_cast<size_t>(facts.st_size) + 1);
    size_t length = 0;
    for (ssize_t n; (n = read(fd, text.data() + length, text.size() - length)) != 0;) {
      if (n < 0) {
        if (errno == EINTR) continue;
        close(fd);
        throw ContentError(path.string(), "", "cannot be read");
      }
      length += static_cast<size_t>(n);
      if (length == text.size()) text.resize(text.size() * 2 + 4096);
    }
    text.resize(length);
    close(fd);
    return text;
  }
  if (fd >= 0) close(fd);
  throw ContentError(path.string(), "", "cannot be read");
}

}  // namespace

std::shared_ptr<const Content> Content::FromTexts(const std::string& build,
                                                  const std::map<std::string, std::string>& files) {
  auto content = std::shared_ptr<Content>(new Content());
  const std::string buildFile = "build.json";
  const json buildJson = Parse(build, buildFile);
  RequireObject(buildJson, buildFile, "", "the build description");
  for (const auto& [key, value] : buildJson.items())
    if (key != "scenes" && key != "layers") throw ContentError(buildFile, "/" + key, "unknown build property");

  if (buildJson.contains("layers")) {
    const json& layers = buildJson["layers"];
    if (!layers.is_array() || layers.size() > 32)
      throw ContentError(buildFile, "/layers", "expected a list of at most 32 layer names");
    for (const auto& l : layers) {
      if (!l.is_string()) throw ContentError(buildFile, "/layers", "layer names are strings");
      content->layers_.push_back(l.get<std::string>());
    }
  } else {
    content->layers_ = {"Default"};
  }
  Layers::SetNames(content->layers_);

  for (const auto& [path, text] : files) {
    const std::filesystem::path p(path);
    const std::string folder = p.parent_path().filename().string();
    const std::string name = p.stem().string();
    if (folder == "images" && p.extension() == ".png") {
      content->images_.insert(name);
      continue;
    }
    json root = Parse(text, path);
    if (folder == "scenes") {
      RequireObject(root, path, "", "a scene");
      for (const auto& [key, value] : root.items())
        if (key != "nodes") throw ContentError(path, "/" + key, "unknown scene property");
      if (!root.contains("nodes") || !root["nodes"].is_array())
        throw ContentError(path, "/nodes", "a scene needs a list of nodes");
      content->sceneFiles_[name] = Scene{name, path, std::move(root)};
    } else if (folder == "templates") {
      auto t = std::make_unique<Template>(name, path, std::move(root));
      t->owner_ = content.get();
      content->templates_[name] = std::move(t);
    } else if (!folder.empty() && p.parent_path().parent_path().empty()) {
      content->assets_[folder + "/" + name] = std::move(root);
    } else {
      throw ContentError(path, "", "content files live one folder deep: scenes/, templates/ or an asset folder");
    }
  }

  if (!buildJson.contains("scenes") || !buildJson["scenes"].is_array() || buildJson["scenes"].empty())
    throw ContentError(buildFile, "/scenes", "the build needs a non-empty scene list");
  const json& scenes = buildJson["scenes"];
  for (size_t i = 0; i < scenes.size(); ++i) {
    const std::string at = "/scenes/" + std::to_string(i);
    if (!scenes[i].is_string()) throw ContentError(buildFile, at, "expected a scene name");
    auto it = content->sceneFiles_.find(scenes[i].get<std::string>());
    if (it == content->sceneFiles_.end())
      throw ContentError(buildFile, at, "no scene file scenes/" + scenes[i].get<std::string>() + ".json");
    content->scenes_.push_back(&it->second);
  }
  for (const auto& [name, check] : ComponentRegistry::Global().ContentChecks()) check(*content);
  content->Check(content->scenes_);
  return content;
}

std::shared_ptr<const Content> Content::LoadFolder(const std::filesystem::path& folder) {
  const auto buildPath = folder / "build.json";
  std::error_code error;
  if (!std::filesystem::exists(buildPath, error)) throw ContentError(buildPath.string(), "", "missing");
  if (!std::filesystem::is_regular_file(buildPath, error)) throw ContentError(buildPath.string(), "", "is not a file");
  for (const auto& [file, why] : ComponentRegistry::Global().RequiredFiles()) {
    const auto path = folder / file;
    if (!std::filesystem::is_regular_file(path, error)) throw ContentError(path.string(), "", "missing: " + why);
  }
  std::map<std::string, std::string> files;
  try {
    for (const auto& dir : std::filesystem::directory_iterator(folder)) {
      if (!dir.is_directory()) continue;
      const bool images = dir.path().filename() == "images";
      for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const auto key = (dir.path().filename() / entry.path().filename()).string();
        if (entry.path().extension() == ".json" && entry.is_regular_file())
          files[key] = ReadFile(entry.path());
        else if (images && entry.path().extension() == ".png" && entry.is_regular_file())
          files[key] = "";  // the renderer reads pictures; the loader only needs to know they exist
      }
    }
  } catch (const std::filesystem::filesystem_error& e) {
    throw ContentError(e.path1().string(), "", "cannot be read (" + e.code().message() + ")");
  }
  try {
    auto content = std::const_pointer_cast<Content>(FromTexts(ReadFile(buildPath), files));
    content->folder_ = folder;
    return content;
  } catch (const ContentError& e) {
    // Name files by their full path so the message points at the file on disk.
    const std::string file = e.File() == "build.json" ? buildPath.string() : (folder / e.File()).string();
    std::string message = e.what();
    throw ContentError(file, "", message.substr(e.File().size() + 2));
  }
}

}  // namespace Platform
