#pragma once
// What the content loader throws: a file that cannot be used, and a field value that does not fit.
#include <stdexcept>
#include <string>

namespace Platform {

// A content file that cannot be used: the message names the file, the line or JSON path, and the reason.
class ContentError : public std::runtime_error {
 public:
  ContentError(const std::string& file, const std::string& where, const std::string& reason);
  const std::string& File() const { return file_; }

 private:
  std::string file_;
};

// A field value that does not fit its declared type; the loader adds the file and path.
class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace Platform
