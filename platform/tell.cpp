// The sentences for assistive technology, handed to the backend in use.
#include "platform/core.h"

namespace platform {

void Tell(std::string_view text, Telling kind) {
  if (text.empty()) return;
  const Backend& backend = core::Current();
  if (backend.say) backend.say(text, kind);
}

}  // namespace platform
