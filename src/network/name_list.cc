/*
 * Fills, joins and resizes a list stored as one byte buffer plus each entry's end offset, keeping
 * the two in step.
 */
#include "network/name_list.h"

namespace gatesim {

NameList::NameList(std::initializer_list<std::string_view> names) {
  reserve(names.size());
  for (std::string_view name : names) push_back(name);
}

NameList::NameList(const std::vector<std::string>& names) {
  reserve(names.size());
  for (const std::string& name : names) push_back(name);
}

void NameList::append(const NameList& names) {
  if (&names == this) {
    // The loop below would grow ends_ while walking it, so a self-append reads from a copy.
    const NameList copy = names;
    return append(copy);
  }
  const std::size_t offset = bytes_.size();
  bytes_.append(names.bytes_);
  ends_.reserve(ends_.size() + names.ends_.size());
  for (std::size_t end : names.ends_) ends_.push_back(offset + end);
}

void NameList::resize(std::size_t count) {
  while (size() < count) push_back("");
  // ends_ is cut first so that its last element gives the final byte count.
  ends_.resize(count);
  bytes_.resize(count == 0 ? 0 : ends_.back());
}

}  // namespace gatesim
