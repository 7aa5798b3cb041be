// What a command tells, fact by fact: each has a name and a value for scripts (--json) and the
// line people read, added in one place so that the two forms cannot say different things.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace cli {

using Json = nlohmann::ordered_json;

class Facts {
 public:
  // line may be empty when another fact's line already says this one.
  void Add(std::string_view key, Json value, std::string line = {});

  // The lines, each after prefix.
  void PrintText(std::FILE* out, std::string_view prefix = {}) const;
  // One JSON object on one line, the facts in the order they were added. Bytes of a file name
  // that are not UTF-8 become U+FFFD.
  void PrintJson(std::FILE* out) const;

 private:
  Json json_ = Json::object();
  std::vector<std::string> lines_;
};

}  // namespace cli
