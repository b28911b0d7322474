/*
 * Feeds the dumped tables, the fault names and the bytes of the vector file, in this order,
 * through one running 64-bit hash. The order and the separators are part of the result, so
 * changing either gives the same inputs another identity. `identity` is written on success only.
 */
#include "faults/shard_identity.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "network/table_dump.h"

namespace gatesim {
namespace {

// FNV-1a: plain, and the same everywhere.
class Digest {
 public:
  void Add(std::string_view bytes) {
    for (unsigned char byte : bytes) value_ = (value_ ^ byte) * 0x100000001b3ULL;
  }
  std::string Hex() const {
    char text[17];
    // Leading zeros are kept, so the text has 16 digits and the terminator fills the buffer.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value_));
    return text;
  }

 private:
  std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

}  // namespace

FileStatus ShardIdentity(const NetworkTables& tables, const std::vector<Fault>& whole_list,
                         const std::string& vector_file, std::string& identity) {
  Digest digest;
  DumpTables(tables, [&digest](std::string_view piece) {
    digest.Add(piece);
    return true;
  });
  // Each part ends with a byte no dump or fault name ends with.
  digest.Add(std::string_view("\0", 1));
  // The zero after each name keeps "ab", "c" apart from "a", "bc".
  for (const Fault& fault : whole_list) {
    digest.Add(FaultName(fault));
    digest.Add(std::string_view("\0", 1));
  }
  digest.Add(std::string_view("\0", 1));
  const int fd = ::open(vector_file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ErrorFromErrno(vector_file, errno);
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // close() may change errno, so the read error is saved first.
      const int error = errno;
      ::close(fd);
      return ErrorFromErrno(vector_file, error);
    }
    digest.Add(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
  ::close(fd);
  identity = digest.Hex();
  return std::nullopt;
}

}  // namespace gatesim
