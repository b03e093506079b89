#include "platform/FileIO.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/Exception.h"
#include "platform/Format.h"

bool ReadWholeFile(const std::string& fileName, std::string& content) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  content = std::move(buffer).str();
  return true;
}

void WriteFileAtomically(const std::string& fileName, std::string_view content) {
  static std::atomic<unsigned> counter{0};
  // Same folder, so the rename stays on one file system and replaces the file in one step.
  const std::string temp = fileName + Format(".%d-%u.tmp", static_cast<int>(::getpid()), counter++);
  auto fail = [&](int err) {
    ::unlink(temp.c_str());
    throw Exception(Format("Unable to write to %s (%s)", fileName.c_str(), std::strerror(err)));
  };
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw Exception(Format("Unable to write to %s (%s)", fileName.c_str(), std::strerror(errno)));
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      fail(err);
    }
    done += static_cast<size_t>(n);
  }
  struct stat old{};
  if (::stat(fileName.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
  int syncResult = ::fsync(fd);
  int syncErr = errno;
  if (::close(fd) != 0 && syncResult == 0) fail(errno);
  if (syncResult != 0) fail(syncErr);
  if (::rename(temp.c_str(), fileName.c_str()) != 0) fail(errno);
}

namespace {
// rename without replacing: in one step where the file system can, else by a second link (which
// fails on an existing name too) and the removal of the old one.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (::link(from.c_str(), to.c_str()) != 0) return -1;
  return ::unlink(from.c_str());
}
}  // namespace

std::string MoveToFreeName(const std::string& fileName, const std::string& newBase) {
  for (int n = 0; n < 100000; ++n) {
    const std::string candidate = n == 0 ? newBase : newBase + std::to_string(n);
    if (RenameNoReplace(fileName, candidate) == 0) return candidate;
    if (errno != EEXIST) break;
  }
  throw Exception(Format("Unable to move %s (%s)", fileName.c_str(), std::strerror(errno)));
}
