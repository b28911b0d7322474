/*
 * Signal ids are positions in one list that named signals and helpers share, so an id stays valid
 * as the list grows.
 */
#include "import/netlist.h"

namespace gatesim {

SignalId Netlist::Named(std::string_view name, std::size_t line) {
  // The 0 is a placeholder, replaced below when the name is new.
  auto [entry, added] = named_.try_emplace(std::string(name), 0);
  if (added) {
    entry->second = static_cast<SignalId>(signals_.size());
    signals_.push_back({entry->first, false, line});
  }
  return entry->second;
}

SignalId Netlist::Helper(std::string hint, std::size_t line) {
  signals_.push_back({std::move(hint), true, line});
  return static_cast<SignalId>(signals_.size() - 1);
}

}  // namespace gatesim
