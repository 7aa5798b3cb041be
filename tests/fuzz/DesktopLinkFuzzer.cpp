// Arbitrary bytes as a file dropped on the picture list: a desktop entry of type Link gives
// its stored target, anything else nothing.
#include "tests/fuzz/FuzzSupport.h"
#include "ui/window/CDropFileList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzz::WriteInput(data, size, "dropped.desktop");
  const std::string target = ui::CDropFileList::ResolveShortcut(file.string());
  // Only a desktop entry says where it points.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fuzz::Require(target.empty() || text.find("[Desktop Entry]") != std::string_view::npos);
  return 0;
}
