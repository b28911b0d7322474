#include "network/table_dump.h"

#include <nlohmann/json.hpp>

namespace gatesim {
namespace {

// The JSON is written by hand in the layout of nlohmann::json's dump(2),
// which it replaced (a whole document object cost several times the tables'
// memory); strings that need escaping or hold bytes past ASCII still go
// through nlohmann::json, so every string reads exactly as it always did.
class DumpWriter {
 public:
  explicit DumpWriter(const std::function<bool(std::string_view)>& write) : write_(write) {}

  void Text(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kPieceBytes) Flush();
  }

  void String(std::string_view text) {
    if (IsPlain(text)) {
      buffer_ += '"';
      buffer_.append(text);
      buffer_ += '"';
    } else {
      buffer_ += nlohmann::json(std::string(text))
                     .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    if (buffer_.size() >= kPieceBytes) Flush();
  }

  // `each(write_one)` calls write_one(item) for every item; `put(item)`
  // writes one member or element at `depth`.
  template <typename Items, typename Put>
  void Container(char open, char close, int depth, const Items& items, Put put) {
    bool first = true;
    for (const auto& item : items) {
      Text(first ? std::string_view(&open, 1) : std::string_view(","));
      Text("\n");
      Indent(depth + 1);
      put(item);
      first = false;
    }
    if (first) {
      Text(std::string_view(&open, 1));
    } else {
      Text("\n");
      Indent(depth);
    }
    Text(std::string_view(&close, 1));
  }

  bool Flush() {
    if (ok_ && !buffer_.empty()) ok_ = write_(buffer_);
    buffer_.clear();
    return ok_;
  }

  bool ok() const { return ok_; }

 private:
  static constexpr std::size_t kPieceBytes = 1 << 16;

  static bool IsPlain(std::string_view text) {
    for (char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\') return false;
    }
    return true;
  }

  void Indent(int depth) {
    for (int i = 0; i < depth; ++i) Text("  ");
  }

  const std::function<bool(std::string_view)>& write_;
  std::string buffer_;
  bool ok_ = true;
};

template <typename Map>
void Object(DumpWriter& out, int depth, const Map& map) {
  out.Container('{', '}', depth, map, [&out](const auto& entry) {
    const auto& [key, value] = entry;
    out.String(key);
    out.Text(": ");
    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, LogicValue>) {
      out.Text(std::to_string(value));
    } else {
      out.String(value);
    }
  });
}

void Array(DumpWriter& out, int depth, const NameList& names) {
  out.Container('[', ']', depth, names, [&out](std::string_view name) { out.String(name); });
}

}  // namespace

bool DumpTables(const NetworkTables& tables, const std::function<bool(std::string_view)>& write) {
  DumpWriter out(write);
  out.Text("{\n  \"Signals\": ");
  Object(out, 1, tables.Signals);
  out.Text(",\n  \"InputNames\": ");
  Array(out, 1, tables.InputNames);
  out.Text(",\n  \"OutputNames\": ");
  Array(out, 1, tables.OutputNames);
  out.Text(",\n  \"GateList\": ");
  out.Container('[', ']', 1, tables.GateList,
                [&out](const GateRecord& gate) { Object(out, 2, gate); });
  out.Text("\n}\n");
  return out.Flush();
}

std::string DumpTables(const NetworkTables& tables) {
  std::string text;
  DumpTables(tables, [&text](std::string_view piece) {
    text.append(piece);
    return true;
  });
  return text;
}

}  // namespace gatesim
