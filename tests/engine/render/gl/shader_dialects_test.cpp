// Every shader compiles as desktop GLSL 3.30 and as GLSL ES 3.00 (a phone GPU's baseline), checked by the
// reference compiler; the off-screen tests only ever see the desktop form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/gl/shader_sources.h"

namespace {

using Platform::Gl::Dialect;

TEST(ShaderDialects, EveryProgramCompilesForDesktopAndForPhones) {
  // The shell's exit status is 0 only when the tool is found and runs, so a machine without it
  // skips the test instead of failing each compile.
  if (std::system("glslangValidator --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "glslangValidator (Debian glslang-tools) is not installed";
  // The process id keeps two test runs on one machine out of each other's files.
  const auto folder = std::filesystem::temp_directory_path() / ("eightslices-shaders-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  for (const auto* program : Platform::Gl::AllPrograms())
    for (const std::string& features : program->variants)
      for (const Dialect dialect : {Dialect::Desktop330, Dialect::Es300})
        for (const auto& [stage, body] : {std::pair{"vert", program->vertex}, std::pair{"frag", program->fragment}}) {
          // glslangValidator takes the shader stage from the extension, so it must be exactly vert
          // or frag. The name leaves out variant and dialect, so each round overwrites the last
          // one's file.
          const auto file = folder / (std::string(program->name) + "." + stage);
          // The unnamed stream closes at the end of this statement, so the text is written out
          // before the validator reads it.
          std::ofstream(file) << Platform::Gl::ShaderText(dialect, features, body);
          const auto log = folder / "log.txt";
          // Both output streams go to the log, which > empties first, so a failure message quotes
          // this compile alone.
          const int status =
              std::system(("glslangValidator " + file.string() + " > " + log.string() + " 2>&1").c_str());
          std::ifstream in(log);
          const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
          EXPECT_EQ(status, 0) << program->name << " " << stage << " [" << features << "] as "
                               << (dialect == Dialect::Es300 ? "GLSL ES 3.00" : "GLSL 3.30") << ":\n"
                               << output;
        }
  std::filesystem::remove_all(folder);
}

TEST(ShaderDialects, OnlyTheVersionLineTellsTheDialectsApart) {
  const auto& lit = Platform::Gl::LitProgram();
  std::string desktop = Platform::Gl::ShaderText(Dialect::Desktop330, "TEXTURED", lit.fragment);
  std::string phone = Platform::Gl::ShaderText(Dialect::Es300, "TEXTURED", lit.fragment);
  EXPECT_EQ(desktop.substr(0, desktop.find('\n')), "#version 330 core");
  EXPECT_EQ(phone.substr(0, phone.find('\n')), "#version 300 es");
  // Both halves start at the first newline, so all that follows the version line must match byte
  // for byte.
  EXPECT_EQ(desktop.substr(desktop.find('\n')), phone.substr(phone.find('\n')));
  EXPECT_NE(desktop.find("#define TEXTURED 1\n"), std::string::npos);
}

}  // namespace
