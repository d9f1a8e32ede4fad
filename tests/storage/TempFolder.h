// A fresh host folder per test, removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace vexo::test {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexo-storage-XXXXXX").string();
    // mkdtemp fills in the X's in place, so it needs a writable buffer; path_ copies the result
    // before that buffer goes away.
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code form does not throw on a file system error, which would end the program
    // inside a destructor.
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would remove the folder while the other object still uses it.
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;

  const std::string &Path() const { return path_; }
  std::string operator/(const std::string &relative) const { return path_ + "/" + relative; }

  void Write(const std::string &relative, const std::string &content) const {
    std::filesystem::create_directories(std::filesystem::path(*this / relative).parent_path());
    std::ofstream(*this / relative, std::ios::binary) << content;
  }
  // A missing file reads as an empty string, the same as an empty one.
  std::string Read(const std::string &relative) const {
    std::ifstream f(*this / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

 private:
  std::string path_;
};

}  // namespace vexo::test
