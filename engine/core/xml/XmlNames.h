#pragma once
// Element and attribute names, held once for the whole program. A document
// repeats a few dozen names thousands of times; a tree then keeps a pointer
// per name instead of a copy (a long name was an allocation of its own). A
// name is never released, so a pointer to it stays valid for the rest of the
// run; the names are those of the game's own files, a bounded set.
#include "engine/core/WString.h"

#include <string_view>

namespace TolvEngine {

// The one copy of name. Safe from any thread.
const WString& InternXmlName(WStringView name);
// The interned empty name, without a lookup.
const WString& EmptyXmlName();

// The name of UTF-8 text as the tree holds it: widened as a parse widens
// names, then interned. widen turns the bytes into the wide name on a miss.
// Each thread keeps its own map from bytes to names.
const WString& InternXmlNameUtf8(std::string_view utf8, void (*widen)(WString& out, std::string_view utf8));

} // namespace TolvEngine
