#pragma once

// The Windows-1252 text of the catalogue (catalogue/ansi_text.h), under the platform's names too,
// for code that reaches it through the platform.

#include "catalogue/ansi_text.h"

namespace orvane::platform
{

using catalogue::FromAnsi;
using catalogue::ToAnsi;

} // namespace orvane::platform
