/*
 * Writes networks as description text and supplies the tables and input vectors to run them. Each
 * generator drives one Writer: it declares the primary inputs and outputs first, then appends
 * gates in the order a pass will meet them, and ends with Finish. Both orders matter, since
 * LoadWithPrimaryInputs keeps a prefix of InputNames and the gate order decides how many passes a
 * network needs.
 */
#include "network_generators.h"

#include <random>
#include <vector>

#include "network/description_reader.h"

namespace gatesim::bench {
namespace {

// Built by appending: GCC 12 warns falsely (-Wrestrict) on "x" + to_string().
std::string Name(const char* prefix, long number) {
  std::string name = prefix;
  name += std::to_string(number);
  return name;
}

class Writer {
 public:
  void Input(const std::string& name) {
    text_ += "<input id='" + name + "'/>\n";
    ++inputs_;
  }
  void Output(const std::string& name) { text_ += "<output id='" + name + "'/>\n"; }
  void Gate(const char* type, std::initializer_list<std::string> inputs, const std::string& out) {
    Gate(type, std::vector<std::string>(inputs), out);
  }
  void Gate(const char* type, const std::vector<std::string>& inputs, const std::string& out) {
    text_ += std::string("<gate type='") + type + "'>\n";
    for (const std::string& name : inputs) text_ += "<input id='" + name + "'/>\n";
    text_ += "<output id='" + out + "'/>\n</gate>\n";
  }
  // Moves the text out, so this must be the last call on a Writer.
  GeneratedNetwork Finish() { return {std::move(text_), inputs_}; }

 private:
  std::string text_;
  // Counts declared inputs only; the input elements inside gates do not raise it.
  std::size_t inputs_ = 0;
};

}  // namespace

GeneratedNetwork ArrayMultiplier(int n) {
  Writer w;
  auto a = [](int i) { return Name("a", i); };
  auto b = [](int i) { return Name("b", i); };
  for (int i = 0; i < n; ++i) w.Input(a(i));
  for (int i = 0; i < n; ++i) w.Input(b(i));
  for (int k = 0; k < 2 * n; ++k) w.Output(Name("p", k));
  // acc[k]: the name of the running sum's bit of weight k.
  std::vector<std::string> acc(2 * n);
  for (int j = 0; j < n; ++j) {
    acc[j] = Name("pp0_", j);
    w.Gate("and", {a(0), b(j)}, acc[j]);
  }
  int length = n;
  // Each row adds b, gated by a(i) and shifted by i, to acc. The carry ripples from low to high,
  // which keeps every gate after its drivers.
  for (int i = 1; i < n; ++i) {
    std::string carry;
    for (int j = 0; j < n; ++j) {
      const std::string tag = std::to_string(i) + Name("_", j);
      const std::string pp = "pp" + tag;
      w.Gate("and", {a(i), b(j)}, pp);
      const int k = i + j;
      std::vector<std::string> addends = {pp};
      // Row 1 finds only weights 0 to n - 1 in acc: with n = 8, j = 7 gives k = 8, so only the
      // partial product and the carry are added.
      if (k < length) addends.push_back(acc[k]);
      if (!carry.empty()) addends.push_back(carry);
      if (addends.size() == 1) {
        acc[k] = pp;
        carry.clear();
        continue;
      }
      const std::string sum = "s" + tag, next = "c" + tag;
      w.Gate("xor", addends, sum);
      if (addends.size() == 2) {
        w.Gate("and", addends, next);
      } else {
        // The carry is the majority of three addends: 1 + 1 + 0 gives sum 0 and carry 1 through
        // one of the pairs.
        w.Gate("and", {addends[0], addends[1]}, "x" + tag);
        w.Gate("and", {addends[0], addends[2]}, "y" + tag);
        w.Gate("and", {addends[1], addends[2]}, "z" + tag);
        w.Gate("or", {"x" + tag, "y" + tag, "z" + tag}, next);
      }
      acc[k] = sum;
      carry = next;
    }
    // The row's last carry has weight i + n; in the last row that is 2n - 1, the top product bit.
    length = i + n;
    acc[length] = carry;
    ++length;
  }
  // One-input and gates copy the sum bits to the declared output names.
  for (int k = 0; k < 2 * n; ++k) w.Gate("and", {acc[k]}, Name("p", k));
  return w.Finish();
}

GeneratedNetwork ReverseChain(int length) {
  Writer w;
  w.Input("x0");
  w.Output(Name("x", length));
  // For length 3 the gates drive x3, x2, x1 in that order, so the first pass can define only x1.
  for (int i = length; i >= 1; --i) {
    w.Gate("not", {Name("x", i - 1)}, Name("x", i));
  }
  return w.Finish();
}

GeneratedNetwork RandomLayered(int gates, int width, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  Writer w;
  std::vector<std::string> earlier;
  for (int i = 0; i < 64; ++i) {
    earlier.push_back(Name("i", i));
    w.Input(earlier.back());
  }
  // Rounds down from the last gate: 200 gates of width 100 give layer 1, g100 to g199, where 200 /
  // 100 would name an empty layer.
  const int last_layer = (gates - 1) / width;
  for (int g = last_layer * width; g < gates; ++g) w.Output(Name("g", g));
  static const char* const kTypes[] = {"not", "or", "and", "xor"};
  std::vector<std::string> layer;
  for (int g = 0; g < gates; ++g) {
    // A layer becomes readable only once it is complete, so no gate reads its own layer.
    if (g % width == 0) {
      earlier.insert(earlier.end(), layer.begin(), layer.end());
      layer.clear();
    }
    std::vector<std::string> inputs;
    const int count = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < count; ++i) {
      // Mostly recent signals, so that the depth grows with the layers.
      std::size_t window = std::min<std::size_t>(earlier.size(), 4 * width);
      inputs.push_back(earlier[earlier.size() - 1 - random() % window]);
    }
    layer.push_back(Name("g", g));
    w.Gate(kTypes[random() % 4], inputs, layer.back());
  }
  return w.Finish();
}

NetworkTables LoadWithPrimaryInputs(const GeneratedNetwork& network) {
  NetworkTables tables;
  LoadDescriptionText(tables, network.description);
  // Relies on the declared inputs preceding all gates in the text.
  tables.InputNames.resize(network.primary_inputs);
  return tables;
}

std::string RandomVectors(std::size_t width, std::size_t count, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::string text;
  text.reserve(count * (width + 1));
  for (std::size_t v = 0; v < count; ++v) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < width; ++i) {
      // Also true at position 0, so each vector starts on a fresh draw; width 65 takes two draws
      // per vector.
      if (i % 64 == 0) bits = random();
      text += static_cast<char>('0' + ((bits >> (i % 64)) & 1));
    }
    text += '\n';
  }
  return text;
}

}  // namespace gatesim::bench
