// Fuzzes the content loader with a whole content folder in one input: files one after the other, each
// introduced by a line "=== <path>" (build.json, scenes/*.json, templates/*.json, materials/*.json, ...).
// Bad content must come back as a ContentError; anything else (a crash, a sanitizer report, another exception)
// is a finding.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "app/registration.h"
#include "fuzz/content_archive.h"
#include "platform/content.h"
#include "platform/log.h"

namespace {

class DiscardLog : public Platform::LogSink {
 public:
  void Write(Platform::LogLevel, std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static DiscardLog discard;
  Platform::Log::SetSink(&discard);
  RegisterGame();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ContentArchive archive = ReadContentArchive(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    Platform::Content::FromTexts(archive.build, archive.files);
  } catch (const Platform::ContentError&) {
    // Refused, as bad content should be.
  }
  return 0;
}
