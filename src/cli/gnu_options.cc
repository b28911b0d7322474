/*
 * Rewrites argv in one pass from left to right. Run hands each option argument to Long or Short,
 * which look it up and append its spelled form to out_.arguments. An option whose value is the
 * next argument takes it by advancing the shared next_, so Run does not see that value again. The
 * first error stops the pass, and what was spelled before it stays in the result.
 */
#include "cli/gnu_options.h"

#include <string_view>

namespace gatesim {
namespace {

class Speller {
 public:
  Speller(const std::vector<OptionName>& options, int argc, const char* const* argv)
      : options_(options), argc_(argc), argv_(argv) {}

  SpelledOut Run() {
    for (next_ = 1; next_ < argc_ && out_.error.empty();) {
      std::string_view argument = argv_[next_++];
      if (argument == "--") {
        // What follows the first "--" goes to after_end unread, even "-x" or a second "--". The
        // separator itself is dropped, and next_ reaching argc_ ends the outer loop too.
        for (; next_ < argc_; ++next_) out_.after_end.emplace_back(argv_[next_]);
      } else if (argument.starts_with("--")) {
        Long(argument);
      } else if (argument.size() > 1 && argument[0] == '-') {
        Short(argument.substr(1));
      } else {
        out_.arguments.emplace_back(argument);
      }
    }
    return out_;
  }

 private:
  // The option a long name or a prefix of one names; sets the error and
  // returns nullptr when none or several do.
  const OptionName* FindLong(std::string_view name, std::string_view argument) {
    std::vector<const OptionName*> found;
    for (const OptionName& option : options_) {
      // An exact name wins wherever it stands in the list: with load and load-all both known,
      // "--load" is load and not ambiguous.
      if (option.long_name == name) return &option;
      if (option.long_name.starts_with(name)) found.push_back(&option);
    }
    if (found.size() == 1) return found[0];
    if (found.empty()) {
      out_.error = "unrecognized option '" + std::string(argument) + "'";
    } else {
      out_.error = "option '" + std::string(argument) + "' is ambiguous; possibilities:";
      for (const OptionName* option : found) out_.error += " '--" + option->long_name + "'";
    }
    return nullptr;
  }

  void Long(std::string_view argument) {
    std::string_view name = argument.substr(2);
    // Only the first '=' splits: "--load=a=b" looks up load and keeps a=b as the value.
    const std::size_t equals = name.find('=');
    const bool attached = equals != std::string_view::npos;
    const OptionName* option = FindLong(name.substr(0, equals), argument);
    if (!option) return;
    const std::string spelled = "--" + option->long_name;
    if (!option->takes_value) {
      if (attached) out_.error = "option '" + spelled + "' doesn't allow an argument";
      out_.arguments.push_back(spelled);
    } else if (attached) {
      out_.arguments.push_back(spelled + "=" + std::string(name.substr(equals + 1)));
    } else if (next_ < argc_) {
      out_.arguments.push_back(spelled + "=" + argv_[next_++]);
    } else {
      out_.error = "option '" + spelled + "' requires an argument";
    }
  }

  void Short(std::string_view letters) {
    for (std::size_t i = 0; i < letters.size(); ++i) {
      const OptionName* option = nullptr;
      for (const OptionName& candidate : options_) {
        if (candidate.short_name != '\0' && candidate.short_name == letters[i]) option = &candidate;
      }
      if (!option) {
        out_.error = "invalid option -- '" + std::string(1, letters[i]) + "'";
        return;
      }
      const std::string spelled = "--" + option->long_name;
      if (!option->takes_value) {
        out_.arguments.push_back(spelled);
        continue;
      }
      // The rest of the bundle, when there is any, is the value, so no later letter is read as an
      // option: with q a flag and l taking a value, "-qlq" gives q's option and then l's with the
      // value "q".
      if (i + 1 < letters.size()) {
        out_.arguments.push_back(spelled + "=" + std::string(letters.substr(i + 1)));
      } else if (next_ < argc_) {
        out_.arguments.push_back(spelled + "=" + argv_[next_++]);
      } else {
        out_.error = "option requires an argument -- '" + std::string(1, letters[i]) + "'";
      }
      return;
    }
  }

  const std::vector<OptionName>& options_;
  int argc_;
  const char* const* argv_;
  int next_ = 1;
  SpelledOut out_;
};

}  // namespace

SpelledOut SpellOutOptions(const std::vector<OptionName>& options, int argc,
                           const char* const* argv) {
  return Speller(options, argc, argv).Run();
}

}  // namespace gatesim
