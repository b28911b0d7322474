// Seeded random networks and vector files for tests that compare a fast
// path with the literal evaluation: descriptions in driving order or not,
// with loops, several drivers, "typ" as a signal, unknown types, and
// vector files with undefined characters at a rate chosen per file.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "network/network_tables.h"

namespace gatesim::testing {

inline std::uint64_t EnvironmentNumber(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  return text ? std::strtoull(text, nullptr, 10) : fallback;
}

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : random_(seed) {}

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool Chance(int percent) { return Below(100) < percent; }

  // A description: declared inputs and outputs, then gates either in driving
  // order (each gate reads only signals declared or driven before it) or in
  // any order, with loops, several drivers, "typ" as a signal, unknown
  // types, and outputs written with a letter the first pass ignores (such a
  // name is not entered into Signals by the load).
  std::string Description() {
    names_.clear();
    const int pool = 2 + Below(12);
    for (int i = 0; i < pool; ++i) names_.push_back(std::string(1, static_cast<char>('A' + i)));
    if (Chance(20)) names_.push_back("typ");
    if (Chance(10)) names_.push_back("");
    if (Chance(10)) names_.push_back("a b");
    const bool in_order = Chance(60);
    std::string text;
    std::vector<std::string> available;
    const int inputs = Below(6);
    for (int i = 0; i < inputs; ++i) {
      std::string name = Pick();
      text += "<input id='" + name + "'/>\n";
      available.push_back(name);
    }
    const int outputs = Below(5);
    const int gates = Below(Chance(10) ? 40 : 12);
    for (int i = 0; i < outputs; ++i) {
      std::string name =
          in_order && gates > 0 && Chance(70) ? "n" + std::to_string(Below(gates)) : Pick();
      text += "<output id='" + name + "'/>\n";
    }
    static const char* const kTypes[] = {"not", "or",  "and", "xor",  "not", "or",
                                         "and", "xor", "AND", "nand", "",    "xor "};
    for (int g = 0; g < gates; ++g) {
      text += std::string("<gate type='") + kTypes[Below(12)] + "'>\n";
      const int gate_inputs = Below(4);
      for (int i = 0; i < gate_inputs; ++i) {
        std::string name = in_order && !available.empty() && Chance(90)
                               ? available[Below(static_cast<int>(available.size()))]
                               : Pick();
        text += "<input id='" + name + "'/>\n";
      }
      const int gate_outputs = Below(3) + (Chance(90) ? 1 : 0);
      for (int i = 0; i < gate_outputs; ++i) {
        // A second driver of an earlier gate's signal now and then.
        std::string name = in_order && Chance(70)
                               ? "n" + std::to_string(g > 0 && Chance(10) ? Below(g) : g)
                               : Pick();
        // "<wire" has the length of "<output" and is an output of the gate
        // that the first pass does not declare.
        text += (Chance(15) ? "<wire   id='" : "<output id='") + name + "'/>\n";
        available.push_back(name);
      }
      if (!Chance(3)) text += "</gate>\n";
    }
    return text;
  }

  // Random edits as other loads, runs or hand-built tables might leave them:
  // names removed from Signals (they read as 0 until entered), values
  // changed, gate inputs that no vector sets (as compact descriptions give),
  // records without "typ".
  void Disturb(NetworkTables& tables) {
    if (Chance(50)) {
      tables.InputNames.EraseIf([this](std::string_view) { return Chance(40); });
    }
    for (GateRecord& gate : tables.GateList) {
      if (Chance(5)) gate.erase(kTypeKey);
    }
    for (auto entry = tables.Signals.begin(); entry != tables.Signals.end();) {
      int roll = Below(100);
      if (roll < 8) {
        entry = tables.Signals.erase(entry);
        continue;
      }
      if (roll < 20) entry->second = Below(3) - 1;
      ++entry;
    }
  }

  // Vectors with short and long lines, CR LF, with or without the final line
  // end; often long enough for blocks of 64 to 128, sometimes for 512. Undefined characters at a
  // rate chosen per file (none, or 0.1% to 50%), in random positions, in whole columns, or both.
  std::string Vectors(std::size_t inputs) {
    const int count = Chance(4) ? 500 + Below(600) : Chance(40) ? 56 + Below(160) : Below(6);
    static const int kPerMille[] = {0, 0, 0, 1, 10, 50, 100, 250, 500};
    const int per_mille = kPerMille[Below(9)];
    std::vector<bool> undefined_column(inputs);
    if (Chance(25)) {
      for (std::size_t i = 0; i < inputs; ++i) undefined_column[i] = Chance(30);
    }
    const int irregular_percent = Chance(70) ? 0 : 5;
    std::string text;
    for (int v = 0; v < count; ++v) {
      std::size_t length = inputs;
      if (Chance(irregular_percent)) length += Below(3);
      if (Chance(irregular_percent) && length > 0) length -= 1 + Below(static_cast<int>(length));
      for (std::size_t i = 0; i < length; ++i) {
        const bool undefined =
            Below(1000) < per_mille || (i < inputs && undefined_column[i] && !Chance(10));
        text += undefined ? "x2 -"[Below(4)] : static_cast<char>('0' + Below(2));
      }
      if (v + 1 < count || Chance(50)) text += Chance(5) ? "\r\n" : "\n";
    }
    return text;
  }

 private:
  std::string Pick() { return names_[Below(static_cast<int>(names_.size()))]; }

  std::mt19937_64 random_;
  std::vector<std::string> names_;
};

}  // namespace gatesim::testing
