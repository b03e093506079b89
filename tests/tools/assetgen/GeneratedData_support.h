#pragma once
// The generator's output in a temporary program folder, made once per test program, with
// file services that search its "data" folder as the programs do.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/FileServices.h"

class TGeneratedData {
public:
  // The folder shared by the tests of this program (generated on first use).
  static TGeneratedData& Get();

  explicit TGeneratedData(const std::string& infix);
  ~TGeneratedData();
  TGeneratedData(const TGeneratedData&) = delete;
  TGeneratedData& operator=(const TGeneratedData&) = delete;

  const std::string& Root() const { return root_; }
  // data/<relative>
  std::string Path(const std::string& relative) const { return root_ + "/data/" + relative; }
  // Data-relative names of every file written, in order.
  const std::vector<std::string>& Files() const { return files_; }
  // Names written under a folder with an extension (".sob").
  std::vector<std::string> FilesEndingWith(const std::string& extension) const;
  // File services on this folder; made on first use.
  TFileServices& FileServices();

private:
  std::string root_;
  std::vector<std::string> files_;
  std::unique_ptr<TFileServices> services_;
};

std::string ReadBytes(const std::string& path);
